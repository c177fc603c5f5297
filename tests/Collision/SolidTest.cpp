/*
 * Exercises the Solid base class through QuietSolid, whose contact handling does nothing. The
 * tests cover shape sharing across solids and their copies, motion and turning under Tick, the
 * broad box built from the bounding sphere, and agreement of Touches, FindContacts and
 * FindFirstContact with the free mesh queries on the same placed shapes. Random poses come from
 * PlaceAtRandom at unit and demo size, and each seeded test traces its seed so a failure can be
 * repeated.
 */
#include "Quarn/Collision/Solid.h"

#include "tests/Support/Approx.h"
#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::ApproxEqual;

        /// A solid that ignores contacts: the tests look at what it offers
        /// its derived classes.
        class QuietSolid final : public Solid
        {
        public:
            using Solid::Solid;
            // The empty override means that nothing reacting to a contact can change what the
            // tests observe.
            void ResolveCollision(Collidable&) override {}
        };

        std::shared_ptr<const MeshShape> ShapeOf(const Testing::TriangleList& triangles)
        {
            return std::make_shared<const MeshShape>(triangles);
        }

        /// The demo's sizes and the unit size: scale and the range of the
        /// centres.
        struct Size
        {
            const char* name;
            float minScale;
            float maxScale;
            float reach;
        };
        // Unit size keeps scale 1 with centres within ±1, and demo size draws scales in [5, 15]
        // with centres within ±130.
        const Size SIZES[] = {{"unit size", 1.0f, 1.0f, 1.0f}, {"demo size", 5.0f, 15.0f, 130.0f}};

        /// A seeded pose: a uniform scale in the size's range, any turn, a
        /// centre within its reach.
        void PlaceAtRandom(Moveable& pose, std::mt19937& engine, const Size& size)
        {
            std::uniform_real_distribution<float> scaleOf(size.minScale, size.maxScale);
            std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
            std::uniform_real_distribution<float> centre(-size.reach, size.reach);
            const float scale = scaleOf(engine);
            // The pose is scaled, then turned by angles in [-3, 3] on each axis, then moved.
            pose.Scale(Vector3(scale, scale, scale));
            pose.Rotate(Testing::DrawVector3(engine, angle));
            pose.Translate(Testing::DrawVector3(engine, centre));
        }
    }

    TEST(Solid, SolidsOfOneShapeShareItAndCopiesToo)
    {
        const std::shared_ptr<const MeshShape> cube = ShapeOf(Testing::CubeTriangles());
        const QuietSolid first(cube);
        QuietSolid second(cube);
        second.GetPose().Translate(Vector3(20.0f, 0.0f, 0.0f));
        const QuietSolid copy(second);
        EXPECT_EQ(&first.GetShape(), cube.get());
        EXPECT_EQ(&second.GetShape(), cube.get());
        EXPECT_EQ(&copy.GetShape(), cube.get());
        // Four owners, the local pointer and three solids, show that the copy shares the shape
        // rather than holding a new one.
        EXPECT_EQ(cube.use_count(), 4);
        // Each keeps its own pose.
        EXPECT_TRUE(ApproxEqual(first.GetPose().Position(), Vector3(0.0f, 0.0f, 0.0f)));
        // The copy was made after the translation, so it starts at x = 20 with the pose it was
        // copied from.
        EXPECT_TRUE(ApproxEqual(copy.GetPose().Position(), Vector3(20.0f, 0.0f, 0.0f)));
    }

    TEST(Solid, TickMovesBySpeedAndTurnsByAngularSpeedTimesAxis)
    {
        const struct
        {
            const char* name;
            float scale;
            Vector3 start;
        } cases[] = {{"unit cube at the origin", 1.0f, Vector3(0.0f, 0.0f, 0.0f)},
                     {"demo-size cube near a wall", 12.0f, Vector3(100.0f, -40.0f, 125.0f)}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            QuietSolid cube(ShapeOf(Testing::CubeTriangles()));
            cube.GetPose().Scale(Vector3(c.scale, c.scale, c.scale));
            cube.GetPose().Translate(c.start);
            // The motion is direction (1, 0, 0) at speed 15 and axis (0, 2, 0) at angular speed
            // 1.5.
            cube.GetMotion() = MotionProperties{Vector3(1.0f, 0.0f, 0.0f), 15.0f, Vector3(0.0f, 2.0f, 0.0f), 1.5f};
            // Over 0.01 s the cube moves 15 × 0.01 = 0.15 along x, and it turns by 1.5 × 0.01 ×
            // |(0, 2, 0)| = 0.03 rad about y.
            cube.Tick(0.01);
            EXPECT_TRUE(ApproxEqual(cube.GetPose().Position(), c.start + Vector3(0.15f, 0.0f, 0.0f)));
            const Vector3 turned = cube.GetPose().CurrentRotation().MultVertex(Vector3(1.0f, 0.0f, 0.0f));
            // Turning the x axis by 0.03 rad about y gives (cos 0.03, 0, -sin 0.03).
            EXPECT_TRUE(ApproxEqual(turned, Vector3(std::cos(0.03f), 0.0f, -std::sin(0.03f))));
            // Tick leaves the speed as it was.
            EXPECT_EQ(cube.GetMotion().speed, 15.0f);
        }
    }

    // The broad box is a cube around the bounding sphere and holds every
    // vertex however the solid is placed: for the shapes' own spheres (the
    // origin and the reach) and for a chosen model sphere off the origin.
    TEST(Solid, BroadBoxHoldsThePlacedShape)
    {
        const std::uint32_t seed = 5150;
        SCOPED_TRACE(seed);
        std::mt19937 engine(seed);
        // The sphere moved to centre (0.5, -0.25, 2) tests a model sphere that is not at the
        // origin.
        Testing::TriangleList shifted;
        for (const Triangle<Vector3>& triangle : Testing::SphereTriangles(1))
        {
            const Vector3 offset(0.5f, -0.25f, 2.0f);
            shifted.emplace_back(triangle[0] + offset, triangle[1] + offset, triangle[2] + offset);
        }
        for (const Size& size : SIZES)
        {
            SCOPED_TRACE(size.name);
            for (const Testing::NamedSolid& named : Testing::DemoSolids())
            {
                SCOPED_TRACE(named.name);
                QuietSolid solid(ShapeOf(named.triangles));
                PlaceAtRandom(solid.GetPose(), engine, size);
                // The extent is recomputed after the pose changes and before it is read.
                solid.UpdateBroadCollisionExtent();
                const Sphere bounds = solid.BoundingSphere();
                const float halfSize = bounds.radius;
                EXPECT_TRUE(ApproxEqual(solid.GetBroadCollisionExtentMin(),
                                        bounds.center - Vector3(halfSize, halfSize, halfSize)));
                EXPECT_TRUE(ApproxEqual(solid.GetBroadCollisionExtentMax(),
                                        bounds.center + Vector3(halfSize, halfSize, halfSize)));
                // A tolerance of 0.0001 per unit of size: float rounding of
                // the placed corners.
                const float slack = 1e-4F * std::fmax(1.0f, bounds.radius);
                for (const Triangle<Vector3>& placed : Testing::Placed(named.triangles, solid.GetPose()))
                {
                    for (std::size_t corner = 0; corner < 3; ++corner)
                    {
                        EXPECT_LE(placed[corner].distanceTo(bounds.center), bounds.radius + slack);
                    }
                }
            }

            // A model sphere of one's own: the shifted sphere's own centre.
            QuietSolid offCentre(ShapeOf(shifted), Sphere(Vector3(0.5f, -0.25f, 2.0f), 1.0f));
            PlaceAtRandom(offCentre.GetPose(), engine, size);
            offCentre.UpdateBroadCollisionExtent();
            const Sphere bounds = offCentre.BoundingSphere();
            // A model radius of 1 under uniform scale s gives a placed radius of s, so the x scale
            // stands for all three axes.
            EXPECT_NEAR(bounds.radius, offCentre.GetPose().CurrentScale().x, 1e-6F * bounds.radius);
            for (const Triangle<Vector3>& placed : Testing::Placed(shifted, offCentre.GetPose()))
            {
                // Only the first corner of each triangle is checked here, with a relative
                // tolerance on the radius and 0.001 on the x range.
                EXPECT_LE(placed[0].distanceTo(bounds.center), bounds.radius * (1.0f + 1e-4F));
                EXPECT_TRUE(placed[0].x >= offCentre.GetBroadCollisionExtentMin().x - 1e-3F &&
                            placed[0].x <= offCentre.GetBroadCollisionExtentMax().x + 1e-3F);
            }
        }
    }

    // Whether two solids touch, their contacts and their first contact all
    // come from the mesh query on the placed shapes: on seeded pairs of the
    // demo's shapes that land near each other, at unit and demo size.
    TEST(Solid, NarrowPhaseIsTheMeshQueryOfThePlacedShapes)
    {
        const std::uint32_t seed = 20261217;
        SCOPED_TRACE(seed);
        std::mt19937 engine(seed);
        const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
        std::vector<std::shared_ptr<const MeshShape>> shapes;
        for (const Testing::NamedSolid& named : solids)
        {
            shapes.push_back(ShapeOf(named.triangles));
        }
        // Separate contexts keep the solid's queries and the reference queries from sharing state.
        MeshQueryContext context;
        MeshQueryContext referenceContext;
        for (const Size& size : SIZES)
        {
            SCOPED_TRACE(size.name);
            int touching = 0;
            int apart = 0;
            for (int trial = 0; trial < 200; ++trial)
            {
                // The first shape changes every trial and the second every five trials, so
                // same-shape and mixed pairs both occur.
                const std::size_t first = static_cast<std::size_t>(trial) % shapes.size();
                const std::size_t second = static_cast<std::size_t>(trial / 5) % shapes.size();
                SCOPED_TRACE(std::string(solids[first].name) + " against " + solids[second].name + ", trial " +
                             std::to_string(trial));
                QuietSolid mine(shapes[first]);
                QuietSolid theirs(shapes[second]);
                PlaceAtRandom(mine.GetPose(), engine, size);
                PlaceAtRandom(theirs.GetPose(), engine, size);
                // Move the second within about one size of the first.
                std::uniform_real_distribution<float> near(-1.5f * size.maxScale, 1.5f * size.maxScale);
                // Translate moves by the vector it is given, so adding the target and subtracting
                // the current position lands the second solid within ±1.5 times the largest scale
                // of the first on each axis.
                theirs.GetPose().Translate(mine.GetPose().Position() + Testing::DrawVector3(engine, near) -
                                           theirs.GetPose().Position());

                // The free query on the same shapes and poses is the reference that each Solid
                // answer must match.
                const bool reference = MeshesTouch(*shapes[first], mine.GetPose(), *shapes[second],
                                                   theirs.GetPose(), referenceContext);
                ASSERT_EQ(mine.Touches(theirs, context), reference);
                MeshContactList all;
                const std::size_t found = FindMeshContacts(*shapes[first], mine.GetPose(), *shapes[second],
                                                           theirs.GetPose(), referenceContext, all);
                MeshContactList collected;
                EXPECT_EQ(mine.FindContacts(theirs, context, collected), found);
                // ASSERT stops before the fronts of the lists are compared when their sizes
                // differ.
                ASSERT_EQ(collected.Contacts().size(), all.Contacts().size());

                Triangle<Vector3> myTriangle;
                Triangle<Vector3> theirTriangle;
                // The first-contact query must return the same yes or no, and its triangles are
                // checked only when the solids touch.
                ASSERT_EQ(mine.FindFirstContact(theirs, context, myTriangle, theirTriangle), reference);
                if (!reference)
                {
                    ++apart;
                    continue;
                }
                ++touching;
                // The first contact of the reference list must be the one the solid collected
                // first, triangle for triangle.
                const StoredMeshContact& firstContact = all.Contacts().front();
                EXPECT_EQ(collected.Contacts().front().triangle, firstContact.triangle);
                EXPECT_EQ(collected.Contacts().front().otherTriangle, firstContact.otherTriangle);
                const Transformation& myPlacement = mine.GetPose().CurrentModelTransformation();
                const Transformation& theirPlacement = theirs.GetPose().CurrentModelTransformation();
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    // Exact equality requires the solid to place the first contact's corners
                    // through the same model transformation as its pose.
                    EXPECT_TRUE(myTriangle[corner].PreciselyEqualTo(
                        myPlacement.MultVertex(shapes[first]->Corner(firstContact.triangle, corner))));
                    EXPECT_TRUE(theirTriangle[corner].PreciselyEqualTo(
                        theirPlacement.MultVertex(shapes[second]->Corner(firstContact.otherTriangle, corner))));
                }
                // The two returned triangles must actually intersect, not merely lie in boxes that
                // overlap.
                EXPECT_TRUE(myTriangle.TriangleIntersection(theirTriangle));
            }
            // Both answers occur often enough to mean something.
            EXPECT_GT(touching, 20);
            EXPECT_GT(apart, 20);
        }
    }
}
