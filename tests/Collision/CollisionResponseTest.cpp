/*
 * Checks that ResolveCollision, given a restitution, two spheres, a contact point and a normal,
 * updates both MotionProperties in place. Fixed cases check an elastic head-on exchange, the clamp
 * of outgoing speeds to the incoming range, a spinning body at rest, zero restitution and impulses
 * that are not finite. A seeded random test then checks bounds over many arbitrary configurations.
 * The small helpers build motions and format them for failure messages, and the expected numbers
 * take each sphere's volume as its mass.
 */
#include "Quarn/Collision/CollisionResponse.h"

#include "Quarn/Geometry/Sphere.h"

#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>

namespace Quarn
{
    namespace
    {
        // Sets only direction and speed; the rotation axis and angular speed keep whatever
        // MotionProperties starts with.
        MotionProperties Moving(const Vector3& direction, const float speed)
        {
            MotionProperties motion;
            motion.direction = direction;
            motion.speed = speed;
            return motion;
        }

        // Formats all four motion fields, so a failed expectation shows the whole state of the
        // body.
        std::string Describe(const MotionProperties& motion)
        {
            return "direction (" + std::to_string(motion.direction.x) + ", " + std::to_string(motion.direction.y) +
                   ", " + std::to_string(motion.direction.z) + ") speed " + std::to_string(motion.speed) +
                   " axis (" + std::to_string(motion.rotationAxis.x) + ", " + std::to_string(motion.rotationAxis.y) +
                   ", " + std::to_string(motion.rotationAxis.z) + ") angular speed " +
                   std::to_string(motion.angularSpeed);
        }

        // Unit length within 0.0001, or exactly zero; never NaN.
        bool UnitOrZero(const Vector3& v)
        {
            // For example, a norm of 1.00005 passes while 0.9998 fails.
            const float norm = v.norm();
            return std::isfinite(norm) && (norm == 0.0f || std::abs(norm - 1.0f) <= 1e-4f);
        }
    }

    TEST(ResolveCollision, HeadOnElasticCollisionExchangesVelocitiesWhateverTheNormalSign)
    {
        const Sphere left(Vector3(-1.0f, 0.0f, 0.0f), 1.0f);
        const Sphere right(Vector3(1.0f, 0.0f, 0.0f), 1.0f);
        // Both normal signs must give the same expectations, so the outcome may not depend on
        // which way the normal points.
        for (const Vector3& normal : {Vector3::XAxis(), Vector3::NegativeXAxis()})
        {
            SCOPED_TRACE("normal x " + std::to_string(normal.x));
            MotionProperties first = Moving(Vector3::XAxis(), 5.0f);
            MotionProperties second = Moving(Vector3::NegativeXAxis(), 5.0f);
            // The contact at the origin lies on the line of centres, midway between the centres at
            // -1 and +1.
            ResolveCollision(1.0f, left, right, Vector3(), normal, first, second);
            EXPECT_TRUE(first.direction.ApproximatelyEqualTo(Vector3::NegativeXAxis())) << Describe(first);
            EXPECT_TRUE(second.direction.ApproximatelyEqualTo(Vector3::XAxis())) << Describe(second);
            // Equal volumes mean equal masses, so an elastic collision swaps the velocities: each
            // body leaves along the other's incoming direction at speed 5.
            EXPECT_NEAR(first.speed, 5.0f, 1e-4f);
            EXPECT_NEAR(second.speed, 5.0f, 1e-4f);
            // The lever arms are parallel to the normal: no spin arises.
            EXPECT_TRUE(first.rotationAxis.PreciselyEqualTo(Vector3::ZeroVector()));
            EXPECT_TRUE(second.rotationAxis.PreciselyEqualTo(Vector3::ZeroVector()));
            EXPECT_EQ(first.angularSpeed, 0.0f);
            EXPECT_EQ(second.angularSpeed, 0.0f);
        }
    }

