#include "Quarn/Geometry/TriangleContact.h"

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::Describe;
using Quarn::Testing::DrawVector3;

namespace
{
    using Triangle3 = Triangle<Vector3>;

    const float TOLERANCE = FLOAT_BASE_TOLERANCE;

    /// Where a configuration built at unit size is tested: as built, and
    /// grown to the demo's solids (a few units to 12 across), turned and
    /// moved far out in the demo's box.
    struct Pose
    {
        std::string name;
        Transformation placement;
        float scale;

        [[nodiscard]] Triangle3 Place(const Triangle3& triangle) const
        {
            return Triangle3(placement.MultVertex(triangle[0]), placement.MultVertex(triangle[1]),
                             placement.MultVertex(triangle[2]));
        }

        [[nodiscard]] Vector3 Turn(const Vector3& direction) const
        {
            return placement.MultVector(direction).normVector();
        }
    };

    std::vector<Pose> Poses()
    {
        Transformation demo = Transformation::Translation(Vector3(117.0f, -96.0f, 58.0f));
        demo.RotateBy(Vector3(0.3f, -1.1f, 0.7f));
        demo.ScaleBy(Vector3(6.0f, 6.0f, 6.0f));
        return {{"unit size", Transformation::Identity(), 1.0f}, {"demo size", demo, 6.0f}};
    }

    Triangle3 Reversed(const Triangle3& triangle)
    {
        return Triangle3(triangle[0], triangle[2], triangle[1]);
    }

    Triangle3 Moved(const Triangle3& triangle, const Vector3& offset)
    {
        return Triangle3(triangle[0] + offset, triangle[1] + offset, triangle[2] + offset);
    }

