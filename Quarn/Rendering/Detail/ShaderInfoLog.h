#pragma once

#include <GL/glew.h>

#include <string>

namespace Quarn::Detail
{
    /// The info log of a shader or program object, read with the matching
    /// pair of queries (glGetShaderiv and glGetShaderInfoLog, or
    /// glGetProgramiv and glGetProgramInfoLog) and cut at its first NUL.
    /// Empty when the driver reports a log length of 0.
    [[nodiscard]] std::string ReadInfoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter,
                                          PFNGLGETSHADERINFOLOGPROC getInfoLog);
}
