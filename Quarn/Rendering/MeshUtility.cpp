/*
 * Builds the cube, octahedron, icosahedron and sphere meshes from the position and index tables in
 * ModelUtility, and gives every vertex a texture coordinate. The cube and the two polyhedra take
 * an indexed path. Positions and texture coordinates are appended first, then faces that index
 * them are added through AddFaceToMesh, then RebuildEdges runs once at the end, because
 * AddFaceToMesh leaves the edges alone. The sphere takes a different path: it builds faces that
 * carry their own corner values and hands them to the Mesh constructor. SphericalUVMapping serves
 * both the sphere and the polyhedra.
 */
#include "Quarn/Rendering/MeshUtility.h"

#include "Quarn/Geometry/ModelUtility.h"
#include "Quarn/Geometry/Plane.h"
#include "Quarn/Math/Float.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace Quarn::MeshUtility
{
    namespace
    {
        // Texture coordinate i is computed from position i, in the same order, so the three-index
        // AddFaceToMesh overload can reuse each position index as its texture index.
        template <std::size_t N>
        Mesh MakeSphericallyMapped(const std::vector<Vector3>& vertices,
                                   const std::array<ModelUtility::TriangleIndices, N>& triangles)
        {
            Mesh mesh;
            mesh.AddPositions(vertices);
            for (const Vector3& vertex : vertices)
            {
                mesh.AddTextureCoordinate(SphericalUVMapping(vertex));
            }
            for (const ModelUtility::TriangleIndices& triangle : triangles)
            {
                AddFaceToMesh(mesh, triangle[0], triangle[1], triangle[2]);
            }
            // Edges are rebuilt once, after every face exists, rather than once per face.
            mesh.RebuildEdges();
            return mesh;
        }
    }

    Mesh MakeCube(const float size)
    {
        Mesh cube;
        cube.AddPositions(ModelUtility::CubePositions(size));
        // These four corners of the unit square sit at texture indices 0 to 3, and every square
        // face reuses them.
        cube.AddTextureCoordinate(TextureCoordinate(0.0f, 0.0f));
        cube.AddTextureCoordinate(TextureCoordinate(1.0f, 0.0f));
        cube.AddTextureCoordinate(TextureCoordinate(1.0f, 1.0f));
        cube.AddTextureCoordinate(TextureCoordinate(0.0f, 1.0f));
        for (const ModelUtility::SquareIndices& square : ModelUtility::CubeSquares())
        {
            // Each square is split along its diagonal square[0]–square[2]. The first triangle
            // takes texture corners 0, 1, 2 and the second takes 0, 2, 3, so for example square[3]
            // maps to (0, 1).
            AddFaceToMesh(cube, square[0], square[1], square[2], 0, 1, 2);
            AddFaceToMesh(cube, square[0], square[2], square[3], 0, 2, 3);
        }
        cube.RebuildEdges();
        return cube;
    }

    Mesh MakeOctahedron(const float radius)
    {
        return MakeSphericallyMapped(ModelUtility::OctahedronPositions(radius), ModelUtility::OctahedronTriangles());
    }

    Mesh MakeIcosahedron(const float radius)
    {
        return MakeSphericallyMapped(ModelUtility::IcosahedronPositions(radius),
                                     ModelUtility::IcosahedronTriangles());
    }

    Mesh MakeSphere(const float radius, const unsigned subdivisions)
    {
        const std::vector<Triangle<Vector3>> triangles = ModelUtility::SubdividedOctahedron(radius, subdivisions);
        // The texture wraps at u = 1 / u = 0 on the half-plane x > 0, y any,
        // z = 0. Faces on the z < 0 side of it take u = 0 there, those on
        // z >= 0 keep u = 1, so no face interpolates across the whole texture.
        const Plane seamSide(Vector3::ZeroVector(), Vector3::NegativeZAxis());
        std::vector<Mesh::VertexFace> faces;
        faces.reserve(triangles.size());
        for (const Triangle<Vector3>& triangle : triangles)
        {
            Mesh::VertexFace face(3);
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                // Each corner is normalised and then scaled, so it lies at exactly `radius` from
                // the origin whatever length the subdivided triangle gave it. The texture
                // coordinate is then taken from that final position.
                face[corner].position = triangle[corner].normVector() * radius;
                face[corner].textureCoordinate = SphericalUVMapping(face[corner].position);
            }
            const TrianglePlaneRelation side = seamSide.triangleIntersectionTest(triangle);
            // Triangles wholly on the other side keep their coordinates. On the chosen side, only
            // corners whose u equals 1 within FEqual's tolerance are moved to 0.
            if (side == TrianglePlaneRelation::Straddles || side == TrianglePlaneRelation::PositiveSide)
            {
                for (MeshVertex& corner : face)
                {
                    if (FEqual(corner.textureCoordinate.x, 1.0f))
                    {
                        corner.textureCoordinate.x = 0.0f;
                    }
                }
            }
            faces.push_back(std::move(face));
        }
        return Mesh(faces);
    }

    TextureCoordinate SphericalUVMapping(const Vector3& p)
    {
        // Worked example: p = (1, 0, 0) gives d = (-1, -0, -0). atan2(-0, -1) is -pi, so u = 0.5 +
        // 0.5 = 1 and v = 0.5. A seam corner with z = +0 therefore comes out at u = 1.
        const Vector3 d = (-p).normVector();
        // 2 pi as the float PI doubled in float precision, the rest in double.
        const double twoPi = static_cast<double>(2.0f * PI);
        const double u = 0.5 - std::atan2(static_cast<double>(d.z), static_cast<double>(d.x)) / twoPi;
        // Since 2 * asin / 2pi equals asin / pi, v runs from 0 where d.y = 1 (p pointing down) to
        // 1 where d.y = -1 (p pointing up).
        const double v = 0.5 - 2.0 * (std::asin(static_cast<double>(d.y)) / twoPi);
        return TextureCoordinate(static_cast<float>(u), static_cast<float>(v));
    }

    void AddFaceToMesh(Mesh& mesh, const unsigned long p0, const unsigned long p1, const unsigned long p2,
                       const unsigned long t0, const unsigned long t1, const unsigned long t2)
    {
        // Each face has exactly three corners, and each corner holds one position index and one
        // texture-coordinate index.
        Mesh::Face face(3);
        face[0].positionIndex = p0;
        face[1].positionIndex = p1;
        face[2].positionIndex = p2;
        face[0].textureCoordinateIndex = t0;
        face[1].textureCoordinateIndex = t1;
        face[2].textureCoordinateIndex = t2;
        mesh.faces.push_back(std::move(face));
        // The face is pushed onto `faces` directly, so the running corner count has to be raised
        // here to stay equal to the total number of corners in `faces`.
        mesh.totalFaceVertices += 3;
    }

    void AddFaceToMesh(Mesh& mesh, const unsigned long p0, const unsigned long p1, const unsigned long p2)
    {
        AddFaceToMesh(mesh, p0, p1, p2, p0, p1, p2);
    }
}
