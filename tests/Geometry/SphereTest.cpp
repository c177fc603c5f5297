/*
 * Tests how Sphere is built from point sets, its volume, placed intersection under Moveable
 * transforms, and the sphere a PointCloud reports. The construction cases pin the centre to the
 * points' mean and the radius to the largest distance from it. An empty set gives radius 0.01, the
 * same as a default sphere. Each intersection case is checked with the arguments both ways round,
 * so the answer must not depend on their order.
 */
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/PointCloud.h"

#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;

namespace
{
    TEST(Sphere, ConstructionFromPoints_Table)
    {
        struct Case
        {
            std::string name;
            std::vector<Vector3> points;
            Vector3 expectedCenter;
            float expectedRadius;
        };
        // For the cube corners, each corner lies sqrt(3)/2 ≈ 0.8660254 from the mean (0.5, 0.5,
        // 0.5); a single point gives radius 0 at that point.
        const std::vector<Case> cases = {
            {"no points", {}, Vector3(0, 0, 0), 0.01f},
            {"one point", {Vector3(1, 2, 3)}, Vector3(1, 2, 3), 0.0f},
            {"two points", {Vector3(-1, 0, 0), Vector3(1, 0, 0)}, Vector3(0, 0, 0), 1.0f},
            // The centroid sphere, not the smallest enclosing one (centre 1.5, radius 1.5).
            {"weighted towards one end", {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(3, 0, 0)}, Vector3(1, 0, 0), 2.0f},
            {"cube corners",
             {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 1),
              Vector3(0, 1, 1), Vector3(1, 1, 1)},
             Vector3(0.5f, 0.5f, 0.5f), 0.8660254f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const Sphere sphere(c.points);
            EXPECT_TRUE(ApproxEqual(sphere.center, c.expectedCenter));
            // EXPECT_FLOAT_EQ allows only a few ulps, so each radius must come out at the listed
            // float almost exactly.
            EXPECT_FLOAT_EQ(sphere.radius, c.expectedRadius);
        }
        const Sphere defaultSphere;
        EXPECT_TRUE(defaultSphere.center.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_EQ(defaultSphere.radius, 0.01f);
    }

    // Collision response weighs two spheres by their volumes, so the ratio of
    // two volumes matters as much as each value.
    TEST(Sphere, VolumeIsFourThirdsOfPiTimesTheCubedRadius)
    {
        const double pi = std::acos(-1.0);
        // Worked by hand: 4/3 pi for the unit sphere, 4/3 pi 27 = 36 pi for
        // radius 3; single precision holds them to a few parts in 10^7.
        EXPECT_NEAR(Sphere(Vector3(), 1.0f).Volume(), 4.0 / 3.0 * pi, 4.2e-6);
        EXPECT_NEAR(Sphere(Vector3(), 3.0f).Volume(), 36.0 * pi, 1.2e-4);
        for (const float radius : {0.01f, 0.5f, 1.0f, 5.0f, 15.0f})
        {
            SCOPED_TRACE("radius " + std::to_string(radius));
            const double volume = Sphere(Vector3(), radius).Volume();
            // Doubling the radius must multiply the volume by 2^3 = 8 and tripling it by 27,
            // wherever the centre lies; each tolerance is one part in a million of its ratio.
            EXPECT_NEAR(Sphere(Vector3(120, -130, 7), 2.0f * radius).Volume() / volume, 8.0, 8e-6);
            EXPECT_NEAR(Sphere(Vector3(), 3.0f * radius).Volume() / volume, 27.0, 27e-6);
        }
    }

    TEST(Sphere, PlacedIntersection_Table)
    {
        struct Case
        {
            std::string name;
            Sphere a;
            Vector3 translationA;
            Vector3 rotationA;
            Vector3 scaleA;
            Sphere b;
            Vector3 translationB;
            bool expected;
        };
        const Sphere unit(Vector3(0, 0, 0), 1.0f);
        const Vector3 none(0, 0, 0);
        const Vector3 same(1, 1, 1);
        // Unit spheres exactly 2 apart count as intersecting but 2.001 apart do not, so touching
        // counts. Scale (2, 1, 1) gives radius 2, so a unit sphere 2.9 away (under 3) hits. Scale
        // (1, 3, 3) leaves radius 1, so 2.1 away (over 2) misses. Scale (4, 4, 4) moves centre (1,
        // 0, 0) to (4, 0, 0) with radius 2, which reaches (7, 0, 0) at 3 = 2 + 1.
        const std::vector<Case> cases = {
            {"centres exactly two apart", unit, none, none, same, unit, Vector3(2, 0, 0), true},
            {"centres slightly more than two apart", unit, none, none, same, unit, Vector3(2.001f, 0, 0), false},
            {"both translated", unit, Vector3(5, 5, 5), none, same, unit, Vector3(6, 6, 6), true},
            {"scale doubles the radius", unit, none, none, Vector3(2, 1, 1), unit, Vector3(0, 2.9f, 0), true},
            {"only the x scale counts", unit, none, none, Vector3(1, 3, 3), unit, Vector3(0, 2.1f, 0), false},
            // The off-centre sphere at (3, 0, 0) turns a quarter about z to (0, 3, 0).
            {"rotation moves an off-centre sphere", Sphere(Vector3(3, 0, 0), 0.5f), none, Vector3(0, 0, 0.5f * PI), same,
             unit, Vector3(0, 4.2f, 0), true},
            {"rotation moves it away", Sphere(Vector3(3, 0, 0), 0.5f), none, Vector3(0, 0, 0.5f * PI), same, unit,
             Vector3(3, 0, 0), false},
            {"scale moves an off-centre sphere", Sphere(Vector3(1, 0, 0), 0.5f), none, none, Vector3(4, 4, 4), unit,
             Vector3(7, 0, 0), true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Moveable placementA;
            placementA.Translate(c.translationA);
            placementA.Rotate(c.rotationA);
            placementA.Scale(c.scaleA);
            // B is only translated, so every rotation and scale effect in a case comes from A's
            // placement.
            Moveable placementB;
            placementB.Translate(c.translationB);
            EXPECT_EQ(c.a.Intersects(placementA, c.b, placementB), c.expected);
            EXPECT_EQ(c.b.Intersects(placementB, c.a, placementA), c.expected);
        }
    }

    TEST(Sphere, PointCloudBoundingSphereUsesTheComputedCentreAndRadius)
    {
        PointCloud cloud({Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 3, 0)});
        // Both are called before BoundingSphere. The mean of the three points is (1, 1, 0); (1, 3,
        // 0) lies 2 from it, and the other two lie sqrt(2) from it.
        cloud.ComputeCentroid();
        cloud.UpdateMaxDistanceToCenter();
        const Sphere sphere = cloud.BoundingSphere();
        EXPECT_TRUE(ApproxEqual(sphere.center, Vector3(1, 1, 0)));
        EXPECT_FLOAT_EQ(sphere.radius, 2.0f);

        // The reported centre follows the translation without ComputeCentroid being called again.
        cloud.Translate(Vector3(0, 0, 5));
        EXPECT_TRUE(ApproxEqual(cloud.BoundingSphere().center, Vector3(1, 1, 5)));

        cloud.Clear();
        // After Clear the centre reads as the origin, yet the radius still reads 2: Clear leaves
        // the stored maximum distance as it was.
        EXPECT_TRUE(cloud.BoundingSphere().center.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_FLOAT_EQ(cloud.BoundingSphere().radius, 2.0f);
    }
}
