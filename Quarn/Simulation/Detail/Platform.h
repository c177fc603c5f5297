#pragma once

#include <chrono>
#include <functional>

struct GLFWmonitor;
struct GLFWvidmode;
struct GLFWwindow;

/// What differs between a desktop and a browser, in one place. The windowing
/// layer asks these functions wherever the two differ; PlatformDesktop.cpp
/// and PlatformWeb.cpp implement them, and the build compiles exactly one.
namespace Quarn::Detail::Platform
{
    /// A wall-clock instant in nanoseconds.
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

    /// The wall clock the frame time is measured with. Desktop: the system
    /// clock. Browser: the page's clock (performance.now()), which stands
    /// still while the page has suspended its frames.
    [[nodiscard]] TimePoint Now();

    /// Calls `frame` once per displayed frame for as long as it returns true.
    /// Desktop: a loop that returns when `frame` has returned false. A
    /// browser has no blocking loop: this returns at once and the browser
    /// calls `frame` from its animation frames, so whatever `frame` uses must
    /// outlive the call.
    void RunFrames(std::function<bool()> frame);

    /// The video mode of `monitor`. Desktop: its current mode. Browser: the
    /// page is the screen, so a mode of the size the page lays the canvas
    /// out at. Null when there is none.
    [[nodiscard]] const GLFWvidmode* GetVideoMode(GLFWmonitor* monitor);

    /// Desktop: a hidden 5 x 5 window whose OpenGL context every window
    /// shares; throws Exception "Failed to create the shared window".
    /// Browser: null, since each canvas has its own WebGL context shared with
    /// none.
    [[nodiscard]] GLFWwindow* CreateSharedContextWindow();

    /// The monitor a full-screen window is created on. Desktop: `primary`.
    /// Browser: null; only a user's gesture may take the whole screen, so
    /// the window fills the page instead.
    [[nodiscard]] GLFWmonitor* FullScreenMonitor(GLFWmonitor* primary);

    /// GLFW's cursor mode for the window. Browser: the page asks for the
    /// pointer lock on a click (browsers grant it only for a gesture), so
    /// only the normal mode, which releases the lock, is acted on.
    void SetCursorMode(GLFWwindow* handle, int glfwCursorMode);

    /// Moves the cursor. Browser: the position the program reads back from
    /// then on; motion under the pointer lock adds to it.
    void SetCursorPosition(GLFWwindow* handle, double x, double y);

    /// Whether the window hands this key to its listener. Desktop: every key.
    /// Browser: not Escape, which the browser keeps for releasing the
    /// pointer lock.
    [[nodiscard]] bool DeliversKey(int key);

    /// Whether the window hands cursor motion to its listener. Desktop:
    /// always. Browser: only while the pointer is locked to the canvas, so
    /// that a pointer passing over the page does not turn the camera.
    [[nodiscard]] bool DeliversCursorMotion();
}
