#pragma once

#include "Quarn/Simulation/Scene.h"

namespace Quarn::Examples
{
    /// A stand-in scene: clears the screen every frame and ends on Escape.
    class ClearScreenScene : public Scene
    {
    public:
        explicit ClearScreenScene(SceneManager& manager);

        bool Update(double dt) override;
        void Draw() override;
        void KeyPressed(int key) override;

    private:
        bool quitRequested = false;
    };
}
