/*
 * Tests of BoundingVolumeHierarchy, most of them run once for each of Sphere, AxisAlignedBox and
 * OrientedBox through a typed suite, with a few tests tied to Sphere alone. Each test builds
 * hierarchies from triangle lists, a leaf capacity and a maxDepth, then checks either the tree
 * (Root, isLeaf, triangleIndices, the eight children) or the two GetIntersection queries. One
 * query takes a mesh against another mesh under two Moveable placements and adds candidate indices
 * to one set per side. The other takes a mesh against a world OrientedBox and fills one set. The
 * helpers in the anonymous namespace build placements and random triangle soups, compare trees
 * node by node (optionally under a renumbering of triangles), and give a double-precision
 * triangle-box test used as ground truth. The random tests use fixed seeds and print them through
 * SCOPED_TRACE, so a failing case can be rerun exactly.
 */
#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Collision/Detail/BoundingVolumeTraits.h"

#include "tests/Support/AllocationCounter.h"
#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>

namespace Quarn
{
    namespace
    {
        using Testing::TriangleList;

        template <typename BoundingVolume>
        using Hierarchy = BoundingVolumeHierarchy<BoundingVolume>;

        // typename is required because Node is a member type of a dependent template, so the alias
        // lets tests write Node<TypeParam> instead.
        template <typename BoundingVolume>
        using Node = typename Hierarchy<BoundingVolume>::Node;

        using IndexSet = std::unordered_set<std::size_t>;

        // Takes its argument by value, so the caller's vector is left as it was. Sorting makes
        // comparisons of leaf contents ignore the order in which the hierarchy stores indices.
        std::vector<std::size_t> Sorted(std::vector<std::size_t> indices)
        {
            std::sort(indices.begin(), indices.end());
            return indices;
        }

        // Every test placement is built here: a Translate, a Rotate by the three angles and a
        // uniform Scale, called in that order on a default Moveable. Keeping one path means a
        // trace's translation, turn and scale fully describe the placement.
        Moveable Placement(const Vector3& translation, const Vector3& angles, const float scale)
        {
            Moveable placement;
            placement.Translate(translation);
            placement.Rotate(angles);
            placement.Scale(Vector3(scale, scale, scale));
            return placement;
        }

        std::string Describe(const Vector3& v)
        {
            std::ostringstream text;
            // Nine significant digits are enough for a float to print without loss, so a vector
            // copied from a failure trace reproduces the exact value.
            text.precision(9);
            text << "(" << v.x << ", " << v.y << ", " << v.z << ")";
            return text.str();
        }

        // Exact comparison with no tolerance: two builds from the same input, and a copy, are
        // expected to give bit-identical volumes.
        bool SameVolume(const Sphere& a, const Sphere& b)
        {
            return a.center.PreciselyEqualTo(b.center) && a.radius == b.radius;
        }

        bool SameVolume(const AxisAlignedBox& a, const AxisAlignedBox& b)
        {
            return a.min.PreciselyEqualTo(b.min) && a.max.PreciselyEqualTo(b.max);
        }

        // Compares all sixteen entries of the 4 x 4 rotationInverse, then the local box and the
        // centre, all exactly.
        bool SameVolume(const OrientedBox& a, const OrientedBox& b)
        {
            for (unsigned int row = 0; row < 4; ++row)
            {
                for (unsigned int column = 0; column < 4; ++column)
                {
                    if (a.rotationInverse(row, column) != b.rotationInverse(row, column))
                    {
                        return false;
                    }
                }
            }
            return SameVolume(a.localBox, b.localBox) && a.center.PreciselyEqualTo(b.center);
        }

        // Same volumes, leaf flags, index sets and child slots, and no node
        // shared between the two trees.
        template <typename BoundingVolume>
        void ExpectSameTree(const Node<BoundingVolume>& a, const Node<BoundingVolume>& b)
        {
            // The two roots must sit at different addresses, and through the recursion every pair
            // of matched nodes must too. This is what shows that a copy or an assignment built its
            // own nodes.
            EXPECT_NE(&a, &b);
            EXPECT_TRUE(SameVolume(a.boundingVolume, b.boundingVolume));
            EXPECT_EQ(a.isLeaf, b.isLeaf);
            // Index order inside a node is not part of what is compared, only which indices the
            // node holds.
            EXPECT_EQ(Sorted(a.triangleIndices), Sorted(b.triangleIndices));
            // Eight child slots, one per octant of a split.
            for (std::size_t slot = 0; slot < 8; ++slot)
            {
                // An ASSERT returns from this function, so a child that is present on one side
                // only is never dereferenced on the other.
                ASSERT_EQ(a.children[slot] == nullptr, b.children[slot] == nullptr) << "slot " << slot;
                if (a.children[slot])
                {
                    ExpectSameTree<BoundingVolume>(*a.children[slot], *b.children[slot]);
                }
            }
        }

        // The same tree as `expected`, up to the numbering of the triangles:
        // an index i of `expected` stands for renumbered[i] in `actual`.
        template <typename BoundingVolume>
        void ExpectSameTreeRenumbered(const Node<BoundingVolume>& actual, const Node<BoundingVolume>& expected,
                                      const std::vector<std::size_t>& renumbered)
        {
            EXPECT_TRUE(SameVolume(actual.boundingVolume, expected.boundingVolume));
            EXPECT_EQ(actual.isLeaf, expected.isLeaf);
            // Maps each index of the reference tree to where that triangle sits in the mixed list,
            // then compares the sets sorted. Every index of `expected` must be smaller than
            // renumbered.size().
            std::vector<std::size_t> expectedIndices;
            for (const std::size_t index : expected.triangleIndices)
            {
                expectedIndices.push_back(renumbered[index]);
            }
            EXPECT_EQ(Sorted(actual.triangleIndices), Sorted(expectedIndices));
            for (std::size_t slot = 0; slot < 8; ++slot)
            {
                ASSERT_EQ(actual.children[slot] == nullptr, expected.children[slot] == nullptr) << "slot " << slot;
                if (actual.children[slot])
                {
                    ExpectSameTreeRenumbered<BoundingVolume>(*actual.children[slot], *expected.children[slot],
                                                             renumbered);
                }
            }
        }

        // Carries a result set of the finite-only hierarchy over to the numbering of the mixed
        // list, so that the two query results can be compared directly.
        IndexSet Renumbered(const IndexSet& indices, const std::vector<std::size_t>& renumbered)
        {
            IndexSet result;
            for (const std::size_t index : indices)
            {
                result.insert(renumbered[index]);
            }
            return result;
        }

        template <typename BoundingVolume>
        void ExpectWellFormed(const TriangleList& triangles, const std::size_t leafCapacity,
                              const std::size_t maxDepth)
        {
            const Hierarchy<BoundingVolume> hierarchy(triangles, leafCapacity, maxDepth);
            // An empty string from Validate counts as well formed. Any other text is printed by
            // the failed EXPECT_EQ, which says what broke.
            EXPECT_EQ(hierarchy.Validate(triangles, maxDepth), "");
        }

        // Scales every vertex about the origin. This exercises the same shapes at sizes where
        // absolute tolerances and rounding would act differently.
        TriangleList Scaled(const TriangleList& triangles, const float scale)
        {
            TriangleList scaled;
            for (const Triangle<Vector3>& triangle : triangles)
            {
                scaled.emplace_back(triangle[0] * scale, triangle[1] * scale, triangle[2] * scale);
            }
            return scaled;
        }

