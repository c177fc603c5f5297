/*
 * Tests ContactManifoldCollector, which takes contacts through AddContact and reduces them to one
 * ContactManifold holding a normal, a depth and a few points. The first tests hand it synthetic
 * contacts whose point vectors live in the test's own scope. The later tests feed it from
 * FindMeshContacts, first for cube-in-cube placements and then for random cube and sphere poses,
 * and compare it against the full MeshContactList that the same query returns. Double-precision
 * helpers measure how far each reported point lies from the placed triangle meshes, with a slack
 * that grows with float rounding far from the origin. Collectors, lists and query contexts are
 * reused across iterations and cleared before each query.
 */
#include "Quarn/Collision/ContactManifold.h"

#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include "tests/Support/AllocationCounter.h"
#include "tests/Support/Approx.h"
#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::Describe;
using Quarn::Testing::DrawVector3;
using Quarn::Testing::TriangleList;

namespace
{
    // Shared slack for depths, manifold depths and areas; PointTolerance builds on it for
    // positions.
    const float TOLERANCE = FLOAT_BASE_TOLERANCE;

    /// Radians, accurate for small angles too (unlike the arc cosine).
    float AngleBetween(const Vector3& a, const Vector3& b)
    {
        // The cross norm scales as |a||b|sin and the dot as |a||b|cos, so the lengths cancel and
        // the inputs need not be unit; the result lies in [0, π]. For example, (1,0,0) and (0,2,0)
        // give atan2(2, 0) = π/2.
        return std::atan2(a.cross(b).norm(), a.dot(b));
    }

