#pragma once

struct GLFWwindow;
struct GLFWmonitor;
struct GLFWvidmode;

namespace Quarn
{
    /// Owns GLFW for the program's lifetime: initialises it, finds the primary
    /// monitor and its current video mode, and keeps a hidden 5 x 5 window
    /// whose OpenGL context every Window shares, so OpenGL objects survive
    /// re-creating a window. Must outlive every Window. In a browser the
    /// video mode is the page's canvas size and there is no hidden window.
    class WindowContext
    {
    public:
        /// Throws Exception when GLFW, the monitor, its video mode or the
        /// hidden window is unavailable; GLFW is shut down again first.
        WindowContext();
        ~WindowContext();

        WindowContext(const WindowContext&) = delete;
        WindowContext& operator=(const WindowContext&) = delete;

        /// The primary monitor's current video-mode size, in pixels.
        void GetPrimaryMonitorWindowSize(int& width, int& height) const;

        /// Null in a browser.
        [[nodiscard]] GLFWwindow* GetHiddenWindow() const;
        /// Never null; owned by GLFW.
        [[nodiscard]] GLFWmonitor* GetPrimaryMonitor() const;
        /// The primary monitor's video mode as found at construction; never
        /// null, owned by GLFW.
        [[nodiscard]] const GLFWvidmode* GetVideoMode() const;

    private:
        GLFWwindow* hiddenWindow = nullptr;
        GLFWmonitor* primaryMonitor = nullptr;
        const GLFWvidmode* videoMode = nullptr;
    };
}
