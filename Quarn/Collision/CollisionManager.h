#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace Quarn
{
    class Collidable;
    class CollisionManager_Impl;

    /// Broad phase by sweep and prune over the objects' broad collision
    /// extents. Two objects collide when their extents overlap on x, y and z,
    /// intervals that touch or are at most 0.0001 apart counting as
    /// overlapping. An object whose extent has a NaN or infinite bound
    /// overlaps nothing: it is in no pair until an Update gives it a finite
    /// extent, and the others pair as they would without it. The manager
    /// never owns the objects.
    ///
    /// Each frame: let every moved object recompute its extent and Update
    /// it, then UpdateCollisions, then TransmitCollisions.
    class CollisionManager
    {
    public:
        CollisionManager();
        CollisionManager(const CollisionManager&) = delete;
        CollisionManager& operator=(const CollisionManager&) = delete;
        /// Touches none of the registered objects.
        ~CollisionManager();

        /// Registers collidable with its current extent; nothing happens
        /// when it is already registered. An object may be registered with
        /// several managers at once.
        void Add(Collidable* collidable);
        /// Unregisters collidable and drops the pairs it is part of from the
        /// last collision list; nothing happens when it is not registered.
        /// Like Add and Update it reads and writes collidable alone, which
        /// must exist.
        void Remove(Collidable* collidable);
        /// Copies collidable's current extent; nothing happens when it is
        /// not registered. Takes constant time.
        void Update(Collidable* collidable);
        /// Unregisters every object and empties the collision list; touches
        /// none of the objects, which may already be gone.
        void Clear();
        /// Add, Remove and Clear stop rebuilding the sorted lists until
        /// FinishAddRemoveBatch.
        void StartAddRemoveBatch();
        /// Rebuilds the sorted lists once for the whole batch.
        void FinishAddRemoveBatch();
        /// Finds the pairs whose extents overlap. While a batch is open it
        /// finds none, since the sorted lists may not match the objects.
        void UpdateCollisions();
        /// Hands each pair of the last UpdateCollisions to its first object:
        /// first.ResolveCollision(second) when first.CollidesWith(second).
        /// The pair found last goes first; the first object of a pair is the
        /// one whose z extent the sweep met later.
        void TransmitCollisions();
        /// How many pairs the last UpdateCollisions found; pairs dropped
        /// since by Remove or Clear count too, as blanks.
        [[nodiscard]] std::size_t CollisionCount() const;
        /// The pair TransmitCollisions hands on at position index (0 first,
        /// index below CollisionCount()) as (first, second), or (nullptr,
        /// nullptr) when Remove or Clear has dropped it since. Lets a caller
        /// work on every pair before transmitting them, in the same order.
        [[nodiscard]] std::pair<Collidable*, Collidable*> GetCollision(std::size_t index) const;

        /// How often the sorted lists have been rebuilt: once per Add,
        /// Remove or Clear outside a batch, once per batch.
        [[nodiscard]] std::size_t RebuildCount() const;

        /// Checks every structural invariant: every slot holds one registered
        /// object or is free, never both; each registered object is found
        /// at its own slot (through its handle, or through the lookup kept
        /// for objects whose handle another manager holds) and its sort key
        /// is its lower z end, or infinity when a bound is NaN or infinite;
        /// outside a batch the sorted list holds every registered object
        /// once and nothing else, in order of those keys (within 0.0001)
        /// unless an Update has come since the last sort; every pair joins
        /// two distinct registered objects once (or is blanked whole) and,
        /// unless the extents have changed since the last UpdateCollisions,
        /// the pairs are exactly those a brute-force recount finds, each led
        /// by the object the sweep met later. Returns "" when all hold,
        /// otherwise the first broken one and the object's address. For
        /// tests and debug checks: it reads every registered object's
        /// handle, and the recount visits every pair of objects.
        [[nodiscard]] std::string Validate() const;

    private:
        std::unique_ptr<CollisionManager_Impl> impl;

        // Lets the tests break an invariant on purpose to see Validate name
        // it; the code that does so is built into the tests only.
        friend struct ValidateTestAccess;
    };
}
