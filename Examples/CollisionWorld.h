#pragma once

#include "Examples/CollidableMesh.h"

#include "Quarn/Collision/CollisionManager.h"

#include "Quarn/Collision/MeshQuery.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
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
    ///
    /// With more than one thread, the solids of a large world move on all of
    /// them, and the narrow phase of every pair of a frame runs on all of them before the
    /// responses, which then follow on the calling thread in the order the
    /// collision manager hands the pairs on: a run is the same with any
    /// number of threads.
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
        ~CollisionWorld();

        /// The threads a world starts with: the hardware's, at least 1; 1
        /// where the build has no threads (a browser without pthreads).
        [[nodiscard]] static std::size_t DefaultThreadCount();
        /// The threads MoveSolids and ResolveCollisions may run on, the
        /// calling one included: 0 counts as 1, and a build without threads
        /// keeps 1. With 1 the solids move and the pairs are resolved one
        /// after the other on the calling thread, with no worker machinery
        /// at all.
        void SetThreadCount(std::size_t threadCount);
        [[nodiscard]] std::size_t GetThreadCount() const;

        /// One frame of dt seconds: MoveSolids, FindCollisions, ResolveCollisions.
        void Step(double dt);
        /// Turns every solid whose predicted centre reaches a wall, ticks it
        /// and hands its new broad extent to the collision manager. With
        /// several threads and a thousand solids or more, the solids move on
        /// all of them, and then the manager takes the extents in order on
        /// the calling thread: the same poses as on one.
        void MoveSolids(double dt);
        /// The broad phase: pairs of solids whose extents overlap.
        void FindCollisions();
        /// Lets the first solid of each pair found test and answer the
        /// contact. With several threads the pairs' narrow phases run first,
        /// in parallel; the answers are the same.
        void ResolveCollisions();

        [[nodiscard]] std::vector<CollidableMesh>& GetSolids();
        [[nodiscard]] const std::vector<CollidableMesh>& GetSolids() const;
        /// The walls stand at -this and +this on every axis.
        [[nodiscard]] float GetBoxHalfSize() const;

    private:
        /// Runs work over ranges of an index range on the world's threads.
        class Workers;

        /// A pair's narrow phase, found ahead of its response; the meshes
        /// are null for a pair left to be answered in turn.
        struct PairAhead
        {
            CollidableMesh* first = nullptr;
            CollidableMesh* second = nullptr;
            CollidableMesh::Intersection intersection;
        };

        void InitializeCollidableMeshes(Random& random, std::size_t numberOfSolids);
        /// Turns solid at the walls, ticks it and updates its broad extent;
        /// touches nothing else.
        void MoveSolid(CollidableMesh& solid, double dt) const;
        /// Grows context for every query between the world's kinds of solid.
        void ReserveQueries(MeshQueryContext& context) const;
        /// The narrow phase of a pair that CollidableMesh::ResolveCollision
        /// would take to two collidable meshes' narrow phase. Any other pair,
        /// and one that has just responded and so most likely is still
        /// cooling down, is left to be answered in turn.
        [[nodiscard]] static PairAhead NarrowPhaseAhead(const std::pair<Collidable*, Collidable*>& pair,
                                                        MeshQueryContext& context);
        void ResolveCollisionsInParallel();

        float boxHalfSize;
        CollisionManager collisionManager;
        std::vector<CollidableMesh> collidableMeshes;
        std::size_t threadCount = 1;
        /// Absent with one thread.
        std::unique_ptr<Workers> workers;
        /// One per thread, grown once for every kind of pair.
        std::vector<MeshQueryContext> queryContexts;
        /// By the pairs' positions in the collision manager's list.
        std::vector<PairAhead> pairsAhead;
    };
}
