/*
 * Builds the ray cases on first request and keeps them. MakeRayCase sets up the mesh and its
 * translation first, and only then calls DrawRays, which reads both to place the rays. The sphere
 * case is generated. Every other name reads env.obj from the real-mesh directory; when that
 * directory is absent, the case carries the reason and has no rays. CachedRayCase stores each case
 * in a static map, whose elements stay at fixed addresses, so the references it returns stay
 * valid.
 */
#include "benchmarks/Collision/RayCases.h"

#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/MeshFiles.h"
#include "tests/Support/SeededVectors.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <random>

namespace Quarn::Benchmarks
{
    namespace
    {
        const char* const SPHERE = "sphere2-demo";
        const char* const ENV = "env";
        constexpr std::size_t RAY_COUNT = 4096;

        // Rays from a sphere twice the size of the mesh's box toward random
        // points of the box: most hit, some pass beside it.
        void DrawRays(RayCase& rayCase)
        {
            // The mesh must not be empty because of front(). The box is taken in world space
            // because the origins and targets are world points.
            Vector3 lower = rayCase.triangles.front()[0] + rayCase.translation;
            Vector3 upper = lower;
            for (const Triangle<Vector3>& triangle : rayCase.triangles)
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    const Vector3 placed = triangle[corner] + rayCase.translation;
                    for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                    {
                        lower[axis] = std::min(lower[axis], placed[axis]);
                        upper[axis] = std::max(upper[axis], placed[axis]);
                    }
                }
            }
            const Vector3 centre = (lower + upper) * 0.5f;
            // The full diagonal of the box: twice the distance from the centre to any corner. For
            // a 2 by 2 by 2 box it is about 3.46.
            const float radius = (upper - lower).norm();
            // Every box point lies within radius/2 of the centre, and every origin lies radius
            // from it. So the far side of the mesh is at most 1.5 radius along any ray, and 3
            // radius always ends past it.
            rayCase.rayLength = 3.0f * radius;
            // A fixed seed makes every library and every run cast the same rays.
            std::mt19937 engine(2027);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            std::uniform_real_distribution<float> signedUnit(-1.0f, 1.0f);
            while (rayCase.origins.size() < RAY_COUNT)
            {
                const Vector3 away = Testing::DrawVector3(engine, signedUnit);
                // Rejection sampling keeps only draws inside the unit ball, so the directions
                // spread evenly instead of bunching toward the cube's corners. Very short draws
                // are dropped so that normalising them stays stable.
                if (away.norm() < 0.1f || away.norm() > 1.0f)
                {
                    continue;
                }
                const Vector3 origin = centre + away.normVector() * radius;
                const Vector3 weights = Testing::DrawVector3(engine, unit);
                // Independent weights on each axis give a target drawn uniformly from the box.
                const Vector3 target(lower.x + weights.x * (upper.x - lower.x), lower.y + weights.y * (upper.y - lower.y),
                                     lower.z + weights.z * (upper.z - lower.z));
                rayCase.origins.push_back(origin);
                rayCase.directions.push_back((target - origin).normVector());
            }
        }

        RayCase MakeRayCase(const std::string& name)
        {
            RayCase rayCase;
            rayCase.name = name;
            if (name == SPHERE)
            {
                for (const Triangle<Vector3>& triangle : Testing::SphereTriangles(2))
                {
                    // The scale is baked into the vertices, so the placement stays a pure
                    // translation.
                    rayCase.triangles.emplace_back(triangle[0] * 10.0f, triangle[1] * 10.0f, triangle[2] * 10.0f);
                }
                rayCase.translation = Vector3(40.0f, -25.0f, 70.0f);
            }
            else
            {
                const std::optional<std::string> directory = Testing::RealMeshDirectory();
                if (!directory)
                {
                    // The early return skips DrawRays, which would fail on the empty mesh. The
                    // case has no rays, and the registered benchmarks skip it with this message.
                    rayCase.missing = Testing::MissingRealMeshesMessage();
                    return rayCase;
                }
                rayCase.triangles = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/env.obj"));
            }
            DrawRays(rayCase);
            return rayCase;
        }
    }

    std::vector<std::string> RayCaseNames()
    {
        return {SPHERE, ENV};
    }

    const RayCase& CachedRayCase(const std::string& name)
    {
        static std::map<std::string, RayCase> cases;
        auto found = cases.find(name);
        if (found == cases.end())
        {
            // A name is built only the first time it is asked for. Later calls return the stored
            // case.
            found = cases.emplace(name, MakeRayCase(name)).first;
        }
        return found->second;
    }
}
