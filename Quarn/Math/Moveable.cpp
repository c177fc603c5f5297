#include "Quarn/Math/Moveable.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace Quarn
{
    namespace
    {
        using Column = std::array<double, 3>;

        double Dot(const Column& a, const Column& b)
        {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        }

        // Gram-Schmidt on the columns of the upper-left 3 x 3 block, in
        // double precision: x is normalised, y made orthogonal to it and
        // normalised, z made orthogonal to both and normalised. Each turn in
        // float leaves a rounding error in the accumulated product; without
        // this the errors add up, turn by turn, to a matrix that shears and
        // grows what it turns. A block with a column that is zero, becomes
        // zero or is not finite is left as it is.
        void Orthonormalise(Transformation& rotation)
        {
            std::array<Column, 3> columns;
            for (unsigned int column = 0; column < 3; ++column)
            {
                for (unsigned int row = 0; row < 3; ++row)
                {
                    columns[column][row] = static_cast<double>(rotation(row, column));
                }
            }
            for (std::size_t column = 0; column < 3; ++column)
            {
                for (std::size_t earlier = 0; earlier < column; ++earlier)
                {
                    const double along = Dot(columns[column], columns[earlier]);
                    for (std::size_t row = 0; row < 3; ++row)
                    {
                        columns[column][row] -= along * columns[earlier][row];
                    }
                }
                const double length = std::sqrt(Dot(columns[column], columns[column]));
                if (!(length > 0.0) || !std::isfinite(length))
                {
                    return;
                }
                for (double& element : columns[column])
                {
                    element /= length;
                }
            }
            for (unsigned int column = 0; column < 3; ++column)
            {
                for (unsigned int row = 0; row < 3; ++row)
                {
                    rotation(row, column) = static_cast<float>(columns[column][row]);
                }
            }
        }
    }

    void Moveable::Translate(const Vector3& addedTranslation)
    {
        translation += addedTranslation;
        UpdateTransformations();
    }

    void Moveable::Rotate(const Vector3& angles)
    {
        rotation.RotateBy(angles);
        Orthonormalise(rotation);
        UpdateTransformations();
    }

    void Moveable::ApplyTurn(const Turn& turn)
    {
        TurnRotation(turn);
        UpdateTransformations();
    }

    void Moveable::TranslateAndApplyTurn(const Vector3& addedTranslation, const Turn& turn)
    {
        translation += addedTranslation;
        TurnRotation(turn);
        UpdateTransformations();
    }

    void Moveable::TurnRotation(const Turn& turn)
    {
        turn.ApplyTo(rotation);
        Orthonormalise(rotation);
    }

    void Moveable::Scale(const Vector3& factors)
    {
        scale.x *= factors.x;
        scale.y *= factors.y;
        scale.z *= factors.z;
        UpdateTransformations();
    }

    Vector3 Moveable::Position() const
    {
        return translation;
    }

    void Moveable::Reset(const Vector3& newTranslation, const Transformation& newRotation, const Vector3& newScale)
    {
        rotation = newRotation;
        translation = newTranslation;
        scale = newScale;
        UpdateTransformations();
    }

    void Moveable::UpdateTransformations()
    {
        translationAndRotation = Transformation::Translation(translation);
        translationAndRotation.MultMatrix(rotation);
        modelTransformation = translationAndRotation;
        modelTransformation.MultMatrix(Transformation::Scale(scale));
    }

    const Vector3& Moveable::CurrentTranslation() const
    {
        return translation;
    }

    const Transformation& Moveable::CurrentRotation() const
    {
        return rotation;
    }

    const Vector3& Moveable::CurrentScale() const
    {
        return scale;
    }

    const Transformation& Moveable::CurrentModelTransformation() const
    {
        return modelTransformation;
    }

    const Transformation& Moveable::CurrentTranslationAndRotation() const
    {
        return translationAndRotation;
    }
}
