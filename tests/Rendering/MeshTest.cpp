// Mesh construction and the textured generators: no OpenGL context is needed
// as long as no GPU data is created.
#include "Quarn/Rendering/Mesh.h"
#include "Quarn/Rendering/MeshUtility.h"

#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::ApproxEqual;

        // Builds one input corner for Mesh construction: a position with its own texture
        // coordinate.
        MeshVertex Corner(const Vector3& position, const float u, const float v)
        {
            return MeshVertex{position, TextureCoordinate(u, v)};
        }

        void ExpectOutwardWinding(const Mesh& mesh)
        {
            const std::vector<Vector3>& positions = mesh.GetPositions();
            for (std::size_t index = 0; index < mesh.faces.size(); ++index)
            {
                const Vector3& a = positions[mesh.faces[index][0].positionIndex];
                const Vector3& b = positions[mesh.faces[index][1].positionIndex];
                const Vector3& c = positions[mesh.faces[index][2].positionIndex];
                // (b − a) × (c − b) is the face normal for counter-clockwise corners. A positive
                // dot product with the face's centre means it points away from the origin, so the
                // mesh must surround the origin. For corners (1,0,0), (0,1,0), (0,0,1) the cross
                // product is (1,1,1), and its dot product with the centre (⅓,⅓,⅓) is 1.
                EXPECT_GT((b - a).cross(c - b).dot((a + b + c) / 3.0f), 0.0f) << "face " << index;
            }
        }

        TEST(SphericalUVMapping, MapsTheAxesToTheirExactCoordinates)
        {
            struct Case
            {
                Vector3 direction;
                float u;
                float v;
            };
            // Going round the equator, u runs +x at 1, −z at 0.25, −x at 0.5 and +z at 0.75. +y
            // gives v = 1 regardless of length, as (0, 5, 0) shows. −y gives a tiny positive v,
            // which EXPECT_FLOAT_EQ's few-ULP tolerance requires to match as written.
            for (const Case& c : {Case{Vector3(1, 0, 0), 1.0f, 0.5f}, Case{Vector3(0, 0, -1), 0.25f, 0.5f},
                                  Case{Vector3(-1, 0, 0), 0.5f, 0.5f}, Case{Vector3(0, 0, 1), 0.75f, 0.5f},
                                  Case{Vector3(0, 1, 0), 1.0f, 1.0f}, Case{Vector3(0, 5, 0), 1.0f, 1.0f},
                                  Case{Vector3(0, -1, 0), 1.0f, 1.3913767e-08f}})
            {
                SCOPED_TRACE(Testing::Describe(c.direction));
                const TextureCoordinate mapped = MeshUtility::SphericalUVMapping(c.direction);
                EXPECT_FLOAT_EQ(mapped.x, c.u);
                EXPECT_FLOAT_EQ(mapped.y, c.v);
            }
        }

        TEST(MeshUtility, CubeIsTexturedPerSquare)
        {
            const Mesh cube = MeshUtility::MakeCube(2.0f);
            ASSERT_EQ(cube.GetPositions().size(), 8U);
            for (const Vector3& p : cube.GetPositions())
            {
                EXPECT_TRUE(ApproxEqual(Vector3(std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)), Vector3(1, 1, 1),
                                        NO_TOLERANCE));
            }
            ASSERT_EQ(cube.faces.size(), 12U);
            // 18 edges are the cube's 12 edges plus one diagonal for each of its 6 squares.
            EXPECT_EQ(cube.edges.size(), 18U);
            EXPECT_EQ(cube.totalFaceVertices, 36U);
            ASSERT_EQ(cube.textureCoordinates.size(), 4U);
            EXPECT_TRUE(cube.normals.empty());
            // The first two faces form one square split along its diagonal into (0, 1, 2) and (0,
            // 2, 3). The texture indices repeat the position indices, so every square is mapped
            // onto the same four texture corners.
            const std::uint64_t expected[2][3][2] = {{{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {2, 2}, {3, 3}}};
            for (std::size_t face = 0; face < 2; ++face)
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    EXPECT_EQ(cube.faces[face][corner].positionIndex, expected[face][corner][0]);
                    EXPECT_EQ(cube.faces[face][corner].textureCoordinateIndex, expected[face][corner][1]);
                }
            }
            ExpectOutwardWinding(cube);
        }

        TEST(MeshUtility, OctahedronAndIcosahedronAreSphericallyMapped)
        {
            const Mesh octahedron = MeshUtility::MakeOctahedron(1.0f);
            EXPECT_EQ(octahedron.GetPositions().size(), 6U);
            EXPECT_EQ(octahedron.faces.size(), 8U);
            EXPECT_EQ(octahedron.edges.size(), 12U);
            EXPECT_EQ(octahedron.totalFaceVertices, 24U);
            ASSERT_EQ(octahedron.textureCoordinates.size(), 6U);
            // Each entry equals the SphericalUVMapping case for +x, −z, −x, +z, +y and −y in that
            // order, so the positions are stored in that order and mapped one to one.
            const float expected[6][2] = {{1.0f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f},
                                          {0.75f, 0.5f}, {1.0f, 1.0f}, {1.0f, 1.3913767e-08f}};
            for (std::size_t index = 0; index < 6; ++index)
            {
                EXPECT_FLOAT_EQ(octahedron.textureCoordinates[index].x, expected[index][0]) << index;
                EXPECT_FLOAT_EQ(octahedron.textureCoordinates[index].y, expected[index][1]) << index;
            }
            for (const AdjacentEdges& entry : octahedron.adjacentEdges)
            {
                // No edge lacks an adjacent edge, so the octahedron is closed.
                EXPECT_EQ(std::count(entry.begin(), entry.end(), NO_ADJACENT_EDGE), 0);
            }
            for (const auto& face : octahedron.faces)
            {
                for (const MeshVertexIndexer& corner : face)
                {
                    // Texture indices equal position indices: each corner shares its position's
                    // single spherical coordinate.
                    EXPECT_EQ(corner.textureCoordinateIndex, corner.positionIndex);
                }
            }

            const Mesh icosahedron = MeshUtility::MakeIcosahedron(1.0f);
            EXPECT_EQ(icosahedron.GetPositions().size(), 12U);
            EXPECT_EQ(icosahedron.faces.size(), 20U);
            EXPECT_EQ(icosahedron.edges.size(), 30U);
            EXPECT_EQ(icosahedron.totalFaceVertices, 60U);
            for (const Vector3& p : icosahedron.GetPositions())
            {
                EXPECT_NEAR(p.norm(), 1.0f, 1e-6f);
            }
            ExpectOutwardWinding(octahedron);
            ExpectOutwardWinding(icosahedron);
        }

        struct SphereCase
        {
            unsigned subdivisions;
            std::size_t positions;
            std::size_t faces;
        };

        class MeshUtilitySphere : public ::testing::TestWithParam<SphereCase>
        {
        };

        TEST_P(MeshUtilitySphere, IsClosedOutwardAndSeamless)
        {
            const SphereCase& c = GetParam();
            const float radius = 7.5f;
            const Mesh sphere = MeshUtility::MakeSphere(radius, c.subdivisions);
            EXPECT_EQ(sphere.GetPositions().size(), c.positions);
            ASSERT_EQ(sphere.faces.size(), c.faces);
            // For a closed triangle mesh every edge borders two faces, so E = 3F/2. By Euler's
            // formula V = F/2 + 2, which gives the cases below: 8 → 6, 32 → 18, 128 → 66.
            EXPECT_EQ(sphere.edges.size(), 3 * c.faces / 2);
            EXPECT_TRUE(ApproxEqual(sphere.GetCentroid(), Vector3::ZeroVector(), radius));
            for (const Vector3& p : sphere.GetPositions())
            {
                // Stored positions are relative to the centroid, so adding it back gives the
                // sphere's own coordinates. Each must lie at the radius within 2e-6 of it.
                EXPECT_NEAR((p + sphere.GetCentroid()).norm(), radius, 2e-6f * radius);
            }
            ExpectOutwardWinding(sphere);
            // Without the seam repair a face beside the seam would run from
            // u = 1 back to u = 0 across the whole texture. The poles are
            // left alone: they lie on the seam line.
            for (std::size_t index = 0; index < sphere.faces.size(); ++index)
            {
                float lowest = 1.0f;
                float highest = 0.0f;
                bool touchesPole = false;
                for (const MeshVertexIndexer& corner : sphere.faces[index])
                {
                    const Vector3 p = sphere.GetPositions()[corner.positionIndex] + sphere.GetCentroid();
                    // A corner with |y| at the radius is a pole. Faces touching one are exempt,
                    // because the poles lie on the seam.
                    touchesPole = touchesPole || FEqual(std::fabs(p.y), radius, 10.0f);
                    const float u = sphere.textureCoordinates[corner.textureCoordinateIndex].x;
                    lowest = std::min(lowest, u);
                    highest = std::max(highest, u);
                }
                if (!touchesPole)
                {
                    // A u spread under one half means the face does not wrap across the seam.
                    EXPECT_LT(highest - lowest, 0.5f) << "face " << index;
                }
            }
        }

        INSTANTIATE_TEST_SUITE_P(Levels, MeshUtilitySphere,
                                 ::testing::Values(SphereCase{0, 6, 8}, SphereCase{1, 18, 32}, SphereCase{2, 66, 128},
                                                   SphereCase{9, 65538, 131072}),
                                 [](const ::testing::TestParamInfo<SphereCase>& info) {
                                     return "Subdivisions" + std::to_string(info.param.subdivisions);
                                 });

        TEST(Mesh, QuadFacesMergeTheirTextureCoordinates)
        {
            // A single four-corner face is split into two triangles, (0,1,2) and (0,2,3), which
            // share corners 0 and 2 and their coordinates.
            const Mesh mesh({{Corner(Vector3(0, 0, 0), 0, 0), Corner(Vector3(1, 0, 0), 1, 0),
                              Corner(Vector3(1, 1, 0), 1, 1), Corner(Vector3(0, 1, 0), 0, 1)}});
            ASSERT_EQ(mesh.faces.size(), 2U);
            EXPECT_EQ(mesh.GetPositions().size(), 4U);
            EXPECT_EQ(mesh.textureCoordinates.size(), 4U);
            EXPECT_EQ(mesh.totalFaceVertices, 6U);
            // Each corner keeps its own texture coordinate through the merge.
            const float expected[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
            for (unsigned long face = 0; face < 2; ++face)
            {
                for (int corner = 0; corner < 3; ++corner)
                {
                    const MeshVertex vertex = mesh.GetVertex(face, corner);
                    EXPECT_FLOAT_EQ(vertex.textureCoordinate.x, expected[face][corner][0]);
                    EXPECT_FLOAT_EQ(vertex.textureCoordinate.y, expected[face][corner][1]);
                    // Positions are stored relative to the centroid, so adding it back restores
                    // the input square, whose corners equal their texture coordinates.
                    EXPECT_TRUE(ApproxEqual(vertex.position + mesh.GetCentroid(),
                                            Vector3(expected[face][corner][0], expected[face][corner][1], 0)));
                }
            }
        }

        TEST(Mesh, DroppedFacesGiveNoTextureCoordinatesAndAreReported)
        {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            Mesh mesh;
            std::vector<std::uint64_t> removed;
            // Face 0 lies on one line, face 2 has a single corner, and face 1 has a NaN u on its
            // second corner.
            mesh.Construct({{Corner(Vector3(0, 0, 0), 0.9f, 0.9f), Corner(Vector3(1, 0, 0), 0.8f, 0.8f),
                             Corner(Vector3(2, 0, 0), 0.7f, 0.7f)},
                            {Corner(Vector3(0, 0, 0), 0, 0), Corner(Vector3(1, 0, 0), nan, 0.5f),
                             Corner(Vector3(0, 1, 0), 0, 1)},
                            {Corner(Vector3(0, 0, 0), 0, 0)}},
                           &removed);
            // Reported indices count positions in the input list. The coordinates of the two
            // dropped faces never enter the mesh's texture coordinates.
            EXPECT_EQ(removed, (std::vector<std::uint64_t>{0, 2}));
            ASSERT_EQ(mesh.faces.size(), 1U);
            // Only two coordinates remain for the kept face's three corners, and the NaN corner
            // reads back a u of 0.
            ASSERT_EQ(mesh.textureCoordinates.size(), 2U);
            EXPECT_FLOAT_EQ(mesh.GetVertex(0, 1).textureCoordinate.x, 0.0f);
            EXPECT_FLOAT_EQ(mesh.GetVertex(0, 2).textureCoordinate.y, 1.0f);
        }

        TEST(Mesh, AssignNormalsAveragesFaceNormalsAndLeavesUnusedPositionsAtZero)
        {
            Mesh octahedron = MeshUtility::MakeOctahedron(2.0f);
            // The extra position belongs to no face, so no face normal reaches it.
            octahedron.AddPosition(Vector3(5, 5, 5));
            octahedron.AssignNormals();
            ASSERT_EQ(octahedron.normals.size(), 7U);
            for (std::size_t index = 0; index < 6; ++index)
            {
                // Four faces meet at each vertex, their normals (4, +-4, +-4)
                // turned to that vertex: the mean is (4, 0, 0) turned likewise.
                const Vector3 expected = octahedron.GetPositions()[index] * 2.0f;
                EXPECT_TRUE(ApproxEqual(octahedron.normals[index], expected, 10.0f)) << index;
            }
            EXPECT_TRUE(ApproxEqual(octahedron.normals[6], Vector3::ZeroVector(), NO_TOLERANCE));
            for (const auto& face : octahedron.faces)
            {
                for (const MeshVertexIndexer& corner : face)
                {
                    // Normals are stored per position, so every corner's normal index equals its
                    // position index.
                    EXPECT_EQ(corner.normalIndex, corner.positionIndex);
                }
            }
        }

        TEST(Mesh, ClearKeepsTheColourAndCopiesHaveNoGPUData)
        {
            Mesh cube = MeshUtility::MakeCube(1.0f);
            cube.SetColor(Color::Red());
            cube.AssignNormals();
            // The copy is taken before Clear, so it keeps 12 faces and one normal per position
            // (8), but it has no GPU data.
            const Mesh copy = cube;
            cube.Clear();
            EXPECT_TRUE(cube.GetPositions().empty());
            EXPECT_TRUE(cube.normals.empty());
            EXPECT_TRUE(cube.textureCoordinates.empty());
            EXPECT_EQ(cube.totalFaceVertices, 0U);
            ASSERT_EQ(cube.colors.size(), 1U);
            // Clear empties geometry but keeps the single red colour, whose green channel is 0.
            EXPECT_EQ(cube.colors[0].g, 0);
            EXPECT_EQ(copy.faces.size(), 12U);
            EXPECT_EQ(copy.normals.size(), 8U);
            EXPECT_EQ(copy.GetGPUVertexData(), nullptr);

            const Mesh fresh;
            // A new mesh starts with one opaque white colour and all four vertex components
            // switched on.
            ASSERT_EQ(fresh.colors.size(), 1U);
            EXPECT_EQ(fresh.colors[0].r, 255);
            EXPECT_EQ(fresh.colors[0].a, 255);
            EXPECT_TRUE(fresh.usePositions && fresh.useNormals && fresh.useTextureCoordinates && fresh.useColors);
        }
    }
}
