#pragma once

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/CollisionManager.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn
{
    /// The broad phase alone, over numbered boxes that it owns: box i is row
    /// i of the bounds last given, and each frame answers the overlapping
    /// pairs as two box numbers. The collision manager refers only to the
    /// boxes owned here, so nothing a caller frees can be reached. For
    /// callers that keep their own objects in arrays (bindings, data-oriented
    /// worlds) and want the pairs rather than ResolveCollision calls.
    class BoxCollisionManager
    {
    public:
        /// (first, second): the box the manager hands the pair to, then the
        /// other.
        using Pair = std::array<std::int64_t, 2>;

        BoxCollisionManager() = default;
        BoxCollisionManager(const BoxCollisionManager&) = delete;
        BoxCollisionManager& operator=(const BoxCollisionManager&) = delete;
        /// Unregisters the boxes before they are destroyed.
        ~BoxCollisionManager();

        /// Takes count boxes, each six floats (lower corner, then upper
        /// corner, world space), adding boxes to or removing them from the
        /// end in one batch when count changes, and moves every box to its
        /// bounds. Throws std::invalid_argument, changing nothing, when a
        /// box's lower corner lies above its upper corner on some axis.
        void SetBoxes(const float* bounds, std::size_t count);
        /// UpdateCollisions, then the overlapping pairs in the order
        /// TransmitCollisions hands them on: (first, second), where the sweep
        /// met first's z extent later. Valid until the next call.
        [[nodiscard]] const std::vector<Pair>& FindPairs();
        /// How many boxes the last SetBoxes gave.
        [[nodiscard]] std::size_t BoxCount() const { return boxes.size(); }
        /// Box index, whose broad extent is its lower and upper corner.
        [[nodiscard]] const Collidable& Box(std::size_t index) const { return *boxes[index]; }

    private:
        class NumberedBox final : public Collidable
        {
        public:
            NumberedBox(std::int64_t number, std::vector<Pair>& pairs);
            void SetBounds(const Vector3& min, const Vector3& max);
            void UpdateBroadCollisionExtent() override;
            void ResolveCollision(Collidable& other) override;

        private:
            std::int64_t number;
            std::vector<Pair>* pairs;
            Vector3 min;
            Vector3 max;
        };

        CollisionManager manager;
        std::vector<std::unique_ptr<NumberedBox>> boxes;
        std::vector<Pair> pairs;
    };
}
