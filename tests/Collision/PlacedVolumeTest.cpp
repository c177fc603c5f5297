/*
 * Checks that the gap between two placed bounding volumes, less the placement slack, never passes
 * the least exact distance between the triangles those two nodes cover. For each volume kind and
 * solid, it builds tree walks of the solid and of a cube and maps every node to its span of
 * leaf-order triangle positions. For each seeded pose it computes every triangle-pair distance
 * once, then compares each node pair's gap with the least distance over their two spans. Poses
 * alternate between the cube set a hair beside one face of the first solid and a drawn turn about
 * two radii away, some stretched unevenly so the placement loses its right angles. Counters show
 * that many gaps were tight and that both kinds of placement occurred.
 */
#include "Quarn/Collision/Detail/PlacedVolume.h"

#include "Quarn/Collision/Detail/TreeWalk.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/Detail/TrianglePair.h"
#include "Quarn/Math/Moveable.h"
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
#include <utility>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Corners = std::array<Vector3, 3>;

        /// The leaf-order positions [first, end) of every node's triangles.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> TriangleRanges(const Detail::TreeWalk& tree,
                                                                          const std::size_t nodeCount)
        {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges(nodeCount);
            // Depth-first order puts every child after its parent: filling
            // from the back meets children first.
            for (std::size_t index = nodeCount; index-- > 0;)
            {
                const auto node = static_cast<std::uint32_t>(index);
                if (tree.IsLeaf(node))
                {
                    // A leaf covers its own positions, for example first triangle 4 with count 2
                    // gives [4, 6).
                    ranges[node] = {tree.FirstTriangle(node), tree.FirstTriangle(node) + tree.TriangleCount(node)};
                }
                else
                {
                    // An inner node spans from its first child's start to its second child's end,
                    // so the second child's positions must follow the first child's in leaf order.
                    ranges[node] = {ranges[tree.FirstChild(node)].first, ranges[tree.SecondChild(node)].second};
                }
            }
            return ranges;
        }

        // The half side is the largest |z| over every corner of the generated cube, so the cube is
        // taken to be centred on the origin.
        float CubeHalfSide()
        {
            float half = 0.0f;
            for (const Triangle<Vector3>& triangle : Testing::CubeTriangles())
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    half = std::max(half, std::fabs(triangle[corner].z));
                }
            }
            return half;
        }

        // Corners are taken in leaf order, positions 0 to count - 1, so their indices match the
        // spans from TriangleRanges.
        std::vector<Corners> PlacedCorners(const Detail::TreeWalk& tree, const std::size_t count,
                                           const Transformation& placement)
        {
            std::vector<Corners> placed;
            for (std::uint32_t position = 0; position < count; ++position)
            {
                const Corners& corners = tree.Corners(position);
                placed.push_back({placement.MultVertex(corners[0]), placement.MultVertex(corners[1]),
                                  placement.MultVertex(corners[2])});
            }
            return placed;
        }

        // The stretch scales only y: stretchY 1 keeps the scale uniform, and any other value skews
        // the turned axes so they are no longer at right angles.
        Transformation Placement(const Vector3& angles, const Vector3& centre, const float scale, const float stretchY)
        {
            Moveable moveable;
            moveable.Translate(centre);
            moveable.Rotate(angles);
            moveable.Scale(Vector3(scale, scale * stretchY, scale));
            return moveable.CurrentModelTransformation();
        }
    }

    // The distance query prunes every pair of nodes whose volume gap, less
    // the slack, passes the best distance so far: a gap past the distance of
    // the triangles below would lose the answer. Solids whose triangles lie
    // on their leaves' box faces (the cube) make the gaps as tight as they
    // get, nearly touching, at unit and demo size, with and without right
    // angles.
    TEST(PlacedVolume, NodeGapsLessTheSlackNeverPassTheDistanceOfTheirTriangles)
    {
        // A fixed seed, repeated in every trace, makes a failing pose reproducible.
        const std::uint32_t seed = 4242;
        std::mt19937 engine(seed);
        struct Size
        {
            std::string name;
            float scale;
            float spread;
        };
        // Unit size keeps scale 1 with centres within ±1, and demo size uses scale 10 with centres
        // within ±120.
        const std::vector<Size> sizes{{"unit", 1.0f, 1.0f}, {"demo", 10.0f, 120.0f}};
        const std::vector<Testing::NamedSolid> solids{{"cube", Testing::CubeTriangles()},
                                                      {"sphere1", Testing::SphereTriangles(1)}};
        std::size_t tightPairs = 0;
        std::size_t rightAnglePoses = 0;
        for (const MeshVolume volume : {MeshVolume::OrientedBox, MeshVolume::AxisAlignedBox})
        {
            for (const Testing::NamedSolid& solid : solids)
            {
                const MeshShape shape(solid.triangles, volume);
                // The second mesh is always the cube, so the beside poses can rest one cube face
                // against the first solid.
                const MeshShape other(Testing::CubeTriangles(), volume);
                const Detail::TreeWalk tree(shape);
                const Detail::TreeWalk otherTree(other);
                // Node counts come from the shape's node array, and the nodes are visited by index
                // from 0.
                const std::size_t nodeCount = Detail::MeshShapeAccess::Nodes(shape).size();
                const std::size_t otherNodeCount = Detail::MeshShapeAccess::Nodes(other).size();
                const auto ranges = TriangleRanges(tree, nodeCount);
                const auto otherRanges = TriangleRanges(otherTree, otherNodeCount);
                for (const Size& size : sizes)
                {
                    for (int poseIndex = 0; poseIndex < 8; ++poseIndex)
                    {
                        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + solid.name + " against cube, volume " +
                                     std::to_string(static_cast<int>(volume)) + ", " + size.name + " size, pose " +
                                     std::to_string(poseIndex));
                        const Vector3 centre = Testing::DrawVectorIn(engine, -size.spread, size.spread);
                        const Vector3 angles = Testing::DrawVectorIn(engine, -3.1f, 3.1f);
                        // The first placement never stretches, which is why it is expected to keep
                        // its right angles further down.
                        const Transformation placement = Placement(angles, centre, size.scale, 1.0f);
                        // Every other pose turns the other cube as the first
                        // and puts it beside one face, a hair apart: the
                        // leaves' boxes then bound along their own edges
                        // with next to no room. The others draw a turn and
                        // a direction, the centres about two radii apart,
                        // every fourth pose stretched unevenly.
                        const bool beside = poseIndex % 2 == 0;
                        // Only poses 3 and 7 are stretched, each by a factor drawn from [0.5,
                        // 1.5].
                        const float stretchY =
                            !beside && poseIndex % 4 == 3 ? Testing::DrawFloat(engine, 0.5f, 1.5f) : 1.0f;
                        const Vector3 otherAngles = beside ? angles : Testing::DrawVectorIn(engine, -3.1f, 3.1f);
                        // The placed +z unit vector, divided by the uniform scale, gives the unit
                        // normal of the first solid's +z face.
                        const Vector3 faceNormal = (placement.MultVertex(Vector3(0.0f, 0.0f, 1.0f)) -
                                                    placement.MultVertex(Vector3(0.0f, 0.0f, 0.0f))) *
                                                   (1.0f / size.scale);
                        const float gap = Testing::DrawFloat(engine, 0.0f, 0.001f) * size.scale;
                        // Beside, the centres sit two half sides plus the gap apart along that
                        // normal; with scale 10 and half side h that is 20h + gap.
                        const Vector3 offset = beside ? faceNormal * (2.0f * CubeHalfSide() * size.scale + gap)
                                                      : Testing::DrawDirection(engine) *
                                                            (Testing::DrawFloat(engine, 1.6f, 2.4f) * size.scale);
                        const Transformation otherPlacement =
                            Placement(otherAngles, centre + offset, size.scale, stretchY);
                        const Detail::DoublePlacement doublePlacement = Detail::AnalysePlacement(placement);
                        const Detail::DoublePlacement otherDoublePlacement = Detail::AnalysePlacement(otherPlacement);
                        EXPECT_TRUE(doublePlacement.rightAngles);
                        // The second placement keeps its right angles exactly when it is not
                        // stretched.
                        EXPECT_EQ(otherDoublePlacement.rightAngles, stretchY == 1.0f);
                        rightAnglePoses += otherDoublePlacement.rightAngles ? 1 : 0;
                        // The slack adds each placement's own rounding term to a term for the
                        // pair, each scaled by the shapes' reach.
                        const double slack = Detail::PlacementSlack(doublePlacement, shape.Reach()) +
                                             Detail::PlacementSlack(otherDoublePlacement, other.Reach()) +
                                             Detail::RightAngleSlack(doublePlacement, shape.Reach(),
                                                                     otherDoublePlacement, other.Reach());
                        const std::vector<Corners> placed = PlacedCorners(tree, shape.TriangleCount(), placement);
                        const std::vector<Corners> otherPlaced =
                            PlacedCorners(otherTree, other.TriangleCount(), otherPlacement);
                        // The table is flat, one row per triangle of the first solid, so each node
                        // pair only takes a minimum over a rectangle of it.
                        std::vector<double> distances(placed.size() * otherPlaced.size());
                        for (std::size_t first = 0; first < placed.size(); ++first)
                        {
                            for (std::size_t second = 0; second < otherPlaced.size(); ++second)
                            {
                                distances[first * otherPlaced.size() + second] = std::sqrt(
                                    Detail::ClosestPointsOfTriangles(placed[first].data(), otherPlaced[second].data())
                                        .squaredDistance);
                            }
                        }
                        for (std::uint32_t node = 0; node < nodeCount; ++node)
                        {
                            const Detail::PlacedVolume volumeOfNode = Detail::PlaceVolume(tree, node, doublePlacement);
                            for (std::uint32_t otherNode = 0; otherNode < otherNodeCount; ++otherNode)
                            {
                                // Least stays infinite for an empty span, and then the assertion
                                // holds at once.
                                double least = std::numeric_limits<double>::infinity();
                                for (std::uint32_t first = ranges[node].first; first < ranges[node].second; ++first)
                                {
                                    for (std::uint32_t second = otherRanges[otherNode].first;
                                         second < otherRanges[otherNode].second; ++second)
                                    {
                                        least = std::min(least, distances[first * otherPlaced.size() + second]);
                                    }
                                }
                                const double gap =
                                    Detail::VolumeGap(volumeOfNode,
                                                      Detail::PlaceVolume(otherTree, otherNode, otherDoublePlacement));
                                // ASSERT ends the test at the first node pair whose gap, less the
                                // slack, passes the distance.
                                ASSERT_LE(gap - slack, least)
                                    << "nodes " << node << " and " << otherNode << ", slack " << slack;
                                // A pair counts as tight when its gap is positive and above 90% of
                                // the distance, for example gap 0.95 against distance 1.0.
                                tightPairs += gap > 0.0 && gap > 0.9 * least ? 1 : 0;
                            }
                        }
                    }
                }
            }
        }
        // Many gaps come close to the distance they bound, and both kinds of
        // placement were met.
        EXPECT_GT(tightPairs, 1000U);
        // At least one stretch-free second placement must have occurred, so both slack cases were
        // exercised.
        EXPECT_GT(rightAnglePoses, 0U);
    }
}
