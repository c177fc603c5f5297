#pragma once

#include "Quarn/Geometry/Model.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarn
{
    /// The bounding volume of every node of a mesh shape's tree.
    enum class MeshVolume
    {
        Sphere,
        AxisAlignedBox,
        OrientedBox
    };

    /// A rigid triangle mesh prepared for collision queries (see
    /// MeshQuery.h), built once in model space and never changed. It holds
    /// the triangles and a binary tree of bounding volumes over them, split
    /// at the median of the triangles' centroids along the widest spread,
    /// so no leaf reaches across the mesh and the depth stays within
    /// log2 of the triangle count plus one. Triangles keep the numbers they
    /// had in the input. Every node also keeps a bounding sphere, and the
    /// shape a tight oriented box around all its vertices.
    class MeshShape
    {
    public:
        /// A node's volumes, model space. Only the fields of the shape's
        /// volume type, and the sphere, are meaningful: a box has its centre
        /// in sphereCentre, and an axis-aligned box has the model axes.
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

        /// The deepest tree any shape builds: the median split halves the
        /// triangles at every level, and there are fewer than 2^32 of them.
        static constexpr std::size_t MAX_DEPTH = 34;
        /// One triangle per leaf: the tightest tree.
        static constexpr std::size_t DEFAULT_LEAF_CAPACITY = 1;
        /// Shapes with at most this many distinct vertices keep them for the
        /// queries' convex-hull separation test; larger ones skip that test,
        /// whose every step would visit them all.
        static constexpr std::size_t MAX_SUPPORT_POINTS = 256;

        /// Builds the shape over triangles (model space); triangle i keeps
        /// number i. A leaf holds at most leafCapacity triangles (at least
        /// 1). Larger leaves only make the tree smaller (about 2 n /
        /// leafCapacity nodes) and quicker to build; every pair of leaves
        /// whose volumes meet costs a query up to the product of their
        /// triangle counts in triangle tests. All contacts of two crossing
        /// meshes of 100 000 triangles took about 200 times as long with
        /// 1000 triangles per leaf as with 1 (0.5 s against 2.2 ms), and
        /// larger meshes lose more; 1 to 8 keep queries fastest. Throws std::invalid_argument when a coordinate is NaN or
        /// infinite, or a corner's distance from the origin overflows a float
        /// (beyond about 3.4e38), naming the triangle: a shape is refused
        /// whole rather than answering for part of its surface.
        explicit MeshShape(const std::vector<Triangle<Vector3>>& triangles, MeshVolume volume = MeshVolume::OrientedBox,
                           std::size_t leafCapacity = DEFAULT_LEAF_CAPACITY);
        /// The same from indexed vertices: face i is the triangle of
        /// vertices[faces[i][0]], [1] and [2]. Also throws
        /// std::invalid_argument for an index past the vertices.
        MeshShape(const std::vector<Vector3>& vertices, const std::vector<std::array<std::uint32_t, 3>>& faces,
                  MeshVolume volume = MeshVolume::OrientedBox, std::size_t leafCapacity = DEFAULT_LEAF_CAPACITY);

        /// The volume type of the tree's nodes.
        [[nodiscard]] MeshVolume Volume() const { return volume; }
        /// The triangles of the input, numbered 0 ... TriangleCount() - 1.
        [[nodiscard]] std::size_t TriangleCount() const { return inputIndices.size(); }
        /// Corner (0, 1 or 2) of input triangle number triangle, model space.
        [[nodiscard]] const Vector3& Corner(std::size_t triangle, std::size_t corner) const;
        /// The tree in depth-first order; the root is nodes()[0] and always
        /// exists (a leaf with no triangles for an empty shape).
        [[nodiscard]] const std::vector<Node>& Nodes() const { return nodes; }
        /// Levels below the root of the deepest leaf.
        [[nodiscard]] std::size_t Depth() const { return depth; }
        /// Tight box around every vertex (principal axes), whatever the
        /// volume type: the first test of every query.
        [[nodiscard]] const Node& Hull() const { return hull; }
        /// The largest distance of a vertex from the model origin; always
        /// finite.
        [[nodiscard]] float Reach() const { return reach; }
        /// The distinct vertices (model space) when there are at most
        /// MAX_SUPPORT_POINTS of them, otherwise none: the convex hull of the
        /// mesh is theirs.
        [[nodiscard]] const std::vector<Vector3>& SupportPoints() const { return supportPoints; }
        /// Input number of the triangle at position position of the leaf
        /// order.
        [[nodiscard]] std::uint32_t InputIndex(std::size_t position) const { return inputIndices[position]; }
        /// Corners of the triangle at position position of the leaf order.
        [[nodiscard]] const std::array<Vector3, 3>& LeafOrderCorners(std::size_t position) const
        {
            return corners[position];
        }

        /// Checks every structural invariant: the leaf order and the input
        /// numbers are inverse permutations; the nodes form one depth-first
        /// tree from nodes()[0] whose leaves hold every triangle once, in
        /// leaf order; Depth() is the deepest leaf's level and within
        /// ceil(log2 of the triangle count); each node's sphere and box
        /// enclose every corner below it and its box axes are orthonormal
        /// (the model axes for axis-aligned boxes); the hull encloses every
        /// corner; Reach() and SupportPoints() are those of the corners.
        /// Enclosure allows FLOAT_BASE_TOLERANCE times the node's reach (the
        /// distance of its centre from the origin plus its radius, at least
        /// 1). Returns "" when all hold, otherwise the first broken one and
        /// the node or triangle. For tests and debug checks; it visits every
        /// node and corner.
        [[nodiscard]] std::string Validate() const;

    private:
        void Build(std::size_t leafCapacity);

        MeshVolume volume;
        /// Triangle corners in leaf order: a leaf's triangles are contiguous.
        std::vector<std::array<Vector3, 3>> corners;
        /// Input number of each triangle of the leaf order.
        std::vector<std::uint32_t> inputIndices;
        /// Leaf-order position of each input triangle.
        std::vector<std::uint32_t> positions;
        std::vector<Node> nodes;
        std::vector<Vector3> supportPoints;
        Node hull;
        float reach = 0.0f;
        std::size_t depth = 0;

        // Lets the tests break an invariant on purpose to see Validate name it.
        friend struct ValidateTestAccess;
    };

    /// The shape of a model's faces (first three corners, model space),
    /// face i as triangle i.
    template <typename Indexer, typename Vertex>
    [[nodiscard]] MeshShape MakeMeshShape(const Model<Indexer, Vertex>& model,
                                          MeshVolume volume = MeshVolume::OrientedBox,
                                          std::size_t leafCapacity = MeshShape::DEFAULT_LEAF_CAPACITY)
    {
        std::vector<Triangle<Vector3>> triangles;
        triangles.reserve(model.faces.size());
        for (unsigned long face = 0; face < model.faces.size(); ++face)
        {
            triangles.emplace_back(model.GetVertex(face, 0).position, model.GetVertex(face, 1).position,
                                   model.GetVertex(face, 2).position);
        }
        return MeshShape(triangles, volume, leafCapacity);
    }
}
