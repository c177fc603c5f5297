/*
 * Tests ConvexSetsSeparated on convex sets given only through a Support function that returns the
 * farthest point in a direction. PointSet supplies that from a list of points, and Cube builds the
 * eight corners of a cube turned about z. Each case states whether a gap wider than the margin
 * exists, covering touching, overlapping, nested and narrow gaps, as well as large coordinates.
 * Every case also runs with the two sets swapped and the initial direction negated, and must give
 * the same answer both ways.
 */
#include "Quarn/Collision/Detail/ConvexSeparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Quarn::Detail
{
    namespace
    {
        /// The convex hull of a few points.
        class PointSet final : public ConvexSupport
        {
        public:
            explicit PointSet(std::vector<DoubleVector3> points)
                : points(std::move(points))
            {
            }

            [[nodiscard]] DoubleVector3 Support(const DoubleVector3& direction) const override
            {
                // Starting from minus infinity with a strict comparison, the first point of any
                // tie is kept.
                DoubleVector3 farthest = points.front();
                double farthestAlong = -std::numeric_limits<double>::infinity();
                for (const DoubleVector3& point : points)
                {
                    const double along = point.x * direction.x + point.y * direction.y + point.z * direction.z;
                    if (along > farthestAlong)
                    {
                        farthestAlong = along;
                        farthest = point;
                    }
                }
                return farthest;
            }

            // Any point of the set will do here; it is used only to build the starting direction.
            [[nodiscard]] const DoubleVector3& Any() const { return points.front(); }

        private:
            std::vector<DoubleVector3> points;
        };

        /// A cube of the given edge centred at centre, turned by angle
        /// radians about z.
        PointSet Cube(const DoubleVector3& centre, const double edge, const double angle = 0.0)
        {
            std::vector<DoubleVector3> corners;
            const double half = 0.5 * edge;
            for (const double x : {-half, half})
            {
                for (const double y : {-half, half})
                {
                    for (const double z : {-half, half})
                    {
                        // Each corner is rotated about z through the centre; z stays unrotated.
                        corners.push_back({centre.x + std::cos(angle) * x - std::sin(angle) * y,
                                           centre.y + std::sin(angle) * x + std::cos(angle) * y, centre.z + z});
                    }
                }
            }
            return PointSet(corners);
        }

        struct Case
        {
            std::string name;
            PointSet first;
            PointSet second;
            double margin;
            bool separated;
        };
    }

    TEST(ConvexSetsSeparated, ClaimsAGapOnlyWhenItIsWiderThanTheMargin)
    {
        // A cube turned 45 degrees reaches half its diagonal, √2/2, from its centre along x, so
        // its edge lies 0.3 from the other cube's face at 0.5.
        const double diagonalHalf = 0.5 * std::sqrt(2.0);
        const std::vector<Case> cases{
            {"unit cubes 0.5 apart, margin 0.1", Cube({0, 0, 0}, 1), Cube({1.5, 0.2, 0.1}, 1), 0.1, true},
            {"unit cubes 0.5 apart, margin 0.6", Cube({0, 0, 0}, 1), Cube({1.5, 0.2, 0.1}, 1), 0.6, false},
            {"unit cubes 0.001 apart, margin 0.0001", Cube({0, 0, 0}, 1), Cube({1.001, 0.3, 0}, 1), 1e-4, true},
            {"unit cubes 0.001 apart, margin 0.002", Cube({0, 0, 0}, 1), Cube({1.001, 0.3, 0}, 1), 2e-3, false},
            {"unit cubes overlapping", Cube({0, 0, 0}, 1), Cube({0.9, 0.4, 0.2}, 1), 1e-4, false},
            {"one cube inside the other", Cube({0, 0, 0}, 3), Cube({0.2, 0, 0}, 1), 1e-4, false},
            {"edge facing a face 0.3 away, margin 0.2", Cube({0, 0, 0}, 1),
             Cube({0.5 + 0.3 + diagonalHalf, 0, 0}, 1, 0.25 * 3.14159265358979), 0.2, true},
            {"edge facing a face 0.3 away, margin 0.4", Cube({0, 0, 0}, 1),
             Cube({0.5 + 0.3 + diagonalHalf, 0, 0}, 1, 0.25 * 3.14159265358979), 0.4, false},
            {"demo size near the wall, 0.01 apart", Cube({100, -90, 40}, 10), Cube({110.01, -85, 44}, 10, 0.0), 0.0016,
             true},
            {"a point inside a tetrahedron", PointSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
             PointSet({{0.2, 0.2, 0.2}}), 1e-4, false},
            {"a point beyond a tetrahedron's face", PointSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
             PointSet({{0.5, 0.5, 0.5}}), 1e-4, true},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            // The starting direction is a point of the first set minus a point of the second.
            const DoubleVector3 guess{testCase.first.Any().x - testCase.second.Any().x,
                                testCase.first.Any().y - testCase.second.Any().y,
                                testCase.first.Any().z - testCase.second.Any().z};
            // In the tetrahedron cases, (0.5,0.5,0.5) lies past the face x+y+z = 1 by 0.5/√3 ≈
            // 0.29, while (0.2,0.2,0.2) sums to 0.6 and lies inside.
            EXPECT_EQ(ConvexSetsSeparated(testCase.first, testCase.second, guess, testCase.margin), testCase.separated);
            EXPECT_EQ(
                ConvexSetsSeparated(testCase.second, testCase.first, {-guess.x, -guess.y, -guess.z}, testCase.margin),
                testCase.separated);
        }
    }
}
