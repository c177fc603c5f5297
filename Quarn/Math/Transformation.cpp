/*
 * Builds 4 x 4 transforms from row-by-row element lists: the identity, translations, axis
 * rotations, scales, and the perspective and orthographic projections. The ...By methods pass
 * their factor to MultMatrix, which the class documents as M = M x factor, so they act in the
 * object's own frame. The Inverse...By methods instead multiply the inverse factor on the left, in
 * reverse factor order. Applying each forward call to one matrix and the matching inverse call to
 * its inverse therefore keeps the two matrices inverse to each other.
 */
#include "Quarn/Math/Transformation.h"

#include <cmath>

namespace Quarn
{
    namespace
    {
        // The cosine and sine are taken in double and rounded once to float. Turn computes its
        // factors the same way, so both get identical values.
        float Cosine(const float angle)
        {
            return static_cast<float>(std::cos(static_cast<double>(angle)));
        }

        float Sine(const float angle)
        {
            return static_cast<float>(std::sin(static_cast<double>(angle)));
        }

        // A component within the FIsZero tolerance would collapse its axis, so it scales by 1
        // instead. For example, Scale((2, 0, 0.5)) gives diag(2, 1, 0.5, 1).
        float ScaleFactor(const float component)
        {
            return FIsZero(component) ? 1.0f : component;
        }
    }

    Transformation::Transformation()
        : Transformation(1.0f, 0.0f, 0.0f, 0.0f,
                         0.0f, 1.0f, 0.0f, 0.0f,
                         0.0f, 0.0f, 1.0f, 0.0f,
                         0.0f, 0.0f, 0.0f, 1.0f)
    {
    }

    // The sixteen arguments go to Matrix<float> in row order, the order in which they are named.
    Transformation::Transformation(const float m00, const float m01, const float m02, const float m03,
                                   const float m10, const float m11, const float m12, const float m13,
                                   const float m20, const float m21, const float m22, const float m23,
                                   const float m30, const float m31, const float m32, const float m33)
        : Matrix<float>(4, 4, {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33})
    {
    }

    Transformation::Transformation(const Matrix<float>& m)
        : Matrix<float>(m)
    {
    }

    Transformation& Transformation::operator=(const Matrix<float>& m)
    {
        Matrix<float>::operator=(m);
        return *this;
    }

    // This is a function-local static, built on the first call. C++ makes that first
    // initialisation thread-safe, and every later call returns the same object.
    const Transformation& Transformation::Identity()
    {
        static const Transformation identity;
        return identity;
    }

    const Vector3& Transformation::IdentityScale()
    {
        static const Vector3 identityScale(1.0f, 1.0f, 1.0f);
        return identityScale;
    }

    Transformation Transformation::Translation(const Vector3& translation)
    {
        return Transformation(1.0f, 0.0f, 0.0f, translation.x,
                              0.0f, 1.0f, 0.0f, translation.y,
                              0.0f, 0.0f, 1.0f, translation.z,
                              0.0f, 0.0f, 0.0f, 1.0f);
    }

    Transformation Transformation::XRotation(const float angle)
    {
        return XRotationByCosineAndSine(Cosine(angle), Sine(angle));
    }

    // Rows 1 and 2 give y' = c y - s z and z' = s y + c z. For a quarter turn (c = 0, s = 1), (0,
    // 1, 0) becomes (0, 0, 1).
    Transformation Transformation::XRotationByCosineAndSine(const float cosine, const float sine)
    {
        return Transformation(1.0f, 0.0f, 0.0f, 0.0f,
                              0.0f, cosine, -sine, 0.0f,
                              0.0f, sine, cosine, 0.0f,
                              0.0f, 0.0f, 0.0f, 1.0f);
    }

    Transformation Transformation::YRotation(const float angle)
    {
        return YRotationByCosineAndSine(Cosine(angle), Sine(angle));
    }

    // The sine signs sit opposite to those of the X and Z rotations, because a counter-clockwise
    // turn about y takes z towards x. With c = 0 and s = 1, (0, 0, 1) becomes (1, 0, 0).
    Transformation Transformation::YRotationByCosineAndSine(const float cosine, const float sine)
    {
        return Transformation(cosine, 0.0f, sine, 0.0f,
                              0.0f, 1.0f, 0.0f, 0.0f,
                              -sine, 0.0f, cosine, 0.0f,
                              0.0f, 0.0f, 0.0f, 1.0f);
    }

    Transformation Transformation::ZRotation(const float angle)
    {
        return ZRotationByCosineAndSine(Cosine(angle), Sine(angle));
    }

    // The first column is (c, s, 0), so a quarter turn (c = 0, s = 1) takes (1, 0, 0) to (0, 1,
    // 0).
    Transformation Transformation::ZRotationByCosineAndSine(const float cosine, const float sine)
    {
        return Transformation(cosine, -sine, 0.0f, 0.0f,
                              sine, cosine, 0.0f, 0.0f,
                              0.0f, 0.0f, 1.0f, 0.0f,
                              0.0f, 0.0f, 0.0f, 1.0f);
    }

