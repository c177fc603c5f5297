// The ray-triangle rule against CGAL's exact kernel: a ray segment that
// meets a triangle (exact distance 0, CGAL's do_intersect), or passes within
// half the tolerance of it, must hit it; one more than twice the tolerance
// away must miss. And the distance query's triangle distances against the
// exact ones.

#include "Quarn/Collision/MeshRayCast.h"

#include "Quarn/Collision/Detail/RayTriangle.h"
#include "Quarn/Geometry/Detail/TrianglePair.h"
#include "Quarn/Math/Float.h"
#include "tests/Support/ExactTriangleDistance.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

namespace Quarn
{
    namespace
    {
        using Corners = std::array<Vector3, 3>;
        using Detail::DoubleVector3;

        struct Sample
        {
            Vector3 origin;
            Vector3 end;
            Corners triangle;
        };

        /// A triangle of size about scale (every fourth a sliver) and a
        /// segment aimed at a point of it, shifted off it by up to three
        /// tolerances, or lying in its plane.
        Sample DrawSample(std::mt19937& engine, const float scale, const float spread, const int index)
        {
            std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
            std::uniform_real_distribution<float> weight(0.0f, 1.0f);
            const Vector3 centre = Testing::DrawVector3(engine, coordinate) * spread;
            const Vector3 a = centre + Testing::DrawVector3(engine, coordinate) * scale;
            const Vector3 b = centre + Testing::DrawVector3(engine, coordinate) * scale;
            Vector3 c = centre + Testing::DrawVector3(engine, coordinate) * scale;
            if (index % 4 == 0)
            {
                c = a + (b - a) * 0.5f + Testing::DrawVector3(engine, coordinate) * 1e-5f;
            }
            // A point of the triangle or of its boundary.
            const float u = weight(engine);
            const float v = weight(engine) * (1.0f - u);
            const Vector3 onTriangle =
                index % 3 == 0 ? a + (b - a) * u : a + (b - a) * u + (c - a) * v;
            const Vector3 shift = Testing::DrawVector3(engine, coordinate) * (3.0f * FLOAT_BASE_TOLERANCE);
            const Vector3 target = onTriangle + shift;
            Vector3 direction = Testing::DrawVector3(engine, coordinate);
            if (index % 5 == 0)
            {
                // In the triangle's plane.
                const Vector3 normal = (b - a).cross(c - a);
                if (normal.norm() > 0.0f)
                {
                    direction = direction - normal * (direction.dot(normal) / normal.squaredNorm());
                }
            }
            const float before = weight(engine) * 2.0f * scale;
            const float after = weight(engine) * 2.0f * scale;
            return {target - direction * before, target + direction * after, {a, b, c}};
        }
    }

    TEST(MeshRayCastOracle, RaysHitExactlyWhatTheExactKernelPutsWithinTheTolerance)
    {
        const std::uint32_t seed = 808;
        std::mt19937 engine(seed);
        std::size_t mustHit = 0;
        std::size_t mustMiss = 0;
        for (const auto& [scale, spread] : {std::pair<float, float>(1.0f, 1.0f), {10.0f, 120.0f}})
        {
            for (int index = 0; index < 3000; ++index)
            {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", scale " + std::to_string(scale) + ", sample " +
                             std::to_string(index));
                const Sample sample = DrawSample(engine, scale, spread, index);
                const DoubleVector3 origin(sample.origin);
                const DoubleVector3 offset = DoubleVector3(sample.end) - origin;
                const double length = std::sqrt(SquaredNorm(offset));
                if (!(length > 0.0))
                {
                    continue;
                }
                // The exact segment between the float end points.
                const double exact = Testing::Exact::Distance({sample.origin, sample.end, sample.end}, sample.triangle);
                double distance = 0.0;
                const bool hit = Detail::RayHitsTriangle(origin, (1.0 / length) * offset, length,
                                                         sample.triangle.data(), distance);
                if (exact <= 0.5 * FLOAT_BASE_TOLERANCE)
                {
                    ++mustHit;
                    EXPECT_TRUE(hit) << "exact distance " << exact;
                }
                else if (exact > 2.0 * FLOAT_BASE_TOLERANCE)
                {
                    ++mustMiss;
                    EXPECT_FALSE(hit) << "exact distance " << exact;
                }
                if (hit)
                {
                    // The hit point lies within the tolerance of the triangle.
                    const Vector3 point = (origin + distance * ((1.0 / length) * offset)).ToFloat();
                    EXPECT_LE(Testing::Exact::PointDistance(point, sample.triangle),
                              FLOAT_BASE_TOLERANCE + 1e-6 * (spread + scale));
                }
            }
        }
        EXPECT_GT(mustHit, 1000u);
        EXPECT_GT(mustMiss, 500u);
    }

    TEST(MeshRayCastOracle, TriangleDistancesOfTheDistanceQueryMatchTheExactOnes)
    {
        const std::uint32_t seed = 909;
        std::mt19937 engine(seed);
        for (const auto& [scale, spread] : {std::pair<float, float>(1.0f, 1.0f), {10.0f, 120.0f}})
        {
            for (int index = 0; index < 2000; ++index)
            {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", scale " + std::to_string(scale) + ", pair " +
                             std::to_string(index));
                const Sample first = DrawSample(engine, scale, spread, index);
                const Sample second = DrawSample(engine, scale, spread, index + 1);
                // The second triangle moved near the first.
                const Vector3 shift = first.triangle[0] - second.triangle[1] + (first.end - first.origin) * 0.1f;
                const Corners other{second.triangle[0] + shift, second.triangle[1] + shift,
                                    second.triangle[2] + shift};
                const double exact = Testing::Exact::Distance(first.triangle, other);
                const Detail::TriangleClosestPoints measured =
                    Detail::ClosestPointsOfTriangles(first.triangle.data(), other.data());
                // Slivers are measured by their edges: up to a sixteenth of
                // the tolerance more; and double rounding at this size.
                const double slack = FLOAT_BASE_TOLERANCE / 16.0 + 1e-9 * (spread + scale);
                EXPECT_NEAR(std::sqrt(measured.squaredDistance), exact, slack);
            }
        }
    }
}
