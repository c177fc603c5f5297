#include "Quarn/Rendering/GLInfo.h"

#include "Quarn/Math/Exception.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <string_view>

namespace
{
    /// glGetString yields null without a current context; that reads as empty.
    std::string ReadGLString(GLenum name)
    {
        const GLubyte* text = glGetString(name);
        return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
    }

    /// A version number as a driver writes it, "<major>.<minor>".
    struct VersionNumber
    {
        int major;
        int minor;
    };

    bool IsDecimalDigit(const char character)
    {
        return character >= '0' && character <= '9';
    }

    /// The position just past the run of decimal digits that starts at
    /// `position`.
    std::size_t EndOfDigits(const std::string_view text, std::size_t position)
    {
        while (position < text.size() && IsDecimalDigit(text[position]))
        {
            ++position;
        }
        return position;
    }

    /// The value of a run of decimal digits; empty when it does not fit an
    /// int. Leading zeros count for nothing, however many there are.
    std::optional<int> DecimalValue(const std::string_view digits)
    {
        int value = 0;
        for (const char digit : digits)
        {
            const int digitValue = digit - '0';
            if (value > (INT_MAX - digitValue) / 10)
            {
                return std::nullopt;
            }
            value = value * 10 + digitValue;
        }
        return value;
    }

    /// The first "<digits>.<digits>" in text: the first run of digits that
    /// a full stop and another digit follow, and the whole run of digits
    /// after that full stop. One pass over the text, so its time is linear
    /// in the length and its stack fixed. Empty when there is no such number
    /// or when either part does not fit an int.
    std::optional<VersionNumber> FirstVersionNumber(const std::string_view text)
    {
        std::size_t position = 0;
        while (position < text.size())
        {
            if (!IsDecimalDigit(text[position]))
            {
                ++position;
                continue;
            }
            const std::size_t majorBegin = position;
            const std::size_t majorEnd = EndOfDigits(text, position);
            position = majorEnd;
            if (majorEnd + 1 < text.size() && text[majorEnd] == '.' && IsDecimalDigit(text[majorEnd + 1]))
            {
                const std::size_t minorBegin = majorEnd + 1;
                const std::size_t minorEnd = EndOfDigits(text, minorBegin);
                const std::optional<int> major = DecimalValue(text.substr(majorBegin, majorEnd - majorBegin));
                const std::optional<int> minor = DecimalValue(text.substr(minorBegin, minorEnd - minorBegin));
                if (!major || !minor)
                {
                    return std::nullopt;
                }
                return VersionNumber{*major, *minor};
            }
        }
        return std::nullopt;
    }

    bool IsAsciiLetter(char character)
    {
        return std::isalpha(static_cast<unsigned char>(character)) != 0;
    }

    bool ContainsWholeWord(const std::string& text, const std::string& word)
    {
        for (std::string::size_type position = text.find(word); position != std::string::npos;
             position = text.find(word, position + 1))
        {
            const std::string::size_type end = position + word.size();
            const bool startsWord = position == 0 || !IsAsciiLetter(text[position - 1]);
            const bool endsWord = end == text.size() || !IsAsciiLetter(text[end]);
            if (startsWord && endsWord)
            {
                return true;
            }
        }
        return false;
    }
}

namespace Quarn
{
    GLInfo::GLInfo(GLSLVersion required)
    {
        InitializeVendor();
        if (!InitializeGLSL())
        {
            throw Exception("Failed to read GLSL version");
        }
        if (glslVersion < required)
        {
            throw Exception("Required GLSL version is unsupported");
        }
    }

    GLInfo::Vendor GLInfo::GetVendor() const
    {
        return vendor;
    }

    GLInfo::GLSLVersion GLInfo::GetHighestSupportedGLSLVersion() const
    {
        return glslVersion;
    }

    bool GLInfo::Supports(GLSLVersion version) const
    {
        return glslVersion >= version;
    }

    GLInfo::Vendor GLInfo::VendorFromString(const std::string& vendorString)
    {
        std::string lowered = vendorString;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](char character) { return static_cast<char>(std::tolower(static_cast<unsigned char>(character))); });

        // Order matters: "NVIDIA Corporation" must be NVIDIA before "ati" is
        // considered. "ati" alone is a word test because it hides inside
        // ordinary words ("Corporation", "Station").
        if (lowered.find("nvidia") != std::string::npos)
        {
            return NVIDIA;
        }
        if (ContainsWholeWord(lowered, "ati"))
        {
            return ATI;
        }
        if (lowered.find("intel") != std::string::npos)
        {
            return Intel;
        }
        if (lowered.find("microsoft") != std::string::npos)
        {
            return Microsoft;
        }
        return Other;
    }

    std::optional<GLInfo::GLSLVersion> GLInfo::GLSLVersionFromString(const std::string& versionString)
    {
        // A search, not a whole-string match: embedded-profile strings put
        // text before the number ("OpenGL ES GLSL ES 1.00") and desktop
        // drivers put vendor text after it ("4.50 NVIDIA").
        const std::optional<VersionNumber> number = FirstVersionNumber(versionString);
        if (!number)
        {
            return std::nullopt;
        }
        if (number->major > 1 || number->minor > 29)
        {
            return V_1_30;
        }
        if (number->minor >= 20)
        {
            return V_1_20;
        }
        return V_1_10;
    }

    std::optional<GLInfo::GLSLVersion> GLInfo::EmbeddedGLSLVersionFromString(const std::string& versionString)
    {
        // Browsers say "WebGL GLSL ES 1.0", Emscripten's WebGL layer wraps
        // that as "OpenGL ES GLSL ES 1.00 (WebGL GLSL ES 1.0 ...)", native ES
        // drivers say "OpenGL ES GLSL ES 3.20": every form names "GLSL ES"
        // right before its number.
        static const std::string marker = "GLSL ES";
        for (std::string::size_type found = versionString.find(marker); found != std::string::npos;
             found = versionString.find(marker, found + 1))
        {
            std::string::size_type position = found + marker.size();
            const std::string::size_type afterMarker = position;
            while (position < versionString.size() && versionString[position] == ' ')
            {
                ++position;
            }
            if (position == afterMarker)
            {
                continue;
            }
            const std::string::size_type majorStart = position;
            while (position < versionString.size() && std::isdigit(static_cast<unsigned char>(versionString[position])))
            {
                ++position;
            }
            const std::string major = versionString.substr(majorStart, position - majorStart);
            const bool hasMinor = position + 1 < versionString.size() && versionString[position] == '.' &&
                                  std::isdigit(static_cast<unsigned char>(versionString[position + 1])) != 0;
            // Leading zeros aside, any major number but 0 is 1 or more.
            if (hasMinor && major.find_first_not_of('0') != std::string::npos)
            {
                return V_ES_1_00;
            }
        }
        return std::nullopt;
    }

    std::optional<GLInfo::GLSLVersion> GLInfo::DetectGLSLVersion(const std::string& versionString)
    {
        if (const std::optional<GLSLVersion> embedded = EmbeddedGLSLVersionFromString(versionString))
        {
            return embedded;
        }
        return GLSLVersionFromString(versionString);
    }

    void GLInfo::InitializeVendor()
    {
        vendor = VendorFromString(ReadGLString(GL_VENDOR));
    }

    bool GLInfo::InitializeGLSL()
    {
        const std::optional<GLSLVersion> detected = DetectGLSLVersion(ReadGLString(GL_SHADING_LANGUAGE_VERSION));
        if (!detected)
        {
            return false;
        }
        glslVersion = *detected;
        return true;
    }
}
