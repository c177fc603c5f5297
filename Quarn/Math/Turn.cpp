/*
 * Keeps the cosines and sines of a rotation about y, then x, then z, so that applying it needs no
 * trigonometry. SetAngles recomputes the three factors only when an angle changes exactly. It
 * stores them in the order y, x, z, which is the order ApplyTo reads them by index. FactorFor
 * computes each value as Transformation's factories do, so ApplyTo's product equals RotateBy's.
 */
#include "Quarn/Math/Turn.h"

#include "Quarn/Math/Float.h"

#include <cmath>

namespace Quarn
{
    Turn::Turn(const Vector3& angles)
    {
        SetAngles(angles);
    }

    Turn::Factor Turn::FactorFor(const float angle)
    {
        Factor factor;
        // This is the same test RotateBy uses, so an angle RotateBy skips is skipped here too.
        // Such an angle keeps the default factor of cosine 1 and sine 0.
        factor.skipped = !FNotZero(angle);
        if (!factor.skipped)
        {
            // As the rotation factories take them: in double, stored as float.
            factor.cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
            factor.sine = static_cast<float>(std::sin(static_cast<double>(angle)));
        }
        return factor;
    }

    void Turn::SetAngles(const Vector3& newAngles)
    {
        // Exact comparison: Vector3's == is within a tolerance, and a turn
        // by nearly the same angles is not the same turn.
        if (newAngles.x == angles.x && newAngles.y == angles.y && newAngles.z == angles.z)
        {
            // The factors already match these angles, so there is no trigonometry to redo.
            return;
        }
        angles = newAngles;
        factors = {FactorFor(angles.y), FactorFor(angles.x), FactorFor(angles.z)};
    }

    const Vector3& Turn::GetAngles() const
    {
        return angles;
    }

    void Turn::ApplyTo(Transformation& m) const
    {
        // The factors are multiplied on the right in RotateBy's order, so a point turns about z
        // first.
        const Factor& aboutY = factors[0];
        const Factor& aboutX = factors[1];
        const Factor& aboutZ = factors[2];
        if (!aboutY.skipped)
        {
            m.MultMatrix(Transformation::YRotationByCosineAndSine(aboutY.cosine, aboutY.sine));
        }
        if (!aboutX.skipped)
        {
            m.MultMatrix(Transformation::XRotationByCosineAndSine(aboutX.cosine, aboutX.sine));
        }
        if (!aboutZ.skipped)
        {
            m.MultMatrix(Transformation::ZRotationByCosineAndSine(aboutZ.cosine, aboutZ.sine));
        }
    }
}
