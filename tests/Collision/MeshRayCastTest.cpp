/*
 * Checks the mesh ray queries (first, any, all and batched first hit) against a brute-force
 * reference that runs Detail::RayHitsTriangle on every triangle, each placed as the query places
 * it. BruteForceHits collects the reference hits in index order, and BruteForceFirst applies the
 * tie rule to them. ExpectFirstHitAsBruteForce compares one ray's first hit against that
 * reference. Seeded engines draw the solids, poses and rays, and each case is labelled by
 * SCOPED_TRACE so it can be replayed. Further tests cover grazing rays at the tolerance, far
 * origins, wide ties, degenerate input, batch allocation, awkward trees, re-prepared placements,
 * the quick verdict and re-entrant collectors.
 */
#include "Quarn/Collision/MeshRayCast.h"

#include "Quarn/Collision/Detail/RayTriangle.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Moveable.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::TriangleList;
        using Detail::DoubleVector3;

        // A reference hit: the index into the unplaced triangle list, which is the number the
        // query reports, and the distance along the unit direction in double.
        struct Hit
        {
            std::uint32_t triangle;
            double distance;
        };

        /// Every triangle the ray hits, by the per-triangle rule, with the
        /// triangles placed as the query places them.
        std::vector<Hit> BruteForceHits(const TriangleList& triangles, const Transformation& placement,
                                        const MeshRay& ray)
        {
            // The length is taken in double, and the unit direction is passed on, so reference
            // distances are in world units, comparable with ray.maxDistance and with the query's
            // distance.
            const DoubleVector3 direction(ray.direction);
            const double length = std::sqrt(SquaredNorm(direction));
            std::vector<Hit> hits;
            for (std::uint32_t index = 0; index < triangles.size(); ++index)
            {
                // Each corner is moved into world space before the test, so the reference sees
                // exactly the placed geometry, including non-uniform stretch and rotation.
                const std::array<Vector3, 3> corners{placement.MultVertex(triangles[index][0]),
                                                     placement.MultVertex(triangles[index][1]),
                                                     placement.MultVertex(triangles[index][2])};
                double distance = 0.0;
                if (Detail::RayHitsTriangle(DoubleVector3(ray.origin), (1.0 / length) * direction, ray.maxDistance,
                                            corners.data(), distance))
                {
                    // Hits are pushed in ascending triangle order, so callers can treat the list
                    // as already sorted by index (the comparison with the sorted query list
                    // depends on this).
                    hits.push_back({index, distance});
                }
            }
            return hits;
        }

        /// The first hit as the rule states it: the nearest, and among the
        /// hits within the tolerance of it the lowest-numbered triangle.
        bool BruteForceFirst(const std::vector<Hit>& hits, Hit& first)
        {
            // With no hits, the function returns false and leaves first untouched, so callers read
            // first only when it returns true.
            if (hits.empty())
            {
                return false;
            }
            double nearest = std::numeric_limits<double>::infinity();
            for (const Hit& hit : hits)
            {
                nearest = std::min(nearest, hit.distance);
            }
            // Starting at the largest index means any qualifying hit replaces it, and the nearest
            // hit always qualifies, so first is always set. For example, hits {7, 1.0}, {3, 1.0 +
            // tol/2} and {2, 1.0 + 2 tol} give nearest 1.0; 7 and 3 qualify, so first is {3, 1.0 +
            // tol/2}, carrying its own distance rather than the nearest.
            first.triangle = std::numeric_limits<std::uint32_t>::max();
            for (const Hit& hit : hits)
            {
                if (hit.distance <= nearest + FLOAT_BASE_TOLERANCE && hit.triangle < first.triangle)
                {
                    first = hit;
                }
            }
            return true;
        }

        // Collector that keeps each delivered hit and returns true every time, so the full list
        // can be checked against the reference.
        class HitList final : public MeshRayHitCollector
        {
        public:
            bool AddHit(const MeshRayHit& hit) override
            {
                hits.push_back(hit);
                return true;
            }
            std::vector<MeshRayHit> hits;
        };

        // Random triangles with an anchor in [-0.5, 0.5]³ and the other corners within 0.3 of it
        // per axis. Every eleventh triangle (index 0, 11, 22, …) is flat, with c a quarter of the
        // way from anchor to b. Other multiples of five are slivers, with c at the midpoint
        // jittered by up to 1e-5. Index 55 takes the flat branch because it is tested first.
        TriangleList SliverSoup(std::mt19937& engine, const std::size_t count)
        {
            TriangleList soup;
            for (std::size_t index = 0; index < count; ++index)
            {
                const Vector3 anchor = Testing::DrawVectorIn(engine, -0.5f, 0.5f);
                const Vector3 b = anchor + Testing::DrawVectorIn(engine, -0.3f, 0.3f);
                Vector3 c = anchor + Testing::DrawVectorIn(engine, -0.3f, 0.3f);
                if (index % 11 == 0)
                {
                    c = anchor + (b - anchor) * 0.25f;
                }
                else if (index % 5 == 0)
                {
                    c = anchor + (b - anchor) * 0.5f + Testing::DrawVectorIn(engine, -1e-5f, 1e-5f);
                }
                soup.emplace_back(anchor, b, c);
            }
            return soup;
        }

        /// A ray from outside the solid's placed sphere toward a target: a
        /// random point inside, a placed corner, or a placed edge's midpoint,
        /// so that hits, misses and shared features all come up.
        MeshRay DrawRay(std::mt19937& engine, const TriangleList& triangles, const Transformation& placement,
                        const float size, const int rayIndex)
        {
            // A stride of 7 through the list spreads successive rays over different triangles
            // instead of neighbouring ones.
            const Triangle<Vector3>& triangle = triangles[static_cast<std::size_t>(rayIndex * 7) % triangles.size()];
            Vector3 target;
            // Index mod 4 picks the target. 0 aims at a corner and 1 at the midpoint of the edge
            // from corner 1 to corner 2. 2 and 3 both fall to default, so half the rays aim at a
            // random model point in [-1, 1]³.
            switch (rayIndex % 4)
            {
            case 0:
                target = placement.MultVertex(triangle[0]);
                break;
            case 1:
                target = placement.MultVertex((triangle[1] + triangle[2]) * 0.5f);
                break;
            default:
                target = placement.MultVertex(Testing::DrawVectorIn(engine, -1.0f, 1.0f));
                break;
            }
            // The origin lies up to 3·size per axis from the target. The direction is target minus
            // origin, not unit length, so the query's own normalisation is exercised.
            const Vector3 origin = target + Testing::DrawVectorIn(engine, -3.0f * size, 3.0f * size);
            // Every third ray is unbounded. The others stop between half and twice the distance to
            // the target, so some end before the triangle they aim at. For example, a target 4
            // away with a draw of 0.6 gives a limit of 2.4.
            const float maxDistance = rayIndex % 3 == 0
                                          ? std::numeric_limits<float>::infinity()
                                          : origin.distanceTo(target) * Testing::DrawFloat(engine, 0.5f, 2.0f);
            return {origin, target - origin, maxDistance};
        }
    }

    TEST(MeshRayCast, FirstAnyAndAllHitsAgreeWithEveryTriangleTestedByTheSameRule)
    {
        const std::uint32_t seed = 5150;
        std::mt19937 engine(seed);
        // The generated solids plus an 80-triangle sliver soup, which adds flat and near-flat
        // triangles.
        std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
        solids.push_back({"soup", SliverSoup(engine, 80)});
        std::size_t hitRays = 0;
        std::size_t rays = 0;
        for (const Testing::NamedSolid& solid : solids)
        {
            // Each bounding-volume kind builds its own tree over the same triangles, and every
            // kind must give the reference's answers.
            for (const MeshVolume volume : {MeshVolume::Sphere, MeshVolume::AxisAlignedBox, MeshVolume::OrientedBox})
            {
                const MeshShape shape(solid.triangles, volume);
                for (const float size : {1.0f, 10.0f})
                {
                    for (int poseIndex = 0; poseIndex < 4; ++poseIndex)
                    {
                        Moveable pose;
                        pose.Translate(Testing::DrawVectorIn(engine, -11.5f * size, 11.5f * size));
                        pose.Rotate(Testing::DrawVectorIn(engine, -3.1f, 3.1f));
                        // The fourth pose stretches y by 1.4, a non-uniform scale under which
                        // placed distances are not a single multiple of model distances.
                        const float stretchY = poseIndex == 3 ? 1.4f : 1.0f;
                        pose.Scale(Vector3(size, size * stretchY, size));
                        // Held by reference from pose, which stays alive and unmoved through all
                        // 24 rays of this pose.
                        const Transformation& placement = pose.CurrentModelTransformation();
                        for (int rayIndex = 0; rayIndex < 24; ++rayIndex)
                        {
                            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + solid.name + ", volume " +
                                         std::to_string(static_cast<int>(volume)) + ", size " + std::to_string(size) +
                                         ", pose " + std::to_string(poseIndex) + ", ray " + std::to_string(rayIndex));
                            const MeshRay ray = DrawRay(engine, solid.triangles, placement, size, rayIndex);
                            const std::vector<Hit> expected = BruteForceHits(solid.triangles, placement, ray);
                            // Value-initialised; read only when the reference reports a hit.
                            Hit first{};
                            const bool expectHit = BruteForceFirst(expected, first);
                            ++rays;
                            hitRays += expectHit ? 1 : 0;

                            const MeshRayHit hit = CastRayFirst(shape, placement, ray);
                            // ASSERT ends the test on a hit/miss mismatch, so later checks never
                            // compare fields of a hit the reference lacks.
                            ASSERT_EQ(hit.hit, expectHit);
                            EXPECT_EQ(CastRayAny(shape, placement, ray).hit, expectHit);
                            HitList all;
                            // The count returned must match the reference. The triangle sets are
                            // then compared after sorting, since this test fixes no delivery order
                            // for the collector.
                            EXPECT_EQ(CastRayAll(shape, placement, ray, all), expected.size());
                            std::vector<std::uint32_t> found;
                            for (const MeshRayHit& each : all.hits)
                            {
                                found.push_back(each.triangle);
                            }
                            std::sort(found.begin(), found.end());
                            std::vector<std::uint32_t> wanted;
                            for (const Hit& each : expected)
                            {
                                wanted.push_back(each.triangle);
                            }
                            EXPECT_EQ(found, wanted);
                            if (!expectHit)
                            {
                                continue;
                            }
                            // Tie-break and distance, where the expected distance is the chosen
                            // triangle's own, rounded to float.
                            EXPECT_EQ(hit.triangle, first.triangle);
                            EXPECT_FLOAT_EQ(hit.distance, static_cast<float>(first.distance));
                            const Vector3 unit = ray.direction.normVector();
                            // The reported point must lie on the ray at the reported distance. The
                            // allowance grows with size: 1e-5 at unit size, 1e-4 at size 10.
                            EXPECT_LE(hit.point.distanceTo(ray.origin + unit * hit.distance), 1e-5f * size);
                            EXPECT_NEAR(hit.normal.norm(), 1.0f, 1e-5f);
                        }
                    }
                }
            }
        }
        // Over all solids, volumes, sizes and poses, more than a quarter of the rays and fewer
        // than nine tenths must hit, so the drawn rays cover both outcomes.
        EXPECT_GT(hitRays, rays / 4);
        EXPECT_LT(hitRays, rays - rays / 10);
    }

    namespace
    {
        // Adds one to hitRays when the reference hits. The ASSERT inside this void helper returns
        // only from the helper, so the caller's loop carries on to its next ray.
        void ExpectFirstHitAsBruteForce(const MeshShape& shape, const TriangleList& triangles,
                                        const Transformation& placement, const MeshRay& ray, std::size_t& hitRays)
        {
            Hit first{};
            const bool expectHit = BruteForceFirst(BruteForceHits(triangles, placement, ray), first);
            hitRays += expectHit ? 1 : 0;
            const MeshRayHit hit = CastRayFirst(shape, placement, ray);
            ASSERT_EQ(hit.hit, expectHit);
            if (expectHit)
            {
                EXPECT_EQ(hit.triangle, first.triangle);
                EXPECT_FLOAT_EQ(hit.distance, static_cast<float>(first.distance));
            }
        }

        // Rays along the world axes past the corner farthest out on each
        // side of each axis, beside it by a little less or more than the
        // tolerance, starting near or far away: the solid lies on the other
        // side of that corner, so the ray passes it at exactly that offset.
        std::vector<MeshRay> RaysBesideOutermostCorners(const std::vector<Vector3>& corners, const float size)
        {
            // All offsets below are fractions of this base tolerance.
            const float tolerance = FLOAT_BASE_TOLERANCE;
            std::vector<MeshRay> rays;
            for (const Vector3::Coordinate outward : {Vector3::X, Vector3::Y, Vector3::Z})
            {
                for (const float side : {-1.0f, 1.0f})
                {
                    // Scaling by side turns the comparison into "farthest out on this side": side
                    // −1 picks the smallest coordinate, and side +1 the largest. On a tie, the
                    // first such corner in the list is kept.
                    const Vector3 corner =
                        *std::max_element(corners.begin(), corners.end(), [&](const Vector3& a, const Vector3& b) {
                            return side * a[outward] < side * b[outward];
                        });
                    for (const int step : {1, 2})
                    {
                        for (const float sense : {-1.0f, 1.0f})
                        {
                            // Along a world axis, so that the ray keeps its
                            // offset however far away it starts.
                            Vector3 along;
                            // Steps 1 and 2 select the two axes other than outward, so the ray
                            // runs perpendicular to the outward axis and never drifts in it.
                            along[static_cast<Vector3::Coordinate>((outward + step) % 3)] = sense;
                            for (const float away : {3.0f * size, 1e3f * size, 1e5f})
                            {
                                for (const float beside : {0.5f * tolerance, 0.9f * tolerance, 1.2f * tolerance})
                                {
                                    // The origin is set back by away along the ray's axis and
                                    // pushed outward by beside. The ray therefore passes the
                                    // corner at that offset, just outside the solid. Per placement
                                    // this yields 3 axes × 2 sides × 2 axes × 2 senses × 3
                                    // distances × 3 offsets = 216 rays.
                                    Vector3 origin = corner - along * away;
                                    origin[outward] += side * beside;
                                    rays.push_back({origin, along, std::numeric_limits<float>::infinity()});
                                }
                            }
                        }
                    }
                }
            }
            return rays;
        }
    }

    // The tree's boxes hold the corners exactly and are tested in float,
    // widened by the tolerance and the test's rounding: a ray that passes
    // beside a corner by a little less than the tolerance must still reach
    // that corner's triangles, from near and from far away, whatever the
    // placement turns the ray into in model space.
    TEST(MeshRayCast, RaysGrazingCornersFromNearAndFarFindTheTrianglesThere)
    {
        // The icosahedron's corners give distinct outermost points on every axis side.
        const TriangleList triangles = Testing::IcosahedronTriangles();
        const MeshShape shape(triangles);
        std::size_t hitRays = 0;
        std::size_t rays = 0;
        for (const float size : {1.0f, 10.0f})
        {
            for (const bool turned : {false, true})
            {
                Moveable pose;
                // At size 10 the shift is 120 times larger, (84, −48, 108), so the corners sit far
                // from the origin where float spacing is coarser.
                pose.Translate(Vector3(0.7f, -0.4f, 0.9f) * (size == 1.0f ? 1.0f : 120.0f));
                if (turned)
                {
                    pose.Rotate(Vector3(0.4f, -1.1f, 2.3f));
                }
                pose.Scale(Vector3(size, size, size));
                const Transformation& placement = pose.CurrentModelTransformation();
                std::vector<Vector3> corners;
                for (const Triangle<Vector3>& triangle : triangles)
                {
                    for (std::size_t corner = 0; corner < 3; ++corner)
                    {
                        corners.push_back(placement.MultVertex(triangle[corner]));
                    }
                }
                // 216 rays for each of the four placements, 864 in all.
                for (const MeshRay& ray : RaysBesideOutermostCorners(corners, size))
                {
                    SCOPED_TRACE("size " + std::to_string(size) + ", turned " + std::to_string(turned) + ", ray " +
                                 std::to_string(rays));
                    ExpectFirstHitAsBruteForce(shape, triangles, placement, ray, hitRays);
                    ++rays;
                }
            }
        }
        // Both sides of the tolerance came up.
        EXPECT_GT(hitRays, rays / 2);
        // Two of the three offsets lie inside the tolerance and one outside; these bounds require
        // the hit count to fall between half and four fifths of the rays.
        EXPECT_LT(hitRays, rays - rays / 5);
    }

    // An origin too far out for the float node test to take: the walk then
    // enters every node, and the answer stays the rule's.
    TEST(MeshRayCast, RaysFromFarBeyondTheFloatRangeOfTheNodeTestStillHit)
    {
        // A cube placed far from the origin; the ray aims at a model point on the face plane z = 0
        // side of its centre region.
        const TriangleList cube = Testing::CubeTriangles();
        const MeshShape shape(cube);
        for (const float size : {1.0f, 10.0f})
        {
            SCOPED_TRACE("size " + std::to_string(size));
            Moveable pose;
            pose.Translate(Vector3(40.0f, -30.0f, 20.0f) * size);
            pose.Scale(Vector3(size, size, size));
            const Transformation& placement = pose.CurrentModelTransformation();
            std::size_t hitRays = 0;
            const Vector3 target = placement.MultVertex(Vector3(0.1f, 0.2f, 0.0f));
            // Origins 1e29 and 3e31 units out along +x, heading back along −x. At these magnitudes
            // the float node test cannot take them, yet both rays must hit.
            for (const float away : {1e29f, 3e31f})
            {
                const MeshRay ray{target + Vector3(away, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f),
                                  std::numeric_limits<float>::infinity()};
                ExpectFirstHitAsBruteForce(shape, cube, placement, ray, hitRays);
            }
            // Both far rays must hit at each size.
            EXPECT_EQ(hitRays, 2u);
        }
    }

    // A ray through the apex of a fan meets every triangle of it within the
    // tolerance: more ties than the query keeps while it walks, so it must
    // look again and still name the lowest-numbered.
    TEST(MeshRayCast, ARayThroughTheApexOfAWideFanNamesItsLowestTriangle)
    {
        // Forty blades meeting at one apex. A ray through the apex ties with every blade, giving
        // far more ties than one slot can hold.
        const std::size_t blades = 40;
        std::mt19937 engine(77);
        std::vector<std::size_t> numbers(blades);
        for (std::size_t index = 0; index < blades; ++index)
        {
            numbers[index] = index;
        }
        // Shuffling decouples triangle numbers from position around the fan, so the
        // lowest-numbered blade is not simply the first one the walk meets.
        std::shuffle(numbers.begin(), numbers.end(), engine);
        for (const float size : {1.0f, 10.0f})
        {
            SCOPED_TRACE("size " + std::to_string(size));
            TriangleList fan(blades);
            const Vector3 apex(0.0f, 0.0f, 0.5f);
            for (std::size_t blade = 0; blade < blades; ++blade)
            {
                const auto rim = [&](const std::size_t step) {
                    // step mod blades wraps rim(40) back to rim(0), closing the fan: the last
                    // blade ends where the first begins.
                    const float angle = 2.0f * PI * static_cast<float>(step % blades) / static_cast<float>(blades);
                    return Vector3(std::cos(angle), std::sin(angle), 0.0f);
                };
                // Blade k is stored under index numbers[k]. With the apex at z = 0.5 and the rim
                // on the unit circle in z = 0, the fan forms a shallow cone.
                fan[numbers[blade]] = Triangle<Vector3>(apex, rim(blade), rim(blade + 1));
            }
            const MeshShape shape(fan);
            Moveable pose;
            pose.Translate(Vector3(30.0f, -20.0f, 10.0f) * size);
            pose.Scale(Vector3(size, size, size));
            const Transformation& placement = pose.CurrentModelTransformation();
            std::size_t hitRays = 0;
            // Straight down, and oblique. The oblique direction has length √1.13 ≈ 1.063, so its
            // origin sits about 4.25·size from the apex.
            for (const Vector3& direction : {Vector3(0.0f, 0.0f, -1.0f), Vector3(0.3f, -0.2f, -1.0f)})
            {
                const Vector3 target = placement.MultVertex(apex);
                const MeshRay ray{target - direction * (4.0f * size), direction,
                                  std::numeric_limits<float>::infinity()};
                ExpectFirstHitAsBruteForce(shape, fan, placement, ray, hitRays);
                std::size_t tied = 0;
                for (const Hit& hit : BruteForceHits(fan, placement, ray))
                {
                    // Counts reference hits within the tolerance of the query's first distance.
                    // All 40 must qualify, which shows the case really ties every blade.
                    tied += hit.distance <= CastRayFirst(shape, placement, ray).distance + FLOAT_BASE_TOLERANCE ? 1 : 0;
                }
                EXPECT_EQ(tied, blades) << "every blade must tie at the apex";
            }
            // Both directions must hit at each size.
            EXPECT_EQ(hitRays, 2u);
        }
    }

    TEST(MeshRayCast, GrazingRaysFollowTheStatedRule)
    {
        const TriangleList cube = Testing::CubeTriangles();
        // Uses oriented boxes, so grazing rays meet that volume's slab tests.
        const MeshShape shape(cube, MeshVolume::OrientedBox);
        struct Case
        {
            std::string name;
            float scale;
            Vector3 origin;
            Vector3 direction;
            // Where the first hit must be, in cube units.
            float distance;
        };
        // The cube's faces lie at ±0.5. The edge ray drops from z = 3 to the corner at z = 0.5,
        // which is 2.5. The diagonal runs from (2, 2, 2) to (0.5, 0.5, 0.5), which is 1.5√3 ≈
        // 2.598. The in-plane ray goes from x = −2 to x = −0.5, which is 1.5.
        const std::vector<Case> cases{
            // Along the edge x = y = 0.5: it runs in the planes of two faces
            // and meets them at the edge's end.
            {"along an edge", 1.0f, Vector3(0.5f, 0.5f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 2.5f},
            {"along an edge, demo size", 10.0f, Vector3(0.5f, 0.5f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 2.5f},
            // Through the corner (0.5, 0.5, 0.5) from outside, along the
            // diagonal: every triangle at the corner is hit there.
            {"through a shared corner", 1.0f, Vector3(2.0f, 2.0f, 2.0f), Vector3(-1.0f, -1.0f, -1.0f),
             1.5f * std::sqrt(3.0f)},
            {"through a shared corner, demo size", 10.0f, Vector3(2.0f, 2.0f, 2.0f), Vector3(-1.0f, -1.0f, -1.0f),
             1.5f * std::sqrt(3.0f)},
            // In the plane of the top face, from beside it: its first point
            // within the tolerance of the face.
            {"in a face's plane", 1.0f, Vector3(-2.0f, 0.1f, 0.5f), Vector3(1.0f, 0.0f, 0.0f), 1.5f},
            {"beside an edge by half the tolerance", 1.0f, Vector3(-2.0f, 0.1f, 0.5f + 0.5f * FLOAT_BASE_TOLERANCE),
             Vector3(1.0f, 0.0f, 0.0f), 1.5f},
        };
        for (const Case& known : cases)
        {
            SCOPED_TRACE(known.name);
            // Only the origin and the expected distance scale; the direction stays as given, so
            // each case keeps its geometry at both sizes.
            const Transformation placement = Transformation::Scale(Vector3(known.scale, known.scale, known.scale));
            const MeshRay ray{known.origin * known.scale, known.direction, std::numeric_limits<float>::infinity()};
            const MeshRayHit hit = CastRayFirst(shape, placement, ray);
            ASSERT_TRUE(hit.hit);
            // The first point within the tolerance lies up to the tolerance
            // (divided by the cosine at the corner) before the feature.
            EXPECT_NEAR(hit.distance, known.distance * known.scale, 2.0f * FLOAT_BASE_TOLERANCE);
            // Of every triangle hit within the tolerance of the first hit,
            // the lowest-numbered.
            const std::vector<Hit> hits = BruteForceHits(cube, placement, ray);
            // Counts triangles hit within twice the tolerance of the query's distance. That window
            // is wider than the rule's, so it must still contain at least two triangles.
            std::uint32_t lowest = std::numeric_limits<std::uint32_t>::max();
            std::size_t tied = 0;
            for (const Hit& each : hits)
            {
                if (each.distance <= hit.distance + 2.0 * FLOAT_BASE_TOLERANCE)
                {
                    lowest = std::min(lowest, each.triangle);
                    ++tied;
                }
            }
            // Fewer than two tied triangles would mean the case never met a shared edge or corner.
            EXPECT_GE(tied, 2u) << "the case must meet shared features";
            EXPECT_EQ(hit.triangle, lowest);
        }
        // This trace stays active until the test ends, labelling the final check.
        SCOPED_TRACE("beside an edge by twice the tolerance");
        // A ray twice the tolerance above the top face's plane must pass clear, even though half
        // the tolerance still hits.
        const MeshRay clear{Vector3(-2.0f, 0.1f, 0.5f + 2.0f * FLOAT_BASE_TOLERANCE), Vector3(1.0f, 0.0f, 0.0f),
                            std::numeric_limits<float>::infinity()};
        EXPECT_FALSE(CastRayFirst(shape, Transformation(), clear).hit);
    }

    TEST(MeshRayCast, DegenerateRaysAndPlacementsHitNothing)
    {
        const MeshShape cube(Testing::CubeTriangles());
        const Transformation identity;
        const MeshRay towardCube{Vector3(3.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f),
                                 std::numeric_limits<float>::infinity()};
        // From x = 3 toward −x, the ray meets the face at x = 0.5 after 2.5.
        ASSERT_TRUE(CastRayFirst(cube, identity, towardCube).hit);
        EXPECT_NEAR(CastRayFirst(cube, identity, towardCube).distance, 2.5f, 1e-6f);
        // A zero direction has no defined ray and gives no hit.
        EXPECT_FALSE(CastRayFirst(cube, identity, {towardCube.origin, Vector3(), 10.0f}).hit);
        // A limit of 2.4 stops short of the face, while 2.5 reaches it exactly, so the limit
        // counts as inclusive.
        EXPECT_FALSE(CastRayFirst(cube, identity, {towardCube.origin, towardCube.direction, 2.4f}).hit);
        EXPECT_TRUE(CastRayFirst(cube, identity, {towardCube.origin, towardCube.direction, 2.5f}).hit);
        // The reversed ray points away from the cube, so no hit lies ahead of the origin.
        EXPECT_FALSE(CastRayFirst(cube, identity, {towardCube.origin, towardCube.direction * -1.0f, 100.0f}).hit);
        // A NaN limit gives no hit rather than an unbounded ray.
        EXPECT_FALSE(CastRayFirst(cube, identity,
                                  {towardCube.origin, towardCube.direction, std::numeric_limits<float>::quiet_NaN()})
                         .hit);
        Transformation broken;
        // A placement with an infinite entry gives no hit.
        broken(2, 3) = std::numeric_limits<float>::infinity();
        EXPECT_FALSE(CastRayFirst(cube, broken, towardCube).hit);
        // A placement that flattens the cube onto the plane x = 0 still
        // places triangles there, which the ray crosses.
        const Transformation flat(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  1.0f);
        // The flattened cube lies in x = 0, so the ray from x = 3 meets it after 3.
        const MeshRayHit flatHit = CastRayFirst(cube, flat, towardCube);
        ASSERT_TRUE(flatHit.hit);
        EXPECT_NEAR(flatHit.distance, 3.0f, 1e-6f);
        // An empty mesh builds a shape that reports no hit.
        EXPECT_FALSE(CastRayFirst(MeshShape(TriangleList{}), identity, towardCube).hit);
    }

    TEST(MeshRayCast, ABatchGivesEachRaysFirstHitAndAllocatesNothing)
    {
        // A subdivided sphere scaled by 10 and moved away from the origin, with 200 rays from
        // DrawRay.
        const TriangleList sphere = Testing::SphereTriangles(3);
        const MeshShape shape(sphere, MeshVolume::OrientedBox);
        Moveable pose;
        pose.Translate(Vector3(40.0f, -20.0f, 5.0f));
        pose.Scale(Vector3(10.0f, 10.0f, 10.0f));
        const Transformation& placement = pose.CurrentModelTransformation();
        std::mt19937 engine(31);
        std::vector<MeshRay> rays;
        for (int index = 0; index < 200; ++index)
        {
            rays.push_back(DrawRay(engine, sphere, placement, 10.0f, index));
        }
        std::vector<MeshRayHit> hits(rays.size());
        std::size_t hitCount = 0;
        // Output storage is sized beforehand, and the batch call must make no heap allocation
        // while it runs.
        const std::size_t allocations = Testing::AllocationsOf(
            [&] { hitCount = CastRaysFirst(shape, placement, rays.data(), rays.size(), hits.data()); });
        EXPECT_EQ(allocations, 0u);
        std::size_t expectedCount = 0;
        // Each batch result must equal the single cast exactly, distance included, so batching may
        // not change rounding.
        for (std::size_t index = 0; index < rays.size(); ++index)
        {
            const MeshRayHit single = CastRayFirst(shape, placement, rays[index]);
            expectedCount += single.hit ? 1 : 0;
            EXPECT_EQ(hits[index].hit, single.hit);
            EXPECT_EQ(hits[index].triangle, single.triangle);
            EXPECT_EQ(hits[index].distance, single.distance);
        }
        // The batch's return value counts the rays that hit.
        EXPECT_EQ(hitCount, expectedCount);
        EXPECT_GT(hitCount, 0u);
    }
}

namespace Quarn
{
    namespace
    {
        // Meshes that push the rays' tree off its usual path: a run of
        // triangles each smaller than the last by a factor of sqrt(2), which
        // the surface-area heuristic peels off a few at a time until its
        // depth runs out and halving takes over; copies of one triangle,
        // whose centres coincide; a soup large enough for nodes several
        // levels deep with leaves of more than one triangle; and a flat
        // grid, whose boxes have no height.
        std::vector<Testing::NamedSolid> AwkwardMeshes(std::mt19937& engine)
        {
            // Triangle i has scale 2^(−i/2): 1 at i = 0, 0.5 at i = 2, and about 1.1e-36 at i =
            // 239, still above the smallest normal float. Each sits at (scale, 0, 0) with legs of
            // half that scale, so the run shrinks toward the origin.
            TriangleList shrinking;
            for (int index = 0; index < 240; ++index)
            {
                const float size = std::pow(0.5f, 0.5f * static_cast<float>(index));
                const Vector3 at(size, 0.0f, 0.0f);
                shrinking.emplace_back(at, at + Vector3(0.5f * size, 0.0f, 0.0f), at + Vector3(0.0f, 0.5f * size, 0.0f));
            }
            const Triangle<Vector3> one(Vector3(-0.5f, -0.4f, 0.1f), Vector3(0.6f, -0.2f, 0.0f), Vector3(0.0f, 0.7f, -0.1f));
            // Forty-eight identical triangles, so any split by centre puts all of them on one
            // side.
            const TriangleList copies(48, one);
            TriangleList grid;
            // A 16 × 16 grid of 0.125 cells covering [−1, 1]² in z = 0, with two triangles per
            // cell, 512 in all.
            for (int row = 0; row < 16; ++row)
            {
                for (int column = 0; column < 16; ++column)
                {
                    const Vector3 corner(-1.0f + 0.125f * static_cast<float>(column),
                                         -1.0f + 0.125f * static_cast<float>(row), 0.0f);
                    grid.emplace_back(corner, corner + Vector3(0.125f, 0.0f, 0.0f), corner + Vector3(0.0f, 0.125f, 0.0f));
                    grid.emplace_back(corner + Vector3(0.125f, 0.0f, 0.0f), corner + Vector3(0.125f, 0.125f, 0.0f),
                                      corner + Vector3(0.0f, 0.125f, 0.0f));
                }
            }
            return {{"shrinking run", shrinking}, {"copies of one triangle", copies},
                    {"large soup", SliverSoup(engine, 3000)}, {"flat grid", grid}};
        }
    }

    TEST(MeshRayCast, TheRaysTreeHoldsAndAnswersAsEveryTriangleOnAwkwardMeshes)
    {
        const std::uint32_t seed = 8086;
        std::mt19937 engine(seed);
        for (const Testing::NamedSolid& solid : AwkwardMeshes(engine))
        {
            const MeshShape shape(solid.triangles);
            // Validate must return an empty string for each mesh; the mesh's name is printed on
            // failure.
            ASSERT_EQ(shape.Validate(), "") << solid.name;
            std::size_t hitRays = 0;
            for (const float size : {1.0f, 10.0f})
            {
                Moveable pose;
                pose.Translate(Testing::DrawVectorIn(engine, -11.5f * size, 11.5f * size));
                pose.Rotate(Testing::DrawVectorIn(engine, -3.1f, 3.1f));
                pose.Scale(Vector3(size, size, size));
                const Transformation& placement = pose.CurrentModelTransformation();
                for (int rayIndex = 0; rayIndex < 60; ++rayIndex)
                {
                    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + solid.name + ", size " +
                                 std::to_string(size) + ", ray " + std::to_string(rayIndex));
                    const MeshRay ray = DrawRay(engine, solid.triangles, placement, size, rayIndex);
                    ExpectFirstHitAsBruteForce(shape, solid.triangles, placement, ray, hitRays);
                    HitList all;
                    // CastRayAll's count must match the reference count on each awkward mesh.
                    EXPECT_EQ(CastRayAll(shape, placement, ray, all),
                              BruteForceHits(solid.triangles, placement, ray).size());
                }
            }
            // Each mesh must be hit at least once over its 120 rays, or the answers above were
            // never tested on a hit.
            EXPECT_GT(hitRays, 0u) << solid.name;
        }
    }

    // Single casts keep the last placement's preparation: a placement changed
    // in place, or another shape under the same placement, must be prepared
    // anew.
    TEST(MeshRayCast, SingleCastsFollowAPlacementChangedInPlaceAndAnotherShape)
    {
        const TriangleList small = Testing::CubeTriangles();
        TriangleList large;
        for (const Triangle<Vector3>& triangle : small)
        {
            // A copy of the cube scaled by 3 about the origin: the same number of triangles but
            // different boxes.
            large.emplace_back(triangle[0] * 3.0f, triangle[1] * 3.0f, triangle[2] * 3.0f);
        }
        const MeshShape smallShape(small);
        const MeshShape largeShape(large);
        std::mt19937 engine(404);
        Moveable pose;
        std::size_t hitRays = 0;
        for (int step = 0; step < 12; ++step)
        {
            SCOPED_TRACE("step " + std::to_string(step));
            // The same pose is moved on every step, and placement is read by reference after each
            // change.
            pose.Translate(Testing::DrawVectorIn(engine, -2.0f, 2.0f));
            pose.Rotate(Testing::DrawVectorIn(engine, -0.5f, 0.5f));
            const Transformation& placement = pose.CurrentModelTransformation();
            const Vector3 centre = placement.MultVertex(Vector3());
            // A ray 20 units out along +x from the placed centre, offset by 0.3 in y and −0.2 in
            // z, heading −x.
            const MeshRay ray{centre + Vector3(20.0f, 0.3f, -0.2f), Vector3(-1.0f, 0.0f, 0.0f),
                              std::numeric_limits<float>::infinity()};
            for (int repeat = 0; repeat < 2; ++repeat)
            {
                // The order small, large, small, large makes every cast follow a cast of the other
                // shape under the same placement.
                ExpectFirstHitAsBruteForce(smallShape, small, placement, ray, hitRays);
                ExpectFirstHitAsBruteForce(largeShape, large, placement, ray, hitRays);
            }
        }
        // 12 steps × 2 repeats × 2 shapes = 48 casts, all of which must hit.
        EXPECT_EQ(hitRays, 48u);
    }
}

