/*
 * Checks PlainModel::Validate by breaking one invariant at a time in a valid octahedron and
 * requiring the returned message to contain a fragment that names the break. OpenModel makes the
 * protected positions reachable, ModelCorruptions pairs each break with its fragment, and each
 * case works on a new OpenModel so breaks do not add up. Further tests accept an edge shared by
 * three faces and models that are empty or cleared.
 */
#include "Quarn/Geometry/Model.h"
#include "Quarn/Geometry/ModelUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        // Opens the positions, which Model keeps protected, to the
        // corruptions below.
        class OpenModel : public PlainModel
        {
        public:
            // Built through PlainModel's copy constructor; the using declaration below makes
            // positions public.
            explicit OpenModel(const PlainModel& model)
                : PlainModel(model)
            {
            }

            using PlainModel::positions;
        };

        std::uint64_t EdgeNumber(const PlainModel& model, const std::uint64_t a, const std::uint64_t b)
        {
            // Edges are keyed with the smaller position index first, so the pair is ordered before
            // lookup; at fails when no such edge exists.
            return model.edges.at(a < b ? Edge(a, b) : Edge(b, a));
        }

        // The number of an edge that is not a neighbour of edge 0 (the
        // octahedron's edges meet 4 of the other 11).
        std::uint64_t NotANeighbourOfEdgeZero(const PlainModel& model)
        {
            const AdjacentEdges& neighbours = model.adjacentEdges[0];
            // The loop has no bound: it ends at the first number from 1 missing from entry 0, by 5
            // at the latest when entry 0 holds four numbers.
            for (std::uint64_t number = 1;; ++number)
            {
                if (std::find(neighbours.begin(), neighbours.end(), number) == neighbours.end())
                {
                    return number;
                }
            }
        }

        // name labels the trace, breakIt damages the model, and fragment must appear in Validate's
        // message.
        struct ModelCorruption
        {
            const char* name;
            std::function<void(OpenModel& model)> breakIt;
            const char* fragment;
        };

        std::vector<ModelCorruption> ModelCorruptions()
        {
            // The fragments' numbers come from the octahedron's 8 faces, 24 corners, 6 positions
            // and 12 edges: one extra corner reads 25 for 8, index 6 is one past the last
            // position, and dropping the last neighbour entry leaves 11 for 12.
            return {
                {"corner count", [](OpenModel& model) { ++model.totalFaceVertices; }, "totalFaceVertices is 25 for 8"},
                {"face of two corners", [](OpenModel& model) { model.faces[3].pop_back(); }, "face 3 has 2 corners"},
                {"corner past the positions",
                 [](OpenModel& model) { model.faces[2][1].positionIndex = model.positions.size(); },
                 "face 2 indexes position 6 of 6"},
                {"repeated corner", [](OpenModel& model) { model.faces[5][2] = model.faces[5][0]; },
                 "face 5 repeats a corner"},
                {"neighbour entry missing", [](OpenModel& model) { model.adjacentEdges.pop_back(); },
                 "11 neighbour entries for 12 edges"},
                {"larger index first",
                 [](OpenModel& model) {
                     // Re-inserting the first entry the map yields with its indices swapped keeps
                     // its number but puts the larger index first.
                     const auto entry = *model.edges.begin();
                     model.edges.erase(entry.first);
                     model.edges.emplace(Edge(entry.first.second, entry.first.first), entry.second);
                 },
                 "does not list its smaller index first"},
                {"face edge not numbered",
                 [](OpenModel& model) {
                     const PlainModel::Face& face = model.faces[4];
                     const std::uint64_t a = face[0].positionIndex;
                     const std::uint64_t b = face[1].positionIndex;
                     // Dropping one of face 4's edges together with the last neighbour entry keeps
                     // edges and entries equal in count, so only the missing face edge is
                     // reported.
                     model.edges.erase(a < b ? Edge(a, b) : Edge(b, a));
                     model.adjacentEdges.pop_back();
                 },
                 "an edge of face"},
                {"numbers out of first-use order",
                 [](OpenModel& model) {
                     for (auto& entry : model.edges)
                     {
                         // Swaps numbers 0 and 1 and leaves the rest, so the first edge met in the
                         // faces now carries number 1.
                         entry.second = entry.second == 0 ? 1 : entry.second == 1 ? 0 : entry.second;
                     }
                 },
                 "edge 1 is not numbered in order of first use"},
                {"edge of no face",
                 [](OpenModel& model) {
                     // Position index 6 is one past the six positions, so the new edge, numbered
                     // 12, lies in no face; the copied entry on the next line keeps one entry per
                     // edge.
                     model.edges.emplace(Edge(0, model.positions.size()), model.edges.size());
                     model.adjacentEdges.push_back(model.adjacentEdges.back());
                 },
                 "1 edges belong to no face or share a number"},
                {"neighbour slot emptied", [](OpenModel& model) { model.adjacentEdges[0][3] = NO_ADJACENT_EDGE; },
                 "edge 0 has 3 leading neighbours for 2 faces"},
                {"neighbour past the edges", [](OpenModel& model) { model.adjacentEdges[0][1] = 40; },
                 "edge 0 has neighbour 40, which is no edge"},
                {"neighbour sharing no face",
                 [](OpenModel& model) { model.adjacentEdges[0][2] = NotANeighbourOfEdgeZero(model); },
                 "edge 0 and its neighbour"},
                {"neighbour not listed back",
                 [](OpenModel& model) {
                     // Edge 0's first neighbour lists its other neighbours
                     // only: still four, each making a face with it.
                     AdjacentEdges& back = model.adjacentEdges[model.adjacentEdges[0][0]];
                     // Replaces the 0 with another of the entry's neighbours, from slot 1 when 0
                     // sits in slot 0, so the entry keeps its size but no longer lists edge 0.
                     const auto self = std::find(back.begin(), back.end(), 0U);
                     *self = back[self == back.begin() ? 1 : 0];
                 },
                 "edge 0 lists neighbour"},
            };
        }
    }

    TEST(ModelValidate, NamesEachBrokenInvariant)
    {
        // The octahedron: every edge in two faces, so every slot is used.
        // Validate compares indices only, so the size of the solid does not
        // matter.
        const PlainModel valid = ModelUtility::MakeOctahedron(1.0f);
        ASSERT_EQ(valid.Validate(), "");
        for (const ModelCorruption& corruption : ModelCorruptions())
        {
            SCOPED_TRACE(corruption.name);
            // A new model per case, so each message reports only that case's break.
            OpenModel model(valid);
            corruption.breakIt(model);
            const std::string message = model.Validate();
            // A substring match, so a fragment may omit numbers that depend on which edge or face
            // was picked.
            EXPECT_NE(message.find(corruption.fragment), std::string::npos) << "message: \"" << message << "\"";
        }
    }

    TEST(ModelValidate, AllowsTheNeighboursAnEdgeOfThreeFacesCannotKeep)
    {
        // The third face's edges list the shared edge, which has no slot left
        // for them.
        const Vector3 a(0, 0, 0);
        const Vector3 b(1, 0, 0);
        const std::vector<PlainModel::VertexFace> faces{{{a}, {b}, {Vector3(0, 1, 0)}},
                                                        {{a}, {b}, {Vector3(0, -1, 0)}},
                                                        {{a}, {b}, {Vector3(0, 0, 1)}}};
        // All three faces have corners a and b, so edge a–b borders three faces.
        const PlainModel model(faces);
        ASSERT_EQ(model.faces.size(), 3U);
        const std::uint64_t shared =
            EdgeNumber(model, model.faces[2][0].positionIndex, model.faces[2][1].positionIndex);
        const std::uint64_t third = EdgeNumber(model, model.faces[2][1].positionIndex, model.faces[2][2].positionIndex);
        const AdjacentEdges& sharedEntry = model.adjacentEdges[shared];
        // The shared edge's entry does not list the third face's edge from b to its third corner,
        // and Validate must still accept the model.
        ASSERT_EQ(std::count(sharedEntry.begin(), sharedEntry.end(), third), 0);
        EXPECT_EQ(model.Validate(), "");
    }

    TEST(ModelValidate, HoldsForEmptyAndClearedModels)
    {
        // A level-2 sphere, the same model after Clear, and a default-constructed one must each
        // give an empty message.
        PlainModel model = ModelUtility::MakeSphere(10.0f, 2);
        EXPECT_EQ(model.Validate(), "");
        model.Clear();
        EXPECT_EQ(model.Validate(), "");
        EXPECT_EQ(PlainModel().Validate(), "");
    }
}
