#pragma once

#include "Quarn/Collision/BoundingVolumeTraits.h"
#include "Quarn/Geometry/OrientedBox.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quarn
{
    /// Triangles keyed by their position in the list a hierarchy is built from.
    using TriangleInputMap = std::unordered_map<std::size_t, Triangle<Vector3>>;

    /// Index i -> triangles[i] for every i.
    [[nodiscard]] TriangleInputMap MakeTriangleInputMap(const std::vector<Triangle<Vector3>>& triangles);
    /// The distinct vertices of the triangles (exact equality), sorted by the
    /// exact lexicographic order.
    [[nodiscard]] std::vector<Vector3> GetUniquePointsFromTriangles(const std::vector<Triangle<Vector3>>& triangles);
    /// The same for the triangles of a map, whatever their keys.
    [[nodiscard]] std::vector<Vector3> GetUniquePointsFromTriangles(const TriangleInputMap& triangles);

    /// A tree of bounding volumes over the triangles of one mesh, in the
    /// mesh's model space. Each internal node splits its triangles into up
    /// to eight octants about its volume's split centre; child slot k holds
    /// the cell with x below the centre when k has bit 4, y above it for
    /// bit 2 and z below it for bit 1. A triangle that crosses or lies in a
    /// splitting plane goes to the +x, -y and +z side of it. The tree never
    /// changes after construction; queries place it in the world by a
    /// Moveable.
    ///
    /// Non-finite input touches nothing. A triangle with a NaN or infinite
    /// coordinate is in no node, and every volume is built from the finite
    /// triangles alone, so the rest of the mesh is split and reports exactly
    /// as it would without that triangle. A placement or a query box with a
    /// NaN or infinite element meets nothing: the query reports nothing for
    /// either side.
    template <typename BoundingVolume>
    class BoundingVolumeHierarchy
    {
    public:
        /// How the tree fits, splits and tests its volumes.
        using Traits = BoundingVolumeTraits<BoundingVolume>;
        /// Triangle indices: positions in the list the hierarchy was built from.
        using IndexSet = std::unordered_set<std::size_t>;

        /// One node of the tree, in the mesh's model space; it owns its
        /// children.
        struct Node
        {
            /// Encloses every vertex of every triangle below this node.
            BoundingVolume boundingVolume;
            /// No children: the node held at most leafCapacity triangles, sat
            /// at maxDepth, was built from no triangles, or its splitting
            /// planes would have left all its triangles in one octant.
            bool isLeaf = true;
            /// Every triangle of the subtree, in no particular order.
            std::vector<std::size_t> triangleIndices;
            /// One slot per octant; null for an empty octant and in a leaf.
            std::array<std::unique_ptr<Node>, 8> children;

            /// Takes the finite triangles of triangleMap and leaves out the
            /// others. Splits while the node holds more than leafCapacity
            /// triangles, depth < maxDepth and the split parts the triangles:
            /// a split that would leave them all in one octant ends the
            /// descent, as that child would repeat this node. The stack used
            /// is the same whatever the depth reached or maxDepth.
            Node(const TriangleInputMap& triangleMap, const BoundingVolume& boundingVolume, std::size_t leafCapacity,
                 std::size_t depth, std::size_t maxDepth);
            /// Deep copy of the subtree.
            Node(const Node& other);
            Node& operator=(const Node&) = delete;

        private:
            // A node made but not yet given its triangles.
            struct PendingNode
            {
                Node* node;
                TriangleInputMap triangleMap;
                std::size_t depth;
            };

            // Takes the triangles and, where it splits, makes the children
            // with their volumes and leaves filling them to the caller.
            void Fill(const TriangleInputMap& triangleMap, std::size_t leafCapacity, std::size_t depth,
                      std::size_t maxDepth, std::vector<PendingNode>& pending);
        };

        /// The nodes of one level of a descent; they belong to the trees
        /// being queried.
        using Frontier = std::vector<const Node*>;

        /// The frontiers a query works with. A caller that keeps one and
        /// passes it to every query lets the frontiers keep their storage,
        /// so repeated queries stop allocating once it has grown.
        struct QueryScratch
        {
            std::array<Frontier, 4> frontiers;
            Frontier queue;
        };

        /// Builds the tree over the finite triangles (model space), known
        /// from then on by their positions in the list. A node holding more
        /// than leafCapacity triangles is split unless it lies at depth
        /// maxDepth, the root being at depth 0.
        BoundingVolumeHierarchy(const std::vector<Triangle<Vector3>>& triangles, std::size_t leafCapacity,
                                std::size_t maxDepth);
        /// Deep copy: shares nothing with other.
        BoundingVolumeHierarchy(const BoundingVolumeHierarchy& other);
        /// Deep copy; the old tree is released once the copy exists.
        BoundingVolumeHierarchy& operator=(const BoundingVolumeHierarchy& other);
        ~BoundingVolumeHierarchy() = default;

        /// Replaces the tree; the old one is released only once the new one
        /// exists.
        void ConstructFromTriangles(const std::vector<Triangle<Vector3>>& triangles, std::size_t leafCapacity,
                                    std::size_t maxDepth);

        /// The top node, whose volume encloses every input vertex. There is
        /// always one: no triangles give a leaf holding none.
        [[nodiscard]] const Node& Root() const;

        /// Candidate triangles of two meshes placed in the world:
        /// indices receives those of this hierarchy that may touch other,
        /// otherIndices those of other. Both sets are added to, never
        /// cleared.
        void GetIntersection(const Moveable& placement, const BoundingVolumeHierarchy& other,
                             const Moveable& otherPlacement, IndexSet& indices, IndexSet& otherIndices) const;
        /// The same with the caller's scratch memory.
        void GetIntersection(const Moveable& placement, const BoundingVolumeHierarchy& other,
                             const Moveable& otherPlacement, IndexSet& indices, IndexSet& otherIndices,
                             QueryScratch& scratch) const;

        /// Candidate triangles of this hierarchy, placed in the world by
        /// placement, that may touch box, which is given in the world. The
        /// set is added to, never cleared; a box that misses the root volume
        /// leaves it unchanged.
        void GetIntersection(const Moveable& placement, const OrientedBox& box, IndexSet& indices) const;
        /// The same with the caller's scratch memory.
        void GetIntersection(const Moveable& placement, const OrientedBox& box, IndexSet& indices,
                             QueryScratch& scratch) const;

        /// One level of the descent: every child of node that meets an entry
        /// of checkList is appended to next (once, even when it meets several
        /// entries); a leaf child is reported as well and stays in next as
        /// an entry the other side is refined against.
        static void GatherIntersectionsFromCheckList(const Node& node, const Frontier& checkList,
                                                     const Moveable& placement, const Moveable& otherPlacement,
                                                     Frontier& next, IndexSet& indices);
        /// Descends the subtrees of nodes alone, breadth first, keeping an
        /// internal node's children while it meets some entry of others;
        /// every leaf reached is reported.
        static void FinalizeIntersection(const Moveable& placement, const Moveable& otherPlacement,
                                         const Frontier& nodes, const Frontier& others, IndexSet& indices);
        /// The same with the caller's queue, which must not be nodes or
        /// others.
        static void FinalizeIntersection(const Moveable& placement, const Moveable& otherPlacement,
                                         const Frontier& nodes, const Frontier& others, IndexSet& indices,
                                         Frontier& queue);

        /// Checks every structural invariant of a tree built from triangles
        /// with this maxDepth: each index in range and finite, once per node;
        /// a leaf has no children and an internal node at least two, which
        /// share out its triangles and sit in the octant slots their
        /// triangles fall in about its split centre; every finite triangle is
        /// in exactly one leaf; no node lies below maxDepth; every volume
        /// encloses the vertices of its triangles (see Detail::Encloses).
        /// Returns "" when all hold, otherwise the first broken one and the
        /// node (its path of child slots from the root). For tests and debug
        /// checks; it visits every node.
        [[nodiscard]] std::string Validate(const std::vector<Triangle<Vector3>>& triangles,
                                           std::size_t maxDepth) const;

    private:
        std::unique_ptr<Node> root;

        static void Report(const Node& leaf, IndexSet& indices);
        [[nodiscard]] static bool HasInternalNode(const Frontier& frontier);
        [[nodiscard]] static bool Intersects(const Node& node, const Moveable& placement, const Node& other,
                                             const Moveable& otherPlacement);
        // One pass of GetIntersection for one side: next receives the hit
        // children of the frontier's internal nodes and its leaves unchanged.
        static void RefineFrontier(const Frontier& frontier, const Frontier& checkList, const Moveable& placement,
                                   const Moveable& otherPlacement, Frontier& next, IndexSet& indices);

        // A node reached by Validate, with its depth and its path of child
        // slots for the messages.
        struct NodeVisit
        {
            const Node* node;
            std::size_t depth;
            std::string path;
        };
        [[nodiscard]] std::vector<NodeVisit> VisitNodes() const;
        [[nodiscard]] static std::string ValidateIndices(const NodeVisit& visit,
                                                         const std::vector<Triangle<Vector3>>& triangles);
        [[nodiscard]] static std::string ValidateChildren(const NodeVisit& visit);
        [[nodiscard]] static std::string ValidateOctants(const NodeVisit& visit,
                                                         const std::vector<Triangle<Vector3>>& triangles);
        [[nodiscard]] static std::string ValidateEnclosure(const NodeVisit& visit,
                                                           const std::vector<Triangle<Vector3>>& triangles);
        [[nodiscard]] static std::string ValidateLeafCover(const std::vector<NodeVisit>& nodes,
                                                           const std::vector<Triangle<Vector3>>& triangles);

        // Lets the tests break an invariant on purpose to see Validate name it.
        friend struct ValidateTestAccess;
    };

    namespace Detail
    {
        /// The octant slot of a triangle from its relation to the three
        /// splitting planes: the lowest-numbered slot its sides allow.
        [[nodiscard]] std::size_t OctantOf(TrianglePlaneRelation xRelation, TrianglePlaneRelation yRelation,
                                           TrianglePlaneRelation zRelation);

        /// @name Finite input
        /// No coordinate of the triangle, no element of the placement's model
        /// transformation, no part of the box is NaN or infinite.
        ///@{
        [[nodiscard]] bool IsFinite(const Triangle<Vector3>& triangle);
        [[nodiscard]] bool IsFinite(const Moveable& placement);
        [[nodiscard]] bool IsFinite(const OrientedBox& box);
        ///@}

        /// The entries of triangles whose triangle is finite.
        [[nodiscard]] TriangleInputMap MakeFiniteTriangleInputMap(const std::vector<Triangle<Vector3>>& triangles);

        /// @name Enclosure
        /// Whether the volume holds point, within FLOAT_BASE_TOLERANCE times
        /// the volume's reach (the distance of its centre from the origin
        /// plus its radius or half diagonal, at least 1): the volumes are
        /// fitted in float, whose rounding grows with the coordinates.
        ///@{
        [[nodiscard]] bool Encloses(const Sphere& volume, const Vector3& point);
        [[nodiscard]] bool Encloses(const AxisAlignedBox& volume, const Vector3& point);
        [[nodiscard]] bool Encloses(const OrientedBox& volume, const Vector3& point);
        ///@}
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
        Fill(triangleMap, leafCapacity, depth, maxDepth, pending);
        while (!pending.empty())
        {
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
        if (triangleMap.empty())
        {
            return;
        }
        triangleIndices.reserve(triangleMap.size());
        for (const auto& [index, triangle] : triangleMap)
        {
            if (Detail::IsFinite(triangle))
            {
                triangleIndices.push_back(index);
            }
        }
        if (triangleIndices.size() <= leafCapacity || depth >= maxDepth)
        {
            return;
        }

        const Vector3 centre = Traits::SplitCentre(boundingVolume);
        const Plane xPlane(centre, Vector3::XAxis());
        const Plane yPlane(centre, Vector3::YAxis());
        const Plane zPlane(centre, Vector3::ZAxis());
        std::array<TriangleInputMap, 8> octantMaps;
        for (const auto& [index, triangle] : triangleMap)
        {
            if (!Detail::IsFinite(triangle))
            {
                continue;
            }
            const std::size_t octant =
                Detail::OctantOf(xPlane.triangleIntersectionTest(triangle), yPlane.triangleIntersectionTest(triangle),
                                 zPlane.triangleIntersectionTest(triangle));
            octantMaps[octant].emplace(index, triangle);
        }
        // One octant holding every triangle would be a child with this
        // node's triangles, so its volume and its split again: a copy of
        // this node, down to maxDepth.
        const std::size_t triangleCount = triangleIndices.size();
        if (std::any_of(octantMaps.begin(), octantMaps.end(),
                        [triangleCount](const TriangleInputMap& octantMap) {
                            return octantMap.size() == triangleCount;
                        }))
        {
            return;
        }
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
            children[octant] = std::make_unique<Node>(TriangleInputMap(),
                                                      Traits::FromPoints(GetUniquePointsFromTriangles(octantMap)),
                                                      leafCapacity, depth + 1, maxDepth);
            pending.push_back(PendingNode{children[octant].get(), std::move(octantMap), depth + 1});
        }
    }

    template <typename BoundingVolume>
    BoundingVolumeHierarchy<BoundingVolume>::Node::Node(const Node& other)
        : boundingVolume(other.boundingVolume), isLeaf(other.isLeaf), triangleIndices(other.triangleIndices)
    {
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
        const TriangleInputMap triangleMap = Detail::MakeFiniteTriangleInputMap(triangles);
        const BoundingVolume rootVolume = Traits::FromPoints(GetUniquePointsFromTriangles(triangleMap));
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
        indices.insert(leaf.triangleIndices.begin(), leaf.triangleIndices.end());
    }

    template <typename BoundingVolume>
    bool BoundingVolumeHierarchy<BoundingVolume>::Intersects(const Node& node, const Moveable& placement,
                                                             const Node& other, const Moveable& otherPlacement)
    {
        return Traits::Intersects(node.boundingVolume, placement, other.boundingVolume, otherPlacement);
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::GetIntersection(const Moveable& placement,
                                                                  const BoundingVolumeHierarchy& other,
                                                                  const Moveable& otherPlacement, IndexSet& indices,
                                                                  IndexSet& otherIndices) const
    {
        QueryScratch scratch;
        GetIntersection(placement, other, otherPlacement, indices, otherIndices, scratch);
    }

    template <typename BoundingVolume>
    void BoundingVolumeHierarchy<BoundingVolume>::GetIntersection(const Moveable& placement,
                                                                  const BoundingVolumeHierarchy& other,
                                                                  const Moveable& otherPlacement, IndexSet& indices,
                                                                  IndexSet& otherIndices, QueryScratch& scratch) const
    {
        if (!Detail::IsFinite(placement) || !Detail::IsFinite(otherPlacement) ||
            !Intersects(*root, placement, *other.root, otherPlacement))
        {
            return;
        }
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
            RefineFrontier(frontier, otherFrontier, placement, otherPlacement, next, indices);
            RefineFrontier(otherFrontier, frontier, otherPlacement, placement, otherNext, otherIndices);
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
        if (!Detail::IsFinite(placement) || !Detail::IsFinite(box) ||
            !Traits::IntersectsBox(box, root->boundingVolume, placement))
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
            next.clear();
            next.reserve(frontier.size());
            for (const Node* node : frontier)
            {
                for (const std::unique_ptr<Node>& child : node->children)
                {
                    if (!child || !Traits::IntersectsBox(box, child->boundingVolume, placement))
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
        next.clear();
        next.reserve(frontier.size());
        for (const Node* node : frontier)
        {
            if (node->isLeaf)
            {
                next.push_back(node);
            }
            else
            {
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
            const Node& node = *queue[front];
            if (node.isLeaf)
            {
                Report(node, indices);
                continue;
            }
            for (const Node* entry : others)
            {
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
        const std::vector<NodeVisit> nodes = VisitNodes();
        // Indices first: the later checks look the triangles up by them.
        for (const NodeVisit& visit : nodes)
        {
            std::string message = ValidateIndices(visit, triangles);
            if (message.empty())
            {
                message = ValidateChildren(visit);
            }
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
        for (std::size_t next = 0; next < nodes.size(); ++next)
        {
            for (std::size_t slot = 0; slot < 8; ++slot)
            {
                if (const Node* child = nodes[next].node->children[slot].get())
                {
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
        std::vector<bool> held(triangles.size(), false);
        for (const std::size_t index : visit.node->triangleIndices)
        {
            const std::string where = "node " + visit.path + " holds triangle " + std::to_string(index);
            if (index >= triangles.size())
            {
                return where + ", past the " + std::to_string(triangles.size()) + " triangles";
            }
            if (!Detail::IsFinite(triangles[index]))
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
            if (node.isLeaf)
            {
                return "leaf " + visit.path + " has a child in slot " + std::to_string(slot);
            }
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
        const Vector3 centre = Traits::SplitCentre(node.boundingVolume);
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
                const std::size_t octant = Detail::OctantOf(xPlane.triangleIntersectionTest(triangle),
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
            const std::size_t expected = Detail::IsFinite(triangles[index]) ? 1 : 0;
            if (leafCount[index] != expected)
            {
                return "triangle " + std::to_string(index) + " is in " + std::to_string(leafCount[index]) +
                       " leaves, not " + std::to_string(expected);
            }
        }
        return {};
    }
}
