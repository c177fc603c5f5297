#pragma once

#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    /// A transformation kept together with its inverse without inverting a
    /// matrix: every change multiplies the forward matrix on the right and
    /// the inverse on the left with the inverse factor, so transformation x
    /// inverse stays the identity to float precision. Both start as identity.
    class DualTransformation
    {
    public:
        DualTransformation() = default;

        /// In the object's own frame, as Transformation::TranslateBy.
        void TranslateBy(const Vector3& translation);
        /// Angles in radians about x, y and z; see Transformation::RotateBy.
        void RotateBy(const Vector3& angles);
        /// Components within 0.0001 of zero scale by 1.
        void ScaleBy(const Vector3& scale);

        /// @name Matrices
        ///@{

        /// The forward matrix and its inverse, kept in step by every change
        /// (identity until the first one).
        [[nodiscard]] const Transformation& GetTransformation() const;
        [[nodiscard]] const Transformation& GetInverse() const;
        ///@}

    private:
        Transformation transformation;
        Transformation inverse;
    };
}
