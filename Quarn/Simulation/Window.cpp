/*
 * Wraps one GLFW window and its GLEW context, and turns GLFW's callbacks into calls on a single
 * WindowEventListener. Each new GLFW window gets this Window as its user pointer, so the free
 * callback functions can find it; input and size events reach the listener only when one is
 * registered. Switching between full screen and windowed destroys and re-creates the GLFW window,
 * makes the context current again if it was current, and reports a size change. StartPollingEvents
 * hands RunFrame to the platform, which calls it once per frame until it returns false.
 */
#include "Quarn/Simulation/Window.h"

#include "Quarn/Math/Exception.h"
#include "Quarn/Rendering/Quarn_glew.h"
#include "Quarn/Simulation/Detail/Platform.h"
#include "Quarn/Simulation/WindowContext.h"

#include <GLFW/glfw3.h>

#include <cmath>

namespace Quarn
{
    namespace
    {
        Window& WindowOf(GLFWwindow* handle)
        {
            // The user pointer is set in MakeWindow just after each creation, before any callback
            // is installed.
            return *static_cast<Window*>(glfwGetWindowUserPointer(handle));
        }

        // GLFW's callbacks, handed on to the window the handle belongs to.
        void ExternalKeyCallback(GLFWwindow* handle, int key, int scancode, int action, int mods)
        {
            WindowOf(handle).KeyCallback(key, scancode, action, mods);
        }

        void ExternalMouseButtonCallback(GLFWwindow* handle, int button, int action, int mods)
        {
            WindowOf(handle).MouseButtonCallback(button, action, mods);
        }

        void ExternalMousePositionCallback(GLFWwindow* handle, double x, double y)
        {
            WindowOf(handle).MousePositionCallback(x, y);
        }

        void ExternalSizeCallback(GLFWwindow* handle, int width, int height)
        {
            WindowOf(handle).SizeCallback(width, height);
        }

        int FloorToInt(double coordinate)
        {
            // Floors rather than truncates, so -0.5 becomes -1 and not 0 when the cursor is left
            // of or above the window.
            return static_cast<int>(std::floor(coordinate));
        }
    }

    Window::Window(WindowContext& context, int width, int height, const std::string& title, bool fullScreen,
                   const int* refreshRate)
        : context(context)
        , title(title)
        , glewContext(std::make_unique<GLEWContextStruct>())
        , fullScreen(fullScreen)
    {
        if (refreshRate != nullptr)
        {
            // The pointed-to rate is copied. A null pointer leaves the member empty, and
            // MakeWindow then falls back to GLFW's default hints.
            this->refreshRate = *refreshRate;
        }
        MakeWindow(width, height);
    }

    Window::~Window()
    {
        if (handle != nullptr)
        {
            DestroyWindow();
        }
        else
        {
            // With no GLFW window left, only the GLEW context is released.
            ContextDestroyed(glewContext.get());
        }
    }

    void Window::MakeWindow(int width, int height)
    {
        // The refresh-rate hint is added on top of whatever hints are already set. Without a rate,
        // every hint is reset to GLFW's defaults first.
        if (refreshRate)
        {
            glfwWindowHint(GLFW_REFRESH_RATE, *refreshRate);
        }
        else
        {
            glfwDefaultWindowHints();
        }

        // In a browser the platform gives no monitor for full screen, so the window fills the page
        // instead.
        GLFWmonitor* monitor = fullScreen ? Detail::Platform::FullScreenMonitor(context.GetPrimaryMonitor()) : nullptr;
        handle = glfwCreateWindow(width, height, title.c_str(), monitor, context.GetHiddenWindow());
        if (handle == nullptr)
        {
            throw Exception("Failed to create window: " + title);
        }

        glfwSetWindowUserPointer(handle, this);
        glfwSetKeyCallback(handle, ExternalKeyCallback);
        glfwSetMouseButtonCallback(handle, ExternalMouseButtonCallback);
        glfwSetCursorPosCallback(handle, ExternalMousePositionCallback);
        // Input callbacks run inside glfwPollEvents in RunFrame, so they never interleave with a
        // frame's Update or Draw.
        glfwSetWindowSizeCallback(handle, ExternalSizeCallback);
    }

    void Window::DestroyWindow()
    {
        ContextDestroyed(glewContext.get());
        glfwDestroyWindow(handle);
        handle = nullptr;
    }

    void Window::SetSize(int width, int height)
    {
        glfwSetWindowSize(handle, width, height);
    }

    void Window::GetSize(int& width, int& height) const
    {
        glfwGetWindowSize(handle, &width, &height);
    }

    void Window::Close()
    {
        glfwSetWindowShouldClose(handle, GLFW_TRUE);
    }

    void Window::RegisterEventListener(WindowEventListener* newListener)
    {
        listener = newListener;
    }

    void Window::MakeContextCurrent()
    {
        glfwMakeContextCurrent(handle);
        ChangeCurrentContext(glewContext.get());
        // GLEW is initialised again for this context each time it becomes current; a nonzero
        // result is a failure.
        if (InitializeGLEWContext(glewGetContext()) != 0)
        {
            throw Exception("Failed to initialize GLEW");
        }
    }

