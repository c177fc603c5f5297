/*
 * Tests the axis-aligned box against hand-worked cases: construction from corners, from points,
 * and from a centre and diagonal; containment; overlap with boxes, spheres and triangles at and
 * around the tolerance; placement by a Moveable; and splitting into halves and octants. Most tests
 * share UNIT_BOX, the cube from (0, 0, 0) to (1, 1, 1). Each table runs its cases under
 * SCOPED_TRACE so that a failure names its case. The box table checks both operand orders, and the
 * triangle table requires IsOutside and Intersects to be opposite on every case.
 */
#include "Quarn/Geometry/AxisAlignedBox.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"

#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;

namespace
{
    // The containment cases sit at 0.5 and 2 times this, on either side of the band that Contains
    // accepts beyond a face.
    const float EPSILON = FLOAT_BASE_TOLERANCE;

    const AxisAlignedBox UNIT_BOX(Vector3(0, 0, 0), Vector3(1, 1, 1));

    TEST(AxisAlignedBox, Construction)
    {
        const AxisAlignedBox defaultBox;
        // A default box spans -1 to 1 on every axis.
        EXPECT_TRUE(defaultBox.min.PreciselyEqualTo(Vector3(-1, -1, -1)));
        EXPECT_TRUE(defaultBox.max.PreciselyEqualTo(Vector3(1, 1, 1)));

        // The corners are kept as given, not sorted: min stays (3, 2, 1) even though it exceeds
        // the second corner on every axis.
        const AxisAlignedBox corners(Vector3(3, 2, 1), Vector3(-1, -2, -3));
        EXPECT_TRUE(corners.min.PreciselyEqualTo(Vector3(3, 2, 1)));

        // With true the box is the tight per-axis bound of the points: x runs from -1 to 1, y from
        // -2 to 5 and z from 0 to 7.
        const AxisAlignedBox tight({Vector3(1, -2, 3), Vector3(-1, 5, 0), Vector3(0, 0, 7)}, true);
        EXPECT_TRUE(tight.min.PreciselyEqualTo(Vector3(-1, -2, 0)));
        EXPECT_TRUE(tight.max.PreciselyEqualTo(Vector3(1, 5, 7)));

        const float largest = std::numeric_limits<float>::max();
        // With no points the box is inverted: min is the largest float and max its negative, so
        // min exceeds max on every axis.
        const AxisAlignedBox empty(std::vector<Vector3>{}, true);
        EXPECT_TRUE(empty.min.PreciselyEqualTo(Vector3(largest, largest, largest)));
        EXPECT_TRUE(empty.max.PreciselyEqualTo(Vector3(-largest, -largest, -largest)));
    }

    TEST(AxisAlignedBox, CenterAndSizeGiveTheCubeWithThatDiagonal)
    {
        // The float is the diagonal length, so each side is 6 / sqrt(3), about 3.464, centred on
        // the given point.
        const AxisAlignedBox cube(Vector3(1, 2, 3), 6.0f);
        EXPECT_FLOAT_EQ(cube.DiagonalLength(), 6.0f);
        EXPECT_TRUE(ApproxEqual(cube.Centroid(), Vector3(1, 2, 3)));
        std::array<float, 3> extents{};
        cube.Extents(extents);
        const float side = 6.0f / std::sqrt(3.0f);
        for (const float extent : extents)
        {
            EXPECT_FLOAT_EQ(extent, side);
        }
    }

