// Hierarchy construction over arbitrary triangles, NaN and infinite ones
// among them, with any leaf capacity and depth limit a caller can pass, and
// the two-hierarchy candidate query, for all three volume types.

#include "tests/Fuzz/FuzzInput.h"

#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Geometry/AxisAlignedBox.h"
#include "Quarn/Geometry/OrientedBox.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
    using namespace Quarn;
    using Fuzzing::Require;

    // Each side holds 1 to 48 triangles, because NextSide reads 1 + byte % 48: byte 0 gives 1,
    // byte 47 gives 48, and byte 48 gives 1 again.
    constexpr std::size_t MAX_TRIANGLES = 48;

    // Holds the inputs for one hierarchy. Both sides are read once, and all three CheckHierarchies
    // instantiations then reuse them.
    struct Side
    {
        std::vector<Triangle<Vector3>> triangles;
        std::size_t leafCapacity = 0;
        std::size_t maxDepth = 0;
        // Set by one translation followed by one rotation, each read as a point. When its model
        // transformation is not finite, CheckHierarchies expects no candidates from it.
        Moveable placement;
        // Position in triangles of each finite triangle, in order.
        std::vector<std::size_t> finite;
        // Every finite corner within the checked range.
        bool withinCheckedRange = true;
    };

    // A leaf capacity or depth limit from the whole range of std::size_t:
    // mostly small values, where the tree's shape changes, and otherwise
    // any value at all, up to the largest.
    std::size_t NextCount(Fuzzing::FuzzInput& input)
    {
        // 240 of the 256 tags give tag % 16, so tag 37 gives 5. The other 16 tags read raw bytes,
        // so 0, SIZE_MAX and anything in between can be reached.
        const std::uint8_t tag = input.Byte();
        if (tag < 0xF0)
        {
            return tag % 16;
        }
        // Past the end of the input, Byte returns zeros, so a cut-off count comes out as 0.
        std::uint8_t bytes[sizeof(std::size_t)];
        for (std::uint8_t& byte : bytes)
        {
            byte = input.Byte();
        }
        std::size_t count = 0;
        std::memcpy(&count, bytes, sizeof count);
        return count;
    }

    Side NextSide(Fuzzing::FuzzInput& input)
    {
        Side side;
        // Elements are constructed default and then replaced one at a time, so indices here match
        // the hierarchy's triangle numbering.
        side.triangles.resize(1 + input.Byte() % MAX_TRIANGLES);
        for (std::size_t index = 0; index < side.triangles.size(); ++index)
        {
            const Vector3 a = input.Point3();
            const Vector3 b = input.Point3();
            const Vector3 c = input.Point3();
            side.triangles[index] = Triangle<Vector3>(a, b, c);
            // A triangle enters finite only when all three corners are finite, and in rising index
            // order. This keeps finite sorted, as std::includes below requires. The range flag
            // looks only at these finite triangles.
            if (a.isFinite() && b.isFinite() && c.isFinite())
            {
                side.finite.push_back(index);
                side.withinCheckedRange = side.withinCheckedRange && Fuzzing::IsWithinCheckedRange(a) &&
                                          Fuzzing::IsWithinCheckedRange(b) && Fuzzing::IsWithinCheckedRange(c);
            }
        }
        // The read order is triangles, leaf capacity, depth, translation, then rotation.
        // Reordering these reads changes what every saved input decodes to.
        side.leafCapacity = NextCount(input);
        side.maxDepth = NextCount(input);
        side.placement.Translate(input.Point3());
        side.placement.Rotate(input.Point3());
        return side;
    }

    // IndexSet iterates in unspecified order, so the indices are sorted before std::includes and
    // == compare them.
    std::vector<std::size_t> SortedFrom(const std::unordered_set<std::size_t>& indices)
    {
        std::vector<std::size_t> sorted(indices.begin(), indices.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    // Maps each index into a finite-only list back to its place in the full list. For example,
    // with positions {0, 2, 5}, index 1 becomes 2. Each index must be below positions.size().
    std::vector<std::size_t> Renumbered(const std::unordered_set<std::size_t>& indices,
                                        const std::vector<std::size_t>& positions)
    {
        std::vector<std::size_t> renumbered;
        for (const std::size_t index : indices)
        {
            renumbered.push_back(positions[index]);
        }
        std::sort(renumbered.begin(), renumbered.end());
        return renumbered;
    }

    // Keeps the order of side.finite, so entry i here is triangles[finite[i]], which is the
    // numbering Renumbered undoes.
    std::vector<Triangle<Vector3>> FiniteTriangles(const Side& side)
    {
        std::vector<Triangle<Vector3>> finite;
        for (const std::size_t index : side.finite)
        {
            finite.push_back(side.triangles[index]);
        }
        return finite;
    }

    template <typename BoundingVolume>
    void CheckHierarchies(const Side& first, const Side& second)
    {
        using Hierarchy = BoundingVolumeHierarchy<BoundingVolume>;
        // Built from every triangle, non-finite ones included, with the raw capacity and depth
        // limit, which may be 0 or SIZE_MAX.
        const Hierarchy hierarchy(first.triangles, first.leafCapacity, first.maxDepth);
        const Hierarchy other(second.triangles, second.leafCapacity, second.maxDepth);

        // Only the enclosure of the volumes may fail, and only where it is
        // known not to hold: far outside the checked range the fit's float
        // arithmetic overflows (an oriented box's covariance does from about
        // 1e18).
        for (const auto& [tree, side] : {std::pair{&hierarchy, &first}, std::pair{&other, &second}})
        {
            // Validate returns an empty string when the tree holds. Otherwise its text becomes the
            // abort message.
            const std::string broken = tree->Validate(side->triangles, side->maxDepth);
            Require(broken.empty() ||
                        (!side->withinCheckedRange && broken.find("does not enclose") != std::string::npos),
                    broken.c_str());
        }

        typename Hierarchy::IndexSet indices;
        typename Hierarchy::IndexSet otherIndices;
        // Fills indices with triangle numbers of this hierarchy and otherIndices with those of
        // other.
        hierarchy.GetIntersection(first.placement, other, second.placement, indices, otherIndices);
        if (!first.placement.CurrentModelTransformation().IsFinite() ||
            !second.placement.CurrentModelTransformation().IsFinite())
        {
            Require(indices.empty() && otherIndices.empty(), "a non-finite placement touches nothing");
        }
        const std::vector<std::size_t> candidates = SortedFrom(indices);
        const std::vector<std::size_t> otherCandidates = SortedFrom(otherIndices);
        // Candidates must be a subset of the finite triangles, so a NaN or infinite triangle may
        // never be reported.
        Require(std::includes(first.finite.begin(), first.finite.end(), candidates.begin(), candidates.end()),
                "candidates are finite triangles of this hierarchy");
        Require(std::includes(second.finite.begin(), second.finite.end(), otherCandidates.begin(),
                              otherCandidates.end()),
                "candidates are finite triangles of the other hierarchy");

        // The finite triangles alone give the same candidates.
        if (first.finite.size() < first.triangles.size() || second.finite.size() < second.triangles.size())
        {
            // Rebuilt only when something was dropped. Otherwise the finite-only trees would match
            // the ones above.
            const Hierarchy alone(FiniteTriangles(first), first.leafCapacity, first.maxDepth);
            const Hierarchy otherAlone(FiniteTriangles(second), second.leafCapacity, second.maxDepth);
            typename Hierarchy::IndexSet aloneIndices;
            typename Hierarchy::IndexSet otherAloneIndices;
            alone.GetIntersection(first.placement, otherAlone, second.placement, aloneIndices, otherAloneIndices);
            // Alone's indices count only finite triangles, so they are mapped back before being
            // compared with the full trees' candidates.
            Require(Renumbered(aloneIndices, first.finite) == candidates &&
                        Renumbered(otherAloneIndices, second.finite) == otherCandidates,
                    "non-finite triangles change nothing for the finite ones");
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    // All input is consumed here, before any check, so every volume type sees the same triangles
    // and placements.
    Fuzzing::FuzzInput input(data, size);
    const Side first = NextSide(input);
    const Side second = NextSide(input);
    // One type at a time, so the first broken check aborts before the later types run.
    CheckHierarchies<Sphere>(first, second);
    CheckHierarchies<AxisAlignedBox>(first, second);
    CheckHierarchies<OrientedBox>(first, second);
    return 0;
}
