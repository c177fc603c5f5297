/*
 * Builds origin-centred vertex tables and face index lists for a cube, an octahedron and an
 * icosahedron, and turns them into PlainModels. MakeCube and MakeOctahedron add the positions,
 * append one three-corner face per triangle through AddTriangle, and call RebuildEdges only after
 * every face is in. MakeSphere takes another route: SubdividedOctahedron recursively splits the
 * eight octahedron faces, and each resulting corner is pushed out to distance radius before the
 * faces go to the PlainModel constructor.
 */
#include "Quarn/Geometry/ModelUtility.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Quarn::ModelUtility
{
    namespace
    {
        // Sets only the position index of each corner. It raises totalFaceVertices by 3 together
        // with the push, so the count keeps matching the faces appended here.
        void AddTriangle(PlainModel& model, const unsigned long p0, const unsigned long p1, const unsigned long p2)
        {
            PlainModel::Face face(3);
            face[0].positionIndex = p0;
            face[1].positionIndex = p1;
            face[2].positionIndex = p2;
            model.faces.push_back(std::move(face));
            model.totalFaceVertices += 3;
        }
    }

    std::vector<Vector3> CubePositions(const float size)
    {
        // The corners sit at plus or minus half the size, so the edge length equals size. For
        // example, size 2 puts the corners at plus or minus 1.
        const float h = 0.5f * size;
        return {Vector3(-h, -h, h),  Vector3(h, -h, h),  Vector3(h, h, h),  Vector3(-h, h, h),
                Vector3(-h, -h, -h), Vector3(h, -h, -h), Vector3(h, h, -h), Vector3(-h, h, -h)};
    }

    std::vector<Vector3> OctahedronPositions(const float radius)
    {
        return {Vector3(radius, 0.0f, 0.0f),  Vector3(0.0f, 0.0f, -radius), Vector3(-radius, 0.0f, 0.0f),
                Vector3(0.0f, 0.0f, radius),  Vector3(0.0f, radius, 0.0f),  Vector3(0.0f, -radius, 0.0f)};
    }

    std::vector<Vector3> IcosahedronPositions(const float radius)
    {
        // The golden-ratio rectangle (phi, 1) scaled to unit length.
        const float a = 0.850650847f * radius;
        // a squared plus b squared is about 0.7236 + 0.2764 = 1, so every vertex lies at distance
        // radius from the origin.
        const float b = 0.525731087f * radius;
        return {Vector3(a, -b, 0.0f), Vector3(a, b, 0.0f),   Vector3(-a, b, 0.0f),  Vector3(-a, -b, 0.0f),
                Vector3(b, 0.0f, a),  Vector3(b, 0.0f, -a),  Vector3(-b, 0.0f, -a), Vector3(-b, 0.0f, a),
                Vector3(0.0f, -a, -b), Vector3(0.0f, a, -b), Vector3(0.0f, a, b),   Vector3(0.0f, -a, b)};
    }

    const std::array<SquareIndices, 6>& CubeSquares()
    {
        // The table is a function-local static built on the first call, so the returned reference
        // stays valid for later callers. MakeCube splits each square (a, b, c, d) into the
        // triangles (a, b, c) and (a, c, d).
        static const std::array<SquareIndices, 6> squares = {{
            {0, 1, 2, 3},
            {5, 4, 7, 6},
            {1, 5, 6, 2},
            {4, 0, 3, 7},
            {3, 2, 6, 7},
            {4, 5, 1, 0},
        }};
        return squares;
    }

    const std::array<TriangleIndices, 8>& OctahedronTriangles()
    {
        static const std::array<TriangleIndices, 8> triangles = {{
            {0, 1, 4},
            {1, 2, 4},
            {2, 3, 4},
            {3, 0, 4},
            {0, 3, 5},
            {3, 2, 5},
            {2, 1, 5},
            {1, 0, 5},
        }};
        return triangles;
    }

    const std::array<TriangleIndices, 20>& IcosahedronTriangles()
    {
        static const std::array<TriangleIndices, 20> triangles = {{
            {10, 9, 2}, {10, 1, 9}, {10, 4, 1},  {10, 7, 4}, {10, 2, 7}, {4, 0, 1}, {4, 11, 0},
            {4, 7, 11}, {9, 1, 5},  {9, 5, 6},   {9, 6, 2},  {8, 3, 6},  {8, 6, 5}, {8, 5, 0},
            {3, 7, 2},  {8, 11, 3}, {8, 0, 11},  {6, 3, 2},  {0, 5, 1},  {3, 11, 7},
        }};
        return triangles;
    }

    void SubdivideTriangle(const Triangle<Vector3>& triangle, std::vector<Triangle<Vector3>>& out,
                           const unsigned levels)
    {
        // This is the recursion base. Each level above zero replaces one triangle with four, so
        // levels 2 appends 16 triangles.
        if (levels == 0)
        {
            out.push_back(triangle);
            return;
        }
        const Vector3 m0 = triangle.MidpointOfEdge(0);
        const Vector3 m1 = triangle.MidpointOfEdge(1);
        const Vector3 m2 = triangle.MidpointOfEdge(2);
        // Each child triangle is appended to out after the existing entries, which are left
        // untouched. The children come out in corner-first order, with the centre triangle last.
        SubdivideTriangle(Triangle<Vector3>(triangle[0], m0, m2), out, levels - 1);
        SubdivideTriangle(Triangle<Vector3>(m0, triangle[1], m1), out, levels - 1);
        SubdivideTriangle(Triangle<Vector3>(m2, m1, triangle[2]), out, levels - 1);
        SubdivideTriangle(Triangle<Vector3>(m0, m1, m2), out, levels - 1);
    }

    std::vector<Triangle<Vector3>> SubdividedOctahedron(const float radius, const unsigned subdivisions)
    {
        // Clamping to MAX_SPHERE_SUBDIVISIONS caps the output at 8 * 4^7 = 131072 triangles. The
        // reserve below uses 1 << (2 * levels) as 4^levels, so levels 3 gives 8 * 64 = 512
        // triangles.
        const unsigned levels = std::min<unsigned>(subdivisions, MAX_SPHERE_SUBDIVISIONS);
        const std::vector<Vector3> vertices = OctahedronPositions(radius);
        std::vector<Triangle<Vector3>> triangles;
        triangles.reserve(OctahedronTriangles().size() * (std::size_t{1} << (2 * levels)));
        for (const TriangleIndices& face : OctahedronTriangles())
        {
            SubdivideTriangle(Triangle<Vector3>(vertices[face[0]], vertices[face[1]], vertices[face[2]]), triangles,
                              levels);
        }
        return triangles;
    }

    PlainModel MakeCube(const float size)
    {
        PlainModel cube;
        cube.AddPositions(CubePositions(size));
        for (const SquareIndices& square : CubeSquares())
        {
            AddTriangle(cube, square[0], square[1], square[2]);
            AddTriangle(cube, square[0], square[2], square[3]);
        }
        // Called once, after every face has been appended, so the edges are built from the
        // complete face list.
        cube.RebuildEdges();
        return cube;
    }

    PlainModel MakeOctahedron(const float radius)
    {
        PlainModel octahedron;
        octahedron.AddPositions(OctahedronPositions(radius));
        for (const TriangleIndices& face : OctahedronTriangles())
        {
            AddTriangle(octahedron, face[0], face[1], face[2]);
        }
        octahedron.RebuildEdges();
        return octahedron;
    }

    PlainModel MakeSphere(const float radius, const unsigned subdivisions)
    {
        const std::vector<Triangle<Vector3>> triangles = SubdividedOctahedron(radius, subdivisions);
        std::vector<PlainModel::VertexFace> faces;
        faces.reserve(triangles.size());
        for (const Triangle<Vector3>& triangle : triangles)
        {
            // Subdivision midpoints lie inside the sphere. Normalising each corner and scaling it
            // by radius moves that corner onto the sphere.
            faces.push_back({ModelVertex{triangle[0].normVector() * radius},
                             ModelVertex{triangle[1].normVector() * radius},
                             ModelVertex{triangle[2].normVector() * radius}});
        }
        return PlainModel(faces);
    }
}
