#include "Quarn/Collision/Detail/PlacedVolume.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace Quarn::Detail
{
    namespace
    {
        // How far from a rotation times a uniform scale a placement may be,
        // as a share of its columns' squared length, and still count as one.
        constexpr double RIGHT_ANGLE_SHARE = 1e-6;
    }

    DoublePlacement AnalysePlacement(const Transformation& placement)
    {
        const float* elements = placement.GetElements().data();
        DoublePlacement result;
        for (int index = 0; index < 16; ++index)
        {
            if (!std::isfinite(elements[index]))
            {
                result.finite = false;
                return result;
            }
        }
        for (std::size_t column = 0; column < 3; ++column)
        {
            result.columns[column] = DoubleVector3(elements[4 * column], elements[4 * column + 1],
                                                   elements[4 * column + 2]);
        }
        result.translation = DoubleVector3(elements[12], elements[13], elements[14]);
        // The largest stretch is the square root of the largest eigenvalue of
        // the Gram matrix of the columns, which Gershgorin's circles bound by
        // its largest absolute row sum: exact for a rotation times a uniform
        // scale, whose Gram matrix is diagonal and even.
        double largestRowSum = 0.0;
        double largestSkew = 0.0;
        double shortest = std::numeric_limits<double>::infinity();
        double longest = 0.0;
        for (std::size_t row = 0; row < 3; ++row)
        {
            double rowSum = 0.0;
            for (std::size_t column = 0; column < 3; ++column)
            {
                const double gram = Dot(result.columns[row], result.columns[column]);
                rowSum += std::fabs(gram);
                if (row == column)
                {
                    shortest = std::min(shortest, gram);
                    longest = std::max(longest, gram);
                }
                else
                {
                    largestSkew = std::max(largestSkew, std::fabs(gram));
                }
            }
            largestRowSum = std::max(largestRowSum, rowSum);
        }
        result.stretch = std::sqrt(largestRowSum) * (1.0 + 4.0 * DBL_EPSILON);
        result.rightAngles = shortest > 0.0 && longest - shortest <= RIGHT_ANGLE_SHARE * longest &&
                             largestSkew <= RIGHT_ANGLE_SHARE * longest;
        result.scale = std::sqrt(longest);
        return result;
    }

    namespace
    {
        // The largest distance from the world origin of a placed point of a
        // shape of this reach.
        double Magnitude(const DoublePlacement& placement, const float reach)
        {
            return std::sqrt(SquaredNorm(placement.translation)) + placement.stretch * reach;
        }
    }

    double PlacementSlack(const DoublePlacement& placement, const float reach)
    {
        return 64.0 * FLT_EPSILON * Magnitude(placement, reach);
    }

    double RightAngleSlack(const DoublePlacement& placement, const float reach, const DoublePlacement& otherPlacement,
                           const float otherReach)
    {
        if (!placement.rightAngles && !otherPlacement.rightAngles)
        {
            return 0.0;
        }
        // Directions off unit length and off square by a few millionths
        // move a gap along them, and a box's own width, by as much of the
        // distance of the centres and the boxes' sizes, all within the two
        // magnitudes.
        return 16.0 * RIGHT_ANGLE_SHARE * (Magnitude(placement, reach) + Magnitude(otherPlacement, otherReach));
    }

    namespace
    {
        // Half the width of the volume's shadow on a unit axis: the box's when
        // it has one and it is narrower, else the sphere's.
        double HalfWidthAlong(const PlacedVolume& volume, const DoubleVector3& axis)
        {
            if (!volume.box)
            {
                return volume.radius;
            }
            const double boxHalfWidth = std::fabs(Dot(volume.halfEdges[0], axis)) +
                                        std::fabs(Dot(volume.halfEdges[1], axis)) +
                                        std::fabs(Dot(volume.halfEdges[2], axis));
            return std::min(boxHalfWidth, volume.radius);
        }

        double GapAlong(const PlacedVolume& first, const PlacedVolume& second, const DoubleVector3& offset,
                        const DoubleVector3& axis)
        {
            return std::fabs(Dot(offset, axis)) - HalfWidthAlong(first, axis) - HalfWidthAlong(second, axis);
        }
    }

    PlacedVolume PlaceVolume(const TreeWalk& tree, const std::uint32_t node, const DoublePlacement& placement)
    {
        PlacedVolume volume;
        volume.centre = placement.Place(tree.SphereCentre(node));
        volume.radius = placement.stretch * tree.SphereRadius(node);
        volume.box = tree.BoxVolumes();
        if (volume.box)
        {
            const std::array<Vector3, 3>& axes = tree.BoxAxes(node);
            const Vector3& halfExtents = tree.BoxHalfExtents(node);
            const std::array<DoubleVector3, 3> turned{placement.Turn(axes[0]), placement.Turn(axes[1]),
                                                      placement.Turn(axes[2])};
            volume.halfEdges = {static_cast<double>(halfExtents.x) * turned[0],
                                static_cast<double>(halfExtents.y) * turned[1],
                                static_cast<double>(halfExtents.z) * turned[2]};
            if (placement.rightAngles)
            {
                // The turned axes are the scale times unit orthogonal
                // directions, to within the allowance PlacementSlack makes.
                const double inverseScale = 1.0 / placement.scale;
                for (std::size_t axis = 0; axis < 3; ++axis)
                {
                    volume.edgeDirections[axis] = inverseScale * turned[axis];
                    volume.ownHalfWidths[axis] =
                        std::min(placement.scale * static_cast<double>(halfExtents[static_cast<Vector3::Coordinate>(axis)]),
                                 volume.radius);
                }
                return volume;
            }
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                // The turned axes are the faces' normals under a rotation
                // times a uniform scale; under a skewing map they are not,
                // but any axis bounds the distance, if less tightly.
                const double length = std::sqrt(SquaredNorm(turned[axis]));
                volume.edgeDirections[axis] = length > 0.0 ? (1.0 / length) * turned[axis] : DoubleVector3();
            }
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                volume.ownHalfWidths[axis] = HalfWidthAlong(volume, volume.edgeDirections[axis]);
            }
        }
        return volume;
    }

    double VolumeGap(const PlacedVolume& first, const PlacedVolume& second, const double enough)
    {
        const DoubleVector3 offset = second.centre - first.centre;
        const double centreDistance = std::sqrt(SquaredNorm(offset));
        double gap = centreDistance - first.radius - second.radius;
        if ((!first.box && !second.box) || gap > enough)
        {
            return gap;
        }
        for (const PlacedVolume* volume : {&first, &second})
        {
            if (!volume->box)
            {
                continue;
            }
            const bool ofFirst = volume == &first;
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                if (gap > enough)
                {
                    return gap;
                }
                const DoubleVector3& direction = volume->edgeDirections[axis];
                const double own = volume->ownHalfWidths[axis];
                const double firstWidth = ofFirst ? own : HalfWidthAlong(first, direction);
                const double secondWidth = ofFirst ? HalfWidthAlong(second, direction) : own;
                gap = std::max(gap, std::fabs(Dot(offset, direction)) - firstWidth - secondWidth);
            }
        }
        // Between two boxes this axis seldom beats their edge directions,
        // and costs nearly as much as they do together.
        if (!(first.box && second.box) && centreDistance > 0.0 && !(gap > enough))
        {
            gap = std::max(gap, GapAlong(first, second, offset, (1.0 / centreDistance) * offset));
        }
        return gap;
    }
}
