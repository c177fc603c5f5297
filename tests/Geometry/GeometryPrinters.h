/*
 * Each PrintTo looks up a name by the enumeration's integer value, so each table's order must
 * follow those numbers. DescribePair joins the Describe text of six vertices into one line.
 */
#pragma once

// Readable names for the geometry result codes, and the vertices of a
// triangle pair, in test failure messages (GoogleTest finds PrintTo beside
// the type).

#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Polygon.h"
#include "Quarn/Geometry/Triangle.h"

#include "tests/Support/Approx.h"

#include <ostream>
#include <string>

namespace Quarn
{
    inline void PrintTo(const IntersectionType type, std::ostream* stream)
    {
        // The value must be one of the seven codes 0 to 6, each named at its own position here.
        static const char* const names[] = {"None", "Point", "Line", "LineSegment", "Overlap", "Plane", "Polygon"};
        *stream << names[static_cast<int>(type)];
    }

    inline void PrintTo(const PolygonWinding winding, std::ostream* stream)
    {
        static const char* const names[] = {"CounterClockwise", "Clockwise", "Undefined"};
        *stream << names[static_cast<int>(winding)];
    }

    inline void PrintTo(const TrianglePlaneRelation relation, std::ostream* stream)
    {
        static const char* const names[] = {"Straddles", "Coplanar", "PositiveSide", "NegativeSide"};
        *stream << names[static_cast<int>(relation)];
    }
}

namespace Quarn::Testing
{
    // Gives "A" and a's three vertices, then ", B" and b's three, each from Describe.
    inline std::string DescribePair(const Triangle<Vector3>& a, const Triangle<Vector3>& b)
    {
        return "A " + Describe(a[0]) + " " + Describe(a[1]) + " " + Describe(a[2]) + ", B " + Describe(b[0]) + " " +
               Describe(b[1]) + " " + Describe(b[2]);
    }
}
