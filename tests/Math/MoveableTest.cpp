/*
 * Checks that a Moveable keeps its translation, rotation and scale, and the two cached matrices
 * built from them, correct across every operation. KeepsItsInvariant rebuilds both cached matrices
 * from the placement the object reports and compares them with what it returns, so each test can
 * check consistency after any sequence of calls. The randomized tests use fixed seeds and put the
 * seed and step into SCOPED_TRACE so a failure can be replayed. The last test runs an hour of
 * small frame turns against a double-precision reference to check that accumulated rotation
 * neither loses orthonormality nor drifts off course.
 */
#include "Quarn/Math/Moveable.h"

#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    using Testing::ApproxEqual;
    using Testing::DrawVector3;

    namespace
    {
        // The cached matrices, rebuilt from the placement the object reports.
        ::testing::AssertionResult KeepsItsInvariant(const Moveable& moveable)
        {
            // Translation on the left of rotation, so a point is rotated first and then moved.
            const Matrix<float> translationAndRotation =
                Transformation::Translation(moveable.CurrentTranslation()) * moveable.CurrentRotation();
            // Scale sits rightmost, so it acts on the point before rotation and translation.
            const Matrix<float> model = translationAndRotation * Transformation::Scale(moveable.CurrentScale());
            ::testing::AssertionResult modelMatches = ApproxEqual(moveable.CurrentModelTransformation(), model);
            if (!modelMatches)
            {
                // Only the model mismatch is labelled, because the second comparison is the last
                // one and its own message already identifies it.
                return modelMatches << " (model transformation)";
            }
            return ApproxEqual(moveable.CurrentTranslationAndRotation(), translationAndRotation);
        }
    }

    TEST(Moveable, StartsAtTheIdentityPlacement)
    {
        const Moveable moveable;
        // Nothing has been computed yet, so every comparison can be exact.
        EXPECT_TRUE(ApproxEqual(moveable.CurrentRotation(), Transformation::Identity(), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(moveable.CurrentModelTransformation(), Transformation::Identity(), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(moveable.CurrentTranslationAndRotation(), Transformation::Identity(), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(moveable.Position(), Vector3(), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(moveable.CurrentScale(), Vector3(1, 1, 1), NO_TOLERANCE));
    }

    TEST(Moveable, RelativeOperationsAccumulate)
    {
        Moveable translated;
        translated.Translate(Vector3(1, 2, 3));
        translated.Translate(Vector3(1, 2, 3));
        EXPECT_TRUE(ApproxEqual(translated.Position(), Vector3(2, 4, 6), NO_TOLERANCE));
        // The origin maps to the accumulated translation; this goes through a matrix product, so
        // it uses the default tolerance.
        EXPECT_TRUE(ApproxEqual(translated.CurrentModelTransformation().MultVertex(Vector3()), Vector3(2, 4, 6)));

        Moveable scaled;
        scaled.Scale(Vector3(2, 2, 2));
        // Scale factors multiply per axis: (2,2,2) times (0.5,1,1) gives (1,2,2).
        scaled.Scale(Vector3(0.5f, 1, 1));
        EXPECT_TRUE(ApproxEqual(scaled.CurrentScale(), Vector3(1, 2, 2), NO_TOLERANCE));

        Moveable flattened;
        flattened.Scale(Vector3(0, 1, 1));
        EXPECT_TRUE(ApproxEqual(flattened.CurrentScale(), Vector3(0, 1, 1), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(flattened.CurrentModelTransformation().MultVertex(Vector3(3, 0, 0)), Vector3(3, 0, 0)));

        // Rotations accumulate in the object's own frame (on the right).
        Moveable rotated;
        rotated.Rotate(Vector3(0, 0, 0.4f));
        rotated.Rotate(Vector3(1.1f, 0, 0));
        // The second turn multiplies on the right, giving Z(0.4) * X(1.1): the X turn acts on a
        // point first, in the object's frame.
        EXPECT_TRUE(ApproxEqual(rotated.CurrentRotation(), Transformation::ZRotation(0.4f) * Transformation::XRotation(1.1f)));
    }

    TEST(Moveable, ModelTransformationScalesThenRotatesThenTranslates)
    {
        struct Case
        {
            std::string name;
            Vector3 scale;
            Vector3 point;
            Vector3 expected;
        };
        // Trace of the third case: (0,1,0) scaled by (2,3,1) is (0,3,0), the quarter turn about z
        // maps (x,y) to (-y,x) giving (-3,0,0), and adding (5,0,0) gives (2,0,0).
        const std::vector<Case> cases = {
            {"unit scale", Vector3(1, 1, 1), Vector3(1, 0, 0), Vector3(5, 1, 0)},
            {"scale along the model x axis", Vector3(2, 3, 1), Vector3(1, 0, 0), Vector3(5, 2, 0)},
            {"scale along the model y axis", Vector3(2, 3, 1), Vector3(0, 1, 0), Vector3(2, 0, 0)},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            Moveable moveable;
            moveable.Translate(Vector3(5, 0, 0));
            moveable.Rotate(Vector3(0, 0, 0.5f * PI));
            moveable.Scale(testCase.scale);
            EXPECT_TRUE(ApproxEqual(moveable.CurrentModelTransformation().MultVertex(testCase.point), testCase.expected));
            // Without the scale: rotation, then translation.
            EXPECT_TRUE(ApproxEqual(moveable.CurrentTranslationAndRotation().MultVertex(Vector3(1, 0, 0)), Vector3(5, 1, 0)));
        }
    }

    TEST(Moveable, ResetReplacesThePlacement)
    {
        Moveable moveable;
        moveable.Translate(Vector3(9, 9, 9));
        moveable.Rotate(Vector3(1, 2, 3));
        moveable.Scale(Vector3(4, 4, 4));
        // Everything set before Reset must be discarded, including the accumulated 4x scale and
        // the (9,9,9) offset.
        moveable.Reset(Vector3(1, 0, 0), Transformation::YRotation(0.5f * PI), Vector3(1, 1, 2));
        EXPECT_TRUE(ApproxEqual(moveable.Position(), Vector3(1, 0, 0), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(moveable.CurrentScale(), Vector3(1, 1, 2), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(moveable.CurrentRotation(), Transformation::YRotation(0.5f * PI), NO_TOLERANCE));
        // (0,0,1) scaled by (1,1,2) is (0,0,2), a quarter turn about y maps it to (2,0,0), and the
        // position (1,0,0) moves it to (3,0,0).
        EXPECT_TRUE(ApproxEqual(moveable.CurrentModelTransformation().MultVertex(Vector3(0, 0, 1)), Vector3(3, 0, 0)));
        EXPECT_TRUE(KeepsItsInvariant(moveable));
    }

    TEST(Moveable, CachedMatricesFollowEveryOperation)
    {
        // A fixed seed makes the operation sequence repeatable, and it is printed in the trace.
        const unsigned seed = 1501;
        std::mt19937 generator(seed);
        std::uniform_int_distribution<int> operation(0, 3);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        const auto draw = [&] { return DrawVector3(generator, value); };
        Moveable moveable;
        for (int step = 0; step < 60; ++step)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
            const Vector3 argument = draw();
            switch (operation(generator))
            {
            case 0:
                moveable.Translate(argument);
                break;
            case 1:
                moveable.Rotate(argument);
                break;
            case 2:
                // Each factor lies in [0.5, 1.5], so the scale never reaches zero or flips sign
                // over the 60 steps.
                moveable.Scale(Vector3(1.0f + 0.25f * argument.x, 1.0f + 0.25f * argument.y, 1.0f + 0.25f * argument.z));
                break;
            default:
                // Mixing Reset into the sequence checks that the caches are rebuilt after a
                // wholesale replacement, not only after relative steps.
                moveable.Reset(argument, Transformation::XRotation(argument.x), Vector3(1, 1, 2));
                break;
            }
            // Checking after every step makes a stale cache show up at the operation that left it
            // stale.
            EXPECT_TRUE(KeepsItsInvariant(moveable));
        }
    }

    namespace
    {
        using Matrix3d = std::array<std::array<double, 3>, 3>;

        // Row-by-column product; the zero-initialised accumulator relies on value-initialisation
        // of the array.
        Matrix3d Product(const Matrix3d& a, const Matrix3d& b)
        {
            Matrix3d product{};
            for (std::size_t row = 0; row < 3; ++row)
            {
                for (std::size_t column = 0; column < 3; ++column)
                {
                    for (std::size_t k = 0; k < 3; ++k)
                    {
                        product[row][column] += a[row][k] * b[k][column];
                    }
                }
            }
            return product;
        }

        // The turn about one axis (0 x, 1 y, 2 z) by angle radians, counter-
        // clockwise seen from the axis tip, in double precision.
        Matrix3d AxisTurn(const std::size_t axis, const double angle)
        {
            // The other two axes in cyclic order, e.g. axis 2 (z) gives first 0 (x) and second 1
            // (y), so the 2x2 block is [[cos, -sin], [sin, cos]] in the x-y plane.
            const std::size_t first = (axis + 1) % 3;
            const std::size_t second = (axis + 2) % 3;
            Matrix3d turn{};
            turn[axis][axis] = 1.0;
            turn[first][first] = std::cos(angle);
            turn[second][second] = std::cos(angle);
            turn[first][second] = -std::sin(angle);
            turn[second][first] = std::sin(angle);
            return turn;
        }

        // The largest element of |R^T R - I| for the rotation block of m.
        double OrthonormalityError(const Transformation& m)
        {
            double largest = 0.0;
            for (unsigned int i = 0; i < 3; ++i)
            {
                for (unsigned int j = 0; j < 3; ++j)
                {
                    double dot = 0.0;
                    for (unsigned int k = 0; k < 3; ++k)
                    {
                        // Dot product of columns i and j of the 3x3 block, taken in double so the
                        // check's own rounding stays far below the 1e-6 bound.
                        dot += static_cast<double>(m(k, i)) * static_cast<double>(m(k, j));
                    }
                    largest = std::max(largest, std::abs(dot - (i == j ? 1.0 : 0.0)));
                }
            }
            return largest;
        }

        // The largest angle between a column of m's rotation block and the
        // same column of reference.
        double LargestColumnAngle(const Transformation& m, const Matrix3d& reference)
        {
            double largest = 0.0;
            for (unsigned int column = 0; column < 3; ++column)
            {
                double dot = 0.0;
                double norm = 0.0;
                for (unsigned int row = 0; row < 3; ++row)
                {
                    dot += static_cast<double>(m(row, column)) * reference[row][column];
                    norm += static_cast<double>(m(row, column)) * static_cast<double>(m(row, column));
                }
                // The clamp to 1 keeps acos defined when rounding pushes the cosine slightly above
                // 1; only m's column is normalised, so the reference columns are treated as unit
                // length.
                largest = std::max(largest, std::acos(std::min(1.0, dot / std::sqrt(norm))));
            }
            return largest;
        }
    }

    // An hour of the demo's spin at 60 frames a second, each frame a small
    // turn about an unnormalised axis: the accumulated rotation stays
    // orthonormal to within float rounding instead of drifting (and with it
    // the solids shearing and growing), and it stays on the course that the
    // same turns take in double precision.
    TEST(Moveable, AnHourOfSmallTurnsKeepsTheRotationOrthonormalAndOnCourse)
    {
        // 216,000 frames is 60 frames a second for 3600 seconds.
        const unsigned seed = 216000u;
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> axisComponent(-1.0f, 1.0f);
        std::uniform_real_distribution<float> angularSpeedOf(1.0f, 3.0f);
        const float dt = 1.0f / 60.0f;
        for (int round = 0; round < 2; ++round)
        {
            const Vector3 axis = DrawVector3(generator, axisComponent);
            const float angularSpeed = angularSpeedOf(generator);
            // Axis components in [-1,1] times dt times a speed in [1,3] keep each per-frame angle
            // at most 0.05 radians.
            const Vector3 angles = (dt * angularSpeed) * axis;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
            Moveable moveable;
            Matrix3d reference = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
            // Rotate multiplies on the right by the turns about y, x and z.
            const Matrix3d turn = Product(Product(AxisTurn(1, angles.y), AxisTurn(0, angles.x)), AxisTurn(2, angles.z));
            double largestError = 0.0;
            for (int frame = 0; frame < 216'000; ++frame)
            {
                moveable.Rotate(angles);
                reference = Product(reference, turn);
                // Sampling every 1000th frame gives 216 orthonormality checks per round without
                // measuring every frame.
                if (frame % 1000 == 999)
                {
                    largestError = std::max(largestError, OrthonormalityError(moveable.CurrentRotation()));
                }
            }
            // A loss of orthonormality shows as shearing or growth of the rendered solids, so the
            // bound is kept near float rounding.
            EXPECT_LT(largestError, 1e-6);
            // Every column must stay within a milliradian of the double-precision course after the
            // full hour.
            EXPECT_LT(LargestColumnAngle(moveable.CurrentRotation(), reference), 1e-3);
            EXPECT_TRUE(KeepsItsInvariant(moveable));
        }
    }
}
