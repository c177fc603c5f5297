// The driver's GLSL version string, any bytes at all: reading it never
// crashes, and up to a length where the regular-expression search is cheap
// its answer is that of the search "(\d+?)\.(\d+)" with a checked decimal
// conversion, an out-of-range number making the string unreadable.

#include "tests/Fuzz/FuzzInput.h"

#include "Quarn/Rendering/GLInfo.h"
#include "tests/Support/GLSLVersionReference.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace
{
    using Quarn::GLInfo;
    using Quarn::Fuzzing::Require;

    // The search recurses once per character it matches: kept short.
    constexpr std::size_t LONGEST_COMPARED = 256;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<GLInfo::GLSLVersion> version = GLInfo::GLSLVersionFromString(text);
    Require(!version || *version == GLInfo::V_1_10 || *version == GLInfo::V_1_20 || *version == GLInfo::V_1_30,
            "a version read is one of the scale's");
    if (size <= LONGEST_COMPARED)
    {
        Require(version == Quarn::Testing::ReferenceGLSLVersion(text),
                "the version is the one the regular-expression search finds");
    }
    return 0;
}
