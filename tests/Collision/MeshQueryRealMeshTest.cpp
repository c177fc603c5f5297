// The mesh query on the real meshes of FCL's test resources, against a
// brute-force TriangleIntersection of every triangle pair: rob at seeded
// random rigid poses against env, as FCL's own test places them, and the
// pair of gears at some of their recorded frames. Skipped when the meshes'
// folder is missing.

#include "Quarn/Collision/MeshQuery.h"

#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/MeshFiles.h"
#include "tests/Support/SeededPlacements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
    namespace
    {
        using TriangleList = std::vector<Triangle<Vector3>>;
        using TrianglePair = std::pair<std::uint32_t, std::uint32_t>;

        struct BoxedTriangle
        {
            Vector3 lower;
            Vector3 upper;
            std::uint32_t index;
            // 0 for the first mesh, 1 for the other.
            std::size_t side;
        };

        // The triangle's bounding box widened by margin on every side.
        BoxedTriangle Boxed(const Triangle<Vector3>& triangle, const std::uint32_t index, const std::size_t side,
                            const float margin)
        {
            BoxedTriangle boxed{triangle[0], triangle[0], index, side};
            for (std::size_t corner = 1; corner < 3; ++corner)
            {
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    boxed.lower[axis] = std::min(boxed.lower[axis], triangle[corner][axis]);
                    boxed.upper[axis] = std::max(boxed.upper[axis], triangle[corner][axis]);
                }
            }
            const Vector3 slack(margin, margin, margin);
            boxed.lower = boxed.lower - slack;
            boxed.upper = boxed.upper + slack;
            return boxed;
        }

        float LargestCoordinate(const TriangleList& triangles)
        {
            float largest = 0.0f;
            for (const Triangle<Vector3>& triangle : triangles)
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                    {
                        largest = std::max(largest, std::abs(triangle[corner][axis]));
                    }
                }
            }
            return largest;
        }

        /// Every pair (index in triangles, index in others) of placed
        /// triangles that TriangleIntersection calls touching. Pairs whose
        /// bounding boxes, widened by 0.01 plus 1e-5 of the largest
        /// coordinate (a hundred times the test's tolerance, and far more
        /// than float rounding at the coordinates' size), do not overlap
        /// cannot touch, so only the others are tested: a sweep along x
        /// finds them.
        std::vector<TrianglePair> BruteForcePairs(const TriangleList& triangles, const Transformation& placement,
                                                  const TriangleList& others, const Transformation& otherPlacement)
        {
            const std::array<TriangleList, 2> placed = {Testing::Placed(triangles, placement), Testing::Placed(others, otherPlacement)};
            const float margin =
                0.01f + 1e-5f * std::max(LargestCoordinate(placed[0]), LargestCoordinate(placed[1]));
            std::vector<BoxedTriangle> boxes;
            for (std::size_t side = 0; side < 2; ++side)
            {
                for (std::uint32_t index = 0; index < placed[side].size(); ++index)
                {
                    boxes.push_back(Boxed(placed[side][index], index, side, margin));
                }
            }
            std::sort(boxes.begin(), boxes.end(),
                      [](const BoxedTriangle& a, const BoxedTriangle& b) { return a.lower.x < b.lower.x; });
            // The boxes of each side that the sweep has passed and whose x
            // range may still reach the next box.
            std::array<std::vector<const BoxedTriangle*>, 2> active;
            std::vector<TrianglePair> pairs;
            for (const BoxedTriangle& box : boxes)
            {
                std::vector<const BoxedTriangle*>& others = active[1 - box.side];
                const auto passed = [&box](const BoxedTriangle* other) { return other->upper.x < box.lower.x; };
                others.erase(std::remove_if(others.begin(), others.end(), passed), others.end());
                for (const BoxedTriangle* other : others)
                {
                    const bool overlap = box.lower.y <= other->upper.y && other->lower.y <= box.upper.y &&
                                         box.lower.z <= other->upper.z && other->lower.z <= box.upper.z;
                    const BoxedTriangle& first = box.side == 0 ? box : *other;
                    const BoxedTriangle& second = box.side == 0 ? *other : box;
                    if (overlap && placed[0][first.index].TriangleIntersection(placed[1][second.index]))
                    {
                        pairs.emplace_back(first.index, second.index);
                    }
                }
                active[box.side].push_back(&box);
            }
            std::sort(pairs.begin(), pairs.end());
            return pairs;
        }

        std::vector<TrianglePair> QueryPairs(const MeshShape& shape, const Transformation& placement,
                                             const MeshShape& other, const Transformation& otherPlacement,
                                             MeshQueryContext& context)
        {
            MeshContactList list;
            static_cast<void>(FindMeshContacts(shape, placement, other, otherPlacement, context, list));
            std::vector<TrianglePair> pairs;
            for (const StoredMeshContact& contact : list.Contacts())
            {
                pairs.emplace_back(contact.triangle, contact.otherTriangle);
            }
            std::sort(pairs.begin(), pairs.end());
            return pairs;
        }

        std::string Name(const MeshVolume volume)
        {
            switch (volume)
            {
            case MeshVolume::Sphere:
                return "sphere";
            case MeshVolume::AxisAlignedBox:
                return "axis-aligned box";
            case MeshVolume::OrientedBox:
                return "oriented box";
            }
            return "?";
        }

        const std::array<MeshVolume, 3> ALL_VOLUMES = {MeshVolume::Sphere, MeshVolume::AxisAlignedBox,
                                                       MeshVolume::OrientedBox};

        /// The shapes of two meshes in every volume type.
        struct ShapesOfEveryVolume
        {
            ShapesOfEveryVolume(const TriangleList& triangles, const TriangleList& others)
            {
                for (const MeshVolume volume : ALL_VOLUMES)
                {
                    shapes.emplace_back(MeshShape(triangles, volume), MeshShape(others, volume));
                }
            }

            std::vector<std::pair<MeshShape, MeshShape>> shapes;
        };

        /// Checks every volume type's answers on one placed pair against the
        /// brute force, and returns whether the pair touches.
        bool ExpectQueryMatchesBruteForce(const TriangleList& triangles, const Transformation& placement,
                                          const TriangleList& others, const Transformation& otherPlacement,
                                          const ShapesOfEveryVolume& shapes, MeshQueryContext& context)
        {
            const std::vector<TrianglePair> expected = BruteForcePairs(triangles, placement, others, otherPlacement);
            for (const auto& [shape, other] : shapes.shapes)
            {
                SCOPED_TRACE(Name(shape.Volume()));
                EXPECT_EQ(QueryPairs(shape, placement, other, otherPlacement, context), expected);
                EXPECT_EQ(MeshesTouch(shape, placement, other, otherPlacement, context), !expected.empty());
            }
            return !expected.empty();
        }

        std::optional<std::string> Meshes()
        {
            return Testing::RealMeshDirectory();
        }
    }

    TEST(MeshQueryRealMeshes, RobAgainstEnvAtRandomPosesReportsTheBruteForcePairs)
    {
        const std::optional<std::string> directory = Meshes();
        if (!directory)
        {
            GTEST_SKIP() << Testing::MissingRealMeshesMessage();
        }
        const TriangleList env = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/env.obj"));
        const TriangleList rob = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/rob.obj"));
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
        const ShapesOfEveryVolume shapes(rob, env);
        const std::uint32_t seed = 1919;
        std::mt19937 engine(seed);
        MeshQueryContext context;
        std::size_t touching = 0;
        const std::size_t poses = 8;
        for (std::size_t pose = 0; pose < poses; ++pose)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", pose " + std::to_string(pose));
            const Transformation placement = Testing::RandomRigidPlacement(engine, lower, upper);
            touching +=
                ExpectQueryMatchesBruteForce(rob, placement, env, Transformation::Identity(), shapes, context) ? 1 : 0;
        }
        // Both answers must come up for the comparison to mean anything.
        EXPECT_GT(touching, 0u);
        EXPECT_LT(touching, poses);
    }

    TEST(MeshQueryRealMeshes, GearsAtRecordedFramesReportTheBruteForcePairs)
    {
        const std::optional<std::string> directory = Meshes();
        if (!directory)
        {
            GTEST_SKIP() << Testing::MissingRealMeshesMessage();
        }
        const TriangleList first = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/gear_a.obj"));
        const TriangleList second = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/gear_b.obj"));
        const std::vector<Testing::PairFrame> frames = Testing::ReadPairFramesFile(*directory + "/gear_frames.txt");
        const ShapesOfEveryVolume shapes(first, second);
        MeshQueryContext context;
        std::size_t touching = 0;
        std::size_t tested = 0;
        for (std::size_t frame = 0; frame < frames.size(); frame += 10)
        {
            SCOPED_TRACE("frame " + std::to_string(frame));
            touching += ExpectQueryMatchesBruteForce(first, frames[frame].first.ToTransformation(), second,
                                                     frames[frame].second.ToTransformation(), shapes, context)
                            ? 1
                            : 0;
            ++tested;
        }
        EXPECT_GT(touching, 0u);
        EXPECT_LT(touching, tested);
    }
}
