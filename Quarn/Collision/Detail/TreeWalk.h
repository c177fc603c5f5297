#pragma once

#include "Quarn/Collision/Detail/MeshTree.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Quarn::Detail
{
    // The one view of a mesh shape's tree that the distance, ray and
    // time-of-impact queries walk: nodes by index, children, leaves' triangles
    // and each node's volumes, all in model space. Node 0 is the root; an
    // internal node's first child follows it.
    class TreeWalk
    {
    public:
        explicit TreeWalk(const MeshShape& shape) : shape(shape), nodes(MeshShapeAccess::Nodes(shape).data()) {}

        [[nodiscard]] const MeshShape& Shape() const { return shape; }
        [[nodiscard]] bool BoxVolumes() const { return shape.Volume() != MeshVolume::Sphere; }

        [[nodiscard]] bool IsLeaf(const std::uint32_t node) const { return nodes[node].isLeaf; }
        [[nodiscard]] std::uint32_t FirstChild(const std::uint32_t node) const { return node + 1; }
        [[nodiscard]] std::uint32_t SecondChild(const std::uint32_t node) const
        {
            return nodes[node].firstOrSecondChild;
        }
        // A leaf's triangles are the leaf-order positions First ... First +
        // Count - 1.
        [[nodiscard]] std::uint32_t FirstTriangle(const std::uint32_t leaf) const
        {
            return nodes[leaf].firstOrSecondChild;
        }
        [[nodiscard]] std::uint32_t TriangleCount(const std::uint32_t leaf) const
        {
            return nodes[leaf].triangleCount;
        }

        [[nodiscard]] const Vector3& SphereCentre(const std::uint32_t node) const { return nodes[node].sphereCentre; }
        [[nodiscard]] float SphereRadius(const std::uint32_t node) const { return nodes[node].sphereRadius; }
        // The box of a node of a box tree: centre SphereCentre, unit
        // orthogonal axes, half extents along them.
        [[nodiscard]] const std::array<Vector3, 3>& BoxAxes(const std::uint32_t node) const
        {
            return nodes[node].axes;
        }
        [[nodiscard]] const Vector3& BoxHalfExtents(const std::uint32_t node) const
        {
            return nodes[node].halfExtents;
        }

        [[nodiscard]] const std::array<Vector3, 3>& Corners(const std::uint32_t position) const
        {
            return MeshShapeAccess::LeafOrderCorners(shape, position);
        }
        [[nodiscard]] std::uint32_t InputIndex(const std::uint32_t position) const
        {
            return MeshShapeAccess::InputIndex(shape, position);
        }

    private:
        const MeshShape& shape;
        const MeshTree::Node* nodes;
    };
}
