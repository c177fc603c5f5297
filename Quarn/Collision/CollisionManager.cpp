#include "Quarn/Collision/CollisionManager.h"

#include "Quarn/Collision/Collidable.h"

#include <unordered_map>
#include <utility>

namespace Quarn
{
    // Only z is swept. Sweeping x and y as well into n x n overlap bit
    // matrices would only tell which of the pairs met on z also overlap on x
    // and y; testing those two intervals directly when z meets a pair gives
    // the same pairs in the same order without n^2 bits to clear per frame.
    class CollisionManager_Impl
    {
    public:
        struct Extent
        {
            CollisionInterval x;
            CollisionInterval y;
            CollisionInterval z;
        };

        using Pair = std::pair<Collidable*, Collidable*>;

        // A copy of an extent in the active list of the sweep, its bounds
        // already widened by the tolerance: contiguous values, so the inner
        // loop reads no scattered extents and repeats no additions. Widening
        // once gives the very floats the tolerant comparisons would compute.
        struct ActiveExtent
        {
            explicit ActiveExtent(const Extent& extent)
                : collidable(extent.z.collidable),
                  xLow(extent.x.min - Tolerance()),
                  xHigh(extent.x.max + Tolerance()),
                  yLow(extent.y.min - Tolerance()),
                  yHigh(extent.y.max + Tolerance()),
                  zLow(extent.z.min - Tolerance()),
                  zHigh(extent.z.max + Tolerance())
            {
            }

            Collidable* collidable;
            float xLow;
            float xHigh;
            float yLow;
            float yHigh;
            float zLow;
            float zHigh;
        };

        static float Tolerance()
        {
            return EffectiveTolerance<float>(DEFAULT_TOLERANCE);
        }

        // The registered objects and the owners of their intervals.
        std::unordered_map<Collidable*, std::unique_ptr<Extent>> extents;
        // Every registered extent, kept sorted by its z interval.
        std::vector<Extent*> sortedZ;
        std::vector<ActiveExtent> active;
        // In the order found; the collision list proper is this reversed
        // (newest first).
        std::vector<Pair> collisions;
        bool rebuildImmediately = true;
        std::size_t rebuildCount = 0;

        static void ReadExtent(Collidable* collidable, Extent& extent)
        {
            const Vector3& min = collidable->GetBroadCollisionExtentMin();
            const Vector3& max = collidable->GetBroadCollisionExtentMax();
            extent.x = CollisionInterval{collidable, min.x, max.x};
            extent.y = CollisionInterval{collidable, min.y, max.y};
            extent.z = CollisionInterval{collidable, min.z, max.z};
        }

        void RebuildIfImmediate()
        {
            if (rebuildImmediately)
            {
                UpdateCollisionCollections();
            }
        }

        void UpdateCollisionCollections()
        {
            ++rebuildCount;
            sortedZ.clear();
            sortedZ.reserve(extents.size());
            for (const auto& entry : extents)
            {
                sortedZ.push_back(entry.second.get());
            }
            // An exact order: the tolerant comparator is no strict weak
            // order, which std::sort requires. The exact order is also
            // sorted under the tolerant one.
            std::sort(sortedZ.begin(), sortedZ.end(),
                      [](const Extent* a, const Extent* b) { return a->z.min < b->z.min; });
            active.reserve(extents.size());
        }

        // Blanks the pairs instead of erasing them, so that a
        // ResolveCollision that removes objects does not shift the list
        // TransmitCollisions is walking.
        void DropPairsWith(const Collidable* collidable)
        {
            for (Pair& pair : collisions)
            {
                if (pair.first == collidable || pair.second == collidable)
                {
                    pair = Pair(nullptr, nullptr);
                }
            }
        }

        void DropAllPairs()
        {
            std::fill(collisions.begin(), collisions.end(), Pair(nullptr, nullptr));
        }

        void UpdateCollisions()
        {
            collisions.clear();
            if (!rebuildImmediately)
            {
                return;
            }
            InsertionSort(sortedZ, [](const Extent* a, const Extent* b) {
                return CollisionIntervalComparator()(a->z, b->z);
            });
            active.clear();
            for (const Extent* current : sortedZ)
            {
                // Keeps the active list in insertion order while dropping
                // the intervals that current has passed. Every candidate is
                // copied and the kept count advanced by the test's outcome,
                // and the three overlap tests are combined without
                // branching: the outcomes follow no pattern a branch
                // predictor could learn, while pairs are rare.
                const float xMin = current->x.min;
                const float xMax = current->x.max;
                const float yMin = current->y.min;
                const float yMax = current->y.max;
                const float zMin = current->z.min;
                const float zMax = current->z.max;
                std::size_t kept = 0;
                for (std::size_t i = 0; i < active.size(); ++i)
                {
                    const ActiveExtent candidate = active[i];
                    const bool keep = !(zMin > candidate.zHigh) & !(zMax < candidate.zLow);
                    const bool overlap = !(xMin > candidate.xHigh) & !(xMax < candidate.xLow) &
                                         !(yMin > candidate.yHigh) & !(yMax < candidate.yLow);
                    active[kept] = candidate;
                    kept += keep ? 1 : 0;
                    if (keep & overlap)
                    {
                        collisions.emplace_back(current->z.collidable, candidate.collidable);
                    }
                }
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(kept), active.end());
                active.emplace_back(*current);
            }
        }

        void TransmitCollisions() const
        {
            for (auto pair = collisions.rbegin(); pair != collisions.rend(); ++pair)
            {
                if (pair->first == nullptr)
                {
                    continue;
                }
                Collidable& first = *pair->first;
                Collidable& second = *pair->second;
                if (first.CollidesWith(second))
                {
                    first.ResolveCollision(second);
                }
            }
        }
    };

    CollisionManager::CollisionManager()
        : impl(std::make_unique<CollisionManager_Impl>())
    {
    }

    CollisionManager::~CollisionManager() = default;

    void CollisionManager::Add(Collidable* const collidable)
    {
        if (impl->extents.count(collidable) != 0)
        {
            return;
        }
        auto extent = std::make_unique<CollisionManager_Impl::Extent>();
        CollisionManager_Impl::ReadExtent(collidable, *extent);
        impl->extents.emplace(collidable, std::move(extent));
        impl->RebuildIfImmediate();
    }

    void CollisionManager::Remove(Collidable* const collidable)
    {
        if (impl->extents.erase(collidable) == 0)
        {
            return;
        }
        impl->DropPairsWith(collidable);
        impl->RebuildIfImmediate();
    }

    void CollisionManager::Update(Collidable* const collidable)
    {
        const auto found = impl->extents.find(collidable);
        if (found != impl->extents.end())
        {
            CollisionManager_Impl::ReadExtent(collidable, *found->second);
        }
    }

    void CollisionManager::Clear()
    {
        impl->extents.clear();
        impl->DropAllPairs();
        impl->RebuildIfImmediate();
    }

    void CollisionManager::StartAddRemoveBatch()
    {
        impl->rebuildImmediately = false;
    }

    void CollisionManager::FinishAddRemoveBatch()
    {
        impl->rebuildImmediately = true;
        impl->UpdateCollisionCollections();
    }

    void CollisionManager::UpdateCollisions()
    {
        impl->UpdateCollisions();
    }

    void CollisionManager::TransmitCollisions()
    {
        impl->TransmitCollisions();
    }

    std::size_t CollisionManager::RebuildCount() const
    {
        return impl->rebuildCount;
    }
}