    void Window::SwapFullScreenOrWindowedState(int width, int height)
    {
        // The flag is flipped before MakeWindow, because MakeWindow reads it to choose the
        // monitor.
        fullScreen = !fullScreen;
        // Whether this window's GLEW context was current is checked before DestroyWindow. The new
        // context is made current only in that case.
        const bool wasCurrent = glewGetContext() == glewContext.get();

        int oldWidth = 0;
        int oldHeight = 0;
        GetSize(oldWidth, oldHeight);

        DestroyWindow();
        MakeWindow(width, height);
        if (wasCurrent)
        {
            MakeContextCurrent();
        }

        int newWidth = 0;
        int newHeight = 0;
        GetSize(newWidth, newHeight);
        // The listener hears of the switch only if the size changed. Windowed 1280 x 720 to a 1920
        // x 1080 monitor reports 1920 x 1080, while a switch at the same size reports nothing.
        if ((newWidth != oldWidth || newHeight != oldHeight) && listener != nullptr)
        {
            listener->WindowSized(newWidth, newHeight);
        }
    }

    void Window::MakeWindowed()
    {
        if (fullScreen)
        {
            int width = 0;
            int height = 0;
            // Leaving full screen keeps the window's current size.
            GetSize(width, height);
            SwapFullScreenOrWindowedState(width, height);
        }
    }

    void Window::MakeFullScreen(bool useMonitorResolution)
    {
        if (fullScreen)
        {
            return;
        }
        int width = 0;
        int height = 0;
        if (useMonitorResolution)
        {
            // With true the window takes the primary monitor's size; with false it keeps its
            // current size.
            context.GetPrimaryMonitorWindowSize(width, height);
        }
        else
        {
            GetSize(width, height);
        }
        SwapFullScreenOrWindowedState(width, height);
    }

    void Window::StartPollingEvents()
    {
        polling = true;
        // On the desktop this blocks until RunFrame returns false. In a browser it returns at
        // once, and the lambda keeps this pointer, so the Window must outlive the frames.
        Detail::Platform::RunFrames([this] { return RunFrame(); });
    }

    bool Window::RunFrame()
    {
        // A close request ends the loop before the frame, so no Update or Draw runs on a closing
        // window.
        if (glfwWindowShouldClose(handle) == GLFW_TRUE)
        {
            polling = false;
            return false;
        }
        if (listener != nullptr)
        {
            listener->NextFrame();
        }
        glfwSwapBuffers(handle);
        // NextFrame stops polling when the stack empties. This check ends the loop right after the
        // last swap, without polling once more.
        if (!polling)
        {
            return false;
        }
        // Every input callback runs inside this call, between frames.
        glfwPollEvents();
        return polling;
    }

    void Window::StopPollingEvents()
    {
        polling = false;
    }

    bool Window::IsPolling() const
    {
        return polling;
    }

    void Window::SetMouseState(MouseState state)
    {
        // Any state other than Hidden or Disabled gives the normal cursor, which in a browser also
        // releases the pointer lock.
        int cursorMode = GLFW_CURSOR_NORMAL;
        if (state == MouseState::Hidden)
        {
            cursorMode = GLFW_CURSOR_HIDDEN;
        }
        else if (state == MouseState::Disabled)
        {
            cursorMode = GLFW_CURSOR_DISABLED;
        }
        Detail::Platform::SetCursorMode(handle, cursorMode);
    }

    void Window::SetMousePosition(int x, int y)
    {
        Detail::Platform::SetCursorPosition(handle, static_cast<double>(x), static_cast<double>(y));
    }

    void Window::GetMousePositionInternal(double& x, double& y) const
    {
        glfwGetCursorPos(handle, &x, &y);
    }

    void Window::GetMousePosition(int& x, int& y) const
    {
        double exactX = 0.0;
        double exactY = 0.0;
        GetMousePositionInternal(exactX, exactY);
        x = FloorToInt(exactX);
        y = FloorToInt(exactY);
    }

    bool Window::IsFullScreen() const
    {
        return fullScreen;
    }

    GLFWwindow* Window::GetHandle() const
    {
        return handle;
    }

    void Window::KeyCallback(int key, int /*scancode*/, int action, int /*mods*/)
    {
        // In a browser, Escape and every key after the frames have ended are dropped here, for
        // presses and releases alike.
        if (listener == nullptr || !Detail::Platform::DeliversKey(key))
        {
            return;
        }
        // Key repeats arrive as further presses; every other action counts as a release.
        if (action == GLFW_PRESS || action == GLFW_REPEAT)
        {
            listener->KeyPressed(key);
        }
        else
        {
            listener->KeyReleased(key);
        }
    }

    void Window::MouseButtonCallback(int button, int action, int /*mods*/)
    {
        if (listener == nullptr)
        {
            return;
        }
        // Any action other than a press is passed on as a release.
        if (action == GLFW_PRESS)
        {
            listener->MousePressed(button);
        }
        else
        {
            listener->MouseReleased(button);
        }
    }

    void Window::MousePositionCallback(double x, double y)
    {
        // In a browser, motion is passed on only while the pointer is locked.
        if (listener != nullptr && Detail::Platform::DeliversCursorMotion())
        {
            listener->MouseMoved(FloorToInt(x), FloorToInt(y));
        }
    }

    void Window::SizeCallback(int width, int height)
    {
        if (listener != nullptr)
        {
            // Size changes that GLFW reports go straight to the listener, which passes them to the
            // top scene.
            listener->WindowSized(width, height);
        }
    }
}
