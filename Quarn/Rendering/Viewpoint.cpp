/*
 * Keeps a camera's placement in two forms that have to move together: a DualTransformation whose
 * inverse is pushed as the view matrix, and the world-space position, accumulated rotation and
 * axes that the getters read back. TranslateBy and RotateBy update both forms in the same call,
 * and Activate and Deactivate pair a push and a pop around drawing.
 */
#include "Quarn/Rendering/Viewpoint.h"

namespace Quarn
{
    Viewpoint::Viewpoint()
        : forward(Vector3::NegativeZAxis()), up(Vector3::YAxis()), right(Vector3::XAxis())
    {
    }

    const Vector3& Viewpoint::GetPosition() const
    {
        return position;
    }

    const Vector3& Viewpoint::GetForward() const
    {
        return forward;
    }

    const Vector3& Viewpoint::GetUp() const
    {
        return up;
    }

    const Vector3& Viewpoint::GetRight() const
    {
        return right;
    }

    const Transformation& Viewpoint::GetRotation() const
    {
        return rotation;
    }

    const DualTransformation& Viewpoint::GetTransformation() const
    {
        return transformation;
    }

    Vector3 Viewpoint::ToEyePosition(const Vector3& worldPoint) const
    {
        return transformation.GetInverse().MultVertex(worldPoint);
    }

    void Viewpoint::TranslateBy(const Vector3& translation)
    {
        transformation.TranslateBy(translation);
        // A local step of (1, 0, 2) moves one unit along right and two units against forward,
        // since forward is the camera's -z.
        position += translation.x * right;
        position += translation.y * up;
        position += -translation.z * forward;
    }

    void Viewpoint::RotateBy(const Vector3& angles)
    {
        transformation.RotateBy(angles);
        rotation.RotateBy(angles);
        // The axes are rebuilt from the whole accumulated rotation applied to the starting axes,
        // not turned step by step.
        forward = rotation.MultVector(Vector3::NegativeZAxis());
        up = rotation.MultVector(Vector3::YAxis());
        right = forward.cross(up);
    }

    void Viewpoint::Activate(TransformationStack& stack) const
    {
        stack.Push(transformation.GetInverse());
    }

    void Viewpoint::Deactivate(TransformationStack& stack) const
    {
        stack.Pop();
    }
}
