#pragma once

#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Turn.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    /// Placement of an object in the world by a translation, an accumulated
    /// rotation and a per-axis scale. After every public operation the cached
    /// matrices hold modelTransformation = Translation(translation) x
    /// rotation x Scale(scale) and translationAndRotation =
    /// Translation(translation) x rotation, so a model-space point p lands at
    /// CurrentModelTransformation().MultVertex(p): scaled, then rotated, then
    /// translated. A scale component within 0.0001 of zero acts as 1 in the
    /// matrices while the stored scale keeps it.
    class Moveable
    {
    public:
        Moveable() = default;
        virtual ~Moveable() = default;

        /// @name Copy and move
        ///@{

        /// The whole placement, cached matrices included, so a copy lands
        /// where the original is.
        Moveable(const Moveable&) = default;
        Moveable& operator=(const Moveable&) = default;
        Moveable(Moveable&&) = default;
        Moveable& operator=(Moveable&&) = default;
        ///@}

        /// Adds to the translation (world space).
        virtual void Translate(const Vector3& translation);
        /// Rotation.RotateBy(angles): radians about x, y and z, applied in the
        /// object's own frame; angles within 0.0001 of zero are skipped. The
        /// accumulated rotation is then made orthonormal again (Gram-Schmidt
        /// on its columns, x first, in double precision), so that any number
        /// of turns leaves it a rotation to within float rounding; a rotation
        /// with a zero or non-finite column is kept as it is.
        virtual void Rotate(const Vector3& angles);
        /// Rotate(turn.GetAngles()), bit for bit and made orthonormal alike,
        /// with the turn's kept cosines and sines instead of new ones.
        void ApplyTurn(const Turn& turn);
        /// Multiplies the scale component-wise.
        virtual void Scale(const Vector3& scale);
        /// The translation.
        [[nodiscard]] virtual Vector3 Position() const;
        /// Replaces the placement (absolute, unlike the relative operations).
        virtual void Reset(const Vector3& translation, const Transformation& rotation, const Vector3& scale);

        /// Recomputes both cached matrices from translation, rotation and
        /// scale.
        void UpdateTransformations();

        /// @name Placement parts
        ///@{

        /// The stored translation (world space), accumulated rotation matrix
        /// and scale; the scale keeps components near zero that the matrices
        /// treat as 1.
        [[nodiscard]] const Vector3& CurrentTranslation() const;
        [[nodiscard]] const Transformation& CurrentRotation() const;
        [[nodiscard]] const Vector3& CurrentScale() const;
        ///@}

        /// Model space to world space.
        [[nodiscard]] const Transformation& CurrentModelTransformation() const;
        /// Model space to world space without the scale.
        [[nodiscard]] const Transformation& CurrentTranslationAndRotation() const;

    protected:
        /// Moveable::Translate(translation) then ApplyTurn(turn), bit for
        /// bit, with the cached matrices computed once instead of twice. For
        /// a derived class whose Translate moves state of its own as well,
        /// which it moves beside this.
        void TranslateAndApplyTurn(const Vector3& translation, const Turn& turn);

    private:
        /// Turns the accumulated rotation and makes it orthonormal again, as
        /// Rotate does.
        void TurnRotation(const Turn& turn);

        Transformation rotation;
        Vector3 translation;
        Vector3 scale = Transformation::IdentityScale();
        Transformation modelTransformation;
        Transformation translationAndRotation;
    };
}
