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

        /// A node's axis-aligned box in model space, exactly the least and
        /// greatest coordinates of the corners below it, with the node's
        /// links: 32 bytes, so that rays walk the tree through these alone.
        struct RayNode
        {
            Vector3 lower;
            /// As in Node.
            std::uint32_t firstOrSecondChild = 0;
            Vector3 upper;
            /// As in Node: 0 for an internal node.
            std::uint32_t triangleCount = 0;
        };

        /// The deepest tree any shape builds: the median split halves the
        /// triangles at every level, and there are fewer than 2^32 of them.
        static constexpr std::size_t MAX_DEPTH = 34;
        /// Shapes with at most this many distinct vertices keep them for the
        /// queries' convex-hull separation test; larger ones skip that test,
        /// whose every step would visit them all.
        static constexpr std::size_t MAX_SUPPORT_POINTS = 256;

        /// Depth-first order; the root is nodes[0] and always exists (a leaf
        /// with no triangles for an empty shape).
        std::vector<Node> nodes;
        /// The same nodes, in the same order, as rays see them.
        std::vector<RayNode> rayNodes;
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
