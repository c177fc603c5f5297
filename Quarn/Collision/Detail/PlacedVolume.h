#pragma once

#include "Quarn/Collision/Detail/TreeWalk.h"
#include "Quarn/Geometry/Detail/DoubleVector3.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstdint>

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
    };

    [[nodiscard]] PlacedVolume PlaceVolume(const TreeWalk& tree, std::uint32_t node, const DoublePlacement& placement);

    // A lower bound on the distance between any points of the two volumes
    // (negative when they may overlap): the gap between their projections
    // on the line of their centres and, for boxes, on every edge direction
    // of both. Any axis gives a valid bound, as the distance of two sets is at
    // least the gap of their shadows on any line.
    [[nodiscard]] double VolumeGap(const PlacedVolume& first, const PlacedVolume& second);
}
