#pragma once

// The cases of the ray workloads, shared by the timings of Quarn and of its
// peers so that every library casts the same rays at the same mesh: the
// demo's finest sphere at the demo's size, and the real mesh env, each with
// seeded rays from around the mesh toward random points of its bounding box.

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <string>
#include <vector>

namespace Quarn::Benchmarks
{
    struct RayCase
    {
        std::string name;
        /// Model space, the scale baked in: the placement only moves them.
        std::vector<Triangle<Vector3>> triangles;
        Vector3 translation;
        /// World space, each ray from origins[i] along directions[i] (unit)
        /// for at most rayLength, which ends every ray past the mesh.
        std::vector<Vector3> origins;
        std::vector<Vector3> directions;
        float rayLength = 0.0f;
        /// Why the case cannot run (its mesh was not found); empty when it
        /// can.
        std::string missing;
    };

    /// The names of the cases, in table order.
    [[nodiscard]] std::vector<std::string> RayCaseNames();

    /// The case of that name, made on first use and kept.
    [[nodiscard]] const RayCase& CachedRayCase(const std::string& name);

    /// The case's placement: a translation.
    [[nodiscard]] inline Transformation Placement(const RayCase& rayCase)
    {
        return Transformation::Translation(rayCase.translation);
    }
}
