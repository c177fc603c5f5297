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
        using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;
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
        void WindowSized(int width, int height) override;
        void NextFrame() override;

        void HideMouse();
        /// Moves the cursor to the window's centre, halved by integer division.
        void CenterMouse();
        void GetMousePosition(int& x, int& y) const;
        void SetMousePosition(int x, int y);
        void SyncWindowSizeToSceneSize();
        /// The window's mode switch, then the top scene's
        /// InitializeRenderingState(), even when the mode did not change.
        void MakeWindowed();
        void MakeFullScreen();

        /// Seconds since the last update in whole milliseconds, clamped to
        /// [0.001, 0.2]; the last update time becomes now.
        double ComputeDT();
        void ResetLastUpdateTime();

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
