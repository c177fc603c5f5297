/*
 * Builds two Triangle objects from corner arrays and computes both forms of TriangleIntersection
 * in both operand orders before checking anything. The answers are compared with
 * Exact::ClassifyPair (only when every corner is finite) and with TrianglesTouch, in a fixed
 * order. The first broken promise stops the check and is returned in broken, together with the
 * band, touching and type found so far. Reported points are checked only when the triangles touch:
 * first by distance in each order through CheckPoints, then across orders through SamePoints.
 */
#pragma once

// What Triangle<Vector3>::TriangleIntersection promises for any two
// triangles, checked against the exact oracle: the answer inside the
// tolerance band, the same in both operand orders, the point form None
// exactly when the yes-or-no form says no, and every reported point within
// the tolerance of both triangles, up to its own rounding to float.

#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector3.h"

#include "tests/Support/ExactTriangleDistance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace Quarn::Testing
{
    struct TriangleContractResult
    {
        /// Empty when every promise held, else the first one broken.
        std::string broken;
        // Stays Either when a corner is not finite, because ClassifyPair is then never called.
        Exact::Band band = Exact::Band::Either;
        bool touching = false;
        IntersectionType type = IntersectionType::None;
    };

    namespace Detail
    {
        inline bool AllFinite(const Exact::Corners& corners)
        {
            return std::all_of(corners.begin(), corners.end(), [](const Vector3& c) { return c.isFinite(); });
        }

        // Point wants 1 point and LineSegment 2. Any other type wants 3, and Polygon accepts 3 or
        // more. CheckPoints is called only after the type was shown to be non-None.
        inline std::string CheckPoints(const IntersectionType type, const std::vector<Vector3>& points,
                                       const Exact::Corners& first, const Exact::Corners& second)
        {
            const std::size_t wanted =
                type == IntersectionType::Point ? 1 : (type == IntersectionType::LineSegment ? 2 : 3);
            if (type == IntersectionType::Polygon ? points.size() < wanted : points.size() != wanted)
            {
                return "the point count does not fit the result";
            }
            for (const Vector3& point : points)
            {
                // A float point can be no nearer than its own rounding: half
                // a unit in the last place of its largest coordinate, in
                // each of three directions.
                const float largest = std::max({std::abs(point.x), std::abs(point.y), std::abs(point.z)});
                // One unit in the last place of largest, halved and taken along all three axes.
                // For largest = 1, the ulp is 2^-23, about 1.19e-7, so rounding is about 1.03e-7.
                const double rounding =
                    0.5 * std::sqrt(3.0) * static_cast<double>(std::nextafter(largest, INFINITY) - largest);
                const double tolerance = static_cast<double>(FLOAT_BASE_TOLERANCE) + rounding;
                const double toFirst = Exact::PointDistance(point, first);
                const double toSecond = Exact::PointDistance(point, second);
                // Written negated so that a NaN distance also fails, since every comparison with
                // NaN is false.
                if (!(toFirst <= tolerance && toSecond <= tolerance))
                {
                    std::ostringstream text;
                    text << "a reported point lies " << toFirst << " from the first triangle and " << toSecond
                         << " from the second";
                    return text.str();
                }
            }
            return {};
        }

        // The vectors are taken by value, so sorting leaves the caller's points in their order.
        // Sorted copies are then compared element by element within DEFAULT_TOLERANCE.
        inline bool SamePoints(std::vector<Vector3> a, std::vector<Vector3> b)
        {
            if (a.size() != b.size())
            {
                return false;
            }
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            for (std::size_t index = 0; index < a.size(); ++index)
            {
                if (!a[index].ApproximatelyEqualTo(b[index], DEFAULT_TOLERANCE))
                {
                    return false;
                }
            }
            return true;
        }
    }

    inline TriangleContractResult CheckTriangleContract(const Exact::Corners& firstCorners,
                                                        const Exact::Corners& secondCorners)
    {
        TriangleContractResult result;
        const Triangle<Vector3> first(firstCorners[0], firstCorners[1], firstCorners[2]);
        const Triangle<Vector3> second(secondCorners[0], secondCorners[1], secondCorners[2]);
        result.touching = first.TriangleIntersection(second);
        const bool swappedTouching = second.TriangleIntersection(first);
        std::vector<Vector3> points;
        std::vector<Vector3> swappedPoints;
        result.type = first.TriangleIntersection(second, points);
        const IntersectionType swappedType = second.TriangleIntersection(first, swappedPoints);
        // Returns a copy of result with broken set, so band, touching and type filled before the
        // failure stay in the returned value.
        const auto fail = [&result](const std::string& why) {
            result.broken = why;
            return result;
        };
        const bool finite = Detail::AllFinite(firstCorners) && Detail::AllFinite(secondCorners);
        if (finite)
        {
            result.band = Exact::ClassifyPair(firstCorners, secondCorners);
        }
        // A non-finite corner must not touch in either operand order.
        if (!finite && (result.touching || swappedTouching))
        {
            return fail("a triangle with a non-finite corner touches");
        }
        // MustTouch requires a yes in both orders, while MustNotTouch allows a yes in neither.
        if (result.band == Exact::Band::MustTouch && !(result.touching && swappedTouching))
        {
            return fail("apart, though within half the tolerance");
        }
        if (result.band == Exact::Band::MustNotTouch && (result.touching || swappedTouching))
        {
            return fail("touching, though farther apart than twice the tolerance");
        }
        if (result.touching != swappedTouching)
        {
            return fail("the answer depends on the operand order");
        }
        // This runs after the two orders have agreed, so comparing with the first-order answer
        // alone covers both.
        if (TrianglesTouch(firstCorners, secondCorners) != result.touching)
        {
            return fail("the corners form and the Triangle form disagree");
        }
        // In each order, None must come exactly when the yes-or-no form says no.
        if ((result.type != IntersectionType::None) != result.touching ||
            (swappedType != IntersectionType::None) != swappedTouching)
        {
            return fail("the point form and the yes-or-no form disagree");
        }
        // Points are not checked when the triangles are apart, so broken is left empty.
        if (!result.touching)
        {
            return result;
        }
        std::string broken = Detail::CheckPoints(result.type, points, firstCorners, secondCorners);
        if (broken.empty())
        {
            // The triangles are passed swapped to match the swapped call. This runs only if the
            // first order passed, so broken keeps the first failure.
            broken = Detail::CheckPoints(swappedType, swappedPoints, secondCorners, firstCorners);
        }
        if (!broken.empty())
        {
            return fail(broken);
        }
        if (!Detail::SamePoints(points, swappedPoints))
        {
            return fail("the two operand orders report different points");
        }
        return result;
    }
}
