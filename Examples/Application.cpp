#include "Examples/Application.h"

#include "Examples/FatalError.h"

#include "Quarn/Math/Exception.h"
#include "Quarn/Rendering/Quarn_glew.h"
#include "Quarn/Simulation/Scene.h"
#include "Quarn/Simulation/SceneManager.h"
#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"

#include <exception>
#include <utility>

namespace Quarn::Examples
{
    namespace
    {
        int RunUnguarded(const SceneFactory& makeScene)
        {
            WindowContext windowContext;

            int width = 0;
            int height = 0;
            windowContext.GetPrimaryMonitorWindowSize(width, height);
            const int refreshRate = 60;

            Window window(windowContext, width, height, "Quarn Collisions Example", true, &refreshRate);
            window.MakeContextCurrent();
            if (!IsOpenGL20Supported())
            {
                ShowFatalError("OpenGL 2.0 is required to run this application");
                return 1;
            }

            SceneManager sceneManager(window);
            std::unique_ptr<Scene> scene =
                makeScene(sceneManager, static_cast<unsigned>(width), static_cast<unsigned>(height));
            sceneManager.RunSimulation(std::move(scene));
            return 0;
        }
    }

    int RunApplication(const SceneFactory& makeScene)
    {
        // The locals of RunUnguarded are destroyed in reverse order of
        // construction before any handler below prints, so the full-screen
        // window is gone and GLFW shut down when the message appears.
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
