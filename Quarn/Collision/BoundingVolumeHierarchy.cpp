/*
 * Builds and queries octree-shaped bounding volume hierarchies over a triangle list, for spheres,
 * axis-aligned boxes and oriented boxes. Construction keeps only finite triangles, fits a root
 * volume around their distinct vertices and splits each node about its volume's split centre into
 * up to eight octant children. Splitting stops when a node holds at most leafCapacity triangles,
 * reaches maxDepth or cannot divide its triangles. Queries walk the tree level by level against
 * another hierarchy or an oriented box under the given placements and collect the triangle indices
 * of the leaves they reach. Validate checks a built tree against its triangles and returns an
 * empty string when every rule holds.
 */
#include "Quarn/Collision/BoundingVolumeHierarchy.h"

#include "Quarn/Collision/Detail/BoundingVolumeTraits.h"
#include "Quarn/Collision/Detail/VolumeEnclosure.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <cmath>

namespace Quarn
{
    namespace
    {
        // Sorted, then runs of exactly equal points merged: a vertex shared by
        // several triangles must not weigh more in a volume's centroid.
        std::vector<Vector3> SortedDistinct(std::vector<Vector3> points)
        {
            // Sorting puts equal points next to each other, since std::unique only merges
            // neighbours, and it makes the result independent of the input order.
            std::sort(points.begin(), points.end());
            const auto end = std::unique(points.begin(), points.end(), [](const Vector3& a, const Vector3& b) {
                // Exact equality only: two points that differ by a rounding step both stay.
                return a.PreciselyEqualTo(b);
            });
            points.erase(end, points.end());
            return points;
        }

        void AppendVertices(const Triangle<Vector3>& triangle, std::vector<Vector3>& points)
        {
            points.push_back(triangle[0]);
            points.push_back(triangle[1]);
            points.push_back(triangle[2]);
        }

        // No coordinate of the triangle, no element of the placement's model
        // transformation, no part of the box is NaN or infinite.
        bool IsFinite(const Triangle<Vector3>& triangle)
        {
            return triangle[0].isFinite() && triangle[1].isFinite() && triangle[2].isFinite();
        }

        bool IsFinite(const Moveable& placement)
        {
            return placement.CurrentModelTransformation().IsFinite();
        }

        bool IsFinite(const OrientedBox& box)
        {
            return box.center.isFinite() && box.localBox.min.isFinite() && box.localBox.max.isFinite() &&
                   box.rotationInverse.IsFinite();
        }

        // The entries of triangles whose triangle is finite.
        TriangleInputMap MakeFiniteTriangleInputMap(const std::vector<Triangle<Vector3>>& triangles)
        {
            // Keys are the triangles' positions in the input vector, so a skipped non-finite
            // triangle leaves a gap in the keys rather than renumbering the rest.
            TriangleInputMap triangleMap;
            triangleMap.reserve(triangles.size());
            for (std::size_t index = 0; index < triangles.size(); ++index)
            {
                if (IsFinite(triangles[index]))
                {
                    triangleMap.emplace(index, triangles[index]);
                }
            }
            return triangleMap;
        }

        // The octant slot of a triangle from its relation to the three
        // splitting planes: the lowest-numbered slot its sides allow.
        std::size_t OctantOf(const TrianglePlaneRelation xRelation, const TrianglePlaneRelation yRelation,
                             const TrianglePlaneRelation zRelation)
        {
            // A triangle in or across a plane takes the side with the clear
            // bit, the lowest slot it may use: +x, -y and +z.
            const std::size_t xBit = xRelation == TrianglePlaneRelation::NegativeSide ? 4u : 0u;
            // Example: a triangle wholly on the -x side and on the +y side that straddles the z
            // plane gives 4 | 2 | 0, slot 6.
            const std::size_t yBit = yRelation == TrianglePlaneRelation::PositiveSide ? 2u : 0u;
            const std::size_t zBit = zRelation == TrianglePlaneRelation::NegativeSide ? 1u : 0u;
            return xBit | yBit | zBit;
        }

