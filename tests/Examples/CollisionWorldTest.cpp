/*
 * Tests CollisionWorld through SimulatedRun, a seeded world with its own clock. The tests cover
 * the starting population of solids, the solid count and box size as parameters, and the wall
 * response. They also check that runs agree bit for bit across equal seeds, a recorded state and
 * any thread count, and that warm steps allocate nothing. HashOf and TotalResponses summarise a
 * world so that two runs can be compared. One test spells out a frame by hand: MoveSolids,
 * advancing now by FRAME_DURATION, FindCollisions, then ResolveCollisions. This lets it compare
 * the worlds right after the move.
 */
#include "Examples/CollisionWorld.h"
#include "Examples/SeededRun.h"

#include "Quarn/Math/Color.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>

namespace Quarn::Examples
{
    namespace
    {
        // Exact float comparison of all four channels.
        bool SameColor(const Color& a, const Color& b)
        {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }

        // A solid's colour must be one of red, yellow or blue.
        bool IsPaletteColor(const Color& color)
        {
            return SameColor(color, Color::Red()) || SameColor(color, Color::Yellow()) ||
                   SameColor(color, Color::Blue());
        }
    }

    TEST(CollisionWorld, StartsWithTwentySolidsOfEachShapeInsideTheBox)
    {
        const std::uint32_t seed = 20261216;
        SCOPED_TRACE(seed);
        SimulatedRun run(seed);
        const auto& solids = run.world.GetSolids();
        // Twenty solids for each of five face counts make 100, as the map below checks.
        ASSERT_EQ(solids.size(), CollisionWorld::NUMBER_OF_SOLIDS);

        // Face counts of the cube, icosahedron, octahedron and the spheres
        // subdivided once and twice.
        std::map<std::size_t, int> solidsPerFaceCount;
        for (const CollidableMesh& solid : solids)
        {
            // Solids are grouped by face count, one count per shape.
            ++solidsPerFaceCount[solid.faces.size()];
            const MotionProperties& motion = solid.GetMotion();
            // Starting ranges are half-open: speed [10, 20), angular speed [1, 3), scale [5, 15),
            // and each centre coordinate [-125, 125), the demo's half size 130 less 5.
            EXPECT_GE(motion.speed, 10.0f);
            EXPECT_LT(motion.speed, 20.0f);
            EXPECT_GE(motion.angularSpeed, 1.0f);
            EXPECT_LT(motion.angularSpeed, 3.0f);
            EXPECT_NEAR(motion.direction.norm(), 1.0f, 1e-4F);
            const Vector3& scale = solid.CurrentScale();
            // One uniform scale per solid, with x, y and z exactly equal.
            EXPECT_EQ(scale.x, scale.y);
            EXPECT_EQ(scale.x, scale.z);
            EXPECT_GE(scale.x, 5.0f);
            EXPECT_LT(scale.x, 15.0f);
            for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
            {
                EXPECT_GE(solid.Position()[axis], -125.0f);
                EXPECT_LT(solid.Position()[axis], 125.0f);
            }
            ASSERT_EQ(solid.colors.size(), 1U);
            EXPECT_TRUE(IsPaletteColor(solid.colors[0]));
            // Only positions and colours are enabled as vertex data.
            EXPECT_FALSE(solid.useNormals || solid.useTextureCoordinates);
            EXPECT_TRUE(solid.usePositions && solid.useColors);
            ASSERT_NE(solid.GetBoundingVolumeHierarchy(), nullptr);
        }
        EXPECT_EQ(solidsPerFaceCount, (std::map<std::size_t, int>{{8, 20}, {12, 20}, {20, 20}, {32, 20}, {128, 20}}));
        // The hierarchies of solids 0 and 5 are distinct objects, compared by pointer.
        EXPECT_NE(solids[0].GetBoundingVolumeHierarchy(), solids[5].GetBoundingVolumeHierarchy());
    }

