#pragma once

// Triangle lists of the demo's solids in model space, centred on the origin,
// every face counter-clockwise seen from outside: the cube of edge 1, the
// octahedron and icosahedron with vertices at distance 1, and spheres made
// by subdividing the octahedron with the vertices pushed to radius 1.

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace Quarn::Testing
{
    using TriangleList = std::vector<Triangle<Vector3>>;

    /// Winds a face of a convex solid around the origin outward.
    inline Triangle<Vector3> OutwardTriangle(const Vector3& a, const Vector3& b, const Vector3& c)
    {
        const Vector3 normal = (b - a).cross(c - b);
        if (normal.dot(a + b + c) < 0.0f)
        {
            return Triangle<Vector3>(a, c, b);
        }
        return Triangle<Vector3>(a, b, c);
    }

    inline TriangleList CubeTriangles()
    {
        const float h = 0.5f;
        const std::array<Vector3, 8> corners = {Vector3(-h, -h, h),  Vector3(h, -h, h),  Vector3(h, h, h),
                                                Vector3(-h, h, h),   Vector3(-h, -h, -h), Vector3(h, -h, -h),
                                                Vector3(h, h, -h),   Vector3(-h, h, -h)};
        const std::array<std::array<std::size_t, 4>, 6> faces = {
            {{0, 1, 2, 3}, {5, 4, 7, 6}, {1, 5, 6, 2}, {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}}};
        TriangleList triangles;
        for (const auto& face : faces)
        {
            triangles.push_back(OutwardTriangle(corners[face[0]], corners[face[1]], corners[face[2]]));
            triangles.push_back(OutwardTriangle(corners[face[0]], corners[face[2]], corners[face[3]]));
        }
        return triangles;
    }

    inline TriangleList OctahedronTriangles()
    {
        TriangleList triangles;
        for (const float sx : {1.0f, -1.0f})
        {
            for (const float sy : {1.0f, -1.0f})
            {
                for (const float sz : {1.0f, -1.0f})
                {
                    triangles.push_back(
                        OutwardTriangle(Vector3(sx, 0.0f, 0.0f), Vector3(0.0f, sy, 0.0f), Vector3(0.0f, 0.0f, sz)));
                }
            }
        }
        return triangles;
    }

    inline TriangleList IcosahedronTriangles()
    {
        const float a = 0.850650847f;
        const float b = 0.525731087f;
        const std::array<Vector3, 12> vertices = {
            Vector3(a, -b, 0.0f),  Vector3(a, b, 0.0f),  Vector3(-a, b, 0.0f),  Vector3(-a, -b, 0.0f),
            Vector3(b, 0.0f, a),   Vector3(b, 0.0f, -a), Vector3(-b, 0.0f, -a), Vector3(-b, 0.0f, a),
            Vector3(0.0f, a, -b),  Vector3(0.0f, a, b),  Vector3(0.0f, -a, b),  Vector3(0.0f, -a, -b)};
        // The faces are exactly the triples of mutually adjacent vertices.
        const float edge = 2.0f * b;
        const auto adjacent = [&](const std::size_t i, const std::size_t j) {
            return std::abs(vertices[i].distanceTo(vertices[j]) - edge) < 0.01f;
        };
        TriangleList triangles;
        for (std::size_t i = 0; i < vertices.size(); ++i)
        {
            for (std::size_t j = i + 1; j < vertices.size(); ++j)
            {
                for (std::size_t k = j + 1; k < vertices.size(); ++k)
                {
                    if (adjacent(i, j) && adjacent(j, k) && adjacent(i, k))
                    {
                        triangles.push_back(OutwardTriangle(vertices[i], vertices[j], vertices[k]));
                    }
                }
            }
        }
        return triangles;
    }

    /// The octahedron with every face split into four `levels` times.
    inline TriangleList SphereTriangles(const unsigned levels)
    {
        TriangleList triangles = OctahedronTriangles();
        for (unsigned level = 0; level < levels; ++level)
        {
            TriangleList finer;
            for (const Triangle<Vector3>& triangle : triangles)
            {
                const Vector3 a = triangle[0];
                const Vector3 b = triangle[1];
                const Vector3 c = triangle[2];
                const Vector3 ab = ((a + b) * 0.5f).normVector();
                const Vector3 bc = ((b + c) * 0.5f).normVector();
                const Vector3 ca = ((c + a) * 0.5f).normVector();
                finer.push_back(OutwardTriangle(a, ab, ca));
                finer.push_back(OutwardTriangle(ab, b, bc));
                finer.push_back(OutwardTriangle(ca, bc, c));
                finer.push_back(OutwardTriangle(ab, bc, ca));
            }
            triangles = finer;
        }
        return triangles;
    }

    struct NamedSolid
    {
        std::string name;
        TriangleList triangles;
    };

    /// The five shapes of the demo.
    inline std::vector<NamedSolid> DemoSolids()
    {
        return {{"cube", CubeTriangles()},
                {"octahedron", OctahedronTriangles()},
                {"icosahedron", IcosahedronTriangles()},
                {"sphere1", SphereTriangles(1)},
                {"sphere2", SphereTriangles(2)}};
    }

    /// The depth the demo gives a hierarchy: the smallest d >= 1 with
    /// 8^d >= the number of triangles.
    inline std::size_t DemoMaxDepth(const std::size_t triangleCount)
    {
        std::size_t depth = 1;
        std::size_t capacity = 8;
        while (capacity < triangleCount)
        {
            ++depth;
            capacity *= 8;
        }
        return depth;
    }

    /// The triangles placed in the world by the model transformation.
    inline TriangleList Placed(const TriangleList& triangles, const Transformation& model)
    {
        TriangleList placed;
        placed.reserve(triangles.size());
        for (const Triangle<Vector3>& triangle : triangles)
        {
            placed.emplace_back(model.MultVertex(triangle[0]), model.MultVertex(triangle[1]),
                                model.MultVertex(triangle[2]));
        }
        return placed;
    }

    /// The triangles placed in the world by placement's model transformation.
    inline TriangleList Placed(const TriangleList& triangles, const Moveable& placement)
    {
        return Placed(triangles, placement.CurrentModelTransformation());
    }
}
