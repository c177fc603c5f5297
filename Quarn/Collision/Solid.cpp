/*
 * Wraps a shared MeshShape with its own pose and motion so it can be stepped, bounded and tested
 * against other solids. Tick moves the pose from the motion. BoundingSphere turns the model sphere
 * into a world sphere, and UpdateBroadCollisionExtent hands that sphere to the broad phase; Tick
 * does not refresh the broad box itself. The contact queries pass both shapes and poses to the
 * mesh query functions, along with the caller's context.
 */
#include "Quarn/Collision/Solid.h"

#include "Quarn/Math/Float.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace Quarn
{
    namespace
    {
        /// A scale component as the pose's matrices apply it.
        float EffectiveScale(const float component)
        {
            // FIsZero turns a zero component into 1, and a negative one counts by its magnitude,
            // so a mirrored axis still enlarges the radius.
            return FIsZero(component) ? 1.0f : std::fabs(component);
        }
    }

    Solid::Solid(std::shared_ptr<const MeshShape> shape)
        : Solid(shape, Sphere(Vector3::ZeroVector(), shape->Reach()))
    {
    }

    Solid::Solid(std::shared_ptr<const MeshShape> shape, const Sphere& modelBounds)
        : shape(std::move(shape))
        , modelBounds(modelBounds)
    {
    }

    void Solid::Tick(const double dt)
    {
        const auto seconds = static_cast<float>(dt);
        pose.Translate((motion.speed * motion.direction) * seconds);
        pose.Rotate((seconds * motion.angularSpeed) * motion.rotationAxis);
    }

    Sphere Solid::BoundingSphere() const
    {
        const Vector3& scale = pose.CurrentScale();
        // Example: scale (2, 0, -3) counts as (2, 1, 3), so the radius is tripled.
        const float largestScale =
            std::fmax(EffectiveScale(scale.x), std::fmax(EffectiveScale(scale.y), EffectiveScale(scale.z)));
        return Sphere(pose.CurrentModelTransformation().MultVertex(modelBounds.center),
                      modelBounds.radius * largestScale);
    }

    void Solid::UpdateBroadCollisionExtent()
    {
        const Sphere bounds = BoundingSphere();
        Collidable::UpdateBroadCollisionExtent(bounds.center, bounds.radius);
    }

    bool Solid::Touches(const Solid& other, MeshQueryContext& context) const
    {
        return MeshesTouch(*shape, pose, *other.shape, other.pose, context);
    }

    std::size_t Solid::FindContacts(const Solid& other, MeshQueryContext& context,
                                    MeshContactCollector& collector) const
    {
        return FindMeshContacts(*shape, pose, *other.shape, other.pose, context, collector);
    }

    bool Solid::FindFirstContact(const Solid& other, MeshQueryContext& context, Triangle<Vector3>& mine,
                                 Triangle<Vector3>& theirs) const
    {
        FirstMeshContact contact;
        // A delivered count of zero means the solids do not touch, and mine and theirs are left as
        // they were.
        if (FindContacts(other, context, contact) == 0)
        {
            return false;
        }
        mine = WorldTriangle(contact.triangle);
        theirs = other.WorldTriangle(contact.otherTriangle);
        return true;
    }

    Triangle<Vector3> Solid::WorldTriangle(const std::size_t triangle) const
    {
        const Transformation& placement = pose.CurrentModelTransformation();
        return Triangle<Vector3>(placement.MultVertex(shape->Corner(triangle, 0)),
                                 placement.MultVertex(shape->Corner(triangle, 1)),
                                 placement.MultVertex(shape->Corner(triangle, 2)));
    }
}
