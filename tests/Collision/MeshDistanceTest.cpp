/*
 * Checks MeshDistance on generated solids and on random triangle soups against a brute force over
 * every triangle pair, at random poses, for several volume pairs and two sizes. It then checks
 * cases with known answers: cubes at a set gap along an axis or a diagonal, cubes whose crossing
 * edges are nearest, the upperBound and allowed-error options, empty shapes and placements that
 * are not finite, and repeated queries that allocate nothing. PlacedCorners and BruteForce give
 * the expected answer, DrawPoses and Sizes give the poses, and ExpectConsistent checks that a
 * result agrees with its own reported triangles and points. Each test keeps one
 * MeshDistanceContext for all of its queries.
 */
#include "Quarn/Collision/MeshDistance.h"

#include "Quarn/Geometry/Detail/TrianglePair.h"
#include "Quarn/Math/Float.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::TriangleList;
        using Corners = std::array<Vector3, 3>;

        // Runs each corner through MultVertex, keeping the input's order and count, so index i of
        // the output is triangle i placed. ExpectConsistent also uses it on a one-triangle list to
        // place a single reported triangle.
        std::vector<Corners> PlacedCorners(const TriangleList& triangles, const Transformation& placement)
        {
            std::vector<Corners> placed;
            for (const Triangle<Vector3>& triangle : triangles)
            {
                placed.push_back({placement.MultVertex(triangle[0]), placement.MultVertex(triangle[1]),
                                  placement.MultVertex(triangle[2])});
            }
            return placed;
        }

        /// The answer of a double loop over every triangle pair, with the
        /// triangles placed as the query places them.
        struct BruteForceDistance
        {
            // Set only when some pair touches; distance is then 0.
            bool touching = false;
            // Stays infinite when either list is empty, because no pair is ever examined.
            double distance = std::numeric_limits<double>::infinity();
        };

        // Examines every pair with no pruning, so it can serve as the reference. It returns at the
        // first touching pair, since no later pair can be nearer than 0.
        BruteForceDistance BruteForce(const TriangleList& triangles, const Transformation& placement,
                                      const TriangleList& others, const Transformation& otherPlacement)
        {
            const std::vector<Corners> placed = PlacedCorners(triangles, placement);
            const std::vector<Corners> otherPlaced = PlacedCorners(others, otherPlacement);
            BruteForceDistance answer;
            for (const Corners& triangle : placed)
            {
                for (const Corners& other : otherPlaced)
                {
                    if (Detail::TrianglesTouch(triangle.data(), other.data()))
                    {
                        answer.touching = true;
                        answer.distance = 0.0;
                        return answer;
                    }
                    const double squared =
                        Detail::ClosestPointsOfTriangles(triangle.data(), other.data()).squaredDistance;
                    // Each pair's squared distance is rooted before the minimum is taken, so the
                    // minimum is a true distance in double.
                    answer.distance = std::min(answer.distance, std::sqrt(squared));
                }
            }
            return answer;
        }

        /// Triangles of sizes 0.05 to 0.5 inside the unit cube about the
        /// origin; every fifth is a sliver and every eleventh a segment.
        TriangleList SliverSoup(std::mt19937& engine, const std::size_t count)
        {
            TriangleList soup;
            for (std::size_t index = 0; index < count; ++index)
            {
                const Vector3 anchor = Testing::DrawVectorIn(engine, -0.5f, 0.5f);
                const float size = Testing::DrawFloat(engine, 0.05f, 0.5f);
                const Vector3 b = anchor + Testing::DrawDirection(engine) * size;
                Vector3 c = anchor + Testing::DrawDirection(engine) * size;
                // The modulo 11 test comes first, so an index divisible by both 11 and 5, such as
                // 0 or 55, gives a segment. That segment's c lies a quarter of the way from anchor
                // to b, so the triangle has zero area.
                if (index % 11 == 0)
                {
                    c = anchor + (b - anchor) * 0.25f;
                }
                else if (index % 5 == 0)
                {
                    // Indices 5, 10, 15 and so on, but not 55, get a sliver: c sits near the
                    // midpoint of anchor to b, pushed 1e-5 aside in a random direction. This
                    // branch draws one more direction from the engine, so every later draw shifts.
                    c = anchor + (b - anchor) * 0.5f + Testing::DrawDirection(engine) * 1e-5f;
                }
                soup.emplace_back(anchor, b, c);
            }
            return soup;
        }

        // The name labels failures; triangles and others are the two meshes that are queried
        // against each other.
        struct Scene
        {
            std::string name;
            TriangleList triangles;
            TriangleList others;
        };

        // Pairs each solid with the one two places ahead, wrapping around, so N solids give N
        // scenes plus the two soup scenes. With one or two solids the wrap makes second equal
        // first.
        std::vector<Scene> Scenes(std::mt19937& engine)
        {
            std::vector<Scene> scenes;
            const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
            for (std::size_t first = 0; first < solids.size(); ++first)
            {
                const std::size_t second = (first + 2) % solids.size();
                scenes.push_back({solids[first].name + "-" + solids[second].name, solids[first].triangles,
                                  solids[second].triangles});
            }
            // The soups are drawn from the caller's engine, so their triangles depend on the seed
            // and on every draw made before them.
            scenes.push_back({"soup-soup", SliverSoup(engine, 60), SliverSoup(engine, 45)});
            scenes.push_back({"soup-sphere2", SliverSoup(engine, 40), Testing::SphereTriangles(2)});
            return scenes;
        }

        /// Two placements of solids of radius about 1 before scaling, their
        /// centres apart by 0.6 to 3 times the sum of their scales: touching
        /// now and then, mostly apart at all distances. Every fifth pose
        /// scales one solid unevenly.
        std::pair<Moveable, Moveable> DrawPoses(std::mt19937& engine, const float minScale, const float maxScale,
                                                const float spread, const int poseIndex)
        {
            Moveable first;
            Moveable second;
            const float scale = Testing::DrawFloat(engine, minScale, maxScale);
            const float otherScale = Testing::DrawFloat(engine, minScale, maxScale);
            const Vector3 centre = Testing::DrawVectorIn(engine, -spread, spread);
            const Vector3 angles = Testing::DrawVectorIn(engine, -3.1f, 3.1f);
            const Vector3 otherAngles = Testing::DrawVectorIn(engine, -3.1f, 3.1f);
            // The gap between centres scales with the sum of the two scales. For example, scales 1
            // and 1 with a draw of 0.6 give 1.2, less than the sum of two radii near 1, so the
            // solids overlap. A draw of 3 gives 6, well apart.
            const float distance = Testing::DrawFloat(engine, 0.6f, 3.0f) * (scale + otherScale);
            first.Translate(centre);
            first.Rotate(angles);
            first.Scale(Vector3(scale, scale, scale));
            second.Translate(centre + Testing::DrawDirection(engine) * distance);
            second.Rotate(otherAngles);
            // Only poses 4, 9, 14 and so on draw a stretch, and only the second solid gets it. The
            // extra draw shifts every later value taken from the engine.
            const float stretchY = poseIndex % 5 == 4 ? Testing::DrawFloat(engine, 0.5f, 1.5f) : 1.0f;
            second.Scale(Vector3(otherScale, otherScale * stretchY, otherScale));
            return {first, second};
        }

        // Centres are drawn in the cube from -spread to spread on each axis, and each solid's
        // scale lies between minScale and maxScale.
        struct Size
        {
            std::string name;
            float minScale;
            float maxScale;
            float spread;
        };

        const std::vector<Size>& Sizes()
        {
            // Unit keeps everything near the origin at scale about 1. Demo uses scales 5 to 15
            // with centres up to 115 out, so float rounding at larger coordinates is tested as
            // well.
            static const std::vector<Size> sizes{{"unit", 0.8f, 1.2f, 1.0f}, {"demo", 5.0f, 15.0f, 115.0f}};
            return sizes;
        }

        const std::vector<std::pair<MeshVolume, MeshVolume>>& VolumePairs()
        {
            // Three pairs of the same volume type and one mixed pair, so a query must handle two
            // different volume types at once.
            static const std::vector<std::pair<MeshVolume, MeshVolume>> pairs{
                {MeshVolume::Sphere, MeshVolume::Sphere},
                {MeshVolume::AxisAlignedBox, MeshVolume::AxisAlignedBox},
                {MeshVolume::OrientedBox, MeshVolume::OrientedBox},
                {MeshVolume::Sphere, MeshVolume::OrientedBox}};
            return pairs;
        }

        /// The result's own claims: its points lie on its triangles and are
        /// its distance apart (up to rounding the points to float at the
        /// configuration's size), and its triangles are that far apart.
        void ExpectConsistent(const MeshDistanceResult& result, const TriangleList& triangles,
                              const Transformation& placement, const TriangleList& others,
                              const Transformation& otherPlacement, const float magnitude)
        {
            // An ASSERT here returns only from this helper; the calling test goes on to its next
            // pose.
            ASSERT_TRUE(result.found);
            ASSERT_LT(result.triangle, triangles.size());
            ASSERT_LT(result.otherTriangle, others.size());
            // Only the two reported triangles are placed again, and their exact closest pair is
            // then recomputed in double.
            const Corners triangle = PlacedCorners({triangles[result.triangle]}, placement)[0];
            const Corners other = PlacedCorners({others[result.otherTriangle]}, otherPlacement)[0];
            const Detail::TriangleClosestPoints pair = Detail::ClosestPointsOfTriangles(triangle.data(), other.data());
            // The allowance grows with the scene's size. For example, magnitude 175 gives 1.75e-4,
            // while unit scenes at magnitude 5.8 get about 5.8e-6.
            const float rounding = 1e-6f * magnitude;
            // Touching points need only lie within the tolerance of each other. A pair that is
            // apart must match these two triangles' exact distance, and the points must be that
            // distance apart.
            if (result.touching)
            {
                EXPECT_EQ(result.distance, 0.0f);
                EXPECT_TRUE(Detail::TrianglesTouch(triangle.data(), other.data()));
                EXPECT_LE(result.point.distanceTo(result.otherPoint), FLOAT_BASE_TOLERANCE + rounding);
            }
            else
            {
                EXPECT_FLOAT_EQ(static_cast<float>(std::sqrt(pair.squaredDistance)), result.distance);
                EXPECT_NEAR(result.point.distanceTo(result.otherPoint), result.distance, rounding);
            }
            // Both points must match the double closest points, rounded to float, within the
            // allowance.
            EXPECT_NEAR(result.point.distanceTo(pair.onFirst.ToFloat()), 0.0f, rounding);
            EXPECT_NEAR(result.otherPoint.distanceTo(pair.onSecond.ToFloat()), 0.0f, rounding);
        }

        Transformation Translation(const float x, const float y, const float z)
        {
            return Transformation::Translation(Vector3(x, y, z));
        }

        // Scales about the origin first and then moves to position, so position becomes the cube's
        // centre.
        Transformation ScaledAt(const float scale, const Vector3& position)
        {
            return Transformation::Translation(position) * Transformation::Scale(Vector3(scale, scale, scale));
        }
    }

    TEST(MeshDistance, AgreesWithABruteForceDoubleLoopOverEveryTrianglePair)
    {
        const std::uint32_t seed = 2029;
        std::mt19937 engine(seed);
        MeshDistanceContext context;
        std::size_t touchingPoses = 0;
        std::size_t poses = 0;
        for (const Scene& scene : Scenes(engine))
        {
            for (const auto& [volume, otherVolume] : VolumePairs())
            {
                const MeshShape shape(scene.triangles, volume);
                const MeshShape other(scene.others, otherVolume);
                for (const Size& size : Sizes())
                {
                    // Twelve poses for each size, volume pair and scene, all drawn from one
                    // engine, so the seed in the trace replays every pose.
                    for (int poseIndex = 0; poseIndex < 12; ++poseIndex)
                    {
                        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + scene.name + ", volumes " +
                                     std::to_string(static_cast<int>(volume)) + "/" +
                                     std::to_string(static_cast<int>(otherVolume)) + ", " + size.name + " size, pose " +
                                     std::to_string(poseIndex));
                        const auto [placement, otherPlacement] =
                            DrawPoses(engine, size.minScale, size.maxScale, size.spread, poseIndex);
                        // The query and the brute force are given the same model transformations,
                        // so they see the same placed triangles.
                        const Transformation& model = placement.CurrentModelTransformation();
                        const Transformation& otherModel = otherPlacement.CurrentModelTransformation();
                        const BruteForceDistance expected = BruteForce(scene.triangles, model, scene.others, otherModel);
                        const MeshDistanceResult result = MeshDistance(shape, model, other, otherModel, context);
                        ++poses;
                        touchingPoses += expected.touching ? 1 : 0;
                        ASSERT_TRUE(result.found);
                        EXPECT_EQ(result.touching, expected.touching);
                        EXPECT_FLOAT_EQ(result.distance, static_cast<float>(expected.distance));
                        // The magnitude is spread plus four times the largest scale: 1 + 4.8 = 5.8
                        // for unit and 115 + 60 = 175 for demo.
                        ExpectConsistent(result, scene.triangles, model, scene.others, otherModel,
                                         size.spread + 4.0f * size.maxScale);
                    }
                }
            }
        }
        // The poses must cover both answers.
        EXPECT_GT(touchingPoses, poses / 20);
        // At most half of the poses may touch, so most poses test the distance path.
        EXPECT_LT(touchingPoses, poses / 2);
    }

    TEST(MeshDistance, UnitCubesAtAKnownGapAlongAnAxisAndAlongTheDiagonal)
    {
        const TriangleList cube = Testing::CubeTriangles();
        MeshDistanceContext context;
        struct Case
        {
            std::string name;
            float scale;
            Vector3 direction;
            float gap;
        };
        const float diagonal = 1.0f / std::sqrt(3.0f);
        const std::vector<Case> cases{
            {"unit, along x", 1.0f, Vector3(1.0f, 0.0f, 0.0f), 0.25f},
            {"unit, along -z, a hair past the tolerance", 1.0f, Vector3(0.0f, 0.0f, -1.0f), 0.0003f},
            {"unit, along the diagonal", 1.0f, Vector3(diagonal, diagonal, diagonal), 0.5f},
            {"demo, along y", 10.0f, Vector3(0.0f, 1.0f, 0.0f), 2.5f},
            {"demo, along the diagonal", 10.0f, Vector3(-diagonal, diagonal, -diagonal), 7.0f},
        };
        for (const MeshVolume volume : {MeshVolume::Sphere, MeshVolume::AxisAlignedBox, MeshVolume::OrientedBox})
        {
            const MeshShape shape(cube, volume);
            for (const Case& known : cases)
            {
                SCOPED_TRACE(known.name + ", volume " + std::to_string(static_cast<int>(volume)));
                // Starting far from the origin makes the coordinates large, so rounding in the
                // placements is tested too.
                const Vector3 start(-40.0f, 20.0f, 60.0f);
                // Along an axis the faces are the gap apart; along the
                // diagonal the nearest corners are, so the centres are the
                // gap plus a corner's distance from the centre twice.
                const bool alongDiagonal = std::fabs(known.direction.x) < 0.9f && std::fabs(known.direction.y) < 0.9f &&
                                           std::fabs(known.direction.z) < 0.9f;
                // For example, unit along x with gap 0.25 gives 1.25 between centres, a half side
                // on each cube plus the gap. Unit along the diagonal with gap 0.5 gives 1.732 +
                // 0.5 = 2.232, since each corner lies 0.866 from its centre.
                const float centreDistance =
                    (alongDiagonal ? std::sqrt(3.0f) : 1.0f) * known.scale + known.gap;
                const Transformation placement = ScaledAt(known.scale, start);
                const Transformation otherPlacement =
                    ScaledAt(known.scale, start + known.direction * centreDistance);
                const MeshDistanceResult result = MeshDistance(shape, placement, shape, otherPlacement, context);
                ASSERT_TRUE(result.found);
                EXPECT_FALSE(result.touching);
                EXPECT_NEAR(result.distance, known.gap, 2e-5f * known.scale);
                // Projecting the separation onto the direction checks which way the points lie
                // apart, not only how far.
                EXPECT_NEAR((result.otherPoint - result.point).dot(known.direction), known.gap, 2e-5f * known.scale);
                if (alongDiagonal)
                {
                    // The first cube's corner that points along the direction, 0.866 times the
                    // scale from its centre.
                    const Vector3 corner = start + known.direction * (0.5f * std::sqrt(3.0f) * known.scale);
                    EXPECT_NEAR(result.point.distanceTo(corner), 0.0f, 2e-5f * known.scale);
                }
            }
            SCOPED_TRACE("within the tolerance and overlapping");
            // An offset of 1 plus half the tolerance leaves the faces half the tolerance apart,
            // which must count as touching. An offset of 0.5 makes the cubes overlap by half their
            // width.
            for (const float offset : {1.0f + 0.5f * FLOAT_BASE_TOLERANCE, 0.5f})
            {
                const MeshDistanceResult result =
                    MeshDistance(shape, Translation(0.0f, 0.0f, 0.0f), shape, Translation(offset, 0.0f, 0.0f), context);
                ASSERT_TRUE(result.found);
                EXPECT_TRUE(result.touching);
                EXPECT_EQ(result.distance, 0.0f);
            }
        }
    }

    // Crossing edges are nearest: the bound on the axis square to both is
    // the distance itself, so a bound that rounded the wrong way, or a pair
    // passed over for it, would lose the answer.
    TEST(MeshDistance, CubesWithCrossingEdgesNearestAreTheGapApart)
    {
        const TriangleList cube = Testing::CubeTriangles();
        MeshDistanceContext context;
        struct Case
        {
            std::string name;
            float scale;
            Vector3 start;
            float gap;
        };
        const std::vector<Case> cases{
            {"unit", 1.0f, Vector3(0.0f, 0.0f, 0.0f), 0.25f},
            {"unit, a hair past the tolerance", 1.0f, Vector3(0.0f, 0.0f, 0.0f), 0.0003f},
            {"demo", 10.0f, Vector3(-40.0f, 20.0f, 60.0f), 2.5f},
            {"demo, a hair apart", 10.0f, Vector3(100.0f, -110.0f, 90.0f), 0.002f},
        };
        // 0.25 PI radians, the eighth turn that the comment below describes.
        const float quarterTurn = 0.25f * PI;
        for (const MeshVolume volume : {MeshVolume::Sphere, MeshVolume::AxisAlignedBox, MeshVolume::OrientedBox})
        {
            const MeshShape shape(cube, volume);
            for (const Case& known : cases)
            {
                SCOPED_TRACE(known.name + ", volume " + std::to_string(static_cast<int>(volume)));
                // Turned an eighth about z, the first cube's edge along z
                // leads along x, half a diagonal from its centre; turned an
                // eighth about y, the other's edge along y leads back
                // towards it, crossing the first's square.
                const float halfDiagonal = std::sqrt(0.5f) * known.scale;
                const Transformation placement = Transformation::Translation(known.start) *
                                                 Transformation::ZRotation(quarterTurn) *
                                                 Transformation::Scale(Vector3(known.scale, known.scale, known.scale));
                // For example, unit with gap 0.25: halfDiagonal is 0.7071, so the other centre
                // lies 1.664 along x, and the two edges are 0.25 apart.
                const Vector3 otherCentre = known.start + Vector3(2.0f * halfDiagonal + known.gap, 0.0f, 0.0f);
                const Transformation otherPlacement =
                    Transformation::Translation(otherCentre) * Transformation::YRotation(quarterTurn) *
                    Transformation::Scale(Vector3(known.scale, known.scale, known.scale));
                const MeshDistanceResult result = MeshDistance(shape, placement, shape, otherPlacement, context);
                ASSERT_TRUE(result.found);
                EXPECT_FALSE(result.touching);
                EXPECT_NEAR(result.distance, known.gap, 2e-5f * known.scale);
                // The first point must lie where the first cube's leading edge crosses the x axis.
                EXPECT_NEAR(result.point.distanceTo(known.start + Vector3(halfDiagonal, 0.0f, 0.0f)), 0.0f,
                            2e-5f * known.scale);
                EXPECT_NEAR(result.otherPoint.distanceTo(otherCentre - Vector3(halfDiagonal, 0.0f, 0.0f)), 0.0f,
                            2e-5f * known.scale);
            }
        }
    }

    TEST(MeshDistance, UpperBoundAndAllowedErrorsKeepTheirPromises)
    {
        const std::uint32_t seed = 77;
        std::mt19937 engine(seed);
        // Each side uses a different volume type, so the options are tested on a mixed pair.
        const MeshShape sphere(Testing::SphereTriangles(2), MeshVolume::OrientedBox);
        const MeshShape icosahedron(Testing::IcosahedronTriangles(), MeshVolume::AxisAlignedBox);
        MeshDistanceContext context;
        for (int poseIndex = 0; poseIndex < 60; ++poseIndex)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", pose " + std::to_string(poseIndex));
            const auto [placement, otherPlacement] = DrawPoses(engine, 5.0f, 15.0f, 115.0f, poseIndex);
            const MeshDistanceResult exact = MeshDistance(sphere, placement, icosahedron, otherPlacement, context);
            ASSERT_TRUE(exact.found);

            MeshDistanceOptions below;
            // With the bound just below the true distance, a pair that is apart must give no
            // result; for example, exact 10 gives a bound of 9.9. A touching pair has distance 0,
            // so its bound is 0 and it must still be found.
            below.upperBound = exact.distance * 0.99f;
            MeshDistanceOptions above;
            // The added 1e-3 keeps the bound positive when the exact distance is 0. With the bound
            // above the answer, the result must equal the exact one bit for bit.
            above.upperBound = exact.distance * 1.01f + 1e-3f;
            const MeshDistanceResult cut = MeshDistance(sphere, placement, icosahedron, otherPlacement, context, below);
            const MeshDistanceResult within =
                MeshDistance(sphere, placement, icosahedron, otherPlacement, context, above);
            EXPECT_EQ(cut.found, exact.touching);
            ASSERT_TRUE(within.found);
            EXPECT_EQ(within.distance, exact.distance);

            MeshDistanceOptions loose;
            loose.absoluteError = 0.5f;
            loose.relativeError = 0.1f;
            const MeshDistanceResult rough = MeshDistance(sphere, placement, icosahedron, otherPlacement, context, loose);
            ASSERT_TRUE(rough.found);
            // A loose answer is still a real pair's distance, so it can never fall below the exact
            // one.
            EXPECT_GE(rough.distance, exact.distance);
            // For example, exact 20 allows up to 22 + 0.5 + 1e-4 = 22.5001.
            EXPECT_LE(rough.distance, exact.distance * 1.1f + 0.5f + 1e-4f);
            EXPECT_NEAR(rough.point.distanceTo(rough.otherPoint), rough.distance, 1e-3f);
        }
    }

    TEST(MeshDistance, NothingIsFoundForEmptyShapesOrPlacementsThatAreNotFinite)
    {
        const MeshShape cube(Testing::CubeTriangles());
        const MeshShape empty(TriangleList{});
        MeshDistanceContext context;
        const Transformation identity;
        Transformation broken;
        // A NaN in one entry of the matrix, and below an infinity in another, each make a
        // placement that is not finite.
        broken(0, 3) = std::numeric_limits<float>::quiet_NaN();
        Transformation infinite;
        infinite(1, 1) = std::numeric_limits<float>::infinity();
        EXPECT_FALSE(MeshDistance(cube, identity, empty, identity, context).found);
        EXPECT_FALSE(MeshDistance(empty, identity, cube, identity, context).found);
        EXPECT_FALSE(MeshDistance(cube, broken, cube, identity, context).found);
        EXPECT_FALSE(MeshDistance(cube, identity, cube, infinite, context).found);
        // The same cube at a finite, separate placement is found, so the failures above come from
        // emptiness or non-finite input.
        EXPECT_TRUE(MeshDistance(cube, identity, cube, Translation(5.0f, 0.0f, 0.0f), context).found);
    }

    TEST(MeshDistance, RepeatedQueriesAllocateNothingOnceTheContextHasGrown)
    {
        const TriangleList sphere = Testing::SphereTriangles(3);
        const MeshShape shape(sphere, MeshVolume::OrientedBox);
        const MeshShape other(sphere, MeshVolume::Sphere);
        Moveable placement;
        placement.Scale(Vector3(10.0f, 10.0f, 10.0f));
        Moveable otherPlacement;
        otherPlacement.Scale(Vector3(8.0f, 8.0f, 8.0f));
        otherPlacement.Translate(Vector3(25.0f, 3.0f, 0.0f));
        MeshDistanceContext context;
        float total = 0.0f;
        // Each round turns the second placement again, so every query sees a new pose rather than
        // repeating the last one.
        auto queries = [&] {
            for (int round = 0; round < 10; ++round)
            {
                otherPlacement.Rotate(Vector3(0.1f, 0.05f, 0.0f));
                total += MeshDistance(shape, placement, other, otherPlacement, context).distance;
            }
        };
        // The first run lets the context grow to what these queries need; only the second run's
        // allocations are counted.
        queries();
        EXPECT_EQ(Testing::AllocationsOf(queries), 0U);
        // The sum of distances shows the queries ran and reported spheres that were apart.
        EXPECT_GT(total, 0.0f);
    }
}
