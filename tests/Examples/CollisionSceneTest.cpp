/*
 * Drives a CollisionScene through the calls a window would make (key presses and releases, mouse
 * moves, resizes, updates and draws) on a real window and OpenGL context. It checks the camera,
 * pause, projection, escape, drawing and allocation behaviour that results. Members are built in
 * declaration order, so the context exists before the window. SetUp makes the context current,
 * then builds the manager on the window and the scene on the manager; TearDown destroys them in
 * reverse order. The world is seeded with 42, and its clock reads the fixture's now, which no test
 * here advances.
 */
#include "Examples/CollisionScene.h"

#include "Quarn/Math/Float.h"
#include "Quarn/Simulation/SceneManager.h"
#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/Approx.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace Quarn::Examples
{
    namespace
    {
        using Testing::ApproxEqual;

        constexpr int WIDTH = 640;
        constexpr int HEIGHT = 480;
    }

    /// A real window and context with the scene on a seeded world.
    class CollisionSceneTest : public ::testing::Test
    {
    protected:
        WindowContext context;
        Window window{context, WIDTH, HEIGHT, "Quarn Collision Scene Test", false, nullptr};
        // A fixed instant one million seconds after the clock's epoch. The world's clock lambda
        // captures this and returns now, so every reading is the same unless a test assigns to
        // now.
        CollidableMesh::TimePoint now{std::chrono::seconds(1'000'000)};
        std::unique_ptr<SceneManager> manager;
        std::unique_ptr<CollisionScene> scene;

        void SetUp() override
        {
            // The context is made current before the manager and scene exist, because the scene's
            // solids already hold GPU vertex data once it is built, as the upload test checks.
            window.MakeContextCurrent();
            manager = std::make_unique<SceneManager>(window);
            scene = std::make_unique<CollisionScene>(*manager, WIDTH, HEIGHT,
                                                     std::make_unique<CollisionWorld>(42, [this] { return now; }));
        }

        void TearDown() override
        {
            // The scene is built on a reference to the manager, so it is released first; both go
            // while the window and context members still live.
            scene.reset();
            manager.reset();
        }

        // Keys reach the scene one by one in list order and stay held until the matching
        // KeyReleased.
        void Press(const std::initializer_list<int> keys)
        {
            for (const int key : keys)
            {
                scene->KeyPressed(key);
            }
        }

        void Release(const std::initializer_list<int> keys)
        {
            for (const int key : keys)
            {
                scene->KeyReleased(key);
            }
        }

        [[nodiscard]] const Transformation& Projection() const
        {
            return scene->GetRenderingState()->GetTransformationStack().TopTransformation(
                TransformationStack::Projection);
        }
    };

    TEST_F(CollisionSceneTest, MovementKeysFlyTheCameraAtEightyPerSecondPerAxis)
    {
        // Each axis moves at 80 units per second, so a 0.1 s update gives 8 units. W and F
        // together give 8 on both x and z, not 8 split along the diagonal, and opposite keys
        // cancel.
        const struct
        {
            const char* name;
            std::initializer_list<int> keys;
            Vector3 displacement;
        } cases[] = {
            {"W", {GLFW_KEY_W}, Vector3(0.0f, 0.0f, -8.0f)},
            {"S", {GLFW_KEY_S}, Vector3(0.0f, 0.0f, 8.0f)},
            {"W and S cancel", {GLFW_KEY_W, GLFW_KEY_S}, Vector3(0.0f, 0.0f, 0.0f)},
            {"W and F diagonally", {GLFW_KEY_W, GLFW_KEY_F}, Vector3(8.0f, 0.0f, -8.0f)},
            {"A", {GLFW_KEY_A}, Vector3(-8.0f, 0.0f, 0.0f)},
            {"E and D cancel, A", {GLFW_KEY_E, GLFW_KEY_D, GLFW_KEY_A}, Vector3(-8.0f, 0.0f, 0.0f)},
            {"E", {GLFW_KEY_E}, Vector3(0.0f, 8.0f, 0.0f)},
            {"D", {GLFW_KEY_D}, Vector3(0.0f, -8.0f, 0.0f)},
            {"Q moves nothing", {GLFW_KEY_Q}, Vector3(0.0f, 0.0f, 0.0f)},
        };
        // All cases share one scene, so each measures its displacement from wherever the previous
        // case left the camera.
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            const Vector3 before = scene->GetViewpoint().GetPosition();
            Press(c.keys);
            ASSERT_TRUE(scene->Update(0.1));
            Release(c.keys);
            EXPECT_TRUE(ApproxEqual(scene->GetViewpoint().GetPosition() - before, c.displacement));
            // A second update after the release must leave the camera where it was, so motion
            // comes only from keys still held.
            ASSERT_TRUE(scene->Update(0.1));
            EXPECT_TRUE(ApproxEqual(scene->GetViewpoint().GetPosition() - before, c.displacement))
                << "the camera kept moving after the release";
        }
    }

    // P pauses the solids so only the camera changes; F alone carries x to 389.9 in 389.9 / 80
    // seconds.
    TEST_F(CollisionSceneTest, CameraStopsWholeAtItsLimitWithoutSliding)
    {
        Press({GLFW_KEY_P});
        Press({GLFW_KEY_F});
        ASSERT_TRUE(scene->Update(389.9 / 80.0));
        ASSERT_NEAR(scene->GetViewpoint().GetPosition().x, 389.9f, 1e-3F);
        Press({GLFW_KEY_W});
        const Vector3 atTheLimit = scene->GetViewpoint().GetPosition();
        ASSERT_TRUE(scene->Update(0.01));
        const Vector3 after = scene->GetViewpoint().GetPosition();
        // W joins F, so 0.01 s asks for 0.8 more on both x and z. Exact equality shows the whole
        // step is dropped and z does not slide on while x is blocked.
        EXPECT_EQ(after.x, atTheLimit.x);
        EXPECT_EQ(after.y, atTheLimit.y);
        EXPECT_EQ(after.z, atTheLimit.z);
    }

    TEST_F(CollisionSceneTest, PauseFreezesTheSolidsButNotTheCameraUntilPressedAgain)
    {
        const Vector3 solidBefore = scene->GetWorld().GetSolids()[0].Position();
        Press({GLFW_KEY_P});
        EXPECT_TRUE(scene->IsPaused());
        Press({GLFW_KEY_W});
        ASSERT_TRUE(scene->Update(0.1));
        const Vector3 solidPaused = scene->GetWorld().GetSolids()[0].Position();
        EXPECT_EQ(solidPaused.x, solidBefore.x);
        EXPECT_EQ(solidPaused.y, solidBefore.y);
        EXPECT_EQ(solidPaused.z, solidBefore.z);
        // The camera starts at the origin, so 0.1 s of W puts it 8 down -z even while the solids
        // are paused.
        EXPECT_TRUE(ApproxEqual(scene->GetViewpoint().GetPosition(), Vector3(0.0f, 0.0f, -8.0f)));

        Press({GLFW_KEY_P});
        EXPECT_FALSE(scene->IsPaused());
        ASSERT_TRUE(scene->Update(0.1));
        EXPECT_FALSE(scene->GetWorld().GetSolids()[0].Position() == solidBefore);
    }

    TEST_F(CollisionSceneTest, HalfAWindowWidthOfMouseTravelTurnsRightByFifteenDegrees)
    {
        scene->Activate();
        int x = 0;
        int y = 0;
        manager->GetMousePosition(x, y);
        // Moving right by WIDTH / 2 = 320 pixels turns 15 degrees, so forward goes from -z to (sin
        // 15°, 0, -cos 15°).
        scene->MouseMoved(x + WIDTH / 2, y);
        const Vector3& forward = scene->GetViewpoint().GetForward();
        const float expected = 15.0f * TO_RADIANS;
        EXPECT_TRUE(ApproxEqual(forward, Vector3(std::sin(expected), 0.0f, -std::cos(expected))));

        // The re-centred cursor is the new reference: the same position again
        // turns no further.
        manager->GetMousePosition(x, y);
        scene->MouseMoved(x, y);
        EXPECT_TRUE(ApproxEqual(scene->GetViewpoint().GetForward(), Vector3(std::sin(expected), 0.0f, -std::cos(expected))));

        // A minimised window has no size to measure the travel against.
        scene->Resized(0, 0);
        scene->MouseMoved(x + 100, y + 100);
        EXPECT_TRUE(ApproxEqual(scene->GetViewpoint().GetForward(), Vector3(std::sin(expected), 0.0f, -std::cos(expected))));
    }

    TEST_F(CollisionSceneTest, ResizeMovesTheViewportAndKeepsTheAspectUntilReinitialised)
    {
        const Transformation before = Projection();
        // Entry (1,1) over entry (0,0) of this projection is width over height, 640 / 480 ≈ 1.333
        // at the start.
        EXPECT_NEAR(before(1, 1) / before(0, 0), static_cast<float>(WIDTH) / HEIGHT, 1e-5F);

        // Resizing to 320 by 480 changes only the GL viewport; the projection stays equal to
        // before, with no tolerance.
        scene->Resized(320, 480);
        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 320, 480}));
        EXPECT_TRUE(ApproxEqual(Projection(), before, NO_TOLERANCE));

        scene->InitializeRenderingState();
        // Rebuilding the rendering state takes the new size, so the ratio becomes 320 / 480 ≈
        // 0.667.
        EXPECT_NEAR(Projection()(1, 1) / Projection()(0, 0), 320.0f / 480.0f, 1e-5F);
    }

    TEST_F(CollisionSceneTest, EscapeEndsTheSceneAtTheNextUpdate)
    {
        ASSERT_TRUE(scene->Update(0.01));
        scene->KeyReleased(GLFW_KEY_ESCAPE);
        ASSERT_TRUE(scene->Update(0.01));
        scene->KeyPressed(GLFW_KEY_ESCAPE);
        // Only a press of Escape ends the scene, and Update keeps returning false after it.
        EXPECT_FALSE(scene->Update(0.01));
        EXPECT_FALSE(scene->Update(0.01));
    }

    TEST_F(CollisionSceneTest, EverySolidIsUploadedAndTheBoxDrawnInGreen)
    {
        for (const CollidableMesh& solid : scene->GetWorld().GetSolids())
        {
            const GPUVertexData* data = solid.GetGPUVertexData();
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->GetNumVertices(), solid.totalFaceVertices);
        }

        // From outside the box on its axis, the whole front face is in view.
        Press({GLFW_KEY_P, GLFW_KEY_S});
        // With the solids paused and S held, 389 / 80 seconds carries the camera 389 units along
        // +z.
        ASSERT_TRUE(scene->Update(389.0 / 80.0));
        scene->Draw();
        // Four bytes per RGBA pixel: 640 × 480 × 4 = 1,228,800 bytes.
        std::vector<unsigned char> pixels(static_cast<std::size_t>(WIDTH * HEIGHT * 4));
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::size_t green = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
        {
            // Only exact (0, 255, 0) counts; alpha is ignored.
            green += pixels[i] == 0 && pixels[i + 1] == 255 && pixels[i + 2] == 0 ? 1 : 0;
        }
        EXPECT_GT(green, 500U);
    }

    TEST_F(CollisionSceneTest, DrawingAndFlyingTheCameraAllocateNothing)
    {
        // Three full frames first, so whatever a frame grows has grown before allocations are
        // counted.
        for (int frame = 0; frame < 3; ++frame)
        {
            ASSERT_TRUE(scene->Update(0.016));
            scene->Draw();
        }
        EXPECT_EQ(Testing::AllocationsOf([this] { scene->Draw(); }), 0U);
        // The solids are paused and the camera keeps moving during the measured update.
        Press({GLFW_KEY_P, GLFW_KEY_W});
        EXPECT_EQ(Testing::AllocationsOf([this] { ASSERT_TRUE(scene->Update(0.016)); }), 0U);
    }
}
