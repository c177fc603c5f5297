#pragma once

#include <functional>
#include <memory>

namespace Quarn
{
    class Scene;
    class SceneManager;
}

namespace Quarn::Examples
{
    /// Makes the program's first scene for the scene manager and the window's
    /// size in pixels.
    using SceneFactory = std::function<std::unique_ptr<Scene>(SceneManager& manager, unsigned width, unsigned height)>;

    /// The whole program: opens a full-screen window on the primary monitor,
    /// checks for OpenGL 2.0, runs the frame loop on the scene made by
    /// makeScene, and tears everything down. Any exception that escapes is
    /// reported with ShowFatalError after the window and GLFW are gone.
    /// Returns the process exit status: 0 after a normal end, 1 after a fatal
    /// error. In a browser, whose frames run on after this returns, the
    /// window and scene are kept for them and 0 is returned at once.
    [[nodiscard]] int RunApplication(const SceneFactory& makeScene);
}
