/*
 * Every scene hook here does nothing. Update returns true, so a scene that does not override it is
 * never ended by its own Update.
 */
#include "Quarn/Simulation/Scene.h"

namespace Quarn
{
    Scene::Scene(SceneManager& manager)
        : manager(manager)
    {
    }

    void Scene::Activate()
    {
    }

    bool Scene::Update(double /*dt*/)
    {
        return true;
    }

    void Scene::Draw()
    {
    }

    void Scene::InitializeRenderingState()
    {
    }

    void Scene::KeyPressed(int /*key*/)
    {
    }

    void Scene::KeyReleased(int /*key*/)
    {
    }

    void Scene::MousePressed(int /*button*/)
    {
    }

    void Scene::MouseReleased(int /*button*/)
    {
    }

    void Scene::MouseMoved(int /*x*/, int /*y*/)
    {
    }

    void Scene::Resized(int /*width*/, int /*height*/)
    {
    }
}
