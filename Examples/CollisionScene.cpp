/*
 * Drives the collision demo. Construction builds the rendering state and shaders, then the world
 * and each solid's GPU data, then the green boundary box. The destructor releases these in the
 * opposite order. Each Update checks for quit, flies the camera, and, unless paused, moves the
 * solids and then finds and resolves their collisions. Draw uploads each solid's model
 * transformation before drawing it and draws the boundary with the identity. Key presses and
 * releases set held-movement flags, P toggles pause, and mouse movement turns the camera and
 * recentres the cursor.
 */
#include "Examples/CollisionScene.h"

#include "Quarn/Math/Color.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Simulation/SceneManager.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <array>
#include <cmath>
#include <utility>

namespace Quarn::Examples
{
    namespace
    {
        /// +speed when only the positive key is held, -speed when only the
        /// negative one is; opposite keys cancel.
        float AxisVelocity(const bool positive, const bool negative)
        {
            // Holding both keys or neither gives zero.
            if (positive == negative)
            {
                return 0.0f;
            }
            return positive ? CollisionScene::CAMERA_SPEED : -CollisionScene::CAMERA_SPEED;
        }

        bool InsideCameraLimit(const Vector3& position)
        {
            // Each axis is checked on its own, with inclusive bounds.
            return std::fabs(position.x) <= CollisionScene::CAMERA_LIMIT &&
                   std::fabs(position.y) <= CollisionScene::CAMERA_LIMIT &&
                   std::fabs(position.z) <= CollisionScene::CAMERA_LIMIT;
        }
    }

    CollisionScene::CollisionScene(SceneManager& manager, const unsigned width, const unsigned height)
        : CollisionScene(manager, width, height, nullptr)
    {
    }

    CollisionScene::CollisionScene(SceneManager& manager, const unsigned width, const unsigned height,
                                   std::unique_ptr<CollisionWorld> world)
        : Scene(manager)
        , width(width)
        , height(height)
    {
        // The rendering state comes first, so that shaders and GL defaults exist before any GPU
        // vertex data is created.
        InitializeRenderingState();
        InitializeCollidableMeshes(std::move(world));
        InitializeBoundary();
    }

    CollisionScene::~CollisionScene()
    {
        DestroyRenderingState();
    }

    void CollisionScene::InitializeRenderingState()
    {
        // Calling this again replaces the previous rendering state. Shader program 0 is loaded, GL
        // defaults are set, and wire-frame drawing is turned on.
        renderingState = std::make_unique<RenderingState>(GLInfo::V_1_10, true);
        ShaderController& controller = renderingState->GetShaderController();
        controller.LoadShaderProgram(0, controller.GetActiveGLSLVersion(), false, 0);
        renderingState->SetOpenGLStateToDefault();
        renderingState->SetWireFrame(true);

        TransformationStack& stack = renderingState->GetTransformationStack();
        stack.SetTransformationMode(TransformationStack::Projection);
        // The aspect comes from the stored size, so after Resized it changes only when this runs
        // again.
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        stack.Load(Transformation::Perspective(PERSPECTIVE_ANGLE, aspect, PERSPECTIVE_NEAR, PERSPECTIVE_FAR));
        // The stack is left in ModelView mode with the identity loaded, ready for
        // viewpoint.Activate in Draw.
        stack.SetTransformationMode(TransformationStack::ModelView);
        stack.LoadIdentity();

        controller.UseProgram(0);
    }

    void CollisionScene::InitializeCollidableMeshes(std::unique_ptr<CollisionWorld> givenWorld)
    {
        // A null world falls back to a default-constructed one.
        world = givenWorld ? std::move(givenWorld) : std::make_unique<CollisionWorld>();
        for (CollidableMesh& solid : world->GetSolids())
        {
            // Each solid's GPU buffers are created, then filled from its current mesh data.
            solid.CreateGPUVertexData();
            solid.UpdateGPUVertexData();
        }
    }

