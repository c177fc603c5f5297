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
    /// Desktop: a loop that returns when `frame` has returned false; an
    /// exception from `frame` leaves it for the caller. A browser has no
    /// blocking loop: this returns at once and the browser calls `frame` from
    /// its animation frames, so whatever `frame` uses must outlive the call.
    /// Before each of them the canvas takes the size the page lays it out at,
    /// which reaches the window's size callback. An exception that escapes a
    /// frame (or that resize) has no caller left to reach: it ends the frames
    /// for good, releases the pointer and is thrown on to the page as a
    /// JavaScript Error carrying its message.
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

    /// Whether a change of the window's size also renews the top scene's
    /// rendering state (Scene::InitializeRenderingState), as a switch between
    /// full screen and a window does. Desktop: no; a scene keeps the
    /// projection it was given until such a switch. Browser: yes; the window
    /// is the page's canvas, which follows the browser window's size, and the
    /// picture keeps its proportions only if the projection takes each new
    /// aspect.
    [[nodiscard]] bool SizeChangeRenewsRenderingState();

    /// Whether the window hands this key to its listener. Desktop: every key.
    /// Browser: not Escape, which the browser keeps for releasing the
    /// pointer lock, and none once the frames have ended.
    [[nodiscard]] bool DeliversKey(int key);

    /// Whether the window hands cursor motion to its listener. Desktop:
    /// always. Browser: only while the pointer is locked to the canvas, so
    /// that a pointer passing over the page does not turn the camera, and
    /// never once the frames have ended.
    [[nodiscard]] bool DeliversCursorMotion();
}