    TEST(AxisAlignedBox, LooseBoxCircumscribesTheCentroidSphere)
    {
        const std::vector<Vector3> cubeCorners = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
                                                  Vector3(1, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 1),
                                                  Vector3(0, 1, 1), Vector3(1, 1, 1)};
        // With false the box circumscribes the sphere about the centroid (0.5, 0.5, 0.5) through
        // the farthest corner. Its radius is sqrt(3) / 2, about 0.866, so each axis runs from
        // -0.366 to 1.366.
        const AxisAlignedBox loose(cubeCorners, false);
        const float low = 0.5f - 0.8660254f;
        const float high = 0.5f + 0.8660254f;
        EXPECT_TRUE(ApproxEqual(loose.min, Vector3(low, low, low)));
        EXPECT_TRUE(ApproxEqual(loose.max, Vector3(high, high, high)));
    }

    TEST(AxisAlignedBox, Contains_AtTheTolerance)
    {
        struct Case
        {
            std::string name;
            Vector3 q;
            bool expected;
        };
        const std::vector<Case> cases = {
            {"inside", Vector3(0.5f, 0.5f, 0.5f), true},
            {"at a corner", Vector3(1, 1, 1), true},
            {"half tolerance beyond max x", Vector3(1 + 0.5f * EPSILON, 0.5f, 0.5f), true},
            {"twice tolerance beyond max x", Vector3(1 + 2 * EPSILON, 0.5f, 0.5f), false},
            {"half tolerance below min z", Vector3(0.5f, 0.5f, -0.5f * EPSILON), true},
            {"twice tolerance below min z", Vector3(0.5f, 0.5f, -2 * EPSILON), false},
            {"far away", Vector3(5, 0.5f, 0.5f), false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // A corner counts as inside. Points half an EPSILON out on either side still count,
            // but points twice that far do not.
            EXPECT_EQ(UNIT_BOX.Contains(c.q), c.expected);
        }
    }

    TEST(AxisAlignedBox, BoxAgainstBox_Table)
    {
        struct Case
        {
            std::string name;
            AxisAlignedBox other;
            bool expected;
        };
        // This is the next float above 1. A box touching the face overlaps, but one this far off
        // does not, so box-to-box overlap has no tolerance.
        const float justBeyondOne = std::nextafter(1.0f, 2.0f);
        const std::vector<Case> cases = {
            {"sharing a face", AxisAlignedBox(Vector3(1, 0, 0), Vector3(2, 1, 1)), true},
            {"sharing a corner", AxisAlignedBox(Vector3(1, 1, 1), Vector3(2, 2, 2)), true},
            {"just beyond the face", AxisAlignedBox(Vector3(justBeyondOne, 0, 0), Vector3(2, 1, 1)), false},
            {"overlapping", AxisAlignedBox(Vector3(0.5f, 0.5f, 0.5f), Vector3(2, 2, 2)), true},
            {"containing", AxisAlignedBox(Vector3(-1, -1, -1), Vector3(2, 2, 2)), true},
            {"apart on z only", AxisAlignedBox(Vector3(0, 0, 1.5f), Vector3(1, 1, 2)), false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(UNIT_BOX.Intersects(c.other), c.expected);
            EXPECT_EQ(c.other.Intersects(UNIT_BOX), c.expected);
        }
    }

    TEST(AxisAlignedBox, BoxAgainstSphere_Table)
    {
        struct Case
        {
            std::string name;
            Sphere sphere;
            bool expected;
        };
        // Distances from each centre to the unit box, all against radius 1: touching a face 1.0
        // and just off 1.01; below min 0.9; near an edge sqrt(0.72), about 0.85. Beside an edge is
        // sqrt(1.28), about 1.13, though each axis alone is only 0.8 off. Beside a corner is
        // sqrt(1.08), about 1.04, and near a corner sqrt(0.75), about 0.87.
        const std::vector<Case> cases = {
            {"touching a face", Sphere(Vector3(2, 0.5f, 0.5f), 1.0f), true},
            {"just off a face", Sphere(Vector3(2.01f, 0.5f, 0.5f), 1.0f), false},
            {"below min", Sphere(Vector3(0.5f, -0.9f, 0.5f), 1.0f), true},
            {"inside", Sphere(Vector3(0.5f, 0.5f, 0.5f), 0.1f), true},
            {"near an edge", Sphere(Vector3(1.6f, 1.6f, 0.5f), 1.0f), true},
            {"beside an edge", Sphere(Vector3(1.8f, 1.8f, 0.5f), 1.0f), false},
            {"beside a corner", Sphere(Vector3(1.6f, 1.6f, 1.6f), 1.0f), false},
            {"near a corner", Sphere(Vector3(1.5f, 1.5f, 1.5f), 1.0f), true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(UNIT_BOX.Intersects(c.sphere), c.expected);
        }
    }

    TEST(AxisAlignedBox, BoxAgainstTriangle_Table)
    {
        struct Case
        {
            std::string name;
            Triangle<Vector3> triangle;
            bool outside;
        };
        // All three vertices at x = -EPSILON / 2 lie within the tolerance of the face x = 0, so
        // that triangle is not outside.
        const float nearFace = -0.5f * EPSILON;
        const std::vector<Case> cases = {
            {"in the plane half a tolerance outside a face",
             Triangle<Vector3>(Vector3(nearFace, 0.2f, 0.2f), Vector3(nearFace, 0.8f, 0.2f), Vector3(nearFace, 0.5f, 0.8f)),
             false},
            {"beyond a face",
             Triangle<Vector3>(Vector3(-0.5f, 0.2f, 0.2f), Vector3(-0.5f, 0.8f, 0.2f), Vector3(-0.5f, 0.5f, 0.8f)), true},
            // A vertex within the tolerance of a face plane marks neither side.
            {"touching a face from outside",
             Triangle<Vector3>(Vector3(1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), Vector3(2, 0.6f, 0.5f)), true},
            {"crossing the box", Triangle<Vector3>(Vector3(-1, 0.5f, -1), Vector3(2, 0.5f, -1), Vector3(0.5f, 0.5f, 2)),
             false},
            {"far away", Triangle<Vector3>(Vector3(5, 5, 5), Vector3(6, 5, 5), Vector3(5, 6, 5)), true},
            // Outside the box, but no single face plane has all three vertices beyond it.
            {"beside an edge", Triangle<Vector3>(Vector3(1.2f, 0.9f, 0.2f), Vector3(0.9f, 1.2f, 0.2f), Vector3(1.2f, 0.9f, 0.8f)),
             false},
            {"beside a corner",
             Triangle<Vector3>(Vector3(1.3f, 0.95f, 0.95f), Vector3(0.95f, 1.3f, 0.95f), Vector3(0.95f, 0.95f, 1.3f)),
             false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(UNIT_BOX.IsOutside(c.triangle), c.outside);
            // On every case Intersects must be the negation of IsOutside.
            EXPECT_EQ(UNIT_BOX.Intersects(c.triangle), !c.outside);
        }
    }

    TEST(AxisAlignedBox, TransformByMovesTheCentreAndScalesTheExtents)
    {
        struct Case
        {
            std::string name;
            Vector3 translation;
            Vector3 rotation;
            Vector3 scale;
            Vector3 expectedMin;
            Vector3 expectedMax;
        };
        // The box [1, 3] x [0, 2] x [0, 2] has its centre at (2, 1, 1).
        const std::vector<Case> cases = {
            {"translation", Vector3(5, 0, 0), Vector3(), Vector3(1, 1, 1), Vector3(6, 0, 0), Vector3(8, 2, 2)},
            // A quarter turn about z takes the centre to (-1, 2, 1) without turning the box.
            {"rotation", Vector3(), Vector3(0, 0, 0.5f * PI), Vector3(1, 1, 1), Vector3(-2, 1, 0), Vector3(0, 3, 2)},
            {"rotation by 45 degrees keeps the extents", Vector3(), Vector3(0, 0, 0.25f * PI), Vector3(1, 1, 1),
             Vector3(0.70710677f - 1, 2.1213202f - 1, 0), Vector3(0.70710677f + 1, 2.1213202f + 1, 2)},
            {"scale by the x component", Vector3(), Vector3(), Vector3(2, 5, 5), Vector3(2, 3, 3), Vector3(6, 7, 7)},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Each case moves only one of translation, rotation and scale away from identity, so
            // the order of these three calls does not change the expected boxes.
            Moveable placement;
            placement.Translate(c.translation);
            placement.Rotate(c.rotation);
            placement.Scale(c.scale);
            AxisAlignedBox box(Vector3(1, 0, 0), Vector3(3, 2, 2));
            // The box stays axis-aligned and keeps its half-extents. At 45 degrees the centre (2,
            // 1, 1) goes to (0.707, 2.121, 1) while the half-extents stay 1, not widened to bound
            // the turned box. Scale (2, 5, 5) moves the centre to (4, 5, 5) but multiplies every
            // half-extent by the x component alone, giving 2.
            box.TransformBy(placement);
            EXPECT_TRUE(ApproxEqual(box.min, c.expectedMin, 10.0f));
            EXPECT_TRUE(ApproxEqual(box.max, c.expectedMax, 10.0f));
        }
    }

    TEST(AxisAlignedBox, PlacedIntersectionLeavesBothBoxesUnchanged)
    {
        const AxisAlignedBox a(Vector3(0, 0, 0), Vector3(1, 1, 1));
        const AxisAlignedBox b(Vector3(0, 0, 0), Vector3(1, 1, 1));
        Moveable placementA;
        Moveable placementB;
        placementB.Translate(Vector3(1.5f, 0, 0));
        // Unplaced, a spans x from 0 to 1 and b from 1.5 to 2.5, so they are apart. Doubling a
        // reaches x = 2, so the next query overlaps.
        EXPECT_FALSE(a.Intersects(placementA, b, placementB));
        placementA.Scale(Vector3(2, 2, 2));
        EXPECT_TRUE(a.Intersects(placementA, b, placementB));
        placementA.Reset(Vector3(0, 0, 0), Transformation::ZRotation(0.5f * PI), Vector3(1, 1, 1));
        // The rotation carries a's centre (0.5, 0.5, 0.5) to (-0.5, 0.5, 0.5).
        placementB.Reset(Vector3(-0.9f, 0, 0), Transformation::Identity(), Vector3(1, 1, 1));
        // With its centre at x = -0.5, a spans -1 to 0 and meets b on -0.9 to 0.1. Moved to 1.2, b
        // spans 1.2 to 2.2 and is clear of a.
        EXPECT_TRUE(a.Intersects(placementA, b, placementB));
        placementB.Reset(Vector3(1.2f, 0, 0), Transformation::Identity(), Vector3(1, 1, 1));
        EXPECT_FALSE(a.Intersects(placementA, b, placementB));
        // Both boxes are const, and their corners still match their construction after the four
        // placed queries.
        EXPECT_TRUE(a.min.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_TRUE(b.max.PreciselyEqualTo(Vector3(1, 1, 1)));
    }

    TEST(AxisAlignedBox, SplitAndOctantNumbering)
    {
        const AxisAlignedBox box(Vector3(0, 0, 0), Vector3(2, 4, 6));
        AxisAlignedBox lower;
        AxisAlignedBox upper;
        // Splitting on Y cuts the box at y = 2, the midpoint of 0 to 4, and leaves x and z whole.
        box.Split(lower, upper, Vector3::Y);
        EXPECT_TRUE(lower.min.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_TRUE(lower.max.PreciselyEqualTo(Vector3(2, 2, 6)));
        EXPECT_TRUE(upper.min.PreciselyEqualTo(Vector3(0, 2, 0)));
        EXPECT_TRUE(upper.max.PreciselyEqualTo(Vector3(2, 4, 6)));
        // With the value 7 the expected lower half is cut along z, at 3.
        box.Split(lower, upper, static_cast<Vector3::Coordinate>(7));
        EXPECT_TRUE(lower.max.PreciselyEqualTo(Vector3(2, 4, 3)));

        std::array<AxisAlignedBox, 8> octants;
        box.OctantSplit(octants);
        // Octant 5 is binary 101: upper in x, lower in y and upper in z, hence (1, 0, 3) to (2, 2,
        // 6).
        EXPECT_TRUE(octants[5].min.PreciselyEqualTo(Vector3(1, 0, 3)));
        EXPECT_TRUE(octants[5].max.PreciselyEqualTo(Vector3(2, 2, 6)));
        for (unsigned octant = 0; octant < 8; ++octant)
        {
            SCOPED_TRACE("octant " + std::to_string(octant));
            // Octant k holds the corner of the box that the bits of k select.
            const Vector3 corner((octant & 4u) ? 2.0f : 0.0f, (octant & 2u) ? 4.0f : 0.0f, (octant & 1u) ? 6.0f : 0.0f);
            EXPECT_TRUE(octants[octant].Contains(corner));
            std::array<float, 3> extents{};
            octants[octant].Extents(extents);
            // Every octant has half of the box's extents (2, 4, 6).
            EXPECT_EQ(extents, (std::array<float, 3>{1, 2, 3}));
        }
    }
}