namespace Quarn
{
    // The quick verdict that the walk tries before the careful test must
    // agree with it wherever it gives one: never a miss where the careful
    // test hits, and a hit only where it hits, at the same distance to the
    // last bit. Lines through a triangle's inside, and past a corner or an
    // edge by a little less or more than the tolerance, seen from near and
    // far, at unit and demo size, some of them ending short; and it must
    // give its verdict on most of the clear ones.
    TEST(MeshRayCast, TheQuickVerdictAgreesWithTheCarefulTest)
    {
        const std::uint32_t seed = 1729;
        std::mt19937 engine(seed);
        const float tolerance = FLOAT_BASE_TOLERANCE;
        for (const float size : {1.0f, 10.0f})
        {
            // At size 10 the triangles also move to (100, −80, 60), where float spacing is
            // coarser.
            const Vector3 offset = size == 1.0f ? Vector3() : Vector3(100.0f, -80.0f, 60.0f);
            std::size_t misses = 0;
            std::size_t provenMisses = 0;
            std::size_t hits = 0;
            std::size_t provenHits = 0;
            for (const Triangle<Vector3>& triangle : SliverSoup(engine, 300))
            {
                const std::array<Vector3, 3> corners{triangle[0] * size + offset, triangle[1] * size + offset,
                                                     triangle[2] * size + offset};
                for (int rayIndex = 0; rayIndex < 60; ++rayIndex)
                {
                    SCOPED_TRACE("seed " + std::to_string(seed) + ", size " + std::to_string(size) + ", ray " +
                                 std::to_string(rayIndex));
                    // corner cycles through 0, 1, 2 with the ray index. along and across satisfy
                    // along + across ≤ 1, so the combination below stays inside the triangle.
                    const std::size_t corner = static_cast<std::size_t>(rayIndex) % 3;
                    const float along = Testing::DrawFloat(engine, 0.0f, 1.0f);
                    const float across = Testing::DrawFloat(engine, 0.0f, 1.0f - along);
                    // A corner, a point of an edge, or a point inside.
                    Vector3 target = corners[corner];
                    if (rayIndex % 4 == 1)
                    {
                        // A point on the edge from this corner to the next, a fraction along of
                        // the way.
                        target = corners[corner] + (corners[(corner + 1) % 3] - corners[corner]) * along;
                    }
                    else if (rayIndex % 4 >= 2)
                    {
                        target = corners[0] + (corners[1] - corners[0]) * along + (corners[2] - corners[0]) * across;
                    }
                    const Vector3 direction = Testing::DrawVectorIn(engine, -1.0f, 1.0f).normVector();
                    Vector3 sideways = Testing::DrawVectorIn(engine, -1.0f, 1.0f);
                    // Removes sideways' component along direction and renormalises, so the offset
                    // is perpendicular to the line and equals beside exactly.
                    sideways = (sideways - direction * sideways.dot(direction)).normVector();
                    // The offset is chosen by (rayIndex / 4) mod 6. For example, ray 13 gives 3,
                    // which is 1.02 tolerance, just outside.
                    const float beside = tolerance * std::array<float, 6>{0.0f, 0.5f, 0.99f, 1.02f, 1.5f, 4.0f}[
                                                         static_cast<std::size_t>(rayIndex / 4) % 6];
                    // Rays 0–23 start near, 24–47 at 1e3·size, and 48–59 at 1e5.
                    const float away = std::array<float, 3>{3.0f * size, 1e3f * size, 1e5f}[
                        static_cast<std::size_t>(rayIndex / 24) % 3];
                    // The origin is formed in float, then widened, so both tests see the same
                    // rounded start.
                    const DoubleVector3 origin(target + sideways * beside - direction * away);
                    const DoubleVector3 unit(direction);
                    // Every fifth ray stops at 0.999·away, just before the point nearest the
                    // target. For example, away 3 gives a limit of 2.997.
                    const double maxDistance =
                        rayIndex % 5 == 0 ? 0.999 * away : std::numeric_limits<double>::infinity();
                    double distance = 0.0;
                    const bool hit = Detail::RayHitsTriangle(origin, unit, maxDistance, corners.data(), distance);
                    double quickDistance = -1.0;
                    // Only Miss and Hit are checked below; any other verdict leaves the ray to the
                    // careful test and imposes nothing.
                    const Detail::QuickVerdict verdict =
                        Detail::QuickRayTriangle(origin, unit, maxDistance, corners.data(), quickDistance);
                    if (verdict == Detail::QuickVerdict::Miss)
                    {
                        ASSERT_FALSE(hit);
                    }
                    if (verdict == Detail::QuickVerdict::Hit)
                    {
                        ASSERT_TRUE(hit);
                        // The two distances must match exactly, not within a tolerance.
                        EXPECT_EQ(quickDistance, distance);
                    }
                    hits += hit ? 1 : 0;
                    misses += hit ? 0 : 1;
                    provenHits += verdict == Detail::QuickVerdict::Hit ? 1 : 0;
                    provenMisses += verdict == Detail::QuickVerdict::Miss ? 1 : 0;
                }
            }
            // The quick test must settle more than a quarter of the true hits and more than a
            // quarter of the true misses, at each size.
            EXPECT_GT(provenHits, hits / 4) << size;
            EXPECT_GT(provenMisses, misses / 4) << size;
        }
    }
}

