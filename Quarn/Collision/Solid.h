#pragma once

#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/CollisionResponse.h"
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Vector3.h"

#include <cstddef>
#include <memory>

namespace Quarn
{
    /// A rigid solid for the collision pipeline: an immutable MeshShape
    /// shared with every other solid of its kind, its own pose (model space
    /// to world space) and motion, and the broad phase's box, a cube around
    /// its bounding sphere in world space. Moving it costs only the pose;
    /// the shape is never copied. Queries take the caller's
    /// MeshQueryContext, so that scratch memory belongs to a world or a
    /// thread rather than to each solid. How a solid answers a contact
    /// (ResolveCollision) is the derived class's.
    class Solid : public Collidable
    {
    public:
        /// A solid of shape whose bounding sphere is centred on the model
        /// origin with the shape's Reach() as radius: it holds the shape
        /// however the solid turns. shape must not be null.
        explicit Solid(std::shared_ptr<const MeshShape> shape);
        /// The same with a bounding sphere of one's own choosing (model
        /// space), which must enclose every vertex of shape.
        Solid(std::shared_ptr<const MeshShape> shape, const Sphere& modelBounds);

        /// The shape, shared with every solid of the same kind.
        [[nodiscard]] const MeshShape& GetShape() const { return *shape; }
        /// The shape, for a solid of the same kind.
        [[nodiscard]] const std::shared_ptr<const MeshShape>& GetSharedShape() const { return shape; }
        /// Where the solid is: model space to world space.
        [[nodiscard]] Moveable& GetPose() { return pose; }
        /// Where the solid is: model space to world space.
        [[nodiscard]] const Moveable& GetPose() const { return pose; }
        /// How Tick moves and turns the solid.
        [[nodiscard]] MotionProperties& GetMotion() { return motion; }
        /// How Tick moves and turns the solid.
        [[nodiscard]] const MotionProperties& GetMotion() const { return motion; }
        /// The bounding sphere in model space.
        [[nodiscard]] const Sphere& GetModelBounds() const { return modelBounds; }

        /// Moves by speed x direction x dt (world space) and turns by dt x
        /// angularSpeed x rotationAxis (radians about x, y and z in the
        /// solid's own frame); dt in seconds. Leaves the broad box alone.
        void Tick(double dt);
        /// The bounding sphere in world space: the model sphere's centre
        /// placed by the pose, its radius times the largest scale component
        /// (a component within 0.0001 of zero counts as 1, as the pose's
        /// matrices take it).
        [[nodiscard]] Sphere BoundingSphere() const;
        /// A cube around BoundingSphere().
        void UpdateBroadCollisionExtent() override;

        /// Whether the two placed shapes touch (MeshesTouch).
        [[nodiscard]] bool Touches(const Solid& other, MeshQueryContext& context) const;
        /// Hands every touching triangle pair to collector, this solid's
        /// triangle first (FindMeshContacts); returns how many it delivered.
        std::size_t FindContacts(const Solid& other, MeshQueryContext& context,
                                 MeshContactCollector& collector) const;
        /// The first touching pair in the query's order, which depends on the
        /// shapes and poses only: false when the solids do not touch,
        /// otherwise true with the two triangles in world space.
        bool FindFirstContact(const Solid& other, MeshQueryContext& context, Triangle<Vector3>& mine,
                              Triangle<Vector3>& theirs) const;
        /// The shape's triangle number triangle placed by the pose.
        [[nodiscard]] Triangle<Vector3> WorldTriangle(std::size_t triangle) const;

    private:
        std::shared_ptr<const MeshShape> shape;
        Sphere modelBounds;
        Moveable pose;
        MotionProperties motion;
    };
}
