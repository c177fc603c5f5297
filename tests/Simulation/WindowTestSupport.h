/*
 * Test helpers for window-event tests, built from three pieces. RecordingListener turns each input
 * or resize callback into one text line in events, counts NextFrame calls and can run a hook on
 * each frame. RunXdotool sends synthetic input to the X server through the shell. GLFW hands
 * events to callbacks only while it processes events, which is what PollEventsUntil does, so a
 * test that sends input with RunXdotool waits with PollEventsUntil and a Saw check until the
 * expected line has been recorded.
 */
#pragma once

#include "Quarn/Simulation/WindowEventListener.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace Quarn::Testing
{
    /// Writes every listener call as one line, e.g. "KeyPressed 87".
    class RecordingListener : public WindowEventListener
    {
    public:
        std::vector<std::string> events;
        // Runs inside NextFrame after frames has been incremented, so the hook already sees the
        // current frame counted; when empty it is skipped.
        std::function<void()> onNextFrame;
        int frames = 0;

        void KeyPressed(int key) override { Record("KeyPressed " + std::to_string(key)); }
        void KeyReleased(int key) override { Record("KeyReleased " + std::to_string(key)); }
        void MousePressed(int button) override { Record("MousePressed " + std::to_string(button)); }
        void MouseReleased(int button) override { Record("MouseReleased " + std::to_string(button)); }
        void MouseMoved(int x, int y) override
        {
            Record("MouseMoved " + std::to_string(x) + " " + std::to_string(y));
        }
        void WindowSized(int width, int height) override
        {
            Record("WindowSized " + std::to_string(width) + " " + std::to_string(height));
        }
        void NextFrame() override
        {
            ++frames;
            if (onNextFrame)
            {
                onNextFrame();
            }
        }

        // Matches a whole recorded line exactly, not a prefix, so a mouse move must be given with
        // both coordinates, e.g. "MouseMoved 3 4"; the scan is linear over every recorded line.
        [[nodiscard]] bool Saw(const std::string& event) const
        {
            for (const std::string& recorded : events)
            {
                if (recorded == event)
                {
                    return true;
                }
            }
            return false;
        }

    private:
        void Record(std::string event) { events.push_back(std::move(event)); }
    };

    /// Runs an xdotool command against the test's X server; true on success.
    inline bool RunXdotool(const std::string& arguments)
    {
        // Both output streams are discarded, so the exit status is the only result.
        const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
        // std::system gives 0 only when the command ran and exited with status 0; a shell that
        // cannot find xdotool returns non-zero.
        return std::system(command.c_str()) == 0;
    }

    /// Polls GLFW events until `done` holds or two seconds have passed.
    inline bool PollEventsUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // done is tested before the deadline, so a condition that is already true returns at once,
        // and one that turns true during the last wait still counts as success.
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            // Blocks until an event arrives or 10 ms pass, so the deadline is checked often
            // without spinning.
            glfwWaitEventsTimeout(0.01);
        }
        return true;
    }
}
