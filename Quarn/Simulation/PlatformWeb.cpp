#include "Quarn/Simulation/Detail/Platform.h"

#include <GLFW/glfw3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
    std::function<bool()> currentFrame;
    bool framesRunning = false;
    bool framesSuspended = false;
    bool pointerLocked = false;
    /// Milliseconds of the page's clock: performance.now() less the time
    /// spent suspended.
    double suspendedSince = 0.0;
    double totalSuspended = 0.0;
    /// Where the program last put the cursor.
    double cursorX = 0.0;
    double cursorY = 0.0;
    GLFWvidmode pageVideoMode{};

    void RunOneFrame(void* /*argument*/)
    {
        if (!currentFrame())
        {
            framesRunning = false;
            emscripten_cancel_main_loop();
        }
    }

    void SuspendFrames()
    {
        if (!framesRunning || framesSuspended)
        {
            return;
        }
        emscripten_pause_main_loop();
        framesSuspended = true;
        suspendedSince = emscripten_get_now();
    }

    void ResumeFrames()
    {
        if (!framesSuspended)
        {
            return;
        }
        totalSuspended += emscripten_get_now() - suspendedSince;
        framesSuspended = false;
        emscripten_resume_main_loop();
    }
}

// Emscripten's GLFW reads the cursor position from Browser.mouseX and
// Browser.mouseY, which motion under the pointer lock adds to.
EM_JS(void, QuarnSetBrowserCursor, (double x, double y), {
    Browser.mouseX = x;
    Browser.mouseY = y;
});

EM_JS(void, QuarnExitPointerLock, (), {
    if (document.pointerLockElement) {
        document.exitPointerLock();
    }
});

/// Called by the page when the canvas gains (1) or loses (0) the pointer
/// lock. Losing it suspends the frames: the scene and the page's clock stand
/// still until the lock is back. Gaining it puts the cursor back where the
/// program last put it, so the first motion turns the camera by that motion
/// alone.
extern "C" EMSCRIPTEN_KEEPALIVE void QuarnPointerLockChanged(int locked)
{
    pointerLocked = locked != 0;
    if (pointerLocked)
    {
        QuarnSetBrowserCursor(cursorX, cursorY);
        ResumeFrames();
    }
    else
    {
        SuspendFrames();
    }
}

namespace Quarn::Detail::Platform
{
    TimePoint Now()
    {
        const double milliseconds = emscripten_get_now() - totalSuspended;
        return TimePoint(std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(milliseconds * 1.0e6))));
    }

    void RunFrames(std::function<bool()> frame)
    {
        currentFrame = std::move(frame);
        framesRunning = true;
        framesSuspended = false;
        // 0 frames per second: the browser's animation frames set the pace;
        // no simulated infinite loop, so this returns to the caller.
        emscripten_set_main_loop_arg(RunOneFrame, nullptr, 0, 0);
    }

    const GLFWvidmode* GetVideoMode(GLFWmonitor* /*monitor*/)
    {
        double width = 0.0;
        double height = 0.0;
        if (emscripten_get_element_css_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS || width < 1.0 ||
            height < 1.0)
        {
            return nullptr;
        }
        pageVideoMode.width = static_cast<int>(width);
        pageVideoMode.height = static_cast<int>(height);
        pageVideoMode.redBits = 8;
        pageVideoMode.greenBits = 8;
        pageVideoMode.blueBits = 8;
        pageVideoMode.refreshRate = 60;
        return &pageVideoMode;
    }

    GLFWwindow* CreateSharedContextWindow()
    {
        return nullptr;
    }

    GLFWmonitor* FullScreenMonitor(GLFWmonitor* /*primary*/)
    {
        return nullptr;
    }

    void SetCursorMode(GLFWwindow* /*handle*/, int glfwCursorMode)
    {
        if (glfwCursorMode == GLFW_CURSOR_NORMAL)
        {
            QuarnExitPointerLock();
        }
    }

    void SetCursorPosition(GLFWwindow* /*handle*/, double x, double y)
    {
        cursorX = x;
        cursorY = y;
        QuarnSetBrowserCursor(x, y);
    }

    bool DeliversKey(int key)
    {
        return key != GLFW_KEY_ESCAPE;
    }

    bool DeliversCursorMotion()
    {
        return pointerLocked;
    }
}