    Transformation Transformation::Scale(const Vector3& scale)
    {
        return Transformation(ScaleFactor(scale.x), 0.0f, 0.0f, 0.0f,
                              0.0f, ScaleFactor(scale.y), 0.0f, 0.0f,
                              0.0f, 0.0f, ScaleFactor(scale.z), 0.0f,
                              0.0f, 0.0f, 0.0f, 1.0f);
    }

    Transformation Transformation::Perspective(const float fieldOfView, const float aspect, const float near,
                                               const float far)
    {
        // The field of view is the angle from the axis to the top plane, so it
        // is not halved.
        const float top = static_cast<float>(static_cast<double>(near) *
                                             std::tan(static_cast<double>(fieldOfView * TO_RADIANS)));
        // For fieldOfView 45, aspect 2 and near 1, top is about 1 and right about 2. The diagonal
        // then starts with 2 x 1 / 4 = 0.5 and 2 x 1 / 2 = 1, and both off-centre terms are 0
        // because the planes are symmetric.
        const float bottom = -top;
        const float right = aspect * top;
        const float left = -(aspect * top);
        // The glFrustum matrix for these planes.
        return Transformation(2.0f * near / (right - left), 0.0f, (right + left) / (right - left), 0.0f,
                              0.0f, 2.0f * near / (top - bottom), (top + bottom) / (top - bottom), 0.0f,
                              0.0f, 0.0f, -(far + near) / (far - near), -2.0f * far * near / (far - near),
                              0.0f, 0.0f, -1.0f, 0.0f);
    }

    Transformation Transformation::Orthographic(const float left, const float right, const float bottom,
                                                const float top, const float near, const float far)
    {
        // Maps each bound pair onto -1 ... 1. With left 0 and right 800, x = 0 gives -1 and x =
        // 800 gives 1. z is negated, so -near maps to -1 and -far maps to 1.
        return Transformation(2.0f / (right - left), 0.0f, 0.0f, -(left + right) / (right - left),
                              0.0f, 2.0f / (top - bottom), 0.0f, -(bottom + top) / (top - bottom),
                              0.0f, 0.0f, -2.0f / (far - near), -(near + far) / (far - near),
                              0.0f, 0.0f, 0.0f, 1.0f);
    }

    // Multiplying on the right applies the translation before everything already in the matrix, so
    // it moves along the object's current axes.
    void Transformation::TranslateBy(const Vector3& translation)
    {
        MultMatrix(Translation(translation));
    }

    // Because each factor is multiplied on the right, a point is turned about z first, then x,
    // then y. An angle such as 0.00005 skips its factor entirely.
    void Transformation::RotateBy(const Vector3& angles)
    {
        if (FNotZero(angles.y))
        {
            MultMatrix(YRotation(angles.y));
        }
        if (FNotZero(angles.x))
        {
            MultMatrix(XRotation(angles.x));
        }
        if (FNotZero(angles.z))
        {
            MultMatrix(ZRotation(angles.z));
        }
    }

    void Transformation::ScaleBy(const Vector3& scale)
    {
        MultMatrix(Scale(scale));
    }

    // The factor goes on the left, so the inverse translation comes after everything already in
    // the matrix, which mirrors TranslateBy.
    void Transformation::InverseTranslateBy(const Vector3& translation)
    {
        *this = Translation(-translation) * *this;
    }

    void Transformation::InverseRotateBy(const Vector3& angles)
    {
        // Undoing M x Y x X x Z needs Z^-1 x X^-1 x Y^-1 on the left, so the
        // factor nearest to M (Y) is applied first.
        if (FNotZero(angles.y))
        {
            *this = YRotation(-angles.y) * *this;
        }
        // The same tolerance test as RotateBy, so exactly the factors RotateBy built are undone.
        if (FNotZero(angles.x))
        {
            *this = XRotation(-angles.x) * *this;
        }
        if (FNotZero(angles.z))
        {
            *this = ZRotation(-angles.z) * *this;
        }
    }

    void Transformation::InverseScaleBy(const Vector3& scale)
    {
        // The diagonal is built here rather than by Scale: the reciprocal of a
        // factor above 10000 lies within the tolerance of zero, and Scale
        // would turn it into 1 while ScaleBy keeps the factor itself.
        const float x = 1.0f / ScaleFactor(scale.x);
        // ScaleFactor runs before the reciprocal, so a zero component gives 1 rather than
        // infinity. For example, scale (0, 2, 4) gives diag(1, 0.5, 0.25, 1).
        const float y = 1.0f / ScaleFactor(scale.y);
        const float z = 1.0f / ScaleFactor(scale.z);
        *this = Transformation(x, 0.0f, 0.0f, 0.0f,
                               0.0f, y, 0.0f, 0.0f,
                               0.0f, 0.0f, z, 0.0f,
                               0.0f, 0.0f, 0.0f, 1.0f) * *this;
    }
}