    // The number of solids and the box are the world's to choose: a small
    // world, the demo's, and a thousand solids at the demo's density (ten
    // times the volume). The defaults are the demo's values.
    TEST(CollisionWorld, NumberOfSolidsAndBoxSizeAreParameters)
    {
        struct Case
        {
            std::size_t numberOfSolids;
            float boxHalfSize;
            int frames;
        };
        // Seven solids in ±40 for 600 frames, the demo's 100 in ±130 for 120, and 1000 in ±280 for
        // 30. Since 280³ / 130³ = 21,952,000 / 2,197,000 ≈ 9.99, ten times the solids get ten
        // times the volume.
        const Case cases[] = {{7, 40.0f, 600}, {100, 130.0f, 120}, {1000, 280.0f, 30}};
        const std::uint32_t seed = 4711;
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(std::to_string(testCase.numberOfSolids) + " solids in +-" +
                         std::to_string(testCase.boxHalfSize) + ", seed " + std::to_string(seed));
            SimulatedRun run(seed, testCase.numberOfSolids, testCase.boxHalfSize);
            const CollisionWorld& world = run.world;
            ASSERT_EQ(world.GetSolids().size(), testCase.numberOfSolids);
            EXPECT_EQ(world.GetBoxHalfSize(), testCase.boxHalfSize);
            std::map<std::size_t, std::size_t> solidsPerFaceCount;
            // Every starting centre keeps 5 clear of each wall: -startLimit ≤ coordinate <
            // startLimit.
            const float startLimit = testCase.boxHalfSize - 5.0f;
            for (const CollidableMesh& solid : world.GetSolids())
            {
                ++solidsPerFaceCount[solid.faces.size()];
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    EXPECT_GE(solid.Position()[axis], -startLimit);
                    EXPECT_LT(solid.Position()[axis], startLimit);
                }
            }
            // The five shapes in turn.
            for (const auto& [faceCount, count] : solidsPerFaceCount)
            {
                // Shapes are shared out evenly. With 7 solids, 7 / 5 = 1, so each face count has
                // one or two solids; with 1000, each must have 200 or 201.
                EXPECT_GE(count, testCase.numberOfSolids / 5) << faceCount << " faces";
                EXPECT_LE(count, testCase.numberOfSolids / 5 + 1) << faceCount << " faces";
            }
            // Every case here has at least five solids, so all five face counts must appear.
            EXPECT_EQ(solidsPerFaceCount.size(), std::min<std::size_t>(5, testCase.numberOfSolids));

