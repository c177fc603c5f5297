#pragma once

#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Quarn
{
    /// A ray in world space: the points origin + t direction / |direction|
    /// for t from 0 to maxDistance (world units).
    struct MeshRay
    {
        /// Where the ray starts (world space).
        Vector3 origin;
        /// Any length; a zero direction hits nothing.
        Vector3 direction;
        /// How far along the ray hits count (world units); no limit by
        /// default.
        float maxDistance = std::numeric_limits<float>::infinity();
    };

    /// Where a ray meets a placed shape's triangle, world space.
    struct MeshRayHit
    {
        /// Whether there is a hit; the other fields are meaningful only then.
        bool hit = false;
        /// World units along the ray from its origin.
        float distance = 0.0f;
        /// origin + distance along the unit direction.
        Vector3 point;
        /// The triangle, numbered as in the shape's input.
        std::uint32_t triangle = 0;
        /// Unit, the placed triangle's winding normal ((c1 - c0) x (c2 - c0)),
        /// whichever side the ray comes from; zero for a triangle without
        /// area.
        Vector3 normal;
    };

    /// Receives the hits of CastRayAll one at a time, in no particular order.
    class MeshRayHitCollector
    {
    public:
        virtual ~MeshRayHitCollector() = default;
        /// Returns false to end the query after this hit.
        virtual bool AddHit(const MeshRayHit& hit) = 0;
    };

    // The hit rule, for triangles placed in the world by
    // Transformation::MultVertex of their corners and measured in double
    // precision. A ray hits a triangle when some point of it lies within the
    // tolerance (0.0001 world units, as for MeshesTouch) of the triangle; so
    // a ray grazing an edge or a corner by that little hits, and so does a
    // ray lying in the triangle's plane. The distance of a hit is where the
    // ray crosses the triangle's plane when that point lies within the
    // tolerance of the triangle, and otherwise (a ray in or near the plane,
    // or passing just beside an edge) the first point of the ray within the
    // tolerance of the triangle. The first hit is the nearest one; hits
    // within the tolerance of it along the ray count as tied, and of those
    // the triangle with the lowest input number is reported, so a ray through
    // an edge or a corner shared by several triangles names the lowest of
    // them. A placement or a ray with a NaN or infinite element (other than an
    // infinite maxDistance) hits nothing.

    /// The first hit of ray on the placed shape. Each thread keeps what it
    /// prepared for the last placement it cast at (here, in CastRayAny and in
    /// CastRayAll), so a run of casts at one placement prepares it once.
    [[nodiscard]] MeshRayHit CastRayFirst(const MeshShape& shape, const Transformation& placement, const MeshRay& ray);
    /// Some hit, the first one found: for a yes or no.
    [[nodiscard]] MeshRayHit CastRayAny(const MeshShape& shape, const Transformation& placement, const MeshRay& ray);
    /// Hands every hit to collector, each triangle once, until it returns
    /// false; returns the number delivered.
    std::size_t CastRayAll(const MeshShape& shape, const Transformation& placement, const MeshRay& ray,
                           MeshRayHitCollector& collector);
    /// The first hits of count rays, hits[i] for rays[i]: the placement is
    /// prepared once for all of them. Returns the number of rays that hit.
    std::size_t CastRaysFirst(const MeshShape& shape, const Transformation& placement, const MeshRay* rays,
                              std::size_t count, MeshRayHit* hits);
}
