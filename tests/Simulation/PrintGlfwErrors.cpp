#include <GLFW/glfw3.h>

#include <cstdio>

namespace
{
    // GLFW explains its failures only through this callback; show them in the
    // test output so a failed window or context creation can be diagnosed.
    const bool glfwErrorsPrinted = [] {
        glfwSetErrorCallback([](int code, const char* description) {
            std::fprintf(stderr, "GLFW error 0x%x: %s\n", code, description);
        });
        return true;
    }();
}