        // Each triangle gets a base point uniform in the cube [-extent, extent]^3, and its three
        // corners are that base plus independent offsets in [-triangleSize, triangleSize]^3.
        // Triangles therefore overlap freely, and with a tiny triangleSize they are nearly
        // degenerate.
        TriangleList RandomSoup(std::mt19937& engine, const std::size_t count, const float extent,
                                const float triangleSize)
        {
            // Both distributions draw from the caller's engine, so the soups depend on every
            // earlier draw from it and stay reproducible for a fixed seed.
            std::uniform_real_distribution<float> position(-extent, extent);
            std::uniform_real_distribution<float> offset(-triangleSize, triangleSize);
            TriangleList soup;
            for (std::size_t i = 0; i < count; ++i)
            {
                const Vector3 base = Testing::DrawVector3(engine, position);
                std::array<Vector3, 3> corners;
                for (Vector3& corner : corners)
                {
                    corner = base + Testing::DrawVector3(engine, offset);
                }
                soup.emplace_back(corners[0], corners[1], corners[2]);
            }
            return soup;
        }

        using Vector3d = std::array<double, 3>;

        double Dot(const Vector3d& a, const Vector3d& b)
        {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        }

        // Standard cross product, in double precision like the rest of this ground-truth geometry.
        Vector3d Cross(const Vector3d& a, const Vector3d& b)
        {
            return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        }

        Vector3d Difference(const Vector3d& a, const Vector3d& b)
        {
            return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        }

        // Whether the triangle truly meets the box, by the separating-axis
        // test over the box's three axes, the triangle's normal and the nine
        // products of their edges, in double precision in the box's frame.
        // The box and the triangle tell the library's triangle-box test
        // nothing about a triangle beside an edge or corner of the box, which
        // it counts as touching; this one does. Overlaps thinner than
        // `slack` count as separated, so that rounding in the code under test
        // cannot decide the outcome.
        bool TrulyIntersects(const OrientedBox& box, const Triangle<Vector3>& triangle, const double slack)
        {
            // Brings each corner into the box's frame: subtract box.center, then apply the
            // top-left 3 x 3 of rotationInverse. In that frame the box is the axis-aligned
            // localBox, which need not be centred on zero.
            std::array<Vector3d, 3> corners;
            for (std::size_t k = 0; k < 3; ++k)
            {
                const Vector3 offset = triangle[k] - box.center;
                for (unsigned int row = 0; row < 3; ++row)
                {
                    corners[k][row] = static_cast<double>(box.rotationInverse(row, 0)) * offset.x +
                                      static_cast<double>(box.rotationInverse(row, 1)) * offset.y +
                                      static_cast<double>(box.rotationInverse(row, 2)) * offset.z;
                }
            }
            // Casting the first operand to double makes the whole sum double, so the middle and
            // half-extents of localBox carry no float rounding.
            const Vector3d middle = {(static_cast<double>(box.localBox.min.x) + box.localBox.max.x) / 2.0,
                                     (static_cast<double>(box.localBox.min.y) + box.localBox.max.y) / 2.0,
                                     (static_cast<double>(box.localBox.min.z) + box.localBox.max.z) / 2.0};
            const Vector3d half = {(static_cast<double>(box.localBox.max.x) - box.localBox.min.x) / 2.0,
                                   (static_cast<double>(box.localBox.max.y) - box.localBox.min.y) / 2.0,
                                   (static_cast<double>(box.localBox.max.z) - box.localBox.min.z) / 2.0};
            // In the box's own frame its face normals are just the unit axes.
            const std::array<Vector3d, 3> boxAxes = {Vector3d{1.0, 0.0, 0.0}, Vector3d{0.0, 1.0, 0.0},
                                                     Vector3d{0.0, 0.0, 1.0}};
            // The three edges run around the triangle, c0 to c1, c1 to c2 and c2 to c0. Their
            // crosses with the box axes give the nine edge-edge axes.
            const std::array<Vector3d, 3> edges = {Difference(corners[1], corners[0]),
                                                   Difference(corners[2], corners[1]),
                                                   Difference(corners[0], corners[2])};
            // Thirteen candidate axes: three box axes, the triangle normal and nine cross
            // products. For a box and a triangle, no separating axis among these means they meet.
            std::vector<Vector3d> axes(boxAxes.begin(), boxAxes.end());
            axes.push_back(Cross(edges[0], edges[1]));
            for (const Vector3d& boxAxis : boxAxes)
            {
                for (const Vector3d& edge : edges)
                {
                    axes.push_back(Cross(boxAxis, edge));
                }
            }
            for (const Vector3d& axis : axes)
            {
                const double length = std::sqrt(Dot(axis, axis));
                // A parallel edge and box axis, or a degenerate triangle, gives a zero or
                // near-zero axis. Such an axis separates nothing, and dividing by its length would
                // give NaN or huge values.
                if (length < 1e-12)
                {
                    continue;
                }
                // Every projection is divided by the axis length, so projections and slack are
                // distances in the box frame whatever the axis length.
                const double boxMiddle = Dot(axis, middle) / length;
                // The box projects onto the axis as an interval centred at boxMiddle, with radius
                // equal to the sum of the half-extents weighted by the absolute axis components.
                const double boxRadius =
                    (half[0] * std::abs(axis[0]) + half[1] * std::abs(axis[1]) + half[2] * std::abs(axis[2])) / length;
                const double p0 = Dot(axis, corners[0]) / length;
                const double p1 = Dot(axis, corners[1]) / length;
                const double p2 = Dot(axis, corners[2]) / length;
                // Separated when the triangle's interval lies beyond either end of the box's
                // interval shrunk by slack. For example, with the box on [-1, 1] and slack 1e-3, a
                // triangle starting at 0.9995 still overlaps by 0.0005 but counts as separated,
                // because 0.9995 > 0.999.
                if (std::min({p0, p1, p2}) > boxMiddle + boxRadius - slack ||
                    std::max({p0, p1, p2}) < boxMiddle - boxRadius + slack)
                {
                    return false;
                }
            }
            // No candidate axis separates the two, so they meet by more than slack on every axis.
            return true;
        }

        // A tetrahedron with its apex at +z, four triangles: a leaf root.
        TriangleList Tetrahedron()
        {
            // Four triangles, fewer than the leaf capacity 6 used in the tests, so the root stays
            // a leaf at any maxDepth.
            const Vector3 a(1.0f, 0.0f, -0.35f);
            const Vector3 b(-0.5f, 0.866f, -0.35f);
            const Vector3 c(-0.5f, -0.866f, -0.35f);
            const Vector3 apex(0.0f, 0.0f, 1.0f);
            return {Testing::OutwardTriangle(a, b, c), Testing::OutwardTriangle(a, b, apex),
                    Testing::OutwardTriangle(b, c, apex), Testing::OutwardTriangle(c, a, apex)};
        }
    }

    // Empty fixture. TYPED_TEST runs each test below once for each type in BoundingVolumeTypes,
    // with TypeParam set to that type.
    template <typename BoundingVolume>
    class BoundingVolumeHierarchyTest : public ::testing::Test
    {
    };

    using BoundingVolumeTypes = ::testing::Types<Sphere, AxisAlignedBox, OrientedBox>;
    TYPED_TEST_SUITE(BoundingVolumeHierarchyTest, BoundingVolumeTypes);

    // Only the Sphere hierarchy is built here, because the test reads the sphere's centre and
    // radius directly. An empty input is expected to yield a leaf root with no indices, a volume
    // at the origin with radius 0.01, and eight null children.
    TEST(BoundingVolumeHierarchyConstruction, EmptyListGivesAnEmptyLeafWithTheDefaultSphere)
    {
        // The constructor takes the triangles, then the leaf capacity, then maxDepth, as in every
        // build in this file.
        const Hierarchy<Sphere> hierarchy(TriangleList{}, 6, 3);
        const auto& root = hierarchy.Root();
        EXPECT_TRUE(root.isLeaf);
        EXPECT_TRUE(root.triangleIndices.empty());
        EXPECT_TRUE(root.boundingVolume.center.PreciselyEqualTo(Vector3::ZeroVector()));
        EXPECT_FLOAT_EQ(root.boundingVolume.radius, 0.01f);
        for (const auto& child : root.children)
        {
            EXPECT_EQ(child, nullptr);
        }
    }

