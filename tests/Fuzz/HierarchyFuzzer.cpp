// Hierarchy construction over arbitrary triangles and the two-hierarchy
// candidate query, for spheres and for boxes.

#include "tests/Fuzz/FuzzInput.h"

#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Geometry/AxisAlignedBox.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
    using namespace Quarn;
    using Fuzzing::Require;

    constexpr std::size_t MAX_TRIANGLES = 48;
    constexpr std::size_t MAX_LEAF_CAPACITY = 8;
    constexpr std::size_t MAX_DEPTH = 5;

    struct Side
    {
        std::vector<Triangle<Vector3>> triangles;
        std::size_t leafCapacity = 1;
        std::size_t maxDepth = 0;
        Moveable placement;
    };

    Side NextSide(Fuzzing::FuzzInput& input)
    {
        Side side;
        side.triangles.resize(1 + input.Byte() % MAX_TRIANGLES);
        for (Triangle<Vector3>& triangle : side.triangles)
        {
            const Vector3 a = input.Point3();
            const Vector3 b = input.Point3();
            const Vector3 c = input.Point3();
            triangle = Triangle<Vector3>(a, b, c);
        }
        side.leafCapacity = 1 + input.Byte() % MAX_LEAF_CAPACITY;
        side.maxDepth = input.Byte() % (MAX_DEPTH + 1);
        side.placement.Translate(input.Point3());
        side.placement.Rotate(input.Point3());
        return side;
    }

    template <typename BoundingVolume>
    void CheckSubtree(const typename BoundingVolumeHierarchy<BoundingVolume>::Node& node, const std::size_t count)
    {
        for (const std::size_t index : node.triangleIndices)
        {
            Require(index < count, "nodes hold input triangles");
        }
        std::size_t childTriangles = 0;
        for (const auto& child : node.children)
        {
            if (child)
            {
                Require(!node.isLeaf, "a leaf has no children");
                childTriangles += child->triangleIndices.size();
                CheckSubtree<BoundingVolume>(*child, count);
            }
        }
        Require(node.isLeaf || childTriangles == node.triangleIndices.size(),
                "the children share out their parent's triangles");
    }

    template <typename BoundingVolume>
    void CheckHierarchies(const Side& first, const Side& second)
    {
        using Hierarchy = BoundingVolumeHierarchy<BoundingVolume>;
        const Hierarchy hierarchy(first.triangles, first.leafCapacity, first.maxDepth);
        const Hierarchy other(second.triangles, second.leafCapacity, second.maxDepth);

        std::vector<std::size_t> rootIndices = hierarchy.Root().triangleIndices;
        std::sort(rootIndices.begin(), rootIndices.end());
        Require(rootIndices.size() == first.triangles.size(), "the root holds every triangle");
        for (std::size_t i = 0; i < rootIndices.size(); ++i)
        {
            Require(rootIndices[i] == i, "the root holds each triangle once");
        }
        CheckSubtree<BoundingVolume>(hierarchy.Root(), first.triangles.size());

        typename Hierarchy::IndexSet indices;
        typename Hierarchy::IndexSet otherIndices;
        hierarchy.GetIntersection(first.placement, other, second.placement, indices, otherIndices);
        for (const std::size_t index : indices)
        {
            Require(index < first.triangles.size(), "candidates are triangles of this hierarchy");
        }
        for (const std::size_t index : otherIndices)
        {
            Require(index < second.triangles.size(), "candidates are triangles of the other hierarchy");
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    Fuzzing::FuzzInput input(data, size);
    const Side first = NextSide(input);
    const Side second = NextSide(input);
    CheckHierarchies<Sphere>(first, second);
    CheckHierarchies<AxisAlignedBox>(first, second);
    return 0;
}