        // How the tree fits, splits and tests its volumes.
        template <typename BoundingVolume>
        using Traits = Detail::BoundingVolumeTraits<BoundingVolume>;

        // A length that grows with the coordinates a volume was fitted from.
        float EnclosureTolerance(const Vector3& centre, const float size)
        {
            // The base tolerance scaled by max(1, |centre| + size): a centre of norm 5 with size 2
            // gives 7 times the base, while small volumes near the origin keep the base itself.
            return FLOAT_BASE_TOLERANCE * std::max(1.0f, centre.norm() + size);
        }

        bool WithinBox(const AxisAlignedBox& box, const Vector3& point, const float tolerance)
        {
            // Inclusive bounds, widened by the tolerance on every side.
            return point.x >= box.min.x - tolerance && point.y >= box.min.y - tolerance &&
                   point.z >= box.min.z - tolerance && point.x <= box.max.x + tolerance &&
                   point.y <= box.max.y + tolerance && point.z <= box.max.z + tolerance;
        }
    }

    namespace Detail
    {
        bool Encloses(const Sphere& volume, const Vector3& point)
        {
            // A point counts as inside when its distance from the centre is at most the radius
            // plus the tolerance.
            return volume.center.distanceTo(point) <=
                   volume.radius + EnclosureTolerance(volume.center, volume.radius);
        }

        bool Encloses(const AxisAlignedBox& volume, const Vector3& point)
        {
            // Half the diagonal is how far the box reaches from its centroid, the size the
            // tolerance scales with.
            const float halfDiagonal = volume.DiagonalLength() / 2.0f;
            return WithinBox(volume, point, EnclosureTolerance(volume.Centroid(), halfDiagonal));
        }

        bool Encloses(const OrientedBox& volume, const Vector3& point)
        {
            // The point is brought into the box's own frame, first shifted by the centre and then
            // turned by the inverse rotation, and is then compared with the local box.
            const Vector3 local = volume.rotationInverse.MultVertex(point - volume.center);
            // The local box need not be centred on the origin, so the reach adds its centroid's
            // distance from the origin to the half diagonal.
            const float reach = volume.localBox.Centroid().norm() + volume.DiagonalLength() / 2.0f;
            return WithinBox(volume.localBox, local, EnclosureTolerance(volume.center, reach));
        }
    }

    TriangleInputMap MakeTriangleInputMap(const std::vector<Triangle<Vector3>>& triangles)
    {
        // Unlike MakeFiniteTriangleInputMap, every triangle is kept, finite or not; Fill drops the
        // non-finite ones when it takes the map.
        TriangleInputMap triangleMap;
        triangleMap.reserve(triangles.size());
        for (std::size_t index = 0; index < triangles.size(); ++index)
        {
            triangleMap.emplace(index, triangles[index]);
        }
        return triangleMap;
    }

    std::vector<Vector3> GetUniquePointsFromTriangles(const std::vector<Triangle<Vector3>>& triangles)
    {
        std::vector<Vector3> points;
        // Three vertices per triangle before duplicates are merged.
        points.reserve(3 * triangles.size());
        for (const Triangle<Vector3>& triangle : triangles)
        {
            AppendVertices(triangle, points);
        }
        return SortedDistinct(std::move(points));
    }

    std::vector<Vector3> GetUniquePointsFromTriangles(const TriangleInputMap& triangles)
    {
        std::vector<Vector3> points;
        points.reserve(3 * triangles.size());
        // The map's iteration order does not matter, since SortedDistinct sorts the points.
        for (const auto& entry : triangles)
        {
            AppendVertices(entry.second, points);
        }
        return SortedDistinct(std::move(points));
    }

