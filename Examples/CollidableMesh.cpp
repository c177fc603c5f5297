/*
 * A mesh that moves, collides and responds. CreateBoundingVolumeHierarchy builds a sphere
 * hierarchy and a shared collision shape from the faces in model space. Tick moves and turns the
 * mesh each frame. The narrow phase asks FindMeshContacts, with a per-thread scratch context, for
 * the first touching triangle pair and maps it to world space. A response changes both motions,
 * and both meshes record each other and a shared wall-clock time, which the cool-down checks.
 * Until CreateBoundingVolumeHierarchy has run, every intersection query reports no contact.
 */
#include "Examples/CollidableMesh.h"

#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Quarn::Examples
{
    namespace
    {
        // The default wall clock: system time truncated to nanoseconds, the precision of
        // TimePoint.
        CollidableMesh::TimePoint SystemClock()
        {
            return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
        }

        /// The shape queries' scratch: one per thread, shared by every mesh,
        /// since a query uses it only while it runs.
        MeshQueryContext& QueryContext()
        {
            // Each thread builds its own context on its first call, so queries on different
            // threads never share scratch.
            thread_local MeshQueryContext context;
            return context;
        }

        template <typename Owned>
        std::unique_ptr<Owned> CopyOf(const std::unique_ptr<Owned>& source)
        {
            // A null source gives a null copy, so a mesh without a hierarchy copies to one
            // without.
            return source ? std::make_unique<Owned>(*source) : nullptr;
        }
    }

    CollidableMesh::CollidableMesh()
        : wallClock(SystemClock)
    {
        // Type 0 is the only type ResolveCollision(Collidable&) answers, so default meshes collide
        // with one another.
        collidableType = 0;
    }

    // The partner pointer and time are copied as they are, so the copy counts as cooling down with
    // the same partner. The shape pointer is shared, not duplicated.
    CollidableMesh::CollidableMesh(const CollidableMesh& other)
        : Mesh(other)
        , Collidable(other)
        , motion(other.motion)
        , turn(other.turn)
        , hierarchy(CopyOf(other.hierarchy))
        , shape(other.shape)
        , lastCollisionPartner(other.lastCollisionPartner)
        , lastCollisionTime(other.lastCollisionTime)
        , responseCount(other.responseCount)
        , wallClock(other.wallClock)
    {
    }

    CollidableMesh& CollidableMesh::operator=(const CollidableMesh& other)
    {
        // Self-assignment is skipped entirely.
        if (this != &other)
        {
            Mesh::operator=(other);
            Collidable::operator=(other);
            motion = other.motion;
            turn = other.turn;
            hierarchy = CopyOf(other.hierarchy);
            shape = other.shape;
            lastCollisionPartner = other.lastCollisionPartner;
            lastCollisionTime = other.lastCollisionTime;
            responseCount = other.responseCount;
            wallClock = other.wallClock;
        }
        return *this;
    }

    const CollidableMesh::Hierarchy* CollidableMesh::GetBoundingVolumeHierarchy() const
    {
        return hierarchy.get();
    }

    const MeshShape* CollidableMesh::GetCollisionShape() const
    {
        return shape.get();
    }

    MotionProperties& CollidableMesh::GetMotion()
    {
        return motion;
    }

    const MotionProperties& CollidableMesh::GetMotion() const
    {
        return motion;
    }

    const Collidable* CollidableMesh::GetLastCollisionPartner() const
    {
        return lastCollisionPartner;
    }

    CollidableMesh::TimePoint CollidableMesh::GetLastCollisionTime() const
    {
        return lastCollisionTime;
    }

    std::uint64_t CollidableMesh::GetResponseCount() const
    {
        return responseCount;
    }

    void CollidableMesh::SetWallClock(WallClock clock)
    {
        wallClock = std::move(clock);
    }

    void CollidableMesh::GrabMesh(const Mesh& mesh)
    {
        // The Mesh assignment keeps this mesh's own GPU data.
        Mesh::operator=(mesh);
    }

    void CollidableMesh::GrabMeshAndCollidable(const CollidableMesh& other)
    {
        // Motion, turn, last collision, response count and clock keep their current values.
        GrabMesh(other);
        Collidable::operator=(other);
        hierarchy = CopyOf(other.hierarchy);
        shape = other.shape;
    }

    // Example: 8 faces give depth 1, because 8 < 8 fails. 9 faces give depth 2, because 64 >= 9.
    // 600 faces go 8, 64, 512, 4096 and give depth 4. Zero or one face gives depth 1.
    std::size_t CollidableMesh::HierarchyDepthFor(const std::size_t faceCount)
    {
        std::size_t depth = 1;
        while (std::pow(8.0, static_cast<double>(depth)) < static_cast<double>(faceCount))
        {
            ++depth;
        }
        return depth;
    }

    void CollidableMesh::ReserveQueriesAgainst(const CollidableMesh& other)
    {
        // When either shape is missing, nothing is reserved and no error is raised.
        if (shape != nullptr && other.shape != nullptr)
        {
            QueryContext().Reserve(*shape, *other.shape);
        }
    }

    void CollidableMesh::CreateBoundingVolumeHierarchy()
    {
        // Triangle i is built from face i, and WorldTriangle relies on this numbering to map
        // contact indices back to faces. Only the first three corners of each face are used.
        std::vector<Triangle<Vector3>> triangles;
        triangles.reserve(faces.size());
        for (const Face& face : faces)
        {
            triangles.emplace_back(positions[face[0].positionIndex], positions[face[1].positionIndex],
                                   positions[face[2].positionIndex]);
        }
        // Leaves hold up to 6 triangles, and the depth comes from HierarchyDepthFor on the face
        // count.
        hierarchy = std::make_unique<Hierarchy>(triangles, 6, HierarchyDepthFor(faces.size()));
        // The shape is built from the same triangle list, so its triangle indices match the faces.
        shape = std::make_shared<const MeshShape>(triangles);
    }

    void CollidableMesh::Tick(const double dt)
    {
        const auto seconds = static_cast<float>(dt);
        // Responses change the spin and frames may differ in length, so the
        // turn is keyed by its angles: an unchanged turn keeps its factors.
        turn.SetAngles((seconds * motion.angularSpeed) * motion.rotationAxis);
        // The turn is updated first, then applied together with the translation by velocity times
        // seconds.
        TranslateAndApplyTurn((motion.speed * motion.direction) * seconds, turn);
    }

    void CollidableMesh::UpdateBroadCollisionExtent()
    {
        // The broad extent is built from the centroid and the largest distance from the centre.
        Collidable::UpdateBroadCollisionExtent(GetCentroid(), GetMaxDistanceToCenter());
    }

    void CollidableMesh::ResolveCollision(Collidable& other)
    {
        // Types other than 0 are ignored. The reference dynamic_cast throws std::bad_cast if a
        // type-0 object is not a CollidableMesh.
        if (other.GetCollidableType() != 0)
        {
            return;
        }
        ResolveCollision(dynamic_cast<CollidableMesh&>(other));
    }

    // Only the most recent partner counts. The bound is strict: with the 500 ms cool-down, a pair
    // asked again after 0.4 s is skipped, and one asked after exactly 0.5 s is answered.
    bool CollidableMesh::IsCoolingDownWith(const CollidableMesh& other, const TimePoint now) const
    {
        return lastCollisionPartner == &other && now - lastCollisionTime < COLLISION_COOL_DOWN;
    }

    void CollidableMesh::ResolveCollision(CollidableMesh& other)
    {
        // One clock reading serves both checks. Both directions are checked because each mesh
        // remembers only its latest partner: after A hits B and then C hits B, B points to C, but
        // A still points to B.
        const TimePoint now = wallClock();
        if (IsCoolingDownWith(other, now) || other.IsCoolingDownWith(*this, now))
        {
            return;
        }
        Triangle<Vector3> mine;
        Triangle<Vector3> theirs;
        if (!GetCollidableMeshIntersection(other, mine, theirs))
        {
            return;
        }
        RespondTo(other, mine, theirs);
    }

    void CollidableMesh::ResolveCollision(CollidableMesh& other, const Intersection& intersection)
    {
        const TimePoint now = wallClock();
        if (IsCoolingDownWith(other, now) || other.IsCoolingDownWith(*this, now) || !intersection.touching)
        {
            return;
        }
        RespondTo(other, intersection.mine, intersection.theirs);
    }

    void CollidableMesh::RespondTo(CollidableMesh& other, const Triangle<Vector3>& mine,
                                   const Triangle<Vector3>& theirs)
    {
        // The contact point is the centroid of both triangles. The normal is this mesh's triangle
        // normal, normalised.
        const Vector3 contactPoint = Triangle<Vector3>::ComputeCentroid(mine, theirs);
        const Vector3 contactNormal = mine.Normal().normVector();
        Quarn::ResolveCollision(1.0f, BoundingSphere(), other.BoundingSphere(), contactPoint, contactNormal, motion,
                                other.motion);

        // The clock is read again after the response. Both meshes get the same time and point to
        // each other, so either side's check catches the pair.
        const TimePoint respondedAt = wallClock();
        lastCollisionPartner = &other;
        other.lastCollisionPartner = this;
        lastCollisionTime = respondedAt;
        other.lastCollisionTime = respondedAt;
        ++responseCount;
        ++other.responseCount;
    }

    Triangle<Vector3> CollidableMesh::WorldTriangle(const std::size_t faceIndex) const
    {
        // Face corners are transformed by the current model transformation. faceIndex must be a
        // valid face index, and it is not checked here.
        const Transformation& model = CurrentModelTransformation();
        const Face& face = faces[faceIndex];
        return Triangle<Vector3>(model.MultVertex(positions[face[0].positionIndex]),
                                 model.MultVertex(positions[face[1].positionIndex]),
                                 model.MultVertex(positions[face[2].positionIndex]));
    }

    bool CollidableMesh::GetCollidableMeshIntersection(CollidableMesh& other, Triangle<Vector3>& mine,
                                                       Triangle<Vector3>& theirs)
    {
        const Intersection intersection = FindIntersection(other);
        if (!intersection.touching)
        {
            return false;
        }
        mine = intersection.mine;
        theirs = intersection.theirs;
        return true;
    }

    CollidableMesh::Intersection CollidableMesh::FindIntersection(const CollidableMesh& other) const
    {
        return FindIntersection(other, QueryContext());
    }

    CollidableMesh::Intersection CollidableMesh::FindIntersection(const CollidableMesh& other,
                                                                  MeshQueryContext& context) const
    {
        Intersection intersection;
        // A missing shape on either side gives the default result, which is not touching.
        if (!shape || !other.shape)
        {
            return intersection;
        }
        FirstMeshContact contact;
        // A count of zero means no contact. Otherwise contact holds the first pair, in model-space
        // triangle indices.
        if (FindMeshContacts(*shape, *this, *other.shape, other, context, contact) == 0)
        {
            return intersection;
        }
        // The shapes number their triangles as the faces they were built from.
        intersection.touching = true;
        intersection.mine = WorldTriangle(contact.triangle);
        intersection.theirs = other.WorldTriangle(contact.otherTriangle);
        return intersection;
    }
}
