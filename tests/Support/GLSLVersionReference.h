#pragma once

#include "Quarn/Rendering/GLInfo.h"

#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

namespace Quarn::Testing
{
    /// The version as the ECMAScript search "(\d+?)\.(\d+)" and a checked
    /// decimal conversion find it, an out-of-range number making the string
    /// unreadable: the independent reading the linear parser must agree with.
    /// The search recurses once per character it matches, so keep inputs
    /// short.
    inline std::optional<GLInfo::GLSLVersion> ReferenceGLSLVersion(const std::string& versionString)
    {
        static const std::regex pattern(R"((\d+?)\.(\d+))", std::regex::ECMAScript);
        std::smatch match;
        if (!std::regex_search(versionString, match, pattern))
        {
            return std::nullopt;
        }
        int major = 0;
        int minor = 0;
        try
        {
            major = std::stoi(match[1].str());
            minor = std::stoi(match[2].str());
        }
        catch (const std::out_of_range&)
        {
            return std::nullopt;
        }
        if (major > 1 || minor > 29)
        {
            return GLInfo::V_1_30;
        }
        return minor >= 20 ? GLInfo::V_1_20 : GLInfo::V_1_10;
    }
}
