// Preloaded into the demo by the program tests (LD_PRELOAD): glGetString
// answers GL_SHADING_LANGUAGE_VERSION with the text of the environment
// variable QUARN_GLSL_VERSION_STRING, when it is set, and forwards every
// other question to the driver. Each answer it makes up is also appended, with
// a newline, to the file QUARN_GLSL_VERSION_LOG names (when set), so that a
// test can tell the program asked. The driver draws as it always does: only
// the program's reading of the version changes.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    // GL_SHADING_LANGUAGE_VERSION (OpenGL 2.0); the GL headers are not
    // included, so that this declaration of glGetString is the only one.
    constexpr unsigned int SHADING_LANGUAGE_VERSION = 0x8B8C;

    using GetString = const unsigned char* (*)(unsigned int);

    void Log(const char* answer)
    {
        const char* path = std::getenv("QUARN_GLSL_VERSION_LOG");
        if (path == nullptr)
        {
            return;
        }
        if (std::FILE* log = std::fopen(path, "a"))
        {
            std::fprintf(log, "%s\n", answer);
            std::fclose(log);
        }
    }
}

extern "C" const unsigned char* glGetString(const unsigned int name)
{
    const char* answer = std::getenv("QUARN_GLSL_VERSION_STRING");
    if (name == SHADING_LANGUAGE_VERSION && answer != nullptr)
    {
        Log(answer);
        return reinterpret_cast<const unsigned char*>(answer);
    }
    static const auto driver = reinterpret_cast<GetString>(dlsym(RTLD_NEXT, "glGetString"));
    return driver != nullptr ? driver(name) : nullptr;
}
