#pragma once

#include "Quarn/Collision/Detail/TreeWalk.h"
#include "Quarn/Geometry/Detail/DoubleVector3.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace Quarn::Detail
{
    // A placement (any affine map) in double precision, with a bound on how
    // far it stretches any length.
    struct DoublePlacement
    {
        // False when an element is NaN or infinite: such a placement places
        // nothing.
        bool finite = true;
        std::array<DoubleVector3, 3> columns;
        DoubleVector3 translation;
        // At least the largest factor by which the linear part lengthens a
        // vector: exactly the scale of a rotation times a uniform scale.
        double stretch = 0.0;
        // Whether the linear part is a rotation times a uniform scale, up to
        // float rounding (its columns orthogonal and of one length within a
        // millionth): node boxes then take their edge directions and own
        // widths from the scale alone, and RightAngleSlack allows for that.
        bool rightAngles = false;
        // The columns' length when rightAngles holds.
        double scale = 0.0;

        [[nodiscard]] DoubleVector3 Turn(const Vector3& v) const
        {
            return static_cast<double>(v.x) * columns[0] + static_cast<double>(v.y) * columns[1] +
                   static_cast<double>(v.z) * columns[2];
        }
        [[nodiscard]] DoubleVector3 Place(const Vector3& p) const { return translation + Turn(p); }
    };

    [[nodiscard]] DoublePlacement AnalysePlacement(const Transformation& placement);

    // The most by which a corner placed in float (Transformation::MultVertex)
    // or a node volume built in float may stray from its exact place, for a
    // shape of this reach under this placement: a few dozen float roundings
    // at the configuration's size.
    [[nodiscard]] double PlacementSlack(const DoublePlacement& placement, float reach);

    // The most by which VolumeGap may overstate a gap between node volumes
    // of two shapes of these reaches under these placements through the
    // shortcut PlaceVolume takes under right angles; 0 when neither
    // placement has them.
    [[nodiscard]] double RightAngleSlack(const DoublePlacement& placement, float reach,
                                         const DoublePlacement& otherPlacement, float otherReach);

    // A node's volume placed in the world: a sphere, and for box trees also
    // a parallelepiped (the image of the box) given by its centre, its half
    // edge vectors and their unit directions (zero for an axis the placement
    // flattens), the normals of its faces when the placement keeps right
    // angles.
    struct PlacedVolume
    {
        DoubleVector3 centre;
        double radius = 0.0;
        bool box = false;
        std::array<DoubleVector3, 3> halfEdges;
        std::array<DoubleVector3, 3> edgeDirections;
        // Half the width of the volume's shadow on each of its own edge
        // directions, as VolumeGap takes it: worked out once per placement.
        std::array<double, 3> ownHalfWidths{};
    };

    [[nodiscard]] PlacedVolume PlaceVolume(const TreeWalk& tree, std::uint32_t node, const DoublePlacement& placement);

    // A lower bound on the distance between any points of the two volumes
    // (negative when they may overlap): the gap between their spheres and
    // between their projections on every edge direction of a box, and for
    // a sphere against a box on the line of their centres. Any axis gives
    // a valid bound, as the distance of two sets is at least the gap of
    // their shadows on any line. Once the bound passes enough it is
    // returned as it stands, for callers that need no more.
    [[nodiscard]] double VolumeGap(const PlacedVolume& first, const PlacedVolume& second,
                                   double enough = std::numeric_limits<double>::infinity());

    // The node volumes of the two shapes of one distance query placed in
    // the world, each at most once per query: a node meets many nodes of
    // the other shape. Side 0 is the first shape, side 1 the other.
    class PlacedVolumeCache
    {
    public:
        // Starts a query over shapes of these node counts: every volume
        // placed before is out of date.
        void Start(const std::size_t nodeCount, const std::size_t otherNodeCount)
        {
            ++stamp;
            if (stamp == 0)
            {
                for (std::vector<std::uint32_t>& sideStamps : stamps)
                {
                    std::fill(sideStamps.begin(), sideStamps.end(), 0U);
                }
                stamp = 1;
            }
            const std::size_t counts[2] = {nodeCount, otherNodeCount};
            for (std::size_t side = 0; side < 2; ++side)
            {
                if (volumes[side].size() < counts[side])
                {
                    volumes[side].resize(counts[side]);
                    stamps[side].resize(counts[side], 0U);
                }
            }
        }

        // The node's volume on that side, placed on first use in this query.
        [[nodiscard]] const PlacedVolume& Get(const std::size_t side, const TreeWalk& tree, const std::uint32_t node,
                                              const DoublePlacement& placement)
        {
            PlacedVolume& volume = volumes[side][node];
            if (stamps[side][node] != stamp)
            {
                stamps[side][node] = stamp;
                volume = PlaceVolume(tree, node, placement);
            }
            return volume;
        }

    private:
        std::array<std::vector<PlacedVolume>, 2> volumes;
        // 0 for a volume never placed: no query has stamp 0.
        std::array<std::vector<std::uint32_t>, 2> stamps;
        std::uint32_t stamp = 0;
    };
}
