#pragma once

// Seeded rigid placements and points inside a mesh's bounds, for tests that
// place real or generated meshes at random.

#include "tests/Support/SeededVectors.h"

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace Quarn::Testing
{
    /// A rotation drawn uniformly from all rotations (Shoemake's uniform
    /// random quaternion), as the columns of its matrix.
    inline std::array<Vector3, 3> UniformRotation(std::mt19937& engine)
    {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double u1 = unit(engine);
        const double u2 = unit(engine);
        const double u3 = unit(engine);
        const double twoPi = 2.0 * 3.14159265358979323846;
        const double x = std::sqrt(1.0 - u1) * std::sin(twoPi * u2);
        const double y = std::sqrt(1.0 - u1) * std::cos(twoPi * u2);
        const double z = std::sqrt(u1) * std::sin(twoPi * u3);
        const double w = std::sqrt(u1) * std::cos(twoPi * u3);
        const auto column = [](const double a, const double b, const double c) {
            return Vector3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
        };
        return {column(1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y + w * z), 2.0 * (x * z - w * y)),
                column(2.0 * (x * y - w * z), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z + w * x)),
                column(2.0 * (x * z + w * y), 2.0 * (y * z - w * x), 1.0 - 2.0 * (x * x + y * y))};
    }

    /// UniformRotation, then a translation drawn uniformly from the box
    /// [lower, upper], as one transformation.
    inline Transformation RandomRigidPlacement(std::mt19937& engine, const Vector3& lower, const Vector3& upper)
    {
        const std::array<Vector3, 3> c = UniformRotation(engine);
        const float tx = std::uniform_real_distribution<float>(lower.x, upper.x)(engine);
        const float ty = std::uniform_real_distribution<float>(lower.y, upper.y)(engine);
        const float tz = std::uniform_real_distribution<float>(lower.z, upper.z)(engine);
        return Transformation(c[0].x, c[1].x, c[2].x, tx, c[0].y, c[1].y, c[2].y, ty, c[0].z, c[1].z, c[2].z, tz, 0.0f,
                              0.0f, 0.0f, 1.0f);
    }

    /// An axis-aligned box by its corners.
    struct Bounds
    {
        Vector3 lower;
        Vector3 upper;
    };

    /// The smallest box around every corner; triangles must not be empty.
    inline Bounds BoundsOf(const std::vector<Triangle<Vector3>>& triangles)
    {
        Bounds box{triangles.front()[0], triangles.front()[0]};
        for (const Triangle<Vector3>& triangle : triangles)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    box.lower[axis] = std::min(box.lower[axis], triangle[corner][axis]);
                    box.upper[axis] = std::max(box.upper[axis], triangle[corner][axis]);
                }
            }
        }
        return box;
    }

    /// A point drawn uniformly from box.
    inline Vector3 PointIn(std::mt19937& engine, const Bounds& box)
    {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const Vector3 weights = DrawVector3(engine, unit);
        return Vector3(box.lower.x + weights.x * (box.upper.x - box.lower.x),
                       box.lower.y + weights.y * (box.upper.y - box.lower.y),
                       box.lower.z + weights.z * (box.upper.z - box.lower.z));
    }
}