    ::testing::AssertionResult IsUnitAndFinite(const Vector3& normal)
    {
        // Needs every component finite and a length within 1e-6 of one, which is tighter than
        // TOLERANCE.
        if (std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z) &&
            std::abs(normal.norm() - 1.0f) <= 1e-6f)
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << Describe(normal) << " is not a finite unit vector";
    }

    /// The distance from a point to a triangle, in double precision
    /// (Ericson, Real-Time Collision Detection, 5.1.5, closest point on a
    /// triangle, by the point's Voronoi region).
    double PointTriangleDistance(const Vector3& point, const Triangle<Vector3>& triangle)
    {
        // Every step below runs in doubles, so the reference distance adds no float rounding of
        // its own on top of the points being checked.
        struct D
        {
            double x, y, z;
        };
        const auto toD = [](const Vector3& v) { return D{v.x, v.y, v.z}; };
        const auto sub = [](const D& a, const D& b) { return D{a.x - b.x, a.y - b.y, a.z - b.z}; };
        const auto dot = [](const D& a, const D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        const auto length = [&](const D& a) { return std::sqrt(dot(a, a)); };
        const D p = toD(point);
        const D a = toD(triangle[0]);
        const D b = toD(triangle[1]);
        const D c = toD(triangle[2]);
        const D ab = sub(b, a);
        const D ac = sub(c, a);
        const D ap = sub(p, a);
        // Distance from p to the point at parameter t along edge, measured from from; the edge
        // regions below use it once they have found their t.
        const auto along = [&](const D& from, const D& edge, const double t) {
            return length(sub(p, D{from.x + t * edge.x, from.y + t * edge.y, from.z + t * edge.z}));
        };
        // Vertex A region: p lies behind A along both edges. For example, with p = (0,0,1) over
        // the triangle (0,0,0),(1,0,0),(0,1,0), d1 = d2 = 0, so the result is |ap| = 1.
        const double d1 = dot(ab, ap);
        const double d2 = dot(ac, ap);
        if (d1 <= 0.0 && d2 <= 0.0)
        {
            return length(ap);
        }
        const D bp = sub(p, b);
        // Vertex B region: p lies past B along ab and no farther along ac than along ab.
        const double d3 = dot(ab, bp);
        const double d4 = dot(ac, bp);
        if (d3 >= 0.0 && d4 <= d3)
        {
            return length(bp);
        }
        // vc is the barycentric weight test for edge AB; when it fails, the nearest point lies on
        // AB at t = d1 / (d1 − d3), which falls in [0, 1] under these sign conditions.
        const double vc = d1 * d4 - d3 * d2;
        if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        {
            return along(a, ab, d1 / (d1 - d3));
        }
        const D cp = sub(p, c);
        const double d5 = dot(ab, cp);
        const double d6 = dot(ac, cp);
        // Vertex C region, mirroring B's test with the roles of the two edges swapped.
        if (d6 >= 0.0 && d5 <= d6)
        {
            return length(cp);
        }
        // Edge AC region, with t = d2 / (d2 − d6) taken along ac.
        const double vb = d5 * d2 - d1 * d6;
        if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        {
            return along(a, ac, d2 / (d2 - d6));
        }
        // Edge BC region; t runs from b toward c.
        const double va = d3 * d6 - d5 * d4;
        if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        {
            return along(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        }
        // Otherwise p projects inside the triangle; v and w are its barycentric weights on ab and
        // ac, and the distance is measured to a + v·ab + w·ac.
        const double denominator = 1.0 / (va + vb + vc);
        const double v = vb * denominator;
        const double w = vc * denominator;
        return length(sub(ap, D{v * ab.x + w * ac.x, v * ab.y + w * ac.y, v * ab.z + w * ac.z}));
    }

    double PointMeshDistance(const Vector3& point, const TriangleList& worldTriangles)
    {
        // An empty list leaves infinity, so any check against it fails.
        double least = std::numeric_limits<double>::infinity();
        for (const Triangle<Vector3>& triangle : worldTriangles)
        {
            least = std::min(least, PointTriangleDistance(point, triangle));
        }
        return least;
    }

    /// A reported point can be no nearer than the rounding of its own float
    /// coordinates allows (a few millionths far out in the demo's box).
    double PointTolerance(const Vector3& point)
    {
        // The slack adds one float step at the largest coordinate, taken on each of the three
        // axes. For example, a largest coordinate of 100 has a step of 2^-17 ≈ 7.6e-6, which adds
        // about 1.3e-5 to TOLERANCE.
        const float largest = std::max({std::abs(point.x), std::abs(point.y), std::abs(point.z)});
        return static_cast<double>(TOLERANCE) +
               std::sqrt(3.0) * static_cast<double>(std::nextafter(largest, INFINITY) - largest);
    }

    /// The area of a convex polygon seen along normal, its corners in order.
    float AreaAcross(const ContactManifold& manifold)
    {
        // A fan from point 0 sums twice each triangle's area as cross products; projecting the sum
        // on the normal leaves the signed area, so the corners must run in order around the
        // polygon. For example, a 2×2 square in z gives 4z + 4z, hence area 4. Fewer than three
        // points give 0.
        Vector3 twiceArea = Vector3::ZeroVector();
        for (std::size_t index = 1; index + 1 < manifold.pointCount; ++index)
        {
            twiceArea += (manifold.points[index] - manifold.points[0]).cross(manifold.points[index + 1] -
                                                                              manifold.points[0]);
        }
        return 0.5f * std::abs(twiceArea.dot(manifold.normal));
    }

    MeshContact SyntheticContact(const std::vector<Vector3>& points, const Vector3& normal, const float depth)
    {
        // The type follows the count: one point gives Point, two give LineSegment, and any other
        // count, zero included, gives Polygon.
        MeshContact contact;
        contact.type = points.size() == 1   ? IntersectionType::Point
                       : points.size() == 2 ? IntersectionType::LineSegment
                                            : IntersectionType::Polygon;
        // The contact keeps the vector's address, so the vector must outlive every use of the
        // contact.
        contact.points = &points;
        contact.normal = normal;
        contact.depth = depth;
        return contact;
    }

    // --- The reduction on contacts handed to it directly. ---

    TEST(ContactManifold, NothingDeliveredGivesAnEmptyManifold)
    {
        // A collector that received nothing must report zero points, zero depth and a zero normal.
        const ContactManifold manifold = ContactManifoldCollector().Manifold();
        EXPECT_EQ(manifold.pointCount, 0u);
        EXPECT_EQ(manifold.depth, 0.0f);
        EXPECT_EQ(manifold.normal, Vector3::ZeroVector());
    }

    TEST(ContactManifold, ReductionRules)
    {
        const Vector3 up(0.0f, 0.0f, 1.0f);
        // 30 degrees from up, about x.
        const Vector3 tilted(0.0f, -0.5f, 0.866025404f);
        // A 5×5 grid over [0,4]²; its z bow peaks at 0.04 at x = 2, so the grid is not exactly
        // planar.
        std::vector<Vector3> grid;
        for (int i = 0; i <= 4; ++i)
        {
            for (int j = 0; j <= 4; ++j)
            {
                const float x = static_cast<float>(i);
                const float y = static_cast<float>(j);
                // Slightly bowed, as points of a real contact are.
                grid.emplace_back(x, y, 0.01f * x * (4.0f - x));
            }
        }
        const std::vector<Vector3> interior = {Vector3(2.0f, 2.0f, 0.0f)};
        const std::vector<Vector3> farAway = {Vector3(40.0f, -30.0f, 5.0f), Vector3(41.0f, -30.0f, 5.0f)};
        const std::vector<Vector3> line = {Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 0.0f),
                                           Vector3(3.0f, 3.0f, 0.0f), Vector3(2.0f, 2.0f, 0.0f)};
        const std::vector<Vector3> hairs = {Vector3(1.0f, 1.0f, 1.0f), Vector3(1.0f, 1.00005f, 1.0f)};
        const std::vector<Vector3> corners = {Vector3(0.0f, 0.0f, 0.0f), Vector3(4.0f, 0.0f, 0.0f),
                                              Vector3(4.0f, 4.0f, 0.0f), Vector3(0.0f, 4.0f, 0.0f)};
        struct Delivered
        {
            const std::vector<Vector3>* points;
            Vector3 normal;
            float depth;
        };
        // In each case the first listed point is the one expected first, and the rest are the
        // allowed candidates for the other slots.
        const struct
        {
            std::string name;
            std::vector<Delivered> contacts;
            Vector3 normal;
            float depth;
            /// The points expected, in any order around the quadrilateral.
            std::vector<Vector3> points;
        } cases[] = {
            {"a grid with a deeper point inside: that point, and three corners",
             {{&grid, up, 0.1f}, {&interior, up, 0.2f}},
             up,
             0.2f,
             {Vector3(2.0f, 2.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(4.0f, 4.0f, 0.0f), Vector3(0.0f, 4.0f, 0.0f),
              Vector3(4.0f, 0.0f, 0.0f)}},
            {"the deepest normal wins; contacts turned beyond the angle are left out",
             {{&grid, up, 0.1f}, {&farAway, tilted, 0.3f}},
             tilted,
             0.3f,
             {farAway[0], farAway[1]}},
            {"the shallower contacts within the angle join the deepest",
             {{&corners, up, 0.1f}, {&interior, Vector3(0.0f, 0.0349f, 0.99939f), 0.2f}},
             Vector3(0.0f, 0.0349f, 0.99939f),
             0.2f,
             {interior[0], corners[0], corners[1], corners[2], corners[3]}},
            {"equally deep: the first delivered gives the normal",
             {{&corners, up, 0.1f}, {&farAway, tilted, 0.1f}},
             up,
             0.1f,
             corners},
            {"points on a line give its ends", {{&line, up, 0.0f}}, up, 0.0f, {line[0], line[2]}},
            {"points closer than the tolerance give one", {{&hairs, up, 0.0f}}, up, 0.0f, {hairs[0]}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            ContactManifoldCollector collector;
            for (const Delivered& delivered : c.contacts)
            {
                // Every synthetic contact is expected to be accepted, including those later left
                // out of the manifold for their normal.
                EXPECT_TRUE(collector.AddContact(SyntheticContact(*delivered.points, delivered.normal, delivered.depth)));
            }
            // The count covers every accepted contact, not only those that reach the manifold.
            EXPECT_EQ(collector.ContactCount(), c.contacts.size());
            const ContactManifold manifold = collector.Manifold();
            EXPECT_EQ(manifold.normal, c.normal);
            EXPECT_EQ(manifold.depth, c.depth);
            // The first point is the deepest.
            const std::size_t wanted = std::min<std::size_t>(c.points.size(), ContactManifold::MAX_POINTS);
            ASSERT_EQ(manifold.pointCount, wanted);
            EXPECT_EQ(manifold.points[0], c.points[0]);
            for (std::size_t index = 0; index < manifold.pointCount; ++index)
            {
                EXPECT_NE(std::find(c.points.begin(), c.points.end(), manifold.points[index]), c.points.end())
                    << Describe(manifold.points[index]) << " is not expected";
            }
        }
    }

    TEST(ContactManifold, FourPointsSpanTheLargestQuadrilateral)
    {
        // Points on a circle of radius 2, delivered in a scrambled order, the
        // deepest at angle 0: the largest quadrilateral with it as a corner
        // is the square, area 8.
        std::vector<std::vector<Vector3>> singles;
        // The 36 points sit 10 degrees apart, so the square's corners at 0, 90, 180 and 270
        // degrees are among them.
        const int count = 36;
        for (int step = 0; step < count; ++step)
        {
            // Because 7 and 36 share no factor, step·7 mod 36 visits every index exactly once,
            // only out of order.
            const int scrambled = (step * 7) % count;
            const float angle = 2.0f * PI * static_cast<float>(scrambled) / static_cast<float>(count);
            singles.push_back({Vector3(2.0f * std::cos(angle), 2.0f * std::sin(angle), 0.0f)});
        }
        ContactManifoldCollector collector;
        for (const std::vector<Vector3>& single : singles)
        {
            // Only angle 0 passes, since its nearest neighbours have x = 2cos(10°) ≈ 1.97.
            const bool deepest = single[0].x > 1.99f;
            EXPECT_TRUE(collector.AddContact(SyntheticContact(single, Vector3(0.0f, 0.0f, 1.0f), deepest ? 0.5f : 0.1f)));
        }
        const ContactManifold manifold = collector.Manifold();
        ASSERT_EQ(manifold.pointCount, 4u);
        EXPECT_TRUE(Testing::ApproxEqual(manifold.points[0], Vector3(2.0f, 0.0f, 0.0f)));
        // The square inscribed in a radius-2 circle has a diagonal of 4, hence an area of 4²/2 =
        // 8.
        EXPECT_NEAR(AreaAcross(manifold), 8.0f, 1e-4f);
        EXPECT_EQ(manifold.depths[0], 0.5f);
        for (std::size_t index = 1; index < 4; ++index)
        {
            EXPECT_EQ(manifold.depths[index], 0.1f);
        }
    }

    // --- Against the mesh query. ---

    MeshShape CubeShape()
    {
        // The same cube triangles that the tests place in world space, so distances are measured
        // against the shape that was queried.
        return MeshShape(Testing::CubeTriangles());
    }

    struct SinkCase
    {
        std::string name;
        /// Rotation angles of both cubes (radians about x, y and z).
        Vector3 turn;
        /// In the cubes' frame: the face of the big cube the small one
        /// sinks into, and where on that face it sinks, per unit of size.
        Vector3 axis;
        Vector3 sideways;
    };

    /// A small cube (edge 1) sinks into a face of a big one (edge 3) by a
    /// depth, off centre so that it meets a single triangle of that face,
    /// away from the triangle's edges by more than the depth; at the demo's
    /// size everything is five times larger and placed far out in the box.
    struct SinkPlacement
    {
        Transformation big;
        Transformation small;
        // The turned face direction, pointing from the big cube toward the small one.
        Vector3 normal;
        float smallEdge;
    };

    SinkPlacement PlaceSink(const SinkCase& c, const float scale, const Vector3& centre, const float depth)
    {
        const float bigEdge = 3.0f * scale;
        const float smallEdge = 1.0f * scale;
        Transformation turn = Transformation::Identity();
        turn.RotateBy(c.turn);
        // Along the axis the small cube's centre sits at half of each edge minus the depth, so the
        // faces overlap by that depth. For example, at scale 1 and depth 0.1 it sits at 1.5 + 0.5
        // − 0.1 = 1.9, so it spans 1.4 to 2.4 against the face at 1.5. Sideways, 0.75 per unit
        // moves it off centre within the face.
        const Vector3 offset = c.axis * (0.5f * bigEdge + 0.5f * smallEdge - depth) + c.sideways * (0.75f * scale);
        Transformation big = Transformation::Translation(centre);
        big.RotateBy(c.turn);
        big.ScaleBy(Vector3(bigEdge, bigEdge, bigEdge));
        // The offset is turned with the same rotation as both cubes, so every case keeps the same
        // relative geometry in the turned frame.
        Transformation small = Transformation::Translation(centre + turn.MultVector(offset));
        small.RotateBy(c.turn);
        small.ScaleBy(Vector3(smallEdge, smallEdge, smallEdge));
        return {big, small, turn.MultVector(c.axis).normVector(), smallEdge};
    }

    std::vector<SinkCase> SinkCases()
    {
        const Vector3 x(1.0f, 0.0f, 0.0f);
        const Vector3 y(0.0f, 1.0f, 0.0f);
        const Vector3 z(0.0f, 0.0f, 1.0f);
        const Vector3 none = Vector3::ZeroVector();
        // Rotation angles for the turned cases; they are used only as given.
        const Vector3 diagonal(0.6f, -0.4f, 0.9f);
        // Each face of the cube is split along one diagonal; sideways runs
        // along the other, toward the right-angled corner of one triangle.
        return {{"+x", none, x, y + z},           {"-x", none, -x, y - z},           {"+y", none, y, x + z},
                {"-y", none, -y, x - z},          {"+z", none, z, x - y},            {"-z", none, -z, x + y},
                {"turned, +x", diagonal, x, y + z}, {"turned, -z", diagonal, -z, x + y}};
    }

    struct Size
    {
        std::string name;
        float scale;
        Vector3 centre;
    };

    // The demo size puts the solids far from the origin, where the float step is larger and
    // PointTolerance grows.
    const Size SIZES[] = {{"unit size", 1.0f, Vector3::ZeroVector()},
                          {"demo size", 5.0f, Vector3(104.0f, -87.0f, 61.0f)}};

    TEST(ContactManifold, CubeSinkingIntoACubeFace)
    {
        // The context, collector and list are built once and cleared before each query, across all
        // 64 runs (2 sizes × 2 depths × 8 faces × 2 orders).
        const MeshShape cube = CubeShape();
        const TriangleList cubeTriangles = Testing::CubeTriangles();
        MeshQueryContext context;
        ContactManifoldCollector collector;
        MeshContactList contacts;
        for (const Size& size : SIZES)
        {
            for (const float unitDepth : {0.0f, 0.1f})
            {
                const float depth = unitDepth * size.scale;
                for (const SinkCase& c : SinkCases())
                {
                    for (const bool bigFirst : {true, false})
                    {
                        SCOPED_TRACE(size.name + ", depth " + Describe(depth) + ", " + c.name +
                                     (bigFirst ? ", big cube first" : ", small cube first"));
                        const SinkPlacement placed = PlaceSink(c, size.scale, size.centre, depth);
                        const Transformation& first = bigFirst ? placed.big : placed.small;
                        const Transformation& second = bigFirst ? placed.small : placed.big;
                        // Swapping the order flips the expected normal, which points from the
                        // first shape toward the second.
                        const Vector3 expectedNormal = bigFirst ? placed.normal : -placed.normal;

                        contacts.Clear();
                        // At depth 0 the faces only touch, and even so at least one contact is
                        // expected.
                        ASSERT_GT(FindMeshContacts(cube, first, cube, second, context, contacts), 0u);
                        for (const StoredMeshContact& contact : contacts.Contacts())
                        {
                            EXPECT_TRUE(IsUnitAndFinite(contact.normal));
                            // No pair of triangles is deeper than the solids.
                            EXPECT_GE(contact.depth, 0.0f);
                            EXPECT_LE(contact.depth, depth + TOLERANCE);
                        }

                        // The collector overload of the same query is expected to receive as many
                        // contacts as the list holds.
                        collector.Clear();
                        FindMeshContacts(cube, first, cube, second, context, collector);
                        EXPECT_EQ(collector.ContactCount(), contacts.Contacts().size());
                        const ContactManifold manifold = collector.Manifold();
                        EXPECT_TRUE(IsUnitAndFinite(manifold.normal));
                        EXPECT_LE(AngleBetween(manifold.normal, expectedNormal), 1e-4f)
                            << Describe(manifold.normal) << " against " << Describe(expectedNormal);
                        // The manifold's depth should match the sink depth, not some deeper value
                        // from a single triangle pair.
                        EXPECT_NEAR(manifold.depth, depth, TOLERANCE);
                        // The small cube's outline on the face: a square.
                        ASSERT_EQ(manifold.pointCount, 4u);
                        // The allowed area error grows with the edge: 4·TOLERANCE·edge.
                        EXPECT_NEAR(AreaAcross(manifold), placed.smallEdge * placed.smallEdge,
                                    4.0f * TOLERANCE * placed.smallEdge);
                        const TriangleList firstWorld = Testing::Placed(cubeTriangles, first);
                        const TriangleList secondWorld = Testing::Placed(cubeTriangles, second);
                        for (std::size_t index = 0; index < manifold.pointCount; ++index)
                        {
                            const Vector3& point = manifold.points[index];
                            // Each manifold point must lie on both placed meshes, within float
                            // rounding.
                            EXPECT_LE(PointMeshDistance(point, firstWorld), PointTolerance(point)) << Describe(point);
                            EXPECT_LE(PointMeshDistance(point, secondWorld), PointTolerance(point)) << Describe(point);
                        }
                    }
                }
            }
        }
    }

    // Seeded random poses of a cube and a sphere mesh, of the demo's sizes
    // and in its box, overlapping by up to a fifth of the smaller: the
    // manifold against every contact the query finds.
    TEST(ContactManifold, AgreesWithAllContactsAtRandomPoses)
    {
        const TriangleList cubeTriangles = Testing::CubeTriangles();
        const TriangleList sphereTriangles = Testing::SphereTriangles(2);
        const MeshShape cube(cubeTriangles);
        const MeshShape sphere(sphereTriangles);
        // A fixed seed keeps the 100 poses the same from run to run, and the trace records it for
        // failures.
        const unsigned seed = 1217u;
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> scaleDistribution(5.0f, 15.0f);
        std::uniform_real_distribution<float> angleDistribution(-PI, PI);
        std::uniform_real_distribution<float> positionDistribution(-110.0f, 110.0f);
        std::normal_distribution<float> directionDistribution(0.0f, 1.0f);
        std::uniform_real_distribution<float> overlapDistribution(0.0f, 0.2f);
        MeshQueryContext context;
        MeshContactList contacts;
        ContactManifoldCollector collector;
        std::size_t posesInContact = 0;
        for (int pose = 0; pose < 100; ++pose)
        {
            SCOPED_TRACE("pose " + std::to_string(pose));
            const float cubeScale = scaleDistribution(engine);
            const float sphereScale = scaleDistribution(engine);
            const Vector3 cubeTurn = DrawVector3(engine, angleDistribution);
            const Vector3 cubeCentre = DrawVector3(engine, positionDistribution);
            const Vector3 direction = DrawVector3(engine, directionDistribution).normVector();
            // The overlap is drawn as up to a fifth of the smaller scale. For example, scales 10
            // and 8 with a draw of 0.1 give an overlap of 0.8 and a reach of 6 + 8 − 0.8 = 13.2.
            const float overlap = overlapDistribution(engine) * std::min(cubeScale, sphereScale);
            // Between the cube's inner and outer radius, so that most poses
            // touch, some only at a corner.
            const float reach = 0.6f * cubeScale + sphereScale - overlap;
            Transformation cubePlacement = Transformation::Translation(cubeCentre);
            cubePlacement.RotateBy(cubeTurn);
            cubePlacement.ScaleBy(Vector3(cubeScale, cubeScale, cubeScale));
            Transformation spherePlacement = Transformation::Translation(cubeCentre + direction * reach);
            spherePlacement.ScaleBy(Vector3(sphereScale, sphereScale, sphereScale));

            contacts.Clear();
            // Poses with no contact are skipped and do not count toward posesInContact.
            if (FindMeshContacts(cube, cubePlacement, sphere, spherePlacement, context, contacts) == 0)
            {
                continue;
            }
            ++posesInContact;
            // Depths are checked to be at least 0, so starting at 0 still finds the largest, and
            // the find_if below always finds a contact.
            float deepest = 0.0f;
            for (const StoredMeshContact& contact : contacts.Contacts())
            {
                ASSERT_TRUE(IsUnitAndFinite(contact.normal));
                ASSERT_TRUE(std::isfinite(contact.depth));
                ASSERT_GE(contact.depth, 0.0f);
                deepest = std::max(deepest, contact.depth);
            }

            collector.Clear();
            FindMeshContacts(cube, cubePlacement, sphere, spherePlacement, context, collector);
            const ContactManifold manifold = collector.Manifold();
            // Exact equality is expected: the manifold's depth is taken from a contact, not
            // computed anew.
            EXPECT_EQ(manifold.depth, deepest);
            ASSERT_GE(manifold.pointCount, 1u);
            const TriangleList cubeWorld = Testing::Placed(cubeTriangles, cubePlacement);
            const TriangleList sphereWorld = Testing::Placed(sphereTriangles, spherePlacement);
            for (std::size_t index = 0; index < manifold.pointCount; ++index)
            {
                const Vector3& point = manifold.points[index];
                // One of the points of a contact whose normal lies within the
                // angle of the manifold's, with that contact's depth.
                const bool found = std::any_of(
                    contacts.Contacts().begin(), contacts.Contacts().end(), [&](const StoredMeshContact& contact) {
                        // Each point must match a contact's point bit for bit, with that contact's
                        // depth and a normal within DEFAULT_NORMAL_ANGLE of the manifold's, plus
                        // 1e-6 of slack.
                        return contact.depth == manifold.depths[index] &&
                               AngleBetween(contact.normal, manifold.normal) <=
                                   ContactManifoldCollector::DEFAULT_NORMAL_ANGLE + 1e-6f &&
                               std::any_of(contact.points.begin(), contact.points.end(), [&](const Vector3& p) {
                                   return p.x == point.x && p.y == point.y && p.z == point.z;
                               });
                    });
                EXPECT_TRUE(found) << Describe(point) << " is no point of a contact along the normal";
                EXPECT_LE(PointMeshDistance(point, cubeWorld), PointTolerance(point)) << Describe(point);
                EXPECT_LE(PointMeshDistance(point, sphereWorld), PointTolerance(point)) << Describe(point);
            }
            // The normal is the deepest contact's: the first delivered at
            // that depth.
            const auto first = std::find_if(contacts.Contacts().begin(), contacts.Contacts().end(),
                                             [&](const StoredMeshContact& contact) { return contact.depth == deepest; });
            // When several contacts share the largest depth, the earliest one in the list is
            // expected to give the normal.
            EXPECT_EQ(manifold.normal, first->normal);

            // The same query again, into the cleared collector: the same
            // manifold, and no allocation.
            std::size_t allocations = 0;
            ContactManifold again;
            // AllocationsOf counts allocations made inside the lambda. Zero is expected because
            // the collector and context were already used on this pose, so clearing and refilling
            // them must not allocate.
            allocations = Testing::AllocationsOf([&] {
                collector.Clear();
                FindMeshContacts(cube, cubePlacement, sphere, spherePlacement, context, collector);
                again = collector.Manifold();
            });
            EXPECT_EQ(allocations, 0u);
            EXPECT_EQ(again.normal, manifold.normal);
            EXPECT_EQ(again.pointCount, manifold.pointCount);
            for (std::size_t index = 0; index < manifold.pointCount; ++index)
            {
                EXPECT_EQ(again.points[index], manifold.points[index]);
            }
        }
        // Guards the reach formula; if fewer than 61 of the 100 poses touch, the test checks too
        // little.
        EXPECT_GT(posesInContact, 60u);
    }
}
