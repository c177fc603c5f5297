#include "Examples/Application.h"

#include "Examples/FatalError.h"

#include "Quarn/Math/Exception.h"
#include "Quarn/Rendering/Quarn_glew.h"
#include "Quarn/Simulation/Scene.h"
#include "Quarn/Simulation/SceneManager.h"
#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace Quarn::Examples
{
    namespace
    {
        /// The program's windowing objects, destroyed in reverse order of
        /// construction: scene manager, window, window context.
        struct RunningApplication
        {
            WindowContext windowContext;
            std::optional<Window> window;
            std::optional<SceneManager> sceneManager;
        };

        /// Where the frames outlive RunSimulation (a browser), the running
        /// application stays here for them until the page goes away.
        void KeepForTheFrames(std::unique_ptr<RunningApplication> application)
        {
            static std::unique_ptr<RunningApplication> keptApplication;
            keptApplication = std::move(application);
        }

        int RunUnguarded(const SceneFactory& makeScene)
        {
            auto application = std::make_unique<RunningApplication>();

            int width = 0;
            int height = 0;
            application->windowContext.GetPrimaryMonitorWindowSize(width, height);
            const int refreshRate = 60;

            Window& window = application->window.emplace(application->windowContext, width, height,
                                                         "Quarn Collisions Example", true, &refreshRate);
            window.MakeContextCurrent();
            if (!IsOpenGL20Supported())
            {
                ShowFatalError("OpenGL 2.0 is required to run this application");
                return 1;
            }

            SceneManager& sceneManager = application->sceneManager.emplace(window);
            std::unique_ptr<Scene> scene =
                makeScene(sceneManager, static_cast<unsigned>(width), static_cast<unsigned>(height));
            sceneManager.RunSimulation(std::move(scene));
            if (window.IsPolling())
            {
                KeepForTheFrames(std::move(application));
            }
            return 0;
        }
    }

    int RunApplication(const SceneFactory& makeScene)
    {
        // The application of RunUnguarded is destroyed, its members in
        // reverse order of construction, before any handler below prints, so
        // the full-screen window is gone and GLFW shut down when the message
        // appears.
        try
        {
            return RunUnguarded(makeScene);
        }
        catch (const Exception& exception)
        {
            ShowFatalError(exception.Message());
        }
        catch (const std::exception& exception)
        {
            ShowFatalError(exception.what());
        }
        catch (...)
        {
            ShowFatalError("Unknown Error");
        }
        return 1;
    }
}
