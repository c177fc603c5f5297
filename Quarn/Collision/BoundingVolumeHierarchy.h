#pragma once

#include "Quarn/Geometry/AxisAlignedBox.h"
#include "Quarn/Geometry/OrientedBox.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Vector3.h"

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
            /// The current and next level of each tree's descent.
            std::array<Frontier, 4> frontiers;
            /// The nodes still to visit below a level.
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
        /// encloses the vertices of its triangles (within the rounding of a
        /// volume fitted in float at its size and distance from the origin).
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

    // The members are compiled once, in BoundingVolumeHierarchy.cpp, for the
    // three bounding volumes.
    extern template class BoundingVolumeHierarchy<Sphere>;
    extern template class BoundingVolumeHierarchy<AxisAlignedBox>;
    extern template class BoundingVolumeHierarchy<OrientedBox>;
}
