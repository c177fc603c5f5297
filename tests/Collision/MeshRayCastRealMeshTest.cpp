// Ray casts on the real mesh env of FCL's test resources against every
// triangle tested by the same rule. Skipped when the meshes' folder is
// missing.

#include "Quarn/Collision/MeshRayCast.h"

#include "Quarn/Collision/Detail/RayTriangle.h"
#include "Quarn/Math/Float.h"
#include "tests/Support/MeshFiles.h"
#include "tests/Support/SeededPlacements.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using TriangleList = std::vector<Triangle<Vector3>>;
    }

    // Casts 150 seeded rays through the env mesh with CastRayFirst and checks each one against
    // RayHitsTriangle run on every triangle. Both ends of each ray are drawn inside the mesh's
    // bounding box, so the rays cross the scene rather than start far outside it.
    TEST(MeshRayCastRealMeshes, RaysThroughEnvHitWhatEveryTriangleSays)
    {
        const std::optional<std::string> directory = Testing::RealMeshDirectory();
        // With no directory the test is reported as skipped, not failed, and no file is read.
        if (!directory)
        {
            GTEST_SKIP() << Testing::MissingRealMeshesMessage();
        }
        const TriangleList env = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/env.obj"));
        const Testing::Bounds box = Testing::BoundsOf(env);
        const MeshShape shape(env);
        const Transformation identity;
        const std::uint32_t seed = 3131;
        // The fixed seed makes the ray sequence repeatable. The trace at each ray prints the seed
        // and the ray's index, so a failing ray can be replayed.
        std::mt19937 engine(seed);
        std::size_t hits = 0;
        const int rays = 150;
        for (int index = 0; index < rays; ++index)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", ray " + std::to_string(index));
            const Vector3 origin = Testing::PointIn(engine, box);
            const Vector3 target = Testing::PointIn(engine, box);
            // The query gets the raw, unnormalised direction. The reference below normalises it in
            // double, so both are expected to measure distance in world units along the ray.
            const MeshRay ray{origin, target - origin, std::numeric_limits<float>::infinity()};
            const Detail::DoubleVector3 direction = (1.0 / (target - origin).norm()) * Detail::DoubleVector3(target - origin);
            double nearest = std::numeric_limits<double>::infinity();
            std::vector<std::pair<double, std::uint32_t>> found;
            for (std::uint32_t triangle = 0; triangle < env.size(); ++triangle)
            {
                const std::array<Vector3, 3> corners{env[triangle][0], env[triangle][1], env[triangle][2]};
                double distance = 0.0;
                if (Detail::RayHitsTriangle(Detail::DoubleVector3(origin), direction, ray.maxDistance, corners.data(),
                                            distance))
                {
                    found.emplace_back(distance, triangle);
                    nearest = std::min(nearest, distance);
                }
            }
            // Hit and miss must agree first. ASSERT stops the test there, so the tie-break checks
            // never read a hit that the reference does not have.
            const MeshRayHit hit = CastRayFirst(shape, identity, ray);
            ASSERT_EQ(hit.hit, !found.empty());
            if (found.empty())
            {
                continue;
            }
            ++hits;
            // The tie rule picks the lowest index among hits within FLOAT_BASE_TOLERANCE of the
            // nearest. For example, triangle 9 at 2.0 and triangle 4 at 2.0 plus half the
            // tolerance give 4.
            std::uint32_t lowest = std::numeric_limits<std::uint32_t>::max();
            for (const auto& [distance, triangle] : found)
            {
                if (distance <= nearest + FLOAT_BASE_TOLERANCE)
                {
                    lowest = std::min(lowest, triangle);
                }
            }
            EXPECT_EQ(hit.triangle, lowest);
            // The nearest distance is rounded to float and compared within a few units in the last
            // place.
            EXPECT_FLOAT_EQ(hit.distance, static_cast<float>(nearest));
        }
        // With 150 rays, more than 37 must hit and at least one must miss, so the sampled rays
        // exercise both outcomes.
        EXPECT_GT(hits, static_cast<std::size_t>(rays / 4));
        EXPECT_LT(hits, static_cast<std::size_t>(rays));
    }
}
