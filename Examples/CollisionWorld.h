#pragma once

#include "Examples/CollidableMesh.h"

#include "Quarn/Collision/CollisionManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quarn
{
    class Random;
}

namespace Quarn::Examples
{
    /// The demo's simulation without a window: solids of five shapes (100 in
    /// the demo) in a box centred on the origin (half-size 130 in the demo),
    /// flying, spinning, turning at the walls and answering each other's
    /// contacts. Needs no OpenGL context; whoever draws the solids creates
    /// their GPU data. The solids never move in memory, since the collision
    /// manager refers to them.
    class CollisionWorld
    {
    public:
        /// The demo's box and number of solids, the constructors' defaults.
        static constexpr float BOX_HALF_SIZE = 130.0f;
        static constexpr std::size_t NUMBER_OF_SOLIDS = 100;
        static constexpr double MIN_SPEED = 10.0;
        static constexpr double MAX_SPEED = 20.0;
        static constexpr double MIN_ANGULAR_SPEED = 1.0;
        static constexpr double MAX_ANGULAR_SPEED = 3.0;
        static constexpr double MIN_SCALE = 5.0;
        static constexpr double MAX_SCALE = 15.0;
        /// Every start coordinate lies at least this far inside the walls:
        /// in [-(h - this), h - this) for the box half-size h.
        static constexpr double START_MARGIN = 5.0;

        /// numberOfSolids solids, shapes in turn, in the box of half-size
        /// boxHalfSize (above START_MARGIN). Seeded from the system's random
        /// device; the cool-down reads the system clock.
        explicit CollisionWorld(std::size_t numberOfSolids = NUMBER_OF_SOLIDS, float boxHalfSize = BOX_HALF_SIZE);
        /// A reproducible world: the same seed, sizes and clock readings give
        /// the same run.
        CollisionWorld(std::uint32_t seed, CollidableMesh::WallClock clock,
                       std::size_t numberOfSolids = NUMBER_OF_SOLIDS, float boxHalfSize = BOX_HALF_SIZE);
        CollisionWorld(const CollisionWorld&) = delete;
        CollisionWorld& operator=(const CollisionWorld&) = delete;

        /// One frame of dt seconds: MoveSolids, FindCollisions, ResolveCollisions.
        void Step(double dt);
        /// Turns every solid whose predicted centre reaches a wall, ticks it
        /// and hands its new broad extent to the collision manager.
        void MoveSolids(double dt);
        /// The broad phase: pairs of solids whose extents overlap.
        void FindCollisions();
        /// Lets the first solid of each pair found test and answer the contact.
        void ResolveCollisions();

        [[nodiscard]] std::vector<CollidableMesh>& GetSolids();
        [[nodiscard]] const std::vector<CollidableMesh>& GetSolids() const;
        /// The walls stand at -this and +this on every axis.
        [[nodiscard]] float GetBoxHalfSize() const;

    private:
        void InitializeCollidableMeshes(Random& random, std::size_t numberOfSolids);

        float boxHalfSize;
        CollisionManager collisionManager;
        std::vector<CollidableMesh> collidableMeshes;
    };
}
