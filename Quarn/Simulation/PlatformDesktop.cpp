/*
 * Desktop versions of the platform functions. Each one passes straight to GLFW or the system
 * clock, and RunFrames blocks in a loop until the frame callback returns false.
 */
#include "Quarn/Simulation/Detail/Platform.h"

#include "Quarn/Math/Exception.h"

#include <GLFW/glfw3.h>

#include <utility>

namespace Quarn::Detail::Platform
{
    TimePoint Now()
    {
        return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    }

    void RunFrames(std::function<bool()> frame)
    {
        // The loop owns the callable for as long as it runs; each call is one frame, and the empty
        // body means the frame itself does all the work.
        const std::function<bool()> runFrame = std::move(frame);
        while (runFrame())
        {
        }
    }

    const GLFWvidmode* GetVideoMode(GLFWmonitor* monitor)
    {
        return glfwGetVideoMode(monitor);
    }

    GLFWwindow* CreateSharedContextWindow()
    {
        // The invisible hint applies only to this creation. It is restored before the null check
        // so that windows created later are visible even when this one fails.
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* hiddenWindow = glfwCreateWindow(5, 5, "Quarn Hidden Window", nullptr, nullptr);
        glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
        if (hiddenWindow == nullptr)
        {
            // The hint has already been restored, so the caller may catch this and go on creating
            // windows.
            throw Exception("Failed to create the shared window");
        }
        return hiddenWindow;
    }

    GLFWmonitor* FullScreenMonitor(GLFWmonitor* primary)
    {
        return primary;
    }

    void SetCursorMode(GLFWwindow* handle, int glfwCursorMode)
    {
        glfwSetInputMode(handle, GLFW_CURSOR, glfwCursorMode);
    }

    void SetCursorPosition(GLFWwindow* handle, double x, double y)
    {
        glfwSetCursorPos(handle, x, y);
    }

    bool SizeChangeRenewsRenderingState()
    {
        return false;
    }

    bool DeliversKey(int /*key*/)
    {
        return true;
    }

    bool DeliversCursorMotion()
    {
        return true;
    }
}
