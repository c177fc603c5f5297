#include "Quarn/Collision/MeshQuery.h"

#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Collision/Detail/MeshTree.h"
#include "Quarn/Geometry/Sphere.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::TriangleList;
        using TrianglePair = std::pair<std::uint32_t, std::uint32_t>;

        const std::vector<MeshVolume>& AllVolumes()
        {
            static const std::vector<MeshVolume> volumes{MeshVolume::Sphere, MeshVolume::AxisAlignedBox,
                                                         MeshVolume::OrientedBox};
            return volumes;
        }

        std::string Name(const MeshVolume volume)
        {
            switch (volume)
            {
            case MeshVolume::Sphere:
                return "sphere";
            case MeshVolume::AxisAlignedBox:
                return "axis-aligned box";
            case MeshVolume::OrientedBox:
                return "oriented box";
            }
            return "?";
        }

        /// Every pair of the double loop that TriangleIntersection calls
        /// touching, with the triangles placed as a user would place them.
        std::vector<TrianglePair> BruteForcePairs(const TriangleList& triangles, const Transformation& placement,
                                                  const TriangleList& others, const Transformation& otherPlacement)
        {
            TriangleList placed;
            for (const Triangle<Vector3>& triangle : triangles)
            {
                placed.emplace_back(placement.MultVertex(triangle[0]), placement.MultVertex(triangle[1]),
                                    placement.MultVertex(triangle[2]));
            }
            std::vector<TrianglePair> pairs;
            for (std::uint32_t otherIndex = 0; otherIndex < others.size(); ++otherIndex)
            {
                const Triangle<Vector3>& other = others[otherIndex];
                const Triangle<Vector3> otherPlaced(otherPlacement.MultVertex(other[0]),
                                                    otherPlacement.MultVertex(other[1]),
                                                    otherPlacement.MultVertex(other[2]));
                for (std::uint32_t index = 0; index < placed.size(); ++index)
                {
                    if (placed[index].TriangleIntersection(otherPlaced))
                    {
                        pairs.emplace_back(index, otherIndex);
                    }
                }
            }
            std::sort(pairs.begin(), pairs.end());
            return pairs;
        }

        /// The answer of the sphere hierarchies' two candidate sets followed
        /// by the triangle tests of every candidate pair.
        bool TwoSetAnswer(const TriangleList& triangles, const Moveable& placement, const TriangleList& others,
                          const Moveable& otherPlacement)
        {
            const BoundingVolumeHierarchy<Sphere> tree(triangles, 6, Testing::DemoMaxDepth(triangles.size()));
            const BoundingVolumeHierarchy<Sphere> otherTree(others, 6, Testing::DemoMaxDepth(others.size()));
            BoundingVolumeHierarchy<Sphere>::IndexSet candidates;
            BoundingVolumeHierarchy<Sphere>::IndexSet otherCandidates;
            tree.GetIntersection(placement, otherTree, otherPlacement, candidates, otherCandidates);
            const TriangleList placed = Testing::Placed(triangles, placement);
            const TriangleList otherPlaced = Testing::Placed(others, otherPlacement);
            for (const std::size_t index : candidates)
            {
                for (const std::size_t otherIndex : otherCandidates)
                {
                    if (placed[index].TriangleIntersection(otherPlaced[otherIndex]))
                    {
                        return true;
                    }
                }
            }
            return false;
        }

        std::vector<TrianglePair> QueryPairs(const MeshShape& shape, const Transformation& placement,
                                             const MeshShape& other, const Transformation& otherPlacement,
                                             MeshQueryContext& context)
        {
            MeshContactList list;
            const std::size_t delivered = FindMeshContacts(shape, placement, other, otherPlacement, context, list);
            EXPECT_EQ(delivered, list.Contacts().size());
            std::vector<TrianglePair> pairs;
            for (const StoredMeshContact& contact : list.Contacts())
            {
                pairs.emplace_back(contact.triangle, contact.otherTriangle);
            }
            std::sort(pairs.begin(), pairs.end());
            EXPECT_EQ(std::adjacent_find(pairs.begin(), pairs.end()), pairs.end()) << "a pair reported twice";
            return pairs;
        }

        /// Triangles of sizes 0.05 to 0.5 inside the unit cube about the
        /// origin, some of them slivers.
        TriangleList RandomSoup(std::mt19937& engine, const std::size_t count)
        {
            TriangleList soup;
            for (std::size_t index = 0; index < count; ++index)
            {
                const Vector3 anchor = Testing::DrawVectorIn(engine, -0.5f, 0.5f);
                const float size = Testing::DrawFloat(engine, 0.05f, 0.5f);
                const Vector3 b = anchor + Testing::DrawDirection(engine) * size;
                const Vector3 c = index % 7 == 0
                                      ? anchor + (b - anchor) * 0.5f + Testing::DrawDirection(engine) * 1e-5f
                                      : anchor + Testing::DrawDirection(engine) * size;
                soup.emplace_back(anchor, b, c);
            }
            return soup;
        }

        struct Scene
        {
            std::string name;
            TriangleList triangles;
            TriangleList others;
        };

        std::vector<Scene> Scenes(std::mt19937& engine)
        {
            std::vector<Scene> scenes;
            const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
            for (std::size_t first = 0; first < solids.size(); ++first)
            {
                const std::size_t second = (first + 2) % solids.size();
                scenes.push_back(
                    {solids[first].name + "-" + solids[first].name, solids[first].triangles, solids[first].triangles});
                scenes.push_back({solids[first].name + "-" + solids[second].name, solids[first].triangles,
                                  solids[second].triangles});
            }
            scenes.push_back({"soup-soup", RandomSoup(engine, 60), RandomSoup(engine, 45)});
            return scenes;
        }

        /// Two placements whose bounding spheres (radius 1 before scaling)
        /// overlap, at a centre distance between 0.5 and 1.05 of the sum of
        /// their radii: touching about half the time. Every fifth pose scales
        /// one solid unevenly.
        std::pair<Moveable, Moveable> DrawPoses(std::mt19937& engine, const float minScale, const float maxScale,
                                                const float spread, const int poseIndex)
        {
            Moveable first;
            Moveable second;
            const float scale = Testing::DrawFloat(engine, minScale, maxScale);
            const float otherScale = Testing::DrawFloat(engine, minScale, maxScale);
            const Vector3 centre = Testing::DrawVectorIn(engine, -spread, spread);
            const Vector3 angles = Testing::DrawVectorIn(engine, -3.1f, 3.1f);
            const Vector3 otherAngles = Testing::DrawVectorIn(engine, -3.1f, 3.1f);
            const float distance = Testing::DrawFloat(engine, 0.5f, 1.05f) * (scale + otherScale);
            first.Translate(centre);
            first.Rotate(angles);
            first.Scale(Vector3(scale, scale, scale));
            second.Translate(centre + Testing::DrawDirection(engine) * distance);
            second.Rotate(otherAngles);
            if (poseIndex % 5 == 4)
            {
                const float stretchY = Testing::DrawFloat(engine, 0.5f, 1.5f);
                second.Scale(Vector3(otherScale, otherScale * stretchY, otherScale));
            }
            else
            {
                second.Scale(Vector3(otherScale, otherScale, otherScale));
            }
            return {first, second};
        }

        struct Size
        {
            std::string name;
            float minScale;
            float maxScale;
            float spread;
        };
    }

    TEST(MeshQuery, ReportsExactlyTheTouchingPairsOfABruteForceDoubleLoop)
    {
        const std::vector<Size> sizes{{"unit", 0.8f, 1.2f, 1.0f}, {"demo", 5.0f, 15.0f, 115.0f}};
        const std::vector<std::pair<MeshVolume, MeshVolume>> volumePairs{
            {MeshVolume::Sphere, MeshVolume::Sphere},
            {MeshVolume::AxisAlignedBox, MeshVolume::AxisAlignedBox},
            {MeshVolume::OrientedBox, MeshVolume::OrientedBox},
            {MeshVolume::Sphere, MeshVolume::OrientedBox},
            {MeshVolume::AxisAlignedBox, MeshVolume::Sphere}};
        const std::uint32_t seed = 1912;
        std::mt19937 engine(seed);
        MeshQueryContext context;
        std::size_t touchingPoses = 0;
        std::size_t poses = 0;
        for (const Scene& scene : Scenes(engine))
        {
            for (const auto& [volume, otherVolume] : volumePairs)
            {
                const MeshShape shape(scene.triangles, volume, 1 + poses % 3);
                const MeshShape other(scene.others, otherVolume, 2);
                for (const Size& size : sizes)
                {
                    for (int poseIndex = 0; poseIndex < 5; ++poseIndex)
                    {
                        const auto [placement, otherPlacement] =
                            DrawPoses(engine, size.minScale, size.maxScale, size.spread, poseIndex);
                        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + scene.name + ", " + Name(volume) +
                                     " against " + Name(otherVolume) + ", " + size.name + " size, pose " +
                                     std::to_string(poseIndex));
                        const Transformation& model = placement.CurrentModelTransformation();
                        const Transformation& otherModel = otherPlacement.CurrentModelTransformation();
                        const std::vector<TrianglePair> expected =
                            BruteForcePairs(scene.triangles, model, scene.others, otherModel);
                        ASSERT_EQ(QueryPairs(shape, model, other, otherModel, context), expected);
                        const bool touching = MeshesTouch(shape, placement, other, otherPlacement, context);
                        ASSERT_EQ(touching, !expected.empty());
                        ASSERT_EQ(touching, TwoSetAnswer(scene.triangles, placement, scene.others, otherPlacement));
                        touchingPoses += touching ? 1 : 0;
                        ++poses;
                    }
                }
            }
        }
        // Both answers must be well represented for the comparison to mean
        // anything.
        EXPECT_GT(touchingPoses, poses / 5);
        EXPECT_LT(touchingPoses, poses * 4 / 5);
    }

    TEST(MeshQuery, FacesWithinTheToleranceOfEachOtherTouchAsTheTriangleTestSays)
    {
        // Two cubes face to face along x with a gap of 0 to 3 tolerances,
        // the second one slid and turned about x so no vertex meets a
        // vertex, at unit size by the origin and at the demo's size near
        // the box's wall.
        const TriangleList cube = Testing::CubeTriangles();
        MeshQueryContext context;
        for (const MeshVolume volume : AllVolumes())
        {
            const MeshShape shape(cube, volume);
            for (const auto& [edge, centre] : {std::pair<float, Vector3>{1.0f, Vector3(0.0f, 0.0f, 0.0f)},
                                               std::pair<float, Vector3>{12.0f, Vector3(110.0f, -40.0f, 60.0f)}})
            {
                for (const float gap :
                     {0.0f, 0.5f * FLOAT_BASE_TOLERANCE, 0.9f * FLOAT_BASE_TOLERANCE, 3.0f * FLOAT_BASE_TOLERANCE})
                {
                    SCOPED_TRACE(Name(volume) + ", edge " + std::to_string(edge) + ", gap " + std::to_string(gap));
                    Moveable placement;
                    placement.Translate(centre);
                    placement.Scale(Vector3(edge, edge, edge));
                    Moveable otherPlacement;
                    otherPlacement.Translate(centre + Vector3(edge + gap, 0.3f * edge, 0.2f * edge));
                    otherPlacement.Rotate(Vector3(0.4f, 0.0f, 0.0f));
                    otherPlacement.Scale(Vector3(edge, edge, edge));
                    const Transformation& model = placement.CurrentModelTransformation();
                    const Transformation& otherModel = otherPlacement.CurrentModelTransformation();
                    const std::vector<TrianglePair> expected = BruteForcePairs(cube, model, cube, otherModel);
                    if (gap < FLOAT_BASE_TOLERANCE)
                    {
                        ASSERT_FALSE(expected.empty()) << "the fixture no longer touches";
                    }
                    EXPECT_EQ(QueryPairs(shape, model, shape, otherModel, context), expected);
                    EXPECT_EQ(MeshesTouch(shape, placement, shape, otherPlacement, context), !expected.empty());
                }
            }
        }
    }

    TEST(MeshQuery, FlatAndDegenerateMeshesMatchTheBruteForceLoop)
    {
        // Meshes without volume, of the kinds scanned and CAD meshes are full
        // of: a square, a strip of near-collinear triangles, a triangle
        // shrunk to a point and one flattened to a segment. Placed corner to
        // corner, edge to edge and crossing, with gaps from none to clearly
        // apart, turned, at sizes 1, 10 and 200.
        TriangleList strip;
        for (int index = 0; index < 10; ++index)
        {
            const float x = 0.1f * static_cast<float>(index);
            strip.emplace_back(Vector3(x, 0.0f, 0.0f), Vector3(x + 0.1f, 1e-6f * static_cast<float>(index), 0.0f),
                               Vector3(x + 0.05f, 2e-5f, 0.0f));
        }
        const std::vector<std::pair<std::string, TriangleList>> meshes{
            {"square",
             {Triangle<Vector3>(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)),
              Triangle<Vector3>(Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0))}},
            {"strip", strip},
            {"point", {Triangle<Vector3>(Vector3(0.5f, 0.5f, 0), Vector3(0.5f, 0.5f, 0), Vector3(0.5f, 0.5f, 0))}},
            {"segment", {Triangle<Vector3>(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0.5f, 0, 0))}},
        };
        enum class Contact
        {
            Corner,
            Edge,
            Crossing
        };
        // Where a contact of that kind sits on a mesh: a corner, the middle
        // of an edge, or the middle of the mesh.
        const auto feature = [](const TriangleList& mesh, const Contact contact, std::mt19937& engine) {
            const std::size_t index = std::uniform_int_distribution<std::size_t>(0, mesh.size() - 1)(engine);
            const Triangle<Vector3>& triangle = mesh[index];
            const std::size_t corner = std::uniform_int_distribution<std::size_t>(0, 2)(engine);
            switch (contact)
            {
            case Contact::Corner:
                return triangle[corner];
            case Contact::Edge:
                return (triangle[corner] + triangle[(corner + 1) % 3]) * 0.5f;
            case Contact::Crossing:
                break;
            }
            return (triangle[0] + triangle[1] + triangle[2]) * (1.0f / 3.0f);
        };
        const std::uint32_t seed = 2707;
        std::mt19937 engine(seed);
        MeshQueryContext context;
        std::size_t touching = 0;
        std::size_t queries = 0;
        for (const float size : {1.0f, 10.0f, 200.0f})
        {
            for (const auto& [name, mesh] : meshes)
            {
                for (const auto& [otherName, otherMesh] : meshes)
                {
                    const MeshShape other(otherMesh, MeshVolume::OrientedBox, 1);
                    for (const MeshVolume volume : AllVolumes())
                    {
                        const MeshShape shape(mesh, volume, 2);
                        for (const Contact contact : {Contact::Corner, Contact::Edge, Contact::Crossing})
                        {
                            for (const float gap : {0.0f, 0.25f * FLOAT_BASE_TOLERANCE, 3.0f * FLOAT_BASE_TOLERANCE,
                                                    0.02f * size})
                            {
                                SCOPED_TRACE("seed " + std::to_string(seed) + ", " + name + " against " + otherName +
                                             ", " + Name(volume) + ", size " + std::to_string(size) + ", gap " +
                                             std::to_string(gap) + ", contact kind " +
                                             std::to_string(static_cast<int>(contact)));
                                Moveable placement;
                                placement.Rotate(Testing::DrawVectorIn(engine, -3.1f, 3.1f));
                                placement.Scale(Vector3(size, size, size));
                                placement.Translate(Testing::DrawVectorIn(engine, -size, size));
                                Moveable otherPlacement;
                                otherPlacement.Rotate(Testing::DrawVectorIn(engine, -3.1f, 3.1f));
                                otherPlacement.Scale(Vector3(size, size, size));
                                const Vector3 target =
                                    placement.CurrentModelTransformation().MultVertex(feature(mesh, contact, engine)) +
                                    Testing::DrawDirection(engine) * gap;
                                otherPlacement.Translate(
                                    target - otherPlacement.CurrentModelTransformation().MultVertex(
                                                 feature(otherMesh, contact, engine)));
                                const Transformation& model = placement.CurrentModelTransformation();
                                const Transformation& otherModel = otherPlacement.CurrentModelTransformation();
                                const std::vector<TrianglePair> expected =
                                    BruteForcePairs(mesh, model, otherMesh, otherModel);
                                ASSERT_EQ(QueryPairs(shape, model, other, otherModel, context), expected);
                                ASSERT_EQ(MeshesTouch(shape, placement, other, otherPlacement, context),
                                          !expected.empty());
                                touching += expected.empty() ? 0 : 1;
                                ++queries;
                            }
                        }
                    }
                }
            }
        }
        EXPECT_GT(touching, queries / 5);
        EXPECT_LT(touching, queries * 4 / 5);
    }

    TEST(MeshQuery, TheToleranceIsAnAbsoluteLengthSoShapesOfAnotherScaleAreScaledIntoRange)
    {
        // Two cubes side by side along x, the gap between their faces given
        // as a share of their edge, as the documented recipe would place
        // them: every length multiplied by 0.0001 / wanted tolerance.
        const MeshShape cube(Testing::CubeTriangles());
        MeshQueryContext context;
        const auto touching = [&](const float edge, const float gap) {
            Moveable placement;
            placement.Scale(Vector3(edge, edge, edge));
            Moveable otherPlacement;
            otherPlacement.Translate(Vector3(edge + gap, 0.25f * edge, 0.0f));
            otherPlacement.Scale(Vector3(edge, edge, edge));
            return MeshesTouch(cube, placement, cube, otherPlacement, context);
        };
        struct Case
        {
            const char* name;
            float edge;
            float gap;
            bool touching;
        };
        const float wanted = 1e-10f;
        const float factor = FLOAT_BASE_TOLERANCE / wanted;
        const std::vector<Case> cases{
            {"a millionth across, one and a half edges apart, unscaled", 1e-6f, 1.5e-6f, true},
            {"the same scaled in", 1e-6f * factor, 1.5e-6f * factor, false},
            {"scaled in, half the wanted tolerance apart", 1e-6f * factor, 0.5f * wanted * factor, true},
            {"scaled in, twice the wanted tolerance apart", 1e-6f * factor, 2.0f * wanted * factor, false},
            {"the demo's size, one and a half edges apart", 10.0f, 15.0f, false},
            {"the demo's size, half the tolerance apart", 10.0f, 0.5f * FLOAT_BASE_TOLERANCE, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(touching(c.edge, c.gap), c.touching);
        }
    }

    TEST(MeshQuery, ContactsCarryWhereTheTrianglesMeet)
    {
        // A cube of edge 2 resting a hair inside another along x: the faces
        // at x = 1 of one and x = -1 of the other are coplanar.
        const TriangleList cube = Testing::CubeTriangles();
        const MeshShape shape(cube, MeshVolume::OrientedBox);
        Moveable placement;
        placement.Scale(Vector3(2.0f, 2.0f, 2.0f));
        Moveable otherPlacement;
        otherPlacement.Translate(Vector3(1.5f, 0.5f, 0.25f));
        otherPlacement.Rotate(Vector3(0.0f, 0.0f, 0.3f));
        MeshQueryContext context;
        MeshContactList list;
        FindMeshContacts(shape, placement, shape, otherPlacement, context, list);
        ASSERT_FALSE(list.Contacts().empty());
        const TriangleList placed = Testing::Placed(cube, placement);
        const TriangleList otherPlaced = Testing::Placed(cube, otherPlacement);
        for (const StoredMeshContact& contact : list.Contacts())
        {
            std::vector<Vector3> expected;
            const IntersectionType type =
                placed[contact.triangle].TriangleIntersection(otherPlaced[contact.otherTriangle], expected);
            EXPECT_EQ(contact.type, type);
            ASSERT_EQ(contact.points.size(), expected.size());
            for (std::size_t index = 0; index < expected.size(); ++index)
            {
                EXPECT_TRUE(contact.points[index].PreciselyEqualTo(expected[index]));
            }
        }
    }

    TEST(MeshQuery, CollectorEndsTheQueryWhenItSaysSoAndTheCountIsWhatItKept)
    {
        const TriangleList sphere = Testing::SphereTriangles(2);
        const MeshShape shape(sphere, MeshVolume::OrientedBox, 1);
        Moveable placement;
        Moveable otherPlacement;
        otherPlacement.Translate(Vector3(0.6f, 0.3f, 0.0f));
        MeshQueryContext context;
        MeshContactList everything;
        FindMeshContacts(shape, placement, shape, otherPlacement, context, everything);
        ASSERT_GT(everything.Contacts().size(), 3U);

        MeshContactList firstTwo(2);
        EXPECT_EQ(FindMeshContacts(shape, placement, shape, otherPlacement, context, firstTwo), 2U);
        EXPECT_EQ(firstTwo.Contacts().size(), 2U);

        // The count is what the list kept: a list that can take nothing ends
        // the query at once.
        MeshContactList none(0);
        EXPECT_EQ(FindMeshContacts(shape, placement, shape, otherPlacement, context, none), 0U);
        EXPECT_TRUE(none.Contacts().empty());
        EXPECT_EQ(FindMeshContacts(shape, placement, shape, otherPlacement, context, firstTwo), 0U);
        EXPECT_EQ(firstTwo.Contacts().size(), 2U);
        firstTwo.Clear();
        EXPECT_EQ(FindMeshContacts(shape, placement, shape, otherPlacement, context, firstTwo), 2U);
        EXPECT_EQ(firstTwo.Contacts().size(), 2U);
    }

    TEST(MeshQuery, LopsidedTreesAndLeafRootsMeetEveryDeepTriangle)
    {
        // One triangle (a leaf root) against the 512 triangles of a deep
        // tree with one triangle per leaf, and a leaf root on both sides.
        const TriangleList blade{
            Triangle<Vector3>(Vector3(-2.0f, 0.0f, -0.05f), Vector3(2.0f, 0.0f, -0.05f), Vector3(0.0f, 0.0f, 2.0f))};
        const TriangleList sphere = Testing::SphereTriangles(3);
        MeshQueryContext context;
        for (const MeshVolume volume : AllVolumes())
        {
            SCOPED_TRACE(Name(volume));
            const MeshShape bladeShape(blade, volume);
            const MeshShape deep(sphere, volume, 1);
            ASSERT_EQ(Detail::MeshShapeAccess::Nodes(bladeShape).size(), 1U);
            ASSERT_GE(deep.Depth(), 9U);
            Moveable bladePlacement;
            bladePlacement.Rotate(Vector3(0.2f, 0.1f, 0.0f));
            const Moveable sphereAtOrigin;
            const Transformation& bladeModel = bladePlacement.CurrentModelTransformation();
            const Transformation& sphereModel = sphereAtOrigin.CurrentModelTransformation();
            const std::vector<TrianglePair> expected = BruteForcePairs(blade, bladeModel, sphere, sphereModel);
            ASSERT_GT(expected.size(), 16U);
            EXPECT_EQ(QueryPairs(bladeShape, bladeModel, deep, sphereModel, context), expected);

            std::vector<TrianglePair> swapped;
            for (const TrianglePair& pair : QueryPairs(deep, sphereModel, bladeShape, bladeModel, context))
            {
                swapped.emplace_back(pair.second, pair.first);
            }
            std::sort(swapped.begin(), swapped.end());
            EXPECT_EQ(swapped, expected);

            Moveable crossing;
            crossing.Rotate(Vector3(0.0f, 0.0f, 1.5707964f));
            EXPECT_TRUE(MeshesTouch(bladeShape, bladePlacement, bladeShape, crossing, context));
            crossing.Translate(Vector3(0.0f, 0.0f, 2.1f));
            EXPECT_FALSE(MeshesTouch(bladeShape, bladePlacement, bladeShape, crossing, context));
        }
    }

    TEST(MeshQuery, TreeHoldsEveryTriangleOnceInsideEveryVolumeAboveIt)
    {
        std::mt19937 engine(77);
        const TriangleList soup = RandomSoup(engine, 333);
        for (const MeshVolume volume : AllVolumes())
        {
            for (const std::size_t leafCapacity : {1U, 2U, 7U})
            {
                SCOPED_TRACE(Name(volume) + ", leaf capacity " + std::to_string(leafCapacity));
                const MeshShape shape(soup, volume, leafCapacity);
                EXPECT_EQ(shape.Validate(), "");
                // Median splits down to the capacity: within ceil(log2(n / capacity)) + 1.
                EXPECT_LE(shape.Depth(), static_cast<std::size_t>(std::ceil(std::log2(333.0 / leafCapacity))) + 1);
                for (const Detail::MeshTree::Node& node : Detail::MeshShapeAccess::Nodes(shape))
                {
                    EXPECT_TRUE(!node.isLeaf || node.triangleCount <= leafCapacity);
                }
                // The leaf order carries each input triangle's own corners.
                for (std::size_t position = 0; position < soup.size(); ++position)
                {
                    const Triangle<Vector3>& input = soup[Detail::MeshShapeAccess::InputIndex(shape, position)];
                    for (std::size_t corner = 0; corner < 3; ++corner)
                    {
                        const Vector3& kept = Detail::MeshShapeAccess::LeafOrderCorners(shape, position)[corner];
                        EXPECT_TRUE(kept.PreciselyEqualTo(input[corner]));
                    }
                }
            }
        }
    }

    TEST(MeshQuery, RepeatedQueriesAllocateNothingOnceTheContextHasGrown)
    {
        const TriangleList sphere = Testing::SphereTriangles(2);
        const MeshShape shape(sphere, MeshVolume::OrientedBox);
        const MeshShape other(sphere, MeshVolume::Sphere);
        Moveable placement;
        placement.Scale(Vector3(10.0f, 10.0f, 10.0f));
        Moveable otherPlacement;
        otherPlacement.Scale(Vector3(8.0f, 8.0f, 8.0f));
        otherPlacement.Translate(Vector3(15.0f, 3.0f, 0.0f));
        MeshQueryContext context;

        class Counter final : public MeshContactCollector
        {
        public:
            bool AddContact(const MeshContact& contact) override
            {
                count += contact.points->empty() ? 0 : 1;
                return true;
            }
            std::size_t count = 0;
        } counter;
        auto queries = [&] {
            for (int round = 0; round < 10; ++round)
            {
                otherPlacement.Rotate(Vector3(0.1f, 0.05f, 0.0f));
                EXPECT_TRUE(MeshesTouch(shape, placement, other, otherPlacement, context));
                FindMeshContacts(shape, placement, other, otherPlacement, context, counter);
            }
        };
        queries();
        ASSERT_GT(counter.count, 0U);
        EXPECT_EQ(Testing::AllocationsOf(queries), 0U);
    }

    TEST(MeshQuery, AReservedContextAllocatesNothingFromItsFirstQuery)
    {
        const TriangleList sphere = Testing::SphereTriangles(2);
        const MeshShape shape(sphere, MeshVolume::OrientedBox);
        const MeshShape other(Testing::CubeTriangles(), MeshVolume::Sphere);
        Moveable placement;
        placement.Scale(Vector3(10.0f, 10.0f, 10.0f));
        MeshQueryContext context;
        context.Reserve(shape, other);
        // Poses all round the sphere, so that the queries meet every part
        // of both shapes.
        const auto queries = [&] {
            std::size_t touching = 0;
            for (int pose = 0; pose < 24; ++pose)
            {
                Moveable otherPlacement;
                otherPlacement.Scale(Vector3(6.0f, 6.0f, 6.0f));
                otherPlacement.Rotate(Vector3(0.3f * static_cast<float>(pose), 0.7f * static_cast<float>(pose), 0.0f));
                otherPlacement.Translate(Vector3(10.0f * std::cos(0.5f * static_cast<float>(pose)),
                                                 10.0f * std::sin(0.5f * static_cast<float>(pose)),
                                                 static_cast<float>(pose % 5) - 2.0f));
                touching += MeshesTouch(shape, placement, other, otherPlacement, context) ? 1 : 0;
            }
            return touching;
        };
        std::size_t touching = 0;
        EXPECT_EQ(Testing::AllocationsOf([&] { touching = queries(); }), 0U);
        EXPECT_GT(touching, 0U);
    }

    // Two cubes face to face: their facing triangles lie in one plane, so
    // the contacts are overlap polygons, whose points merge and sort.
    TEST(MeshQuery, AReservedContextFindsPolygonContactsWithoutAllocating)
    {
        const MeshShape cube(Testing::CubeTriangles());
        for (const float size : {1.0f, 10.0f})
        {
            SCOPED_TRACE(size);
            Moveable placement;
            placement.Scale(Vector3(size, size, size));
            Moveable otherPlacement;
            otherPlacement.Scale(Vector3(size, size, size));
            otherPlacement.Translate(Vector3(size, 0.3f * size, 0.2f * size));
            MeshQueryContext context;
            context.Reserve(cube, cube);

            class PolygonCounter final : public MeshContactCollector
            {
            public:
                bool AddContact(const MeshContact& contact) override
                {
                    polygons += contact.type == IntersectionType::Polygon ? 1 : 0;
                    return true;
                }
                std::size_t polygons = 0;
            } counter;
            std::size_t contacts = 0;
            EXPECT_EQ(Testing::AllocationsOf([&] {
                          contacts = FindMeshContacts(cube, placement, cube, otherPlacement, context, counter);
                      }),
                      0U);
            EXPECT_GT(contacts, 0U);
            EXPECT_GT(counter.polygons, 0U);
        }
    }

    TEST(MeshQuery, CornersAreRefusedExactlyWhenTheirDistanceFromTheOriginOverflows)
    {
        struct Case
        {
            const char* name;
            Vector3 corner;
            bool refused;
        };
        const std::vector<Case> cases{
            {"two coordinates near the largest float", Vector3(3e38f, 3e38f, 0.0f), true},
            {"three whose squares sum past it", Vector3(2e38f, -2e38f, 2e38f), true},
            {"one coordinate near the largest float", Vector3(0.0f, 3.4e38f, 0.0f), false},
            {"squares beyond the largest float", Vector3(1e20f, -1e20f, 1e20f), false},
        };
        const TriangleList cube = Testing::CubeTriangles();
        const MeshShape cubeShape(cube);
        MeshQueryContext context;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            TriangleList triangles = cube;
            triangles[3] = Triangle<Vector3>(Vector3(0.0f, 0.0f, 0.0f), c.corner, Vector3(0.0f, 0.0f, 0.25f));
            const std::vector<Vector3> vertices{triangles[3][0], triangles[3][1], triangles[3][2]};
            if (c.refused)
            {
                try
                {
                    const MeshShape shape(triangles);
                    ADD_FAILURE() << "a corner beyond the float range was accepted";
                }
                catch (const std::invalid_argument& error)
                {
                    EXPECT_NE(std::string(error.what()).find("triangle 3"), std::string::npos) << error.what();
                }
                EXPECT_THROW(MeshShape(vertices, {{0, 1, 2}}), std::invalid_argument);
                continue;
            }
            const MeshShape shape(triangles);
            const double x = c.corner.x;
            const double y = c.corner.y;
            const double z = c.corner.z;
            EXPECT_EQ(shape.Reach(), static_cast<float>(std::sqrt(x * x + y * y + z * z)));
            EXPECT_TRUE(std::isfinite(shape.Reach()));
            EXPECT_EQ(shape.Validate(), "");
            EXPECT_NO_THROW(MeshShape(vertices, {{0, 1, 2}}));
            // The queries still answer as the triangle test does.
            const Transformation& identity = Transformation::Identity();
            EXPECT_EQ(MeshesTouch(shape, identity, cubeShape, identity, context),
                      !BruteForcePairs(triangles, identity, cube, identity).empty());
        }
    }

    TEST(MeshQuery, AFreshContextGrowsWithThePartsAQueryMeetsNotWithTheShapes)
    {
        // A small cube touching a sphere of 32768 triangles, the large shape
        // on either side: a first query on a fresh context answers as a grown
        // one does, and asks for a small part of the memory one slot per
        // triangle of the large shape would take.
        const TriangleList sphere = Testing::SphereTriangles(6);
        const TriangleList cube = Testing::CubeTriangles();
        const MeshShape large(sphere);
        const MeshShape small(cube);
        Moveable cubePlacement;
        cubePlacement.Translate(Vector3(0.3f, 0.4f, 0.866f));
        cubePlacement.Scale(Vector3(0.05f, 0.05f, 0.05f));
        const Transformation& cubeModel = cubePlacement.CurrentModelTransformation();
        const Transformation& sphereModel = Transformation::Identity();
        const std::size_t oneSlotPerTriangle = sphere.size() * sizeof(Triangle<Vector3>);
        MeshQueryContext grown;
        for (const bool largeFirst : {true, false})
        {
            SCOPED_TRACE(largeFirst ? "large shape first" : "large shape second");
            const MeshShape& first = largeFirst ? large : small;
            const MeshShape& second = largeFirst ? small : large;
            const Transformation& firstModel = largeFirst ? sphereModel : cubeModel;
            const Transformation& secondModel = largeFirst ? cubeModel : sphereModel;
            const std::vector<TrianglePair> expected = QueryPairs(first, firstModel, second, secondModel, grown);
            ASSERT_FALSE(expected.empty()) << "the fixture no longer touches";

            MeshQueryContext fresh;
            bool touching = false;
            const std::size_t touchBytes = Testing::BytesAllocatedBy(
                [&] { touching = MeshesTouch(first, firstModel, second, secondModel, fresh); });
            EXPECT_TRUE(touching);
            EXPECT_LT(touchBytes, oneSlotPerTriangle / 10);

            // Recorded into memory taken beforehand: only the context grows.
            class PairRecorder final : public MeshContactCollector
            {
            public:
                explicit PairRecorder(const std::size_t capacity) { pairs.reserve(capacity); }
                bool AddContact(const MeshContact& contact) override
                {
                    pairs.emplace_back(contact.triangle, contact.otherTriangle);
                    return true;
                }
                std::vector<TrianglePair> pairs;
            } recorder(expected.size());
            MeshQueryContext freshForContacts;
            const std::size_t contactBytes = Testing::BytesAllocatedBy(
                [&] { FindMeshContacts(first, firstModel, second, secondModel, freshForContacts, recorder); });
            std::sort(recorder.pairs.begin(), recorder.pairs.end());
            EXPECT_EQ(recorder.pairs, expected);
            EXPECT_LT(contactBytes, oneSlotPerTriangle / 10);
        }
    }

    TEST(MeshQuery, StatisticsCountTheVolumeLeafAndTriangleTestsOfTheQueries)
    {
        // Two cubes at unit size and at the demo's (scale 10 near the wall
        // of the ±130 box), apart, or overlapping so that faces cross; the
        // second placement turned, or stretched along one axis so that the
        // query takes its general way.
        struct Case
        {
            const char* name;
            float scale;
            Vector3 origin;
            Vector3 offset;
            bool stretched;
            bool touching;
        };
        const std::vector<Case> cases{
            {"unit cubes apart", 1.0f, Vector3(), Vector3(3.0f, 0.5f, 0.0f), false, false},
            {"unit cubes crossing", 1.0f, Vector3(), Vector3(0.7f, 0.2f, 0.1f), false, true},
            {"unit cubes apart, one stretched", 1.0f, Vector3(), Vector3(0.0f, 4.0f, 0.0f), true, false},
            {"unit cubes crossing, one stretched", 1.0f, Vector3(), Vector3(0.0f, 0.6f, 0.3f), true, true},
            {"demo cubes apart", 10.0f, Vector3(120.0f, -125.0f, 60.0f), Vector3(-30.0f, 5.0f, 0.0f), false, false},
            {"demo cubes crossing", 10.0f, Vector3(120.0f, -125.0f, 60.0f), Vector3(-7.0f, 2.0f, 1.0f), false, true},
        };
        const TriangleList cube = Testing::CubeTriangles();
        const std::uint64_t allPairs = cube.size() * cube.size();
        for (const Case& c : cases)
        {
            for (const MeshVolume volume : AllVolumes())
            {
                for (const std::size_t leafCapacity : {1U, 4U})
                {
                    SCOPED_TRACE(std::string(c.name) + ", " + Name(volume) + ", leaf capacity " +
                                 std::to_string(leafCapacity));
                    const MeshShape shape(cube, volume, leafCapacity);
                    Moveable placement;
                    placement.Translate(c.origin);
                    placement.Scale(Vector3(c.scale, c.scale, c.scale));
                    Moveable otherPlacement;
                    otherPlacement.Translate(c.origin + c.offset);
                    otherPlacement.Rotate(Vector3(0.3f, 0.5f, 0.2f));
                    const float otherScaleX = c.stretched ? 1.5f * c.scale : c.scale;
                    otherPlacement.Scale(Vector3(otherScaleX, c.scale, c.scale));
                    const Transformation& model = placement.CurrentModelTransformation();
                    const Transformation& otherModel = otherPlacement.CurrentModelTransformation();
                    const std::size_t expectedContacts = BruteForcePairs(cube, model, cube, otherModel).size();
                    ASSERT_EQ(expectedContacts > 0, c.touching) << "the fixture has moved";

                    MeshQueryContext context;
                    EXPECT_EQ(context.Statistics().volumeTests, 0U);
                    MeshContactList contacts;
                    EXPECT_EQ(FindMeshContacts(shape, model, shape, otherModel, context, contacts), expectedContacts);
                    const MeshQueryStatistics found = context.Statistics();
                    if (!c.touching)
                    {
                        // Apart by more than the cubes' size: the first test
                        // (the whole shapes' boxes, or the roots' spheres)
                        // settles it.
                        EXPECT_EQ(found.volumeTests, 1U);
                        EXPECT_EQ(found.leafPairs, 0U);
                        EXPECT_EQ(found.triangleTests, 0U);
                    }
                    else
                    {
                        EXPECT_GT(found.volumeTests, found.leafPairs);
                        EXPECT_GE(found.leafPairs, 1U);
                        // Every touching pair was tested, none twice, and
                        // each leaf pair brings its triangles' pairs.
                        EXPECT_GE(found.triangleTests, expectedContacts);
                        EXPECT_LE(found.triangleTests, allPairs);
                        EXPECT_GE(found.triangleTests, found.leafPairs);
                        EXPECT_LE(found.triangleTests, found.leafPairs * leafCapacity * leafCapacity);
                        if (leafCapacity == 1)
                        {
                            EXPECT_EQ(found.triangleTests, found.leafPairs);
                        }
                    }

                    // The counts add up until reset; the yes-or-no query
                    // stops at its first touching pair, so it does no more.
                    EXPECT_EQ(MeshesTouch(shape, model, shape, otherModel, context), c.touching);
                    const MeshQueryStatistics both = context.Statistics();
                    EXPECT_GE(both.volumeTests, found.volumeTests + 1);
                    EXPECT_LE(both.leafPairs, 2 * found.leafPairs);
                    EXPECT_LE(both.triangleTests, 2 * found.triangleTests);
                    EXPECT_EQ(both.triangleTests > found.triangleTests, c.touching);
                    context.ResetStatistics();
                    EXPECT_EQ(context.Statistics().volumeTests, 0U);
                    EXPECT_EQ(context.Statistics().leafPairs, 0U);
                    EXPECT_EQ(context.Statistics().triangleTests, 0U);
                }
            }
        }
    }

    TEST(MeshQuery, ACopiedContextStartsAfreshAndAMovedOneTakesItsCounts)
    {
        const TriangleList cube = Testing::CubeTriangles();
        const MeshShape shape(cube);
        Moveable otherPlacement;
        otherPlacement.Translate(Vector3(0.7f, 0.2f, 0.1f));
        otherPlacement.Rotate(Vector3(0.3f, 0.5f, 0.2f));
        MeshQueryContext context;
        ASSERT_TRUE(MeshesTouch(shape, Moveable(), shape, otherPlacement, context));
        const MeshQueryStatistics counts = context.Statistics();
        ASSERT_GT(counts.triangleTests, 0U);

        MeshQueryContext copy(context);
        EXPECT_EQ(copy.Statistics().volumeTests, 0U);
        EXPECT_EQ(copy.Statistics().triangleTests, 0U);
        EXPECT_TRUE(MeshesTouch(shape, Moveable(), shape, otherPlacement, copy));
        EXPECT_EQ(copy.Statistics().volumeTests, counts.volumeTests);
        EXPECT_EQ(copy.Statistics().leafPairs, counts.leafPairs);
        EXPECT_EQ(copy.Statistics().triangleTests, counts.triangleTests);
        copy = context;
        EXPECT_EQ(copy.Statistics().volumeTests, 0U);

        MeshQueryContext moved(std::move(context));
        EXPECT_EQ(moved.Statistics().volumeTests, counts.volumeTests);
        EXPECT_EQ(moved.Statistics().triangleTests, counts.triangleTests);
        // Memory given back, counts kept.
        moved.Release();
        EXPECT_EQ(moved.Statistics().leafPairs, counts.leafPairs);
        EXPECT_TRUE(MeshesTouch(shape, Moveable(), shape, otherPlacement, moved));
        EXPECT_EQ(moved.Statistics().triangleTests, 2 * counts.triangleTests);
    }

    TEST(MeshQuery, RefusesNonFiniteOrDanglingInputAndNonFinitePlacementsTouchNothing)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        for (const float bad : {nan, infinity, -infinity})
        {
            TriangleList triangles = Testing::CubeTriangles();
            triangles[5] =
                Triangle<Vector3>(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, bad, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
            try
            {
                const MeshShape shape(triangles);
                ADD_FAILURE() << "a non-finite corner was accepted";
            }
            catch (const std::invalid_argument& error)
            {
                EXPECT_NE(std::string(error.what()).find("triangle 5"), std::string::npos) << error.what();
            }
        }
        const std::vector<Vector3> vertices{Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f),
                                            Vector3(0.0f, 1.0f, 0.0f)};
        EXPECT_THROW(MeshShape(vertices, {{0, 1, 2}, {0, 2, 3}}), std::invalid_argument);
        EXPECT_NO_THROW(MeshShape(vertices, {{0, 1, 2}}));

        const MeshShape cube(Testing::CubeTriangles());
        const MeshShape empty(TriangleList{});
        MeshQueryContext context;
        Transformation broken = Transformation::Identity();
        broken(1, 3) = nan;
        EXPECT_TRUE(MeshesTouch(cube, Transformation::Identity(), cube, Transformation::Identity(), context));
        EXPECT_FALSE(MeshesTouch(cube, Transformation::Identity(), cube, broken, context));
        EXPECT_FALSE(MeshesTouch(cube, broken, cube, Transformation::Identity(), context));
        EXPECT_FALSE(MeshesTouch(empty, Transformation::Identity(), cube, Transformation::Identity(), context));
        MeshContactList list;
        EXPECT_EQ(FindMeshContacts(cube, broken, cube, Transformation::Identity(), context, list), 0U);
        EXPECT_TRUE(list.Contacts().empty());
    }
}
