// Both triangle-triangle forms in both operand orders against the exact
// oracle (the tolerance band, the forms' agreement, symmetry and the
// reported points), their coplanar forms on triangles sharing a plane, and
// the same in 2-D.

#include "tests/Fuzz/FuzzInput.h"
#include "tests/Support/TriangleContract.h"

#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Triangle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
    using namespace Quarn;
    using Fuzzing::Require;

    // Checks one point-returning result. The code must lie in None..Polygon even outside the
    // checked range. Inside it, Point must give one point, LineSegment two, and every reported
    // point must be finite; other codes have no count checked.
    template <typename VectorType>
    void CheckPoints(const IntersectionType type, const std::vector<VectorType>& points, const bool checked)
    {
        const int value = static_cast<int>(type);
        Require(value >= static_cast<int>(IntersectionType::None) && value <= static_cast<int>(IntersectionType::Polygon),
                "the result is an IntersectionType");
        if (!checked || type == IntersectionType::None)
        {
            return;
        }
        if (type == IntersectionType::Point)
        {
            Require(points.size() == 1, "a Point result gives one point");
        }
        if (type == IntersectionType::LineSegment)
        {
            Require(points.size() == 2, "a LineSegment result gives two points");
        }
        for (const VectorType& point : points)
        {
            Require(Fuzzing::IsFinite(point), "finite triangles meet at finite points");
        }
    }

    template <typename VectorType>
    void CheckGeneralForms(const Triangle<VectorType>& a, const Triangle<VectorType>& b, const bool checked)
    {
        const bool ab = a.TriangleIntersection(b);
        const bool ba = b.TriangleIntersection(a);
        // One vector serves both calls, so the size checks after the second call hold only if that
        // call replaces what the first left rather than appending to it.
        std::vector<VectorType> points;
        CheckPoints(a.TriangleIntersection(b, points), points, checked);
        CheckPoints(b.TriangleIntersection(a, points), points, checked);
        if (checked)
        {
            Require(ab == ba, "TriangleIntersection is symmetric");
        }
    }

    /// The whole contract in 3-D, against the exact distance; beyond the
    /// checked range only that nothing crashes.
    void CheckContract(const Triangle<Vector3>& a, const Triangle<Vector3>& b, const bool checked)
    {
        if (!checked)
        {
            CheckGeneralForms(a, b, false);
            // True when all three corners are finite. A triangle with any infinite or NaN corner
            // must then be reported as touching nothing, in either order.
            const auto finite = [](const Triangle<Vector3>& t) {
                return Fuzzing::IsFinite(t[0]) && Fuzzing::IsFinite(t[1]) && Fuzzing::IsFinite(t[2]);
            };
            if (!finite(a) || !finite(b))
            {
                Require(!a.TriangleIntersection(b) && !b.TriangleIntersection(a),
                        "a triangle with a non-finite corner touches nothing");
            }
            return;
        }
        // The contract's failures come back as text. An empty string means every clause held;
        // otherwise the text becomes the failure message.
        const Testing::TriangleContractResult result =
            Testing::CheckTriangleContract({a[0], a[1], a[2]}, {b[0], b[1], b[2]});
        Require(result.broken.empty(), result.broken.c_str());
    }

    template <typename VectorType>
    void CheckCoplanarForms(const Triangle<VectorType>& a, const Triangle<VectorType>& b, const bool checked)
    {
        const bool ab = a.CoplanarTriangleIntersection(b);
        const bool ba = b.CoplanarTriangleIntersection(a);
        std::vector<VectorType> points;
        CheckPoints(a.CoplanarTriangleIntersection(b, points), points, checked);
        CheckPoints(b.CoplanarTriangleIntersection(a, points), points, checked);
        if (checked)
        {
            Require(ab == ba, "CoplanarTriangleIntersection is symmetric");
        }
    }

    /// A point of a's plane at affine coordinates (s, t) over a's first edges.
    Vector3 InPlaneOf(const Triangle<Vector3>& a, const float s, const float t)
    {
        // With s = t = 0 this is a[0], and with s = 1, t = 0 it is a[1]. With s = t = 0.5 it is
        // the midpoint of a[1] and a[2].
        return a[0] + (a[1] - a[0]) * s + (a[2] - a[0]) * t;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    Fuzzing::FuzzInput input(data, size);

    const Vector3 a0 = input.Point3();
    const Vector3 a1 = input.Point3();
    const Vector3 a2 = input.Point3();
    const Vector3 b0 = input.Point3();
    const Vector3 b1 = input.Point3();
    const Vector3 b2 = input.Point3();
    const Triangle<Vector3> a(a0, a1, a2);
    const Triangle<Vector3> b(b0, b1, b2);
    // a and b are drawn independently, so this checks the general contract; a is reused below as
    // the plane for the coplanar triangle.
    CheckContract(a, b, input.WithinCheckedRange());

    const float s0 = input.Coordinate();
    const float t0 = input.Coordinate();
    const float s1 = input.Coordinate();
    const float t1 = input.Coordinate();
    const float s2 = input.Coordinate();
    const float t2 = input.Coordinate();
    // Each vertex is an affine combination over a's edges, so inPlane shares a's plane up to
    // rounding.
    const Triangle<Vector3> inPlane(InPlaneOf(a, s0, t0), InPlaneOf(a, s1, t1), InPlaneOf(a, s2, t2));
    // In-range draws are not enough: a[0] + (a[1] - a[0]) * s can leave the range when s or the
    // edges are large, so each derived vertex is checked too.
    const bool inPlaneChecked = input.WithinCheckedRange() && Fuzzing::IsWithinCheckedRange(inPlane[0]) &&
                                Fuzzing::IsWithinCheckedRange(inPlane[1]) &&
                                Fuzzing::IsWithinCheckedRange(inPlane[2]);
    // The coplanar forms and the full contract both see this pair, under the same flag.
    CheckCoplanarForms(a, inPlane, inPlaneChecked);
    CheckContract(a, inPlane, inPlaneChecked);

    const Vector2 c0 = input.Point2();
    const Vector2 c1 = input.Point2();
    const Vector2 c2 = input.Point2();
    const Vector2 d0 = input.Point2();
    const Vector2 d1 = input.Point2();
    const Vector2 d2 = input.Point2();
    const Triangle<Vector2> c(c0, c1, c2);
    const Triangle<Vector2> d(d0, d1, d2);
    // In 2-D every pair shares the plane, so the general and coplanar forms both run on one pair.
    // The contract, which takes 3-D points, is not run.
    CheckGeneralForms(c, d, input.WithinCheckedRange());
    CheckCoplanarForms(c, d, input.WithinCheckedRange());
    return 0;
}