    ::testing::AssertionResult IsUnitAndFinite(const Vector3& normal)
    {
        if (std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z) &&
            std::abs(normal.norm() - 1.0f) <= 1e-6f)
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << Describe(normal) << " is not a finite unit vector";
    }

    /// Radians, accurate for small angles too (unlike the arc cosine).
    float AngleBetween(const Vector3& a, const Vector3& b)
    {
        return std::atan2(a.cross(b).norm(), a.dot(b));
    }

    struct ContactCase
    {
        std::string name;
        Triangle3 first;
        Triangle3 second;
        Vector3 normal;
        /// At unit size.
        float depth;
        /// A gap below the tolerance between the two, a length at any size:
        /// the second is moved by it, turned with the pose but not scaled.
        Vector3 apart = Vector3::ZeroVector();
        /// Radians. Where the normal is the direction across such a gap, the
        /// gap's own rounding to float far out in the demo's box (a few
        /// millionths on a gap of five hundred-thousandths) turns it.
        float normalAngle = 2e-4f;
    };

    // Unit size: a large face in z = 0, wound about +z.
    const Triangle3 FLOOR(Vector3(-1.5f, -1.5f, 0.0f), Vector3(1.5f, -1.5f, 0.0f), Vector3(0.0f, 1.5f, 0.0f));
    const Triangle3 SMALL_FACE(Vector3(0.2f, 0.2f, 0.0f), Vector3(0.2f, -0.8f, 0.0f), Vector3(-0.8f, 0.2f, 0.0f));
    // Its edge along x at height 0, its body below.
    const Triangle3 EDGE_UP(Vector3(-1.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f));
    const float EDGE_DEPTH = 0.05f;
    // Its edge along y, EDGE_DEPTH below the other's edge, its body above.
    const Triangle3 EDGE_DOWN(Vector3(0.0f, -1.0f, -EDGE_DEPTH), Vector3(0.0f, 1.0f, -EDGE_DEPTH),
                              Vector3(0.0f, 0.0f, 1.0f));
    const float VERTEX_DEPTH = 0.07f;
    // A steep triangle whose lowest corner sinks VERTEX_DEPTH below z = 0.
    const Triangle3 SINKING_VERTEX(Vector3(0.1f, 0.0f, -VERTEX_DEPTH), Vector3(0.6f, -0.2f, 1.2f),
                                   Vector3(-0.3f, 0.5f, 1.2f));

    const Triangle3 POINT(Vector3(0.3f, 0.3f, 0.3f), Vector3(0.3f, 0.3f, 0.3f), Vector3(0.3f, 0.3f, 0.3f));
    const Triangle3 SEGMENT(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.5f, 0.0f, 0.0f));

    std::vector<ContactCase> ContactCases()
    {
        const Vector3 up(0.0f, 0.0f, 1.0f);
        const Vector3 down(0.0f, 0.0f, -1.0f);
        return {
            {"face on face, facing each other", FLOOR, SMALL_FACE, up, 0.0f},
            {"face on face, wound alike", FLOOR, Reversed(SMALL_FACE), up, 0.0f},
            {"face on face, the first wound downward", Reversed(FLOOR), SMALL_FACE, down, 0.0f},
            {"face on face, a hair apart", FLOOR, SMALL_FACE, up, 0.0f, Vector3(0.0f, 0.0f, 0.5f * TOLERANCE)},
            {"edge across edge", EDGE_UP, EDGE_DOWN, up, EDGE_DEPTH},
            {"edge across edge, swapped", EDGE_DOWN, EDGE_UP, down, EDGE_DEPTH},
            {"vertex into a face", FLOOR, SINKING_VERTEX, up, VERTEX_DEPTH},
            {"vertex into a face, the face second", SINKING_VERTEX, FLOOR, down, VERTEX_DEPTH},
            {"vertex resting on a face", FLOOR, Moved(SINKING_VERTEX, Vector3(0.0f, 0.0f, VERTEX_DEPTH)), up, 0.0f},
            {"edge resting on a face", FLOOR,
             Triangle3(Vector3(-0.5f, 0.0f, 0.0f), Vector3(0.5f, 0.0f, 0.0f), Vector3(0.0f, 0.3f, 1.0f)), up, 0.0f},
            {"segment through a face", Triangle3(Vector3(0.0f, 0.0f, -0.04f), Vector3(0.0f, 0.0f, 1.0f),
                                                 Vector3(0.0f, 0.0f, 0.5f)),
             FLOOR, down, 0.04f},
            {"two points a hair apart", POINT, POINT, Vector3(0.0f, 1.0f, 0.0f), 0.0f,
             Vector3(0.0f, 0.5f * TOLERANCE, 0.0f), 0.3f},
            {"parallel segments a hair apart", SEGMENT, SEGMENT, up, 0.0f, Vector3(0.0f, 0.0f, 0.5f * TOLERANCE),
             0.3f},
        };
    }

    TEST(TriangleContact, NormalAndDepthOfKnownConfigurations)
    {
        for (const Pose& pose : Poses())
        {
            for (const ContactCase& c : ContactCases())
            {
                SCOPED_TRACE(pose.name + ": " + c.name);
                const Triangle3 first = pose.Place(c.first);
                const Vector3 gap = c.apart.norm() > 0.0f ? pose.Turn(c.apart) * c.apart.norm() : c.apart;
                const Triangle3 second = Moved(pose.Place(c.second), gap);
                ASSERT_TRUE(first.TriangleIntersection(second));
                const TriangleContact contact = ComputeTriangleContact(first, second);
                EXPECT_TRUE(IsUnitAndFinite(contact.normal));
                const Vector3 expected = pose.Turn(c.normal);
                EXPECT_LE(AngleBetween(contact.normal, expected), c.normalAngle)
                    << Describe(contact.normal) << " against " << Describe(expected);
                // A length: the same tolerance at either size.
                EXPECT_NEAR(contact.depth, c.depth * pose.scale, TOLERANCE);
            }
        }
    }

    TEST(TriangleContact, PairsWithoutATrustedAxisGiveAFiniteNormal)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        const Vector3 point(4.0f, -2.0f, 7.0f);
        const Triangle3 pointTriangle(point, point, point);
        const struct
        {
            std::string name;
            Triangle3 first;
            Triangle3 second;
        } cases[] = {
            {"coincident points", pointTriangle, pointTriangle},
            {"collinear overlapping segments",
             Triangle3(Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)),
             Triangle3(Vector3(1.0f, 0.0f, 0.0f), Vector3(3.0f, 0.0f, 0.0f), Vector3(2.0f, 0.0f, 0.0f))},
            {"a NaN corner", Triangle3(Vector3(nan, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)),
             FLOOR},
            {"an infinite corner",
             FLOOR, Triangle3(Vector3(0.0f, 0.0f, 0.0f), Vector3(infinity, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f))},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            const TriangleContact contact = ComputeTriangleContact(c.first, c.second);
            EXPECT_TRUE(IsUnitAndFinite(contact.normal));
            EXPECT_TRUE(std::isfinite(contact.depth));
            EXPECT_GE(contact.depth, 0.0f);
        }
        // With no direction at all, the documented fallback.
        EXPECT_EQ(ComputeTriangleContact(pointTriangle, pointTriangle).normal, Vector3::XAxis());
    }

    // The depth is the penetration depth: moving the second triangle along
    // the normal by a little more parts the pair, and moving it by a little
    // less, along the normal or any other way, does not. Checked against the
    // triangle kernel's own touch test on seeded random pairs.
    TEST(TriangleContact, DepthIsTheShortestMoveThatPartsRandomPairs)
    {
        // Beyond twice the tolerance, touching triangles are reliably apart.
        const float margin = 4.0f * TOLERANCE;
        for (const Pose& pose : Poses())
        {
            const unsigned seed = 20261217u;
            SCOPED_TRACE(pose.name + ", seed " + std::to_string(seed));
            std::mt19937 engine(seed);
            std::uniform_real_distribution<float> corner(-1.0f, 1.0f);
            std::size_t touching = 0;
            std::size_t overlapping = 0;
            for (int draw = 0; draw < 4000; ++draw)
            {
                const Vector3 a0 = DrawVector3(engine, corner);
                const Vector3 a1 = DrawVector3(engine, corner);
                const Vector3 a2 = DrawVector3(engine, corner);
                const Vector3 b0 = DrawVector3(engine, corner);
                const Vector3 b1 = DrawVector3(engine, corner);
                const Vector3 b2 = DrawVector3(engine, corner);
                const Vector3 elsewhere = DrawVector3(engine, corner);
                const Triangle3 first = pose.Place(Triangle3(a0, a1, a2));
                const Triangle3 second = pose.Place(Triangle3(b0, b1, b2));
                if (!first.TriangleIntersection(second))
                {
                    continue;
                }
                ++touching;
                SCOPED_TRACE("draw " + std::to_string(draw));
                const TriangleContact contact = ComputeTriangleContact(first, second);
                ASSERT_TRUE(IsUnitAndFinite(contact.normal));
                ASSERT_GE(contact.depth, 0.0f);
                EXPECT_FALSE(first.TriangleIntersection(Moved(second, contact.normal * (contact.depth + margin))));
                EXPECT_NEAR(ComputeTriangleContact(second, first).depth, contact.depth, TOLERANCE / 50.0f);
                if (contact.depth > margin)
                {
                    ++overlapping;
                    const float shorter = contact.depth - margin;
                    EXPECT_TRUE(first.TriangleIntersection(Moved(second, contact.normal * shorter)));
                    if (elsewhere.norm() > 0.1f)
                    {
                        EXPECT_TRUE(first.TriangleIntersection(Moved(second, elsewhere.normVector() * shorter)));
                    }
                }
            }
            // Enough of each kind that the checks above mean something.
            EXPECT_GT(touching, 400u);
            EXPECT_GT(overlapping, 200u);
        }
    }
}
