#pragma once

#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quarn::Detail
{
    /// A mesh shape's tree of bounding volumes and the tight box around all
    /// its vertices, model space.
    struct MeshTree
    {
        /// A node's volumes. Only the fields of the shape's volume type, and
        /// the sphere, are meaningful: a box has its centre in sphereCentre,
        /// and an axis-aligned box has the model axes.
        struct Node
        {
            /// The bounding sphere's centre, or the box's centre.
            Vector3 sphereCentre;
            /// The bounding sphere's radius.
            float sphereRadius = 0.0f;
            /// Unit, orthogonal: the box's own axes.
            std::array<Vector3, 3> axes;
            /// Half the box's size along each of its axes.
            Vector3 halfExtents;
            /// For a leaf, its first triangle in the shape's leaf order; for
            /// an internal node, the index of its second child (the first
            /// follows the node).
            std::uint32_t firstOrSecondChild = 0;
            /// Triangles of a leaf; 0 for an internal node.
            std::uint32_t triangleCount = 0;
            /// Whether the node has triangles rather than children.
            bool isLeaf = true;
        };

        /// A node of the rays' own tree, a surface-area-heuristic tree of
        /// up to four children per node over the same triangles: the
        /// children's axis-aligned boxes in model space side by side, one
        /// array per bound and axis, so that a ray tests all four at once.
        /// Each box is exactly the least and greatest coordinates of the
        /// corners below that child.
        struct RayNode
        {
            static constexpr std::size_t WIDTH = 4;
            /// bounds[0] the lower, bounds[1] the upper bounds; then the
            /// axis; then the child. Empty slots hold an inverted box
            /// (+infinity below, -infinity above).
            std::array<std::array<std::array<float, WIDTH>, 3>, 2> bounds{};
            /// An internal child's node index, or a leaf child's first
            /// triangle in rayTriangles.
            std::array<std::uint32_t, WIDTH> child{};
            /// A leaf child's triangles; 0 for an internal child.
            std::array<std::uint32_t, WIDTH> triangleCount{};
            /// The children in use, slots 0 ... childCount - 1.
            std::uint32_t childCount = 0;
        };

        /// The deepest tree any shape builds: the median split halves the
        /// triangles at every level, and there are fewer than 2^32 of them.
        static constexpr std::size_t MAX_DEPTH = 34;
        /// The deepest rays' tree: the surface-area heuristic splits freely
        /// down to MAX_RAY_HEURISTIC_DEPTH, then halves the triangles at
        /// every level, and there are fewer than 2^32 of them.
        static constexpr std::size_t MAX_RAY_HEURISTIC_DEPTH = 40;
        static constexpr std::size_t MAX_RAY_DEPTH = MAX_RAY_HEURISTIC_DEPTH + 33;
        /// Shapes with at most this many distinct vertices keep them for the
        /// queries' convex-hull separation test; larger ones skip that test,
        /// whose every step would visit them all.
        static constexpr std::size_t MAX_SUPPORT_POINTS = 256;

        /// Depth-first order; the root is nodes[0] and always exists (a leaf
        /// with no triangles for an empty shape).
        std::vector<Node> nodes;
        /// The rays' tree: the root is rayNodes[0] and always exists (with
        /// no children for an empty shape); children follow their parent.
        std::vector<RayNode> rayNodes;
        /// The leaf-order position of each triangle in the rays' tree's
        /// order: a leaf child of it holds a contiguous run of these.
        std::vector<std::uint32_t> rayTriangles;
        /// Tight box around every vertex (principal axes), whatever the
        /// volume type: the first test of every query.
        Node hull;
    };

    /// The queries' way into a shape's tree and leaf order.
    struct MeshShapeAccess
    {
        [[nodiscard]] static const std::vector<MeshTree::Node>& Nodes(const MeshShape& shape)
        {
            return shape.tree->nodes;
        }

        [[nodiscard]] static const std::vector<MeshTree::RayNode>& RayNodes(const MeshShape& shape)
        {
            return shape.tree->rayNodes;
        }

        [[nodiscard]] static const std::vector<std::uint32_t>& RayTriangles(const MeshShape& shape)
        {
            return shape.tree->rayTriangles;
        }

        [[nodiscard]] static const MeshTree::Node& Hull(const MeshShape& shape) { return shape.tree->hull; }

        /// The distinct vertices (model space) when there are at most
        /// MeshTree::MAX_SUPPORT_POINTS of them, otherwise none: the convex
        /// hull of the mesh is theirs.
        [[nodiscard]] static const std::vector<Vector3>& SupportPoints(const MeshShape& shape)
        {
            return shape.supportPoints;
        }

        /// Input number of the triangle at position position of the leaf
        /// order.
        [[nodiscard]] static std::uint32_t InputIndex(const MeshShape& shape, const std::size_t position)
        {
            return shape.inputIndices[position];
        }

        /// Corners of the triangle at position position of the leaf order.
        [[nodiscard]] static const std::array<Vector3, 3>& LeafOrderCorners(const MeshShape& shape,
                                                                          const std::size_t position)
        {
            return shape.corners[position];
        }
    };
}
