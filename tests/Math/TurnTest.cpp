/*
 * Checks that a Turn, built from three angles or given new ones with SetAngles, changes a
 * Transformation, a Moveable and a PointCloud to exactly the bits that RotateBy, Rotate, and
 * Translate followed by Rotate give. The SameBits helpers compare floats by their bytes.
 * SamePlacement applies them to the rotation, the model matrix, the combined matrix and the
 * translation of two Moveables, and reports the first part that differs. AnglesCases is shared by
 * the first test, which pairs it with several starting matrices. The frame test runs a reference
 * cloud and a cheap cloud side by side from one seeded generator, so a failure names the seed and
 * the frame.
 */
#include "Quarn/Math/Turn.h"

#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/PointCloud.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
    using Testing::DrawVector3;

    namespace
    {
        // Bit for bit, signed zeros and all: a tolerance would hide the drift
        // that a different order of products starts.
        ::testing::AssertionResult SameBits(const Transformation& actual, const Transformation& expected)
        {
            // The shapes are checked first, because the loop below walks actual's elements and
            // indexes expected only when both have the same size.
            if (actual.Rows() != expected.Rows() || actual.Columns() != expected.Columns())
            {
                return ::testing::AssertionFailure() << "the dimensions differ";
            }
            const float* a = actual.GetElements().data();
            const float* e = expected.GetElements().data();
            for (std::size_t i = 0; i < actual.GetElements().size(); ++i)
            {
                // Comparing bytes instead of using == makes two identical NaNs pass and a zero
                // whose sign changed fail; == would do the opposite in both cases.
                if (std::memcmp(&a[i], &e[i], sizeof(float)) != 0)
                {
                    // Only the first mismatching index is reported; the printed values can look
                    // equal when only a zero's sign or a NaN's bits differ.
                    return ::testing::AssertionFailure()
                           << "element " << i << " is " << a[i] << ", expected " << e[i];
                }
            }
            return ::testing::AssertionSuccess();
        }

        ::testing::AssertionResult SameBits(const Vector3& actual, const Vector3& expected)
        {
            // Each component is compared by its bytes, so (0, -0, 0) and (0, 0, 0) count as
            // different.
            if (std::memcmp(&actual.x, &expected.x, sizeof(float)) != 0 ||
                std::memcmp(&actual.y, &expected.y, sizeof(float)) != 0 ||
                std::memcmp(&actual.z, &expected.z, sizeof(float)) != 0)
            {
                return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                                     << "), expected (" << expected.x << ", " << expected.y << ", "
                                                     << expected.z << ")";
            }
            return ::testing::AssertionSuccess();
        }

        ::testing::AssertionResult SamePlacement(const Moveable& actual, const Moveable& expected)
        {
            // All four comparisons run while the braced list is built; the loop then returns the
            // first failure in list order, prefixed with the name of that part.
            for (const auto& [name, matches] :
                 {std::pair{"rotation", SameBits(actual.CurrentRotation(), expected.CurrentRotation())},
                  std::pair{"model", SameBits(actual.CurrentModelTransformation(),
                                              expected.CurrentModelTransformation())},
                  std::pair{"translation and rotation", SameBits(actual.CurrentTranslationAndRotation(),
                                                                 expected.CurrentTranslationAndRotation())},
                  std::pair{"translation", SameBits(actual.CurrentTranslation(), expected.CurrentTranslation())}})
            {
                if (!matches)
                {
                    // matches.message() carries the element index and values that SameBits wrote.
                    return ::testing::AssertionFailure() << name << ": " << matches.message();
                }
            }
            return ::testing::AssertionSuccess();
        }

        // A labelled angle triple; the name goes into SCOPED_TRACE so a failing case can be
        // identified.
        struct AnglesCase
        {
            std::string name;
            Vector3 angles;
        };

        // The demo's spins at 60 frames a second and the cases where RotateBy
        // skips a factor: an angle within 0.0001 of zero, on either side.
        const std::vector<AnglesCase>& AnglesCases()
        {
            // This function-local static is built once, on the first call, and shared by every
            // loop over it. The "all skipped" case puts two angles exactly on plus and minus
            // 0.0001. The "large angles" case runs well past pi.
            static const std::vector<AnglesCase> cases = {
                {"all three axes", Vector3(0.031f, -0.017f, 0.044f)},
                {"y only", Vector3(0.0f, 0.05f, 0.0f)},
                {"x and z, y skipped within the tolerance", Vector3(-0.02f, 0.00009f, 0.013f)},
                {"all skipped", Vector3(0.0001f, -0.0001f, 0.0f)},
                {"large angles", Vector3(2.5f, -3.1f, 1.7f)},
                {"negative zero", Vector3(-0.0f, 0.02f, -0.0f)},
            };
            return cases;
        }
    }

    // From general matrices and from those where leaving out the products
    // by zero could show: negative zeros, which the product turns into +0;
    // infinities and NaN, whose product by zero is NaN; and elements so
    // large that the first factor overflows them.
    TEST(Turn, ApplyingIsRotateByBitForBit)
    {
        // The seed is fixed and printed in every trace, so a failing draw repeats exactly.
        const unsigned seed = 3301;
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
        const float infinity = std::numeric_limits<float>::infinity();
        const float maximum = std::numeric_limits<float>::max();
        // A random translation followed by a random rotation gives an ordinary matrix, with a
        // translation column and a rotation block that is not the identity.
        Transformation general = Transformation::Translation(DrawVector3(generator, angle));
        general.RotateBy(DrawVector3(generator, angle));
        const std::vector<std::pair<std::string, Transformation>> starts = {
            {"general", general},
            {"negative zeros", Transformation(-0.0f, 1.0f, -0.0f, 2.0f, -0.0f, -0.0f, 1.0f, -0.0f, 1.0f, -0.0f, -0.0f,
                                              -3.0f, -0.0f, -0.0f, -0.0f, 1.0f)},
            {"an infinity", Transformation(1.0f, 0.0f, 0.0f, infinity, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                                           0.0f, 0.0f, 0.0f, 1.0f)},
            {"a NaN", Transformation(1.0f, std::nanf(""), 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                                     0.0f, 0.0f, 0.0f, 1.0f)},
            {"elements near the largest float", Transformation(maximum, maximum, maximum, 0.0f, maximum, maximum,
                                                               maximum, 0.0f, maximum, maximum, maximum, 0.0f, 0.0f,
                                                               0.0f, 0.0f, 1.0f)},
        };
        // Every start is paired with every angle case: 5 by 6 gives 30 matrix checks and 30 angle
        // checks.
        for (const auto& [startName, start] : starts)
        {
            for (const AnglesCase& testCase : AnglesCases())
            {
                SCOPED_TRACE(startName + ", " + testCase.name + ", seed " + std::to_string(seed));
                // Both paths start from their own copy of the same start, so any difference comes
                // from RotateBy versus ApplyTo.
                Transformation expected = start;
                expected.RotateBy(testCase.angles);
                Transformation turned = start;
                // The Turn is constructed from the angles here, so this checks the constructor
                // path; SetAngles is covered by the next test.
                const Turn turn(testCase.angles);
                turn.ApplyTo(turned);
                EXPECT_TRUE(SameBits(turned, expected));
                // GetAngles must return the very floats that were passed in, including the -0.0
                // components of the negative zero case.
                EXPECT_TRUE(SameBits(turn.GetAngles(), testCase.angles));
            }
        }
        // A default Turn must leave a rotation with sine and cosine terms off the diagonal
        // unchanged, bit for bit.
        Transformation unturned = Transformation::XRotation(0.3f);
        Turn().ApplyTo(unturned);
        EXPECT_TRUE(SameBits(unturned, Transformation::XRotation(0.3f)));
    }

    // The new angles replace the kept factors whichever component changes,
    // including changes into and out of the skipped range.
    TEST(Turn, NewAnglesReplaceTheKeptFactors)
    {
        // These are the same angles as the first AnglesCases entry; each change below departs from
        // them in one way.
        const Vector3 first(0.031f, -0.017f, 0.044f);
        const std::vector<AnglesCase> changes = {
            {"x changed", Vector3(0.032f, -0.017f, 0.044f)},
            {"y changed", Vector3(0.031f, -0.018f, 0.044f)},
            {"z changed by one unit in the last place", Vector3(0.031f, -0.017f, std::nextafter(0.044f, 1.0f))},
            {"y into the skipped range", Vector3(0.031f, 0.00005f, 0.044f)},
            {"all scaled, as a longer frame scales them", Vector3(0.062f, -0.034f, 0.088f)},
        };
        // A fresh Turn for each change, so a factor left from an earlier change cannot hide a
        // failure.
        for (const AnglesCase& change : changes)
        {
            SCOPED_TRACE(change.name);
            Turn turn(first);
            turn.SetAngles(change.angles);
            Transformation expected = Transformation::YRotation(0.7f);
            expected.RotateBy(change.angles);
            Transformation turned = Transformation::YRotation(0.7f);
            turn.ApplyTo(turned);
            EXPECT_TRUE(SameBits(turned, expected));

            // And back out again.
            turn.SetAngles(first);
            // Setting the angles back must restore the kept factors exactly, or the bits would no
            // longer match RotateBy(first).
            Transformation expectedBack = Transformation::YRotation(0.7f);
            expectedBack.RotateBy(first);
            Transformation turnedBack = Transformation::YRotation(0.7f);
            turn.ApplyTo(turnedBack);
            EXPECT_TRUE(SameBits(turnedBack, expectedBack));
        }
    }

    // Ten minutes of 60 Hz frames of the demo's motion, with the spin changed
    // now and then as a collision response changes it: the cheap path lands
    // on the very placement, matrices and centroid of Translate then Rotate,
    // every frame.
    TEST(Turn, ManyFramesOfTranslateAndApplyTurnMatchTranslateThenRotate)
    {
        // 36'000 frames is 600 seconds at 60 frames a second.
        const unsigned seed = 36000;
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> angularSpeedOf(1.0f, 3.0f);
        const float dt = 1.0f / 60.0f;

        // Three points off the origin are scaled by 7.5 and then moved, so the centroid and the
        // model matrix carry scale and translation as well as rotation before the first frame.
        PointCloud reference({Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, 0.0f, 3.0f)});
        reference.ComputeCentroid();
        reference.Scale(Vector3(7.5f, 7.5f, 7.5f));
        reference.Translate(Vector3(10.0f, -20.0f, 30.0f));
        // The cheap cloud starts as a copy, so any later difference comes from the frame loop.
        PointCloud cheap = reference;
        Turn turn;
        // The velocity has speed 15 along a random unit direction drawn from [-1, 1] in each
        // component.
        Vector3 velocity = 15.0f * DrawVector3(generator, unit).normVector();
        Vector3 axis = DrawVector3(generator, unit);
        float angularSpeed = angularSpeedOf(generator);
        for (int frame = 0; frame < 36'000; ++frame)
        {
            // New motion is drawn at frame 0 and at every 997th frame after it: frames 0, 997, ...
            // 35892, which makes 37 changes over the run.
            if (frame % 997 == 0)
            {
                velocity = 15.0f * DrawVector3(generator, unit).normVector();
                axis = DrawVector3(generator, unit);
                angularSpeed = angularSpeedOf(generator);
            }
            // These are the angles for one frame. With speed 2 and axis (1, 0, 0), (1/60) * 2
            // gives about 0.0333 about x. An axis component near zero can still land in the
            // skipped range.
            const Vector3 angles = (dt * angularSpeed) * axis;
            // The reference path uses two separate calls; the cheap path must match them with a
            // single TranslateAndApplyTurn after SetAngles.
            reference.Translate(velocity * dt);
            reference.Rotate(angles);
            turn.SetAngles(angles);
            cheap.TranslateAndApplyTurn(velocity * dt, turn);
            // The test stops at the first bad frame, because drift compounds and later frames
            // would only repeat the failure.
            const ::testing::AssertionResult same = SamePlacement(cheap, reference);
            if (!same)
            {
                ADD_FAILURE() << "seed " << seed << ", frame " << frame << ": " << same.message();
                return;
            }
            // The centroid is checked on its own, because SamePlacement looks only at the
            // Moveable's matrices and translation.
            if (!SameBits(cheap.GetCentroid(), reference.GetCentroid()))
            {
                ADD_FAILURE() << "seed " << seed << ", frame " << frame << ": the centroid differs";
                return;
            }
        }

        // Two Moveables from their default state then take the last frame's angles for 600 frames,
        // which checks ApplyTurn without any translation.
        Moveable rotated;
        Moveable turned;
        for (int frame = 0; frame < 600; ++frame)
        {
            rotated.Rotate(turn.GetAngles());
            turned.ApplyTurn(turn);
        }
        EXPECT_TRUE(SamePlacement(turned, rotated));
    }
}
