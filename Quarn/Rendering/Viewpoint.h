#pragma once

#include "Quarn/Math/DualTransformation.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Rendering/TransformationStack.h"

namespace Quarn
{
    /// A free-flying camera. Its placement is kept with its inverse, which is
    /// the view matrix; position and axes are in world space. Starts at the
    /// origin looking down -z with +y up and +x right.
    class Viewpoint
    {
    public:
        Viewpoint();

        /// The camera's position (world space).
        [[nodiscard]] const Vector3& GetPosition() const;
        /// @name Axes
        ///@{

        /// Where the camera looks, its up and its right (world space, unit):
        /// the rotation applied to -z, +y and +x.
        [[nodiscard]] const Vector3& GetForward() const;
        [[nodiscard]] const Vector3& GetUp() const;
        [[nodiscard]] const Vector3& GetRight() const;
        ///@}
        /// The accumulated rotation alone.
        [[nodiscard]] const Transformation& GetRotation() const;
        /// The camera's placement; its inverse is the view matrix.
        [[nodiscard]] const DualTransformation& GetTransformation() const;

        /// A world-space point in eye space.
        [[nodiscard]] Vector3 ToEyePosition(const Vector3& worldPoint) const;

        /// Moves in the camera's own frame: x along right, y along up, and
        /// -z along forward (so +z moves backwards).
        void TranslateBy(const Vector3& translation);
        /// Turns in the camera's own frame by angles.y radians about its y
        /// axis, then angles.x about x, then angles.z about z
        /// (Transformation::RotateBy). right = forward x up is not
        /// renormalised.
        void RotateBy(const Vector3& angles);

        /// Pushes the view matrix onto the stack's current stack.
        void Activate(TransformationStack& stack) const;
        /// Pops what Activate pushed.
        void Deactivate(TransformationStack& stack) const;

    private:
        DualTransformation transformation;
        Transformation rotation;
        Vector3 position;
        Vector3 forward;
        Vector3 up;
        Vector3 right;
    };
}
