#include "Quarn/Simulation/Detail/Platform.h"

#include "Quarn/Math/Exception.h"

#include <GLFW/glfw3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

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

// Browser.setCanvasSize sizes the drawing buffer and tells Emscripten's GLFW,
// which takes it as the window's size and calls the window's size callback
// once (glfwSetWindowSize would call it twice).
EM_JS(void, QuarnSetCanvasSize, (int width, int height), {
    Browser.setCanvasSize(width, height);
});

EM_JS(void, QuarnThrowError, (const char* message), {
    throw new Error(UTF8ToString(message));
});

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
    /// The message of the exception that ended the frames. It lives here
    /// because the JavaScript Error that carries it on unwinds the frame
    /// without running its destructors.
    std::string frameFailure;

    /// The size, in whole CSS pixels, that the page lays the canvas out at;
    /// false when it has none.
    bool LaidOutCanvasSize(int& width, int& height)
    {
        double cssWidth = 0.0;
        double cssHeight = 0.0;
        if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS ||
            cssWidth < 1.0 || cssHeight < 1.0)
        {
            return false;
        }
        width = static_cast<int>(cssWidth);
        height = static_cast<int>(cssHeight);
        return true;
    }

    /// Gives the drawing buffer the canvas's laid-out size where the two
    /// differ, as after a resize of the browser window; the browser would
    /// otherwise stretch the picture over the new size.
    void FitCanvasToPage()
    {
        int width = 0;
        int height = 0;
        int bufferWidth = 0;
        int bufferHeight = 0;
        if (!LaidOutCanvasSize(width, height) ||
            emscripten_get_canvas_element_size("#canvas", &bufferWidth, &bufferHeight) != EMSCRIPTEN_RESULT_SUCCESS)
        {
            return;
        }
        if (width != bufferWidth || height != bufferHeight)
        {
            QuarnSetCanvasSize(width, height);
        }
    }

    /// No frame runs after this, and regaining the pointer lock does not
    /// resume them.
    void EndFrames()
    {
        framesRunning = false;
        framesSuspended = false;
        pointerLocked = false;
        emscripten_cancel_main_loop();
    }

    void RunOneFrame(void* /*argument*/)
    {
        try
        {
            FitCanvasToPage();
            if (!currentFrame())
            {
                EndFrames();
            }
            return;
        }
        catch (const Quarn::Exception& exception)
        {
            frameFailure = exception.Message();
        }
        catch (const std::exception& exception)
        {
            frameFailure = exception.what();
        }
        catch (...)
        {
            frameFailure = "Unknown Error";
        }
        // Left to the browser, a C++ exception would arrive as a bare number,
        // with the main loop neither running nor ended.
        EndFrames();
        QuarnExitPointerLock();
        QuarnThrowError(frameFailure.c_str());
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

/// Called by the page when the canvas gains (1) or loses (0) the pointer
/// lock. Losing it suspends the frames: the scene and the page's clock stand
/// still until the lock is back. Gaining it puts the cursor back where the
/// program last put it, so the first motion turns the camera by that motion
/// alone. Once the frames have ended it changes nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void QuarnPointerLockChanged(int locked)
{
    if (!framesRunning)
    {
        return;
    }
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

/// Called by the page when an error escaped the program, such as a
/// JavaScript error thrown inside a frame: the program's state is unknown, so
/// its frames end for good.
extern "C" EMSCRIPTEN_KEEPALIVE void QuarnEndFrames()
{
    EndFrames();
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
        int width = 0;
        int height = 0;
        if (!LaidOutCanvasSize(width, height))
        {
            return nullptr;
        }
        pageVideoMode.width = width;
        pageVideoMode.height = height;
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

    bool SizeChangeRenewsRenderingState()
    {
        return true;
    }

    bool DeliversKey(int key)
    {
        return framesRunning && key != GLFW_KEY_ESCAPE;
    }

    bool DeliversCursorMotion()
    {
        return framesRunning && pointerLocked;
    }
}
