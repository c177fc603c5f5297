#pragma once

#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/CollisionResponse.h"
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Turn.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Rendering/Mesh.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Quarn::Examples
{
    /// The demo's moving solid: a drawable mesh that flies with a linear and
    /// an angular velocity, keeps its broad extent around its bounding
    /// sphere and answers collisions with other collidable meshes through a
    /// collision shape over its triangles (model space). It also keeps a
    /// hierarchy of spheres over the same triangles.
    class CollidableMesh : public Mesh, public Collidable
    {
    public:
        using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;
        /// The wall clock read by the collision cool-down.
        using WallClock = std::function<TimePoint()>;
        using Hierarchy = BoundingVolumeHierarchy<Sphere>;

        /// A pair that responded less than this long ago is not answered again.
        static constexpr std::chrono::nanoseconds COLLISION_COOL_DOWN{500'000'000};

        /// The narrow phase's answer for a pair of meshes: whether they
        /// touch, and if so the first touching triangles (world space).
        struct Intersection
        {
            bool touching = false;
            Triangle<Vector3> mine;
            Triangle<Vector3> theirs;
        };

        /// Empty mesh, collidable type 0, zero motion, no hierarchy, no
        /// partner, last collision at time zero, the system clock.
        CollidableMesh();
        /// Everything but the GPU data, which the copy does not have; the
        /// hierarchy is copied deeply, the immutable collision shape shared.
        CollidableMesh(const CollidableMesh& other);
        /// Everything but the GPU data, which stays the target's own.
        CollidableMesh& operator=(const CollidableMesh& other);
        ~CollidableMesh() override = default;

        /// May be null.
        [[nodiscard]] const Hierarchy* GetBoundingVolumeHierarchy() const;
        /// The collision shape the narrow phase queries; null until
        /// CreateBoundingVolumeHierarchy. Copies share it.
        [[nodiscard]] const MeshShape* GetCollisionShape() const;
        [[nodiscard]] MotionProperties& GetMotion();
        [[nodiscard]] const MotionProperties& GetMotion() const;
        /// Only for comparison; null before the first response.
        [[nodiscard]] const Collidable* GetLastCollisionPartner() const;
        [[nodiscard]] TimePoint GetLastCollisionTime() const;
        /// How many collision responses this mesh has taken part in.
        [[nodiscard]] std::uint64_t GetResponseCount() const;
        /// Replaces the clock the cool-down reads (the system clock by default).
        void SetWallClock(WallClock clock);

        /// Copies the whole Mesh part of mesh except its GPU data.
        void GrabMesh(const Mesh& mesh);
        /// GrabMesh, the collidable type, the broad extent, a deep copy of
        /// other's hierarchy and a share of its immutable collision shape (or
        /// none of either); motion, last collision and clock stay.
        void GrabMeshAndCollidable(const CollidableMesh& other);
        /// Builds the hierarchy over the faces' triangles in model space:
        /// leaves of up to 6 triangles, depth the smallest d >= 1 with
        /// 8^d >= the number of faces; and the collision shape over the same
        /// triangles.
        void CreateBoundingVolumeHierarchy();
        /// Grows the calling thread's query scratch, which every collidable
        /// mesh of the thread shares, for every query of this mesh against
        /// other, so that frames meeting such a mesh allocate nothing. Does
        /// nothing when either mesh has no collision shape.
        void ReserveQueriesAgainst(const CollidableMesh& other);
        /// The depth limit for a hierarchy over faceCount faces.
        [[nodiscard]] static std::size_t HierarchyDepthFor(std::size_t faceCount);

        /// Moves by speed x direction x dt and turns by dt x angularSpeed x
        /// rotationAxis (radians about x, y and z); dt in seconds. The same
        /// placement, bit for bit, as Translate then Rotate with those
        /// arguments; the turn's cosines and sines are taken again only when
        /// dt or the spin has changed since the last tick.
        void Tick(double dt);

        /// A cube around the bounding sphere (centroid, largest distance).
        void UpdateBroadCollisionExtent() override;
        /// Does nothing unless other has collidable type 0; throws
        /// std::bad_cast when such an other is not a CollidableMesh.
        void ResolveCollision(Collidable& other) override;
        /// Answers a contact with other unless this pair responded within
        /// the cool-down; both motions change.
        void ResolveCollision(CollidableMesh& other);
        /// The same with the narrow phase's answer given, as FindIntersection
        /// computed it at both meshes' current placements: the same clock
        /// readings, cool-down and response, without querying the shapes.
        void ResolveCollision(CollidableMesh& other, const Intersection& intersection);
        /// Narrow phase in world space: the first pair of touching triangles
        /// in the collision shapes' query order (which depends on the shapes
        /// and their placements only). False when either mesh has no
        /// collision shape. The hierarchy is not consulted.
        bool GetCollidableMeshIntersection(CollidableMesh& other, Triangle<Vector3>& mine, Triangle<Vector3>& theirs);
        /// The same narrow phase as a value, with the calling thread's query
        /// scratch.
        [[nodiscard]] Intersection FindIntersection(const CollidableMesh& other) const;
        /// The same with the given scratch. It only reads the two meshes, so
        /// the pairs of a frame may be asked on several threads at once,
        /// each with a context of its own, while nothing moves.
        [[nodiscard]] Intersection FindIntersection(const CollidableMesh& other, MeshQueryContext& context) const;

    private:
        [[nodiscard]] bool IsCoolingDownWith(const CollidableMesh& other, TimePoint now) const;
        void RespondTo(CollidableMesh& other, const Triangle<Vector3>& mine, const Triangle<Vector3>& theirs);
        [[nodiscard]] Triangle<Vector3> WorldTriangle(std::size_t faceIndex) const;

        MotionProperties motion;
        /// The last tick's turn, kept for the next one.
        Turn turn;
        std::unique_ptr<Hierarchy> hierarchy;
        /// Immutable, so copies share it: solids of one kind hold one shape.
        std::shared_ptr<const MeshShape> shape;
        const Collidable* lastCollisionPartner = nullptr;
        TimePoint lastCollisionTime{};
        std::uint64_t responseCount = 0;
        WallClock wallClock;
    };
}
