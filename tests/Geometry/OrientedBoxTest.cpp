/*
 * Tests OrientedBox: construction from side lengths, an axis-aligned box or a point cloud, the
 * split plane, tests against other boxes, triangles and placed spheres, and TransformBy. Helpers
 * pull the axes out of a box, check them for orthonormality, check that points lie inside a box in
 * its own frame, and build Moveable placements and random rotations. Seeded random trials compare
 * results with references worked out here, chiefly BruteForceGap, which projects box corners on
 * the candidate separating axes in double precision.
 */
#include "Quarn/Geometry/OrientedBox.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"

#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;
using Quarn::Testing::DrawVector3;

namespace
{
    std::array<Vector3, 3> Axes(const OrientedBox& box)
    {
        // AxesAndRotation fills both outputs; only the axes are kept.
        std::array<Vector3, 3> axes;
        Transformation rotation;
        box.AxesAndRotation(axes, rotation);
        return axes;
    }

    ::testing::AssertionResult IsOrthonormal(const std::array<Vector3, 3>& axes)
    {
        for (std::size_t i = 0; i < 3; ++i)
        {
            for (std::size_t j = 0; j < 3; ++j)
            {
                const float expected = i == j ? 1.0f : 0.0f;
                // Each pair's dot product must be within 1e-4 of the identity entry, 1 for an axis
                // with itself and 0 otherwise; the first failing pair is reported.
                if (std::abs(axes[i].dot(axes[j]) - expected) > 1e-4f)
                {
                    return ::testing::AssertionFailure()
                           << "axes " << i << " and " << j << " have dot " << axes[i].dot(axes[j]);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    /// Every point lies in the box, up to tolerance (a length).
    ::testing::AssertionResult ContainsAll(const OrientedBox& box, const std::vector<Vector3>& points,
                                           const float tolerance)
    {
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            // Subtracting the center and applying rotationInverse takes a world point into the box
            // frame, where the box is the axis-aligned localBox.
            const Vector3 local = box.rotationInverse.MultVertex(points[i] - box.center);
            for (const Vector3::Coordinate c : {Vector3::X, Vector3::Y, Vector3::Z})
            {
                // The tolerance widens the box by the same length at both ends of each axis.
                if (local[c] < box.localBox.min[c] - tolerance || local[c] > box.localBox.max[c] + tolerance)
                {
                    return ::testing::AssertionFailure() << "point " << i << " lies outside the box at "
                                                         << Quarn::Testing::Describe(local);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    Transformation AsTransformation(const Matrix<float>& m)
    {
        Transformation transformation;
        // Assignment turns a Matrix<float>, such as a product or a transpose, into a
        // Transformation.
        transformation = m;
        return transformation;
    }

    Moveable Placement(const Vector3& translation, const Transformation& rotation, const float scale)
    {
        Moveable placement;
        // The same factor on all three axes, so a placement scales lengths evenly.
        placement.Reset(translation, rotation, Vector3(scale, scale, scale));
        return placement;
    }

    Transformation RandomRotation(std::mt19937& engine)
    {
        std::uniform_real_distribution<float> angle(-PI, PI);
        Transformation rotation;
        // RotateBy gets three angles, each drawn from −π to π.
        rotation.RotateBy(DrawVector3(engine, angle));
        return rotation;
    }

    TEST(OrientedBox, ConstructorsFromLengthsAndFromAxisAlignedBoxes)
    {
        const OrientedBox defaultBox;
        // A default box spans −1 to 1 on each axis about the origin, with no turn.
        EXPECT_TRUE(defaultBox.localBox.min.PreciselyEqualTo(Vector3(-1, -1, -1)));
        EXPECT_TRUE(defaultBox.localBox.max.PreciselyEqualTo(Vector3(1, 1, 1)));
        EXPECT_TRUE(defaultBox.center.PreciselyEqualTo(Vector3(0, 0, 0)));
        EXPECT_TRUE(ApproxEqual(defaultBox.rotationInverse, Transformation::Identity(), NO_TOLERANCE));

        OrientedBox box(Vector3(0, 0, 0), 2, 4, 6);
        // Lengths are full sides, stored as half-extents: 2, 4, 6 give ±1, ±2, ±3, and the
        // diagonal is √(4 + 16 + 36) = √56.
        EXPECT_TRUE(box.localBox.min.PreciselyEqualTo(Vector3(-1, -2, -3)));
        EXPECT_TRUE(box.localBox.max.PreciselyEqualTo(Vector3(1, 2, 3)));
        EXPECT_FLOAT_EQ(box.DiagonalLength(), std::sqrt(56.0f));
        // Only the z bounds change: length 10 becomes ±5.
        box.SetZLength(10);
        EXPECT_EQ(box.localBox.min.z, -5.0f);
        EXPECT_EQ(box.localBox.max.z, 5.0f);

        // The center is the midpoint (2, 4, 3.5) and the half-extents are half the side lengths
        // (2, 4, 1).
        const OrientedBox fromAxisAligned(AxisAlignedBox(Vector3(1, 2, 3), Vector3(3, 6, 4)));
        EXPECT_TRUE(fromAxisAligned.center.PreciselyEqualTo(Vector3(2, 4, 3.5f)));
        EXPECT_TRUE(fromAxisAligned.localBox.min.PreciselyEqualTo(Vector3(-1, -2, -0.5f)));
        EXPECT_TRUE(fromAxisAligned.localBox.max.PreciselyEqualTo(Vector3(1, 2, 0.5f)));

        const Transformation turned = Transformation::ZRotation(0.5f);
        box.SetRotationInverse(turned);
        EXPECT_TRUE(ApproxEqual(box.rotationInverse, turned, NO_TOLERANCE));
    }

    TEST(OrientedBox, MaxSplitPlaneFollowsTheLongestSide)
    {
        struct Case
        {
            Vector3 lengths;
            Vector3 normal;
        };
        const std::vector<Case> cases = {
            {Vector3(2, 4, 6), Vector3::ZAxis()}, {Vector3(4, 4, 2), Vector3::XAxis()},
            {Vector3(2, 2, 2), Vector3::XAxis()}, {Vector3(2, 4, 4), Vector3::YAxis()},
            {Vector3(5, 1, 1), Vector3::XAxis()},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Quarn::Testing::Describe(c.lengths));
            const OrientedBox box(Vector3(1, 2, 3), c.lengths.x, c.lengths.y, c.lengths.z);
            // The normal lies along the longest side, ties going to the earlier axis: (4, 4, 2)
            // picks x and (2, 4, 4) picks y; the plane passes through the center.
            const Plane plane = box.MaxSplitPlane();
            EXPECT_TRUE(ApproxEqual(plane.N, c.normal));
            EXPECT_TRUE(ApproxEqual(plane.P, Vector3(1, 2, 3)));
        }
        // A turned box splits along its own axis.
        OrientedBox turned(Vector3(0, 0, 0), 6, 1, 1);
        // The six-long side is local x, and after this turn the normal comes out as world y.
        turned.SetRotationInverse(Transformation::ZRotation(-0.5f * PI));
        EXPECT_TRUE(ApproxEqual(turned.MaxSplitPlane().N, Vector3::YAxis()));
    }

    TEST(OrientedBox, SixAxisPointsGiveAxesInAscendingVariance)
    {
        const std::vector<Vector3> points = {Vector3(3, 0, 0), Vector3(-3, 0, 0), Vector3(0, 2, 0),
                                             Vector3(0, -2, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)};
        // Spreads 3, 2 and 1 along x, y and z give z the least variance, so it becomes axis 0, y
        // axis 1 and x axis 2; the local bounds ±1, ±2, ±3 follow that order.
        const OrientedBox box(points);
        EXPECT_TRUE(ApproxEqual(box.center, Vector3(0, 0, 0)));
        const std::array<Vector3, 3> axes = Axes(box);
        EXPECT_TRUE(ApproxEqual(axes[0], Vector3(0, 0, 1)));
        EXPECT_TRUE(ApproxEqual(axes[1], Vector3(0, 1, 0)));
        EXPECT_TRUE(ApproxEqual(axes[2], Vector3(1, 0, 0)));
        EXPECT_TRUE(ApproxEqual(box.localBox.min, Vector3(-1, -2, -3)));
        EXPECT_TRUE(ApproxEqual(box.localBox.max, Vector3(1, 2, 3)));
    }

    TEST(OrientedBox, NoPointsLeaveTheDefaultBoxAndOnePointIsAZeroSizeBoxThere)
    {
        // An empty cloud keeps the default box.
        const OrientedBox empty(std::vector<Vector3>{});
        EXPECT_TRUE(empty.localBox.min.PreciselyEqualTo(Vector3(-1, -1, -1)));
        EXPECT_TRUE(empty.localBox.max.PreciselyEqualTo(Vector3(1, 1, 1)));
        EXPECT_TRUE(empty.center.PreciselyEqualTo(Vector3(0, 0, 0)));

        // At unit size and at the demo's, far from the origin: the default
        // box about the origin would enclose none of these.
        for (const Vector3& point : {Vector3(4, 5, 6), Vector3(-120, 95.5f, 130)})
        {
            SCOPED_TRACE(Quarn::Testing::Describe(point));
            // One point gives its own position as center, zero extents and no turn.
            const OrientedBox box(std::vector<Vector3>{point});
            EXPECT_TRUE(box.center.PreciselyEqualTo(point));
            EXPECT_TRUE(box.localBox.min.PreciselyEqualTo(Vector3(0, 0, 0)));
            EXPECT_TRUE(box.localBox.max.PreciselyEqualTo(Vector3(0, 0, 0)));
            EXPECT_TRUE(ApproxEqual(box.rotationInverse, Transformation::Identity(), NO_TOLERANCE));
            // A triangle collapsed onto the point touches the zero-size box; one starting 0.01
            // away in x does not.
            EXPECT_FALSE(box.IsOutside(Triangle<Vector3>(point, point, point)));
            EXPECT_TRUE(box.IsOutside(Triangle<Vector3>(point + Vector3(0.01f, 0, 0), point + Vector3(0.02f, 0, 0),
                                                        point + Vector3(0.01f, 0.01f, 0))));
        }
    }

    TEST(OrientedBox, DegenerateCloudsStillGetOrthonormalAxes)
    {
        // Turning and then shifting by (10, −20, 30) moves each cloud off the axes and the origin.
        const Transformation turn = AsTransformation(Transformation::ZRotation(0.4f) * Transformation::XRotation(0.3f));
        const auto turned = [&turn](const std::vector<Vector3>& points) {
            std::vector<Vector3> result;
            for (const Vector3& p : points)
            {
                result.push_back(turn.MultVector(p) + Vector3(10, -20, 30));
            }
            return result;
        };
        std::vector<Vector3> cube;
        for (int corner = 0; corner < 8; ++corner)
        {
            // Bits 4, 2 and 1 of corner pick the sign of x, y and z.
            cube.push_back(Vector3(corner & 4 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 1 ? 1.0f : -1.0f));
        }
        const std::vector<Vector3> flatSquare = {Vector3(-2, -2, 0), Vector3(2, -2, 0), Vector3(2, 2, 0),
                                                 Vector3(-2, 2, 0), Vector3(0, 0, 0)};
        const std::vector<Vector3> line = {Vector3(-3, 0, 0), Vector3(-1, 0, 0), Vector3(2, 0, 0), Vector3(5, 0, 0)};
        struct Case
        {
            const char* name;
            std::vector<Vector3> points;
            float diagonal;
            int flatSides;
        };
        // The diagonals follow from the shapes: side-2 cube √(4 + 4 + 4), side-4 square √(16 +
        // 16), line from −3 to 5 of length 8; flatSides counts the box sides that must shrink to
        // zero.
        const std::vector<Case> cases = {
            {"cube corners", cube, std::sqrt(12.0f), 0},
            {"turned cube corners", turned(cube), std::sqrt(12.0f), 0},
            {"flat square", flatSquare, std::sqrt(32.0f), 1},
            {"turned flat square", turned(flatSquare), std::sqrt(32.0f), 1},
            {"line", line, 8.0f, 2},
            {"turned line", turned(line), 8.0f, 2},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const OrientedBox box(c.points);
            EXPECT_TRUE(IsOrthonormal(Axes(box)));
            // The tolerance is a fixed fraction of the diagonal, so it scales with the cloud.
            EXPECT_TRUE(ContainsAll(box, c.points, 1e-4f * c.diagonal));
            // The axis of zero variance is found, so a flat cloud gives a
            // flat box and a line a box of zero width and height.
            std::array<float, 3> extents{};
            box.localBox.Extents(extents);
            // Sorted ascending, the first flatSides extents are the ones a flat cloud or a line
            // must leave near zero.
            std::sort(extents.begin(), extents.end());
            for (int side = 0; side < c.flatSides; ++side)
            {
                EXPECT_LT(extents[static_cast<std::size_t>(side)], 1e-3f * c.diagonal) << "side " << side;
            }
        }
        // Turning and shifting the line leaves its length, 8, as the box diagonal.
        EXPECT_NEAR(OrientedBox(turned(line)).DiagonalLength(), 8.0f, 1e-3f);
    }

    TEST(OrientedBox, RandomCloudsLieInsideTheirBoxes)
    {
        const unsigned int seed = 31337;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> position(-130.0f, 130.0f);
        // Each trial draws its rotation, centre and points from the one seeded engine, so a
        // failure is reproduced from the seed and trial number.
        for (int trial = 0; trial < 300; ++trial)
        {
            // Sizes from unit to the demo's solids; flat and nearly collinear
            // clouds squash two of the three spreads.
            const float size = trial % 2 == 0 ? 1.0f : 15.0f;
            const int shape = trial % 3;
            const Vector3 spread = shape == 0 ? Vector3(1, 0.7f, 0.4f)
                                   : shape == 1 ? Vector3(1, 0.8f, 0.0f)
                                                : Vector3(1, 1e-3f, 1e-3f);
            const Transformation rotation = RandomRotation(engine);
            const Vector3 centre = DrawVector3(engine, position);
            const Vector3 offset = trial % 4 < 2 ? Vector3(0, 0, 0) : centre;
            std::vector<Vector3> points;
            // 3 to 42 points, cycling with the trial number.
            const int count = 3 + trial % 40;
            for (int i = 0; i < count; ++i)
            {
                const Vector3 u = DrawVector3(engine, unit);
                const Vector3 local(u.x * spread.x * size, u.y * spread.y * size, u.z * spread.z * size);
                points.push_back(rotation.MultVector(local) + offset);
            }
            SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
            const OrientedBox box(points);
            EXPECT_TRUE(IsOrthonormal(Axes(box)));
            // Axes must stay orthonormal and every point inside for each spread, the nearly
            // collinear one included.
            EXPECT_TRUE(ContainsAll(box, points, 1e-4f * box.DiagonalLength()));
        }
    }

    TEST(OrientedBox, TouchingUnitBoxesUnderDoubledRadii)
    {
        const OrientedBox a(Vector3(0, 0, 0), 1, 1, 1);
        // Intersects uses the full side lengths as radii, so unit boxes on one axis touch at
        // distance 2: 1.9 overlaps and 2.1 does not.
        EXPECT_TRUE(a.Intersects(OrientedBox(Vector3(1.9f, 0, 0), 1, 1, 1)));
        EXPECT_FALSE(a.Intersects(OrientedBox(Vector3(2.1f, 0, 0), 1, 1, 1)));
        EXPECT_FALSE(a.Intersects(OrientedBox(Vector3(0, 0, -2.1f), 1, 1, 1)));
        // Parallel edges give zero cross products, which separate nothing.
        EXPECT_TRUE(a.Intersects(OrientedBox(Vector3(1.5f, 1.5f, 1.5f), 1, 1, 1)));
    }

    /// Separation of the boxes with radii doubled (the full side lengths
    /// about center): the largest gap between the projections of their
    /// corners on any of the 15 axes, negative when every axis overlaps.
    double BruteForceGap(const OrientedBox& a, const OrientedBox& b)
    {
        const auto corners = [](const OrientedBox& box) {
            const std::array<Vector3, 3> axes = Axes(box);
            std::array<float, 3> lengths{};
            box.localBox.Extents(lengths);
            std::vector<std::array<double, 3>> result;
            for (int corner = 0; corner < 8; ++corner)
            {
                std::array<double, 3> p = {box.center.x, box.center.y, box.center.z};
                for (int i = 0; i < 3; ++i)
                {
                    // Bit i of corner chooses the sign along axis i; sums are taken in double so
                    // the reference carries less rounding than the float code it checks.
                    const double sign = (corner >> i) & 1 ? 1.0 : -1.0;
                    p[0] += sign * lengths[static_cast<std::size_t>(i)] * axes[static_cast<std::size_t>(i)].x;
                    p[1] += sign * lengths[static_cast<std::size_t>(i)] * axes[static_cast<std::size_t>(i)].y;
                    p[2] += sign * lengths[static_cast<std::size_t>(i)] * axes[static_cast<std::size_t>(i)].z;
                }
                result.push_back(p);
            }
            return result;
        };
        const std::array<Vector3, 3> axesA = Axes(a);
        const std::array<Vector3, 3> axesB = Axes(b);
        std::vector<std::array<double, 3>> candidates;
        for (const std::array<Vector3, 3>* axes : {&axesA, &axesB})
        {
            for (const Vector3& axis : *axes)
            {
                candidates.push_back({axis.x, axis.y, axis.z});
            }
        }
        // The edge axes are the nine cross products of one box's axes with the other's; nearly
        // parallel pairs give a length below 1e-6 and are skipped, having no direction to
        // normalise.
        for (const Vector3& u : axesA)
        {
            for (const Vector3& v : axesB)
            {
                const std::array<double, 3> cross = {double(u.y) * v.z - double(u.z) * v.y,
                                                     double(u.z) * v.x - double(u.x) * v.z,
                                                     double(u.x) * v.y - double(u.y) * v.x};
                const double length = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
                if (length > 1e-6)
                {
                    candidates.push_back({cross[0] / length, cross[1] / length, cross[2] / length});
                }
            }
        }
        const auto cornersA = corners(a);
        const auto cornersB = corners(b);
        // Starting from −1e300, the gap ends as the largest separation over all candidates.
        double gap = -1e300;
        for (const auto& axis : candidates)
        {
            const auto interval = [&axis](const std::vector<std::array<double, 3>>& points) {
                double low = 1e300;
                double high = -1e300;
                for (const auto& p : points)
                {
                    const double s = p[0] * axis[0] + p[1] * axis[1] + p[2] * axis[2];
                    low = std::min(low, s);
                    high = std::max(high, s);
                }
                return std::array<double, 2>{low, high};
            };
            const auto ia = interval(cornersA);
            const auto ib = interval(cornersB);
            // On one axis the boxes are apart by the larger of b above a and a above b, negative
            // when the intervals overlap: [0, 2] and [3, 5] give max(1, −5) = 1.
            gap = std::max(gap, std::max(ib[0] - ia[1], ia[0] - ib[1]));
        }
        return gap;
    }

    TEST(OrientedBox, SeparatingAxisTestAgreesWithCornerProjections)
    {
        const unsigned int seed = 4242;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> length(0.2f, 1.0f);
        int intersecting = 0;
        int separated = 0;
        for (int trial = 0; trial < 2000; ++trial)
        {
            const float scale = trial % 2 == 0 ? 1.0f : 15.0f;
            // The boxes start default and are replaced by ones built from drawn centres and
            // lengths.
            std::array<OrientedBox, 2> boxes;
            for (OrientedBox& box : boxes)
            {
                // Centres within ±2·scale and sides from 0.2 to 1 times scale make both outcomes
                // common.
                const Vector3 centre = DrawVector3(engine, unit) * 2.0f * scale;
                const Vector3 lengths = DrawVector3(engine, length) * scale;
                box = OrientedBox(centre, lengths.x, lengths.y, lengths.z);
                box.SetRotationInverse(RandomRotation(engine));
            }
            const double gap = BruteForceGap(boxes[0], boxes[1]);
            // Near-touching pairs are skipped, since within 1e-3 of scale the float test and the
            // double reference may round to different answers.
            if (std::abs(gap) < 1e-3 * scale)
            {
                continue;
            }
            const bool expected = gap < 0.0;
            (expected ? intersecting : separated) += 1;
            EXPECT_EQ(boxes[0].Intersects(boxes[1]), expected) << "seed " << seed << ", trial " << trial
                                                                << ", gap " << gap;
        }
        // More than 200 of each outcome shows both answers were exercised.
        EXPECT_GT(intersecting, 200);
        EXPECT_GT(separated, 200);
    }

    TEST(OrientedBox, TrianglesOutsideAndAcross)
    {
        OrientedBox box(Vector3(10, 0, 0), 2, 2, 2);
        // A side-2 box at (10, 0, 0) turned by 45° about z, so its face normals lie along the
        // diagonals of the xy plane.
        box.SetRotationInverse(Transformation::ZRotation(0.25f * PI));
        const Triangle<Vector3> far(Vector3(50, 50, 50), Vector3(51, 50, 50), Vector3(50, 51, 50));
        const Triangle<Vector3> across(Vector3(8, -1, 0), Vector3(12, -1, 0), Vector3(10, 2, 0));
        EXPECT_TRUE(box.IsOutside(far));
        EXPECT_FALSE(box.Intersects(far));
        EXPECT_FALSE(box.IsOutside(across));
        EXPECT_TRUE(box.Intersects(across));
        // Beyond the turned box's face but inside its axis-aligned hull.
        const float d = 1.2f;
        // With 0.7071 for cos 45°, the third corner sits 1.2 along a diagonal face normal, past
        // the face at 1, and the other two step 1 further in x or y; the axis-aligned hull reaches
        // about 1.414 in x and y, so the third corner lies inside it.
        const Triangle<Vector3> beyondFace(Vector3(10 + d * 0.7071f + 1, d * 0.7071f, -1),
                                           Vector3(10 + d * 0.7071f, d * 0.7071f + 1, -1),
                                           Vector3(10 + d * 0.7071f, d * 0.7071f, 1));
        EXPECT_TRUE(box.IsOutside(beyondFace));
    }

    TEST(OrientedBox, PlacedSpheresMeetTheBoxInItsOwnFrame)
    {
        OrientedBox box(Vector3(0, 0, 0), 2, 2, 2);
        box.SetRotationInverse(Transformation::ZRotation(0.25f * PI));
        // The box's corner along world x is at sqrt(2).
        const Moveable placement = Placement(Vector3(2, 0, 0), Transformation::Identity(), 2.0f);
        // Scaling by 2 and moving by 2 puts a radius-0.32 sphere at x = 2 with radius 0.64,
        // reaching 1.36, inside the corner at 1.414; 0.28 gives 0.56 and stops at 1.44.
        EXPECT_TRUE(box.Intersects(Sphere(Vector3(0, 0, 0), 0.32f), placement));
        EXPECT_FALSE(box.Intersects(Sphere(Vector3(0, 0, 0), 0.28f), placement));
        // This center maps to x = 1.2, inside the box, so even a tiny radius meets it.
        EXPECT_TRUE(box.Intersects(Sphere(Vector3(-0.4f, 0, 0), 0.01f), placement));
    }

    TEST(OrientedBox, TransformByMovesTurnsAndScales)
    {
        OrientedBox box(Vector3(0, 0, 0), 2, 4, 6);
        // A quarter turn about z, doubled size and a shift of 5 in x.
        box.TransformBy(Placement(Vector3(5, 0, 0), Transformation::ZRotation(0.5f * PI), 2.0f));
        EXPECT_TRUE(ApproxEqual(box.center, Vector3(5, 0, 0)));
        // Doubling the size takes the half-extents from ±1, ±2, ±3 to ±2, ±4, ±6, and axis 0 turns
        // from x to y.
        EXPECT_TRUE(ApproxEqual(box.localBox.min, Vector3(-2, -4, -6)));
        EXPECT_TRUE(ApproxEqual(box.localBox.max, Vector3(2, 4, 6)));
        EXPECT_TRUE(ApproxEqual(Axes(box)[0], Vector3::YAxis()));
    }

    TEST(OrientedBox, TransformByAgreesWithTransformedCorners)
    {
        const unsigned int seed = 777;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scaleDistribution(0.5f, 3.0f);
        for (int trial = 0; trial < 100; ++trial)
        {
            std::vector<Vector3> points;
            for (int i = 0; i < 12; ++i)
            {
                const Vector3 u = DrawVector3(engine, unit);
                points.push_back(Vector3(u.x * 5.0f, u.y * 3.0f, u.z));
            }
            // A cloud of spreads 5, 3 and 1 gives a fitted, possibly turned box, placed by a
            // random shift up to 130 per axis, a random rotation and a scale from 0.5 to 3.
            const OrientedBox box(points);
            const Vector3 translation = DrawVector3(engine, unit) * 130.0f;
            const float scale = scaleDistribution(engine);
            const Moveable placement = Placement(translation, RandomRotation(engine), scale);
            OrientedBox placed = box;
            placed.TransformBy(placement);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
            // rotationInverse is orthonormal, so its transpose carries local directions back to
            // world ones.
            const Transformation toWorld = AsTransformation(box.rotationInverse.TransposedMatrix());
            const Transformation placedToWorld = AsTransformation(placed.rotationInverse.TransposedMatrix());
            for (int corner = 0; corner < 8; ++corner)
            {
                const Vector3 local(corner & 4 ? box.localBox.max.x : box.localBox.min.x,
                                    corner & 2 ? box.localBox.max.y : box.localBox.min.y,
                                    corner & 1 ? box.localBox.max.z : box.localBox.min.z);
                // The expected corner goes to world through the unplaced box and then through the
                // placement's model transformation; the actual one is built from the placed box
                // with the local corner scaled.
                const Vector3 expected =
                    placement.CurrentModelTransformation().MultVertex(box.center + toWorld.MultVector(local));
                const Vector3 actual = placed.center + placedToWorld.MultVector(local * scale);
                // The tolerance grows with the largest shift and with the scaled size.
                EXPECT_LT(expected.distanceTo(actual), 1e-5f * (130.0f + 10.0f * scale)) << "corner " << corner;
            }
        }
    }

    TEST(OrientedBox, PlacedPairTestsMoveCopiesOnly)
    {
        const OrientedBox a(Vector3(0, 0, 0), 1, 1, 1);
        const OrientedBox b(Vector3(0, 0, 0), 1, 1, 1);
        const Moveable here = Placement(Vector3(0, 0, 0), Transformation::Identity(), 1.0f);
        const Moveable near = Placement(Vector3(1.9f, 0, 0), Transformation::ZRotation(0.1f), 1.0f);
        const Moveable far = Placement(Vector3(0, 40, 0), Transformation::Identity(), 1.0f);
        // near puts the placed b at x = 1.9, within the doubled radii of a, and far puts it 40 up
        // in y.
        EXPECT_TRUE(a.Intersects(b, near));
        EXPECT_FALSE(a.Intersects(b, far));
        // Moving both boxes by the same placement keeps them overlapping; moving only b away
        // separates them.
        EXPECT_TRUE(a.Intersects(far, b, far));
        EXPECT_FALSE(a.Intersects(here, b, far));
        // b still sits at the origin after the placed tests.
        EXPECT_TRUE(b.center.PreciselyEqualTo(Vector3(0, 0, 0)));

        const AxisAlignedBox axisAligned(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
        // The axis-aligned box of side 1 is placed the same way as b.
        EXPECT_TRUE(a.Intersects(axisAligned, near));
        EXPECT_FALSE(a.Intersects(axisAligned, far));
    }
}
