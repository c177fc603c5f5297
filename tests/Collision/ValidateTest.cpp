/*
 * Checks the Validate methods of BoundingVolumeHierarchy, MeshShape and CollisionManager. Each
 * test builds a valid structure, then breaks one invariant through ValidateTestAccess or an
 * injected fault, and expects the returned message to contain a fragment that names the broken
 * invariant. An empty message means the structure is valid. Every corruption starts from its own
 * freshly made structure, so only one invariant is broken at a time. Most cases run at both Sizes,
 * unit size near the origin and ten times larger far from it, because the enclosure tolerance
 * grows with size and distance. Further tests check Detail::Encloses directly, non-finite and
 * empty input, and a seeded run of adds, moves, sweeps and removals.
 */
#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Collision/CollisionManager.h"
#include "Quarn/Collision/Detail/MeshTree.h"
#include "Quarn/Collision/Detail/VolumeEnclosure.h"
#include "Quarn/Collision/MeshShape.h"

#include "tests/Collision/CollisionManagerFault.h"
#include "tests/Collision/TestBox.h"
#include "tests/Support/GeneratedSolids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
    // The one way into the structures' private parts: tests break one
    // invariant at a time through it and expect Validate to name it.
    struct ValidateTestAccess
    {
        // Dereferences the root without a check, so the hierarchy must have been built with a
        // root.
        template <typename BoundingVolume>
        static typename BoundingVolumeHierarchy<BoundingVolume>::Node& Root(
            BoundingVolumeHierarchy<BoundingVolume>& hierarchy)
        {
            return *hierarchy.root;
        }

        // Every accessor returns a live reference, so a corruption writes straight into the data
        // that Validate reads.
        static std::vector<Detail::MeshTree::Node>& Nodes(MeshShape& shape)
        {
            return shape.tree->nodes;
        }

        static std::vector<Detail::MeshTree::RayNode>& RayNodes(MeshShape& shape)
        {
            return shape.tree->rayNodes;
        }

        static std::vector<std::uint32_t>& RayTriangles(MeshShape& shape)
        {
            return shape.tree->rayTriangles;
        }

        static std::vector<std::uint32_t>& InputIndices(MeshShape& shape)
        {
            return shape.inputIndices;
        }

        static std::size_t& Depth(MeshShape& shape)
        {
            return shape.depth;
        }

        static Detail::MeshTree::Node& Hull(MeshShape& shape)
        {
            return shape.tree->hull;
        }

        static float& Reach(MeshShape& shape)
        {
            return shape.reach;
        }

        static std::vector<Vector3>& SupportPoints(MeshShape& shape)
        {
            return shape.supportPoints;
        }

        // Hands the manager's implementation to the test helper that plants the chosen fault.
        static void InjectFault(CollisionManager& manager, const Testing::CollisionManagerFault fault)
        {
            Testing::InjectFault(*manager.impl, fault);
        }
    };

    namespace
    {
        using Access = ValidateTestAccess;
        using Testing::TriangleList;

        // Unit size, and the demo's: a solid of radius 10 far from the origin.
        struct Size
        {
            // Used only in trace and failure messages.
            const char* name;
            // Multiplies every vertex before the offset is added.
            float scale;
            // The demo offset lies sqrt(100² + 80² + 60²) ≈ 141.4 from the origin.
            Vector3 offset;
        };

        const std::vector<Size>& Sizes()
        {
            // Built once and shared by every test in this file.
            static const std::vector<Size> sizes{{"unit", 1.0f, Vector3()},
                                                 {"demo", 10.0f, Vector3(100.0f, -80.0f, 60.0f)}};
            return sizes;
        }

        // Each vertex v becomes v * scale + offset. At demo size, (1, 0, 0) becomes (110, -80,
        // 60).
        TriangleList Sized(const TriangleList& triangles, const Size& size)
        {
            TriangleList sized;
            for (const Triangle<Vector3>& triangle : triangles)
            {
                sized.emplace_back(triangle[0] * size.scale + size.offset, triangle[1] * size.scale + size.offset,
                                   triangle[2] * size.scale + size.offset);
            }
            return sized;
        }

        void ExpectNames(const std::string& message, const std::string& fragment)
        {
            // On failure the whole message is printed, so a wrong fragment is easy to compare
            // against the text.
            EXPECT_NE(message.find(fragment), std::string::npos) << "message: \"" << message << "\"";
        }

        // The volume halved about its centre: a cube around a centroid
        // sphere still holds every point of the sphere once shrunk by less
        // than 1 / sqrt(3).
        void Shrink(Sphere& volume)
        {
            volume.radius *= 0.5f;
        }

        void Shrink(AxisAlignedBox& volume)
        {
            // A quarter of the extent comes off each side, halving the box about its centre. For
            // example, min 0 and max 4 become 1 and 3.
            const Vector3 inset = (volume.max - volume.min) * 0.25f;
            volume.min += inset;
            volume.max -= inset;
        }

        void Shrink(OrientedBox& volume)
        {
            // Only the local box shrinks. The rotation stays, so the box remains turned the same
            // way.
            Shrink(volume.localBox);
        }

        template <typename BoundingVolume>
        class HierarchyValidateTest : public ::testing::Test
        {
        };

        using Volumes = ::testing::Types<Sphere, AxisAlignedBox, OrientedBox>;
        // Each TYPED_TEST below runs once for every volume in Volumes.
        TYPED_TEST_SUITE(HierarchyValidateTest, Volumes);

        template <typename BoundingVolume>
        using Node = typename BoundingVolumeHierarchy<BoundingVolume>::Node;

        // Returns the first filled slot. It throws on a leaf, so a corruption that needs a child
        // fails loudly instead of reading a null pointer.
        template <typename BoundingVolume>
        Node<BoundingVolume>& FirstChild(Node<BoundingVolume>& node)
        {
            for (auto& child : node.children)
            {
                if (child)
                {
                    return *child;
                }
            }
            throw std::logic_error("a leaf has no first child");
        }

        // Counts edges on the longest path down: 0 for a leaf, and 1 for a node whose children are
        // all leaves.
        template <typename BoundingVolume>
        std::size_t TreeDepth(const Node<BoundingVolume>& node)
        {
            std::size_t depth = 0;
            for (const auto& child : node.children)
            {
                if (child)
                {
                    depth = std::max(depth, 1 + TreeDepth<BoundingVolume>(*child));
                }
            }
            return depth;
        }

        // One broken invariant: how to break it and a fragment of the message.
        template <typename BoundingVolume>
        struct HierarchyCorruption
        {
            const char* name;
            // May edit the root, the triangle list or the depth bound that Validate is later
            // given.
            std::function<void(Node<BoundingVolume>& root, TriangleList& triangles, std::size_t& maxDepth)> breakIt;
            const char* fragment;
        };

        template <typename BoundingVolume>
        std::vector<HierarchyCorruption<BoundingVolume>> HierarchyCorruptions()
        {
            using RootNode = Node<BoundingVolume>;
            return {
                {"index past the triangles",
                 [](RootNode& root, TriangleList& triangles, std::size_t&) {
                     // An index equal to the triangle count is one past the end.
                     root.triangleIndices.push_back(triangles.size());
                 },
                 "past the"},
                {"non-finite triangle held",
                 [](RootNode& root, TriangleList& triangles, std::size_t&) {
                     // Puts a NaN into a vertex of a triangle that the root holds.
                     triangles[root.triangleIndices[0]][1].y = std::nanf("");
                 },
                 "which is not finite"},
                {"index twice in a node",
                 [](RootNode& root, TriangleList&, std::size_t&) {
                     root.triangleIndices.push_back(root.triangleIndices[0]);
                 },
                 "twice"},
                {"leaf with children",
                 [](RootNode& root, TriangleList&, std::size_t&) { root.isLeaf = true; },
                 "leaf root has a child"},
                {"empty child",
                 [](RootNode& root, TriangleList&, std::size_t&) {
                     FirstChild<BoundingVolume>(root).triangleIndices.clear();
                 },
                 "empty child"},
                {"one child",
                 [](RootNode& root, TriangleList&, std::size_t&) {
                     // Keeps the first child and resets every other slot, leaving exactly one
                     // child.
                     const RootNode* kept = &FirstChild<BoundingVolume>(root);
                     for (auto& child : root.children)
                     {
                         if (child.get() != kept)
                         {
                             child.reset();
                         }
                     }
                 },
                 "has 1 children, not 2 or more"},
                {"children lose a triangle",
                 [](RootNode& root, TriangleList&, std::size_t&) {
                     // The removed index is no longer held by any child, so the children no longer
                     // share out the root's triangles between them.
                     FirstChild<BoundingVolume>(root).triangleIndices.pop_back();
                 },
                 "do not share out its triangles"},
                {"deeper than the bound",
                 [](RootNode& root, TriangleList&, std::size_t& maxDepth) {
                     // Sets the bound one below the built depth, so the deepest leaf now lies
                     // beyond it.
                     maxDepth = TreeDepth<BoundingVolume>(root) - 1;
                 },
                 "below the maximum depth"},
                {"triangle in no leaf",
                 [](RootNode&, TriangleList& triangles, std::size_t&) { triangles.push_back(triangles.front()); },
                 "is in 0 leaves, not 1"},
                {"child in another octant's slot",
                 [](RootNode& root, TriangleList&, std::size_t&) {
                     // Swaps the first two filled slots, so each child sits in the other's octant.
                     // This needs at least two children, which the tree built in the test
                     // provides.
                     const auto held = [](const auto& child) { return child != nullptr; };
                     const auto first = std::find_if(root.children.begin(), root.children.end(), held);
                     std::swap(*first, *std::find_if(std::next(first), root.children.end(), held));
                 },
                 "but falls in octant"},
                {"volume too small",
                 [](RootNode& root, TriangleList&, std::size_t&) { Shrink(root.boundingVolume); },
                 "the volume of node root does not enclose"},
            };
        }
    }

    TYPED_TEST(HierarchyValidateTest, NamesEachBrokenInvariantAtUnitAndDemoSize)
    {
        // A sphere of 128 triangles, 6 per leaf: the root has children in
        // some slots and not in others, and the tree is at least two deep.
        for (const Size& size : Sizes())
        {
            const TriangleList triangles = Sized(Testing::SphereTriangles(2), size);
            const std::size_t maxDepth = Testing::DemoMaxDepth(triangles.size());
            // Built with 6 triangles per leaf and the demo's depth bound for this triangle count.
            // The ASSERT requires the untouched tree to be valid first.
            const BoundingVolumeHierarchy<TypeParam> valid(triangles, 6, maxDepth);
            ASSERT_EQ(valid.Validate(triangles, maxDepth), "") << size.name;
            for (const HierarchyCorruption<TypeParam>& corruption : HierarchyCorruptions<TypeParam>())
            {
                SCOPED_TRACE(std::string(size.name) + ": " + corruption.name);
                // Each corruption works on its own hierarchy, triangle list and depth bound, made
                // from the valid ones.
                BoundingVolumeHierarchy<TypeParam> hierarchy(valid);
                TriangleList input = triangles;
                std::size_t depthBound = maxDepth;
                corruption.breakIt(Access::Root(hierarchy), input, depthBound);
                ExpectNames(hierarchy.Validate(input, depthBound), corruption.fragment);
            }
        }
    }

    TYPED_TEST(HierarchyValidateTest, NamesTheNodeOfADeepBrokenVolume)
    {
        const TriangleList triangles = Testing::SphereTriangles(2);
        BoundingVolumeHierarchy<TypeParam> hierarchy(triangles, 6, 3);
        Node<TypeParam>* node = &Access::Root(hierarchy);
        std::string path = "root";
        // Walks down through the first filled slot at each level and records each slot index,
        // building a path such as "root/2/5" that the message must name.
        while (!node->isLeaf)
        {
            const auto slot = std::find_if(node->children.begin(), node->children.end(),
                                           [](const auto& child) { return child != nullptr; });
            path += "/" + std::to_string(slot - node->children.begin());
            node = slot->get();
        }
        Shrink(node->boundingVolume);
        ExpectNames(hierarchy.Validate(triangles, 3), "node " + path + " does not enclose");
    }

    TYPED_TEST(HierarchyValidateTest, HoldsForNonFiniteAndEmptyInput)
    {
        TriangleList triangles = Testing::SphereTriangles(1);
        // One infinite and one NaN coordinate in the input. A hierarchy built from them must still
        // pass Validate against the same list.
        triangles[3][0].x = std::numeric_limits<float>::infinity();
        triangles[9][2].z = std::nanf("");
        EXPECT_EQ(BoundingVolumeHierarchy<TypeParam>(triangles, 2, 4).Validate(triangles, 4), "");
        // An empty hierarchy built from no triangles must also validate.
        EXPECT_EQ(BoundingVolumeHierarchy<TypeParam>({}, 2, 4).Validate({}, 4), "");
    }

    TEST(HierarchyVolumeEnclosure, AllowsTheFloatRoundingOfAFitAndNoMore)
    {
        // The tolerance is a length that grows with the volume's reach: at
        // unit size 0.0001, for a radius 10 solid 141 from the origin 0.015.
        for (const Size& size : Sizes())
        {
            SCOPED_TRACE(size.name);
            const Vector3 centre = size.offset;
            const float radius = size.scale;
            // Test points are placed at half the tolerance beyond the surface, which must count as
            // inside, and at twice the tolerance, which must not.
            const float tolerance = 1e-4f * std::max(1.0f, centre.norm() + radius);
            const Vector3 within = centre + Vector3(radius + 0.5f * tolerance, 0.0f, 0.0f);
            const Vector3 beyond = centre + Vector3(radius + 2.0f * tolerance, 0.0f, 0.0f);
            const Sphere sphere(centre, radius);
            EXPECT_TRUE(Detail::Encloses(sphere, within));
            EXPECT_FALSE(Detail::Encloses(sphere, beyond));

            const Vector3 half(radius, radius, radius);
            const AxisAlignedBox box(centre - half, centre + half);
            // For a box the reach is half its diagonal. At unit size that is sqrt(3) ≈ 1.732,
            // giving a tolerance of about 1.73e-4. At demo size 141.4 + 17.3 gives about 0.0159.
            const float boxTolerance = 1e-4f * std::max(1.0f, centre.norm() + box.DiagonalLength() / 2.0f);
            EXPECT_TRUE(Detail::Encloses(box, centre + Vector3(0.0f, radius + 0.5f * boxTolerance, 0.0f)));
            EXPECT_FALSE(Detail::Encloses(box, centre + Vector3(0.0f, radius + 2.0f * boxTolerance, 0.0f)));

            OrientedBox turned(centre, 2.0f * radius, 2.0f * radius, 2.0f * radius);
            Transformation rotation;
            rotation.RotateBy(Vector3(0.3f, 0.0f, 0.7853982f));
            // The axes are read back from the box, so the test point lies along the box's own
            // first axis whatever convention SetRotationInverse follows.
            turned.SetRotationInverse(rotation);
            std::array<Vector3, 3> axes;
            turned.AxesAndRotation(axes, rotation);
            const Vector3 localX = axes[0];
            EXPECT_TRUE(Detail::Encloses(turned, centre + localX * (radius + 0.5f * boxTolerance)));
            EXPECT_FALSE(Detail::Encloses(turned, centre + localX * (radius + 2.0f * boxTolerance)));
        }
    }

    namespace
    {
        // Searches in storage order. The messages expected below name node 0, so the first
        // internal node is the root.
        Detail::MeshTree::Node& FirstInternal(std::vector<Detail::MeshTree::Node>& nodes)
        {
            return *std::find_if(nodes.begin(), nodes.end(),
                                 [](const Detail::MeshTree::Node& node) { return !node.isLeaf; });
        }

        // Searches from the back, finding the leaf stored last.
        Detail::MeshTree::Node& LastLeaf(std::vector<Detail::MeshTree::Node>& nodes)
        {
            return *std::find_if(nodes.rbegin(), nodes.rend(),
                                 [](const Detail::MeshTree::Node& node) { return node.isLeaf; });
        }

        // The first rays' node with a leaf child, and that child's slot.
        std::pair<Detail::MeshTree::RayNode*, std::size_t> FirstRayLeaf(MeshShape& shape)
        {
            for (Detail::MeshTree::RayNode& node : Access::RayNodes(shape))
            {
                for (std::size_t slot = 0; slot < node.childCount; ++slot)
                {
                    if (node.triangleCount[slot] > 0)
                    {
                        return {&node, slot};
                    }
                }
            }
            return {nullptr, 0};
        }

        struct ShapeCorruption
        {
            const char* name;
            std::function<void(MeshShape& shape)> breakIt;
            const char* fragment;
        };

        std::vector<ShapeCorruption> ShapeCorruptions()
        {
            return {
                {"leaf order and input numbers disagree",
                 [](MeshShape& shape) { std::swap(Access::InputIndices(shape)[0], Access::InputIndices(shape)[1]); },
                 "are not inverse"},
                {"second child before the first",
                 [](MeshShape& shape) { Access::Nodes(shape)[0].firstOrSecondChild = 1; },
                 "has a second child before its first"},
                {"second child past the nodes",
                 [](MeshShape& shape) {
                     std::vector<Detail::MeshTree::Node>& nodes = Access::Nodes(shape);
                     // The node count is one past the last node.
                     nodes[0].firstOrSecondChild = static_cast<std::uint32_t>(nodes.size());
                 },
                 "is past the nodes"},
                {"node outside the tree",
                 [](MeshShape& shape) { Access::Nodes(shape).push_back(Access::Nodes(shape).back()); },
                 "some node is not in the tree"},
                {"leaf skips a triangle",
                 [](MeshShape& shape) { ++LastLeaf(Access::Nodes(shape)).firstOrSecondChild; },
                 "does not take up the leaf order"},
                {"leaves miss a triangle",
                 [](MeshShape& shape) { --LastLeaf(Access::Nodes(shape)).triangleCount; },
                 "the leaves hold"},
                {"leaf reaches past the triangles",
                 [](MeshShape& shape) { ++LastLeaf(Access::Nodes(shape)).triangleCount; },
                 "reaches past the triangles"},
                {"depth not the deepest leaf's",
                 [](MeshShape& shape) { ++Access::Depth(shape); },
                 "is not the deepest leaf's"},
                {"sphere too small",
                 [](MeshShape& shape) { FirstInternal(Access::Nodes(shape)).sphereRadius *= 0.9f; },
                 "the volumes of node 0 do not enclose"},
                {"box too small",
                 [](MeshShape& shape) { FirstInternal(Access::Nodes(shape)).halfExtents *= 0.9f; },
                 "the volumes of node 0 do not enclose"},
                {"axes not orthonormal",
                 [](MeshShape& shape) {
                     Detail::MeshTree::Node& root = Access::Nodes(shape)[0];
                     // Two equal axes cannot be orthonormal.
                     root.axes[1] = root.axes[0];
                 },
                 "the axes of node 0 are not orthonormal"},
                {"ray box too small",
                 [](MeshShape& shape) {
                     Detail::MeshTree::RayNode& root = Access::RayNodes(shape)[0];
                     // Moves one bound of child 0 a single float step toward its opposite bound.
                     // Validate must catch even this smallest shortfall in a rays' box.
                     root.bounds[1][1][0] = std::nextafter(root.bounds[1][1][0], root.bounds[0][1][0]);
                 },
                 "the box of child 0 of rays' node 0 does not hold"},
                {"rays' child before its parent",
                 [](MeshShape& shape) { Access::RayNodes(shape)[0].child[0] = 0; },
                 "is before its parent"},
                {"rays' node outside the tree",
                 [](MeshShape& shape) { Access::RayNodes(shape).push_back(Access::RayNodes(shape).back()); },
                 "some rays' node is not in the rays' tree"},
                {"rays' leaf past the triangles",
                 [](MeshShape& shape) {
                     const auto [node, slot] = FirstRayLeaf(shape);
                     // Sets the leaf's first triangle to the triangle count, one past the end.
                     node->child[slot] = static_cast<std::uint32_t>(shape.TriangleCount());
                 },
                 "a rays' leaf reaches past the triangles"},
                {"triangle twice in the rays' leaves",
                 [](MeshShape& shape) { Access::RayTriangles(shape)[1] = Access::RayTriangles(shape)[0]; },
                 "in the rays' leaves twice"},
                {"rays' leaves miss a triangle",
                 // The last node, made last, has leaves only, at least two.
                 [](MeshShape& shape) { --Access::RayNodes(shape).back().childCount; },
                 "the rays' leaves miss a triangle"},
                {"hull too small",
                 [](MeshShape& shape) { Access::Hull(shape).halfExtents *= 0.9f; },
                 "the hull does not enclose"},
                {"reach short of the farthest corner",
                 [](MeshShape& shape) { Access::Reach(shape) *= 0.99f; },
                 "the reach"},
                {"support point lost",
                 [](MeshShape& shape) { Access::SupportPoints(shape).pop_back(); },
                 "the support points are not the distinct corners"},
            };
        }

        std::string VolumeName(const MeshVolume volume)
        {
            // Names the volume in trace messages only.
            return volume == MeshVolume::Sphere ? "sphere" : volume == MeshVolume::AxisAlignedBox ? "box" : "oriented";
        }
    }

    TEST(MeshShapeValidate, NamesEachBrokenInvariantAtUnitAndDemoSize)
    {
        for (const Size& size : Sizes())
        {
            const TriangleList triangles = Sized(Testing::SphereTriangles(2), size);
            for (const MeshVolume volume : {MeshVolume::Sphere, MeshVolume::AxisAlignedBox, MeshVolume::OrientedBox})
            {
                // Every corruption is applied for each of the three volumes at both sizes. The
                // ASSERT requires the untouched shape to be valid first.
                const MeshShape valid(triangles, volume, 3);
                ASSERT_EQ(valid.Validate(), "") << size.name << " " << VolumeName(volume);
                for (const ShapeCorruption& corruption : ShapeCorruptions())
                {
                    SCOPED_TRACE(std::string(size.name) + " " + VolumeName(volume) + ": " + corruption.name);
                    // Each corruption gets its own shape, made from the valid one.
                    MeshShape shape = valid;
                    corruption.breakIt(shape);
                    ExpectNames(shape.Validate(), corruption.fragment);
                }
            }
        }
    }

    TEST(MeshShapeValidate, NamesATurnedAxisAlignedBox)
    {
        MeshShape shape(Testing::SphereTriangles(1), MeshVolume::AxisAlignedBox);
        Detail::MeshTree::Node& root = Access::Nodes(shape)[0];
        // Swapping both the axes and the matching half extents describes the same box, so only the
        // turn itself is wrong. An axis-aligned shape must still reject it.
        std::swap(root.axes[0], root.axes[1]);
        std::swap(root.halfExtents.x, root.halfExtents.y);
        ExpectNames(shape.Validate(), "the axis-aligned box of node 0 is turned");
    }

    TEST(MeshShapeValidate, HoldsForEmptyAndSingleTriangleShapes)
    {
        // Empty and single-triangle shapes are edge cases that must pass Validate.
        EXPECT_EQ(MeshShape(TriangleList{}).Validate(), "");
        EXPECT_EQ(MeshShape(TriangleList{Triangle<Vector3>(Vector3(), Vector3::XAxis(), Vector3::YAxis())}).Validate(),
                  "");
    }

    namespace
    {
        using Testing::TestBox;
        using Fault = Testing::CollisionManagerFault;

        // Two overlapping boxes, the second's z lower end the larger, and a
        // third apart from both with the largest; scaled to the size.
        struct ThreeBoxes
        {
            // later sits half a size up each axis from overlapping, so the two overlap. apart sits
            // five sizes away and overlaps neither.
            explicit ThreeBoxes(const Size& size)
                : overlapping(size.offset, size.scale)
                , later(size.offset + Vector3(0.5f, 0.5f, 0.5f) * size.scale, size.scale)
                , apart(size.offset + Vector3(5.0f, 5.0f, 5.0f) * size.scale, size.scale)
            {
                manager.Add(&overlapping);
                manager.Add(&later);
                manager.Add(&apart);
                // Sorts the boxes and finds pairs, so the setup is valid before any fault is
                // injected.
                manager.UpdateCollisions();
            }

            TestBox overlapping;
            TestBox later;
            TestBox apart;
            // Declared last, so the manager is destroyed before the boxes it holds pointers to.
            CollisionManager manager;
        };
    }

    TEST(CollisionManagerValidate, NamesEachBrokenInvariantAtUnitAndDemoSize)
    {
        // Some fragments carry counts that depend on the three boxes, such as slot 3, 3 registered
        // objects and 1 pair.
        const std::vector<std::pair<Fault, const char*>> corruptions{
            {Fault::SlotOfAnotherObject, "the handle of"},
            {Fault::WrongSortKey, "does not match its extent"},
            {Fault::FreeSlotInUse, "free slot"},
            {Fault::SlotNeitherUsedNorFree, "slot 3 is neither in use nor free"},
            {Fault::RegisteredMiscounted, "4 objects are counted where the slots hold 3"},
            {Fault::HandleLost, "whose handle is another manager's, is not found"},
            {Fault::OtherHandleAstray, "is among the other handles"},
            {Fault::SortedEntryMissing, "the sorted list holds 2 of the 3 registered objects"},
            {Fault::SortedEntryTwice, "twice"},
            {Fault::SortedEntryRemoved, "which holds no registered object"},
            {Fault::SortedLowerEndStale, "a stale lower end"},
            {Fault::SortedOutOfOrder, "out of order after"},
            {Fault::PairHalfBlank, "half blank"},
            {Fault::PairWithItself, "with itself"},
            {Fault::PairTwice, "is listed twice"},
            {Fault::PairWithRemovedObject, "which is not registered"},
            {Fault::PairMissing, "the pairs number 0 where a recount finds 1"},
            {Fault::PairNotOverlapping, "does not overlap"},
            {Fault::PairReversed, "is led by the object the sweep met first"},
        };
        for (const Size& size : Sizes())
        {
            // A temporary setup checks that the untouched manager is valid at each size.
            ASSERT_EQ(ThreeBoxes(size).manager.Validate(), "") << size.name;
            for (const auto& [fault, fragment] : corruptions)
            {
                SCOPED_TRACE(std::string(size.name) + ": " + fragment);
                // Each fault is injected into a setup of its own.
                ThreeBoxes boxes(size);
                Access::InjectFault(boxes.manager, fault);
                ExpectNames(boxes.manager.Validate(), fragment);
            }
        }
    }

    TEST(CollisionManagerValidate, HoldsBetweenEveryCallOfADemoSizedRun)
    {
        // Seeded moves of demo-sized boxes; an Update leaves the list
        // unsorted and the pairs stale until UpdateCollisions, which Validate
        // must allow.
        std::mt19937 engine(20261216);
        // Box centres are drawn within ±130 on each axis.
        std::uniform_real_distribution<float> coordinate(-130.0f, 130.0f);
        const auto draw = [&]() {
            const float x = coordinate(engine);
            const float y = coordinate(engine);
            const float z = coordinate(engine);
            return Vector3(x, y, z);
        };
        std::vector<std::unique_ptr<TestBox>> boxes;
        CollisionManager manager;
        // Validate runs inside the add batch after every Add as well as after the batch finishes,
        // so a half-finished batch must also count as valid.
        manager.StartAddRemoveBatch();
        for (int index = 0; index < 60; ++index)
        {
            boxes.push_back(std::make_unique<TestBox>(draw(), 7.5f));
            manager.Add(boxes.back().get());
            ASSERT_EQ(manager.Validate(), "");
        }
        manager.FinishAddRemoveBatch();
        ASSERT_EQ(manager.Validate(), "");
        for (int frame = 0; frame < 20; ++frame)
        {
            // Each frame moves every third box, starting at frame % 3: frame 0 moves 0, 3, 6 and
            // so on, and frame 1 moves 1, 4, 7 and so on.
            for (std::size_t index = frame % 3; index < boxes.size(); index += 3)
            {
                // Each moved box goes halfway from its centre toward a random point, so the boxes
                // drift rather than jump.
                boxes[index]->MoveTo(boxes[index]->Center() * 0.5f + draw() * 0.5f);
                manager.Update(boxes[index].get());
            }
            ASSERT_EQ(manager.Validate(), "") << "frame " << frame << " after the moves";
            manager.UpdateCollisions();
            ASSERT_EQ(manager.Validate(), "") << "frame " << frame << " after the sweep";
            // Removes box number frame. The vector keeps owning the removed boxes, so they stay
            // alive.
            manager.Remove(boxes[static_cast<std::size_t>(frame)].get());
            ASSERT_EQ(manager.Validate(), "") << "frame " << frame << " after a removal";
        }
        // After Clear the empty manager must still validate.
        manager.Clear();
        EXPECT_EQ(manager.Validate(), "");
    }
}
