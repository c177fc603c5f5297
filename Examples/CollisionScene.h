#pragma once

#include "Examples/CollisionWorld.h"

#include "Quarn/Rendering/LineSegmentCollection.h"
#include "Quarn/Rendering/RenderingState.h"
#include "Quarn/Rendering/Viewpoint.h"
#include "Quarn/Simulation/Scene.h"

#include <memory>

namespace Quarn::Examples
{
    /// The demo's scene: the collision world inside a green wire-frame box,
    /// a camera flown with W/S, A/F, E/D and the mouse, P to pause the
    /// solids and Escape to end. Needs the window's OpenGL context current
    /// from construction to destruction.
    class CollisionScene : public Scene
    {
    public:
        /// The camera may not leave the cube |x|, |y|, |z| <= this.
        static constexpr float CAMERA_LIMIT = 390.0f;
        /// Units per second along each of the camera's axes.
        static constexpr float CAMERA_SPEED = 80.0f;
        /// Degrees turned per full window width (or height) of cursor travel.
        static constexpr float MOUSE_LOOK_DEGREES = 30.0f;
        static constexpr float PERSPECTIVE_ANGLE = 30.0f;
        static constexpr float PERSPECTIVE_NEAR = 0.01f;
        static constexpr float PERSPECTIVE_FAR = 430203.75f;

        /// Builds the rendering state, a world seeded from the random device
        /// and the boundary. Throws what the rendering state and the shaders
        /// throw.
        CollisionScene(SceneManager& manager, unsigned width, unsigned height);
        /// The same with a given world, for reproducible runs.
        CollisionScene(SceneManager& manager, unsigned width, unsigned height, std::unique_ptr<CollisionWorld> world);
        ~CollisionScene() override;

        void Activate() override;
        /// False once Escape was pressed. Moves the camera, and unless paused
        /// the solids.
        bool Update(double dt) override;
        void Draw() override;
        /// A new rendering state; the perspective takes the current aspect.
        void InitializeRenderingState() override;
        void KeyPressed(int key) override;
        void KeyReleased(int key) override;
        void MouseMoved(int x, int y) override;
        /// The viewport follows; the perspective keeps its aspect until
        /// InitializeRenderingState.
        void Resized(int width, int height) override;

        [[nodiscard]] const CollisionWorld& GetWorld() const;
        [[nodiscard]] const Viewpoint& GetViewpoint() const;
        /// Null once destroyed.
        [[nodiscard]] const RenderingState* GetRenderingState() const;
        [[nodiscard]] bool IsPaused() const;

    private:
        void InitializeCollidableMeshes(std::unique_ptr<CollisionWorld> givenWorld);
        void InitializeBoundary();
        void DestroyRenderingState();
        void TickViewer(double dt);
        void TickCollidableMeshes(double dt);
        void UpdateLastMousePosition();
        void SetMovementFlag(int key, bool held);

        std::unique_ptr<RenderingState> renderingState;
        std::unique_ptr<CollisionWorld> world;
        Viewpoint viewpoint;
        LineSegmentCollection boundary;
        bool quitRequested = false;
        bool paused = false;
        unsigned width = 0;
        unsigned height = 0;
        int lastMouseX = 0;
        int lastMouseY = 0;
        bool moveForward = false;
        bool moveBackward = false;
        bool moveRight = false;
        bool moveLeft = false;
        bool moveUp = false;
        bool moveDown = false;
    };
}
