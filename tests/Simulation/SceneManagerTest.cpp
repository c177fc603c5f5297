/*
 * Drives a SceneManager with a real window and a hand-set clock. LoggingScene records every call a
 * scene receives into a shared log, so the tests compare exact call order. The tests cover how the
 * frame time is measured and clamped, how scenes are activated and reactivated, that events reach
 * only the top scene, destruction order, display-mode switches, and the mouse helpers. The
 * fixture's members are built in declaration order, so the manager is created after the window and
 * clock it uses.
 */
#include "Quarn/Simulation/SceneManager.h"

#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using namespace std::chrono_literals;

        /// A wall clock the test sets by hand; optionally advancing by a fixed
        /// step on every reading.
        struct ManualClock
        {
            // The start time lies far from zero, so a first frame measured from the epoch would
            // clamp to 200 ms instead of giving the stepped value.
            SceneManager::TimePoint now{std::chrono::seconds(1'000'000)};
            // When the step is zero, repeated readings return the same time until a test moves now
            // itself.
            std::chrono::nanoseconds stepPerReading{0};

            SceneManager::Clock AsClock()
            {
                // The lambda captures this, so the ManualClock must outlive the manager; the
                // fixture declares it first. Each reading adds the step before returning, so
                // consecutive readings differ by exactly stepPerReading.
                return [this] {
                    now += stepPerReading;
                    return now;
                };
            }
        };

        /// Logs every call as "<name>:<call>" into a log shared between scenes.
        class LoggingScene : public Scene
        {
        public:
            LoggingScene(SceneManager& manager, std::string name, std::vector<std::string>& log)
                : Scene(manager)
                , name(std::move(name))
                , log(log)
            {
            }

            // Running onDestroyed here lets a test act at the exact moment the manager destroys a
            // finished scene.
            ~LoggingScene() override
            {
                Log("destroyed");
                if (onDestroyed)
                {
                    onDestroyed();
                }
            }

            void Activate() override { Log("Activate"); }
            bool Update(double dt) override
            {
                std::ostringstream text;
                text << "Update " << dt;
                Log(text.str());
                // This is a post-decrement. With updatesLeft at 1, the first Update returns true
                // and the second returns false, and in the logs false is followed by the scene's
                // destruction.
                return updatesLeft-- > 0;
            }
            void Draw() override { Log("Draw"); }
            void InitializeRenderingState() override { Log("InitializeRenderingState"); }
            void KeyPressed(int key) override { Log("KeyPressed " + std::to_string(key)); }
            void KeyReleased(int key) override { Log("KeyReleased " + std::to_string(key)); }
            void MousePressed(int button) override { Log("MousePressed " + std::to_string(button)); }
            void MouseReleased(int button) override { Log("MouseReleased " + std::to_string(button)); }
            void MouseMoved(int x, int y) override
            {
                Log("MouseMoved " + std::to_string(x) + " " + std::to_string(y));
            }
            void Resized(int width, int height) override
            {
                Log("Resized " + std::to_string(width) + " " + std::to_string(height));
            }

            /// Number of Update calls that return true before one returns false.
            int updatesLeft = 0;
            std::function<void()> onDestroyed;

        private:
            void Log(const std::string& call) { log.push_back(name + ":" + call); }

            std::string name;
            std::vector<std::string>& log;
        };
    }

    class SceneManagerTest : public ::testing::Test
    {
    protected:
        WindowContext context;
        // The 320x240 windowed size is what the "Resized 320 240" expectations refer to.
        Window window{context, 320, 240, "Quarn Scene Test", false, nullptr};
        ManualClock clock;
        std::vector<std::string> log;
        SceneManager manager{window, clock.AsClock()};

        // The default of zero makes the scene finish on its first Update.
        std::unique_ptr<LoggingScene> MakeScene(const std::string& name, int updatesBeforeFinishing = 0)
        {
            auto scene = std::make_unique<LoggingScene>(manager, name, log);
            scene->updatesLeft = updatesBeforeFinishing;
            return scene;
        }
    };

    TEST_F(SceneManagerTest, FrameTimeIsWholeMillisecondsClampedToOneAndTwoHundred)
    {
        struct Case
        {
            const char* name;
            std::chrono::nanoseconds elapsed;
            double expectedDt;
        };
        // The results show dt is whole milliseconds clamped to 1 to 200 ms. 1900 µs truncates to 1
        // ms, 16700 µs gives 0.016, 400 µs truncates to 0 and rises to 0.001, a backwards step
        // also rises to 0.001, and 3 s falls to 0.2.
        const Case cases[] = {
            {"0.4 ms", 400us, 0.001},
            {"1.9 ms truncates to 1 ms", 1900us, 0.001},
            {"16.7 ms", 16700us, 0.016},
            {"exactly 200 ms", 200ms, 0.2},
            {"3 s", 3s, 0.2},
            {"clock set backwards", -5ms, 0.001},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            // Each case starts measuring from the current clock time.
            manager.ResetLastUpdateTime();
            clock.now += testCase.elapsed;
            EXPECT_DOUBLE_EQ(manager.ComputeDT(), testCase.expectedDt);
            // Calling again with no clock change gives zero elapsed time, which clamps up to 1 ms.
            // This proves the first call stored now as the last update time.
            EXPECT_DOUBLE_EQ(manager.ComputeDT(), 0.001) << "the last update time must become now";
        }
    }

    TEST_F(SceneManagerTest, FirstFrameIsMeasuredFromTheStartOfTheLoopNotTheEpoch)
    {
        // Each reading advances 16.7 ms, so an expected dt of 0.016 means the first frame is
        // measured from a reading taken when the loop starts.
        clock.stepPerReading = 16700us;
        manager.RunSimulation(MakeScene("only"));

        // The scene is activated, then resized to the window before its first Update. With zero
        // updates left it finishes immediately, so it is never drawn.
        EXPECT_EQ(log, (std::vector<std::string>{"only:Activate", "only:Resized 320 240", "only:Update 0.016",
                                                 "only:destroyed"}));
    }

    TEST_F(SceneManagerTest, FinishedTopSceneReactivatesTheSceneBeneath)
    {
        clock.stepPerReading = 16700us;
        manager.AddScene(MakeScene("bottom", 1));
        auto top = MakeScene("top");
        // Finishing the top scene takes a long time; the next frame must not
        // include it.
        top->onDestroyed = [this] { clock.now += 3s; };

        manager.RunSimulation(std::move(top));

        // The bottom scene is activated twice: once when added and once when it becomes the top
        // again, followed by a resize. It is drawn only after an Update that returned true.
        EXPECT_EQ(log, (std::vector<std::string>{"bottom:Activate", "top:Activate", "top:Resized 320 240",
                                                 "top:Update 0.016", "top:destroyed", "bottom:Activate",
                                                 "bottom:Resized 320 240", "bottom:Update 0.016", "bottom:Draw",
                                                 "bottom:Update 0.016", "bottom:destroyed"}));
    }

    TEST_F(SceneManagerTest, AddedSceneIsActivatedButNotResized)
    {
        manager.AddScene(MakeScene("added"));
        EXPECT_EQ(log, std::vector<std::string>{"added:Activate"});

        // AddScene only activates the scene; the window size reaches it through this explicit
        // sync.
        manager.SyncWindowSizeToSceneSize();
        EXPECT_EQ(log.back(), "added:Resized 320 240");
    }

    TEST_F(SceneManagerTest, EventsReachOnlyTheTopScene)
    {
        manager.AddScene(MakeScene("covered"));
        manager.AddScene(MakeScene("top"));
        // Clearing the log leaves only the event calls to compare.
        log.clear();

        window.KeyCallback(GLFW_KEY_W, 0, GLFW_PRESS, 0);
        window.KeyCallback(GLFW_KEY_W, 0, GLFW_RELEASE, 0);
        window.MouseButtonCallback(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        window.MouseButtonCallback(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        window.MousePositionCallback(5.5, 6.5);
        window.SizeCallback(640, 480);

        // The W key code is 87 and the left button is 0. The cursor position 5.5, 6.5 arrives as 5
        // 6. The covered scene gets nothing.
        EXPECT_EQ(log, (std::vector<std::string>{"top:KeyPressed 87", "top:KeyReleased 87", "top:MousePressed 0",
                                                 "top:MouseReleased 0", "top:MouseMoved 5 6",
                                                 "top:Resized 640 480"}));
    }

    TEST_F(SceneManagerTest, ModeSwitchesAlwaysReinitializeTheTopScene)
    {
        manager.AddScene(MakeScene("scene"));
        log.clear();

        // The window is already windowed, so there is no Resized, but the top scene is still
        // reinitialized.
        manager.MakeWindowed();
        EXPECT_EQ(log, std::vector<std::string>{"scene:InitializeRenderingState"});
        EXPECT_FALSE(window.IsFullScreen());

        log.clear();
        manager.MakeFullScreen();
        EXPECT_TRUE(window.IsFullScreen());
        ASSERT_EQ(log.size(), 2U);
        // The full-screen size depends on the monitor, so only the prefix is checked. Resized
        // comes before the reinitialization.
        EXPECT_EQ(log.front().rfind("scene:Resized ", 0), 0U) << log.front();
        EXPECT_EQ(log.back(), "scene:InitializeRenderingState");

        log.clear();
        manager.MakeFullScreen();
        // The window is already full screen, so nothing is resized, yet reinitialization happens
        // again.
        EXPECT_EQ(log, std::vector<std::string>{"scene:InitializeRenderingState"});
    }

    TEST_F(SceneManagerTest, CenterMouseHalvesTheWindowSizeByIntegerDivision)
    {
        window.SetSize(1365, 767);
        // Polling lets the size change take effect before it is read back.
        glfwPollEvents();
        int width = 0;
        int height = 0;
        window.GetSize(width, height);
        ASSERT_EQ(width, 1365);
        ASSERT_EQ(height, 767);

        manager.CenterMouse();

        int x = 0;
        int y = 0;
        manager.GetMousePosition(x, y);
        // These are integer halves: 1365 / 2 = 682 and 767 / 2 = 383.
        EXPECT_EQ(x, 682);
        EXPECT_EQ(y, 383);
    }

    TEST_F(SceneManagerTest, HideMouseHidesTheCursorOverTheWindow)
    {
        manager.HideMouse();
        EXPECT_EQ(glfwGetInputMode(window.GetHandle(), GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    }

    TEST(SceneManagerOwnership, DestroyingTheManagerDestroysItsScenesTopFirst)
    {
        std::vector<std::string> log;
        {
            WindowContext context;
            Window window(context, 64, 48, "Quarn Scene Test", false, nullptr);
            // This manager is built without a clock argument.
            SceneManager manager(window);
            manager.AddScene(std::make_unique<LoggingScene>(manager, "bottom", log));
            manager.AddScene(std::make_unique<LoggingScene>(manager, "top", log));
        }
        // Scenes are destroyed top first, in reverse order of adding.
        EXPECT_EQ(log, (std::vector<std::string>{"bottom:Activate", "top:Activate", "top:destroyed",
                                                 "bottom:destroyed"}));
    }
}
