/*
 * Checks TimeOfImpact, which reports the first time in [0, 1] at which two meshes moving between a
 * start and an end placement come into contact, against direct samples of those placements.
 * ExpectTimeOfImpactContract is the shared check: it calls MeshesTouch along both motions up to
 * the reported time less the time tolerance, and on contact it measures MeshDistance again at the
 * reported time and compares the distance and closest triangles. Moving builds a motion that only
 * translates and scales. The tests cover a thin plate crossing a cube within one frame, a turning
 * bar, seeded random motions, contact at the start, no contact, a NaN motion, and a warm context
 * that allocates nothing.
 */
#include "Quarn/Collision/TimeOfImpact.h"

#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Math/Float.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::TriangleList;

        /// The contract at a result: no contact at any of samples times
        /// before the reported time less the time tolerance, and at the
        /// reported time the shapes are within the tolerances (or, without
        /// contact, no sample of [0, 1] touches).
        void ExpectTimeOfImpactContract(const MeshShape& shape, const MeshMotion& motion, const MeshShape& other,
                                        const MeshMotion& otherMotion, const TimeOfImpactResult& result,
                                        const int samples)
        {
            // Default options hold the tolerances that the TimeOfImpact calls in these tests run
            // with, since none of them pass options.
            const TimeOfImpactOptions options;
            MeshQueryContext context;
            // The latest time that must be free of contact. With contact at 0.4 the samples cover
            // [0, 0.4 - timeTolerance). Without contact they cover the whole frame.
            const float clearUntil = result.contact ? result.time - options.timeTolerance : 1.0f;
            // The loop runs samples + 1 times. Without contact t reaches 1, so the end placement
            // is checked too. With contact the break below stops at clearUntil, because inside the
            // tolerance the shapes may already touch.
            for (int sample = 0; sample <= samples; ++sample)
            {
                const float t = clearUntil * static_cast<float>(sample) / static_cast<float>(samples);
                if (result.contact && t >= clearUntil)
                {
                    break;
                }
                EXPECT_FALSE(MeshesTouch(shape, PlacementAt(motion, t), other, PlacementAt(otherMotion, t), context))
                    << "touching at t = " << t << " before the reported " << result.time;
            }
            if (result.contact)
            {
                MeshDistanceContext distanceContext;
                // A fresh context measures the distance at the reported time independently of
                // TimeOfImpact. The closest triangles must match result.closest, so the reported
                // pair belongs to the reported time.
                const MeshDistanceResult at = MeshDistance(shape, PlacementAt(motion, result.time), other,
                                                           PlacementAt(otherMotion, result.time), distanceContext);
                // Inside this void helper a failed ASSERT returns from the helper only, and the
                // calling test carries on.
                ASSERT_TRUE(at.found);
                EXPECT_LE(at.distance, FLOAT_BASE_TOLERANCE + options.distanceTolerance);
                EXPECT_EQ(result.closest.triangle, at.triangle);
                EXPECT_EQ(result.closest.otherTriangle, at.otherTriangle);
            }
        }

        // Sets only the two positions and the scale. Rotations keep their defaults, and the tests
        // that turn a shape set them afterwards.
        MeshMotion Moving(const Vector3& from, const Vector3& to, const Vector3& scale)
        {
            MeshMotion motion;
            motion.start.position = from;
            motion.end.position = to;
            motion.scale = scale;
            return motion;
        }
    }

    TEST(TimeOfImpact, AFastThinPlatePassingACubeWithinOneFrameIsCaught)
    {
        const MeshShape cube(Testing::CubeTriangles());
        MeshDistanceContext context;
        // The same case runs at sizes 1 and 10, so the result and its tolerances must not depend
        // on the scale of the scene.
        for (const float size : {1.0f, 10.0f})
        {
            SCOPED_TRACE("size " + std::to_string(size));
            const MeshMotion still = Moving(Vector3(), Vector3(), Vector3(size, size, size));
            // A plate 4 wide and 0.02 thick crossing y = 0 at 100 sizes per frame.
            const Vector3 plateScale(4.0f * size, 0.02f * size, 4.0f * size);
            const MeshMotion plate = Moving(Vector3(0.3f * size, -50.0f * size, 0.0f),
                                            Vector3(0.3f * size, 50.0f * size, 0.0f), plateScale);
            MeshQueryContext queryContext;
            // The plate is clear of the cube at both ends of the frame, so checking only the
            // endpoints would miss the hit.
            EXPECT_FALSE(MeshesTouch(cube, PlacementAt(still, 0.0f), cube, PlacementAt(plate, 0.0f), queryContext));
            EXPECT_FALSE(MeshesTouch(cube, PlacementAt(still, 1.0f), cube, PlacementAt(plate, 1.0f), queryContext));

            const TimeOfImpactResult result = TimeOfImpact(cube, still, cube, plate, context);
            ASSERT_TRUE(result.contact);
            // The plate's lower face (0.01 below its centre) meets the cube's
            // top face (0.5 above its centre).
            const float expected = (50.0f - 0.5f - 0.01f) / 100.0f;
            EXPECT_NEAR(result.time, expected, TimeOfImpactOptions().timeTolerance + 1e-5f);
            // The plate covers 100 / 0.02 = 5000 of its own thicknesses in one frame, yet the
            // search must take fewer than 50 steps.
            EXPECT_LT(result.steps, 50u);
            ExpectTimeOfImpactContract(cube, still, cube, plate, result, 2000);
        }
    }

    TEST(TimeOfImpact, ATurningBarSweepsIntoACube)
    {
        // The axis-aligned box volume is used here, so the time of impact is exercised with that
        // bounding volume as well.
        const MeshShape cube(Testing::CubeTriangles(), MeshVolume::AxisAlignedBox);
        MeshDistanceContext context;
        // A bar 12 long turning a quarter turn about z from along x to along
        // y; the cube stands at (3, 3) off its path's start, so the bar's
        // side meets the cube's corner edge at 45 degrees less the half
        // widths.
        MeshMotion bar = Moving(Vector3(), Vector3(), Vector3(12.0f, 0.2f, 0.2f));
        bar.end.rotation = Quaternion(Vector3(0.0f, 0.0f, 1.0f), 1.5707964f);
        // A unit cube standing still with its centre on the 45-degree diagonal.
        const MeshMotion still = Moving(Vector3(3.0f, 3.0f, 0.0f), Vector3(3.0f, 3.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
        const TimeOfImpactResult result = TimeOfImpact(cube, bar, cube, still, context);
        ASSERT_TRUE(result.contact);
        EXPECT_GT(result.time, 0.0f);
        // Halfway through the motion the bar points along the diagonal, straight at the cube's
        // centre (3, 3), so contact must come earlier. A time above 0 means the bar starts clear
        // of the cube.
        EXPECT_LT(result.time, 0.5f);
        ExpectTimeOfImpactContract(cube, bar, cube, still, result, 3000);
    }

    TEST(TimeOfImpact, RandomMotionsOfTheDemoSolidsKeepTheContract)
    {
        const std::uint32_t seed = 6060;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
        MeshDistanceContext context;
        std::size_t contacts = 0;
        std::size_t motions = 0;
        for (const float size : {1.0f, 10.0f})
        {
            for (std::size_t index = 0; index < 20; ++index)
            {
                // Each solid is paired with the one two places later, wrapping around the list, so
                // the 20 motions cycle through the demo solids.
                const Testing::NamedSolid& first = solids[index % solids.size()];
                const Testing::NamedSolid& second = solids[(index + 2) % solids.size()];
                SCOPED_TRACE("seed " + std::to_string(seed) + ", size " + std::to_string(size) + ", motion " +
                             std::to_string(index) + ", " + first.name + "-" + second.name);
                const MeshShape shape(first.triangles);
                // The second shape uses the sphere volume and the first keeps the default, so each
                // motion mixes two kinds of tree.
                const MeshShape other(second.triangles, MeshVolume::Sphere);
                MeshMotion motion;
                motion.start.position = Testing::DrawVector3(engine, coordinate) * (4.0f * size);
                motion.end.position = Testing::DrawVector3(engine, coordinate) * (4.0f * size);
                // Both ends of the first motion have a rotation about a random axis by an angle in
                // (-3, 3).
                motion.start.rotation = Quaternion(Testing::DrawVector3(engine, coordinate), 3.0f * coordinate(engine));
                motion.end.rotation = Quaternion(Testing::DrawVector3(engine, coordinate), 3.0f * coordinate(engine));
                motion.scale = Vector3(size, size, size);
                MeshMotion otherMotion;
                otherMotion.start.position = Testing::DrawVector3(engine, coordinate) * (4.0f * size);
                otherMotion.end.position = Testing::DrawVector3(engine, coordinate) * (4.0f * size);
                otherMotion.end.rotation =
                    Quaternion(Testing::DrawVector3(engine, coordinate), 3.0f * coordinate(engine));
                // The second shape is squashed along its y axis, so the sweep also handles a
                // non-uniform scale.
                otherMotion.scale = Vector3(size, 0.8f * size, size);
                const TimeOfImpactResult result = TimeOfImpact(shape, motion, other, otherMotion, context);
                ++motions;
                contacts += result.contact ? 1 : 0;
                ExpectTimeOfImpactContract(shape, motion, other, otherMotion, result, 400);
            }
        }
        // There are 40 motions, so more than 8 must make contact and at least one must not. This
        // way both branches of the contract are exercised.
        EXPECT_GT(contacts, motions / 5);
        EXPECT_LT(contacts, motions);
    }

    TEST(TimeOfImpact, TouchingAtTheStartIsContactAtZeroAndAStillPairApartHasNone)
    {
        const MeshShape cube(Testing::CubeTriangles());
        MeshDistanceContext context;
        const MeshMotion atOrigin = Moving(Vector3(), Vector3(), Vector3(1.0f, 1.0f, 1.0f));
        // The second cube starts only 0.5 along x from the first, so the two overlap before any
        // motion.
        const MeshMotion overlapping = Moving(Vector3(0.5f, 0.0f, 0.0f), Vector3(5.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
        const TimeOfImpactResult start = TimeOfImpact(cube, atOrigin, cube, overlapping, context);
        ASSERT_TRUE(start.contact);
        // Contact that is already present at the start is reported at exactly 0, with no earlier
        // time tolerance subtracted.
        EXPECT_EQ(start.time, 0.0f);
        EXPECT_TRUE(start.closest.touching);
        const MeshMotion apart = Moving(Vector3(3.0f, 0.0f, 0.0f), Vector3(3.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
        const TimeOfImpactResult none = TimeOfImpact(cube, atOrigin, cube, apart, context);
        EXPECT_FALSE(none.contact);
        // A pair that starts apart and never moves is settled in a single step.
        EXPECT_EQ(none.steps, 1u);
        MeshMotion broken = apart;
        // A NaN in the end position must lead to no contact being reported.
        broken.end.position.x = std::nanf("");
        EXPECT_FALSE(TimeOfImpact(cube, atOrigin, cube, broken, context).contact);
    }

    TEST(TimeOfImpact, AWarmQueryAllocatesNothing)
    {
        const MeshShape sphere(Testing::SphereTriangles(2));
        MeshDistanceContext context;
        const MeshMotion still = Moving(Vector3(), Vector3(), Vector3(10.0f, 10.0f, 10.0f));
        // The passing sphere stays 5 off the axis and is scaled 8 against a still sphere scaled
        // 10, so its path runs through the still one and contact is certain.
        MeshMotion passing = Moving(Vector3(-60.0f, 5.0f, 0.0f), Vector3(60.0f, 5.0f, 0.0f), Vector3(8.0f, 8.0f, 8.0f));
        passing.end.rotation = Quaternion(Vector3(1.0f, 1.0f, 0.0f), 2.0f);
        // The first call warms the context. Only the repeated call, with the same shapes, motions
        // and context, is counted for allocations.
        TimeOfImpactResult result = TimeOfImpact(sphere, still, sphere, passing, context);
        ASSERT_TRUE(result.contact);
        EXPECT_EQ(Testing::AllocationsOf([&] { result = TimeOfImpact(sphere, still, sphere, passing, context); }), 0u);
        EXPECT_TRUE(result.contact);
    }
}
