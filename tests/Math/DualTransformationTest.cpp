/*
 * Tests that DualTransformation keeps a forward transformation and its inverse in step as
 * translations, rotations and scales are applied. One test traces a fixed sequence on known
 * points. One checks scales whose reciprocals fall inside the tolerance. One drives seeded random
 * sequences and, after every step, checks that both products of forward and inverse give the
 * identity. NO_TOLERANCE is used where the result must be exact.
 */
#include "Quarn/Math/DualTransformation.h"

#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace Quarn
{
    using Testing::ApproxEqual;
    using Testing::DrawVector3;

    TEST(DualTransformation, StartsAsIdentityAndInverseUndoesTheTransformation)
    {
        DualTransformation dual;
        EXPECT_TRUE(ApproxEqual(dual.GetTransformation(), Transformation::Identity(), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(dual.GetInverse(), Transformation::Identity(), NO_TOLERANCE));

        dual.TranslateBy(Vector3(1, 0, 0));
        dual.RotateBy(Vector3(0, 0, 0.5f * PI));
        // The vertex is rotated before it is translated, even though TranslateBy was called first.
        // (1, 0, 0) turns a quarter about z to (0, 1, 0), then shifts to (1, 1, 0).
        EXPECT_TRUE(ApproxEqual(dual.GetTransformation().MultVertex(Vector3(1, 0, 0)), Vector3(1, 1, 0)));
        EXPECT_TRUE(ApproxEqual(dual.GetInverse().MultVertex(Vector3(1, 1, 0)), Vector3(1, 0, 0)));

        dual.ScaleBy(Vector3(2, 0, 4));
        // The zero y factor leaves y unscaled, which is why the inverse can still undo it. (1, 1,
        // 1) scales to (2, 1, 4), rotates to (-1, 2, 4) and shifts to (0, 2, 4).
        EXPECT_TRUE(ApproxEqual(dual.GetTransformation().MultVertex(Vector3(1, 1, 1)), Vector3(0, 2, 4)));
        EXPECT_TRUE(ApproxEqual(dual.GetInverse().MultVertex(Vector3(0, 2, 4)), Vector3(1, 1, 1)));
    }

    TEST(DualTransformation, StaysInverseForScalesWhoseReciprocalIsWithinTolerance)
    {
        // 1 / 20000 is within the tolerance of zero, but the forward scale is
        // not, so the inverse must keep it.
        DualTransformation dual;
        dual.ScaleBy(Vector3(20000, 0.00002f, -50000));
        EXPECT_TRUE(ApproxEqual(dual.GetTransformation() * dual.GetInverse(), Transformation::Identity()));
        // The inverse divides x and z by their factors, 20000 / 20000 = 1 and -50000 / -50000 = 1.
        // It leaves y at 3, so the 0.00002 factor has no effect on y.
        EXPECT_TRUE(ApproxEqual(dual.GetInverse().MultVertex(Vector3(20000, 3, -50000)), Vector3(1, 3, 1)));
    }

    TEST(DualTransformation, StaysInverseThroughLongRandomSequences)
    {
        const unsigned seed = 1401;
        std::mt19937 generator(seed);
        std::uniform_int_distribution<int> operation(0, 2);
        std::uniform_real_distribution<float> offset(-5.0f, 5.0f);
        std::uniform_real_distribution<float> angle(-PI, PI);
        // The range is closed under reciprocals, since 1 / 0.8 = 1.25. Forward and inverse scales
        // are therefore drawn from the same spread.
        std::uniform_real_distribution<float> factor(0.8f, 1.25f);
        std::uniform_int_distribution<int> nearZeroChance(0, 9);
        // About one component in ten is near zero, which both sides skip.
        const auto draw = [&](std::uniform_real_distribution<float>& distribution) {
            Vector3 v = DrawVector3(generator, distribution);
            for (const Vector3::Coordinate coordinate : {Vector3::X, Vector3::Y, Vector3::Z})
            {
                if (nearZeroChance(generator) == 0)
                {
                    // 0.00005 lies within the float tolerance of zero. It hits the skip path for
                    // whichever operation the vector feeds.
                    v[coordinate] = 0.00005f;
                }
            }
            return v;
        };

        for (int sequence = 0; sequence < 10; ++sequence)
        {
            DualTransformation dual;
            for (int step = 0; step < 100; ++step)
            {
                // The seed, sequence and step together let a failure be replayed by hand.
                SCOPED_TRACE("seed " + std::to_string(seed) + ", sequence " + std::to_string(sequence) + ", step " +
                             std::to_string(step));
                switch (operation(generator))
                {
                case 0:
                    dual.TranslateBy(draw(offset));
                    break;
                case 1:
                    dual.RotateBy(draw(angle));
                    break;
                default:
                    dual.ScaleBy(draw(factor));
                    break;
                }
                // ASSERT stops the sequence at the first drift, since every later step builds on
                // it. The factor of 10 allows for rounding that accumulates over 100 steps. Both
                // orders of the product are checked.
                ASSERT_TRUE(ApproxEqual(dual.GetTransformation() * dual.GetInverse(), Transformation::Identity(), 10.0f));
                ASSERT_TRUE(ApproxEqual(dual.GetInverse() * dual.GetTransformation(), Transformation::Identity(), 10.0f));
            }
        }
    }
}
