#pragma once

#include <optional>
#include <string>

namespace Quarn
{
    /// The vendor and the highest GLSL version of the driver behind the
    /// current OpenGL context, read once at construction.
    class GLInfo
    {
    public:
        /// Ordered: code compares versions with <, >= and ==, so the numbers
        /// are fixed. V_1_30 stands for desktop 1.30 and every later version;
        /// V_ES_1_00 for the shading language of OpenGL ES 2.0 and WebGL 1.0
        /// (and of later ES versions, which compile it too).
        enum GLSLVersion : int
        {
            V_None = 0,
            V_1_10 = 1,
            V_1_20 = 2,
            V_1_30 = 3,
            V_ES_1_00 = 4
        };

        /// The driver's vendor, read from GL_VENDOR by VendorFromString.
        enum Vendor : int
        {
            Other = 0,
            ATI = 1,
            NVIDIA = 2,
            Intel = 3,
            Microsoft = 4
        };

        /// Needs a current OpenGL context. Throws Exception "Failed to read
        /// GLSL version" when GLSLVersionFromString cannot read the driver's
        /// version string, and "Required GLSL version is unsupported" when
        /// the version found is below `required`.
        explicit GLInfo(GLSLVersion required);

        /// As read at construction.
        [[nodiscard]] Vendor GetVendor() const;
        /// As read at construction; never V_None after construction.
        [[nodiscard]] GLSLVersion GetHighestSupportedGLSLVersion() const;
        /// True when the highest supported version is at least `version`.
        [[nodiscard]] bool Supports(GLSLVersion version) const;

        /// Case-insensitive; the first of "nvidia", "ati", "intel",
        /// "microsoft" found decides. "ati" counts only as a whole word
        /// (bounded by non-letters or the ends), so "Corporation" is not ATI.
        /// Empty or unrecognised: Other.
        [[nodiscard]] static Vendor VendorFromString(const std::string& vendorString);

        /// The first "<digits>.<digits>" anywhere in `versionString`, mapped:
        /// major > 1 or minor >= 30 gives V_1_30, minor >= 20 V_1_20, anything
        /// else V_1_10. Empty when no such number exists or when its major or
        /// minor part is too large for a 32-bit int. Time linear in the
        /// length of the string, stack independent of it.
        [[nodiscard]] static std::optional<GLSLVersion> GLSLVersionFromString(const std::string& versionString);

        /// V_ES_1_00 when `versionString` names the ES shading language: the
        /// words "GLSL ES" followed, after spaces, by "<digits>.<digits>" with
        /// a major number of 1 or more, as OpenGL ES drivers ("OpenGL ES GLSL
        /// ES 3.20") and browsers ("WebGL GLSL ES 1.0 (OpenGL ES GLSL ES 1.0
        /// Chromium)") report it. Empty for every other string, which is left
        /// to GLSLVersionFromString.
        [[nodiscard]] static std::optional<GLSLVersion> EmbeddedGLSLVersionFromString(const std::string& versionString);

        /// The context's version string read as an ES version first, then as
        /// a desktop one.
        [[nodiscard]] static std::optional<GLSLVersion> DetectGLSLVersion(const std::string& versionString);

        /// True for the versions whose programs take vertex data as generic
        /// attributes and matrices as uniforms (V_1_30, V_ES_1_00); the
        /// earlier desktop versions use the fixed-function built-ins.
        [[nodiscard]] static constexpr bool UsesGenericAttributes(GLSLVersion version)
        {
            return version == V_1_30 || version == V_ES_1_00;
        }

    private:
        void InitializeVendor();
        /// False when the version string cannot be read.
        bool InitializeGLSL();

        Vendor vendor = Other;
        GLSLVersion glslVersion = V_None;
    };
}
