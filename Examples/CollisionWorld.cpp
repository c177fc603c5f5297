#include "Examples/CollisionWorld.h"

#include "Quarn/Math/Color.h"
#include "Quarn/Math/Random.h"
#include "Quarn/Rendering/MeshUtility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <utility>

#if defined(QUARN_EXAMPLES_WITH_TBB)
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#endif

namespace Quarn::Examples
{
    namespace
    {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // Built for a browser without pthreads: there is no other thread.
        constexpr bool THREADS_AVAILABLE = false;
#else
        constexpr bool THREADS_AVAILABLE = true;
#endif

        constexpr std::size_t SHAPE_COUNT = 5;
        // Below about this many solids, handing their motion to the workers
        // costs more than it saves (100 solids: 26 us a step on one thread,
        // 31 us on two).
        constexpr std::size_t PARALLEL_MOTION_SOLIDS = 1000;

        std::array<CollidableMesh, SHAPE_COUNT> MakeTemplates()
        {
            const std::array<Mesh, SHAPE_COUNT> shapes = {
                MeshUtility::MakeCube(1.0f), MeshUtility::MakeIcosahedron(1.0f), MeshUtility::MakeOctahedron(1.0f),
                MeshUtility::MakeSphere(1.0f, 1), MeshUtility::MakeSphere(1.0f, 2)};
            std::array<CollidableMesh, SHAPE_COUNT> templates;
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

#if defined(QUARN_EXAMPLES_WITH_TBB)
    // oneTBB's work stealing over the pairs, in an arena of the world's own
    // that lets at most threadCount threads in. The arena's slot numbers
    // tell the threads inside it apart. oneTBB keeps one worker fewer than
    // the hardware has threads unless told otherwise, which would leave
    // slots of a larger arena empty; the limit is only ever raised here.
    class CollisionWorld::Workers
    {
    public:
        explicit Workers(const std::size_t threadCount)
            : parallelism(tbb::global_control::max_allowed_parallelism,
                          std::max(threadCount, DefaultThreadCount()))
            , arena(static_cast<int>(threadCount))
        {
        }

        /// Calls work(begin, end, thread) on ranges that together cover [0,
        /// count) once, thread in [0, threadCount) unique among the calls
        /// running at the same time; returns when all are done.
        template <typename Work>
        void ForEachRange(const std::size_t count, const Work& work)
        {
            arena.execute([&] {
                tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count),
                                  [&](const tbb::blocked_range<std::size_t>& range) {
                                      const auto thread =
                                          static_cast<std::size_t>(tbb::this_task_arena::current_thread_index());
                                      work(range.begin(), range.end(), thread);
                                  });
            });
        }

    private:
        tbb::global_control parallelism;
        tbb::task_arena arena;
    };
#else
    // Without oneTBB: a fixed split into one range per thread, the calling
    // thread taking the first, the others on threads started for the frame.
    class CollisionWorld::Workers
    {
    public:
        explicit Workers(const std::size_t threadCount)
            : threadCount(threadCount)
        {
            helpers.reserve(threadCount - 1);
        }

        /// Calls work(begin, end, thread) on ranges that together cover [0,
        /// count) once, thread in [0, threadCount) unique among the calls
        /// running at the same time; returns when all are done.
        template <typename Work>
        void ForEachRange(const std::size_t count, const Work& work)
        {
            const auto begin = [this, count](const std::size_t thread) { return count * thread / threadCount; };
            for (std::size_t thread = 1; thread < threadCount; ++thread)
            {
                helpers.emplace_back([&work, thread, from = begin(thread), to = begin(thread + 1)] {
                    work(from, to, thread);
                });
            }
            work(begin(0), begin(1), 0);
            for (std::thread& helper : helpers)
            {
                helper.join();
            }
            helpers.clear();
        }

    private:
        std::size_t threadCount;
        std::vector<std::thread> helpers;
    };
#endif

    CollisionWorld::CollisionWorld(const std::size_t numberOfSolids, const float boxHalfSize)
        : boxHalfSize(boxHalfSize)
    {
        Random random;
        InitializeCollidableMeshes(random, numberOfSolids);
        SetThreadCount(DefaultThreadCount());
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
        SetThreadCount(DefaultThreadCount());
    }

    CollisionWorld::~CollisionWorld() = default;

    std::size_t CollisionWorld::DefaultThreadCount()
    {
        return THREADS_AVAILABLE ? std::max<std::size_t>(1, std::thread::hardware_concurrency()) : 1;
    }

    void CollisionWorld::SetThreadCount(const std::size_t count)
    {
        const std::size_t usable = THREADS_AVAILABLE ? std::max<std::size_t>(1, count) : 1;
        if (usable == threadCount)
        {
            return;
        }
        threadCount = usable;
        workers.reset();
        queryContexts.clear();
        if (threadCount > 1)
        {
            workers = std::make_unique<Workers>(threadCount);
            // Room for a pair per solid at once; a frame with more grows it.
            pairsAhead.reserve(collidableMeshes.size());
            queryContexts.resize(threadCount);
            for (MeshQueryContext& context : queryContexts)
            {
                ReserveQueries(context);
            }
        }
    }