            for (int frame = 0; frame < testCase.frames; ++frame)
            {
                run.Step();
                for (const CollidableMesh& solid : world.GetSolids())
                {
                    const Vector3 centre = solid.Position();
                    // Each centre stays strictly inside the box on all three axes after every
                    // step, not only at the end.
                    ASSERT_TRUE(std::fabs(centre.x) < testCase.boxHalfSize &&
                                std::fabs(centre.y) < testCase.boxHalfSize &&
                                std::fabs(centre.z) < testCase.boxHalfSize)
                        << "frame " << frame << ": centre " << Testing::Describe(centre);
                }
            }
            // The solids meet each other as well as the walls.
            EXPECT_GT(TotalResponses(world), 0U);
        }
        // The default run and one given 100 solids and 130 explicitly hash alike at the start and
        // again after 60 steps, which shows those values are the defaults.
        SimulatedRun demo(seed);
        SimulatedRun explicitDemo(seed, 100, 130.0f);
        EXPECT_EQ(HashOf(demo.world), HashOf(explicitDemo.world));
        for (int frame = 0; frame < 60; ++frame)
        {
            demo.Step();
            explicitDemo.Step();
        }
        EXPECT_EQ(HashOf(demo.world), HashOf(explicitDemo.world));
    }

    TEST(CollisionWorld, CentreReachingAWallTurnsBeforeItMoves)
    {
        SimulatedRun run(7);
        CollidableMesh& solid = run.world.GetSolids()[0];
        // Translate takes an offset, so subtracting the current position puts the centre exactly
        // at (129, 0, 0), 1 inside the wall at 130.
        solid.Translate(Vector3(129.0f, 0.0f, 0.0f) - solid.Position());
        solid.GetMotion().direction = Vector3(1.0f, 0.0f, 0.0f);
        solid.GetMotion().speed = 15.0f;
        run.world.MoveSolids(0.1);
        // A 0.1 s step at speed 15 asks for 1.5 along x. Since 129 + 1.5 = 130.5 would pass the
        // wall, the direction flips first and the move lands at 129 - 1.5 = 127.5.
        EXPECT_NEAR(solid.Position().x, 127.5f, 1e-4F);
        EXPECT_EQ(solid.GetMotion().direction.x, -1.0f);
    }

    TEST(CollisionWorld, MovingTheSolidsAllocatesNothing)
    {
        SimulatedRun run(5);
        // One step first, so whatever a step grows has grown before 60 bare MoveSolids calls are
        // measured.
        run.Step();
        EXPECT_EQ(Testing::AllocationsOf([&run] {
                      for (int frame = 0; frame < 60; ++frame)
                      {
                          run.world.MoveSolids(SimulatedRun::FRAME_TIME);
                      }
                  }),
                  0U);
    }

    TEST(CollisionWorld, TenMinutesOfFramesStayFiniteInsideTheBoxWithSpeedsInRange)
    {
        const std::uint32_t seed = 1234567;
        SCOPED_TRACE(seed);
        // Ten minutes of demo time; in a Debug build a frame takes about a
        // millisecond.
        const int frames = 36'000;
        SimulatedRun run(seed);
        // Each bound starts at the far end of [10, 20], so the first speed seen replaces it.
        float slowest = 20.0f;
        float fastest = 10.0f;
        for (int frame = 0; frame < frames; ++frame)
        {
            run.Step();
            // The response clamps every outgoing speed into the incoming
            // range widened by 0.0001, so each response can widen the range
            // of all speeds (and of all angular speeds) by at most that much.
            const float slack = 0.0001f * static_cast<float>(TotalResponses(run.world) + 1);
            for (const CollidableMesh& solid : run.world.GetSolids())
            {
                const MotionProperties& motion = solid.GetMotion();
                const Vector3 centre = solid.Position();
                const bool sound =
                    centre.isFinite() && motion.direction.isFinite() && motion.rotationAxis.isFinite() &&
                    std::isfinite(motion.speed) && std::isfinite(motion.angularSpeed) &&
                    std::fabs(centre.x) < 130.0f && std::fabs(centre.y) < 130.0f && std::fabs(centre.z) < 130.0f &&
                    motion.speed >= 10.0f - slack && motion.speed <= 20.0f + slack &&
                    motion.angularSpeed >= 1.0f - slack && motion.angularSpeed <= 3.0f + slack &&
                    std::fabs(motion.direction.norm() - 1.0f) <= 1e-4F;
                ASSERT_TRUE(sound) << "frame " << frame << ": centre " << Testing::Describe(centre) << ", direction "
                                   << Testing::Describe(motion.direction) << ", speed " << motion.speed
                                   << ", angular speed " << motion.angularSpeed << ", slack " << slack;
                slowest = std::min(slowest, motion.speed);
                fastest = std::max(fastest, motion.speed);
            }
        }
        const std::uint64_t responses = TotalResponses(run.world);
        // The response count and the observed speed range are printed; only the count is asserted.
        std::cout << "responses over " << frames << " frames: " << responses << ", speeds within ["
                  << Testing::Describe(slowest) << ", " << Testing::Describe(fastest) << "]\n";
        // More than 1000 responses show that collisions happened often enough to test the slack.
        EXPECT_GT(responses, 1000U);
    }

    TEST(CollisionWorld, RunsWithTheSameSeedEndInTheSameState)
    {
        const std::uint32_t seed = 99;
        SCOPED_TRACE(seed);
        SimulatedRun run(seed);
        SimulatedRun twin(seed);
        for (int frame = 0; frame < 3'600; ++frame)
        {
            run.Step();
            twin.Step();
        }
        // At least one response means the comparison covers collision handling, not only free
        // flight.
        ASSERT_GT(TotalResponses(run.world), 0U);
        EXPECT_EQ(HashOf(run.world), HashOf(twin.world));
    }

    TEST(CollisionWorld, SeededRunMatchesTheRecordedState)
    {
        // Recorded from the demo's world; a change to the narrow phase that
        // keeps its answers and its choice of contact leaves both alone, and
        // so does the number of threads it runs on.
        const std::uint32_t seed = 20261216;
        // One, two and four threads must all reach the same recorded response count and hash after
        // 3,000 steps.
        for (const std::size_t threads : {1, 2, 4})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads");
            SimulatedRun run(seed);
            // The count is set before the first step and read back to confirm it took.
            run.world.SetThreadCount(threads);
            ASSERT_EQ(run.world.GetThreadCount(), threads);
            for (int frame = 0; frame < 3'000; ++frame)
            {
                run.Step();
            }
            EXPECT_EQ(TotalResponses(run.world), 1011U);
            EXPECT_EQ(HashOf(run.world), 10492867470637133927ULL);
        }
    }

    // A thousand solids at the demo's density meet often enough that every
    // frame has many pairs to share among the threads: the run ends in the
    // very state of the run on one thread, also when the thread count
    // changes on the way.
    TEST(CollisionWorld, AThousandSolidsEndAlikeOnOneAndOnSeveralThreads)
    {
        const std::uint32_t seed = 31337;
        const int frames = 90;
        // Each run starts on threadsBefore and switches to threadsAfter between two steps, at
        // frame 45 of 90.
        const auto run = [seed, frames](const std::size_t threadsBefore, const std::size_t threadsAfter) {
            SimulatedRun simulated(seed, 1000, 280.0f);
            simulated.world.SetThreadCount(threadsBefore);
            for (int frame = 0; frame < frames; ++frame)
            {
                if (frame == frames / 2)
                {
                    simulated.world.SetThreadCount(threadsAfter);
                }
                simulated.Step();
            }
            return std::make_pair(TotalResponses(simulated.world), HashOf(simulated.world));
        };
        // One thread throughout is the reference; more than 20 responses show there was collision
        // work to share.
        const auto [responses, hash] = run(1, 1);
        ASSERT_GT(responses, 20U);
        const struct
        {
            std::size_t threadsBefore;
            std::size_t threadsAfter;
        } cases[] = {{2, 2}, {4, 4}, {1, 2}, {2, 1}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(c.threadsBefore) + " then " +
                         std::to_string(c.threadsAfter) + " threads");
            const auto [theirResponses, theirHash] = run(c.threadsBefore, c.threadsAfter);
            EXPECT_EQ(theirResponses, responses);
            EXPECT_EQ(theirHash, hash);
        }
    }

    // The solids move on the workers: frame by frame, in a crowded box
    // whose walls turn many of them, every solid's placement, broad extent
    // and motion on two and four threads are those on one, bit for bit.
    TEST(CollisionWorld, SolidsMoveOnSeveralThreadsExactlyAsOnOne)
    {
        const std::uint32_t seed = 4711;
        const std::size_t solids = 1000;
        // A 110 box is much smaller than the 280 of the demo's density, so many of the 1000 solids
        // meet the walls each frame.
        const float boxHalfSize = 110.0f;
        // memcmp compares float bits, so 0.0 against -0.0, which == calls equal, counts as a
        // difference.
        const auto sameBits = [](const Vector3& a, const Vector3& b) {
            return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
                   std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
        };
        for (const std::size_t threads : {2, 4})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads");
            SimulatedRun several(seed, solids, boxHalfSize);
            several.world.SetThreadCount(threads);
            SimulatedRun reference(seed, solids, boxHalfSize);
            reference.world.SetThreadCount(1);
            std::size_t wallTurns = 0;
            for (int frame = 0; frame < 60; ++frame)
            {
                // The reference's directions before its move, so that axis flips made during
                // MoveSolids can be counted.
                std::vector<Vector3> directionsBefore;
                for (const CollidableMesh& solid : reference.world.GetSolids())
                {
                    directionsBefore.push_back(solid.GetMotion().direction);
                }
                reference.world.MoveSolids(SimulatedRun::FRAME_TIME);
                several.world.MoveSolids(SimulatedRun::FRAME_TIME);
                const auto& expected = reference.world.GetSolids();
                const auto& moved = several.world.GetSolids();
                for (std::size_t i = 0; i < expected.size(); ++i)
                {
                    // Rotation elements are compared with ==, not bit by bit like the vectors.
                    const auto& rotation = moved[i].CurrentRotation().GetElements();
                    const auto& expectedRotation = expected[i].CurrentRotation().GetElements();
                    const bool same =
                        sameBits(moved[i].Position(), expected[i].Position()) &&
                        sameBits(moved[i].GetBroadCollisionExtentMin(), expected[i].GetBroadCollisionExtentMin()) &&
                        sameBits(moved[i].GetBroadCollisionExtentMax(), expected[i].GetBroadCollisionExtentMax()) &&
                        sameBits(moved[i].GetMotion().direction, expected[i].GetMotion().direction) &&
                        std::equal(rotation.begin(), rotation.end(), expectedRotation.begin());
                    ASSERT_TRUE(same) << "frame " << frame << ", solid " << i;
                    for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                    {
                        // Each axis whose direction component changed during MoveSolids counts as
                        // one turn.
                        wallTurns += directionsBefore[i][axis] != expected[i].GetMotion().direction[axis] ? 1 : 0;
                    }
                }
                // Both clocks advance by FRAME_DURATION before collisions are found and resolved,
                // so the next move starts from matching states.
                reference.now += SimulatedRun::FRAME_DURATION;
                several.now += SimulatedRun::FRAME_DURATION;
                reference.world.FindCollisions();
                several.world.FindCollisions();
                reference.world.ResolveCollisions();
                several.world.ResolveCollisions();
            }
            // More than 50 turns show the walls acted and more than 20 responses show solids met;
            // both worlds must still end with equal counts and hashes.
            EXPECT_GT(wallTurns, 50U);
            EXPECT_GT(TotalResponses(reference.world), 20U);
            EXPECT_EQ(TotalResponses(several.world), TotalResponses(reference.world));
            EXPECT_EQ(HashOf(several.world), HashOf(reference.world));
        }
    }

    TEST(CollisionWorld, ThreadCountIsAtLeastOne)
    {
        // The default count is at least one, and a freshly built world starts with it.
        EXPECT_GE(CollisionWorld::DefaultThreadCount(), 1U);
        SimulatedRun run(3, 10, 50.0f);
        EXPECT_EQ(run.world.GetThreadCount(), CollisionWorld::DefaultThreadCount());
        for (const std::size_t threads : {3, 1, 0, 2})
        {
            run.world.SetThreadCount(threads);
            // Zero is raised to one, and every other count is kept as given, whatever came before.
            EXPECT_EQ(run.world.GetThreadCount(), std::max<std::size_t>(threads, 1));
        }
    }

    // Once every buffer has grown to the largest frame so far, a step
    // allocates nothing, on one thread and on several.
    TEST(CollisionWorld, StepsAllocateNothingOnceWarm)
    {
        const std::uint32_t seed = 20261216;
        for (const std::size_t threads : {1, 2})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads");
            SimulatedRun run(seed);
            run.world.SetThreadCount(threads);
            // 600 steps warm the world, so every buffer has grown to the largest frame so far.
            for (int frame = 0; frame < 600; ++frame)
            {
                run.Step();
            }
            const std::uint64_t responsesBefore = TotalResponses(run.world);
            EXPECT_EQ(Testing::AllocationsOf([&run] {
                          for (int frame = 0; frame < 600; ++frame)
                          {
                              run.Step();
                          }
                      }),
                      0U);
            // More responses after the measured steps than before, so collision resolution ran
            // inside the window that allocated nothing.
            EXPECT_GT(TotalResponses(run.world), responsesBefore);
        }
    }
}
