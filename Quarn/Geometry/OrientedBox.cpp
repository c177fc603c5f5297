#include "Quarn/Geometry/OrientedBox.h"

#include "Quarn/Geometry/Detail/BoxesOverlap.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/MatrixEigenDecomposition.h"
#include "Quarn/Math/Moveable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Quarn
{
    namespace
    {
        /// Below this fraction of its length, what is left of a vector after
        /// removing its components along earlier axes is taken as noise.
        const float INDEPENDENCE_RATIO = 0.01f;

        /// Removes from v its components along the axes found so far; true
        /// when enough of it remains to be a new axis, which v then is.
        bool OrthonormaliseAgainst(Vector3& v, const std::array<Vector3, 3>& axes, const std::array<bool, 3>& found)
        {
            const float length = v.norm();
            if (!(length > 0.0f) || !std::isfinite(length))
            {
                return false;
            }
            for (std::size_t i = 0; i < 3; ++i)
            {
                if (found[i])
                {
                    v -= v.dot(axes[i]) * axes[i];
                }
            }
            const float remaining = v.norm();
            if (remaining <= INDEPENDENCE_RATIO * length)
            {
                return false;
            }
            v /= remaining;
            return true;
        }

        /// Orthonormal axes from the first three eigenvectors, in order
        /// (Gram-Schmidt). Eigenvectors of one repeated eigenvalue need not
        /// come out orthogonal, nearly equal eigenvalues may give nearly
        /// parallel vectors, and a double root of the covariance's cubic may
        /// come back as a complex pair that yields no vector at all; an axis
        /// that cannot be had from an eigenvector is completed from the
        /// others into a right-handed frame. False when not even one axis is
        /// usable.
        bool PrincipalAxes(const std::vector<std::vector<float>>& eigenvectors, std::array<Vector3, 3>& axes)
        {
            std::array<bool, 3> found = {false, false, false};
            for (std::size_t i = 0; i < std::min<std::size_t>(eigenvectors.size(), 3); ++i)
            {
                Vector3 v(eigenvectors[i]);
                if (OrthonormaliseAgainst(v, axes, found))
                {
                    axes[i] = v;
                    found[i] = true;
                }
            }
            if (!found[0] && !found[1] && !found[2])
            {
                return false;
            }
            // An axis made up here takes the sign that makes the frame
            // right-handed; the eigenvectors keep the signs they came with.
            std::size_t lastCompleted = 3;
            for (std::size_t i = 0; i < 3; ++i)
            {
                if (found[i])
                {
                    continue;
                }
                // A world axis independent of the axes found so far: with at
                // most two found, at most two world axes can fail.
                for (const Vector3& candidate : {Vector3::XAxis(), Vector3::YAxis(), Vector3::ZAxis()})
                {
                    Vector3 v = candidate;
                    if (OrthonormaliseAgainst(v, axes, found))
                    {
                        axes[i] = v;
                        found[i] = true;
                        break;
                    }
                }
                if (!found[i])
                {
                    return false;
                }
                lastCompleted = i;
            }
            if (lastCompleted < 3 && axes[0].cross(axes[1]).dot(axes[2]) < 0.0f)
            {
                axes[lastCompleted] = -axes[lastCompleted];
            }
            return true;
        }

    }

    OrientedBox::OrientedBox(const Vector3& center, const float xLength, const float yLength, const float zLength)
        : localBox(Vector3(xLength, yLength, zLength) * -0.5f, Vector3(xLength, yLength, zLength) * 0.5f),
          center(center)
    {
    }

    OrientedBox::OrientedBox(const AxisAlignedBox& box)
    {
        std::array<float, 3> lengths{};
        box.Extents(lengths);
        const Vector3 halfLengths = Vector3(lengths[0], lengths[1], lengths[2]) * 0.5f;
        localBox = AxisAlignedBox(-halfLengths, halfLengths);
        center = box.Centroid();
    }

    OrientedBox::OrientedBox(const std::vector<Vector3>& points)
    {
        const std::size_t count = points.size();
        if (count == 0)
        {
            return;
        }
        // A point has no spread to find axes in: the box is the point itself,
        // so that it still encloses what it was fitted to.
        if (count == 1)
        {
            center = points.front();
            localBox = AxisAlignedBox(Vector3(), Vector3());
            return;
        }

        Vector3 sum;
        float xx = 0.0f;
        float yy = 0.0f;
        float zz = 0.0f;
        float xy = 0.0f;
        float xz = 0.0f;
        float yz = 0.0f;
        for (const Vector3& p : points)
        {
            sum += p;
            xx += p.x * p.x;
            yy += p.y * p.y;
            zz += p.z * p.z;
            xy += p.x * p.y;
            xz += p.x * p.z;
            yz += p.y * p.z;
        }
        const float n = static_cast<float>(count);
        center = sum / n;
        const Vector3& m = center;
        const float cxy = xy / n - m.x * m.y;
        const float cxz = xz / n - m.x * m.z;
        const float cyz = yz / n - m.y * m.z;
        const Matrix<float> covariance(3, 3,
                                       {xx / n - m.x * m.x, cxy, cxz,
                                        cxy, yy / n - m.y * m.y, cyz,
                                        cxz, cyz, zz / n - m.z * m.z});

        std::array<Vector3, 3> axes = {Vector3::XAxis(), Vector3::YAxis(), Vector3::ZAxis()};
        std::vector<std::vector<float>> eigenvectors;
        std::array<Vector3, 3> principal{};
        if (covariance.SolveEigenvectors(eigenvectors) && PrincipalAxes(eigenvectors, principal))
        {
            axes = principal;
        }
        // The axes are the rows of the inverse rotation.
        for (unsigned int i = 0; i < 3; ++i)
        {
            rotationInverse(i, 0) = axes[i].x;
            rotationInverse(i, 1) = axes[i].y;
            rotationInverse(i, 2) = axes[i].z;
        }

        const float largest = std::numeric_limits<float>::max();
        localBox.min = Vector3(largest, largest, largest);
        localBox.max = -localBox.min;
        for (const Vector3& p : points)
        {
            const Vector3 offset = p - center;
            for (int i = 0; i < 3; ++i)
            {
                const auto coordinate = static_cast<Vector3::Coordinate>(i);
                const float s = axes[static_cast<std::size_t>(i)].dot(offset);
                localBox.min[coordinate] = std::min(localBox.min[coordinate], s);
                localBox.max[coordinate] = std::max(localBox.max[coordinate], s);
            }
        }
    }

    void OrientedBox::SetRotationInverse(const Transformation& newRotationInverse)
    {
        rotationInverse = newRotationInverse;
    }

    void OrientedBox::SetZLength(const float length)
    {
        localBox.min.z = -0.5f * length;
        localBox.max.z = 0.5f * length;
    }

    float OrientedBox::DiagonalLength() const
    {
        return localBox.DiagonalLength();
    }

    void OrientedBox::AxesAndRotation(std::array<Vector3, 3>& axes, Transformation& rotation) const
    {
        rotation = rotationInverse.TransposedMatrix();
        axes[0] = rotation.MultVector(Vector3::XAxis());
        axes[1] = rotation.MultVector(Vector3::YAxis());
        axes[2] = rotation.MultVector(Vector3::ZAxis());
    }

    Plane OrientedBox::MaxSplitPlane() const
    {
        std::array<Vector3, 3> axes;
        Transformation rotation;
        AxesAndRotation(axes, rotation);
        std::array<float, 3> extents{};
        localBox.Extents(extents);
        std::size_t index = 0;
        if (extents[2] > std::max(extents[0], extents[1]))
        {
            index = 2;
        }
        else if (extents[0] < extents[1])
        {
            index = 1;
        }
        return Plane(center, axes[index]);
    }

    void OrientedBox::TransformBy(const Moveable& placement)
    {
        center = placement.CurrentModelTransformation().MultVertex(center);
        rotationInverse = rotationInverse * placement.CurrentRotation().TransposedMatrix();
        const float scale = placement.CurrentScale().x;
        localBox.min *= scale;
        localBox.max *= scale;
    }

    Vector3 OrientedBox::ToLocal(const Vector3& worldPoint) const
    {
        return rotationInverse.MultVertex(worldPoint - center);
    }

    bool OrientedBox::IsOutside(const Triangle<Vector3>& triangle) const
    {
        const Triangle<Vector3> localTriangle(ToLocal(triangle[0]), ToLocal(triangle[1]), ToLocal(triangle[2]));
        return localBox.IsOutside(localTriangle);
    }

    bool OrientedBox::Intersects(const Triangle<Vector3>& triangle) const
    {
        return !IsOutside(triangle);
    }

    bool OrientedBox::Intersects(const Sphere& sphere, const Moveable& placement) const
    {
        const Vector3 worldCenter = placement.CurrentModelTransformation().MultVertex(sphere.center);
        const float worldRadius = sphere.radius * placement.CurrentScale().x;
        return localBox.Intersects(Sphere(ToLocal(worldCenter), worldRadius));
    }

    bool OrientedBox::Intersects(const OrientedBox& other) const
    {
        // The axes are the rows of the inverse rotations. The full side
        // lengths serve as radii, so the test answers for the boxes doubled
        // about their centres, which holds a box from points whatever its
        // centre; the sums of radii are formed in double, with no slack for
        // nearly parallel edges.
        const auto rows = [](const Transformation& rotationInverse) {
            return std::array<Vector3, 3>{
                Vector3(rotationInverse(0, 0), rotationInverse(0, 1), rotationInverse(0, 2)),
                Vector3(rotationInverse(1, 0), rotationInverse(1, 1), rotationInverse(1, 2)),
                Vector3(rotationInverse(2, 0), rotationInverse(2, 1), rotationInverse(2, 2))};
        };
        std::array<float, 3> lengths{};
        std::array<float, 3> otherLengths{};
        localBox.Extents(lengths);
        other.localBox.Extents(otherLengths);
        return Detail::BoxesOverlap(other.center - center, rows(rotationInverse),
                                    Vector3(lengths[0], lengths[1], lengths[2]), rows(other.rotationInverse),
                                    Vector3(otherLengths[0], otherLengths[1], otherLengths[2]), 0.0);
    }

    bool OrientedBox::Intersects(const OrientedBox& other, const Moveable& otherPlacement) const
    {
        OrientedBox placedOther = other;
        placedOther.TransformBy(otherPlacement);
        return Intersects(placedOther);
    }

    bool OrientedBox::Intersects(const AxisAlignedBox& box, const Moveable& boxPlacement) const
    {
        OrientedBox placedBox(box);
        placedBox.TransformBy(boxPlacement);
        return Intersects(placedBox);
    }

    bool OrientedBox::Intersects(const Moveable& placement, const OrientedBox& other,
                                 const Moveable& otherPlacement) const
    {
        OrientedBox placedThis = *this;
        placedThis.TransformBy(placement);
        return placedThis.Intersects(other, otherPlacement);
    }
}