    TYPED_TEST(BoundingVolumeHierarchyTest, SplitsOnlyAboveLeafCapacityAndBelowMaxDepth)
    {
        const TriangleList cube = Testing::CubeTriangles();
        const TriangleList six(cube.begin(), cube.begin() + 6);
        const TriangleList seven(cube.begin(), cube.begin() + 7);
        struct Case
        {
            const char* name;
            TriangleList triangles;
            std::size_t maxDepth;
            bool rootIsLeaf;
        };
        // Leaf capacity is 6 throughout. Six triangles fit and stay in a leaf; seven exceed it and
        // split at maxDepth 2. With maxDepth 0 the root stays a leaf even with seven or 128
        // triangles.
        const Case cases[] = {{"six triangles", six, 2, true},
                              {"seven triangles", seven, 2, false},
                              {"seven triangles, maxDepth 0", seven, 0, true},
                              {"sphere of 128, maxDepth 0", Testing::SphereTriangles(2), 0, true}};
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            const Hierarchy<TypeParam> hierarchy(testCase.triangles, 6, testCase.maxDepth);
            EXPECT_EQ(hierarchy.Root().isLeaf, testCase.rootIsLeaf);
            // The root lists every triangle whether it is a leaf or was split.
            EXPECT_EQ(hierarchy.Root().triangleIndices.size(), testCase.triangles.size());
        }
    }

    // The cube's faces, two triangles each in the order +z, -z, +x, -x, +y,
    // -y; plus triangles in the plane x = 0 and across z = 0, each with its
    // point reflection so that the split centre stays at the origin.
    TYPED_TEST(BoundingVolumeHierarchyTest, CubeSplitsIntoTheExpectedOctants)
    {
        // Indices 0 to 11 are the cube. The loop below only reads the first 12 or all 16.
        TriangleList triangles = Testing::CubeTriangles();
        const Triangle<Vector3> inPlaneX(Vector3(0.0f, 0.1f, 0.1f), Vector3(0.0f, 0.3f, 0.1f),
                                         Vector3(0.0f, 0.1f, 0.3f));
        const Triangle<Vector3> acrossZ(Vector3(0.1f, 0.1f, -0.2f), Vector3(0.3f, 0.1f, 0.2f),
                                        Vector3(0.2f, 0.3f, 0.2f));
        // Indices 12 and 13 are the in-plane triangle and its reflection; 14 and 15 are the
        // crossing triangle and its reflection. The expected slots below follow this push order.
        triangles.push_back(inPlaneX);
        triangles.emplace_back(-inPlaneX[0], -inPlaneX[1], -inPlaneX[2]);
        triangles.push_back(acrossZ);
        triangles.emplace_back(-acrossZ[0], -acrossZ[1], -acrossZ[2]);

        struct Case
        {
            const char* name;
            std::size_t triangleCount;
            std::array<std::vector<std::size_t>, 8> octants;
        };
        const Case cases[] = {
            {"cube", 12, {{{0, 1, 4, 5, 10, 11}, {2, 3}, {8, 9}, {}, {6, 7}, {}, {}, {}}}},
            // In x = 0 (counts for +x), above y and z: octant 2; its
            // reflection below y and z: octant 1. Across z = 0 (counts for
            // +z) with +x, +y: octant 2; its reflection -x, -y: octant 4.
            {"cube with in-plane and crossing triangles",
             16,
             {{{0, 1, 4, 5, 10, 11}, {2, 3, 13}, {8, 9, 12, 14}, {}, {6, 7, 15}, {}, {}, {}}}}};
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            // The first case takes just the cube's 12 triangles; the second takes all 16.
            const TriangleList input(triangles.begin(), triangles.begin() + testCase.triangleCount);
            // Capacity 6 with maxDepth 2: the root splits, since 12 or 16 is more than 6. Each
            // occupied octant holds at most 6 triangles (slot 0 holds exactly 6), so each child is
            // expected to be a leaf.
            const Hierarchy<TypeParam> hierarchy(input, 6, 2);
            const auto& root = hierarchy.Root();
            ASSERT_FALSE(root.isLeaf);
            for (std::size_t slot = 0; slot < 8; ++slot)
            {
                SCOPED_TRACE("slot " + std::to_string(slot));
                const std::vector<std::size_t>& expected = testCase.octants[slot];
                // An octant with no triangles must have no child node at all, not an empty leaf.
                if (expected.empty())
                {
                    EXPECT_EQ(root.children[slot], nullptr);
                    continue;
                }
                ASSERT_NE(root.children[slot], nullptr);
                EXPECT_TRUE(root.children[slot]->isLeaf);
                EXPECT_EQ(Sorted(root.children[slot]->triangleIndices), expected);
            }
        }
    }

    TEST(BoundingVolumeHierarchyConstruction, SharedVerticesCountOnceInTheVolume)
    {
        // A fan of six triangles around the origin: the centre vertex appears
        // six times but weighs like any other, so the centroid is the mean
        // of the seven distinct points.
        TriangleList fan;
        std::vector<Vector3> rim;
        for (int k = 0; k < 6; ++k)
        {
            // Six rim points at steps of PI / 3 on a unit circle around (3, 0, 0).
            const float angle = static_cast<float>(k) * PI / 3.0f;
            rim.emplace_back(std::cos(angle) + 3.0f, std::sin(angle), 0.0f);
        }
        const Vector3 hub(3.0f, 0.0f, 0.0f);
        for (std::size_t k = 0; k < 6; ++k)
        {
            // Triangle k joins the hub to rim points k and k + 1; the modulo wraps the last
            // triangle back to rim point 0.
            fan.emplace_back(hub, rim[k], rim[(k + 1) % 6]);
        }
        // Of the 18 vertex slots in the fan, only seven points are distinct: the hub and six rim
        // points.
        const std::vector<Vector3> points = GetUniquePointsFromTriangles(fan);
        ASSERT_EQ(points.size(), 7u);
        // The unique points are expected in ascending order, and the overload that takes
        // MakeTriangleInputMap's result must give the same list.
        EXPECT_TRUE(std::is_sorted(points.begin(), points.end()));
        EXPECT_EQ(GetUniquePointsFromTriangles(MakeTriangleInputMap(fan)), points);

        Vector3 sum;
        for (const Vector3& point : points)
        {
            sum += point;
        }
        const Hierarchy<Sphere> hierarchy(fan, 6, 1);
        // The rim is a regular hexagon around the hub, so the mean of the seven points is the hub
        // (3, 0, 0). The second check states that value directly.
        EXPECT_TRUE(hierarchy.Root().boundingVolume.center.ApproximatelyEqualTo(sum / 7.0f));
        EXPECT_TRUE(hierarchy.Root().boundingVolume.center.ApproximatelyEqualTo(Vector3(3.0f, 0.0f, 0.0f)));
    }

    TYPED_TEST(BoundingVolumeHierarchyTest, RebuildsAndCopiesAreIdenticalAndIndependent)
    {
        const TriangleList triangles = Testing::SphereTriangles(2);
        const Hierarchy<TypeParam> first(triangles, 6, 3);
        const Hierarchy<TypeParam> second(triangles, 6, 3);
        ExpectSameTree<TypeParam>(first.Root(), second.Root());

        // The copy lives on the heap so it can be destroyed while the tree assigned from it is
        // still in use.
        auto copy = std::make_unique<Hierarchy<TypeParam>>(first);
        ExpectSameTree<TypeParam>(first.Root(), copy->Root());

        // Built from another mesh first, so the assignment below must replace an existing tree
        // rather than fill an empty one.
        Hierarchy<TypeParam> rebuilt(Testing::CubeTriangles(), 6, 1);
        rebuilt = *copy;
        // Destroying the copy before comparing shows that `rebuilt` keeps no pointers into the
        // copy's nodes.
        copy.reset();
        ExpectSameTree<TypeParam>(first.Root(), rebuilt.Root());

        const Hierarchy<TypeParam> cube(Testing::CubeTriangles(), 6, 2);
        const Moveable here = Placement(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.3f, 0.1f, 0.0f), 10.0f);
        const Moveable there = Placement(Vector3(12.0f, 3.0f, 0.0f), Vector3(0.0f, 0.5f, 0.2f), 6.0f);
        IndexSet fromFirst;
        IndexSet cubeFromFirst;
        IndexSet fromCopy;
        IndexSet cubeFromCopy;
        first.GetIntersection(here, cube, there, fromFirst, cubeFromFirst);
        rebuilt.GetIntersection(here, cube, there, fromCopy, cubeFromCopy);
        // Requires a non-empty result, so that the equality checks below compare real candidates
        // rather than two empty sets.
        EXPECT_FALSE(fromFirst.empty());
        EXPECT_EQ(fromFirst, fromCopy);
        EXPECT_EQ(cubeFromFirst, cubeFromCopy);
    }

    TYPED_TEST(BoundingVolumeHierarchyTest, EveryIndexInOneLeafAndEveryVolumeEnclosesItsSubtree)
    {
        for (const Testing::NamedSolid& solid : Testing::DemoSolids())
        {
            for (const float scale : {1.0f, 15.0f})
            {
                SCOPED_TRACE(solid.name + " at scale " + std::to_string(scale));
                const TriangleList triangles = Scaled(solid.triangles, scale);
                // Capacity 6 with the demo depth, then capacity 1 with depth 5, which forces
                // splitting all the way down to maxDepth wherever triangles can be separated.
                ExpectWellFormed<TypeParam>(triangles, 6, Testing::DemoMaxDepth(triangles.size()));
                ExpectWellFormed<TypeParam>(triangles, 1, 5);
            }
        }
        // One engine serves every soup and round, so each round gets a new soup, while the whole
        // sequence repeats from the seed printed in the trace.
        const unsigned seed = 20240611u;
        std::mt19937 engine(seed);
        struct Soup
        {
            std::size_t count;
            float extent;
            float triangleSize;
        };
        // A small soup of 50 triangles, a widely spread soup of 200 large ones, and 300 tiny
        // triangles that are close to degenerate.
        for (const Soup soup : {Soup{50, 1.0f, 0.3f}, Soup{200, 130.0f, 15.0f}, Soup{300, 10.0f, 0.001f}})
        {
            for (int round = 0; round < 5; ++round)
            {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", soup of " + std::to_string(soup.count) +
                             " in +-" + std::to_string(soup.extent) + ", round " + std::to_string(round));
                const TriangleList triangles = RandomSoup(engine, soup.count, soup.extent, soup.triangleSize);
                ExpectWellFormed<TypeParam>(triangles, 6, 4);
                ExpectWellFormed<TypeParam>(triangles, 2, 8);
            }
        }
    }

    TYPED_TEST(BoundingVolumeHierarchyTest, FarApartMeshesYieldNothing)
    {
        const Hierarchy<TypeParam> sphere(Testing::SphereTriangles(2), 6, 3);
        // The same hierarchy plays both meshes, placed 200 units apart at scale 10, and no index
        // is expected on either side.
        const Moveable here = Placement(Vector3(-100.0f, 0.0f, 0.0f), Vector3(), 10.0f);
        const Moveable there = Placement(Vector3(100.0f, 0.0f, 0.0f), Vector3(), 10.0f);
        IndexSet indices;
        IndexSet otherIndices;
        sphere.GetIntersection(here, sphere, there, indices, otherIndices);
        EXPECT_TRUE(indices.empty());
        EXPECT_TRUE(otherIndices.empty());
    }

    // Two cubes whose corners overlap: both sides report some triangles, but
    // never the leaves that miss the other mesh entirely, and every reported
    // leaf meets some node of the other hierarchy.
    TYPED_TEST(BoundingVolumeHierarchyTest, SameDepthReportsOnlyLeavesNearTheOtherMesh)
    {
        // With capacity 6 and depth 2 the 12 cube triangles split into leaf children, as
        // CubeSplitsIntoTheExpectedOctants expects.
        const Hierarchy<TypeParam> cube(Testing::CubeTriangles(), 6, 2);
        const Moveable here = Placement(Vector3(), Vector3(), 10.0f);
        // Boxes around the centroid spheres reach farther than the spheres.
        const float offset = std::is_same_v<TypeParam, Sphere> ? 9.0f : 15.0f;
        const Moveable there = Placement(Vector3(offset, offset, offset), Vector3(), 10.0f);
        IndexSet indices;
        IndexSet otherIndices;
        cube.GetIntersection(here, cube, there, indices, otherIndices);
        EXPECT_FALSE(indices.empty());
        EXPECT_FALSE(otherIndices.empty());
        // Fewer than all 12 reported on each side shows that the query pruned some leaves.
        EXPECT_LT(indices.size(), 12u);
        EXPECT_LT(otherIndices.size(), 12u);

        // Depth-first search over the other tree with an explicit stack. It returns true as soon
        // as the leaf's volume meets any node's volume under the two placements.
        const auto meetsSomeNode = [](const auto& leaf, const Moveable& leafPlacement, const auto& root,
                                      const Moveable& rootPlacement) {
            std::vector<const Node<TypeParam>*> stack{&root};
            while (!stack.empty())
            {
                const Node<TypeParam>* node = stack.back();
                stack.pop_back();
                if (Detail::BoundingVolumeTraits<TypeParam>::Intersects(leaf.boundingVolume, leafPlacement,
                                                                        node->boundingVolume, rootPlacement))
                {
                    return true;
                }
                for (const auto& child : node->children)
                {
                    if (child)
                    {
                        stack.push_back(child.get());
                    }
                }
            }
            return false;
        };
        for (const auto& child : cube.Root().children)
        {
            if (!child)
            {
                continue;
            }
            // A child exists only for an occupied octant, so front() has an element. The leaf
            // counts as reported if its first index is in the set.
            const bool reported = indices.count(child->triangleIndices.front()) != 0;
            const bool meets = meetsSomeNode(*child, here, cube.Root(), there);
            // Reported implies meets: a leaf that meets no node of the other tree must not be
            // reported.
            EXPECT_TRUE(!reported || meets);
            for (const std::size_t index : child->triangleIndices)
            {
                EXPECT_EQ(indices.count(index) != 0, reported) << "a leaf is reported whole";
            }
        }
    }

    // A level-2 sphere (depth 3) against a cube of depth 1: after the first
    // level the cube has only leaves left, and the sphere finishes alone
    // against the cube's leaves that met it, keeping the subtrees of the
    // nodes that meet one of them.
    TYPED_TEST(BoundingVolumeHierarchyTest, DeepAgainstShallowFinishesAgainstTheLastFrontier)
    {
        using Traits = Detail::BoundingVolumeTraits<TypeParam>;
        const Hierarchy<TypeParam> sphere(Testing::SphereTriangles(2), 6, 3);
        const Hierarchy<TypeParam> cube(Testing::CubeTriangles(), 6, 1);
        const Moveable spherePlacement = Placement(Vector3(), Vector3(0.2f, 0.4f, 0.0f), 10.0f);
        const Moveable cubePlacement = Placement(Vector3(10.0f, 1.0f, -2.0f), Vector3(), 4.0f);
        IndexSet sphereIndices;
        IndexSet cubeIndices;
        sphere.GetIntersection(spherePlacement, cube, cubePlacement, sphereIndices, cubeIndices);

        // Adds a leaf's indices as a whole, the way the query is expected to report a leaf.
        const auto report = [](const Node<TypeParam>& leaf, IndexSet& into) {
            into.insert(leaf.triangleIndices.begin(), leaf.triangleIndices.end());
        };
        IndexSet expectedCube;
        std::vector<const Node<TypeParam>*> cubeFrontier;
        // Builds the expected cube side by hand: the cube's root children whose volumes meet the
        // sphere's root volume, each reported whole, which also form the frontier for the sphere's
        // descent.
        for (const auto& child : cube.Root().children)
        {
            if (child && Traits::Intersects(child->boundingVolume, cubePlacement, sphere.Root().boundingVolume,
                                            spherePlacement))
            {
                report(*child, expectedCube);
                cubeFrontier.push_back(child.get());
            }
        }
        const auto meetsCubeFrontier = [&](const Node<TypeParam>& node) {
            return std::any_of(cubeFrontier.begin(), cubeFrontier.end(), [&](const Node<TypeParam>* leaf) {
                return Traits::Intersects(node.boundingVolume, spherePlacement, leaf->boundingVolume, cubePlacement);
            });
        };
        IndexSet expectedSphere;
        // std::function lets the lambda call itself. A leaf reached here is reported without its
        // own frontier test; an inner node is only entered if it meets some frontier leaf.
        std::function<void(const Node<TypeParam>&)> finish = [&](const Node<TypeParam>& node) {
            if (node.isLeaf)
            {
                report(node, expectedSphere);
                return;
            }
            if (!meetsCubeFrontier(node))
            {
                return;
            }
            for (const auto& child : node.children)
            {
                if (child)
                {
                    finish(*child);
                }
            }
        };
        // The sphere's root children are tested against the cube's root volume, not against the
        // frontier, before finishing alone.
        for (const auto& child : sphere.Root().children)
        {
            if (child && Traits::Intersects(child->boundingVolume, spherePlacement, cube.Root().boundingVolume,
                                            cubePlacement))
            {
                finish(*child);
            }
        }
        ASSERT_FALSE(cubeFrontier.empty());
        EXPECT_FALSE(expectedSphere.empty());
        // Fewer than the sphere's 128 triangles shows that the finishing step pruned.
        EXPECT_LT(expectedSphere.size(), 128u);
        EXPECT_EQ(sphereIndices, expectedSphere);
        EXPECT_EQ(cubeIndices, expectedCube);
    }

    TYPED_TEST(BoundingVolumeHierarchyTest, ResultSetsAreAddedToAndHoldEachIndexOnce)
    {
        const Hierarchy<TypeParam> sphere(Testing::SphereTriangles(1), 6, 2);
        const Moveable here = Placement(Vector3(), Vector3(), 8.0f);
        const Moveable there = Placement(Vector3(10.0f, 2.0f, 0.0f), Vector3(0.0f, 0.7f, 0.0f), 8.0f);
        // The sentinel values 9999 and 8888 show that the query only inserts into the sets and
        // never clears them.
        IndexSet indices{9999};
        IndexSet otherIndices{8888};
        sphere.GetIntersection(here, sphere, there, indices, otherIndices);
        const std::size_t firstSize = indices.size();
        const std::size_t otherFirstSize = otherIndices.size();
        // More than one element means the query added real indices beside the sentinel.
        EXPECT_GT(firstSize, 1u);
        EXPECT_GT(otherFirstSize, 1u);
        EXPECT_EQ(indices.count(9999), 1u);
        EXPECT_EQ(otherIndices.count(8888), 1u);
        // Repeating the same query adds no new index, so each index is held once.
        sphere.GetIntersection(here, sphere, there, indices, otherIndices);
        EXPECT_EQ(indices.size(), firstSize);
        EXPECT_EQ(otherIndices.size(), otherFirstSize);
    }

    // Every frame queries the same meshes again, so a caller's scratch keeps
    // the frontiers' storage: once the sets hold every candidate and a few
    // repetitions have grown the frontiers (which trade places level by
    // level), the same queries (either side finishing alone, the lock step to
    // the leaves, the box query) allocate nothing.
    TYPED_TEST(BoundingVolumeHierarchyTest, RepeatingQueriesIntoTheirOwnResultsAllocatesNothing)
    {
        const Hierarchy<TypeParam> sphere(Testing::SphereTriangles(2), 6, 3);
        const Hierarchy<TypeParam> cube(Testing::CubeTriangles(), 6, 1);
        const Moveable spherePlacement = Placement(Vector3(), Vector3(0.2f, 0.4f, 0.0f), 10.0f);
        const Moveable cubePlacement = Placement(Vector3(10.0f, 1.0f, -2.0f), Vector3(), 4.0f);
        const Moveable otherSpherePlacement = Placement(Vector3(15.0f, 3.0f, 0.0f), Vector3(0.0f, 0.7f, 0.0f), 8.0f);
        OrientedBox box(Vector3(), 6.0f, 3.0f, 2.0f);
        box.TransformBy(Placement(Vector3(9.0f, 0.0f, 0.0f), Vector3(0.3f, 0.1f, 0.5f), 1.0f));
        // Seven result sets: two for each of the three mesh-mesh queries and one for the box
        // query, all sharing one scratch.
        std::array<IndexSet, 7> sets;
        typename Hierarchy<TypeParam>::QueryScratch scratch;
        const auto queries = [&] {
            sphere.GetIntersection(spherePlacement, cube, cubePlacement, sets[0], sets[1], scratch);
            cube.GetIntersection(cubePlacement, sphere, spherePlacement, sets[2], sets[3], scratch);
            sphere.GetIntersection(spherePlacement, sphere, otherSpherePlacement, sets[4], sets[5], scratch);
            sphere.GetIntersection(spherePlacement, box, sets[6], scratch);
        };
        // Four warm-up rounds, per the comment above, let the frontiers in the scratch grow to
        // their largest size and fill every set with every candidate.
        for (int warmUp = 0; warmUp < 4; ++warmUp)
        {
            queries();
        }
        // Every query must find something, so the allocation check covers real traversals and not
        // only early exits.
        for (std::size_t i = 0; i < sets.size(); ++i)
        {
            EXPECT_FALSE(sets[i].empty()) << "set " << i;
        }
        // After warm-up the same four queries must not allocate. This needs both the scratch's
        // storage and the sets, which already hold every index.
        EXPECT_EQ(Testing::AllocationsOf(queries), 0u);
    }

    // A root that is a leaf (a tetrahedron, or any mesh with maxDepth 0)
    // still refines the other mesh against it.
    TYPED_TEST(BoundingVolumeHierarchyTest, LeafRootStillYieldsCandidates)
    {
        const TriangleList tetrahedronTriangles = Tetrahedron();
        const TriangleList cubeTriangles = Testing::CubeTriangles();
        const Hierarchy<TypeParam> tetrahedron(tetrahedronTriangles, 6, 3);
        // The test relies on the tetrahedron's root being a leaf, so it stops here if that ever
        // fails.
        ASSERT_TRUE(tetrahedron.Root().isLeaf);
        const Hierarchy<TypeParam> cube(cubeTriangles, 6, 2);
        // maxDepth 0 keeps the cube in a single leaf root, so one loop pass puts a leaf root on
        // both sides.
        const Hierarchy<TypeParam> flatCube(cubeTriangles, 6, 0);
        // The tetrahedron's apex pierces the cube's -x face.
        const Moveable tetrahedronPlacement = Placement(Vector3(-6.0f, 0.0f, 0.0f), Vector3(0.0f, PI / 2.0f, 0.0f), 2.0f);
        const Moveable cubePlacement = Placement(Vector3(), Vector3(), 10.0f);
        const std::vector<Triangle<Vector3>> placedTetrahedron =
            Testing::Placed(tetrahedronTriangles, tetrahedronPlacement);
        const std::vector<Triangle<Vector3>> placedCube = Testing::Placed(cubeTriangles, cubePlacement);
        bool touching = false;
        // Brute force over every pair of placed triangles proves that the meshes do touch, so
        // empty results below could only come from the hierarchy.
        for (const auto& a : placedTetrahedron)
        {
            for (const auto& b : placedCube)
            {
                touching = touching || a.TriangleIntersection(b);
            }
        }
        ASSERT_TRUE(touching);

        for (const Hierarchy<TypeParam>* other : {&cube, &flatCube})
        {
            for (const bool leafFirst : {true, false})
            {
                SCOPED_TRACE(std::string(other == &cube ? "cube of depth 2" : "cube of depth 0") +
                             (leafFirst ? ", tetrahedron first" : ", cube first"));
                IndexSet tetrahedronIndices;
                IndexSet cubeIndices;
                if (leafFirst)
                {
                    tetrahedron.GetIntersection(tetrahedronPlacement, *other, cubePlacement, tetrahedronIndices,
                                                cubeIndices);
                }
                else
                {
                    // With the cube calling, the output sets swap places in the argument list, so
                    // cubeIndices still receives the cube's indices.
                    other->GetIntersection(cubePlacement, tetrahedron, tetrahedronPlacement, cubeIndices,
                                           tetrahedronIndices);
                }
                // The tetrahedron is one leaf reported whole, so all four of its triangles are
                // expected.
                EXPECT_EQ(tetrahedronIndices.size(), 4u);
                EXPECT_FALSE(cubeIndices.empty());
            }
        }
    }

    // Random placements of every pair of demo solids, near enough to touch
    // often: every pair of triangles that intersects in the world must have
    // both indices among the candidates, and exchanging the two hierarchies
    // exchanges the results.
    TYPED_TEST(BoundingVolumeHierarchyTest, CandidatesContainEveryIntersectingTrianglePair)
    {
        const unsigned seed = 9051977u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-120.0f, 120.0f);
        std::uniform_real_distribution<float> angle(-PI, PI);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Scales from 5 to 15; the distance between the placed centres is drawn below relative to
        // the sum of the two scales.
        std::uniform_real_distribution<float> scaleOf(5.0f, 15.0f);
        std::uniform_real_distribution<float> reach(0.0f, 1.0f);
        const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
        // Each hierarchy is built once per solid and reused for every pair and round.
        std::vector<Hierarchy<TypeParam>> hierarchies;
        for (const Testing::NamedSolid& solid : solids)
        {
            hierarchies.emplace_back(solid.triangles, 6, Testing::DemoMaxDepth(solid.triangles.size()));
        }
        std::size_t touchingPlacements = 0;
        for (std::size_t first = 0; first < solids.size(); ++first)
        {
            // second starts at first, so every unordered pair is covered, including each solid
            // against itself.
            for (std::size_t second = first; second < solids.size(); ++second)
            {
                for (int round = 0; round < 12; ++round)
                {
                    const Vector3 translation = Testing::DrawVector3(engine, coordinate);
                    const Vector3 turn = Testing::DrawVector3(engine, angle);
                    const float scale = scaleOf(engine);
                    const Vector3 direction = Testing::DrawVector3(engine, unit);
                    const Vector3 otherTurn = Testing::DrawVector3(engine, angle);
                    const float otherScale = scaleOf(engine);
                    // The offset length lies in [0, scale + otherScale), so the two meshes are
                    // often close enough to touch.
                    const float distance = reach(engine) * (scale + otherScale);
                    const Vector3 offset = direction.normVector() * distance;
                    const Moveable placement = Placement(translation, turn, scale);
                    const Moveable otherPlacement = Placement(translation + offset, otherTurn, otherScale);
                    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + solids[first].name + " at " +
                                 Describe(translation) + " turned " + Describe(turn) + " scale " +
                                 std::to_string(scale) + " against " + solids[second].name + " at " +
                                 Describe(translation + offset) + " turned " + Describe(otherTurn) + " scale " +
                                 std::to_string(otherScale));

                    IndexSet indices;
                    IndexSet otherIndices;
                    hierarchies[first].GetIntersection(placement, hierarchies[second], otherPlacement, indices,
                                                       otherIndices);
                    IndexSet exchangedOther;
                    IndexSet exchanged;
                    // The same query with the roles of the two hierarchies exchanged must give the
                    // same sets, each for its own side.
                    hierarchies[second].GetIntersection(otherPlacement, hierarchies[first], placement,
                                                        exchangedOther, exchanged);
                    EXPECT_EQ(indices, exchanged);
                    EXPECT_EQ(otherIndices, exchangedOther);

                    const TriangleList world = Testing::Placed(solids[first].triangles, placement);
                    const TriangleList otherWorld = Testing::Placed(solids[second].triangles, otherPlacement);
                    bool touching = false;
                    // Brute force over every pair of world triangles is the ground truth: each
                    // intersecting pair must have both of its indices among the candidates.
                    for (std::size_t i = 0; i < world.size(); ++i)
                    {
                        for (std::size_t j = 0; j < otherWorld.size(); ++j)
                        {
                            if (world[i].TriangleIntersection(otherWorld[j]))
                            {
                                touching = true;
                                EXPECT_EQ(indices.count(i), 1u) << "triangle " << i << " missed";
                                EXPECT_EQ(otherIndices.count(j), 1u) << "other triangle " << j << " missed";
                            }
                        }
                    }
                    // Counts placements with at least one real contact; the check after the loops
                    // needs more than 40 of them.
                    touchingPlacements += touching ? 1 : 0;
                }
            }
        }
        // The placements must exercise contacts, not only misses.
        EXPECT_GT(touchingPlacements, 40u);
    }

    TYPED_TEST(BoundingVolumeHierarchyTest, BoxMissingTheRootLeavesTheSetAndBoxAroundTheMeshReportsAll)
    {
        const TriangleList triangles = Testing::SphereTriangles(2);
        const Hierarchy<TypeParam> sphere(triangles, 6, Testing::DemoMaxDepth(triangles.size()));
        const Moveable placement = Placement(Vector3(40.0f, -30.0f, 20.0f), Vector3(0.3f, -0.2f, 0.9f), 12.0f);
        OrientedBox far(Vector3(), 5.0f, 5.0f, 5.0f);
        far.TransformBy(Placement(Vector3(-90.0f, 100.0f, -110.0f), Vector3(0.5f, 0.1f, 0.0f), 1.0f));
        // The sentinel must be the only element after a query with a box far from the mesh.
        IndexSet indices{9999};
        sphere.GetIntersection(placement, far, indices);
        EXPECT_EQ(indices, IndexSet{9999});

        // A box centred on the mesh's placement that the test expects to enclose the whole mesh,
        // so every triangle is reported, plus the sentinel.
        const OrientedBox around(Vector3(40.0f, -30.0f, 20.0f), 30.0f, 30.0f, 30.0f);
        sphere.GetIntersection(placement, around, indices);
        EXPECT_EQ(indices.size(), triangles.size() + 1);
        EXPECT_EQ(indices.count(9999), 1u);
    }

    // Random world boxes near each demo solid at demo sizes, both boxes with
    // random side lengths (some flat) and boxes fitted to random clouds,
    // whose centre is not their middle: every triangle that truly meets the
    // box must be reported, and the query must still prune.
    TYPED_TEST(BoundingVolumeHierarchyTest, BoxQueryReportsEveryTriangleThatTrulyMeetsTheBox)
    {
        const unsigned seed = 31415926u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> coordinate(-120.0f, 120.0f);
        std::uniform_real_distribution<float> angle(-PI, PI);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scaleOf(5.0f, 15.0f);
        std::uniform_real_distribution<float> lengthOf(0.0f, 20.0f);
        std::uniform_real_distribution<float> reach(0.0f, 1.5f);
        // Values 0, 1 and 2 give the box a zero length on that axis; 3 keeps all three lengths.
        std::uniform_int_distribution<int> flatAxis(0, 3);
        std::size_t touchingBoxes = 0;
        std::size_t prunedBoxes = 0;
        for (const Testing::NamedSolid& solid : Testing::DemoSolids())
        {
            const Hierarchy<TypeParam> hierarchy(solid.triangles, 6, Testing::DemoMaxDepth(solid.triangles.size()));
            for (int round = 0; round < 40; ++round)
            {
                const Vector3 translation = Testing::DrawVector3(engine, coordinate);
                const Vector3 turn = Testing::DrawVector3(engine, angle);
                const float scale = scaleOf(engine);
                const Vector3 direction = Testing::DrawVector3(engine, unit);
                // Box centres lie within 1.5 times the mesh scale of the mesh's placement, so
                // boxes both hit and miss.
                const float distance = reach(engine) * scale;
                const Vector3 boxTurn = Testing::DrawVector3(engine, angle);
                const Vector3 lengths = Testing::DrawVector3(engine, lengthOf);
                const int flat = flatAxis(engine);
                const Vector3 boxCentre = translation + direction.normVector() * distance;
                const Moveable placement = Placement(translation, turn, scale);
                const Moveable boxPlacement = Placement(boxCentre, boxTurn, 1.0f);

                OrientedBox box(Vector3(), flat == 0 ? 0.0f : lengths.x, flat == 1 ? 0.0f : lengths.y,
                                flat == 2 ? 0.0f : lengths.z);
                // Odd rounds replace the box with one fitted to 12 points spread over the full x
                // length, half the y length and a tenth of the z length. Per the test's comment,
                // such a fitted box's centre need not be its middle. Its placement is still
                // applied below.
                if (round % 2 == 1)
                {
                    std::vector<Vector3> cloud;
                    for (int i = 0; i < 12; ++i)
                    {
                        const Vector3 p = Testing::DrawVector3(engine, unit);
                        cloud.emplace_back(p.x * lengths.x, p.y * lengths.y * 0.5f, p.z * lengths.z * 0.1f);
                    }
                    box = OrientedBox(cloud);
                }
                box.TransformBy(boxPlacement);
                SCOPED_TRACE("seed " + std::to_string(seed) + ": " + solid.name + " at " + Describe(translation) +
                             " turned " + Describe(turn) + " scale " + std::to_string(scale) +
                             ", round " + std::to_string(round) + ", box at " + Describe(box.center) + " from " +
                             Describe(box.localBox.min) + " to " + Describe(box.localBox.max));

                IndexSet indices;
                hierarchy.GetIntersection(placement, box, indices);
                const TriangleList world = Testing::Placed(solid.triangles, placement);
                bool touching = false;
                for (std::size_t i = 0; i < world.size(); ++i)
                {
                    // A slack of 1e-3 makes the ground truth count only clear overlaps, so
                    // rounding in the hierarchy cannot cause a false miss.
                    if (TrulyIntersects(box, world[i], 1e-3))
                    {
                        // The library's triangle-box test only errs towards
                        // touching.
                        EXPECT_TRUE(box.Intersects(world[i])) << "triangle " << i;
                        touching = true;
                        EXPECT_EQ(indices.count(i), 1u) << "triangle " << i << " missed";
                    }
                }
                touchingBoxes += touching ? 1 : 0;
                // A box counts as pruned when it touched the mesh yet fewer than all triangles
                // were reported.
                prunedBoxes += touching && indices.size() < world.size() ? 1 : 0;
            }
        }
        EXPECT_GT(touchingBoxes, 60u);
        EXPECT_GT(prunedBoxes, 20u);
    }

    // Triangles that no splitting plane separates would otherwise descend
    // one level per unit of maxDepth, each child a copy of its parent: a
    // chain that exhausts the stack long before a caller's large maxDepth.
    TYPED_TEST(BoundingVolumeHierarchyTest, TrianglesThatNoPlaneSeparatesStayInOneLeafWhateverMaxDepth)
    {
        // Seven copies of this triangle cannot be told apart by any plane, so they exceed capacity
        // 6 but can never be split.
        const Triangle<Vector3> unit(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
        // Distinct triangles that all cross the three planes through their
        // common centre, so that every one of them lands in octant 0.
        TriangleList crossing;
        for (int k = 1; k <= 9; ++k)
        {
            const float size = static_cast<float>(k);
            crossing.emplace_back(Vector3(-size, -size, -size), Vector3(size, size, -size),
                                  Vector3(size * 0.5f, -size, size));
            // Adds the point reflection of the last triangle, keeping the common centre at the
            // origin for all 18 triangles.
            crossing.emplace_back(-crossing.back()[0], -crossing.back()[1], -crossing.back()[2]);
        }
        struct Case
        {
            const char* name;
            TriangleList triangles;
            std::size_t leafCapacity;
        };
        // Capacity 0 means even one triangle is over capacity, so without a stop the single
        // triangle would split at every level.
        const Case cases[] = {{"seven identical triangles, capacity 6", TriangleList(7, unit), 6},
                              {"one triangle, capacity 0", TriangleList(1, unit), 0},
                              {"eighteen triangles across every plane, capacity 1", crossing, 1}};
        for (const float scale : {1.0f, 12.0f})
        {
            for (const Case& testCase : cases)
            {
                // Depths from 1 up to the largest std::size_t: the root must be one leaf with
                // every index and no children at each of them.
                for (const std::size_t maxDepth :
                     {std::size_t{1}, std::size_t{20'000}, std::size_t{1'000'000}, ~std::size_t{0}})
                {
                    SCOPED_TRACE(std::string(testCase.name) + " at scale " + std::to_string(scale) + ", maxDepth " +
                                 std::to_string(maxDepth));
                    const TriangleList triangles = Scaled(testCase.triangles, scale);
                    const Hierarchy<TypeParam> hierarchy(triangles, testCase.leafCapacity, maxDepth);
                    EXPECT_TRUE(hierarchy.Root().isLeaf);
                    EXPECT_EQ(Sorted(hierarchy.Root().triangleIndices).size(), triangles.size());
                    for (const auto& child : hierarchy.Root().children)
                    {
                        EXPECT_EQ(child, nullptr);
                    }
                }
            }
        }
    }

    // A triangle with a NaN or infinite coordinate touches nothing and
    // changes nothing: the hierarchy over a mesh with such triangles is the
    // one over its finite triangles alone (renumbered), and reports exactly
    // what that one reports, so the valid part of a mesh is never silently
    // lost.
    TYPED_TEST(BoundingVolumeHierarchyTest, NonFiniteTrianglesTouchNothingAndTheRestReportsAsAlone)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        const Vector3 corner(0.1f, 0.2f, 0.3f);
        struct BadTriangle
        {
            const char* name;
            Triangle<Vector3> triangle;
        };
        // The non-finite value sits in a different vertex and axis in each case, plus one triangle
        // that is NaN throughout.
        const BadTriangle badTriangles[] = {
            {"NaN x", Triangle<Vector3>(Vector3(nan, 0.0f, 0.0f), corner, Vector3(0.0f, 1.0f, 0.0f))},
            {"+inf y", Triangle<Vector3>(corner, Vector3(0.0f, infinity, 0.0f), Vector3(1.0f, 0.0f, 0.0f))},
            {"-inf z", Triangle<Vector3>(corner, Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -infinity))},
            {"every coordinate NaN", Triangle<Vector3>(Vector3(nan, nan, nan), Vector3(nan, nan, nan),
                                                       Vector3(nan, nan, nan))},
        };
        // The cube side has only finite triangles, so its results are expected unchanged by the
        // bad triangles on the other side.
        const Hierarchy<TypeParam> cube(Testing::CubeTriangles(), 6, 2);
        for (const float scale : {1.0f, 12.0f})
        {
            const TriangleList finite = Scaled(Testing::SphereTriangles(2), scale);
            const std::size_t maxDepth = Testing::DemoMaxDepth(finite.size());
            const Hierarchy<TypeParam> alone(finite, 6, maxDepth);
            // A sphere of radius 10 whose +x side the cube and the box reach
            // into.
            const Moveable placement = Placement(Vector3(), Vector3(0.3f, 0.2f, 0.1f), 10.0f / scale);
            const Moveable cubePlacement = Placement(Vector3(14.0f, 3.0f, 0.0f), Vector3(0.0f, 0.4f, 0.0f), 8.0f);
            OrientedBox box(Vector3(), 6.0f, 4.0f, 3.0f);
            box.TransformBy(Placement(Vector3(10.0f, 0.0f, 1.0f), Vector3(0.2f, 0.5f, 0.1f), 1.0f));

            IndexSet aloneIndices;
            IndexSet aloneCubeIndices;
            alone.GetIntersection(placement, cube, cubePlacement, aloneIndices, aloneCubeIndices);
            IndexSet aloneBoxIndices;
            alone.GetIntersection(placement, box, aloneBoxIndices);
            // The finite-only results must be non-empty and must prune, so the comparisons below
            // are not against empty or complete sets.
            ASSERT_FALSE(aloneIndices.empty());
            ASSERT_FALSE(aloneBoxIndices.empty());
            ASSERT_LT(aloneIndices.size(), finite.size());
            ASSERT_LT(aloneBoxIndices.size(), finite.size());

            for (const BadTriangle& bad : badTriangles)
            {
                // Bad triangles first, in the middle and last.
                TriangleList mixed;
                std::vector<std::size_t> renumbered;
                std::vector<std::size_t> badIndices;
                // Runs one past the last finite index to put a bad triangle after it. With N
                // finite triangles, the bad ones land at positions 0, N / 2 + 1 and N + 2 of a
                // list of N + 3. renumbered maps finite i to i + 1 below N / 2 and to i + 2 from N
                // / 2 on.
                for (std::size_t index = 0; index <= finite.size(); ++index)
                {
                    if (index == 0 || index == finite.size() / 2 || index == finite.size())
                    {
                        badIndices.push_back(mixed.size());
                        // Bad triangles get the same scaling as the finite ones, which keeps their
                        // NaN or infinite coordinates non-finite.
                        mixed.push_back(Scaled({bad.triangle}, scale).front());
                    }
                    if (index < finite.size())
                    {
                        renumbered.push_back(mixed.size());
                        mixed.push_back(finite[index]);
                    }
                }
                SCOPED_TRACE(std::string(bad.name) + " at scale " + std::to_string(scale));
                const Hierarchy<TypeParam> hierarchy(mixed, 6, maxDepth);
                // Identical volumes and structure, with indices mapped through renumbered, mean
                // the bad triangles appear in no node and change no volume.
                ExpectSameTreeRenumbered<TypeParam>(hierarchy.Root(), alone.Root(), renumbered);

                IndexSet indices;
                IndexSet cubeIndices;
                hierarchy.GetIntersection(placement, cube, cubePlacement, indices, cubeIndices);
                EXPECT_EQ(indices, Renumbered(aloneIndices, renumbered));
                // The cube's own numbering is untouched, so its results must equal the finite-only
                // run exactly.
                EXPECT_EQ(cubeIndices, aloneCubeIndices);
                IndexSet exchangedCube;
                IndexSet exchanged;
                // The same query with the mixed mesh on the other side must give the same
                // renumbered result.
                cube.GetIntersection(cubePlacement, hierarchy, placement, exchangedCube, exchanged);
                EXPECT_EQ(exchanged, Renumbered(aloneIndices, renumbered));
                EXPECT_EQ(exchangedCube, aloneCubeIndices);
                IndexSet boxIndices;
                hierarchy.GetIntersection(placement, box, boxIndices);
                EXPECT_EQ(boxIndices, Renumbered(aloneBoxIndices, renumbered));

                // Even a placement that holds every triangle finds none of
                // the bad ones.
                const OrientedBox everywhere(Vector3(), 1e6f, 1e6f, 1e6f);
                IndexSet all;
                hierarchy.GetIntersection(placement, everywhere, all);
                // A size equal to the finite count already leaves no room for a bad index; the
                // loop also names each bad index that slips in.
                EXPECT_EQ(all.size(), finite.size());
                for (const std::size_t badIndex : badIndices)
                {
                    EXPECT_EQ(all.count(badIndex), 0u) << "bad triangle " << badIndex;
                }
            }
        }
    }

    // A placement with a NaN or infinite element puts the mesh nowhere: it
    // touches nothing, on either side of a query and in the box query.
    TYPED_TEST(BoundingVolumeHierarchyTest, NonFinitePlacementTouchesNothing)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        const Hierarchy<TypeParam> sphere(Testing::SphereTriangles(2), 6, 3);
        const Hierarchy<TypeParam> cube(Testing::CubeTriangles(), 6, 2);
        struct Case
        {
            const char* name;
            Moveable placement;
        };
        // Rotate skips a NaN angle like a zero one; Reset takes any matrix.
        Moveable turnedByNaN;
        // A Y rotation with one entry overwritten by NaN, installed through Reset with a uniform
        // scale of 10.
        Transformation rotation = Transformation::YRotation(0.3f);
        rotation(0, 2) = nan;
        turnedByNaN.Reset(Vector3(), rotation, Vector3(10.0f, 10.0f, 10.0f));
        const Case cases[] = {
            {"NaN translation", Placement(Vector3(nan, 0.0f, 0.0f), Vector3(), 10.0f)},
            {"infinite translation", Placement(Vector3(0.0f, -infinity, 0.0f), Vector3(), 10.0f)},
            {"NaN in the rotation", turnedByNaN},
            {"infinite scale", Placement(Vector3(), Vector3(0.1f, 0.2f, 0.3f), infinity)},
            {"NaN scale", Placement(Vector3(), Vector3(), nan)},
        };
        const Moveable sane = Placement(Vector3(2.0f, 1.0f, 0.0f), Vector3(0.3f, 0.0f, 0.2f), 10.0f);
        OrientedBox box(Vector3(), 30.0f, 30.0f, 30.0f);
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            IndexSet indices;
            IndexSet otherIndices;
            // The non-finite placement is on the calling side here and on the other side in the
            // next call. The sets are swapped in the second call so that `indices` still holds the
            // sphere's.
            sphere.GetIntersection(testCase.placement, cube, sane, indices, otherIndices);
            EXPECT_TRUE(indices.empty());
            EXPECT_TRUE(otherIndices.empty());
            // The sets are still empty after the checks above, so these expectations test only the
            // second call.
            cube.GetIntersection(sane, sphere, testCase.placement, otherIndices, indices);
            EXPECT_TRUE(indices.empty());
            EXPECT_TRUE(otherIndices.empty());
            sphere.GetIntersection(testCase.placement, box, indices);
            EXPECT_TRUE(indices.empty());
        }
        // A world box with a NaN or infinite part is nowhere as well.
        OrientedBox nanBox = box;
        nanBox.center.y = nan;
        OrientedBox infiniteBox = box;
        infiniteBox.localBox.max.z = infinity;
        OrientedBox nanTurnedBox = box;
        nanTurnedBox.rotationInverse(1, 0) = nan;
        // Structured bindings over an initializer list of pairs give each case a name for the
        // trace and a box to query with.
        for (const auto& [name, nowhere] : {std::pair("NaN centre", nanBox), std::pair("infinite side", infiniteBox),
                                            std::pair("NaN in the rotation", nanTurnedBox)})
        {
            SCOPED_TRACE(name);
            IndexSet indices;
            sphere.GetIntersection(sane, nowhere, indices);
            EXPECT_TRUE(indices.empty());
        }
        // The same sane placements do touch.
        IndexSet indices;
        IndexSet otherIndices;
        // Control cases: the same meshes and box with finite placements do report candidates. This
        // shows that the empty results above come from the non-finite values and not from
        // placements that miss.
        sphere.GetIntersection(Placement(Vector3(), Vector3(), 10.0f), cube, sane, indices, otherIndices);
        EXPECT_FALSE(indices.empty());
        EXPECT_FALSE(otherIndices.empty());
        IndexSet boxIndices;
        sphere.GetIntersection(sane, box, boxIndices);
        EXPECT_FALSE(boxIndices.empty());
    }
}
