#pragma once

#include <string>

namespace Quarn
{
    /// One compiled vertex or fragment shader object, deleted on destruction.
    /// Only needs to live until the programs using it are linked.
    class Shader
    {
    public:
        /// Any value other than Vertex compiles as a fragment shader.
        enum ShaderType : int
        {
            Vertex = 0,
            Fragment = 1
        };

        /// Compiles `source` on the current OpenGL context. Throws Exception
        /// "Shader compilation failed.\n\nLog:\n" followed by the driver's
        /// log; the shader object is deleted first.
        Shader(ShaderType type, const std::string& source);
        ~Shader();

        Shader(const Shader&) = delete;
        Shader& operator=(const Shader&) = delete;

        /// The OpenGL shader object name.
        [[nodiscard]] unsigned int GetName() const;

    private:
        unsigned int shader;
    };
}
