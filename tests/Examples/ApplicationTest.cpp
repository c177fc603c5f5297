/*
 * Checks that RunApplication returns status 0 with no output when the scene ends by itself, and
 * status 1 with a "Fatal Error:" line on standard output when an exception escapes. Each case
 * gives the scene factory an action that either does nothing or throws. The action runs inside the
 * factory or in the scene's first Update, and the output and status are then compared with the
 * case.
 */
#include "Examples/Application.h"

#include "Quarn/Math/Exception.h"
#include "Quarn/Simulation/Scene.h"
#include "Quarn/Simulation/SceneManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace
{
    /// Ends the frame loop on its first frame, by returning false or by
    /// whatever its action throws.
    class FirstFrameScene : public Quarn::Scene
    {
    public:
        FirstFrameScene(Quarn::SceneManager& manager, std::function<void()> action)
            : Scene(manager)
            , action(std::move(action))
        {
        }

        // The frame time is ignored; the action runs before the return, so anything it throws
        // leaves Update instead of the false.
        bool Update(double) override
        {
            action();
            return false;
        }

    private:
        std::function<void()> action;
    };

    // One table row: duringScene is the action, and throwWhileMakingTheScene chooses whether it
    // runs while the scene is being built or during its first frame.
    struct ApplicationCase
    {
        const char* name;
        std::function<void()> duringScene;
        bool throwWhileMakingTheScene;
        int expectedStatus;
        std::string expectedOutput;
    };

    std::string ResultOf(const ApplicationCase& row, int& status)
    {
        ::testing::internal::CaptureStdout();
        status = Quarn::Examples::RunApplication(
            [&row](Quarn::SceneManager& manager, unsigned, unsigned) -> std::unique_ptr<Quarn::Scene>
            {
                // Running the action here makes it throw from the factory, before any scene
                // exists. That covers failures while the scene is made as well as during a frame.
                if (row.throwWhileMakingTheScene)
                {
                    row.duringScene();
                }
                // The scene gets its own copy of the action, which runs on the first frame.
                return std::make_unique<FirstFrameScene>(manager, row.duringScene);
            });
        return ::testing::internal::GetCapturedStdout();
    }
}

TEST(RunApplication, EndsWithStatus0OrReportsWhatEscapedTheSceneWithStatus1)
{
    // The bad_alloc message is built from what() at run time, because its text is left to the
    // standard library.
    const ApplicationCase cases[] = {
        {"scene ends", [] {}, false, 0, ""},
        {"library exception", [] { throw Quarn::Exception("Failed to read GLSL version"); }, false, 1,
         "Fatal Error: Failed to read GLSL version\n"},
        {"standard exception", [] { throw std::runtime_error("lost the scene"); }, false, 1,
         "Fatal Error: lost the scene\n"},
        {"unknown exception", [] { throw 42; }, false, 1, "Fatal Error: Unknown Error\n"},
        {"allocation failure while making the scene", [] { throw std::bad_alloc(); }, true, 1,
         "Fatal Error: " + std::string(std::bad_alloc().what()) + "\n"},
    };
    for (const ApplicationCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Starts at -1, which matches no expected status, so a status that is never set cannot
        // pass.
        int status = -1;
        EXPECT_EQ(ResultOf(row, status), row.expectedOutput);
        EXPECT_EQ(status, row.expectedStatus);
    }
}
