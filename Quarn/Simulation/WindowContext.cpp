/*
 * Starts GLFW, records the primary monitor and its video mode, and creates the hidden
 * shared-context window; the destructor undoes this. A failure at any step after GLFW starts shuts
 * GLFW down again.
 */
#include "Quarn/Simulation/WindowContext.h"

#include "Quarn/Math/Exception.h"
#include "Quarn/Math/ScopeFinalizer.h"
#include "Quarn/Simulation/Detail/Platform.h"

#include <GLFW/glfw3.h>

namespace Quarn
{
    WindowContext::WindowContext()
    {
        if (glfwInit() != GLFW_TRUE)
        {
            throw Exception("Failed to initialize GLFW");
        }
        // Any throw below runs glfwTerminate, so a failed constructor leaves GLFW stopped; Cancel
        // at the end keeps GLFW running for the destructor.
        ScopeFinalizer terminateOnFailure([] { glfwTerminate(); });

        primaryMonitor = glfwGetPrimaryMonitor();
        if (primaryMonitor == nullptr)
        {
            throw Exception("Failed to retrieve the primary monitor");
        }

        videoMode = Detail::Platform::GetVideoMode(primaryMonitor);
        if (videoMode == nullptr)
        {
            throw Exception("Failed to access the video mode of the primary monitor");
        }

        hiddenWindow = Detail::Platform::CreateSharedContextWindow();

        terminateOnFailure.Cancel();
    }

    WindowContext::~WindowContext()
    {
        // The hidden window is null in a browser; it is destroyed before glfwTerminate.
        if (hiddenWindow != nullptr)
        {
            glfwDestroyWindow(hiddenWindow);
        }
        glfwTerminate();
    }

    void WindowContext::GetPrimaryMonitorWindowSize(int& width, int& height) const
    {
        // The constructor guarantees videoMode is non-null.
        width = videoMode->width;
        height = videoMode->height;
    }

    GLFWwindow* WindowContext::GetHiddenWindow() const
    {
        return hiddenWindow;
    }

    GLFWmonitor* WindowContext::GetPrimaryMonitor() const
    {
        return primaryMonitor;
    }

    const GLFWvidmode* WindowContext::GetVideoMode() const
    {
        return videoMode;
    }
}
