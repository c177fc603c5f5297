#include "Examples/CollisionWorld.h"

#include "Quarn/Math/Color.h"
#include "Quarn/Math/Random.h"
#include "Quarn/Rendering/MeshUtility.h"

#include <array>
#include <cmath>

namespace Quarn::Examples
{
    namespace
    {
        std::array<CollidableMesh, 5> MakeTemplates()
        {
            const std::array<Mesh, 5> shapes = {MeshUtility::MakeCube(1.0f), MeshUtility::MakeIcosahedron(1.0f),
                                                MeshUtility::MakeOctahedron(1.0f), MeshUtility::MakeSphere(1.0f, 1),
                                                MeshUtility::MakeSphere(1.0f, 2)};
            std::array<CollidableMesh, 5> templates;
            for (std::size_t shape = 0; shape < shapes.size(); ++shape)
            {
                CollidableMesh& solid = templates[shape];
                solid.GrabMesh(shapes[shape]);
                solid.usePositions = true;
                solid.useNormals = false;
                solid.useTextureCoordinates = false;
                solid.useColors = true;
                // In model space, so one hierarchy per shape serves every
                // placement of it.
                solid.CreateBoundingVolumeHierarchy();
            }
            return templates;
        }

        Vector3 DrawVector(Random& random, const double min, const double max)
        {
            const auto x = static_cast<float>(random.RandomDouble(min, max));
            const auto y = static_cast<float>(random.RandomDouble(min, max));
            const auto z = static_cast<float>(random.RandomDouble(min, max));
            return Vector3(x, y, z);
        }
    }

    CollisionWorld::CollisionWorld(const std::size_t numberOfSolids, const float boxHalfSize)
        : boxHalfSize(boxHalfSize)
    {
        Random random;
        InitializeCollidableMeshes(random, numberOfSolids);
    }

    CollisionWorld::CollisionWorld(const std::uint32_t seed, CollidableMesh::WallClock clock,
                                   const std::size_t numberOfSolids, const float boxHalfSize)
        : boxHalfSize(boxHalfSize)
    {
        Random random(seed);
        InitializeCollidableMeshes(random, numberOfSolids);
        for (CollidableMesh& solid : collidableMeshes)
        {
            solid.SetWallClock(clock);
        }
    }

    void CollisionWorld::InitializeCollidableMeshes(Random& random, const std::size_t numberOfSolids)
    {
        const std::array<CollidableMesh, 5> templates = MakeTemplates();
        const std::array<Color, 3> palette = {Color::Red(), Color::Yellow(), Color::Blue()};
        const double startLimit = static_cast<double>(boxHalfSize) - START_MARGIN;

        collisionManager.StartAddRemoveBatch();
        collidableMeshes.resize(numberOfSolids);
        for (std::size_t k = 0; k < collidableMeshes.size(); ++k)
        {
            CollidableMesh& solid = collidableMeshes[k];
            solid.GrabMeshAndCollidable(templates[k % templates.size()]);

            MotionProperties& motion = solid.GetMotion();
            motion.direction = DrawVector(random, -1.0, 1.0).normVector();
            motion.speed = static_cast<float>(random.RandomDouble(MIN_SPEED, MAX_SPEED));
            motion.rotationAxis = DrawVector(random, -1.0, 1.0);
            motion.angularSpeed = static_cast<float>(random.RandomDouble(MIN_ANGULAR_SPEED, MAX_ANGULAR_SPEED));

            const auto scale = static_cast<float>(random.RandomDouble(MIN_SCALE, MAX_SCALE));
            solid.Scale(Vector3(scale, scale, scale));
            solid.Translate(DrawVector(random, -startLimit, startLimit));
            solid.SetColor(palette[static_cast<std::size_t>(random.RandomInt(0, 2))]);

            solid.UpdateMaxDistanceToCenter();
            solid.UpdateBroadCollisionExtent();
            collisionManager.Add(&solid);
        }
        collisionManager.FinishAddRemoveBatch();
        // Every solid's scratch grows once for every kind it can meet, so
        // that no frame allocates for it.
        for (CollidableMesh& solid : collidableMeshes)
        {
            for (const CollidableMesh& kind : templates)
            {
                solid.ReserveQueriesAgainst(kind);
            }
        }
    }

    void CollisionWorld::Step(const double dt)
    {
        MoveSolids(dt);
        FindCollisions();
        ResolveCollisions();
    }

    void CollisionWorld::MoveSolids(const double dt)
    {
        const auto seconds = static_cast<float>(dt);
        for (CollidableMesh& solid : collidableMeshes)
        {
            MotionProperties& motion = solid.GetMotion();
            const Vector3 predictedCentre = solid.Position() + (motion.speed * motion.direction) * seconds;
            // The centre, not the surface, is tested: a solid sinks into a
            // wall by up to its size before it turns.
            for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
            {
                if (std::fabs(predictedCentre[axis]) >= boxHalfSize)
                {
                    motion.direction[axis] = -motion.direction[axis];
                }
            }
            solid.Tick(dt);
            solid.UpdateBroadCollisionExtent();
            collisionManager.Update(&solid);
        }
    }

    void CollisionWorld::FindCollisions()
    {
        collisionManager.UpdateCollisions();
    }

    void CollisionWorld::ResolveCollisions()
    {
        collisionManager.TransmitCollisions();
    }

    std::vector<CollidableMesh>& CollisionWorld::GetSolids()
    {
        return collidableMeshes;
    }

    const std::vector<CollidableMesh>& CollisionWorld::GetSolids() const
    {
        return collidableMeshes;
    }

    float CollisionWorld::GetBoxHalfSize() const
    {
        return boxHalfSize;
    }
}
