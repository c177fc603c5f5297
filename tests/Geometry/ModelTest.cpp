/*
 * Tests PlainModel construction from lists of corners per face. Corners within a small tolerance
 * merge into one position. Unusable faces are dropped, with their input indices reported. Faces
 * with more than three corners are fanned into triangles. Positions are re-centred on their mean,
 * and the mean is kept as the centroid. The helpers map stored corners back to input space and
 * rebuild the expected table of edge neighbours from the faces, which ExpectConsistentEdges
 * compares with adjacentEdges. Later tests cover Clear, bounds in GetVertex, copying, coordinates
 * near the float limit and seeded random closed solids.
 */
#include "Quarn/Geometry/Model.h"
#include "Quarn/Geometry/ModelUtility.h"
#include "Quarn/Math/Transformation.h"

#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::ApproxEqual;
        using Face = PlainModel::VertexFace;

        // A triangle whose corners carry only positions; every other ModelVertex field keeps its
        // default.
        Face MakeFace(const Vector3& a, const Vector3& b, const Vector3& c)
        {
            return {ModelVertex{a}, ModelVertex{b}, ModelVertex{c}};
        }

        /// The model-space position of a corner before re-centring.
        Vector3 InputPosition(const PlainModel& model, const std::size_t face, const std::size_t corner)
        {
            // Stored positions are relative to the centroid, so adding it back gives the position
            // the caller passed in, within rounding.
            return model.GetPositions()[model.faces[face][corner].positionIndex] + model.GetCentroid();
        }

        // An edge used by one face fills two slots and an edge shared by two faces fills four.
        // Empty slots hold NO_ADJACENT_EDGE.
        std::size_t FilledSlots(const AdjacentEdges& entry)
        {
            return static_cast<std::size_t>(
                std::count_if(entry.begin(), entry.end(), [](const std::uint64_t slot) { return slot != NO_ADJACENT_EDGE; }));
        }

        // edges is keyed with the smaller position index first, so the pair is ordered before the
        // lookup.
        std::uint64_t EdgeNumber(const PlainModel& model, const std::uint64_t a, const std::uint64_t b)
        {
            return model.edges.at(a < b ? Edge(a, b) : Edge(b, a));
        }

        /// A valid model whose every edge's entry holds the other two edges
        /// of each of its first two faces, in face order.
        void ExpectConsistentEdges(const PlainModel& model)
        {
            // Validate returns an empty string for a valid model. ASSERT here returns only from
            // this helper; the calling test goes on.
            ASSERT_EQ(model.Validate(), "");

            // Maps each edge number to the neighbours expected in its adjacentEdges entry, in face
            // order.
            std::map<std::uint64_t, std::vector<std::uint64_t>> expected;
            for (const auto& face : model.faces)
            {
                const std::uint64_t e01 = EdgeNumber(model, face[0].positionIndex, face[1].positionIndex);
                const std::uint64_t e12 = EdgeNumber(model, face[1].positionIndex, face[2].positionIndex);
                const std::uint64_t e20 = EdgeNumber(model, face[2].positionIndex, face[0].positionIndex);
                // For each edge of a face, the other two edges of that face in fixed order: e01
                // gets (e12, e20), e12 gets (e01, e20) and e20 gets (e01, e12).
                for (const auto& [edge, first, second] : {std::tuple{e01, e12, e20}, std::tuple{e12, e01, e20},
                                                          std::tuple{e20, e01, e12}})
                {
                    std::vector<std::uint64_t>& neighbours = expected[edge];
                    // Only the first two faces on an edge contribute, filling at most four slots.
                    // A third face on the same edge is ignored, as the three-face test below
                    // expects.
                    if (neighbours.size() < 4)
                    {
                        neighbours.push_back(first);
                        neighbours.push_back(second);
                    }
                }
            }
            for (std::uint64_t edge = 0; edge < model.adjacentEdges.size(); ++edge)
            {
                // operator[] yields an empty list for an edge no face reached, so such an entry
                // must be all empty slots.
                std::vector<std::uint64_t> neighbours = expected[edge];
                // Pads to the four slots of an entry, so an edge with one face expects two
                // trailing NO_ADJACENT_EDGE values.
                neighbours.resize(4, NO_ADJACENT_EDGE);
                const AdjacentEdges& entry = model.adjacentEdges[edge];
                EXPECT_EQ(std::vector<std::uint64_t>(entry.begin(), entry.end()), neighbours) << "edge " << edge;
            }
        }

        // A unit square split along the diagonal a-c: 4 distinct positions, 4 sides plus 1
        // diagonal for 5 edges, and 6 face corners.
        TEST(Model, TwoTrianglesSharingAnEdgeGiveFourPositionsAndFiveEdges)
        {
            const Vector3 a(0, 0, 0);
            const Vector3 b(1, 0, 0);
            const Vector3 c(1, 1, 0);
            const Vector3 d(0, 1, 0);
            const PlainModel model({MakeFace(a, b, c), MakeFace(a, c, d)});

            EXPECT_EQ(model.GetPositions().size(), 4U);
            ASSERT_EQ(model.faces.size(), 2U);
            EXPECT_EQ(model.totalFaceVertices, 6U);
            ASSERT_EQ(model.edges.size(), 5U);
            ExpectConsistentEdges(model);

            // Face 0 is a, b, c, so its corners 0 and 2 form the diagonal a-c shared with face 1.
            const std::uint64_t shared =
                EdgeNumber(model, model.faces[0][0].positionIndex, model.faces[0][2].positionIndex);
            for (std::uint64_t edge = 0; edge < 5; ++edge)
            {
                SCOPED_TRACE(edge);
                // Only the diagonal borders two faces and fills four slots; each side fills two.
                EXPECT_EQ(FilledSlots(model.adjacentEdges[edge]), edge == shared ? 4U : 2U);
            }
            const AdjacentEdges& sharedEntry = model.adjacentEdges[shared];
            // The four neighbours of the diagonal are the other two edges of each triangle, all
            // distinct, and never the diagonal itself.
            EXPECT_EQ(std::set<std::uint64_t>(sharedEntry.begin(), sharedEntry.end()).size(), 4U);
            EXPECT_EQ(std::count(sharedEntry.begin(), sharedEntry.end(), shared), 0);
        }

        // The second face repeats the corner (1,0,0) shifted in x. A shift of 0.00005 merges it,
        // giving 6 - 1 = 5 positions; 0.0002 keeps it apart, giving 6.
        TEST(Model, MergesCornersWithinTheToleranceOnly)
        {
            struct Case
            {
                float offset;
                std::size_t positions;
            };
            for (const Case& c : {Case{0.00005f, 5}, Case{0.0002f, 6}})
            {
                SCOPED_TRACE(c.offset);
                const PlainModel model({MakeFace(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)),
                                        MakeFace(Vector3(1 + c.offset, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, 2))});
                EXPECT_EQ(model.GetPositions().size(), c.positions);
                EXPECT_EQ(model.faces.size(), 2U);
            }
        }

        TEST(Model, DropsUnusableFacesAndKeepsTheOrderOfTheRest)
        {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            const float infinity = std::numeric_limits<float>::infinity();
            // Input indices 0, 2 and 8 are usable. 1 has two corners 3e-5 apart that merge, 3 is
            // collinear, 4 has two corners, 5 and 6 hold NaN or infinity, and 7 is empty. Kept
            // faces give 9 positions, face 1 gives 2 after merging and face 3 gives 3.
            const std::vector<Face> faces = {
                MakeFace(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
                MakeFace(Vector3(5, 0, 0), Vector3(5, 0.00003f, 0), Vector3(5, 1, 0)),  // two corners merge
                MakeFace(Vector3(0, 0, 3), Vector3(1, 0, 3), Vector3(0, 1, 3)),
                MakeFace(Vector3(0, 0, 7), Vector3(1, 1, 7), Vector3(2, 2, 7)),  // collinear
                {ModelVertex{Vector3(9, 9, 9)}, ModelVertex{Vector3(8, 9, 9)}},  // too few corners
                MakeFace(Vector3(nan, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
                MakeFace(Vector3(0, 0, 0), Vector3(infinity, 0, 0), Vector3(0, 1, 0)),
                {},
                MakeFace(Vector3(0, 0, -2), Vector3(1, 0, -2), Vector3(0, 1, -2)),
            };
            PlainModel model;
            // Pre-filled with 42, so the expected result shows Construct replaces the list and
            // does not append to it.
            std::vector<std::uint64_t> removed = {42};
            model.Construct(faces, &removed);

            // Dropped faces are reported by input index, in ascending order.
            EXPECT_EQ(removed, (std::vector<std::uint64_t>{1, 3, 4, 5, 6, 7}));
            ASSERT_EQ(model.faces.size(), 3U);
            EXPECT_EQ(model.totalFaceVertices, 9U);
            // Pairs of (kept face, input face): the survivors keep their relative order, and each
            // corner maps back to the same input corner.
            for (const auto& [kept, input] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{2, 8}})
            {
                SCOPED_TRACE(input);
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    EXPECT_TRUE(ApproxEqual(InputPosition(model, kept, corner), faces[input][corner].position));
                }
            }
            // Degenerate faces still give their merged positions; faces that
            // cannot be read give none, so nothing is NaN or infinite.
            EXPECT_EQ(model.GetPositions().size(), 9U + 2U + 3U);
            for (const Vector3& p : model.GetPositions())
            {
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            }
            ExpectConsistentEdges(model);
        }

        // A single collinear triangle is dropped, but its three distinct corners still become
        // positions, while faces, edges and the corner count stay empty.
        TEST(Model, AllFacesDegenerateLeaveMergedPositionsOnly)
        {
            PlainModel model;
            std::vector<std::uint64_t> removed;
            model.Construct({MakeFace(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0))}, &removed);
            EXPECT_EQ(removed, (std::vector<std::uint64_t>{0}));
            EXPECT_EQ(model.GetPositions().size(), 3U);
            EXPECT_TRUE(model.faces.empty());
            EXPECT_TRUE(model.edges.empty());
            EXPECT_EQ(model.totalFaceVertices, 0U);
        }

        TEST(Model, RecentresOnTheMeanOfTheMergedPositions)
        {
            const unsigned seed = 20240611;
            std::mt19937 engine(seed);
            // Two corner spreads, ±1 and ±15, each around a random placement within ±130. The
            // large offset makes re-centring carry real rounding.
            for (const float size : {1.0f, 15.0f})
            {
                std::uniform_real_distribution<float> offset(-130.0f, 130.0f);
                std::uniform_real_distribution<float> corner(-size, size);
                const Vector3 placement = Testing::DrawVector3(engine, offset);
                std::vector<Face> faces;
                std::vector<Vector3> inputPositions;
                // 60 random corners; the assertion below relies on none of them landing within the
                // merge tolerance of another.
                for (int face = 0; face < 20; ++face)
                {
                    Face vertices;
                    for (int index = 0; index < 3; ++index)
                    {
                        vertices.push_back(ModelVertex{placement + Testing::DrawVector3(engine, corner)});
                        inputPositions.push_back(vertices.back().position);
                    }
                    faces.push_back(vertices);
                }
                const PlainModel model(faces);
                SCOPED_TRACE(::testing::Message() << "seed " << seed << " size " << size);
                ASSERT_EQ(model.GetPositions().size(), inputPositions.size());

                // Reference mean in double precision.
                double sum[3] = {0, 0, 0};
                // The reference mean is summed in double, so its own rounding is small next to the
                // factor-10 tolerance used below.
                for (const Vector3& p : inputPositions)
                {
                    sum[0] += p.x;
                    sum[1] += p.y;
                    sum[2] += p.z;
                }
                const double count = static_cast<double>(inputPositions.size());
                const Vector3 mean(static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                                   static_cast<float>(sum[2] / count));
                EXPECT_TRUE(ApproxEqual(model.GetCentroid(), mean, 10.0f));
                // After re-centring, the stored positions themselves average to zero.
                EXPECT_TRUE(ApproxEqual(PointCloud::ComputeCentroid(model.GetPositions()), Vector3::ZeroVector(), 10.0f));
                for (std::size_t face = 0; face < model.faces.size(); ++face)
                {
                    for (std::size_t c = 0; c < 3; ++c)
                    {
                        EXPECT_TRUE(ApproxEqual(InputPosition(model, face, c), faces[face][c].position, 10.0f));
                    }
                }
            }
        }

        // Finite corners near the float limit: the mean of the positions is
        // finite, so every position re-centred on it is as well, and adding
        // the centroid back gives each corner to within the float spacing at
        // the size of the numbers involved.
        TEST(Model, CornersNearTheFloatLimitKeepFinitePositions)
        {
            // Close to the float maximum, which is about 3.4e38. Adding two such coordinates in
            // float would overflow, so these cases expect the mean to be formed without going
            // infinite.
            const float near = 3e38f;
            struct Case
            {
                const char* name;
                std::vector<Face> faces;
            };
            const Face unit = MakeFace(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
            // Cases with large values on one side, on the other side, three faces on one side, and
            // values spread across the origin.
            const Case cases[] = {
                {"a triangle near 3e38 beside a unit triangle",
                 {MakeFace(Vector3(near, near, near), Vector3(near, 2e38f, near), Vector3(near, near, 2e38f)), unit}},
                {"a triangle near -3e38 beside a unit triangle",
                 {unit, MakeFace(Vector3(-near, -near, -near), Vector3(-2e38f, -near, -near),
                                 Vector3(-near, -2e38f, -near))}},
                {"three triangles near the limit on one side",
                 {MakeFace(Vector3(near, 0, 0), Vector3(near, 1e38f, 0), Vector3(near, 0, 1e38f)),
                  MakeFace(Vector3(2.5e38f, 0, 0), Vector3(near, near, 0), Vector3(near, 0, near)),
                  MakeFace(Vector3(3.3e38f, 1, 1), Vector3(3.3e38f, 2e38f, 1), Vector3(3.3e38f, 1, 2e38f))}},
                {"corners up to 1.6e38 either side of the origin",
                 {MakeFace(Vector3(1.6e38f, 0, 0), Vector3(-1.6e38f, 1e38f, 0), Vector3(0, -1.6e38f, 1.6e38f)),
                  unit}},
            };
            for (const Case& testCase : cases)
            {
                SCOPED_TRACE(testCase.name);
                const PlainModel model(testCase.faces);
                // None of these faces may be dropped: their corners are finite and not collinear.
                ASSERT_EQ(model.faces.size(), testCase.faces.size());
                EXPECT_TRUE(model.GetCentroid().isFinite());
                for (const Vector3& position : model.GetPositions())
                {
                    EXPECT_TRUE(position.isFinite())
                        << position.x << ", " << position.y << ", " << position.z;
                }
                for (std::size_t face = 0; face < model.faces.size(); ++face)
                {
                    for (std::size_t corner = 0; corner < 3; ++corner)
                    {
                        const Vector3& input = testCase.faces[face][corner].position;
                        const Vector3 restored = InputPosition(model, face, corner);
                        for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                        {
                            // A few units in the last place of the largest
                            // number the coordinate went through.
                            const float spacing = 4.0f * std::numeric_limits<float>::epsilon() *
                                                  std::max(std::abs(input[axis]), std::abs(model.GetCentroid()[axis]));
                            // Example: for an input of 3e38, the bound is about 4 × 1.19e-7 ×
                            // 3e38, or roughly 1.4e32, so exact round-trips are not required.
                            EXPECT_LE(std::abs(restored[axis] - input[axis]), spacing)
                                << "face " << face << " corner " << corner << " axis " << axis;
                        }
                    }
                }
            }
        }

        // A quad should become 2 triangles and the pentagon 3. Each triangle is corner 0 with
        // consecutive corners (0, k+1, k+2).
        TEST(Model, FansFacesOfMoreThanThreeCorners)
        {
            const std::vector<Vector3> pentagon = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(3, 1, 0),
                                                   Vector3(1, 3, 0), Vector3(-1, 1, 0)};
            for (const std::size_t corners : {std::size_t{4}, std::size_t{5}})
            {
                SCOPED_TRACE(corners);
                Face face;
                for (std::size_t c = 0; c < corners; ++c)
                {
                    face.push_back(ModelVertex{pentagon[c]});
                }
                const PlainModel model(std::vector<Face>{face});
                ASSERT_EQ(model.faces.size(), corners - 2);
                for (std::size_t triangle = 0; triangle < corners - 2; ++triangle)
                {
                    EXPECT_TRUE(ApproxEqual(InputPosition(model, triangle, 0), pentagon[0]));
                    EXPECT_TRUE(ApproxEqual(InputPosition(model, triangle, 1), pentagon[triangle + 1]));
                    EXPECT_TRUE(ApproxEqual(InputPosition(model, triangle, 2), pentagon[triangle + 2]));
                }
            }
        }

        // The one-corner and two-corner faces are dropped, the triangle is kept and the quad fans
        // into 2, giving 3 faces. The quad reuses the triangle's three corners and adds (1,1,0),
        // giving 4 positions. The dropped faces add none.
        TEST(Model, ShortFacesInTheFaceConstructorAreDroppedWithoutReadingPastThem)
        {
            const PlainModel model({{ModelVertex{Vector3(1, 1, 1)}},
                                    MakeFace(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)),
                                    {ModelVertex{Vector3(4, 0, 0)}, ModelVertex{Vector3(4, 1, 0)}},
                                    {ModelVertex{Vector3(0, 0, 0)}, ModelVertex{Vector3(1, 0, 0)},
                                     ModelVertex{Vector3(1, 1, 0)}, ModelVertex{Vector3(0, 1, 0)}}});
            EXPECT_EQ(model.faces.size(), 3U);
            EXPECT_EQ(model.GetPositions().size(), 4U);
        }

        // 8 triangles given as 24 separate corners must merge to the octahedron's 6 vertices. Each
        // of the 12 edges lies in exactly two faces, so every entry fills all four slots.
        TEST(Model, OctahedronFromSeparateTrianglesIsClosed)
        {
            const std::vector<Vector3> vertices = ModelUtility::OctahedronPositions(1.0f);
            std::vector<Face> faces;
            for (const auto& t : ModelUtility::OctahedronTriangles())
            {
                faces.push_back(MakeFace(vertices[t[0]], vertices[t[1]], vertices[t[2]]));
            }
            const PlainModel model(faces);
            EXPECT_EQ(model.GetPositions().size(), 6U);
            EXPECT_EQ(model.faces.size(), 8U);
            EXPECT_EQ(model.edges.size(), 12U);
            EXPECT_EQ(model.totalFaceVertices, 24U);
            for (const AdjacentEdges& entry : model.adjacentEdges)
            {
                EXPECT_EQ(FilledSlots(entry), 4U);
            }
            ExpectConsistentEdges(model);
        }

        // Edge a-b lies in three faces. ExpectConsistentEdges expects only the neighbours from the
        // first two.
        TEST(Model, EdgeOfThreeFacesKeepsTheNeighboursOfItsFirstTwo)
        {
            const Vector3 a(0, 0, 0);
            const Vector3 b(1, 0, 0);
            const PlainModel model(
                {MakeFace(a, b, Vector3(0, 1, 0)), MakeFace(b, a, Vector3(0, -1, 0)), MakeFace(a, b, Vector3(0, 0, 1))});
            ASSERT_EQ(model.faces.size(), 3U);
            ExpectConsistentEdges(model);
        }

        // Clear removes all geometry but keeps the translation and scale applied before it.
        TEST(Model, ClearEmptiesEverythingButThePlacement)
        {
            PlainModel model = ModelUtility::MakeOctahedron(2.0f);
            model.Translate(Vector3(1, 2, 3));
            model.Scale(Vector3(2, 2, 2));
            model.Clear();
            EXPECT_TRUE(model.GetPositions().empty());
            EXPECT_TRUE(model.faces.empty());
            EXPECT_TRUE(model.edges.empty());
            EXPECT_TRUE(model.adjacentEdges.empty());
            EXPECT_EQ(model.totalFaceVertices, 0U);
            EXPECT_TRUE(ApproxEqual(model.CurrentTranslation(), Vector3(1, 2, 3)));
            EXPECT_TRUE(ApproxEqual(model.CurrentScale(), Vector3(2, 2, 2)));
        }

        // For this cube of size 2, the shown corners sit at ±1. Face 11 is the last valid face.
        // Face 12, corner 3 and corner -1 are out of range, and each is expected to yield a vertex
        // at exactly zero.
        TEST(Model, GetVertexGivesTheCornerPositionAndNothingOutOfRange)
        {
            const PlainModel model = ModelUtility::MakeCube(2.0f);
            EXPECT_TRUE(ApproxEqual(model.GetVertex(0, 2).position, Vector3(1, 1, 1)));
            EXPECT_TRUE(ApproxEqual(model.GetVertex(11, 0).position, Vector3(-1, -1, -1)));
            for (const auto& [face, corner] : {std::pair{12UL, 0}, std::pair{0UL, 3}, std::pair{0UL, -1}})
            {
                EXPECT_TRUE(ApproxEqual(model.GetVertex(face, corner).position, Vector3::ZeroVector(), NO_TOLERANCE));
            }
        }

        // The copy must keep every member after the source is cleared. The sphere's 18 positions,
        // 48 edges and 32 faces give 18 - 48 + 32 = 2, a closed surface, and 32 × 3 = 96 corners.
        TEST(Model, CopyCarriesEveryMember)
        {
            PlainModel original = ModelUtility::MakeSphere(1.0f, 1);
            original.Translate(Vector3(4, 0, 0));
            const PlainModel copy = original;
            original.Clear();
            EXPECT_EQ(copy.GetPositions().size(), 18U);
            EXPECT_EQ(copy.faces.size(), 32U);
            EXPECT_EQ(copy.edges.size(), 48U);
            EXPECT_EQ(copy.adjacentEdges.size(), 48U);
            EXPECT_EQ(copy.totalFaceVertices, 96U);
            EXPECT_TRUE(ApproxEqual(copy.CurrentTranslation(), Vector3(4, 0, 0)));
        }

        // Closed solids given as separate corners, turned, scaled, with every
        // vertex moved by more than the merge tolerance and each of its
        // corners shaken by less: the surface must come out closed again.
        TEST(Model, RandomClosedMeshesStayClosed)
        {
            std::vector<PlainModel> solids = {ModelUtility::MakeCube(1.0f), ModelUtility::MakeOctahedron(1.0f),
                                              ModelUtility::MakeSphere(1.0f, 2)};
            // Built from position indices directly, without Construct, so only its positions and
            // faces are read below.
            PlainModel icosahedron;
            icosahedron.AddPositions(ModelUtility::IcosahedronPositions(1.0f));
            for (const auto& t : ModelUtility::IcosahedronTriangles())
            {
                // Three corners with only positionIndex set.
                PlainModel::Face face(3);
                face[0].positionIndex = t[0];
                face[1].positionIndex = t[1];
                face[2].positionIndex = t[2];
                icosahedron.faces.push_back(face);
            }
            solids.push_back(icosahedron);

            const unsigned seed = 7331;
            std::mt19937 engine(seed);
            std::uniform_real_distribution<float> angle(-PI, PI);
            std::uniform_real_distribution<float> scale(1.0f, 15.0f);
            std::uniform_real_distribution<float> vertexJitter(-0.01f, 0.01f);
            // Corners of one vertex differ by at most 4e-5 per component, under
            // the 1e-4 merge tolerance. x stays exact per vertex so that the
            // corners of two vertices never interleave in the sorted order.
            std::uniform_real_distribution<float> cornerJitter(-0.00002f, 0.00002f);
            // 20 rounds cycle through the four solids, so each is tested five times with different
            // turns and scales.
            for (int round = 0; round < 20; ++round)
            {
                const PlainModel& solid = solids[static_cast<std::size_t>(round) % solids.size()];
                const float ax = angle(engine);
                const float ay = angle(engine);
                const float az = angle(engine);
                const float factor = scale(engine);
                const Transformation xRotation = Transformation::XRotation(ax);
                const Transformation yRotation = Transformation::YRotation(ay);
                const Transformation zRotation = Transformation::ZRotation(az);
                std::vector<Vector3> vertices;
                std::set<float> xs;
                for (const Vector3& p : solid.GetPositions())
                {
                    const Vector3 jitter = Testing::DrawVector3(engine, vertexJitter);
                    // Scales first, then rotates about z, y and x in that order. The vertex jitter
                    // of up to 0.01 moves vertices well beyond the merge tolerance.
                    const Vector3 turned = xRotation.MultVertex(yRotation.MultVertex(zRotation.MultVertex(p * factor)));
                    vertices.push_back(turned + jitter);
                    xs.insert(vertices.back().x);
                }
                // A failure here points at the drawn data, not at PlainModel.
                ASSERT_EQ(xs.size(), vertices.size()) << "seed " << seed << " round " << round
                                                      << ": two vertices share x, pick another seed";

                std::vector<Face> faces;
                for (const auto& face : solid.faces)
                {
                    Face corners;
                    for (const auto& corner : face)
                    {
                        // Only y and z are jittered, which keeps each vertex's corners at one
                        // exact x.
                        const float jy = cornerJitter(engine);
                        const float jz = cornerJitter(engine);
                        corners.push_back(ModelVertex{vertices[corner.positionIndex] + Vector3(0, jy, jz)});
                    }
                    faces.push_back(corners);
                }

                PlainModel model;
                std::vector<std::uint64_t> removed;
                model.Construct(faces, &removed);
                SCOPED_TRACE(::testing::Message() << "seed " << seed << " round " << round);
                // No face may be dropped, and the corners must merge back to exactly one position
                // per vertex.
                EXPECT_TRUE(removed.empty());
                EXPECT_EQ(model.GetPositions().size(), vertices.size());
                ASSERT_EQ(model.faces.size(), faces.size());
                ASSERT_EQ(model.Validate(), "");
                // A closed surface: every edge in exactly two faces.
                std::map<Edge, int> faceCounts;
                // Counts the faces on each unordered edge, with the smaller index first, over the
                // three edges of every triangle.
                for (const auto& face : model.faces)
                {
                    for (std::size_t c = 0; c < 3; ++c)
                    {
                        const std::uint64_t a = face[c].positionIndex;
                        const std::uint64_t b = face[(c + 1) % 3].positionIndex;
                        ++faceCounts[a < b ? Edge(a, b) : Edge(b, a)];
                    }
                }
                for (const auto& [edge, count] : faceCounts)
                {
                    EXPECT_EQ(count, 2) << edge.first << "-" << edge.second;
                }
            }
        }
    }
}
