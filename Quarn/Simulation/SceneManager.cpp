/*
 * Drives a stack of scenes from a window's frame callback. RunSimulation pushes the first scene,
 * sizes it to the window, resets the clock and starts polling. After that, Window::RunFrame calls
 * NextFrame once per frame: it measures a clamped dt, then updates and draws the top scene, or
 * pops it when Update returns false and activates and resizes the scene beneath. Input events
 * reach only the top scene and are dropped when the stack is empty. An empty stack stops the
 * window's polling, which ends the loop.
 */
#include "Quarn/Simulation/SceneManager.h"

#include "Quarn/Simulation/Detail/Platform.h"
#include "Quarn/Simulation/Window.h"

#include <cstdint>
#include <utility>

namespace Quarn
{
    namespace
    {
        // The dt bounds in seconds: a frame never reports less than one millisecond, and a long
        // stall advances a scene by at most 0.2 s.
        constexpr double MIN_FRAME_TIME = 0.001;
        constexpr double MAX_FRAME_TIME = 0.2;
    }

    SceneManager::SceneManager(Window& window, Clock clock)
        : window(window)
        , clock(std::move(clock))
    {
        // The window keeps this raw pointer and calls it from its callbacks and each frame.
        window.RegisterEventListener(this);
    }

    SceneManager::~SceneManager()
    {
        // Popping one at a time destroys the scenes from the top down.
        while (!scenes.empty())
        {
            PopScene();
        }
    }

    SceneManager::TimePoint SceneManager::SystemClock()
    {
        return Detail::Platform::Now();
    }

    void SceneManager::AddScene(std::unique_ptr<Scene> scene)
    {
        scenes.push(std::move(scene));
        // Activate runs each time a scene reaches the top: here, and in NextFrame after the scene
        // above it is popped.
        TopScene()->Activate();
    }

    void SceneManager::RunSimulation(std::unique_ptr<Scene> scene)
    {
        AddScene(std::move(scene));
        ResizeTopSceneToWindow();
        // The clock is reset last, so the first frame's dt leaves out the time spent activating
        // and sizing the scene.
        ResetLastUpdateTime();

        window.StartPollingEvents();
        // In a browser the frames go on after this returns; the scenes stay
        // for them.
        if (window.IsPolling())
        {
            return;
        }

        // On the desktop StartPollingEvents returned only after the loop ended, so the scenes
        // still on the stack are destroyed here.
        while (!scenes.empty())
        {
            PopScene();
        }
    }

    void SceneManager::KeyPressed(int key)
    {
        if (Scene* top = TopScene())
        {
            top->KeyPressed(key);
        }
    }

    void SceneManager::KeyReleased(int key)
    {
        if (Scene* top = TopScene())
        {
            top->KeyReleased(key);
        }
    }

    void SceneManager::MousePressed(int button)
    {
        if (Scene* top = TopScene())
        {
            top->MousePressed(button);
        }
    }

    void SceneManager::MouseReleased(int button)
    {
        if (Scene* top = TopScene())
        {
            top->MouseReleased(button);
        }
    }

    void SceneManager::MouseMoved(int x, int y)
    {
        if (Scene* top = TopScene())
        {
            top->MouseMoved(x, y);
        }
    }

    void SceneManager::WindowSized(int width, int height)
    {
        Scene* top = TopScene();
        if (top == nullptr)
        {
            return;
        }
        top->Resized(width, height);
        // On the desktop a size change only reaches Resized. In a browser the projection is also
        // renewed, so the picture keeps its proportions.
        if (Detail::Platform::SizeChangeRenewsRenderingState())
        {
            top->InitializeRenderingState();
        }
    }

    void SceneManager::NextFrame()
    {
        // ComputeDT runs before the empty check, so lastUpdateTime moves to now on every frame,
        // including the last one.
        const double dt = ComputeDT();
        if (scenes.empty())
        {
            window.StopPollingEvents();
            return;
        }

        // A scene whose Update returns false is not drawn in that frame.
        if (TopScene()->Update(dt))
        {
            TopScene()->Draw();
            return;
        }

        // Popping destroys the finished scene before the one beneath it is activated.
        PopScene();
        if (scenes.empty())
        {
            window.StopPollingEvents();
            return;
        }

        TopScene()->Activate();
        // The scene beneath may have missed size changes while it was covered, so it gets the
        // window's current size.
        ResizeTopSceneToWindow();
        // The next frame must not include the time spent finishing one scene
        // and re-activating the other.
        ResetLastUpdateTime();
    }

    void SceneManager::HideMouse()
    {
        window.SetMouseState(Window::MouseState::Hidden);
    }

    void SceneManager::CenterMouse()
    {
        int width = 0;
        int height = 0;
        window.GetSize(width, height);
        // For an 801 x 601 window the cursor goes to (400, 300).
        window.SetMousePosition(width / 2, height / 2);
    }

    void SceneManager::GetMousePosition(int& x, int& y) const
    {
        window.GetMousePosition(x, y);
    }

    void SceneManager::SetMousePosition(int x, int y)
    {
        window.SetMousePosition(x, y);
    }

    void SceneManager::SyncWindowSizeToSceneSize()
    {
        ResizeTopSceneToWindow();
    }

    void SceneManager::MakeWindowed()
    {
        window.MakeWindowed();
        if (Scene* top = TopScene())
        {
            top->InitializeRenderingState();
        }
    }

    void SceneManager::MakeFullScreen()
    {
        window.MakeFullScreen(true);
        if (Scene* top = TopScene())
        {
            top->InitializeRenderingState();
        }
    }

    double SceneManager::ComputeDT()
    {
        const TimePoint now = clock();
        // The difference is taken in nanoseconds, because both time points are in nanoseconds.
        const std::int64_t elapsedNanoseconds = (now - lastUpdateTime).count();
        // Whole milliseconds, truncated toward zero: the timer's resolution.
        const std::int64_t wholeMilliseconds = elapsedNanoseconds / 1'000'000;
        // 16.9 ms elapsed gives 16 whole ms and a dt of 0.016. 0.4 ms gives 0, which is raised to
        // 0.001. 350 ms is cut to 0.2. A clock that went backwards gives zero or less, which is
        // also raised to 0.001.
        double dt = static_cast<double>(wholeMilliseconds) * 0.001;
        if (dt < MIN_FRAME_TIME)
        {
            dt = MIN_FRAME_TIME;
        }
        else if (dt > MAX_FRAME_TIME)
        {
            dt = MAX_FRAME_TIME;
        }
        // now becomes the reference even when dt was clamped, so time cut off by the 0.2 cap is
        // dropped rather than carried into later frames.
        lastUpdateTime = now;
        return dt;
    }

    void SceneManager::ResetLastUpdateTime()
    {
        lastUpdateTime = clock();
    }

    Scene* SceneManager::TopScene() const
    {
        // Returns null on an empty stack. Each caller checks for null, except NextFrame, which
        // tests for an empty stack first.
        return scenes.empty() ? nullptr : scenes.top().get();
    }

    void SceneManager::PopScene()
    {
        scenes.pop();
    }

    void SceneManager::ResizeTopSceneToWindow()
    {
        int width = 0;
        int height = 0;
        window.GetSize(width, height);
        if (Scene* top = TopScene())
        {
            // With no scene on the stack the size is read and discarded.
            top->Resized(width, height);
        }
    }
}
