#include "Quarn/Math/Vector2.h"

#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <cmath>

namespace Quarn
{
    const Vector2& Vector2::ZeroVector()
    {
        static const Vector2 zero(0.0f, 0.0f);
        return zero;
    }

    const Vector2& Vector2::XAxis()
    {
        static const Vector2 xAxis(1.0f, 0.0f);
        return xAxis;
    }

    Vector3 Vector2::cross(const Vector2& v) const
    {
        return Vector3(0.0f, 0.0f, x * v.y - y * v.x);
    }

    float Vector2::angleBetweenRadians(const Vector2& v) const
    {
        const float normProduct = norm() * v.norm();
        if (!FNotZero(normProduct))
        {
            return 0.0f;
        }
        // Rounding can push the cosine of (anti)parallel vectors just past
        // +-1, where acos has no value.
        const double cosine = std::clamp(static_cast<double>(dot(v)) / static_cast<double>(normProduct), -1.0, 1.0);
        return static_cast<float>(std::acos(cosine));
    }

    bool Vector2::goesExactlyTheSameWayAs(const Vector2& v) const
    {
        return cross(v) == Vector3::ZeroVector() && goesTheSameWayAs(v);
    }

    float Vector2::AngleWithXAxisRadians(const float x, const float y)
    {
        if (FIsZero(x))
        {
            if (FIsZero(y))
            {
                return 0.0f;
            }
            return FGreaterThan(y, 0.0f) ? 0.5f * PI : 3.0f * PI * 0.5f;
        }

        // Reference angle in [0, pi/2], then placed in its quadrant. From here
        // on |x| > t, and a y within t of zero counts as lying on the x axis.
        const float referenceAngle = static_cast<float>(std::atan(std::abs(static_cast<double>(y) / static_cast<double>(x))));
        const bool belowXAxis = FLessThan(y, 0.0f);
        if (x < 0.0f)
        {
            return belowXAxis ? PI + referenceAngle : PI - referenceAngle;
        }
        return belowXAxis ? (PI + PI) - referenceAngle : referenceAngle;
    }
}
