// The distance query on the real meshes of FCL's test resources against a
// brute force over every triangle pair: rob at seeded random rigid poses
// around env, and the pair of gears at some of their recorded frames.
// Skipped when the meshes' folder is missing.

#include "Quarn/Collision/MeshDistance.h"

#include "Quarn/Geometry/Detail/TrianglePair.h"
#include "tests/Support/MeshFiles.h"
#include "tests/Support/SeededPlacements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using TriangleList = std::vector<Triangle<Vector3>>;
        using Corners = std::array<Vector3, 3>;

        // A triangle placed in the world together with its axis-aligned box, kept so that the
        // brute force can rule out pairs by their boxes before any exact triangle test.
        struct BoxedCorners
        {
            Corners corners;
            std::array<double, 3> lower;
            std::array<double, 3> upper;
        };

        // Returns the triangles in input order, each with its three corners run through MultVertex
        // and with the per-axis minimum and maximum of those corners.
        std::vector<BoxedCorners> Placed(const TriangleList& triangles, const Transformation& placement)
        {
            std::vector<BoxedCorners> placed;
            for (const Triangle<Vector3>& triangle : triangles)
            {
                BoxedCorners boxed{{placement.MultVertex(triangle[0]), placement.MultVertex(triangle[1]),
                                    placement.MultVertex(triangle[2])},
                                   {},
                                   {}};
                for (std::size_t axis = 0; axis < 3; ++axis)
                {
                    // Axis 0 picks x, axis 1 picks y and any other axis picks z. The cast makes
                    // the boxes double, like the distances they are compared with.
                    const auto coordinate = [axis](const Vector3& v) {
                        return static_cast<double>(axis == 0 ? v.x : (axis == 1 ? v.y : v.z));
                    };
                    boxed.lower[axis] = std::min({coordinate(boxed.corners[0]), coordinate(boxed.corners[1]),
                                                  coordinate(boxed.corners[2])});
                    boxed.upper[axis] = std::max({coordinate(boxed.corners[0]), coordinate(boxed.corners[1]),
                                                  coordinate(boxed.corners[2])});
                }
                placed.push_back(boxed);
            }
            return placed;
        }

        /// The least distance of every triangle pair, 0 if one touches. A
        /// pair whose bounding boxes are already farther apart than the best
        /// so far cannot be nearer, so it is skipped.
        double BruteForceDistance(const TriangleList& triangles, const Transformation& placement,
                                  const TriangleList& others, const Transformation& otherPlacement)
        {
            // Each list is placed once, so the work is one transform per triangle rather than one
            // per pair.
            const std::vector<BoxedCorners> placed = Placed(triangles, placement);
            const std::vector<BoxedCorners> otherPlaced = Placed(others, otherPlacement);
            // Starting at infinity means the box test never skips while nothing has been found
            // yet. If either list is empty the loops do nothing and infinity is returned.
            double best = std::numeric_limits<double>::infinity();
            for (const BoxedCorners& triangle : placed)
            {
                for (const BoxedCorners& other : otherPlaced)
                {
                    double squaredGap = 0.0;
                    for (std::size_t axis = 0; axis < 3; ++axis)
                    {
                        // Overlapping ranges give 0, and separate ranges give the space between
                        // them. For example, x in [0,1] against x in [3,4] gives max(0, 2, -4) =
                        // 2.
                        const double gap =
                            std::max({0.0, other.lower[axis] - triangle.upper[axis], triangle.lower[axis] - other.upper[axis]});
                        squaredGap += gap * gap;
                    }
                    // The box gap is a lower bound on the distance of the triangles inside the
                    // boxes, so a strictly larger gap cannot improve on best. Comparing squares
                    // avoids a square root, and a gap equal to best is still tested.
                    if (squaredGap > best * best)
                    {
                        continue;
                    }
                    // Touching ends the search at once with 0, because no pair can be nearer.
                    if (Detail::TrianglesTouch(triangle.corners.data(), other.corners.data()))
                    {
                        return 0.0;
                    }
                    best = std::min(best, std::sqrt(Detail::ClosestPointsOfTriangles(triangle.corners.data(),
                                                                                      other.corners.data())
                                                        .squaredDistance));
                }
            }
            return best;
        }

        /// Checks every volume type's distance against the brute force and
        /// returns whether the pair touches.
        bool ExpectDistanceMatchesBruteForce(const TriangleList& triangles, const Transformation& placement,
                                             const TriangleList& others, const Transformation& otherPlacement,
                                             MeshDistanceContext& context)
        {
            // The brute force does not depend on the volume type, so it is computed once and
            // checked against all three types.
            const double expected = BruteForceDistance(triangles, placement, others, otherPlacement);
            for (const MeshVolume volume : {MeshVolume::Sphere, MeshVolume::AxisAlignedBox, MeshVolume::OrientedBox})
            {
                // Labels failures with the enum's integer value.
                SCOPED_TRACE("volume " + std::to_string(static_cast<int>(volume)));
                const MeshShape shape(triangles, volume);
                const MeshShape other(others, volume);
                const MeshDistanceResult result = MeshDistance(shape, placement, other, otherPlacement, context);
                EXPECT_TRUE(result.found);
                EXPECT_EQ(result.touching, expected == 0.0);
                // The query's distance is a float, so the double brute force is rounded and
                // compared within a few units in the last place.
                EXPECT_FLOAT_EQ(result.distance, static_cast<float>(expected));
            }
            // The result lets callers count the poses that touch.
            return expected == 0.0;
        }
    }

    TEST(MeshDistanceRealMeshes, RobAroundEnvIsAsFarAsTheNearestTrianglePair)
    {
        const std::optional<std::string> directory = Testing::RealMeshDirectory();
        if (!directory)
        {
            GTEST_SKIP() << Testing::MissingRealMeshesMessage();
        }
        const TriangleList env = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/env.obj"));
        const TriangleList rob = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/rob.obj"));
        // The box of env's corners starts at its first corner, which needs env to have at least
        // one triangle.
        Vector3 lower = env.front()[0];
        Vector3 upper = lower;
        for (const Triangle<Vector3>& triangle : env)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    lower[axis] = std::min(lower[axis], triangle[corner][axis]);
                    upper[axis] = std::max(upper[axis], triangle[corner][axis]);
                }
            }
        }
        // Beyond env's box by half its size, so that many poses lie apart.
        const Vector3 reach = (upper - lower) * 0.5f;
        // A fixed seed makes each pose reproducible, and the trace prints both seed and pose.
        const std::uint32_t seed = 4051;
        std::mt19937 engine(seed);
        MeshDistanceContext context;
        std::size_t touching = 0;
        const std::size_t poses = 8;
        for (std::size_t pose = 0; pose < poses; ++pose)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", pose " + std::to_string(pose));
            // Poses are drawn in env's box grown by half its size on every side, so the drawn
            // region is twice env's size along each axis.
            const Transformation placement = Testing::RandomRigidPlacement(engine, lower - reach, upper + reach);
            touching += ExpectDistanceMatchesBruteForce(rob, placement, env, Transformation::Identity(), context) ? 1 : 0;
        }
        // At least one of the eight poses must leave the meshes apart, so the path with a positive
        // distance is exercised.
        EXPECT_LT(touching, poses);
    }

    TEST(MeshDistanceRealMeshes, GearsAtRecordedFramesAreAsFarAsTheNearestTrianglePair)
    {
        const std::optional<std::string> directory = Testing::RealMeshDirectory();
        if (!directory)
        {
            GTEST_SKIP() << Testing::MissingRealMeshesMessage();
        }
        const TriangleList first = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/gear_a.obj"));
        const TriangleList second = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/gear_b.obj"));
        const std::vector<Testing::PairFrame> frames = Testing::ReadPairFramesFile(*directory + "/gear_frames.txt");
        MeshDistanceContext context;
        std::size_t touching = 0;
        std::size_t tested = 0;
        // Takes frames 0, 15, 30 and so on. An empty frames file tests nothing, and the final
        // check then fails because 0 is not less than 0.
        for (std::size_t frame = 0; frame < frames.size(); frame += 15)
        {
            SCOPED_TRACE("frame " + std::to_string(frame));
            touching += ExpectDistanceMatchesBruteForce(first, frames[frame].first.ToTransformation(), second,
                                                        frames[frame].second.ToTransformation(), context)
                            ? 1
                            : 0;
            ++tested;
        }
        // At least one tested frame must leave the gears apart.
        EXPECT_LT(touching, tested);
    }
}