    TEST(ResolveCollision, SpeedsStayWithinTheIncomingRange)
    {
        struct Case
        {
            const char* name;
            float secondRadius;
            float expectedFirstSpeed;
        };
        // Equal bodies: the moving one stops and the resting one takes its
        // speed. A light body would leave faster than 5 without the clamp.
        const float lightMass = Sphere(Vector3(), 0.5f).Volume();
        // The masses work out as lightMass ≈ 0.5236 and heavyMass ≈ 4.1888. The expected speed is
        // then 5 * 3.665 / 4.712 ≈ 3.889. Unclamped, the resting body would leave at 2 * 4.1888 /
        // 4.712 * 5 ≈ 8.889, which the clamp cuts to 5.
        const float heavyMass = Sphere(Vector3(), 1.0f).Volume();
        const Case cases[] = {{"equal bodies", 1.0f, 0.0f},
                              {"light body at rest", 0.5f, 5.0f * (heavyMass - lightMass) / (heavyMass + lightMass)}};
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            const Sphere first(Vector3(-1.0f, 0.0f, 0.0f), 1.0f);
            // The centre sits one radius from the origin, so both spheres touch exactly at the
            // contact point, the origin.
            const Sphere second(Vector3(testCase.secondRadius, 0.0f, 0.0f), testCase.secondRadius);
            MotionProperties moving = Moving(Vector3::XAxis(), 5.0f);
            MotionProperties resting = Moving(Vector3::XAxis(), 0.0f);
            ResolveCollision(1.0f, first, second, Vector3(), Vector3::XAxis(), moving, resting);
            EXPECT_NEAR(moving.speed, testCase.expectedFirstSpeed, 1e-4f) << Describe(moving);
            // Exact equality: the resting body must end at the faster incoming speed itself, not
            // merely near it.
            EXPECT_EQ(resting.speed, 5.0f) << Describe(resting);
            EXPECT_TRUE(resting.direction.ApproximatelyEqualTo(Vector3::XAxis())) << Describe(resting);
            // The moving body may stop, so a zero direction is accepted here.
            EXPECT_TRUE(UnitOrZero(moving.direction));
        }
    }

    // The spinning body has no linear speed, so its spin does not add to
    // its contact velocity: the linear outcome is the spin-free one. Its
    // spin still takes the angular impulse.
    TEST(ResolveCollision, SpinOfABodyAtLinearRestOnlyReceivesTheImpulse)
    {
        // Centres are offset in y, so the lever arm of the first body from the origin is (1, -0.5,
        // 0). Crossed with the x normal, this gives (0, 0, 0.5), a torque about z.
        const Sphere first(Vector3(-1.0f, 0.5f, 0.0f), 1.0f);
        const Sphere second(Vector3(1.0f, -0.5f, 0.0f), 1.0f);
        MotionProperties moving = Moving(Vector3::XAxis(), 5.0f);
        MotionProperties spinning = Moving(Vector3::XAxis(), 0.0f);
        spinning.rotationAxis = Vector3::ZAxis();
        spinning.angularSpeed = 2.0f;
        // The reference run uses the same geometry without spin. Exact comparison means the spin
        // must not perturb the linear result at all.
        MotionProperties movingReference = moving;
        MotionProperties stillReference = Moving(Vector3::XAxis(), 0.0f);
        ResolveCollision(1.0f, first, second, Vector3(), Vector3::XAxis(), moving, spinning);
        ResolveCollision(1.0f, first, second, Vector3(), Vector3::XAxis(), movingReference, stillReference);

        EXPECT_TRUE(moving.direction.PreciselyEqualTo(movingReference.direction)) << Describe(moving);
        EXPECT_EQ(moving.speed, movingReference.speed);
        EXPECT_TRUE(spinning.direction.PreciselyEqualTo(stillReference.direction)) << Describe(spinning);
        EXPECT_EQ(spinning.speed, stillReference.speed);
        // Off-centre contact: the impulse turns the spin away from +z.
        EXPECT_FALSE(spinning.rotationAxis.ApproximatelyEqualTo(Vector3::ZAxis())) << Describe(spinning);
        EXPECT_TRUE(UnitOrZero(spinning.rotationAxis));
        EXPECT_GE(spinning.angularSpeed, 0.0f);
        // The spin may shrink or turn but must stay within the incoming angular range of 0 to 2.
        EXPECT_LE(spinning.angularSpeed, 2.0f + 1e-4f);
    }

    TEST(ResolveCollision, ZeroRestitutionStopsBothBodiesButKeepsTheirStoredSpeeds)
    {
        const Sphere left(Vector3(-1.0f, 0.0f, 0.0f), 1.0f);
        const Sphere right(Vector3(1.0f, 0.0f, 0.0f), 1.0f);
        MotionProperties first = Moving(Vector3::XAxis(), 5.0f);
        MotionProperties second = Moving(Vector3::NegativeXAxis(), 5.0f);
        // With restitution 0 and equal masses in a head-on collision, both bodies take the common
        // velocity, which here is zero.
        ResolveCollision(0.0f, left, right, Vector3(), Vector3::XAxis(), first, second);
        EXPECT_EQ(first.speed, 5.0f);
        EXPECT_EQ(second.speed, 5.0f);
        // Both velocities are zero: the directions stay zero, so neither
        // body moves although the clamp restores the stored speeds.
        EXPECT_TRUE(first.direction.PreciselyEqualTo(Vector3::ZeroVector())) << Describe(first);
        EXPECT_TRUE(second.direction.PreciselyEqualTo(Vector3::ZeroVector())) << Describe(second);
    }

    // Whenever the impulse cannot be computed as a finite number both
    // motions stay exactly as they were: a sphere without volume, and a
    // radius so small that the inverse inertia 5 / (2 m R^2) overflows
    // although the volume is still above zero.
    TEST(ResolveCollision, ImpulseThatIsNotFiniteLeavesTheMotionsAlone)
    {
        struct Case
        {
            const char* name;
            float radius1;
            float radius2;
        };
        // The inverse inertia grows as R^-5. At R = 1e-9 the mass is about 4.19e-27, m R^2 is
        // about 4.19e-45, and 5 / (2 m R^2) is about 6e44, beyond the float maximum of about
        // 3.4e38. At R = 1e-15 the product m R^2 underflows to zero instead.
        const Case cases[] = {
            {"first sphere without volume", 0.0f, 1.0f},
            {"second sphere without volume", 1.0f, 0.0f},
            {"first radius 1e-15", 1e-15f, 1.0f},
            {"second radius 1e-12", 1.0f, 1e-12f},
            {"first radius 1e-9", 1e-9f, 10.0f},
            {"second radius 1.5e-8", 10.0f, 1.5e-8f},
            {"both radii 1e-10", 1e-10f, 1e-10f},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            // The contact lies off the line of centres, so that both lever
            // arms turn the impulse into spin.
            const Sphere first(Vector3(-1.0f, 0.0f, 0.0f), testCase.radius1);
            const Sphere second(Vector3(1.0f, 0.0f, 0.0f), testCase.radius2);
            MotionProperties motion1 = Moving(Vector3::XAxis(), 5.0f);
            motion1.rotationAxis = Vector3(0.0f, 0.0f, 1.0f);
            motion1.angularSpeed = 2.0f;
            MotionProperties motion2 = Moving(Vector3::NegativeXAxis(), 3.0f);
            motion2.rotationAxis = Vector3(0.0f, 0.6f, 0.8f);
            motion2.angularSpeed = 1.0f;
            const MotionProperties before1 = motion1;
            const MotionProperties before2 = motion2;
            // The contact (0, 0.3, 0.2) lies off the x axis, so the cross product of each lever
            // arm with the x normal is nonzero.
            ResolveCollision(1.0f, first, second, Vector3(0.0f, 0.3f, 0.2f), Vector3::XAxis(), motion1, motion2);
            // Each motion is compared with its snapshot by exact equality, so even a rounding
            // change counts as a failure.
            for (const auto& [after, before] : {std::pair(&motion1, &before1), std::pair(&motion2, &before2)})
            {
                EXPECT_TRUE(after->direction.PreciselyEqualTo(before->direction)) << Describe(*after);
                EXPECT_EQ(after->speed, before->speed) << Describe(*after);
                EXPECT_TRUE(after->rotationAxis.PreciselyEqualTo(before->rotationAxis)) << Describe(*after);
                EXPECT_EQ(after->angularSpeed, before->angularSpeed) << Describe(*after);
            }
        }
    }

    TEST(ResolveCollision, OutgoingSpeedsStayInTheIncomingRangeAndDirectionsAreUnitOrZero)
    {
        // The fixed seed makes every round reproducible, and the trace reports the seed with the
        // round number.
        const unsigned seed = 4242u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-130.0f, 130.0f);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> radiusOf(0.5f, 15.0f);
        std::uniform_real_distribution<float> speedOf(0.0f, 20.0f);
        std::uniform_real_distribution<float> spinOf(0.0f, 3.0f);
        std::uniform_real_distribution<float> restitutionOf(0.0f, 1.0f);
        for (int round = 0; round < 2000; ++round)
        {
            const Vector3 center1 = Testing::DrawVector3(engine, coordinate);
            const float radius1 = radiusOf(engine);
            const float radius2 = radiusOf(engine);
            const Vector3 towards = Testing::DrawVector3(engine, unit).normVector();
            // The factor 0.9 places the centres closer than the sum of the radii, so the spheres
            // overlap slightly.
            const Vector3 center2 = center1 + towards * (radius1 + radius2) * 0.9f;
            // The contact starts near the first sphere's surface and is jittered by up to 1 per
            // axis, so it usually lies off the line of centres.
            const Vector3 contact = center1 + towards * radius1 * 0.95f + Testing::DrawVector3(engine, unit);
            Vector3 normal = Testing::DrawVector3(engine, unit).normVector();
            // Every tenth round uses a fixed axis-aligned normal instead of a random one.
            if (round % 10 == 0)
            {
                normal = Vector3::XAxis();
            }
            MotionProperties motion1;
            MotionProperties motion2;
            // This direction and axis 211 are left unnormalised, unlike motion2's direction, so
            // inputs of arbitrary length are exercised. The result must still be unit or zero.
            motion1.direction = Testing::DrawVector3(engine, unit);
            // Every seventh round the first body starts at linear rest.
            motion1.speed = round % 7 == 0 ? 0.0f : speedOf(engine);
            motion1.rotationAxis = Testing::DrawVector3(engine, unit);
            motion1.angularSpeed = spinOf(engine);
            motion2.direction = Testing::DrawVector3(engine, unit).normVector();
            motion2.speed = speedOf(engine);
            // Every fifth round the second body has a zero rotation axis.
            motion2.rotationAxis = round % 5 == 0 ? Vector3() : Testing::DrawVector3(engine, unit);
            motion2.angularSpeed = spinOf(engine);
            const float restitution = restitutionOf(engine);
            const MotionProperties before1 = motion1;
            const MotionProperties before2 = motion2;

            ResolveCollision(restitution, Sphere(center1, radius1), Sphere(center2, radius2), contact, normal, motion1,
                             motion2);

            // The trace is set after the call but before the checks, so every failed assertion in
            // this round shows the incoming motions.
            SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ": " +
                         Describe(before1) + " / " + Describe(before2));
            // The 1e-4 margin absorbs float rounding at the bounds of the incoming speed range.
            const float slowest = std::min(before1.speed, before2.speed) - 1e-4f;
            const float fastest = std::max(before1.speed, before2.speed) + 1e-4f;
            // The spin bounds come from both bodies' incoming angular speeds, just as the speed
            // bounds do.
            const float slowestSpin = std::min(before1.angularSpeed, before2.angularSpeed) - 1e-4f;
            const float fastestSpin = std::max(before1.angularSpeed, before2.angularSpeed) + 1e-4f;
            for (const MotionProperties* motion : {&motion1, &motion2})
            {
                // ASSERT leaves the test at the first failure, so one bad round does not flood the
                // output across the remaining rounds.
                ASSERT_GE(motion->speed, slowest) << Describe(*motion);
                ASSERT_LE(motion->speed, fastest) << Describe(*motion);
                ASSERT_GE(motion->angularSpeed, slowestSpin) << Describe(*motion);
                ASSERT_LE(motion->angularSpeed, fastestSpin) << Describe(*motion);
                ASSERT_TRUE(UnitOrZero(motion->direction)) << Describe(*motion);
                ASSERT_TRUE(UnitOrZero(motion->rotationAxis)) << Describe(*motion);
            }
        }
    }
}
