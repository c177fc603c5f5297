#pragma once

#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Turn.h"
#include "Quarn/Math/Vector3.h"

#include <vector>

namespace Quarn
{
    class Sphere;

    /// A Moveable that owns positions in its own model space, a centre and the
    /// largest distance of the world-space positions from that centre. The
    /// centroid is computed from model-space positions, normally before the
    /// object is moved, and from then on follows Translate only: Rotate,
    /// Scale and Reset leave it where it is.
    class PointCloud : public Moveable
    {
    public:
        PointCloud() = default;
        /// Copies the model-space positions; centroid and the largest
        /// distance stay zero until computed.
        explicit PointCloud(const std::vector<Vector3>& positions);

        /// Moves the object and its centroid.
        void Translate(const Vector3& translation) override;

        /// Translate(translation) then ApplyTurn(turn): the same placement
        /// and centroid, bit for bit, with the cached matrices computed once.
        void TranslateAndApplyTurn(const Vector3& translation, const Turn& turn);

        /// Model space.
        [[nodiscard]] const std::vector<Vector3>& GetPositions() const;
        /// Appends one model-space position.
        virtual void AddPosition(const Vector3& position);
        /// AddPosition for each element in order, so an override sees every
        /// position.
        void AddPositions(const std::vector<Vector3>& newPositions);
        /// Drops the positions and their storage and zeroes the centroid; the
        /// largest distance keeps its last value.
        virtual void Clear();

        /// Component-wise mean, summed in double so that finite points
        /// give a finite mean; an empty list gives NaN components (0 / 0).
        [[nodiscard]] static Vector3 ComputeCentroid(const std::vector<Vector3>& points);
        /// Sets the centroid to the mean of the model-space positions and
        /// returns it.
        Vector3 ComputeCentroid();
        /// Recomputes the largest distance of a world-space position (through
        /// the current model transformation) from the centroid; a later
        /// position replaces the maximum only when it exceeds it by more than
        /// 0.0001. Must be called again after rotating or scaling about a
        /// point other than the centroid.
        void UpdateMaxDistanceToCenter();
        /// World-space length as last computed by UpdateMaxDistanceToCenter;
        /// 0 before the first call.
        [[nodiscard]] float GetMaxDistanceToCenter() const;
        /// The centroid as last computed, moved by Translate since.
        [[nodiscard]] const Vector3& GetCentroid() const;
        /// Centre centroid, radius the largest distance as last computed.
        /// Needs Quarn/Geometry/Sphere.h where the result is used.
        [[nodiscard]] Sphere BoundingSphere() const;

        /// Every position mapped with transformation.MultVertex, in order.
        [[nodiscard]] std::vector<Vector3> GetTransformedPositions(const Transformation& transformation) const;
        /// The same with the pointed-to matrix, or with
        /// CurrentModelTransformation() when transformation is null.
        [[nodiscard]] std::vector<Vector3> GetTransformedPositions(const Transformation* transformation) const;

    protected:
        /// Centre of the bounding sphere in world space (see the class note).
        Vector3 centroid;
        /// Model space.
        std::vector<Vector3> positions;
        /// Largest world-space distance from centroid, as last computed.
        float maxDistanceToCenter = 0.0f;
    };
}
