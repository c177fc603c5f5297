/*
 * Tests CollidableMesh end to end: hierarchy depth and coverage, the bounding-sphere broad extent,
 * the per-frame tick, the narrow-phase triangle query, the collision response with its per-pair
 * cool-down, and how hierarchy and collision shape behave under copy and re-grab. PlacedCube
 * builds meshes in the order both phases need: mesh, hierarchy, placement, then radius and extent.
 * It also injects a wall clock read from a time point owned by the test. The tests advance that
 * time point to drive the cool-down, and count clock reads to compare a narrow phase found ahead
 * with one run in turn.
 */
#include "Examples/CollidableMesh.h"

#include "Quarn/Math/Transformation.h"
#include "Quarn/Rendering/MeshUtility.h"
#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace Quarn::Examples
{
    namespace
    {
        using namespace std::chrono_literals;
        using Testing::ApproxEqual;

        /// A cube of edge `scale` centred at `centre`, ready for the broad and
        /// narrow phases, reading the wall clock `now`.
        CollidableMesh PlacedCube(const float scale, const Vector3& centre, const CollidableMesh::TimePoint& now)
        {
            // The hierarchy is built before Scale and Translate, so it is built from the unplaced
            // unit cube; the radius and extent are refreshed only after placement.
            CollidableMesh cube;
            cube.GrabMesh(MeshUtility::MakeCube(1.0f));
            cube.CreateBoundingVolumeHierarchy();
            cube.Scale(Vector3(scale, scale, scale));
            cube.Translate(centre);
            cube.UpdateMaxDistanceToCenter();
            cube.UpdateBroadCollisionExtent();
            // The clock captures `now` by reference, so the caller's time point must outlive the
            // cube. Advancing it later also moves the time this cube reads.
            cube.SetWallClock([&now] { return now; });
            return cube;
        }

        void SetMotion(CollidableMesh& mesh, const Vector3& direction, const float speed, const Vector3& axis,
                       const float angularSpeed)
        {
            // Overwrites the whole motion through the reference that GetMotion returns.
            mesh.GetMotion() = MotionProperties{direction, speed, axis, angularSpeed};
        }

        bool SameMotion(const MotionProperties& a, const MotionProperties& b)
        {
            // Exact float comparison, not approximate, because the response paths under test must
            // agree to the last digit.
            return a.direction.x == b.direction.x && a.direction.y == b.direction.y && a.direction.z == b.direction.z &&
                   a.speed == b.speed && a.rotationAxis.x == b.rotationAxis.x && a.rotationAxis.y == b.rotationAxis.y &&
                   a.rotationAxis.z == b.rotationAxis.z && a.angularSpeed == b.angularSpeed;
        }

        bool ExtentsOverlap(const Collidable& a, const Collidable& b)
        {
            const Vector3& aMin = a.GetBroadCollisionExtentMin();
            const Vector3& aMax = a.GetBroadCollisionExtentMax();
            const Vector3& bMin = b.GetBroadCollisionExtentMin();
            const Vector3& bMax = b.GetBroadCollisionExtentMax();
            // Closed intervals on every axis, so boxes that only share a face still count as
            // overlapping.
            return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y && aMin.z <= bMax.z &&
                   bMin.z <= aMax.z;
        }

        // A Collidable that is not a CollidableMesh, with a chosen collidableType, used to test
        // which partners the mesh answers.
        class OtherCollidable : public Collidable
        {
        public:
            explicit OtherCollidable(const std::int32_t type) { collidableType = type; }
            void UpdateBroadCollisionExtent() override {}
            void ResolveCollision(Collidable&) override {}
        };
    }

    TEST(CollidableMesh, HierarchyDepthIsTheSmallestPowerOfEightCoveringTheFaces)
    {
        const struct
        {
            std::size_t faceCount;
            std::size_t depth;
        } cases[] = {{1, 1}, {8, 1}, {9, 2}, {64, 2}, {65, 3}, {512, 3}, {513, 4}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.faceCount);
            EXPECT_EQ(CollidableMesh::HierarchyDepthFor(c.faceCount), c.depth);
        }
    }

    TEST(CollidableMesh, HierarchyCoversEveryFaceOfTheMesh)
    {
        CollidableMesh sphere;
        sphere.GrabMesh(MeshUtility::MakeSphere(1.0f, 2));
        // No hierarchy exists until CreateBoundingVolumeHierarchy is called, even after GrabMesh.
        ASSERT_EQ(sphere.GetBoundingVolumeHierarchy(), nullptr);
        sphere.CreateBoundingVolumeHierarchy();
        ASSERT_NE(sphere.GetBoundingVolumeHierarchy(), nullptr);
        // The root lists every face index; with more faces than one leaf takes, it is split rather
        // than a leaf.
        EXPECT_EQ(sphere.GetBoundingVolumeHierarchy()->Root().triangleIndices.size(), sphere.faces.size());
        EXPECT_FALSE(sphere.GetBoundingVolumeHierarchy()->Root().isLeaf);
    }

    TEST(CollidableMesh, BroadExtentIsACubeAroundTheBoundingSphere)
    {
        const CollidableMesh::TimePoint now{};
        const CollidableMesh cube = PlacedCube(10.0f, Vector3(1.0f, 2.0f, 3.0f), now);
        // Half the space diagonal of a cube of edge 10 is 5 sqrt 3, about 8.66, so the extent
        // spans the centre plus or minus that on each axis.
        const float radius = 5.0f * std::sqrt(3.0f);
        EXPECT_NEAR(cube.GetMaxDistanceToCenter(), radius, 1e-4F);
        EXPECT_TRUE(ApproxEqual(cube.GetBroadCollisionExtentMin(), Vector3(1.0f - radius, 2.0f - radius, 3.0f - radius)));
        EXPECT_TRUE(ApproxEqual(cube.GetBroadCollisionExtentMax(), Vector3(1.0f + radius, 2.0f + radius, 3.0f + radius)));
    }

    TEST(CollidableMesh, TickMovesBySpeedAndTurnsByAngularSpeedTimesAxis)
    {
        CollidableMesh cube;
        cube.GrabMesh(MeshUtility::MakeCube(1.0f));
        SetMotion(cube, Vector3(1.0f, 0.0f, 0.0f), 15.0f, Vector3(0.0f, 2.0f, 0.0f), 1.5f);
        // Over 0.01 s the cube moves 15 * 0.01 = 0.15 along x. It turns by 1.5 * 0.01 * (0, 2, 0),
        // which is 0.03 rad about y, since the axis length scales the angle.
        cube.Tick(0.01);
        EXPECT_TRUE(ApproxEqual(cube.Position(), Vector3(0.15f, 0.0f, 0.0f)));
        EXPECT_TRUE(ApproxEqual(cube.GetCentroid(), Vector3(0.15f, 0.0f, 0.0f)));
        const Vector3 turned = cube.CurrentRotation().MultVertex(Vector3(1.0f, 0.0f, 0.0f));
        // A turn of 0.03 rad about y takes (1, 0, 0) to (cos 0.03, 0, -sin 0.03).
        EXPECT_TRUE(ApproxEqual(turned, Vector3(std::cos(0.03f), 0.0f, -std::sin(0.03f))));
    }

    // The tick keeps its turn from frame to frame; a response changing the
    // spin or speed and a frame of another length must each take effect at
    // once. A twin moved by Translate then Rotate, as the tick is defined,
    // must stay on the very same placement, bit for bit.
    TEST(CollidableMesh, TicksLandOnTheTranslateThenRotatePlacementWhenMotionAndFrameTimeChange)
    {
        const auto sameBits = [](const Transformation& a, const Transformation& b) {
            // Compares the sixteen floats of each 4x4 transformation byte for byte.
            return std::memcmp(a.GetElements().data(), b.GetElements().data(), 16 * sizeof(float)) == 0;
        };
        CollidableMesh solid;
        solid.GrabMesh(MeshUtility::MakeIcosahedron(1.0f));
        solid.Scale(Vector3(12.0f, 12.0f, 12.0f));
        solid.Translate(Vector3(-40.0f, 25.0f, 100.0f));
        SetMotion(solid, Vector3(0.6f, -0.8f, 0.0f), 14.0f, Vector3(0.3f, -0.9f, 0.5f), 2.2f);
        // The twin starts from an identical copy, so any later difference comes from how the two
        // are moved.
        CollidableMesh twin(solid);

        struct Change
        {
            const char* name;
            int frame;
            void (*apply)(MotionProperties&);
        };
        const Change changes[] = {
            {"spin axis", 250, [](MotionProperties& m) { m.rotationAxis = Vector3(-0.7f, 0.1f, 0.2f); }},
            {"angular speed", 500, [](MotionProperties& m) { m.angularSpeed = 1.3f; }},
            {"speed and direction", 750, [](MotionProperties& m) {
                 m.speed = 19.0f;
                 m.direction = Vector3(0.0f, 0.0f, -1.0f);
             }},
            {"spin about y alone", 1000, [](MotionProperties& m) { m.rotationAxis = Vector3(0.0f, 0.4f, 0.0f); }},
        };
        // 1500 frames with the motion changed at frames 250, 500, 750 and 1000, and a 0.05 s frame
        // every hundredth frame.
        for (int frame = 0; frame < 1500; ++frame)
        {
            for (const Change& change : changes)
            {
                if (change.frame == frame)
                {
                    change.apply(solid.GetMotion());
                }
            }
            // 60 Hz with a longer frame now and then, as the demo clamps
            // measured frame times.
            const double dt = frame % 100 == 99 ? 0.05 : 1.0 / 60.0;
            const MotionProperties& motion = solid.GetMotion();
            // The twin uses the same float frame time and the same grouping of products as below,
            // so its arithmetic can match the tick's exactly.
            const auto seconds = static_cast<float>(dt);
            twin.Translate((motion.speed * motion.direction) * seconds);
            twin.Rotate((seconds * motion.angularSpeed) * motion.rotationAxis);
            // Ticking after the twin's moves means both read the motion as changed for this frame.
            solid.Tick(dt);
            const bool same = sameBits(solid.CurrentModelTransformation(), twin.CurrentModelTransformation()) &&
                              sameBits(solid.CurrentTranslationAndRotation(), twin.CurrentTranslationAndRotation()) &&
                              sameBits(solid.CurrentRotation(), twin.CurrentRotation()) &&
                              solid.GetCentroid().PreciselyEqualTo(twin.GetCentroid());
            if (!same)
            {
                ADD_FAILURE() << "the placements part at frame " << frame;
                // Stops at the first parting, since every later frame would fail too.
                return;
            }
        }
    }

    TEST(CollidableMesh, OverlappingExtentsWithoutContactChangeNothing)
    {
        // Cubes of edge 10 with a gap of 4 between their faces; their extent
        // cubes (half-size 5 sqrt 3) overlap by far.
        const CollidableMesh::TimePoint now{std::chrono::seconds(100)};
        // The faces sit at x = 5 and x = 9, leaving a gap of 4, while each extent reaches 8.66
        // from its centre.
        CollidableMesh left = PlacedCube(10.0f, Vector3(0.0f, 0.0f, 0.0f), now);
        CollidableMesh right = PlacedCube(10.0f, Vector3(14.0f, 0.0f, 0.0f), now);
        SetMotion(left, Vector3(1.0f, 0.0f, 0.0f), 15.0f, Vector3(0.0f, 1.0f, 0.0f), 2.0f);
        SetMotion(right, Vector3(-1.0f, 0.0f, 0.0f), 12.0f, Vector3(1.0f, 0.0f, 0.0f), 1.0f);
        const MotionProperties leftBefore = left.GetMotion();
        const MotionProperties rightBefore = right.GetMotion();
        ASSERT_TRUE(ExtentsOverlap(left, right));

        Triangle<Vector3> mine;
        Triangle<Vector3> theirs;
        EXPECT_FALSE(left.GetCollidableMeshIntersection(right, mine, theirs));
        // The cast selects the overload that takes a plain Collidable and runs its own narrow
        // phase.
        left.ResolveCollision(static_cast<Collidable&>(right));
        EXPECT_TRUE(SameMotion(left.GetMotion(), leftBefore));
        EXPECT_TRUE(SameMotion(right.GetMotion(), rightBefore));
        // Without contact no partner is recorded, and neither side's response count moves.
        EXPECT_EQ(left.GetLastCollisionPartner(), nullptr);
        EXPECT_EQ(right.GetResponseCount(), 0U);
    }

    TEST(CollidableMesh, TouchingMeshesReboundAndRecordEachOther)
    {
        const CollidableMesh::TimePoint now{std::chrono::seconds(100)};
        CollidableMesh left = PlacedCube(10.0f, Vector3(0.0f, 0.0f, 0.0f), now);
        // Centres 9 apart with edge 10 give a 1-unit overlap along x.
        CollidableMesh right = PlacedCube(10.0f, Vector3(9.0f, 0.0f, 0.0f), now);
        // Oblique motions, so that whichever face normal the contact takes,
        // the bodies move along it.
        const Vector3 diagonal = Vector3(1.0f, 1.0f, 1.0f).normVector();
        SetMotion(left, diagonal, 15.0f, Vector3(0.0f, 1.0f, 0.0f), 2.0f);
        SetMotion(right, -1.0f * diagonal, 12.0f, Vector3(1.0f, 0.0f, 0.0f), 1.0f);

        Triangle<Vector3> mine;
        Triangle<Vector3> theirs;
        ASSERT_TRUE(left.GetCollidableMeshIntersection(right, mine, theirs));
        EXPECT_TRUE(mine.TriangleIntersection(theirs));
        // The answer is the impulse response at the centroid of the touching
        // triangles along the unit normal of this mesh's triangle, between
        // the two bounding spheres, elastic.
        MotionProperties expectedLeft = left.GetMotion();
        MotionProperties expectedRight = right.GetMotion();
        // The expected motions come from the free response function applied to copies of both
        // motions, with 1.0 as its first argument.
        Quarn::ResolveCollision(1.0f, left.BoundingSphere(), right.BoundingSphere(),
                                Triangle<Vector3>::ComputeCentroid(mine, theirs), mine.Normal().normVector(),
                                expectedLeft, expectedRight);
        // Ensures the response really changes the motion, so the equality checks below are not
        // passing trivially.
        ASSERT_FALSE(SameMotion(expectedLeft, left.GetMotion()));

        left.ResolveCollision(static_cast<Collidable&>(right));
        EXPECT_TRUE(SameMotion(left.GetMotion(), expectedLeft));
        EXPECT_TRUE(SameMotion(right.GetMotion(), expectedRight));
        EXPECT_EQ(left.GetLastCollisionPartner(), &right);
        EXPECT_EQ(right.GetLastCollisionPartner(), &left);
        // Both sides record the injected clock's time, 100 s.
        EXPECT_EQ(left.GetLastCollisionTime(), now);
        EXPECT_EQ(right.GetLastCollisionTime(), now);
        EXPECT_EQ(left.GetResponseCount(), 1U);
        EXPECT_EQ(right.GetResponseCount(), 1U);
    }

    // The contact is the first touching pair of the collision shapes' query,
    // placed in the world: at unit size and at the demo's, and for a pair
    // that does not touch, none.
    TEST(CollidableMesh, IntersectionIsTheFirstTouchingPairOfTheShapeQuery)
    {
        const struct
        {
            const char* name;
            float scale;
            Vector3 offset;
            bool touching;
        } cases[] = {
            {"unit cubes overlapping", 1.0f, Vector3(0.9f, 0.3f, 0.2f), true},
            {"demo-size cubes overlapping", 12.0f, Vector3(11.0f, 4.0f, -3.0f), true},
            {"demo-size cubes apart", 12.0f, Vector3(14.0f, 0.0f, 0.0f), false},
        };
        const CollidableMesh::TimePoint now{};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            CollidableMesh mine = PlacedCube(c.scale, Vector3(100.0f, -40.0f, 20.0f), now);
            CollidableMesh theirs = PlacedCube(c.scale, Vector3(100.0f, -40.0f, 20.0f) + c.offset, now);
            // Turning one cube makes the pair non-aligned, so the triangle test is not working on
            // parallel faces only.
            mine.Rotate(Vector3(0.2f, 0.1f, 0.0f));

            // Builds one triangle list from the cube's own vertices. One shape serves both cubes
            // because each is placed by its own transformation.
            std::vector<Triangle<Vector3>> cubeTriangles;
            for (std::size_t face = 0; face < mine.faces.size(); ++face)
            {
                cubeTriangles.emplace_back(mine.GetVertex(face, 0).position, mine.GetVertex(face, 1).position,
                                           mine.GetVertex(face, 2).position);
            }
            const MeshShape shape(cubeTriangles);
            MeshQueryContext context;
            // A list sized for one contact, which holds the first touching pair the query finds.
            MeshContactList first(1);
            FindMeshContacts(shape, mine, shape, theirs, context, first);
            // The yes/no query must agree with the table, and with the mesh's own answer below.
            ASSERT_EQ(MeshesTouch(shape, mine, shape, theirs, context), c.touching);

            Triangle<Vector3> myTriangle;
            Triangle<Vector3> theirTriangle;
            ASSERT_EQ(mine.GetCollidableMeshIntersection(theirs, myTriangle, theirTriangle), c.touching);
            if (!c.touching)
            {
                continue;
            }
            ASSERT_EQ(first.Contacts().size(), 1U);
            const Transformation& myPlacement = mine.CurrentModelTransformation();
            const Transformation& theirPlacement = theirs.CurrentModelTransformation();
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                // Each returned corner must equal the contact triangle's corner carried through
                // that mesh's model transformation, with no tolerance.
                EXPECT_TRUE(myTriangle[corner].PreciselyEqualTo(
                    myPlacement.MultVertex(shape.Corner(first.Contacts()[0].triangle, corner))));
                EXPECT_TRUE(theirTriangle[corner].PreciselyEqualTo(
                    theirPlacement.MultVertex(shape.Corner(first.Contacts()[0].otherTriangle, corner))));
            }
            EXPECT_TRUE(myTriangle.TriangleIntersection(theirTriangle));
        }
    }

    TEST(CollidableMesh, CoolDownSkipsOnlyTheSamePairForHalfASecond)
    {
        const struct
        {
            const char* name;
            std::chrono::nanoseconds later;
            bool withThirdSolid;
            bool reversed;
            bool handled;
        } cases[] = {
            {"same pair after 0.3 s", 300ms, false, false, false},
            {"same pair the other way round after 0.3 s", 300ms, false, true, false},
            {"same pair 1 ns before 0.5 s", 500ms - 1ns, false, false, false},
            {"same pair after 0.5 s", 500ms, false, false, true},
            {"third solid after 0.3 s", 300ms, true, false, true},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            CollidableMesh::TimePoint now{std::chrono::seconds(100)};
            // Right at +9 and third at -9 each overlap left by 1 unit, so either can be a touching
            // partner.
            CollidableMesh left = PlacedCube(10.0f, Vector3(0.0f, 0.0f, 0.0f), now);
            CollidableMesh right = PlacedCube(10.0f, Vector3(9.0f, 0.0f, 0.0f), now);
            CollidableMesh third = PlacedCube(10.0f, Vector3(-9.0f, 0.0f, 0.0f), now);
            SetMotion(left, Vector3(1.0f, 0.0f, 0.0f), 15.0f, Vector3(0.0f, 1.0f, 0.0f), 2.0f);
            SetMotion(right, Vector3(-1.0f, 0.0f, 0.0f), 12.0f, Vector3(0.0f, 0.0f, 1.0f), 1.0f);
            SetMotion(third, Vector3(1.0f, 0.0f, 0.0f), 18.0f, Vector3(1.0f, 0.0f, 0.0f), 3.0f);
            // The first response starts left's cool-down with right at 100 s.
            left.ResolveCollision(right);
            ASSERT_EQ(left.GetResponseCount(), 1U);

            // Every cube's clock reads this same time point, so this moves all three clocks
            // forward together.
            now += c.later;
            // Reversed calls go from the partner to left, showing the cool-down belongs to the
            // pair whichever side asks. From 300 ms and 500 ms - 1 ns being skipped while 500 ms
            // is handled, the half second ends inclusively.
            CollidableMesh& partner = c.withThirdSolid ? third : right;
            const MotionProperties leftBefore = left.GetMotion();
            if (c.reversed)
            {
                partner.ResolveCollision(left);
            }
            else
            {
                left.ResolveCollision(partner);
            }
            EXPECT_EQ(left.GetResponseCount(), c.handled ? 2U : 1U);
            // A skipped response leaves the time of the first response, which is now minus the
            // delay.
            EXPECT_EQ(left.GetLastCollisionTime(), c.handled ? now : now - c.later);
            // The third solid is answered at once because only the last partner is cooling down.
            EXPECT_EQ(left.GetLastCollisionPartner(), c.handled ? &partner : &right);
            EXPECT_EQ(!SameMotion(left.GetMotion(), leftBefore), c.handled);
        }
    }

    // The narrow phase found ahead (as the world does on several threads)
    // and handed to the response must change exactly what the narrow phase
    // run in turn changes, reading the clock as often: for a touching pair,
    // one whose extents overlap without contact, and one cooling down.
    TEST(CollidableMesh, AnswerFoundAheadRespondsAsTheNarrowPhaseInTurn)
    {
        const struct
        {
            const char* name;
            Vector3 offset;
            bool respondedJustBefore;
            int clockReads;
            bool responds;
        } cases[] = {
            {"touching", Vector3(9.0f, 0.5f, -0.5f), false, 2, true},
            {"extents overlap without contact", Vector3(16.0f, 0.0f, 0.0f), false, 1, false},
            {"cooling down", Vector3(9.0f, 0.5f, -0.5f), true, 1, false},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Each path gets its own time point, read counter and meshes, so the two runs cannot
            // see each other's clock reads.
            struct Pair
            {
                CollidableMesh::TimePoint now{std::chrono::seconds(100)};
                int clockReads = 0;
                CollidableMesh left;
                CollidableMesh right;
            };
            Pair inTurn;
            Pair ahead;
            for (Pair* pair : {&inTurn, &ahead})
            {
                pair->left = PlacedCube(10.0f, Vector3(-30.0f, 60.0f, 100.0f), pair->now);
                // A rotated cube of edge 12 reaches at most 6 sqrt 3, about 10.39, from its
                // centre. At x offset 16 it stays beyond left's face at 5, since 16 - 10.39 =
                // 5.61. The extents, 8.66 + 10.39 = 19.05, still overlap.
                pair->right = PlacedCube(12.0f, Vector3(-30.0f, 60.0f, 100.0f) + c.offset, pair->now);
                pair->right.Rotate(Vector3(0.1f, 0.2f, 0.3f));
                SetMotion(pair->left, Vector3(1.0f, 1.0f, 1.0f).normVector(), 15.0f, Vector3(0.0f, 1.0f, 0.0f), 2.0f);
                SetMotion(pair->right, Vector3(-1.0f, 0.0f, 0.0f), 12.0f, Vector3(0.3f, 0.0f, 1.0f), 1.0f);
                if (c.respondedJustBefore)
                {
                    pair->left.ResolveCollision(pair->right);
                    ASSERT_EQ(pair->left.GetResponseCount(), 1U);
                    // 100 ms later is still inside the half-second cool-down.
                    pair->now += 100ms;
                }
                for (CollidableMesh* mesh : {&pair->left, &pair->right})
                {
                    // Replaces the clock from PlacedCube with one that counts each read. It
                    // captures the Pair by pointer, which stays valid for this loop pass.
                    mesh->SetWallClock([pair] {
                        ++pair->clockReads;
                        return pair->now;
                    });
                }
            }
            ASSERT_TRUE(ExtentsOverlap(inTurn.left, inTurn.right));

            inTurn.left.ResolveCollision(inTurn.right);
            const CollidableMesh::Intersection intersection = ahead.left.FindIntersection(ahead.right);
            // Only the x = 9 pairs touch. The cooling-down pair still reports contact, since the
            // cool-down is not part of this query.
            EXPECT_EQ(intersection.touching, c.offset.x < 10.0f);
            ahead.left.ResolveCollision(ahead.right, intersection);

            // Both paths must read the clock the same number of times: twice for the touching
            // response, once otherwise.
            EXPECT_EQ(inTurn.clockReads, c.clockReads);
            EXPECT_EQ(ahead.clockReads, c.clockReads);
            EXPECT_TRUE(SameMotion(ahead.left.GetMotion(), inTurn.left.GetMotion()));
            EXPECT_TRUE(SameMotion(ahead.right.GetMotion(), inTurn.right.GetMotion()));
            const std::uint64_t responses = (c.respondedJustBefore ? 1U : 0U) + (c.responds ? 1U : 0U);
            EXPECT_EQ(inTurn.left.GetResponseCount(), responses);
            EXPECT_EQ(ahead.left.GetResponseCount(), responses);
            // A response counts on both meshes, so right's count matches left's.
            EXPECT_EQ(ahead.right.GetResponseCount(), responses);
            EXPECT_EQ(ahead.left.GetLastCollisionTime(), inTurn.left.GetLastCollisionTime());
            EXPECT_EQ(ahead.left.GetLastCollisionPartner(), responses > 0 ? &ahead.right : nullptr);
            EXPECT_EQ(ahead.right.GetLastCollisionPartner(), responses > 0 ? &ahead.left : nullptr);
        }
    }

    TEST(CollidableMesh, OnlyCollidableMeshesOfTypeZeroAreAnswered)
    {
        const CollidableMesh::TimePoint now{};
        CollidableMesh cube = PlacedCube(10.0f, Vector3(0.0f, 0.0f, 0.0f), now);
        OtherCollidable otherKind(1);
        // A partner of another type is ignored, with no response counted.
        cube.ResolveCollision(otherKind);
        EXPECT_EQ(cube.GetResponseCount(), 0U);
        OtherCollidable impostor(0);
        // A partner of type 0 is cast to a CollidableMesh by reference, so a Collidable of that
        // type that is not a mesh throws std::bad_cast.
        EXPECT_THROW(cube.ResolveCollision(impostor), std::bad_cast);
    }

    TEST(CollidableMesh, MeshesWithoutHierarchyDoNotIntersect)
    {
        CollidableMesh bare;
        bare.GrabMesh(MeshUtility::MakeCube(1.0f));
        const CollidableMesh::TimePoint now{};
        CollidableMesh cube = PlacedCube(1.0f, Vector3(0.0f, 0.0f, 0.0f), now);
        Triangle<Vector3> mine;
        Triangle<Vector3> theirs;
        // Missing a hierarchy on either side means no intersection, in both calling orders.
        EXPECT_FALSE(cube.GetCollidableMeshIntersection(bare, mine, theirs));
        EXPECT_FALSE(bare.GetCollidableMeshIntersection(cube, mine, theirs));
    }

    TEST(CollidableMesh, GrabMeshAndCollidableKeepsMotionTakesItsOwnHierarchyAndSharesTheShape)
    {
        const CollidableMesh::TimePoint now{std::chrono::seconds(100)};
        CollidableMesh cubeTemplate;
        cubeTemplate.GrabMesh(MeshUtility::MakeCube(1.0f));
        cubeTemplate.CreateBoundingVolumeHierarchy();

        CollidableMesh solid = PlacedCube(10.0f, Vector3(0.0f, 0.0f, 0.0f), now);
        CollidableMesh partner = PlacedCube(10.0f, Vector3(9.0f, 0.0f, 0.0f), now);
        SetMotion(solid, Vector3(1.0f, 0.0f, 0.0f), 15.0f, Vector3(0.0f, 1.0f, 0.0f), 2.0f);
        SetMotion(partner, Vector3(-1.0f, 0.0f, 0.0f), 12.0f, Vector3(0.0f, 0.0f, 1.0f), 1.0f);
        // Gives solid a recorded partner and changed motion, to show what GrabMeshAndCollidable
        // leaves alone.
        solid.ResolveCollision(partner);
        ASSERT_EQ(solid.GetLastCollisionPartner(), &partner);
        const MotionProperties motionBefore = solid.GetMotion();

        solid.GrabMeshAndCollidable(cubeTemplate);
        EXPECT_EQ(solid.faces.size(), cubeTemplate.faces.size());
        EXPECT_TRUE(SameMotion(solid.GetMotion(), motionBefore));
        EXPECT_EQ(solid.GetLastCollisionPartner(), &partner);
        ASSERT_NE(solid.GetBoundingVolumeHierarchy(), nullptr);
        // The hierarchy is solid's own, not the template's pointer, yet it has the same 12 cube
        // triangles.
        EXPECT_NE(solid.GetBoundingVolumeHierarchy(), cubeTemplate.GetBoundingVolumeHierarchy());
        EXPECT_EQ(solid.GetBoundingVolumeHierarchy()->Root().triangleIndices.size(), 12U);
        ASSERT_NE(solid.GetCollisionShape(), nullptr);
        // The collision shape, by contrast, is the template's very object.
        EXPECT_EQ(solid.GetCollisionShape(), cubeTemplate.GetCollisionShape());

        // Re-grabbing a 128-face sphere and rebuilding gives solid a new hierarchy and shape. The
        // template keeps its 12-triangle versions, so the shared shape is replaced rather than
        // changed in place.
        solid.GrabMesh(MeshUtility::MakeSphere(1.0f, 2));
        solid.CreateBoundingVolumeHierarchy();
        EXPECT_EQ(solid.GetBoundingVolumeHierarchy()->Root().triangleIndices.size(), 128U);
        EXPECT_EQ(cubeTemplate.GetBoundingVolumeHierarchy()->Root().triangleIndices.size(), 12U);
        EXPECT_EQ(solid.GetCollisionShape()->TriangleCount(), 128U);
        EXPECT_EQ(cubeTemplate.GetCollisionShape()->TriangleCount(), 12U);
    }

    TEST(CollidableMesh, CopyOwnsADeepCopyOfTheHierarchyOrNoneAndSharesTheShape)
    {
        CollidableMesh withHierarchy;
        withHierarchy.GrabMesh(MeshUtility::MakeOctahedron(1.0f));
        withHierarchy.CreateBoundingVolumeHierarchy();
        // Copying builds a separate hierarchy with the octahedron's 8 faces, but points at the
        // same collision shape.
        const CollidableMesh copy(withHierarchy);
        ASSERT_NE(copy.GetBoundingVolumeHierarchy(), nullptr);
        EXPECT_NE(copy.GetBoundingVolumeHierarchy(), withHierarchy.GetBoundingVolumeHierarchy());
        EXPECT_EQ(copy.GetBoundingVolumeHierarchy()->Root().triangleIndices.size(), 8U);
        EXPECT_EQ(copy.GetCollisionShape(), withHierarchy.GetCollisionShape());

        CollidableMesh assigned;
        assigned = withHierarchy;
        EXPECT_NE(assigned.GetBoundingVolumeHierarchy(), withHierarchy.GetBoundingVolumeHierarchy());
        EXPECT_EQ(assigned.GetCollisionShape(), withHierarchy.GetCollisionShape());
        // Assigning a fresh mesh drops both the hierarchy and the shape, leaving null.
        assigned = CollidableMesh();
        EXPECT_EQ(assigned.GetBoundingVolumeHierarchy(), nullptr);
        EXPECT_EQ(assigned.GetCollisionShape(), nullptr);
    }
}
