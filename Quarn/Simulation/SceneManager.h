#pragma once

#include "Quarn/Simulation/Scene.h"
#include "Quarn/Simulation/WindowEventListener.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <stack>

namespace Quarn
{
    class Window;

    /// The frame loop and the scene stack. Listens to one window: each frame
    /// it measures the wall-clock time since the previous one and drives the
    /// scene on top; input goes to that scene only. Must not be destroyed
    /// while its window can still deliver events.
    class SceneManager : public WindowEventListener
    {
    public:
        /// A wall-clock instant in nanoseconds.
        using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;
        /// Tells the current wall-clock time.
        using Clock = std::function<TimePoint()>;

        /// Registers itself as the window's listener. `clock` supplies the wall
        /// clock; it defaults to the platform's (the system clock, or the
        /// page's clock in a browser).
        explicit SceneManager(Window& window, Clock clock = SystemClock);
        ~SceneManager() override;

        SceneManager(const SceneManager&) = delete;
        SceneManager& operator=(const SceneManager&) = delete;

        /// Pushes the scene on top and activates it (no Resized).
        void AddScene(std::unique_ptr<Scene> scene);
        /// Runs the window's event loop with `scene` on top until the stack is
        /// empty or the window is closed; then destroys the remaining scenes.
        /// In a browser it returns at once with the frames running and the
        /// scenes kept; the manager and its window must then stay alive.
        void RunSimulation(std::unique_ptr<Scene> scene);

        void KeyPressed(int key) override;
        void KeyReleased(int key) override;
        void MousePressed(int button) override;
        void MouseReleased(int button) override;
        void MouseMoved(int x, int y) override;
        /// The top scene's Resized; in a browser, whose canvas follows the
        /// page's size, then its InitializeRenderingState, so that the
        /// projection takes the new aspect.
        void WindowSized(int width, int height) override;
        void NextFrame() override;

        /// Hides the cursor over the window (Window::MouseState::Hidden).
        void HideMouse();
        /// Moves the cursor to the window's centre, halved by integer division.
        void CenterMouse();
        /// The window's cursor position, floored to whole pixels.
        void GetMousePosition(int& x, int& y) const;
        /// Moves the cursor to window pixel (x, y).
        void SetMousePosition(int x, int y);
        /// Calls the top scene's Resized with the window's current size.
        void SyncWindowSizeToSceneSize();
        /// The window's mode switch, then the top scene's
        /// InitializeRenderingState(), even when the mode did not change.
        void MakeWindowed();
        /// As MakeWindowed, to full screen at the monitor's video-mode size.
        void MakeFullScreen();

        /// Seconds since the last update in whole milliseconds, clamped to
        /// [0.001, 0.2]; the last update time becomes now.
        double ComputeDT();
        /// The last update time becomes now, so that the next frame does not
        /// count time spent outside the loop.
        void ResetLastUpdateTime();

        /// The platform's wall clock (Platform::Now).
        static TimePoint SystemClock();

    private:
        [[nodiscard]] Scene* TopScene() const;
        void PopScene();
        void ResizeTopSceneToWindow();

        Window& window;
        std::stack<std::unique_ptr<Scene>, std::deque<std::unique_ptr<Scene>>> scenes;
        TimePoint lastUpdateTime{};
        Clock clock;
    };
}
