/*
 * Checks the ModelUtility vertex tables, the recursive splitting of one triangle, and the cube,
 * octahedron and sphere models built from them. Two helpers serve the model tests:
 * ExpectOutwardWinding checks each face's turn against the origin, and FaceIndices lifts a face's
 * position indices into a vector so a whole face can be compared at once. The solid tests compare
 * counts of positions, faces, edges and corners, pick out single table entries, and require
 * Validate to return an empty message. A parameterised suite repeats the sphere checks over
 * several subdivision levels.
 */
#include "Quarn/Geometry/ModelUtility.h"

#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::ApproxEqual;

        /// Every face of a solid centred on the origin turns counter-clockwise
        /// seen from outside: its normal points away from the centre.
        void ExpectOutwardWinding(const PlainModel& model)
        {
            const std::vector<Vector3>& positions = model.GetPositions();
            for (std::size_t index = 0; index < model.faces.size(); ++index)
            {
                const Vector3& a = positions[model.faces[index][0].positionIndex];
                const Vector3& b = positions[model.faces[index][1].positionIndex];
                const Vector3& c = positions[model.faces[index][2].positionIndex];
                const Vector3 centre = (a + b + c) / 3.0f;
                // The normal (b − a) × (c − b) dotted with the face's centroid is positive only
                // when it points away from the origin, which makes it an outward test just for
                // convex solids about the origin.
                EXPECT_GT((b - a).cross(c - b).dot(centre), 0.0f) << "face " << index;
            }
        }

        // Only the first three corners are read; a vector lets EXPECT_EQ compare a whole face
        // against a brace list and print both on failure.
        std::vector<std::uint64_t> FaceIndices(const PlainModel& model, const std::size_t face)
        {
            return {model.faces[face][0].positionIndex, model.faces[face][1].positionIndex,
                    model.faces[face][2].positionIndex};
        }

        TEST(ModelUtility, VertexTablesLieWhereTheSolidsNeedThem)
        {
            const std::vector<Vector3> cube = ModelUtility::CubePositions(2.0f);
            ASSERT_EQ(cube.size(), 8U);
            // The argument is the full side length: 2 puts every corner at ±1.
            EXPECT_TRUE(ApproxEqual(cube[0], Vector3(-1, -1, 1), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(cube[6], Vector3(1, 1, -1), NO_TOLERANCE));

            const std::vector<Vector3> octahedron = ModelUtility::OctahedronPositions(3.0f);
            ASSERT_EQ(octahedron.size(), 6U);
            // Here the argument is each vertex's distance from the centre: 3 gives ±3 on one axis.
            EXPECT_TRUE(ApproxEqual(octahedron[1], Vector3(0, 0, -3), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(octahedron[5], Vector3(0, -3, 0), NO_TOLERANCE));

            for (const float radius : {1.0f, 12.0f})
            {
                const std::vector<Vector3> icosahedron = ModelUtility::IcosahedronPositions(radius);
                ASSERT_EQ(icosahedron.size(), 12U);
                for (const Vector3& p : icosahedron)
                {
                    // The tolerance scales with the radius, so the check is relative: 1.2e-5 at
                    // radius 12.
                    EXPECT_NEAR(p.norm(), radius, 1e-6f * radius);
                }
                EXPECT_TRUE(ApproxEqual(icosahedron[8], Vector3(0, -0.850650847f, -0.525731087f) * radius));
            }
        }

        TEST(ModelUtility, SubdivideTriangleEmitsFourToTheLevelsDepthFirst)
        {
            const Triangle<Vector3> triangle(Vector3(0, 0, 0), Vector3(8, 0, 0), Vector3(0, 8, 0));
            for (const unsigned levels : {0U, 1U, 2U, 3U})
            {
                SCOPED_TRACE(levels);
                std::vector<Triangle<Vector3>> out(1);
                ModelUtility::SubdivideTriangle(triangle, out, levels);
                // The vector starts with one placeholder, so SubdivideTriangle appends; each level
                // splits every triangle in four, giving 4^levels new ones, e.g. 1 + 16 = 17 at
                // level 2 and 1 + 1 at level 0.
                ASSERT_EQ(out.size(), 1U + (1U << (2 * levels)));
                float area = 0.0f;
                for (std::size_t index = 1; index < out.size(); ++index)
                {
                    const Vector3 normal = (out[index][1] - out[index][0]).cross(out[index][2] - out[index][1]);
                    // A positive z component means each piece keeps the original's
                    // counter-clockwise turn in the xy plane; the areas must add up to the
                    // original's half of 8 × 8 = 32.
                    EXPECT_GT(normal.z, 0.0f);
                    area += 0.5f * normal.norm();
                }
                EXPECT_FLOAT_EQ(area, 32.0f);
            }

            std::vector<Triangle<Vector3>> out;
            // Starting empty, level 2 gives exactly 16 pieces, indices 0 to 15, and the
            // depth-first order fixes which piece sits at each index.
            ModelUtility::SubdivideTriangle(triangle, out, 2);
            // t0, the midpoint of t0 and m0 = (4, 0, 0), of t0 and m2 = (0, 4, 0).
            EXPECT_TRUE(ApproxEqual(out[0][0], Vector3(0, 0, 0), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(out[0][1], Vector3(2, 0, 0), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(out[0][2], Vector3(0, 2, 0), NO_TOLERANCE));
            // The last one is the centre triangle of the centre triangle.
            EXPECT_TRUE(ApproxEqual(out[15][0], Vector3(4, 2, 0), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(out[15][1], Vector3(2, 4, 0), NO_TOLERANCE));
            EXPECT_TRUE(ApproxEqual(out[15][2], Vector3(2, 2, 0), NO_TOLERANCE));
        }

        TEST(ModelUtility, PolyhedraHaveTheirTablesAndAClosedSurface)
        {
            const PlainModel cube = ModelUtility::MakeCube(2.0f);
            ASSERT_EQ(cube.faces.size(), 12U);
            EXPECT_EQ(cube.GetPositions().size(), 8U);
            // 12 cube edges plus one diagonal per square face make 18, and 8 − 18 + 12 = 2 as
            // Euler requires; 36 corners are 12 faces × 3.
            EXPECT_EQ(cube.edges.size(), 18U);
            EXPECT_EQ(cube.totalFaceVertices, 36U);
            EXPECT_EQ(FaceIndices(cube, 0), (std::vector<std::uint64_t>{0, 1, 2}));
            EXPECT_EQ(FaceIndices(cube, 1), (std::vector<std::uint64_t>{0, 2, 3}));
            EXPECT_EQ(FaceIndices(cube, 11), (std::vector<std::uint64_t>{4, 1, 0}));
            EXPECT_TRUE(ApproxEqual(cube.GetCentroid(), Vector3::ZeroVector(), NO_TOLERANCE));

            const PlainModel octahedron = ModelUtility::MakeOctahedron(1.0f);
            EXPECT_EQ(octahedron.GetPositions().size(), 6U);
            ASSERT_EQ(octahedron.faces.size(), 8U);
            // 6 − 12 + 8 = 2, and 8 faces × 3 give 24 corners.
            EXPECT_EQ(octahedron.edges.size(), 12U);
            EXPECT_EQ(octahedron.totalFaceVertices, 24U);
            EXPECT_EQ(FaceIndices(octahedron, 7), (std::vector<std::uint64_t>{1, 0, 5}));

            for (const PlainModel* model : {&cube, &octahedron})
            {
                EXPECT_EQ(model->Validate(), "");
                for (const AdjacentEdges& entry : model->adjacentEdges)
                {
                    for (const std::uint64_t slot : entry)
                    {
                        // On a closed surface every edge borders two faces, so no neighbour slot
                        // should be left at NO_ADJACENT_EDGE.
                        EXPECT_NE(slot, NO_ADJACENT_EDGE);
                    }
                }
                ExpectOutwardWinding(*model);
            }
        }

        // One sphere level with the position and face counts it must produce.
        struct SphereCase
        {
            unsigned subdivisions;
            std::size_t positions;
            std::size_t faces;
        };

        class ModelUtilitySphere : public ::testing::TestWithParam<SphereCase>
        {
        };

        TEST_P(ModelUtilitySphere, HasItsCountsAndEveryCornerOnTheSphere)
        {
            const SphereCase& c = GetParam();
            for (const float radius : {1.0f, 10.0f})
            {
                SCOPED_TRACE(radius);
                // Each level splits every face of the 8-face octahedron in four, so faces are 8 ×
                // 4^level and positions faces / 2 + 2: 32 and 18 at level 1, 512 and 258 at level
                // 3.
                const PlainModel sphere = ModelUtility::MakeSphere(radius, c.subdivisions);
                EXPECT_EQ(sphere.GetPositions().size(), c.positions);
                ASSERT_EQ(sphere.faces.size(), c.faces);
                EXPECT_EQ(sphere.totalFaceVertices, 3 * c.faces);
                // Euler: a closed triangle surface has 3/2 edges per face.
                EXPECT_EQ(sphere.edges.size(), 3 * c.faces / 2);
                EXPECT_EQ(sphere.Validate(), "");
                // The centroid tolerance is the radius itself, so this only rejects a centre far
                // off the origin.
                EXPECT_TRUE(ApproxEqual(sphere.GetCentroid(), Vector3::ZeroVector(), radius));
                for (const Vector3& p : sphere.GetPositions())
                {
                    // Each position offset by the centroid must lie at the radius to within a
                    // relative 2e-6, which is 2e-5 at radius 10.
                    EXPECT_NEAR((p + sphere.GetCentroid()).norm(), radius, 2e-6f * radius);
                }
                ExpectOutwardWinding(sphere);
            }
        }

        INSTANTIATE_TEST_SUITE_P(Levels, ModelUtilitySphere,
                                 ::testing::Values(SphereCase{0, 6, 8}, SphereCase{1, 18, 32}, SphereCase{3, 258, 512},
                                                   // More levels than the limit give the level-7 sphere.
                                                   SphereCase{50, 65538, 131072}),
                                 [](const ::testing::TestParamInfo<SphereCase>& info) {
                                     // Parameter names must be alphanumeric, so the level becomes
                                     // a suffix such as Subdivisions50.
                                     return "Subdivisions" + std::to_string(info.param.subdivisions);
                                 });
    }
}
