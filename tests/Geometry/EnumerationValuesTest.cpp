// The numbers behind the result enumerations are part of the interface:
// callers compare and store them.

#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Geometry/Polygon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        struct EnumerationValue
        {
            std::string name;
            int value;
            int expected;
        };

        TEST(EnumerationValues, AreFixed)
        {
            const std::vector<EnumerationValue> values = {
                {"IntersectionType::None", static_cast<int>(IntersectionType::None), 0},
                {"IntersectionType::Point", static_cast<int>(IntersectionType::Point), 1},
                {"IntersectionType::Line", static_cast<int>(IntersectionType::Line), 2},
                {"IntersectionType::LineSegment", static_cast<int>(IntersectionType::LineSegment), 3},
                {"IntersectionType::Overlap", static_cast<int>(IntersectionType::Overlap), 4},
                {"IntersectionType::Plane", static_cast<int>(IntersectionType::Plane), 5},
                {"IntersectionType::Polygon", static_cast<int>(IntersectionType::Polygon), 6},
                {"TrianglePlaneRelation::Straddles", static_cast<int>(TrianglePlaneRelation::Straddles), 0},
                {"TrianglePlaneRelation::Coplanar", static_cast<int>(TrianglePlaneRelation::Coplanar), 1},
                {"TrianglePlaneRelation::PositiveSide", static_cast<int>(TrianglePlaneRelation::PositiveSide), 2},
                {"TrianglePlaneRelation::NegativeSide", static_cast<int>(TrianglePlaneRelation::NegativeSide), 3},
                {"PolygonWinding::CounterClockwise", static_cast<int>(PolygonWinding::CounterClockwise), 0},
                {"PolygonWinding::Clockwise", static_cast<int>(PolygonWinding::Clockwise), 1},
                {"PolygonWinding::Undefined", static_cast<int>(PolygonWinding::Undefined), 2},
            };
            for (const EnumerationValue& entry : values)
            {
                SCOPED_TRACE(entry.name);
                EXPECT_EQ(entry.value, entry.expected);
            }
        }
    }
}
