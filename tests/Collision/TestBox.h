#pragma once

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Math/Vector3.h"

#include <functional>
#include <utility>

namespace Quarn::Testing
{
    /// A cube with a centre and a half size as its own broad extent; it
    /// hands every collision it is asked to resolve to onCollision.
    class TestBox final : public Collidable
    {
    public:
        TestBox(const Vector3& center, const float halfSize)
            : center(center), halfSize(halfSize)
        {
            TestBox::UpdateBroadCollisionExtent();
        }

        void MoveTo(const Vector3& newCenter)
        {
            center = newCenter;
            UpdateBroadCollisionExtent();
        }

        [[nodiscard]] const Vector3& Center() const
        {
            return center;
        }

        void UpdateBroadCollisionExtent() override
        {
            Collidable::UpdateBroadCollisionExtent(center, halfSize);
        }

        [[nodiscard]] bool CollidesWith(Collidable&) const override
        {
            return collides;
        }

        void ResolveCollision(Collidable& other) override
        {
            if (onCollision)
            {
                onCollision(*this, other);
            }
        }

        bool collides = true;
        std::function<void(TestBox&, Collidable&)> onCollision;

    private:
        Vector3 center;
        float halfSize;
    };
}
