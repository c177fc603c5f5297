/*
 * A minimal scene: Draw clears the colour and depth buffers to opaque black every frame, and
 * Update returns true until KeyPressed has seen Escape, after which the scene ends.
 */
#include "Examples/ClearScreenScene.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace Quarn::Examples
{
    ClearScreenScene::ClearScreenScene(SceneManager& manager)
        : Scene(manager)
    {
    }

    bool ClearScreenScene::Update(double /*dt*/)
    {
        return !quitRequested;
    }

    void ClearScreenScene::Draw()
    {
        glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void ClearScreenScene::KeyPressed(int key)
    {
        if (key == GLFW_KEY_ESCAPE)
        {
            quitRequested = true;
        }
    }
}