    template <typename BoundingVolume>
    BoundingVolumeHierarchy<BoundingVolume>::Node::Node(const TriangleInputMap& triangleMap,
                                                        const BoundingVolume& boundingVolume,
                                                        const std::size_t leafCapacity, const std::size_t depth,
                                                        const std::size_t maxDepth)
        : boundingVolume(boundingVolume)
    {
        // Depth first through a list of the nodes still to fill rather than
        // by recursion: a chain of splits can be as deep as there are
        // triangles. Each child is filled from its own map, so the tree does
        // not depend on the order the list is worked off.
        std::vector<PendingNode> pending;
        // The root is filled first; the children it queues are then taken from the back of the
        // list, last queued first.
        Fill(triangleMap, leafCapacity, depth, maxDepth, pending);
        while (!pending.empty())
        {
            // The entry is moved out before pop_back because Fill may push onto pending, which
            // could move the entries of the vector.
            PendingNode next = std::move(pending.back());
            pending.pop_back();
            next.node->Fill(next.triangleMap, leafCapacity, next.depth, maxDepth, pending);
        }
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::Node::Fill(const TriangleInputMap& triangleMap,
                                                             const std::size_t leafCapacity, const std::size_t depth,
                                                             const std::size_t maxDepth,
                                                             std::vector<PendingNode>& pending)
    {
        // An empty map leaves the node with no indices and no children; each child starts this way
        // when it is made in Fill.
        if (triangleMap.empty())
        {
            return;
        }
        triangleIndices.reserve(triangleMap.size());
        for (const auto& [index, triangle] : triangleMap)
        {
            // Non-finite entries are skipped here too, for maps that came from
            // MakeTriangleInputMap.
            if (IsFinite(triangle))
            {
                triangleIndices.push_back(index);
            }
        }
        // Example: with leafCapacity 8 a node of 8 triangles stays a leaf; at depth maxDepth a
        // node stays a leaf however many triangles it has.
        if (triangleIndices.size() <= leafCapacity || depth >= maxDepth)
        {
            return;
        }

        // The split centre comes from the volume's traits, so each kind of volume decides where
        // its node is cut.
        const Vector3 centre = Traits<BoundingVolume>::SplitCentre(boundingVolume);
        const Plane xPlane(centre, Vector3::XAxis());
        const Plane yPlane(centre, Vector3::YAxis());
        const Plane zPlane(centre, Vector3::ZAxis());
        std::array<TriangleInputMap, 8> octantMaps;
        for (const auto& [index, triangle] : triangleMap)
        {
            if (!IsFinite(triangle))
            {
                continue;
            }
            const std::size_t octant =
                OctantOf(xPlane.triangleIntersectionTest(triangle), yPlane.triangleIntersectionTest(triangle),
                                 zPlane.triangleIntersectionTest(triangle));
            // Each finite triangle lands in exactly one octant, so the octant sizes add up to
            // triangleCount.
            octantMaps[octant].emplace(index, triangle);
        }
        // One octant holding every triangle would be a child with this
        // node's triangles, so its volume and its split again: a copy of
        // this node, down to maxDepth.
        const std::size_t triangleCount = triangleIndices.size();
        // As the sizes add up to triangleCount, this also catches the case of a single non-empty
        // octant: the node then stays a leaf that keeps all its triangles.
        if (std::any_of(octantMaps.begin(), octantMaps.end(),
                        [triangleCount](const TriangleInputMap& octantMap) {
                            return octantMap.size() == triangleCount;
                        }))
        {
            return;
        }
        // The only place a node stops being a leaf; an internal node still keeps its own
        // triangleIndices, which ValidateChildren compares with its children's.
        isLeaf = false;
        for (std::size_t octant = 0; octant < octantMaps.size(); ++octant)
        {
            TriangleInputMap& octantMap = octantMaps[octant];
            if (octantMap.empty())
            {
                continue;
            }
            // Made as an empty leaf around its volume; filled when the
            // constructor reaches it in the pending list.
            const BoundingVolume volume = Traits<BoundingVolume>::FromPoints(GetUniquePointsFromTriangles(octantMap));
            // The empty map makes the child's constructor return without building anything; the
            // pointer stored in pending stays valid because the node lives behind its unique_ptr.
            children[octant] = std::make_unique<Node>(TriangleInputMap(), volume, leafCapacity, depth + 1, maxDepth);
            // The child's volume is fitted before octantMap is moved from, and it is fitted to the
            // octant's own vertices rather than cut from the parent's volume.
            pending.push_back(PendingNode{children[octant].get(), std::move(octantMap), depth + 1});
        }
    }

    template <typename BoundingVolume>
    BoundingVolumeHierarchy<BoundingVolume>::Node::Node(const Node& other)
        : boundingVolume(other.boundingVolume), isLeaf(other.isLeaf), triangleIndices(other.triangleIndices)
    {
        // A deep copy: each present child is copied with its whole subtree, and empty slots stay
        // empty.
        for (std::size_t slot = 0; slot < children.size(); ++slot)
        {
            if (other.children[slot])
            {
                children[slot] = std::make_unique<Node>(*other.children[slot]);
            }
        }
    }

    template <typename BoundingVolume>
    BoundingVolumeHierarchy<BoundingVolume>::BoundingVolumeHierarchy(const std::vector<Triangle<Vector3>>& triangles,
                                                                     const std::size_t leafCapacity,
                                                                     const std::size_t maxDepth)
    {
        // The tree is built at once, so Root always has a root to return.
        ConstructFromTriangles(triangles, leafCapacity, maxDepth);
    }

    template <typename BoundingVolume>
    BoundingVolumeHierarchy<BoundingVolume>::BoundingVolumeHierarchy(const BoundingVolumeHierarchy& other)
        : root(std::make_unique<Node>(*other.root))
    {
    }

    template <typename BoundingVolume>
    BoundingVolumeHierarchy<BoundingVolume>& BoundingVolumeHierarchy<BoundingVolume>::operator=(
        const BoundingVolumeHierarchy& other)
    {
        // Self-assignment is skipped; otherwise the copy is made first and only then replaces
        // root, and the old tree is released by its unique_ptr.
        if (this != &other)
        {
            root = std::make_unique<Node>(*other.root);
        }
        return *this;
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::ConstructFromTriangles(
        const std::vector<Triangle<Vector3>>& triangles, const std::size_t leafCapacity, const std::size_t maxDepth)
    {
        // Non-finite triangles are dropped before fitting, so they cannot spoil the root volume.
        const TriangleInputMap triangleMap = MakeFiniteTriangleInputMap(triangles);
        const BoundingVolume rootVolume = Traits<BoundingVolume>::FromPoints(GetUniquePointsFromTriangles(triangleMap));
        root = std::make_unique<Node>(triangleMap, rootVolume, leafCapacity, 0, maxDepth);
    }

    template <typename BoundingVolume>
    const typename BoundingVolumeHierarchy<BoundingVolume>::Node& BoundingVolumeHierarchy<BoundingVolume>::Root() const
    {
        return *root;
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::Report(const Node& leaf, IndexSet& indices)
    {
        // A leaf is reported by adding all its triangle indices; internal nodes are never
        // reported.
        indices.insert(leaf.triangleIndices.begin(), leaf.triangleIndices.end());
    }

    template <typename BoundingVolume>
    bool BoundingVolumeHierarchy<BoundingVolume>::Intersects(const Node& node, const Moveable& placement,
                                                             const Node& other, const Moveable& otherPlacement)
    {
        // The traits test the two volumes under their placements.
        return Traits<BoundingVolume>::Intersects(node.boundingVolume, placement, other.boundingVolume, otherPlacement);
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::GetIntersection(const Moveable& placement,
                                                                  const BoundingVolumeHierarchy& other,
                                                                  const Moveable& otherPlacement, IndexSet& indices,
                                                                  IndexSet& otherIndices) const
    {
        // This overload uses fresh scratch for each call; passing a QueryScratch reuses its
        // vectors' memory across queries.
        QueryScratch scratch;
        GetIntersection(placement, other, otherPlacement, indices, otherIndices, scratch);
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::GetIntersection(const Moveable& placement,
                                                                  const BoundingVolumeHierarchy& other,
                                                                  const Moveable& otherPlacement, IndexSet& indices,
                                                                  IndexSet& otherIndices, QueryScratch& scratch) const
    {
        // Non-finite placements or roots that do not meet leave both index sets untouched.
        if (!IsFinite(placement) || !IsFinite(otherPlacement) ||
            !Intersects(*root, placement, *other.root, otherPlacement))
        {
            return;
        }
        // A root leaf is reported here, as the refinement below only reports children.
        if (root->isLeaf)
        {
            Report(*root, indices);
        }
        if (other.root->isLeaf)
        {
            Report(*other.root, otherIndices);
        }
        std::array<Frontier, 4>& frontiers = scratch.frontiers;
        Frontier& frontier = frontiers[0];
        Frontier& otherFrontier = frontiers[1];
        Frontier& next = frontiers[2];
        Frontier& otherNext = frontiers[3];
        // assign discards whatever an earlier query left in the scratch frontiers.
        frontier.assign(1, root.get());
        otherFrontier.assign(1, other.root.get());
        // Both trees descend one level per pass, each side's children tested
        // against the other side's nodes of the same level. A leaf that was
        // hit stays in its side's frontier: the other side must keep
        // refining against it, or its deeper triangles near that leaf would
        // be lost. When one side has no internal nodes left, the other
        // finishes alone against that side's frontier.
        while (true)
        {
            const bool refinable = HasInternalNode(frontier);
            const bool otherRefinable = HasInternalNode(otherFrontier);
            if (!refinable && !otherRefinable)
            {
                return;
            }
            // Only leaves are left on this side, so the other side descends alone against them.
            if (!refinable)
            {
                FinalizeIntersection(otherPlacement, placement, otherFrontier, frontier, otherIndices,
                                     scratch.queue);
                return;
            }
            if (!otherRefinable)
            {
                FinalizeIntersection(placement, otherPlacement, frontier, otherFrontier, indices, scratch.queue);
                return;
            }
            // Both calls read the frontiers of the same level: the second one takes frontier
            // before the swap, so neither side is tested against the other's newly refined level.
            RefineFrontier(frontier, otherFrontier, placement, otherPlacement, next, indices);
            RefineFrontier(otherFrontier, frontier, otherPlacement, placement, otherNext, otherIndices);
            // After the swaps the old frontiers serve as the next targets; RefineFrontier clears
            // them before use.
            frontier.swap(next);
            otherFrontier.swap(otherNext);
        }
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::GetIntersection(const Moveable& placement, const OrientedBox& box,
                                                                  IndexSet& indices) const
    {
        QueryScratch scratch;
        GetIntersection(placement, box, indices, scratch);
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::GetIntersection(const Moveable& placement, const OrientedBox& box,
                                                                  IndexSet& indices, QueryScratch& scratch) const
    {
        // The same guards as the two-tree query, with the box tested against the root volume under
        // the placement.
        if (!IsFinite(placement) || !IsFinite(box) ||
            !Traits<BoundingVolume>::IntersectsBox(box, root->boundingVolume, placement))
        {
            return;
        }
        if (root->isLeaf)
        {
            Report(*root, indices);
            return;
        }
        // Breadth first, one level per pass; a leaf is reported as soon as
        // its volume meets the box, an internal node waits for the next pass.
        Frontier& frontier = scratch.frontiers[0];
        Frontier& next = scratch.frontiers[1];
        frontier.assign(1, root.get());
        while (!frontier.empty())
        {
            // next still holds the level before last, so it is cleared first.
            next.clear();
            next.reserve(frontier.size());
            for (const Node* node : frontier)
            {
                // An empty slot is an octant that received no triangles.
                for (const std::unique_ptr<Node>& child : node->children)
                {
                    if (!child || !Traits<BoundingVolume>::IntersectsBox(box, child->boundingVolume, placement))
                    {
                        continue;
                    }
                    if (child->isLeaf)
                    {
                        Report(*child, indices);
                    }
                    else
                    {
                        next.push_back(child.get());
                    }
                }
            }
            frontier.swap(next);
        }
    }

    template <typename BoundingVolume>
    bool BoundingVolumeHierarchy<BoundingVolume>::HasInternalNode(const Frontier& frontier)
    {
        return std::any_of(frontier.begin(), frontier.end(), [](const Node* node) { return !node->isLeaf; });
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::RefineFrontier(const Frontier& frontier, const Frontier& checkList,
                                                                 const Moveable& placement,
                                                                 const Moveable& otherPlacement, Frontier& next,
                                                                 IndexSet& indices)
    {
        // next may still hold an earlier level, so it is cleared first.
        next.clear();
        next.reserve(frontier.size());
        for (const Node* node : frontier)
        {
            if (node->isLeaf)
            {
                // A leaf is carried forward unchanged: it was reported when it entered the
                // frontier.
                next.push_back(node);
            }
            else
            {
                // An internal node is replaced by those of its children that meet the check list;
                // if none meets it, the node drops out of the frontier.
                GatherIntersectionsFromCheckList(*node, checkList, placement, otherPlacement, next, indices);
            }
        }
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::GatherIntersectionsFromCheckList(
        const Node& node, const Frontier& checkList, const Moveable& placement, const Moveable& otherPlacement,
        Frontier& next, IndexSet& indices)
    {
        for (const std::unique_ptr<Node>& child : node.children)
        {
            if (!child)
            {
                continue;
            }
            // Leaf entries count like any other: a mesh whose root is a leaf
            // must still refine the other mesh. One hit is enough, so a child
            // enters the next frontier at most once.
            for (const Node* entry : checkList)
            {
                if (Intersects(*child, placement, *entry, otherPlacement))
                {
                    if (child->isLeaf)
                    {
                        Report(*child, indices);
                    }
                    // A hit leaf enters the next frontier as well, so the other side keeps
                    // refining against it.
                    next.push_back(child.get());
                    break;
                }
            }
        }
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::FinalizeIntersection(const Moveable& placement,
                                                                       const Moveable& otherPlacement,
                                                                       const Frontier& nodes, const Frontier& others,
                                                                       IndexSet& indices)
    {
        // This overload allocates a fresh queue for each call.
        Frontier queue;
        FinalizeIntersection(placement, otherPlacement, nodes, others, indices, queue);
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::FinalizeIntersection(const Moveable& placement,
                                                                       const Moveable& otherPlacement,
                                                                       const Frontier& nodes, const Frontier& others,
                                                                       IndexSet& indices, Frontier& queue)
    {
        // A first-in first-out queue: the vector only grows and `front`
        // walks it, so the breadth-first order is kept without a deque.
        queue.assign(nodes.begin(), nodes.end());
        for (std::size_t front = 0; front < queue.size(); ++front)
        {
            // The reference is to the node, not to the vector slot, so push_back growing the queue
            // below leaves it valid.
            const Node& node = *queue[front];
            if (node.isLeaf)
            {
                // A leaf is reported without a test of its own: entries of nodes were hit during
                // refinement, and a queued child's parent met some node of others.
                Report(node, indices);
                continue;
            }
            for (const Node* entry : others)
            {
                // One hit is enough: all present children are queued, and each internal one is
                // tested itself when its turn comes.
                if (Intersects(node, placement, *entry, otherPlacement))
                {
                    for (const std::unique_ptr<Node>& child : node.children)
                    {
                        if (child)
                        {
                            queue.push_back(child.get());
                        }
                    }
                    break;
                }
            }
        }
    }

    template <typename BoundingVolume>
    std::string BoundingVolumeHierarchy<BoundingVolume>::Validate(const std::vector<Triangle<Vector3>>& triangles,
                                                                  const std::size_t maxDepth) const
    {
        // Every node in breadth-first order, each with its depth and its slot path from the root.
        const std::vector<NodeVisit> nodes = VisitNodes();
        // Indices first: the later checks look the triangles up by them.
        for (const NodeVisit& visit : nodes)
        {
            std::string message = ValidateIndices(visit, triangles);
            if (message.empty())
            {
                message = ValidateChildren(visit);
            }
            // The depth rule is checked only after a node's indices and children pass.
            if (message.empty() && visit.depth > maxDepth)
            {
                message = "node " + visit.path + " lies at depth " + std::to_string(visit.depth) +
                          ", below the maximum depth " + std::to_string(maxDepth);
            }
            if (!message.empty())
            {
                return message;
            }
        }
        // The cover check runs only after every node passed the index checks, so its lookups stay
        // in range; the loop below stops at the first message.
        std::string message = ValidateLeafCover(nodes, triangles);
        for (auto visit = nodes.begin(); message.empty() && visit != nodes.end(); ++visit)
        {
            message = ValidateOctants(*visit, triangles);
            if (message.empty())
            {
                message = ValidateEnclosure(*visit, triangles);
            }
        }
        return message;
    }

    template <typename BoundingVolume>
    std::vector<typename BoundingVolumeHierarchy<BoundingVolume>::NodeVisit>
    BoundingVolumeHierarchy<BoundingVolume>::VisitNodes() const
    {
        // Through a list rather than by recursion, as a chain of splits can
        // be as deep as there are triangles.
        std::vector<NodeVisit> nodes{NodeVisit{root.get(), 0, "root"}};
        // The list grows while it is walked, so it is read by index, and nodes[next] is looked up
        // again for each child, since push_back may move the elements.
        for (std::size_t next = 0; next < nodes.size(); ++next)
        {
            for (std::size_t slot = 0; slot < 8; ++slot)
            {
                if (const Node* child = nodes[next].node->children[slot].get())
                {
                    // Paths name slots from the root: "root/3/0" is slot 0 of the root's slot-3
                    // child.
                    nodes.push_back(
                        NodeVisit{child, nodes[next].depth + 1, nodes[next].path + "/" + std::to_string(slot)});
                }
            }
        }
        return nodes;
    }

    template <typename BoundingVolume>
    std::string BoundingVolumeHierarchy<BoundingVolume>::ValidateIndices(
        const NodeVisit& visit, const std::vector<Triangle<Vector3>>& triangles)
    {
        // held marks the indices seen in this node, to catch one index held twice.
        std::vector<bool> held(triangles.size(), false);
        for (const std::size_t index : visit.node->triangleIndices)
        {
            const std::string where = "node " + visit.path + " holds triangle " + std::to_string(index);
            // The range is checked before anything else, so triangles[index] stays in range.
            if (index >= triangles.size())
            {
                return where + ", past the " + std::to_string(triangles.size()) + " triangles";
            }
            if (!IsFinite(triangles[index]))
            {
                return where + ", which is not finite";
            }
            if (held[index])
            {
                return where + " twice";
            }
            held[index] = true;
        }
        return {};
    }

    template <typename BoundingVolume>
    std::string BoundingVolumeHierarchy<BoundingVolume>::ValidateChildren(const NodeVisit& visit)
    {
        const Node& node = *visit.node;
        std::vector<std::size_t> childIndices;
        std::size_t childCount = 0;
        for (std::size_t slot = 0; slot < 8; ++slot)
        {
            const Node* child = node.children[slot].get();
            if (child == nullptr)
            {
                continue;
            }
            // A leaf must have no child at all.
            if (node.isLeaf)
            {
                return "leaf " + visit.path + " has a child in slot " + std::to_string(slot);
            }
            // Fill never makes a child for an empty octant, so an empty child breaks the tree.
            if (child->triangleIndices.empty())
            {
                return "node " + visit.path + " has an empty child in slot " + std::to_string(slot);
            }
            ++childCount;
            childIndices.insert(childIndices.end(), child->triangleIndices.begin(), child->triangleIndices.end());
        }
        if (node.isLeaf)
        {
            return {};
        }
        // One child would repeat its parent: the construction stops instead.
        if (childCount < 2)
        {
            return "internal node " + visit.path + " has " + std::to_string(childCount) + " children, not 2 or more";
        }
        // Compared as sorted lists: the children together must hold exactly the parent's
        // triangles, each once. Example: a parent holding 7, 2, 5 and children holding 5 and 2, 7
        // both sort to 2, 5, 7.
        std::vector<std::size_t> indices = node.triangleIndices;
        std::sort(indices.begin(), indices.end());
        std::sort(childIndices.begin(), childIndices.end());
        if (indices != childIndices)
        {
            return "the children of node " + visit.path + " do not share out its triangles";
        }
        return {};
    }

    template <typename BoundingVolume>
    std::string BoundingVolumeHierarchy<BoundingVolume>::ValidateOctants(
        const NodeVisit& visit, const std::vector<Triangle<Vector3>>& triangles)
    {
        const Node& node = *visit.node;
        if (node.isLeaf)
        {
            return {};
        }
        // The octant of each child's triangle is worked out again by the same rule Fill used, from
        // the same split centre.
        const Vector3 centre = Traits<BoundingVolume>::SplitCentre(node.boundingVolume);
        const Plane xPlane(centre, Vector3::XAxis());
        const Plane yPlane(centre, Vector3::YAxis());
        const Plane zPlane(centre, Vector3::ZAxis());
        for (std::size_t slot = 0; slot < 8; ++slot)
        {
            const Node* child = node.children[slot].get();
            if (child == nullptr)
            {
                continue;
            }
            for (const std::size_t index : child->triangleIndices)
            {
                const Triangle<Vector3>& triangle = triangles[index];
                const std::size_t octant = OctantOf(xPlane.triangleIntersectionTest(triangle),
                                                            yPlane.triangleIntersectionTest(triangle),
                                                            zPlane.triangleIntersectionTest(triangle));
                if (octant != slot)
                {
                    return "triangle " + std::to_string(index) + " sits in slot " + std::to_string(slot) +
                           " of node " + visit.path + " but falls in octant " + std::to_string(octant);
                }
            }
        }
        return {};
    }

    template <typename BoundingVolume>
    std::string BoundingVolumeHierarchy<BoundingVolume>::ValidateEnclosure(
        const NodeVisit& visit, const std::vector<Triangle<Vector3>>& triangles)
    {
        // Each corner of each triangle must lie within the node's volume, tolerance included; this
        // holds for internal nodes as well as leaves.
        for (const std::size_t index : visit.node->triangleIndices)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                if (!Detail::Encloses(visit.node->boundingVolume, triangles[index][corner]))
                {
                    return "the volume of node " + visit.path + " does not enclose corner " +
                           std::to_string(corner) + " of triangle " + std::to_string(index);
                }
            }
        }
        return {};
    }

    template <typename BoundingVolume>
    std::string BoundingVolumeHierarchy<BoundingVolume>::ValidateLeafCover(
        const std::vector<NodeVisit>& nodes, const std::vector<Triangle<Vector3>>& triangles)
    {
        // The counts are read by index, which the index checks have already kept within range.
        std::vector<std::size_t> leafCount(triangles.size(), 0);
        for (const NodeVisit& visit : nodes)
        {
            if (visit.node->isLeaf)
            {
                for (const std::size_t index : visit.node->triangleIndices)
                {
                    ++leafCount[index];
                }
            }
        }
        for (std::size_t index = 0; index < triangles.size(); ++index)
        {
            // A finite triangle must lie in exactly one leaf, a non-finite one in none.
            const std::size_t expected = IsFinite(triangles[index]) ? 1 : 0;
            if (leafCount[index] != expected)
            {
                return "triangle " + std::to_string(index) + " is in " + std::to_string(leafCount[index]) +
                       " leaves, not " + std::to_string(expected);
            }
        }
        return {};
    }

    // Explicit instantiation makes the member definitions of this file available for these three
    // volume types; other volume types have none to link against.
    template class BoundingVolumeHierarchy<Sphere>;
    template class BoundingVolumeHierarchy<AxisAlignedBox>;
    template class BoundingVolumeHierarchy<OrientedBox>;
}
