/*
 * Every change is applied twice, once to the forward matrix and once as the matching inverse step,
 * so neither matrix ever needs to be inverted.
 */
#include "Quarn/Math/DualTransformation.h"

namespace Quarn
{
    void DualTransformation::TranslateBy(const Vector3& translation)
    {
        transformation.TranslateBy(translation);
        // Both calls must stay paired. If the inverse step were dropped, GetInverse would go on
        // describing the transformation as it was before this change.
        inverse.InverseTranslateBy(translation);
    }

    void DualTransformation::RotateBy(const Vector3& angles)
    {
        transformation.RotateBy(angles);
        inverse.InverseRotateBy(angles);
    }

    void DualTransformation::ScaleBy(const Vector3& scale)
    {
        transformation.ScaleBy(scale);
        inverse.InverseScaleBy(scale);
    }

    const Transformation& DualTransformation::GetTransformation() const
    {
        return transformation;
    }

    const Transformation& DualTransformation::GetInverse() const
    {
        return inverse;
    }
}