    std::size_t CollisionWorld::GetThreadCount() const
    {
        return threadCount;
    }

    void CollisionWorld::ReserveQueries(MeshQueryContext& context) const
    {
        // Solid k has shape k mod SHAPE_COUNT.
        const std::size_t kinds = std::min(SHAPE_COUNT, collidableMeshes.size());
        for (std::size_t kind = 0; kind < kinds; ++kind)
        {
            for (std::size_t otherKind = 0; otherKind < kinds; ++otherKind)
            {
                context.Reserve(*collidableMeshes[kind].GetCollisionShape(),
                                *collidableMeshes[otherKind].GetCollisionShape());
            }
        }
    }

    void CollisionWorld::InitializeCollidableMeshes(Random& random, const std::size_t numberOfSolids)
    {
        const std::array<CollidableMesh, SHAPE_COUNT> templates = MakeTemplates();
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
        if (workers == nullptr || collidableMeshes.size() < PARALLEL_MOTION_SOLIDS)
        {
            for (CollidableMesh& solid : collidableMeshes)
            {
                MoveSolid(solid, dt);
                collisionManager.Update(&solid);
            }
            return;
        }
        // Each solid moves by its own state alone, so the solids can move on
        // any thread in any order; the manager takes their extents after,
        // in array order, on this thread.
        workers->ForEachRange(collidableMeshes.size(),
                              [this, dt](const std::size_t begin, const std::size_t end, std::size_t) {
                                  for (std::size_t index = begin; index < end; ++index)
                                  {
                                      MoveSolid(collidableMeshes[index], dt);
                                  }
                              });
        for (CollidableMesh& solid : collidableMeshes)
        {
            collisionManager.Update(&solid);
        }
    }

    void CollisionWorld::MoveSolid(CollidableMesh& solid, const double dt) const
    {
        const auto seconds = static_cast<float>(dt);
        MotionProperties& motion = solid.GetMotion();
        const Vector3 predictedCentre = solid.Position() + (motion.speed * motion.direction) * seconds;
        // The centre, not the surface, is tested: a solid sinks into a wall
        // by up to its size before it turns.
        for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
        {
            if (std::fabs(predictedCentre[axis]) >= boxHalfSize)
            {
                motion.direction[axis] = -motion.direction[axis];
            }
        }
        solid.Tick(dt);
        solid.UpdateBroadCollisionExtent();
    }

    void CollisionWorld::FindCollisions()
    {
        collisionManager.UpdateCollisions();
    }

    void CollisionWorld::ResolveCollisions()
    {
        if (workers == nullptr)
        {
            collisionManager.TransmitCollisions();
            return;
        }
        ResolveCollisionsInParallel();
    }

    CollisionWorld::PairAhead CollisionWorld::NarrowPhaseAhead(const std::pair<Collidable*, Collidable*>& pair,
                                                               MeshQueryContext& context)
    {
        auto* const first = dynamic_cast<CollidableMesh*>(pair.first);
        if (first == nullptr || pair.second->GetCollidableType() != 0)
        {
            return {};
        }
        auto* const second = dynamic_cast<CollidableMesh*>(pair.second);
        if (second == nullptr || first->GetLastCollisionPartner() == second ||
            second->GetLastCollisionPartner() == first)
        {
            return {};
        }
        return {first, second, first->FindIntersection(*second, context)};
    }

    void CollisionWorld::ResolveCollisionsInParallel()
    {
        // Responses change motions only, never poses or shapes, so every
        // pair's narrow phase can be found before any response: the
        // responses then run as TransmitCollisions would run them, reading
        // the clock as often and in the same order.
        const std::size_t pairCount = collisionManager.CollisionCount();
        pairsAhead.resize(pairCount);
        workers->ForEachRange(pairCount, [this](const std::size_t begin, const std::size_t end,
                                                const std::size_t thread) {
            for (std::size_t index = begin; index < end; ++index)
            {
                pairsAhead[index] =
                    NarrowPhaseAhead(collisionManager.GetCollision(index), queryContexts[thread]);
            }
        });
        for (std::size_t index = 0; index < pairCount; ++index)
        {
            const auto [first, second] = collisionManager.GetCollision(index);
            if (first == nullptr || !first->CollidesWith(*second))
            {
                continue;
            }
            const PairAhead& ahead = pairsAhead[index];
            if (ahead.first != nullptr)
            {
                ahead.first->ResolveCollision(*ahead.second, ahead.intersection);
            }
            else
            {
                first->ResolveCollision(*second);
            }
        }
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
