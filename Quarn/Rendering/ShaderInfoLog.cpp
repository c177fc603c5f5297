/*
 * Reads the info log of a shader or program object through the query functions passed in, so
 * compile and link failures share one routine. It returns an empty string when the driver reports
 * no log.
 */
#include "Quarn/Rendering/Detail/ShaderInfoLog.h"

#include <cstddef>
#include <vector>

namespace Quarn::Detail
{
    std::string ReadInfoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter, PFNGLGETSHADERINFOLOGPROC getInfoLog)
    {
        GLint logLength = 0;
        getParameter(object, GL_INFO_LOG_LENGTH, &logLength);
        if (logLength <= 0)
        {
            return std::string();
        }
        // GL_INFO_LOG_LENGTH counts the terminating null, so the filled buffer ends in '\0' and
        // the string stops there.
        std::vector<GLchar> buffer(static_cast<std::size_t>(logLength), '\0');
        getInfoLog(object, logLength, nullptr, buffer.data());
        return std::string(buffer.data());
    }
}
