// Polygon construction point by point and the point tests, in 3-D and 2-D.

#include "tests/Fuzz/FuzzInput.h"

#include "Quarn/Geometry/Polygon.h"

#include <cstddef>
#include <cstdint>

namespace
{
    using namespace Quarn;
    using Fuzzing::Require;

    // This caps the vertex count: Byte() % (8 + 1) gives 0 to 8 points. A byte of 200 asks for 2
    // points, and a zero count yields an empty polygon.
    constexpr std::size_t MAX_POINTS = 8;

    // Declared without a body. Only the Vector3 and Vector2 specializations below exist, each
    // reading the matching kind of point from the input.
    template <typename VectorType>
    VectorType NextPoint(Fuzzing::FuzzInput& input);

    template <>
    Vector3 NextPoint<Vector3>(Fuzzing::FuzzInput& input)
    {
        return input.Point3();
    }

    template <>
    Vector2 NextPoint<Vector2>(Fuzzing::FuzzInput& input)
    {
        return input.Point2();
    }

    template <typename VectorType>
    Polygon<VectorType> NextPolygon(Fuzzing::FuzzInput& input)
    {
        const std::size_t count = input.Byte() % (MAX_POINTS + 1);
        Polygon<VectorType> polygon;
        std::size_t added = 0;
        for (std::size_t i = 0; i < count; ++i)
        {
            // AddPoint may refuse a point, so only its true results are counted. That count is
            // then held against NumPoints.
            added += polygon.AddPoint(NextPoint<VectorType>(input)) ? 1 : 0;
        }
        Require(polygon.NumPoints() == added, "NumPoints counts the accepted points");
        return polygon;
    }

    template <typename VectorType>
    void CheckPolygon(Fuzzing::FuzzInput& input)
    {
        const Polygon<VectorType> polygon = NextPolygon<VectorType>(input);
        const Polygon<VectorType> other = NextPolygon<VectorType>(input);
        const Vector3 axis = input.Point3();
        const VectorType q = NextPoint<VectorType>(input);
        // This is read after every value is drawn. The queries below run whatever it says, so
        // out-of-range inputs still exercise them for crashes; only the Require checks on their
        // results depend on it.
        const bool checked = input.WithinCheckedRange();

        // The range 0 to Undefined holds because the enumerators run CounterClockwise 0, Clockwise
        // 1 and Undefined 2.
        const int winding = static_cast<int>(polygon.GetWinding(axis));
        Require(winding >= 0 && winding <= static_cast<int>(PolygonWinding::Undefined), "the winding is a PolygonWinding");
        const bool selfIntersecting = polygon.IsSelfIntersecting();
        const bool intersects = polygon.Intersects(other);
        const bool intersected = other.Intersects(polygon);
        const bool on = polygon.PointIsOnPolygon(q);
        const bool within = polygon.PointIsWithinPolygon(q);
        const bool onWithoutBoundary = polygon.PointIsOnPolygon(q, false);
        const bool onWithBoundary = polygon.PointIsOnPolygon(q, true);
        if (!checked)
        {
            return;
        }
        Require(intersects == intersected, "Intersects is symmetric");
        Require(!within || on, "a point strictly inside is on the polygon");
        Require(!onWithoutBoundary || onWithBoundary, "the boundary only adds points");
        Require(polygon.Normal().isFinite(), "a finite polygon has a finite normal");
        // Vertex checks apply only to well-defined polygons that do not cross themselves. Each
        // vertex must count as on the polygon but never as strictly within it.
        if (polygon.IsWellDefined() && !selfIntersecting)
        {
            for (std::size_t i = 0; i < polygon.NumPoints(); ++i)
            {
                Require(polygon.PointIsOnPolygon(polygon[i]), "a vertex is on its polygon");
                Require(!polygon.PointIsWithinPolygon(polygon[i]), "a vertex is not strictly inside");
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    Fuzzing::FuzzInput input(data, size);
    CheckPolygon<Vector3>(input);
    CheckPolygon<Vector2>(input);
    return 0;
}
