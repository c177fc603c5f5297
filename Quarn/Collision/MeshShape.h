#pragma once

#include "Quarn/Geometry/Model.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarn
{
    namespace Detail
    {
        struct MeshTree;
        struct MeshShapeAccess;
    }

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
    /// shape a tight oriented box around all its vertices. Ray casts (see
    /// MeshRayCast.h) walk a second tree of their own over the same
    /// triangles, of axis-aligned boxes with up to four children per node,
    /// built by the surface-area heuristic.
    class MeshShape
    {
    public:
        /// One triangle per leaf: the tightest tree.
        static constexpr std::size_t DEFAULT_LEAF_CAPACITY = 1;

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
        /// @name Copy and move
        ///@{

        /// A copy holds a tree of its own; a moved-from shape may only be
        /// assigned to or destroyed.
        MeshShape(const MeshShape& other);
        MeshShape& operator=(const MeshShape& other);
        MeshShape(MeshShape&& other) noexcept;
        MeshShape& operator=(MeshShape&& other) noexcept;
        ///@}
        ~MeshShape();

        /// The volume type of the tree's nodes.
        [[nodiscard]] MeshVolume Volume() const { return volume; }
        /// The triangles of the input, numbered 0 ... TriangleCount() - 1.
        [[nodiscard]] std::size_t TriangleCount() const { return inputIndices.size(); }
        /// Corner (0, 1 or 2) of input triangle number triangle, model space.
        [[nodiscard]] const Vector3& Corner(std::size_t triangle, std::size_t corner) const;
        /// Levels below the root of the deepest leaf.
        [[nodiscard]] std::size_t Depth() const { return depth; }
        /// The largest distance of a vertex from the model origin; always
        /// finite.
        [[nodiscard]] float Reach() const { return reach; }

        /// Checks every structural invariant: the leaf order and the input
        /// numbers are inverse permutations; the nodes form one depth-first
        /// tree from the root whose leaves hold every triangle once, in
        /// leaf order; Depth() is the deepest leaf's level and within
        /// ceil(log2 of the triangle count); each node's sphere and box
        /// enclose every corner below it and its box axes are orthonormal
        /// (the model axes for axis-aligned boxes); the rays' tree reaches
        /// each of its nodes once, children after their parent, within its
        /// depth bound, its leaves hold every triangle once and each of its
        /// boxes holds the corners below it exactly; the tight
        /// box around the shape encloses every corner; Reach() and the
        /// distinct vertices kept for the queries are those of the corners.
        /// Other enclosure allows FLOAT_BASE_TOLERANCE times the node's reach (the
        /// distance of its centre from the origin plus its radius, at least
        /// 1). Returns "" when all hold, otherwise the first broken one and
        /// the node or triangle. For tests and debug checks; it visits every
        /// node and corner.
        [[nodiscard]] std::string Validate() const;

    private:
        void Build(std::size_t leafCapacity);

        MeshVolume volume;
        /// The volumes, behind a pointer so that their layout stays the
        /// library's own.
        std::unique_ptr<Detail::MeshTree> tree;
        /// Triangle corners in leaf order: a leaf's triangles are contiguous.
        std::vector<std::array<Vector3, 3>> corners;
        /// Input number of each triangle of the leaf order.
        std::vector<std::uint32_t> inputIndices;
        /// Leaf-order position of each input triangle.
        std::vector<std::uint32_t> positions;
        std::vector<Vector3> supportPoints;
        float reach = 0.0f;
        std::size_t depth = 0;

        friend struct Detail::MeshShapeAccess;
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
