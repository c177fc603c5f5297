/*
 * Exercises Window and WindowContext against a live GLFW display. It covers visibility and hint
 * handling at creation, full-screen sizing, how GLFW callbacks become listener calls, real input
 * injected with xdotool, GLEW context records following the current window, mode switches and the
 * sizes they report, the event-polling loop, and the mouse helpers. The fixture's
 * RecordingListener receives each window's events as text lines and counts frames. Tests compare
 * those lines or frame counts, and can act at the start of a frame through onNextFrame.
 */
#include "Quarn/Simulation/Window.h"

#include "Quarn/Math/Exception.h"
#include "Quarn/Rendering/Quarn_glew.h"
#include "Quarn/Simulation/WindowContext.h"
#include "tests/Simulation/WindowTestSupport.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace Quarn
{
    using Testing::PollEventsUntil;
    using Testing::RecordingListener;
    using Testing::RunXdotool;

    namespace
    {
        // The callback the window gave GLFW, read back by swapping it out and
        // in again, so a test calls exactly what GLFW calls.
        template <typename Callback>
        Callback Installed(Callback (*set)(GLFWwindow*, Callback), GLFWwindow* handle)
        {
            // The GLFW setter returns the previously installed callback. Setting null and then
            // reinstalling that callback leaves the window as it was.
            const Callback installed = set(handle, nullptr);
            set(handle, installed);
            return installed;
        }
    }

    class WindowTest : public ::testing::Test
    {
    protected:
        WindowContext context;
        RecordingListener listener;

        std::unique_ptr<Window> MakeWindowed(int width, int height)
        {
            auto window = std::make_unique<Window>(context, width, height, "Quarn Test Window", false, nullptr);
            window->RegisterEventListener(&listener);
            return window;
        }

        std::unique_ptr<Window> MakeFullScreen()
        {
            int width = 0;
            int height = 0;
            // Full-screen windows take the primary monitor's video-mode size, with a 60 Hz refresh
            // rate passed by pointer.
            context.GetPrimaryMonitorWindowSize(width, height);
            const int refreshRate = 60;
            auto window = std::make_unique<Window>(context, width, height, "Quarn Test Window", true, &refreshRate);
            window->RegisterEventListener(&listener);
            return window;
        }
    };

    TEST_F(WindowTest, HiddenWindowIsInvisibleAndLaterWindowsAreVisible)
    {
        // The context's hidden window must be created invisible.
        EXPECT_EQ(glfwGetWindowAttrib(context.GetHiddenWindow(), GLFW_VISIBLE), GLFW_FALSE);

        const auto window = MakeWindowed(64, 48);
        // A window created afterwards must still be visible, so the hidden window's hint must not
        // carry over.
        EXPECT_EQ(glfwGetWindowAttrib(window->GetHandle(), GLFW_VISIBLE), GLFW_TRUE);
    }

    TEST_F(WindowTest, RefreshRateIsTheOnlyHintSetOtherwiseHintsAreReset)
    {
        const int refreshRate = 60;
        // With a refresh rate given, the visibility hint set beforehand survives. With nullptr,
        // hints are reset and the window is visible.
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        const Window keepsHints(context, 64, 48, "Quarn Test Window", false, &refreshRate);
        EXPECT_EQ(glfwGetWindowAttrib(keepsHints.GetHandle(), GLFW_VISIBLE), GLFW_FALSE);

        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        const Window resetsHints(context, 64, 48, "Quarn Test Window", false, nullptr);
        EXPECT_EQ(glfwGetWindowAttrib(resetsHints.GetHandle(), GLFW_VISIBLE), GLFW_TRUE);
    }

    TEST_F(WindowTest, FullScreenWindowCoversThePrimaryMonitor)
    {
        int monitorWidth = 0;
        int monitorHeight = 0;
        context.GetPrimaryMonitorWindowSize(monitorWidth, monitorHeight);
        int screenWidth = 0;
        int screenHeight = 0;
        // The full-screen size must match both the video-mode size and the monitor's work area.
        glfwGetMonitorWorkarea(context.GetPrimaryMonitor(), nullptr, nullptr, &screenWidth, &screenHeight);

        const auto window = MakeFullScreen();

        int width = 0;
        int height = 0;
        window->GetSize(width, height);
        EXPECT_EQ(width, monitorWidth);
        EXPECT_EQ(height, monitorHeight);
        EXPECT_EQ(width, screenWidth);
        EXPECT_EQ(height, screenHeight);
        EXPECT_TRUE(window->IsFullScreen());
        // The window must be attached to the primary monitor, not just sized like it.
        EXPECT_EQ(glfwGetWindowMonitor(window->GetHandle()), context.GetPrimaryMonitor());
    }

    TEST_F(WindowTest, CallbacksTranslateToListenerCalls)
    {
        const auto window = MakeWindowed(64, 48);
        struct Case
        {
            const char* name;
            std::function<void()> deliver;
            const char* expected;
        };
        Window& target = *window;
        GLFWwindow* handle = window->GetHandle();
        // A repeat counts as a press, and scancode and modifiers are ignored. The right button is
        // 1, W is 87 and P is 80. Cursor values are floored, so -0.5 becomes -1 and -3.2 becomes
        // -4. The GLFW cases call the installed callbacks with the handle, which also checks that
        // a handle is routed to its Window.
        const Case cases[] = {
            {"key press", [&] { target.KeyCallback(GLFW_KEY_W, 25, GLFW_PRESS, GLFW_MOD_SHIFT); }, "KeyPressed 87"},
            {"key repeat", [&] { target.KeyCallback(GLFW_KEY_W, 25, GLFW_REPEAT, 0); }, "KeyPressed 87"},
            {"key release", [&] { target.KeyCallback(GLFW_KEY_W, 25, GLFW_RELEASE, 0); }, "KeyReleased 87"},
            {"button press", [&] { target.MouseButtonCallback(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0); },
             "MousePressed 1"},
            {"button release", [&] { target.MouseButtonCallback(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0); },
             "MouseReleased 1"},
            {"cursor floors", [&] { target.MousePositionCallback(10.7, -0.5); }, "MouseMoved 10 -1"},
            {"size", [&] { target.SizeCallback(300, 200); }, "WindowSized 300 200"},
            {"GLFW key", [&] { Installed(glfwSetKeyCallback, handle)(handle, GLFW_KEY_P, 33, GLFW_PRESS, 0); },
             "KeyPressed 80"},
            {"GLFW button", [&] { Installed(glfwSetMouseButtonCallback, handle)(handle, 0, GLFW_PRESS, 0); },
             "MousePressed 0"},
            {"GLFW cursor", [&] { Installed(glfwSetCursorPosCallback, handle)(handle, -3.2, 4.0); },
             "MouseMoved -4 4"},
            {"GLFW size", [&] { Installed(glfwSetWindowSizeCallback, handle)(handle, 7, 9); }, "WindowSized 7 9"},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            listener.events.clear();
            testCase.deliver();
            // Each delivery must produce exactly one event; the assertion stops the loop before
            // front() is read on an empty list.
            ASSERT_EQ(listener.events.size(), 1U);
            EXPECT_EQ(listener.events.front(), testCase.expected);
        }
    }

    TEST_F(WindowTest, CallbacksWithoutListenerDoNothing)
    {
        const auto window = MakeWindowed(64, 48);
        // A null listener unregisters, after which callbacks must not fail and must report
        // nothing.
        window->RegisterEventListener(nullptr);
        window->KeyCallback(GLFW_KEY_A, 0, GLFW_PRESS, 0);
        window->MousePositionCallback(1.0, 2.0);
        window->SizeCallback(10, 10);
        EXPECT_TRUE(listener.events.empty());
    }

    TEST_F(WindowTest, RealKeyPressAndReleaseReachTheListener)
    {
        const auto window = MakeFullScreen();
        glfwPollEvents();

        ASSERT_TRUE(RunXdotool("key w"));
        // Release is the later event, so waiting for it ensures the press has also been polled.
        EXPECT_TRUE(PollEventsUntil([&] { return listener.Saw("KeyReleased 87"); }));
        EXPECT_TRUE(listener.Saw("KeyPressed 87"));
    }

    TEST_F(WindowTest, RealMouseMotionAndButtonsReachTheListener)
    {
        const auto window = MakeFullScreen();
        glfwPollEvents();

        ASSERT_TRUE(RunXdotool("mousemove 100 200 click 1"));
        EXPECT_TRUE(PollEventsUntil([&] { return listener.Saw("MouseReleased 0"); }));
        // The pointer is moved in screen coordinates but checked in window coordinates, so this
        // relies on the full-screen window sitting at the screen origin.
        EXPECT_TRUE(listener.Saw("MouseMoved 100 200"));
        EXPECT_TRUE(listener.Saw("MousePressed 0"));
    }

    TEST_F(WindowTest, MakeContextCurrentMakesOpenGL20EntryPointsUsable)
    {
        const auto window = MakeWindowed(64, 48);
        window->MakeContextCurrent();

        // A non-null GLEW record shows that MakeContextCurrent set one up for this window.
        EXPECT_NE(glewGetContext(), nullptr);
        EXPECT_TRUE(IsOpenGL20Supported());
        // glCreateShader is an OpenGL 2.0 entry point loaded through GLEW, so its pointer is
        // checked before it is called.
        ASSERT_NE(glCreateShader, nullptr);
        const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
        EXPECT_NE(shader, 0U);
        EXPECT_EQ(glIsShader(shader), GL_TRUE);
        glDeleteShader(shader);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    TEST_F(WindowTest, DestroyingTheCurrentWindowClearsTheCurrentRecord)
    {
        auto window = MakeWindowed(64, 48);
        window->MakeContextCurrent();
        ASSERT_NE(glewGetContext(), nullptr);

        window.reset();
        // Destroying the current window must leave no GLEW record behind.
        EXPECT_EQ(glewGetContext(), nullptr);
    }

    TEST_F(WindowTest, ModeSwitchReportsSizeOnlyWhenItChanges)
    {
        int monitorWidth = 0;
        int monitorHeight = 0;
        context.GetPrimaryMonitorWindowSize(monitorWidth, monitorHeight);
        const auto window = MakeWindowed(320, 240);
        window->MakeContextCurrent();

        // A size is reported only when switching changes it. Going windowed, or staying in the
        // current mode, keeps the size. Full screen reports the monitor size, and a swap reports
        // only a new size such as 200x100.
        window->MakeWindowed();
        EXPECT_TRUE(listener.events.empty()) << "already windowed";

        window->MakeFullScreen(true);
        ASSERT_EQ(listener.events.size(), 1U);
        EXPECT_EQ(listener.events.front(),
                  "WindowSized " + std::to_string(monitorWidth) + " " + std::to_string(monitorHeight));
        EXPECT_TRUE(window->IsFullScreen());

        listener.events.clear();
        window->MakeFullScreen(false);
        EXPECT_TRUE(listener.events.empty()) << "already full screen";

        window->MakeWindowed();
        EXPECT_FALSE(window->IsFullScreen());
        EXPECT_TRUE(listener.events.empty()) << "windowed at the same size";

        window->SwapFullScreenOrWindowedState(monitorWidth, monitorHeight);
        EXPECT_TRUE(listener.events.empty()) << "full screen at the same size";
        window->SwapFullScreenOrWindowedState(200, 100);
        EXPECT_EQ(listener.events, std::vector<std::string>{"WindowSized 200 100"});
    }

    TEST_F(WindowTest, ModeSwitchRestoresTheCurrentContextOnlyForTheCurrentWindow)
    {
        const auto switched = MakeWindowed(64, 48);
        switched->MakeContextCurrent();
        GLEWContextStruct* const switchedRecord = glewGetContext();

        // Switching the current window must keep its GLEW record and GLFW context current.
        switched->MakeFullScreen(true);
        EXPECT_EQ(glewGetContext(), switchedRecord);
        EXPECT_EQ(glfwGetCurrentContext(), switched->GetHandle());
        EXPECT_TRUE(IsOpenGL20Supported());

        const auto other = MakeWindowed(64, 48);
        other->MakeContextCurrent();
        GLEWContextStruct* const otherRecord = glewGetContext();
        // Switching a window that is not current must leave the other window's context and record
        // current.
        switched->MakeWindowed();
        EXPECT_EQ(glewGetContext(), otherRecord);
        EXPECT_EQ(glfwGetCurrentContext(), other->GetHandle());
    }

    TEST_F(WindowTest, StopPollingEventsInsideAFrameEndsTheLoopWithoutPolling)
    {
        const auto window = MakeFullScreen();
        glfwPollEvents();
        // The key is injected before the loop starts. Stopping during the first frame must end the
        // loop without polling, so the press only arrives through the manual polling afterwards.
        // The A key code is 65.
        ASSERT_TRUE(RunXdotool("key a"));
        listener.onNextFrame = [&] { window->StopPollingEvents(); };

        window->StartPollingEvents();

        EXPECT_EQ(listener.frames, 1);
        EXPECT_FALSE(listener.Saw("KeyPressed 65")) << "the loop polled after being stopped";
        EXPECT_TRUE(PollEventsUntil([&] { return listener.Saw("KeyReleased 65"); }))
            << "the key press never arrived";
    }

    TEST_F(WindowTest, CloseEndsTheLoopBeforeTheNextFrame)
    {
        const auto window = MakeWindowed(64, 48);
        listener.onNextFrame = [&] {
            // Closing during the third frame must stop the loop before a fourth frame, so exactly
            // three frames run.
            if (listener.frames == 3)
            {
                window->Close();
            }
        };

        window->StartPollingEvents();

        EXPECT_EQ(listener.frames, 3);
    }

    TEST_F(WindowTest, MousePositionIsFlooredToWholePixels)
    {
        const auto window = MakeWindowed(200, 100);
        // The exact cursor position may be fractional. GetMousePosition must floor it to the whole
        // pixels that were set.
        window->SetMousePosition(37, 21);

        double exactX = 0.0;
        double exactY = 0.0;
        window->GetMousePositionInternal(exactX, exactY);
        int x = 0;
        int y = 0;
        window->GetMousePosition(x, y);
        EXPECT_EQ(x, static_cast<int>(std::floor(exactX)));
        EXPECT_EQ(y, static_cast<int>(std::floor(exactY)));
        EXPECT_EQ(x, 37);
        EXPECT_EQ(y, 21);
    }

    TEST_F(WindowTest, MouseStateMapsToGlfwCursorModes)
    {
        const auto window = MakeWindowed(64, 48);
        const std::pair<Window::MouseState, int> cases[] = {
            {Window::MouseState::Hidden, GLFW_CURSOR_HIDDEN},
            {Window::MouseState::Disabled, GLFW_CURSOR_DISABLED},
            {Window::MouseState::Normal, GLFW_CURSOR_NORMAL},
        };
        for (const auto& [state, cursorMode] : cases)
        {
            // The state is traced as its integer value.
            SCOPED_TRACE(static_cast<int>(state));
            window->SetMouseState(state);
            EXPECT_EQ(glfwGetInputMode(window->GetHandle(), GLFW_CURSOR), cursorMode);
        }
    }

    TEST(WindowContextTest, ReportsThePrimaryMonitorsVideoModeSize)
    {
        // This test has no fixture, and the context must still report the primary monitor's
        // current video-mode size, which must be positive.
        const WindowContext context;
        int width = 0;
        int height = 0;
        context.GetPrimaryMonitorWindowSize(width, height);
        const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(width, mode->width);
        EXPECT_EQ(height, mode->height);
        EXPECT_GT(width, 0);
    }
}
