// MeshShape construction from arbitrary triangles or indexed vertices (NaN,
// infinite, far-off and dangling input among them) with any volume type and
// leaf capacity, and the two mesh queries under similar, skewed and raw
// placements, checked against a brute-force loop over every triangle pair
// with Triangle<Vector3>::TriangleIntersection on the placed triangles.

#include "tests/Fuzz/FuzzInput.h"

#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Transformation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using namespace Quarn;
    using Fuzzing::Require;
    using TrianglePair = std::pair<std::uint32_t, std::uint32_t>;

    constexpr std::size_t MAX_TRIANGLES = 24;
    constexpr std::size_t MAX_VERTICES = 16;

    struct Side
    {
        /// The input triangles, numbered as the shape numbers them.
        std::vector<Triangle<Vector3>> triangles;
        /// Null when the shape refused the input.
        std::unique_ptr<MeshShape> shape;
        Transformation placement;
        /// Every coordinate of the input and the placement finite and within
        /// the checked range.
        bool withinCheckedRange = true;
    };

    // A leaf capacity from the whole range of std::size_t: mostly small
    // values, where the tree's shape changes, and otherwise any at all.
    std::size_t NextLeafCapacity(Fuzzing::FuzzInput& input)
    {
        const std::uint8_t tag = input.Byte();
        if (tag < 0xF0)
        {
            return tag % 12;
        }
        std::uint8_t bytes[sizeof(std::size_t)];
        for (std::uint8_t& byte : bytes)
        {
            byte = input.Byte();
        }
        std::size_t capacity = 0;
        std::memcpy(&capacity, bytes, sizeof capacity);
        return capacity;
    }

    // What MeshShape must refuse: a NaN or infinite coordinate, or a corner
    // whose distance from the origin is no float.
    bool IsRepresentable(const Triangle<Vector3>& triangle)
    {
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            const Vector3& point = triangle[corner];
            if (!point.isFinite())
            {
                return false;
            }
            const double x = point.x;
            const double y = point.y;
            const double z = point.z;
            if (!std::isfinite(static_cast<float>(std::sqrt(x * x + y * y + z * z))))
            {
                return false;
            }
        }
        return true;
    }

    // Builds the shape the way the input asks for, and checks that it is
    // refused exactly when the input is one it must refuse.
    void BuildShape(Fuzzing::FuzzInput& input, Side& side)
    {
        const std::uint8_t tag = input.Byte();
        const auto volume = static_cast<MeshVolume>(tag % 3);
        const bool indexed = (tag / 3) % 2 != 0;
        const std::size_t leafCapacity = NextLeafCapacity(input);
        bool refusable = false;
        try
        {
            if (indexed)
            {
                std::vector<Vector3> vertices(input.Byte() % (MAX_VERTICES + 1));
                for (Vector3& vertex : vertices)
                {
                    vertex = input.Point3();
                }
                std::vector<std::array<std::uint32_t, 3>> faces(input.Byte() % (MAX_TRIANGLES + 1));
                for (std::array<std::uint32_t, 3>& face : faces)
                {
                    for (std::uint32_t& index : face)
                    {
                        // Now and then one past the vertices.
                        index = input.Byte() % (vertices.size() + 1);
                    }
                    if (std::max({face[0], face[1], face[2]}) >= vertices.size())
                    {
                        refusable = true;
                        continue;
                    }
                    side.triangles.emplace_back(vertices[face[0]], vertices[face[1]], vertices[face[2]]);
                }
                refusable = refusable || !std::all_of(side.triangles.begin(), side.triangles.end(), IsRepresentable);
                side.shape = std::make_unique<MeshShape>(vertices, faces, volume, leafCapacity);
            }
            else
            {
                side.triangles.resize(input.Byte() % (MAX_TRIANGLES + 1));
                for (Triangle<Vector3>& triangle : side.triangles)
                {
                    const Vector3 a = input.Point3();
                    const Vector3 b = input.Point3();
                    const Vector3 c = input.Point3();
                    triangle = Triangle<Vector3>(a, b, c);
                }
                refusable = !std::all_of(side.triangles.begin(), side.triangles.end(), IsRepresentable);
                side.shape = std::make_unique<MeshShape>(side.triangles, volume, leafCapacity);
            }
        }
        catch (const std::invalid_argument&)
        {
            Require(refusable, "a shape is refused only for a non-finite, far-off or dangling corner");
            return;
        }
        Require(!refusable, "a non-finite, far-off or dangling corner is refused");
        Require(side.shape->TriangleCount() == side.triangles.size(), "every input triangle is in the shape");
        Require(std::isfinite(side.shape->Reach()), "the reach of an accepted shape is finite");
        for (const Triangle<Vector3>& triangle : side.triangles)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                side.withinCheckedRange = side.withinCheckedRange && Fuzzing::IsWithinCheckedRange(triangle[corner]);
            }
        }
        // Far outside the checked range the enclosure of the fitted volumes
        // holds only up to float rounding of their centres and sizes.
        const std::string broken = side.shape->Validate();
        Require(broken.empty() || !side.withinCheckedRange, broken.c_str());
    }

    // A rigid motion with a uniform scale (the fast path), one with an
    // uneven scale (the general path), any affine map, or the identity.
    void Place(Fuzzing::FuzzInput& input, Side& side)
    {
        const std::uint8_t tag = input.Byte() % 4;
        if (tag == 3)
        {
            return;
        }
        if (tag == 2)
        {
            for (unsigned int row = 0; row < 3; ++row)
            {
                for (unsigned int column = 0; column < 4; ++column)
                {
                    side.placement(row, column) = input.Coordinate();
                }
            }
        }
        else
        {
            Moveable moveable;
            moveable.Translate(input.Point3());
            moveable.Rotate(input.Point3());
            const float scale = input.Coordinate();
            moveable.Scale(tag == 0 ? Vector3(scale, scale, scale) : Vector3(scale, input.Coordinate(), scale));
            side.placement = moveable.CurrentModelTransformation();
        }
        for (const float element : side.placement.GetElements())
        {
            side.withinCheckedRange = side.withinCheckedRange && std::abs(element) <= Fuzzing::CHECKED_RANGE;
        }
    }

    std::vector<Triangle<Vector3>> Placed(const Side& side)
    {
        std::vector<Triangle<Vector3>> placed;
        for (const Triangle<Vector3>& triangle : side.triangles)
        {
            placed.emplace_back(side.placement.MultVertex(triangle[0]), side.placement.MultVertex(triangle[1]),
                                side.placement.MultVertex(triangle[2]));
        }
        return placed;
    }

    // Keeps the first maxContacts as the query hands them over.
    std::vector<StoredMeshContact> Contacts(const Side& first, const Side& second, MeshQueryContext& context,
                                            const std::size_t maxContacts, std::size_t& delivered)
    {
        MeshContactList list(maxContacts);
        delivered = FindMeshContacts(*first.shape, first.placement, *second.shape, second.placement, context, list);
        Require(delivered == list.Contacts().size(), "the count is the number of contacts the list kept");
        Require(delivered <= maxContacts, "a list keeps no more than its capacity");
        return list.Contacts();
    }

    std::vector<TrianglePair> SortedPairs(const std::vector<StoredMeshContact>& contacts)
    {
        std::vector<TrianglePair> pairs;
        for (const StoredMeshContact& contact : contacts)
        {
            pairs.emplace_back(contact.triangle, contact.otherTriangle);
        }
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }

    void CheckQueries(Fuzzing::FuzzInput& input, const Side& first, const Side& second)
    {
        // A context that served other shapes before, and a fresh one: stale
        // slots must never leak into an answer.
        static MeshQueryContext longLived;
        MeshQueryContext fresh;
        const bool touching = MeshesTouch(*first.shape, first.placement, *second.shape, second.placement, longLived);
        Require(touching ==
                    MeshesTouch(*first.shape, first.placement, *second.shape, second.placement, fresh),
                "a fresh context answers as a long-lived one");

        std::size_t delivered = 0;
        const std::vector<StoredMeshContact> contacts = Contacts(first, second, longLived, SIZE_MAX, delivered);
        const std::vector<TrianglePair> pairs = SortedPairs(contacts);
        Require(std::adjacent_find(pairs.begin(), pairs.end()) == pairs.end(), "each pair is reported once");
        std::size_t freshDelivered = 0;
        Require(SortedPairs(Contacts(first, second, fresh, SIZE_MAX, freshDelivered)) == pairs,
                "a fresh context finds the pairs a long-lived one finds");

        // A list of small capacity stops the query early, with pairs of the
        // full answer.
        const std::size_t capacity = input.Byte() % 4;
        std::size_t kept = 0;
        const std::vector<TrianglePair> someOfThem = SortedPairs(Contacts(first, second, longLived, capacity, kept));
        Require(kept == std::min(capacity, pairs.size()), "a small list keeps as many as it can take");
        Require(std::includes(pairs.begin(), pairs.end(), someOfThem.begin(), someOfThem.end()),
                "a small list keeps pairs of the full answer");

        if (!first.placement.IsFinite() || !second.placement.IsFinite())
        {
            Require(!touching && pairs.empty(), "a non-finite placement touches nothing");
            return;
        }

        // The brute force: every pair, placed as the query documents.
        const std::vector<Triangle<Vector3>> placed = Placed(first);
        const std::vector<Triangle<Vector3>> otherPlaced = Placed(second);
        bool withinCheckedRange = first.withinCheckedRange && second.withinCheckedRange;
        for (const auto* triangles : {&placed, &otherPlaced})
        {
            for (const Triangle<Vector3>& triangle : *triangles)
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    withinCheckedRange = withinCheckedRange && Fuzzing::IsWithinCheckedRange(triangle[corner]);
                }
            }
        }
        // Beyond the checked range the triangle test's own arithmetic
        // rounds too coarsely for the tolerance; the queries must only not
        // crash or hang there.
        if (!withinCheckedRange)
        {
            return;
        }
        std::vector<TrianglePair> expected;
        for (std::uint32_t index = 0; index < placed.size(); ++index)
        {
            for (std::uint32_t otherIndex = 0; otherIndex < otherPlaced.size(); ++otherIndex)
            {
                if (placed[index].TriangleIntersection(otherPlaced[otherIndex]))
                {
                    expected.emplace_back(index, otherIndex);
                }
            }
        }
        Require(pairs == expected, "FindMeshContacts reports exactly the pairs of the brute force");
        Require(touching == !expected.empty(), "MeshesTouch answers as the brute force");
        for (const StoredMeshContact& contact : contacts)
        {
            std::vector<Vector3> points;
            const IntersectionType type =
                placed[contact.triangle].TriangleIntersection(otherPlaced[contact.otherTriangle], points);
            Require(contact.type == type && contact.points.size() == points.size() &&
                        std::equal(points.begin(), points.end(), contact.points.begin(),
                                   [](const Vector3& a, const Vector3& b) { return a.PreciselyEqualTo(b); }),
                    "a contact carries the triangle test's own points");
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    Fuzzing::FuzzInput input(data, size);
    Side first;
    BuildShape(input, first);
    Side second;
    BuildShape(input, second);
    if (first.shape == nullptr || second.shape == nullptr)
    {
        return 0;
    }
    Place(input, first);
    Place(input, second);
    CheckQueries(input, first, second);
    return 0;
}
