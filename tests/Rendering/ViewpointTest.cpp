/*
 * Checks that a Viewpoint keeps its cached position and forward, up and right vectors in step with
 * its placement transformation, that moves and turns are applied in the camera's own frame, and
 * that eye-space conversion undoes the placement. ExpectAxesMatchThePlacement is rerun after each
 * change to catch a cache that went stale. The last test checks that Activate pushes the inverse
 * placement onto whichever stack mode is current, and that Deactivate pops it again.
 */
#include "Quarn/Rendering/Viewpoint.h"

#include "Quarn/Math/Float.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Rendering/TransformationStack.h"
#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

namespace Quarn
{
    namespace
    {
        using Testing::ApproxEqual;

        /// The cached axes and position must agree with the placement matrix
        /// they are derived alongside.
        void ExpectAxesMatchThePlacement(const Viewpoint& camera)
        {
            // The placement maps eye space to world space. The eye-space origin lands on the
            // position, and the camera looks down its own negative Z, so forward is the image of
            // NegativeZAxis. The axes go through MultVector, which these expectations require to
            // leave out the translation.
            const Transformation& placement = camera.GetTransformation().GetTransformation();
            EXPECT_TRUE(ApproxEqual(placement.MultVertex(Vector3()), camera.GetPosition()));
            EXPECT_TRUE(ApproxEqual(placement.MultVector(Vector3::NegativeZAxis()), camera.GetForward()));
            EXPECT_TRUE(ApproxEqual(placement.MultVector(Vector3::YAxis()), camera.GetUp()));
            EXPECT_TRUE(ApproxEqual(placement.MultVector(Vector3::XAxis()), camera.GetRight()));
        }

        TEST(Viewpoint, StartsAtTheOriginLookingDownNegativeZ)
        {
            const Viewpoint camera;
            // NO_TOLERANCE requires the defaults to be exact values, not rounded results.
            EXPECT_TRUE(ApproxEqual(camera.GetPosition(), Vector3(), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(camera.GetForward(), Vector3(0.0f, 0.0f, -1.0f), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(camera.GetUp(), Vector3(0.0f, 1.0f, 0.0f), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(camera.GetRight(), Vector3(1.0f, 0.0f, 0.0f), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual<float>(camera.GetRotation(), Transformation::Identity(), NO_TOLERANCE));
        }

        TEST(Viewpoint, MovesInItsOwnFrame)
        {
            const struct
            {
                const char* name;
                Vector3 move;
                Vector3 expectedPosition;
            } cases[] = {
                {"negative z is forwards", Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 0.0f, -1.0f)},
                {"positive z is backwards", Vector3(0.0f, 0.0f, 2.0f), Vector3(0.0f, 0.0f, 2.0f)},
                {"x is right", Vector3(1.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)},
                {"y is up", Vector3(0.0f, 3.0f, 0.0f), Vector3(0.0f, 3.0f, 0.0f)},
            };
            // Each case uses a fresh camera so that moves don't add up. With an identity rotation,
            // the local move and the resulting world position are the same vector.
            for (const auto& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                Viewpoint camera;
                camera.TranslateBy(testCase.move);
                EXPECT_TRUE(ApproxEqual(camera.GetPosition(), testCase.expectedPosition));
                ExpectAxesMatchThePlacement(camera);
            }
        }

        TEST(Viewpoint, TurningAQuarterAboutYLooksDownNegativeX)
        {
            Viewpoint camera;
            // A quarter turn about Y takes local -Z to world -X and local +X to world -Z, which
            // gives the expected forward and right vectors below.
            camera.RotateBy(Vector3(0.0f, PI / 2.0f, 0.0f));

            EXPECT_TRUE(ApproxEqual(camera.GetForward(), Vector3(-1.0f, 0.0f, 0.0f)));
            EXPECT_TRUE(ApproxEqual(camera.GetUp(), Vector3(0.0f, 1.0f, 0.0f)));
            EXPECT_TRUE(ApproxEqual(camera.GetRight(), Vector3(0.0f, 0.0f, -1.0f)));
            EXPECT_TRUE(ApproxEqual<float>(camera.GetRotation(), Transformation::YRotation(PI / 2.0f)));
            ExpectAxesMatchThePlacement(camera);

            // Moving forwards and right now follows the turned axes.
            camera.TranslateBy(Vector3(1.0f, 0.0f, -2.0f));
            // The move (1, 0, -2) is 1 along right (0, 0, -1) plus 2 along forward (-1, 0, 0),
            // which gives (-2, 0, -1).
            EXPECT_TRUE(ApproxEqual(camera.GetPosition(), Vector3(-2.0f, 0.0f, -1.0f)));
            ExpectAxesMatchThePlacement(camera);
        }

        TEST(Viewpoint, EyeSpaceIsTheInverseOfThePlacement)
        {
            Viewpoint camera;
            camera.TranslateBy(Vector3(1.0f, 2.0f, 5.0f));
            // The rotation sits between two translations, so the second move happens in the turned
            // frame and the placement combines translation and rotation.
            camera.RotateBy(Vector3(0.3f, -0.7f, 0.2f));
            camera.TranslateBy(Vector3(-4.0f, 0.5f, 1.0f));

            EXPECT_TRUE(ApproxEqual(camera.ToEyePosition(camera.GetPosition()), Vector3()));
            const Vector3 ahead = camera.GetPosition() + 3.0f * camera.GetForward();
            // A point 3 units along forward must land 3 units down eye-space -Z.
            EXPECT_TRUE(ApproxEqual(camera.ToEyePosition(ahead), Vector3(0.0f, 0.0f, -3.0f), 10.0f));
            const Vector3 aboveRight = camera.GetPosition() + camera.GetUp() + 2.0f * camera.GetRight();
            // One unit up plus two units right must map to eye-space (2, 1, 0).
            EXPECT_TRUE(ApproxEqual(camera.ToEyePosition(aboveRight), Vector3(2.0f, 1.0f, 0.0f), 10.0f));
        }

        TEST(Viewpoint, ActivatePushesTheViewMatrixOntoTheCurrentStackAndDeactivatePopsIt)
        {
            Viewpoint camera;
            camera.TranslateBy(Vector3(0.0f, 0.0f, 10.0f));
            TransformationStack stack;
            // The stack is set to Projection rather than ModelView to show that Activate uses the
            // current mode and not a fixed one.
            stack.SetTransformationMode(TransformationStack::Projection);

            camera.Activate(stack);
            // Two entries are the stack's starting entry plus the pushed view. ModelView stays
            // untouched at one.
            EXPECT_EQ(stack.StackSize(TransformationStack::Projection), 2U);
            EXPECT_EQ(stack.StackSize(TransformationStack::ModelView), 1U);
            // The pushed matrix must be exactly the inverse of the placement, which is the view
            // matrix.
            EXPECT_TRUE(ApproxEqual<float>(stack.TopTransformation(TransformationStack::Projection),
                                           camera.GetTransformation().GetInverse(), NO_TOLERANCE));

            camera.Deactivate(stack);
            // Deactivate pops the view, which leaves the identity below it on top.
            EXPECT_EQ(stack.StackSize(TransformationStack::Projection), 1U);
            EXPECT_TRUE(ApproxEqual<float>(stack.TopTransformation(TransformationStack::Projection),
                                           Transformation::Identity(), NO_TOLERANCE));
        }
    }
}
