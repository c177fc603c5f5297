#include "Quarn/Math/Moveable.h"

namespace Quarn
{
    void Moveable::Translate(const Vector3& addedTranslation)
    {
        translation += addedTranslation;
        UpdateTransformations();
    }

    void Moveable::Rotate(const Vector3& angles)
    {
        rotation.RotateBy(angles);
        UpdateTransformations();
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
