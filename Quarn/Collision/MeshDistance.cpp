#include "Quarn/Collision/MeshDistance.h"

#include "Quarn/Collision/Detail/MeshDistanceScratch.h"
#include "Quarn/Collision/Detail/PlacedVolume.h"
#include "Quarn/Collision/Detail/TreeWalk.h"
#include "Quarn/Geometry/Detail/TrianglePair.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace Quarn
{
    namespace
    {
        using Detail::DoublePlacement;
        using Detail::PlacedVolume;
        using Detail::TreeWalk;

        // Pairs measured within this of the tolerance are settled by the
        // touch test itself, so that "touching" means what it means for
        // MeshesTouch even where the distance rounds the other way.
        const double TOUCH_CHECK_DISTANCE = 1.01 * static_cast<double>(FLOAT_BASE_TOLERANCE);

        // Pairs of leaves the search for a touching pair tests for touching
        // before it first bounds their triangles' distance: about what
        // finding a touching pair of the demo's solids takes.
        constexpr std::size_t DIRECT_TOUCH_TESTS = 2;

        std::array<Vector3, 3> PlaceTriangle(const TreeWalk& tree, const std::uint32_t position,
                                             const Transformation& placement)
        {
            const std::array<Vector3, 3>& corners = tree.Corners(position);
            return {placement.MultVertex(corners[0]), placement.MultVertex(corners[1]),
                    placement.MultVertex(corners[2])};
        }

        // How far the other triangle lies wholly on one side of the plane
        // of the first, less what rounding may take from that: a lower bound
        // on their distance, or nothing (minus infinity) for a triangle too
        // thin to have a plane worth the name.
        double SideGap(const std::array<Vector3, 3>& planar, const std::array<Vector3, 3>& other)
        {
            const Detail::DoubleVector3 p0(planar[0]);
            const Detail::DoubleVector3 edge1 = Detail::DoubleVector3(planar[1]) - p0;
            const Detail::DoubleVector3 edge2 = Detail::DoubleVector3(planar[2]) - p0;
            const Detail::DoubleVector3 normal = Cross(edge1, edge2);
            const double squaredNormal = SquaredNorm(normal);
            const double longestSquared = std::max({SquaredNorm(edge1), SquaredNorm(edge2), SquaredNorm(edge2 - edge1)});
            // Below this the normal's direction may be off by more than the
            // allowance for it below.
            if (!(squaredNormal > 1e-12 * longestSquared * longestSquared))
            {
                return -std::numeric_limits<double>::infinity();
            }
            double lowest = std::numeric_limits<double>::infinity();
            double highest = -std::numeric_limits<double>::infinity();
            double reach = 0.0;
            for (const Vector3& corner : other)
            {
                const Detail::DoubleVector3 offset = Detail::DoubleVector3(corner) - p0;
                const double side = Dot(normal, offset);
                lowest = std::min(lowest, side);
                highest = std::max(highest, side);
                reach = std::max(reach, SquaredNorm(offset));
            }
            const double gap = lowest > 0.0 ? lowest : (highest < 0.0 ? -highest : 0.0);
            return gap / std::sqrt(squaredNormal) - 1e-9 * std::sqrt(reach);
        }

        // How far apart the two triangles' shadows lie on the best of the
        // nine axes square to an edge of each, less what rounding may take
        // from that: a lower bound on their distance, or minus infinity when
        // no axis parts them. With the planes' normals these are the axes
        // that part two triangles; they fall short only where corners are
        // nearest.
        double EdgeGap(const std::array<Vector3, 3>& triangle, const std::array<Vector3, 3>& other)
        {
            // Offsets from one corner keep the products at the triangles'
            // size rather than at the configuration's.
            const Detail::DoubleVector3 origin(triangle[0]);
            std::array<Detail::DoubleVector3, 3> corners;
            std::array<Detail::DoubleVector3, 3> otherCorners;
            double squaredReach = 0.0;
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                corners[corner] = Detail::DoubleVector3(triangle[corner]) - origin;
                otherCorners[corner] = Detail::DoubleVector3(other[corner]) - origin;
                squaredReach =
                    std::max({squaredReach, SquaredNorm(corners[corner]), SquaredNorm(otherCorners[corner])});
            }
            std::array<Detail::DoubleVector3, 3> sides;
            std::array<Detail::DoubleVector3, 3> otherSides;
            std::array<double, 3> squaredSides{};
            std::array<double, 3> squaredOtherSides{};
            for (std::size_t edge = 0; edge < 3; ++edge)
            {
                sides[edge] = corners[(edge + 1) % 3] - corners[edge];
                otherSides[edge] = otherCorners[(edge + 1) % 3] - otherCorners[edge];
                squaredSides[edge] = SquaredNorm(sides[edge]);
                squaredOtherSides[edge] = SquaredNorm(otherSides[edge]);
            }
            // The best gap so far and its axis's squared length: gaps over
            // lengths are compared by their squares, with one root at the end.
            double bestGap = 0.0;
            double bestSquaredLength = 1.0;
            for (std::size_t edge = 0; edge < 3; ++edge)
            {
                for (std::size_t otherEdge = 0; otherEdge < 3; ++otherEdge)
                {
                    const Detail::DoubleVector3 axis = Cross(sides[edge], otherSides[otherEdge]);
                    const double squaredLength = SquaredNorm(axis);
                    // Below this the axis's direction may be off by more
                    // than the allowance for rounding.
                    if (!(squaredLength > 1e-12 * squaredSides[edge] * squaredOtherSides[otherEdge]))
                    {
                        continue;
                    }
                    // Square to both edges, the axis sees each edge as one
                    // point (up to rounding, within the allowance): each
                    // shadow spans an edge's point and the opposite corner.
                    const double edgeShadow = Dot(axis, corners[edge]);
                    const double cornerShadow = Dot(axis, corners[(edge + 2) % 3]);
                    const double otherEdgeShadow = Dot(axis, otherCorners[otherEdge]);
                    const double otherCornerShadow = Dot(axis, otherCorners[(otherEdge + 2) % 3]);
                    const double gap = std::max(std::min(otherEdgeShadow, otherCornerShadow) -
                                                    std::max(edgeShadow, cornerShadow),
                                                std::min(edgeShadow, cornerShadow) -
                                                    std::max(otherEdgeShadow, otherCornerShadow));
                    if (gap > 0.0 && gap * gap * bestSquaredLength > bestGap * bestGap * squaredLength)
                    {
                        bestGap = gap;
                        bestSquaredLength = squaredLength;
                    }
                }
            }
            if (!(bestGap > 0.0))
            {
                return -std::numeric_limits<double>::infinity();
            }
            return bestGap / std::sqrt(bestSquaredLength) - 2e-9 * std::sqrt(squaredReach);
        }

        class DistanceSearch
        {
        public:
            DistanceSearch(const MeshShape& shape, const Transformation& placement, const MeshShape& other,
                           const Transformation& otherPlacement, const MeshDistanceOptions& options)
                : tree(shape)
                , otherTree(other)
                , placement(placement)
                , otherPlacement(otherPlacement)
                , doublePlacement(Detail::AnalysePlacement(placement))
                , otherDoublePlacement(Detail::AnalysePlacement(otherPlacement))
                , upperBound(options.upperBound)
                , absoluteError(std::max(0.0, static_cast<double>(options.absoluteError)))
                , relativeError(std::max(0.0, static_cast<double>(options.relativeError)))
                , inverseGrowth(1.0 / (1.0 + relativeError))
            {
                slack = Detail::PlacementSlack(doublePlacement, shape.Reach()) +
                        Detail::PlacementSlack(otherDoublePlacement, other.Reach()) +
                        Detail::RightAngleSlack(doublePlacement, shape.Reach(), otherDoublePlacement, other.Reach());
            }

            MeshDistanceResult Run(std::vector<Detail::PendingPair>& pending, std::vector<Detail::PendingPair>& queue,
                                   Detail::PlacedVolumeCache& placedVolumes)
            {
                if (!doublePlacement.finite || !otherDoublePlacement.finite || tree.Shape().TriangleCount() == 0 ||
                    otherTree.Shape().TriangleCount() == 0 || !(upperBound >= 0.0))
                {
                    return result;
                }
                pending.clear();
                queue.clear();
                cache = &placedVolumes;
                cache->Start(Detail::MeshShapeAccess::Nodes(tree.Shape()).size(),
                             Detail::MeshShapeAccess::Nodes(otherTree.Shape()).size());
                const Detail::PendingPair root{0, 0, Bound(Place(0), PlaceOther(0))};
                if (Pruned(root.lowerBound))
                {
                    return result;
                }
                if (root.lowerBound <= TOUCH_CHECK_DISTANCE)
                {
                    pending.push_back(root);
                    if (FindTouchingPair(pending, queue))
                    {
                        return result;
                    }
                }
                else
                {
                    queue.push_back(root);
                }
                FindLeastDistance(queue);
                return result;
            }

        private:
            [[nodiscard]] const PlacedVolume& Place(const std::uint32_t node) const
            {
                return cache->Get(0, tree, node, doublePlacement);
            }

            [[nodiscard]] const PlacedVolume& PlaceOther(const std::uint32_t otherNode) const
            {
                return cache->Get(1, otherTree, otherNode, otherDoublePlacement);
            }

            // A lower bound on the distance of the volumes' triangles; once
            // it is past what Pruned drops, no tighter one is sought.
            [[nodiscard]] double Bound(const PlacedVolume& volume, const PlacedVolume& otherVolume) const
            {
                const double enough = (Limit() - absoluteError) * inverseGrowth + slack;
                return Detail::VolumeGap(volume, otherVolume, enough) - slack;
            }

            // The distance every pair must beat: the best so far, or the
            // caller's bound before any.
            [[nodiscard]] double Limit() const { return result.found ? bestDistance : upperBound; }

            // A pair whose lower bound, widened by the errors allowed, is past
            // the limit cannot improve the answer by more than they allow.
            [[nodiscard]] bool Pruned(const double lowerBound) const
            {
                return lowerBound * (1.0 + relativeError) + absoluteError > Limit();
            }

            // The two pairs that replace a pair of nodes, one not a leaf: the
            // larger volume's children with the other node, so both shrink
            // together, each with its lower bound.
            void Split(const Detail::PendingPair& pair, Detail::PendingPair (&children)[2]) const
            {
                const bool leaf = tree.IsLeaf(pair.node);
                const bool otherLeaf = otherTree.IsLeaf(pair.otherNode);
                const bool splitFirst =
                    otherLeaf || (!leaf && doublePlacement.stretch * tree.SphereRadius(pair.node) >=
                                               otherDoublePlacement.stretch * otherTree.SphereRadius(pair.otherNode));
                if (splitFirst)
                {
                    const PlacedVolume& otherVolume = PlaceOther(pair.otherNode);
                    const std::uint32_t first = tree.FirstChild(pair.node);
                    const std::uint32_t second = tree.SecondChild(pair.node);
                    children[0] = {first, pair.otherNode, Bound(Place(first), otherVolume)};
                    children[1] = {second, pair.otherNode, Bound(Place(second), otherVolume)};
                }
                else
                {
                    const PlacedVolume& volume = Place(pair.node);
                    const std::uint32_t first = otherTree.FirstChild(pair.otherNode);
                    const std::uint32_t second = otherTree.SecondChild(pair.otherNode);
                    children[0] = {pair.node, first, Bound(volume, PlaceOther(first))};
                    children[1] = {pair.node, second, Bound(volume, PlaceOther(second))};
                }
            }

            [[nodiscard]] bool Leaves(const Detail::PendingPair& pair) const
            {
                return tree.IsLeaf(pair.node) && otherTree.IsLeaf(pair.otherNode);
            }

            // Whether the pair is of two leaves of one triangle each.
            [[nodiscard]] bool SingleTriangles(const Detail::PendingPair& pair) const
            {
                return Leaves(pair) && tree.TriangleCount(pair.node) == 1 &&
                       otherTree.TriangleCount(pair.otherNode) == 1;
            }

            // Depth first through the pairs whose volumes come within the
            // touch distance, as a collision query goes, testing their
            // triangles for touching alone (past the first few pairs of
            // leaves, those whose own bound comes that near): when the shapes
            // touch, this finds a touching pair without measuring any
            // distance. Every
            // other pair met, and every pair of leaves that does not touch,
            // is left in the queue for the distance search. Returns true
            // once a touching pair is the result.
            bool FindTouchingPair(std::vector<Detail::PendingPair>& pending, std::vector<Detail::PendingPair>& queue)
            {
                std::size_t leafPairsMet = 0;
                while (!pending.empty())
                {
                    Detail::PendingPair pair = pending.back();
                    pending.pop_back();
                    if (Leaves(pair))
                    {
                        // Shapes that touch mostly do so in the first pairs
                        // of leaves met; past those, single triangles take
                        // their own bound first, which the distance search
                        // wants too: most pairs of a near miss are then
                        // cleared without the touch test.
                        if (leafPairsMet++ >= DIRECT_TOUCH_TESTS && SingleTriangles(pair))
                        {
                            pair.refined = true;
                            pair.lowerBound = std::max(pair.lowerBound, TriangleGap(pair));
                        }
                        if (!(pair.lowerBound > TOUCH_CHECK_DISTANCE) && TouchLeaves(pair.node, pair.otherNode))
                        {
                            return true;
                        }
                        if (!Pruned(pair.lowerBound))
                        {
                            queue.push_back(pair);
                        }
                        continue;
                    }
                    Detail::PendingPair children[2];
                    Split(pair, children);
                    // The nearer child goes on top, to be visited first.
                    const std::size_t nearer = children[1].lowerBound < children[0].lowerBound ? 1 : 0;
                    for (const std::size_t index : {1 - nearer, nearer})
                    {
                        if (Pruned(children[index].lowerBound))
                        {
                            continue;
                        }
                        (children[index].lowerBound <= TOUCH_CHECK_DISTANCE ? pending : queue).push_back(children[index]);
                    }
                }
                return false;
            }

            // Best first: the pair of least lower bound is visited next, so
            // no pair is visited whose bound is past the least distance
            // (widened by the errors allowed). The nearer child of a pair
            // is visited at once, without passing through the heap, while
            // no pair waiting there is nearer.
            void FindLeastDistance(std::vector<Detail::PendingPair>& queue)
            {
                const auto fartherFirst = [](const Detail::PendingPair& pair, const Detail::PendingPair& other) {
                    return pair.lowerBound > other.lowerBound;
                };
                const auto wait = [&](const Detail::PendingPair& pair) {
                    queue.push_back(pair);
                    std::push_heap(queue.begin(), queue.end(), fartherFirst);
                };
                std::make_heap(queue.begin(), queue.end(), fartherFirst);
                while (!queue.empty() && !result.touching)
                {
                    std::pop_heap(queue.begin(), queue.end(), fartherFirst);
                    Detail::PendingPair pair = queue.back();
                    queue.pop_back();
                    // Every pair left is at least as far.
                    if (Pruned(pair.lowerBound))
                    {
                        return;
                    }
                    for (;;)
                    {
                        if (Leaves(pair))
                        {
                            // A pair of single triangles first takes the
                            // tighter bound of the triangles themselves, and
                            // with it waits behind any nearer pair: most
                            // pairs near the answer then go unmeasured.
                            if (!pair.refined && !queue.empty() && SingleTriangles(pair))
                            {
                                pair.refined = true;
                                pair.lowerBound = std::max(pair.lowerBound, TriangleGap(pair));
                                if (Pruned(pair.lowerBound))
                                {
                                    break;
                                }
                                if (queue.front().lowerBound < pair.lowerBound)
                                {
                                    wait(pair);
                                    break;
                                }
                            }
                            MeasureLeaves(pair.node, pair.otherNode);
                            break;
                        }
                        Detail::PendingPair children[2];
                        Split(pair, children);
                        const std::size_t nearer = children[1].lowerBound < children[0].lowerBound ? 1 : 0;
                        if (!Pruned(children[1 - nearer].lowerBound))
                        {
                            wait(children[1 - nearer]);
                        }
                        pair = children[nearer];
                        if (Pruned(pair.lowerBound))
                        {
                            break;
                        }
                        if (!queue.empty() && queue.front().lowerBound < pair.lowerBound)
                        {
                            wait(pair);
                            break;
                        }
                    }
                }
            }

            // A lower bound on the distance of the one triangle of each leaf
            // of the pair: the gaps on their planes' normals and on the axes
            // square to an edge of each.
            [[nodiscard]] double TriangleGap(const Detail::PendingPair& pair) const
            {
                const std::array<Vector3, 3> triangle =
                    PlaceTriangle(tree, tree.FirstTriangle(pair.node), placement);
                const std::array<Vector3, 3> otherTriangle =
                    PlaceTriangle(otherTree, otherTree.FirstTriangle(pair.otherNode), otherPlacement);
                return std::max({SideGap(triangle, otherTriangle), SideGap(otherTriangle, triangle),
                                 EdgeGap(triangle, otherTriangle)});
            }

            // Returns true once a pair of the two leaves' triangles touches,
            // the result then.
            bool TouchLeaves(const std::uint32_t leaf, const std::uint32_t otherLeaf)
            {
                const std::uint32_t first = tree.FirstTriangle(leaf);
                const std::uint32_t end = first + tree.TriangleCount(leaf);
                const std::uint32_t otherFirst = otherTree.FirstTriangle(otherLeaf);
                const std::uint32_t otherEnd = otherFirst + otherTree.TriangleCount(otherLeaf);
                for (std::uint32_t position = first; position < end; ++position)
                {
                    const std::array<Vector3, 3> triangle = PlaceTriangle(tree, position, placement);
                    for (std::uint32_t otherPosition = otherFirst; otherPosition < otherEnd; ++otherPosition)
                    {
                        const std::array<Vector3, 3> otherTriangle =
                            PlaceTriangle(otherTree, otherPosition, otherPlacement);
                        if (Detail::TrianglesTouch(triangle.data(), otherTriangle.data()))
                        {
                            Record(Detail::ClosestPointsOfTriangles(triangle.data(), otherTriangle.data()), 0.0,
                                   true, position, otherPosition);
                            return true;
                        }
                    }
                }
                return false;
            }

            void MeasureLeaves(const std::uint32_t leaf, const std::uint32_t otherLeaf)
            {
                const std::uint32_t first = tree.FirstTriangle(leaf);
                const std::uint32_t end = first + tree.TriangleCount(leaf);
                const std::uint32_t otherFirst = otherTree.FirstTriangle(otherLeaf);
                const std::uint32_t otherEnd = otherFirst + otherTree.TriangleCount(otherLeaf);
                for (std::uint32_t position = first; position < end; ++position)
                {
                    const std::array<Vector3, 3> triangle = PlaceTriangle(tree, position, placement);
                    for (std::uint32_t otherPosition = otherFirst; otherPosition < otherEnd; ++otherPosition)
                    {
                        const std::array<Vector3, 3> otherTriangle =
                            PlaceTriangle(otherTree, otherPosition, otherPlacement);
                        if (Measure(triangle, position, otherTriangle, otherPosition))
                        {
                            return;
                        }
                    }
                }
            }

            // Returns true once the pair touches: nothing is nearer.
            bool Measure(const std::array<Vector3, 3>& triangle, const std::uint32_t position,
                         const std::array<Vector3, 3>& otherTriangle, const std::uint32_t otherPosition)
            {
                // Farther than the limit and the touch check by the planes
                // alone, the pair can be neither better nor touching.
                const double planeGap = std::max(SideGap(triangle, otherTriangle), SideGap(otherTriangle, triangle));
                if (planeGap > std::max(Limit(), TOUCH_CHECK_DISTANCE))
                {
                    return false;
                }
                const Detail::TriangleClosestPoints closest =
                    Detail::ClosestPointsOfTriangles(triangle.data(), otherTriangle.data());
                const double distance = std::sqrt(closest.squaredDistance);
                const bool touching = distance <= TOUCH_CHECK_DISTANCE &&
                                      Detail::TrianglesTouch(triangle.data(), otherTriangle.data());
                const bool better = result.found ? distance < bestDistance : distance <= upperBound;
                if (!touching && !better)
                {
                    return false;
                }
                Record(closest, touching ? 0.0 : distance, touching, position, otherPosition);
                return touching;
            }

            void Record(const Detail::TriangleClosestPoints& closest, const double distance, const bool touching,
                        const std::uint32_t position, const std::uint32_t otherPosition)
            {
                bestDistance = distance;
                result.found = true;
                result.touching = touching;
                result.distance = static_cast<float>(bestDistance);
                result.point = closest.onFirst.ToFloat();
                result.otherPoint = closest.onSecond.ToFloat();
                result.triangle = tree.InputIndex(position);
                result.otherTriangle = otherTree.InputIndex(otherPosition);
            }

            TreeWalk tree;
            TreeWalk otherTree;
            const Transformation& placement;
            const Transformation& otherPlacement;
            DoublePlacement doublePlacement;
            DoublePlacement otherDoublePlacement;
            double upperBound;
            double absoluteError;
            double relativeError;
            // 1 / (1 + relativeError), for the bound past which a pair is
            // dropped: a threshold only, so rounding just shifts it.
            double inverseGrowth;
            double slack = 0.0;
            double bestDistance = 0.0;
            MeshDistanceResult result;
            // The context's, for the query that runs.
            Detail::PlacedVolumeCache* cache = nullptr;
        };
    }

    MeshDistanceContext::MeshDistanceContext() = default;

    MeshDistanceContext::MeshDistanceContext(const MeshDistanceContext&)
        : MeshDistanceContext()
    {
    }

    MeshDistanceContext& MeshDistanceContext::operator=(const MeshDistanceContext&)
    {
        scratch.reset();
        return *this;
    }

    MeshDistanceContext::MeshDistanceContext(MeshDistanceContext&& other) noexcept = default;

    MeshDistanceContext& MeshDistanceContext::operator=(MeshDistanceContext&& other) noexcept = default;

    MeshDistanceContext::~MeshDistanceContext() = default;

    MeshDistanceResult MeshDistance(const MeshShape& shape, const Transformation& placement, const MeshShape& other,
                                    const Transformation& otherPlacement, MeshDistanceContext& context,
                                    const MeshDistanceOptions& options)
    {
        DistanceSearch search(shape, placement, other, otherPlacement, options);
        Detail::MeshDistanceScratch& scratch = Detail::MeshDistanceAccess::Scratch(context);
        return search.Run(scratch.pending, scratch.queue, scratch.placedVolumes);
    }

    MeshDistanceResult MeshDistance(const MeshShape& shape, const Moveable& placement, const MeshShape& other,
                                    const Moveable& otherPlacement, MeshDistanceContext& context,
                                    const MeshDistanceOptions& options)
    {
        return MeshDistance(shape, placement.CurrentModelTransformation(), other,
                            otherPlacement.CurrentModelTransformation(), context, options);
    }
}
