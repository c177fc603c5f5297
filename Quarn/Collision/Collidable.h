#pragma once

#include "Quarn/Math/Vector3.h"

#include <cstdint>

namespace Quarn
{
    class CollisionManager_Impl;

    /// Anything the CollisionManager tracks. It keeps its broad collision
    /// extent, an axis-aligned box in world space, which the manager reads
    /// on Add and Update.
    class Collidable
    {
    public:
        /// Type 0, both extent corners at the origin.
        Collidable() = default;

        /// @name Copy
        ///@{

        /// Copies the type and the broad extent. A copy is registered with no
        /// CollisionManager, and assigning does not change the target's
        /// registration.
        Collidable(const Collidable&) = default;
        Collidable& operator=(const Collidable&) = default;
        ///@}

        virtual ~Collidable() = default;

        /// Recomputes the broad collision extent from the current placement.
        virtual void UpdateBroadCollisionExtent() = 0;
        /// Whether a pair the broad phase found should be resolved; true
        /// unless a derived class says otherwise.
        [[nodiscard]] virtual bool CollidesWith(Collidable& other) const;
        /// Reacts to a collision with other; a response that changes both
        /// objects has to change other here as well.
        virtual void ResolveCollision(Collidable& other) = 0;

        /// The tag a derived class sets so that ResolveCollision can
        /// recognise the concrete kind of the other object.
        [[nodiscard]] std::int32_t GetCollidableType() const;
        /// Lower corner of the broad collision extent (world space).
        [[nodiscard]] const Vector3& GetBroadCollisionExtentMin() const;
        /// Upper corner of the broad collision extent (world space).
        [[nodiscard]] const Vector3& GetBroadCollisionExtentMax() const;

    protected:
        /// The cube center -/+ halfSize on every axis.
        void UpdateBroadCollisionExtent(const Vector3& center, float halfSize);
        /// Any box, corners as given (min <= max on every axis is the
        /// caller's to keep).
        void SetBroadCollisionExtent(const Vector3& min, const Vector3& max);

        /// Set by a derived class, read through GetCollidableType; 0 unless
        /// set.
        std::int32_t collidableType = 0;

    private:
        friend class CollisionManager_Impl;

        // Where the manager that registered this object keeps it, so that
        // the manager finds it without a lookup. Only that manager writes
        // it. Copying an object copies no registration, and assigning keeps
        // the target's own.
        struct ManagerHandle
        {
            ManagerHandle() = default;
            ManagerHandle(const ManagerHandle&)
            {
            }
            ManagerHandle& operator=(const ManagerHandle&)
            {
                return *this;
            }
            ~ManagerHandle() = default;

            // The manager's number, 0 for none.
            std::uint64_t manager = 0;
            std::uint32_t slot = 0;
        };

        Vector3 broadCollisionExtentMin;
        Vector3 broadCollisionExtentMax;
        ManagerHandle managerHandle;
    };

    inline bool Collidable::CollidesWith(Collidable&) const
    {
        return true;
    }

    inline std::int32_t Collidable::GetCollidableType() const
    {
        return collidableType;
    }

    inline const Vector3& Collidable::GetBroadCollisionExtentMin() const
    {
        return broadCollisionExtentMin;
    }

    inline const Vector3& Collidable::GetBroadCollisionExtentMax() const
    {
        return broadCollisionExtentMax;
    }

    inline void Collidable::UpdateBroadCollisionExtent(const Vector3& center, const float halfSize)
    {
        const Vector3 halfDiagonal(halfSize, halfSize, halfSize);
        broadCollisionExtentMin = center - halfDiagonal;
        broadCollisionExtentMax = center + halfDiagonal;
    }

    inline void Collidable::SetBroadCollisionExtent(const Vector3& min, const Vector3& max)
    {
        broadCollisionExtentMin = min;
        broadCollisionExtentMax = max;
    }
}