namespace Quarn
{
    namespace
    {
        // Casts a ray at another placement, one that flattens the shape,
        // from inside every hit it receives.
        class CastingCollector final : public MeshRayHitCollector
        {
        public:
            // Keeps a reference to the shape, which must outlive the collector.
            explicit CastingCollector(const MeshShape& shape) : shape(shape) {}

            bool AddHit(const MeshRayHit& hit) override
            {
                triangles.push_back(hit.triangle);
                const Transformation flat(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                          0.0f, 0.0f, 1.0f);
                // The same x-flattening placement as in the degenerate test. Each nested cast from
                // x = 3, limited to 10, is counted when it hits.
                innerHits += CastRayFirst(shape, flat, {Vector3(3.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), 10.0f})
                                     .hit
                                 ? 1
                                 : 0;
                return true;
            }

            const MeshShape& shape;
            std::vector<std::uint32_t> triangles;
            std::size_t innerHits = 0;
        };
    }

    TEST(MeshRayCast, ACollectorMayCastRaysOfItsOwnAtOtherPlacements)
    {
        const TriangleList sphere = Testing::SphereTriangles(3);
        const MeshShape shape(sphere);
        Moveable pose;
        pose.Translate(Vector3(40.0f, -20.0f, 5.0f));
        pose.Scale(Vector3(10.0f, 10.0f, 10.0f));
        const Transformation& placement = pose.CurrentModelTransformation();
        std::mt19937 engine(77);
        std::size_t delivered = 0;
        for (int rayIndex = 0; rayIndex < 40; ++rayIndex)
        {
            SCOPED_TRACE("ray " + std::to_string(rayIndex));
            const MeshRay ray = DrawRay(engine, sphere, placement, 10.0f, rayIndex);
            // A fresh collector per ray, so its lists and counts start empty.
            CastingCollector collector(shape);
            const std::size_t count = CastRayAll(shape, placement, ray, collector);
            // The returned count must equal the number of hits delivered.
            EXPECT_EQ(count, collector.triangles.size());
            std::sort(collector.triangles.begin(), collector.triangles.end());
            std::vector<std::uint32_t> wanted;
            for (const Hit& hit : BruteForceHits(sphere, placement, ray))
            {
                wanted.push_back(hit.triangle);
            }
            EXPECT_EQ(collector.triangles, wanted);
            // Every nested cast made from inside a delivery must hit, so a cast at another
            // placement works while the outer walk is still running.
            EXPECT_EQ(collector.innerHits, collector.triangles.size());
            delivered += collector.triangles.size();
        }
        // At least one hit over the 40 rays, so the nested casts were exercised.
        EXPECT_GT(delivered, 0u);
    }
}
