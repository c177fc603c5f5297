// The demo's real frame rate: the collision scene full screen on the primary
// monitor, driven by the scene manager's own frame loop (update, draw, buffer
// swap, event poll) for a few seconds. Needs a display; run it in Xvfb at
// 1280 x 720 to measure what the tests see.

#include "Examples/CollisionScene.h"

#include "Quarn/Simulation/SceneManager.h"
#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
    using namespace Quarn;
    using Clock = std::chrono::steady_clock;

    /// The collision scene with a frame counter around it; ends the loop
    /// after `duration`.
    class CountingScene : public Scene
    {
    public:
        CountingScene(SceneManager& manager, const unsigned width, const unsigned height,
                      const Clock::duration duration, int& frames)
            : Scene(manager)
            , scene(std::make_unique<Examples::CollisionScene>(manager, width, height))
            , end(Clock::now() + duration)
            , frames(frames)
        {
        }

        void Activate() override { scene->Activate(); }
        bool Update(const double dt) override { return Clock::now() < end && scene->Update(dt); }
        void Draw() override
        {
            scene->Draw();
            ++frames;
        }
        void Resized(const int width, const int height) override { scene->Resized(width, height); }

    private:
        std::unique_ptr<Examples::CollisionScene> scene;
        Clock::time_point end;
        int& frames;
    };

    void DemoFrameRate(benchmark::State& state)
    {
        WindowContext context;
        int width = 0;
        int height = 0;
        context.GetPrimaryMonitorWindowSize(width, height);
        const int refreshRate = 60;
        Window window(context, width, height, "Quarn Collisions Example", true, &refreshRate);
        window.MakeContextCurrent();
        SceneManager manager(window);
        const Clock::duration duration = std::chrono::seconds(5);
        for (auto _ : state)
        {
            int frames = 0;
            const auto start = Clock::now();
            manager.RunSimulation(std::make_unique<CountingScene>(manager, static_cast<unsigned>(width),
                                                                  static_cast<unsigned>(height), duration, frames));
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(seconds);
            state.counters["frames/s"] = static_cast<double>(frames) / seconds;
            state.counters["width"] = width;
            state.counters["height"] = height;
        }
    }
    BENCHMARK(DemoFrameRate)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
}

BENCHMARK_MAIN();
