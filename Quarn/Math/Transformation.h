#pragma once

#include "Quarn/Math/Matrix.h"
#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    /// A 4 x 4 float matrix for model, view and projection transforms. Points
    /// are column vectors multiplied on the right (p' = M p), so A x B applies
    /// B first; the translation sits in the last column. Elements are stored
    /// column-major, exactly as OpenGL takes a non-transposed matrix, while
    /// constructors and factories take them row by row. Angles are radians
    /// unless stated; a positive angle turns counter-clockwise seen from the
    /// positive end of the axis.
    class Transformation : public Matrix<float>
    {
    public:
        /// The identity.
        Transformation();
        /// mRC is the element in row R, column C.
        Transformation(float m00, float m01, float m02, float m03,
                       float m10, float m11, float m12, float m13,
                       float m20, float m21, float m22, float m23,
                       float m30, float m31, float m32, float m33);

        /// Takes the dimensions and elements of any float matrix. Not
        /// explicit, so that a product initialises a transformation as it
        /// assigns one: const Transformation mvp = projection * view;
        Transformation(const Matrix<float>& m);

        /// Takes the dimensions and elements of any float matrix.
        Transformation& operator=(const Matrix<float>& m);

        /// One shared object for the program's lifetime, so a reference may be
        /// kept.
        [[nodiscard]] static const Transformation& Identity();
        /// (1, 1, 1).
        [[nodiscard]] static const Vector3& IdentityScale();
        /// The identity with translation in the last column: it moves points
        /// (MultVertex) and leaves directions (MultVector) alone.
        [[nodiscard]] static Transformation Translation(const Vector3& translation);

        /// @name Rotations about the axes
        ///@{

        /// angle in radians, counter-clockwise seen from the positive end of
        /// the axis; sine and cosine are taken in double precision.
        [[nodiscard]] static Transformation XRotation(float angle);
        [[nodiscard]] static Transformation YRotation(float angle);
        [[nodiscard]] static Transformation ZRotation(float angle);
        /// The same turns from the angle's cosine and sine, for a caller that
        /// keeps them: XRotation(a) is XRotationByCosineAndSine(cos a, sin a)
        /// with both taken in double precision and stored as float.
        [[nodiscard]] static Transformation XRotationByCosineAndSine(float cosine, float sine);
        [[nodiscard]] static Transformation YRotationByCosineAndSine(float cosine, float sine);
        [[nodiscard]] static Transformation ZRotationByCosineAndSine(float cosine, float sine);
        ///@}

        /// Diagonal (s.x, s.y, s.z, 1), where a component within 0.0001 of
        /// zero scales by 1 instead.
        [[nodiscard]] static Transformation Scale(const Vector3& scale);
        /// Frustum for a field of view in degrees from the viewing axis to the
        /// top plane (half the full vertical angle), aspect = width / height
        /// and the near and far plane distances. near = far divides by zero.
        [[nodiscard]] static Transformation Perspective(float fieldOfView, float aspect, float near, float far);
        /// Parallel projection of the box [left, right] x [bottom, top] x
        /// [-near, -far]; equal bounds divide by zero.
        [[nodiscard]] static Transformation Orthographic(float left, float right, float bottom, float top, float near,
                                                         float far);

        /// Direction transform: the upper-left 3 x 3 block times v.
        [[nodiscard]] Vector3 MultVector(const Vector3& v) const;
        /// Point transform: the 3 x 3 block times v plus the translation
        /// column; row 3 is ignored (no homogeneous divide).
        [[nodiscard]] Vector3 MultVertex(const Vector3& v) const;

        /// M = M x Translation(translation): acts in the object's own frame.
        void TranslateBy(const Vector3& translation);
        /// M = M x YRotation(y) x XRotation(x) x ZRotation(z) for the angles
        /// about x, y and z in radians; an angle within 0.0001 of zero is
        /// skipped.
        void RotateBy(const Vector3& angles);
        /// M = M x Scale(scale).
        void ScaleBy(const Vector3& scale);
        /// M = Translation(-translation) x M: undoes TranslateBy on the inverse.
        void InverseTranslateBy(const Vector3& translation);
        /// M = ZRotation(-z) x XRotation(-x) x YRotation(-y) x M, skipping
        /// angles within 0.0001 of zero: undoes RotateBy on the inverse.
        void InverseRotateBy(const Vector3& angles);
        /// M = diag(1 / s.x, 1 / s.y, 1 / s.z, 1) x M, where a component of
        /// scale within 0.0001 of zero scales by 1 (as in ScaleBy); a tiny
        /// reciprocal of a large factor is kept. Undoes ScaleBy on the inverse.
        void InverseScaleBy(const Vector3& scale);
    };

    // Inline: every placed vertex and triangle goes through these.
    inline Vector3 Transformation::MultVector(const Vector3& v) const
    {
        const float* m = GetElements().data();
        return Vector3(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                       m[2] * v.x + m[6] * v.y + m[10] * v.z);
    }

    inline Vector3 Transformation::MultVertex(const Vector3& v) const
    {
        const float* m = GetElements().data();
        return Vector3(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                       m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
    }
}
