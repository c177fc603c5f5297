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
    /// The demo's simulation without a window: 100 solids of five shapes in
    /// the box of half-size 130 centred on the origin, flying, spinning,
    /// turning at the walls and answering each other's contacts. Needs no
    /// OpenGL context; whoever draws the solids creates their GPU data.
    /// The solids never move in memory, since the collision manager refers
    /// to them.
    class CollisionWorld
    {
    public:
        static constexpr float BOX_HALF_SIZE = 130.0f;
        static constexpr std::size_t NUMBER_OF_SOLIDS = 100;
        static constexpr double MIN_SPEED = 10.0;
        static constexpr double MAX_SPEED = 20.0;
        static constexpr double MIN_ANGULAR_SPEED = 1.0;
        static constexpr double MAX_ANGULAR_SPEED = 3.0;
        static constexpr double MIN_SCALE = 5.0;
        static constexpr double MAX_SCALE = 15.0;
        /// Every start coordinate lies in [-this, this).
        static constexpr double START_POSITION_LIMIT = 125.0;

        /// Seeded from the system's random device; the cool-down reads the
        /// system clock.
        CollisionWorld();
        /// A reproducible world: the same seed and clock readings give the
        /// same run.
        CollisionWorld(std::uint32_t seed, CollidableMesh::WallClock clock);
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

    private:
        void InitializeCollidableMeshes(Random& random);

        CollisionManager collisionManager;
        std::vector<CollidableMesh> collidableMeshes;
    };
}
