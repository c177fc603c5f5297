#pragma once

#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <array>

namespace Quarn
{
    /// A turn by angles in radians about x, y and z, as
    /// Transformation::RotateBy makes it, that keeps the cosines and sines of
    /// its factors: applying it multiplies by the very factor matrices that
    /// RotateBy(GetAngles()) builds, in the same order and with the same
    /// near-zero angles skipped, so the product is the same bit for bit, but
    /// the cosines and sines are taken only when the angles change. For
    /// motion that turns by the same angles frame after frame.
    class Turn
    {
    public:
        /// Turns by nothing.
        Turn() = default;
        /// Turns by angles: radians about x, y and z.
        explicit Turn(const Vector3& angles);

        /// Takes new angles; the cosines and sines are taken again only when
        /// some component differs from the kept one (compared exactly, not
        /// within a tolerance: a turn is as exact as its angles).
        void SetAngles(const Vector3& angles);
        /// Radians about x, y and z, as last set.
        [[nodiscard]] const Vector3& GetAngles() const;

        /// m = m x YRotation(y) x XRotation(x) x ZRotation(z), one factor at
        /// a time, each skipped when its angle is within 0.0001 of zero:
        /// m.RotateBy(GetAngles()), bit for bit.
        void ApplyTo(Transformation& m) const;

    private:
        /// One axis's factor, kept as the cosine and sine its factory stores.
        struct Factor
        {
            bool skipped = true;
            float cosine = 1.0f;
            float sine = 0.0f;
        };

        static Factor FactorFor(float angle);

        Vector3 angles;
        /// In the order RotateBy multiplies them: y, x, z.
        std::array<Factor, 3> factors;
    };
}
