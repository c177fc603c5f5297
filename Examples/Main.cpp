/*
 * Starts the example application with a factory that builds a CollisionScene from the scene
 * manager, width and height.
 */
#include "Examples/Application.h"
#include "Examples/CollisionScene.h"

#include <memory>

int main()
{
    return Quarn::Examples::RunApplication(
        [](Quarn::SceneManager& manager, unsigned width, unsigned height) -> std::unique_ptr<Quarn::Scene>
        { return std::make_unique<Quarn::Examples::CollisionScene>(manager, width, height); });
}