    void CollisionScene::InitializeBoundary()
    {
        const float h = world->GetBoxHalfSize();
        // Corners 0 to 3 go round the face at z = -h and corners 4 to 7 go round z = +h in the
        // same order. So the edges are two rings of four plus connectors from i to i + 4.
        const std::array<Vector3, 8> corners = {Vector3(-h, -h, -h), Vector3(h, -h, -h), Vector3(h, h, -h),
                                                Vector3(-h, h, -h),  Vector3(-h, -h, h), Vector3(h, -h, h),
                                                Vector3(h, h, h),    Vector3(-h, h, h)};
        const std::array<std::array<std::size_t, 2>, 12> edges = {
            {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
        for (const auto& edge : edges)
        {
            boundary.AddLineSegment(
                ColoredLineSegment{LineSegment<Vector3>(corners[edge[0]], corners[edge[1]]), Color::Green()});
        }
        boundary.CreateGPUVertexData();
        boundary.UpdateGPUVertexData();
    }

    void CollisionScene::DestroyRenderingState()
    {
        // This runs from the destructor, so the GL context must still be current for the GPU
        // deletions.
        renderingState.reset();
        for (CollidableMesh& solid : world->GetSolids())
        {
            solid.DeleteGPUVertexData();
        }
        boundary.DeleteGPUVertexData();
    }

    void CollisionScene::Activate()
    {
        // The cursor is centred before its position is recorded, so the first MouseMoved measures
        // from the centre.
        manager.HideMouse();
        manager.CenterMouse();
        UpdateLastMousePosition();
    }

    bool CollisionScene::Update(const double dt)
    {
        // Quit is checked before anything else. The camera still moves while the solids are
        // paused.
        if (quitRequested)
        {
            return false;
        }
        TickViewer(dt);
        if (paused)
        {
            return true;
        }
        // Solids move first, so collisions are found and resolved at their new placements.
        TickCollidableMeshes(dt);
        world->FindCollisions();
        world->ResolveCollisions();
        return true;
    }

    void CollisionScene::TickViewer(const double dt)
    {
        Vector3 velocity(AxisVelocity(moveRight, moveLeft), AxisVelocity(moveUp, moveDown),
                         AxisVelocity(moveBackward, moveForward));
        // Components are only 0 or ±80, so with tolerance 1 only the all-zero vector returns
        // early.
        if (velocity.ApproximatelyEqualTo(Vector3::ZeroVector(), 1.0f))
        {
            return;
        }
        velocity *= static_cast<float>(dt);
        // Positive z means backward, so it is negated along forward. Example: W alone gives z =
        // -80 per second, which moves the camera forward.
        const Vector3 predicted = viewpoint.GetPosition() + velocity.x * viewpoint.GetRight() +
                                  velocity.y * viewpoint.GetUp() + (-velocity.z) * viewpoint.GetForward();
        // No sliding along the limit: a step that would leave it is dropped whole.
        if (InsideCameraLimit(predicted))
        {
            viewpoint.TranslateBy(velocity);
        }
    }

    void CollisionScene::TickCollidableMeshes(const double dt)
    {
        world->MoveSolids(dt);
    }

    void CollisionScene::Draw()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        TransformationStack& stack = renderingState->GetTransformationStack();
        ShaderController& controller = renderingState->GetShaderController();
        viewpoint.Activate(stack);
        for (const CollidableMesh& solid : world->GetSolids())
        {
            // Each solid gets its own model transformation. The boundary's corners are already in
            // world coordinates, so it is drawn with the identity.
            stack.UploadTransformations(controller, solid.CurrentModelTransformation());
            solid.Draw(*renderingState);
        }
        stack.UploadTransformations(controller, Transformation::Identity());
        boundary.Draw(*renderingState);
        viewpoint.Deactivate(stack);
    }

    void CollisionScene::Resized(const int newWidth, const int newHeight)
    {
        glViewport(0, 0, newWidth, newHeight);
        // The stored size is read by MouseMoved and the next InitializeRenderingState.
        width = static_cast<unsigned>(newWidth);
        height = static_cast<unsigned>(newHeight);
    }

    void CollisionScene::SetMovementFlag(const int key, const bool held)
    {
        switch (key)
        {
        // The layout is W/S forward and back, A/F left and right, E/D up and down. D means down,
        // not right.
        case GLFW_KEY_W:
            moveForward = held;
            break;
        case GLFW_KEY_S:
            moveBackward = held;
            break;
        case GLFW_KEY_A:
            moveLeft = held;
            break;
        case GLFW_KEY_F:
            moveRight = held;
            break;
        case GLFW_KEY_E:
            moveUp = held;
            break;
        case GLFW_KEY_D:
            moveDown = held;
            break;
        // Any other key leaves every flag unchanged.
        default:
            break;
        }
    }

    void CollisionScene::KeyPressed(const int key)
    {
        // P and Escape never set a flag. Their releases reach SetMovementFlag, which ignores them.
        if (key == GLFW_KEY_P)
        {
            paused = !paused;
        }
        else if (key == GLFW_KEY_ESCAPE)
        {
            quitRequested = true;
        }
        else
        {
            SetMovementFlag(key, true);
        }
    }

    void CollisionScene::KeyReleased(const int key)
    {
        SetMovementFlag(key, false);
    }

    void CollisionScene::MouseMoved(const int x, const int y)
    {
        // A minimised window reports a zero size; turning by x / 0 would
        // leave the camera with NaN axes for good.
        if (width == 0 || height == 0)
        {
            return;
        }
        // Deltas are measured from the position recorded after the last recentring.
        const auto dx = static_cast<float>(x - lastMouseX);
        const auto dy = static_cast<float>(y - lastMouseY);
        const float anglePerWindow = MOUSE_LOOK_DEGREES * TO_RADIANS;
        // Example: moving the cursor a full width to the right turns the camera -30 degrees about
        // Y, and half a width turns it -15 degrees. Moving it down turns the camera about X by a
        // negative angle.
        const float aboutX = -dy / static_cast<float>(height) * anglePerWindow;
        const float aboutY = -dx / static_cast<float>(width) * anglePerWindow;
        viewpoint.RotateBy(Vector3(aboutX, aboutY, 0.0f));
        // The position is recentred, then read back, so the next delta starts from where the
        // cursor actually is.
        manager.CenterMouse();
        UpdateLastMousePosition();
    }

    void CollisionScene::UpdateLastMousePosition()
    {
        manager.GetMousePosition(lastMouseX, lastMouseY);
    }

    const CollisionWorld& CollisionScene::GetWorld() const
    {
        // The world is never null after construction.
        return *world;
    }

    const Viewpoint& CollisionScene::GetViewpoint() const
    {
        return viewpoint;
    }

    const RenderingState* CollisionScene::GetRenderingState() const
    {
        return renderingState.get();
    }

    bool CollisionScene::IsPaused() const
    {
        return paused;
    }
}
