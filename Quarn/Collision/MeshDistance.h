#pragma once

#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace Quarn
{
    /// How far a distance query looks and how exact it must be.
    struct MeshDistanceOptions
    {
        /// World units. Shapes farther apart than this are reported as such
        /// (MeshDistanceResult::found false) without their distance, which
        /// spares the query every part of them beyond it.
        float upperBound = std::numeric_limits<float>::infinity();
        /// World units, at least 0: the reported distance may exceed the
        /// true one by this much ...
        float absoluteError = 0.0f;
        /// ... plus this share of it. Both 0 ask for the least distance of
        /// all triangle pairs.
        float relativeError = 0.0f;
    };

    /// The answer of MeshDistance, world space.
    struct MeshDistanceResult
    {
        /// False when no triangle pair lies within the upper bound: the
        /// shapes are farther apart, a shape has no triangles, or a placement
        /// has a NaN or infinite element. The other fields are then not
        /// meaningful.
        bool found = false;
        /// The two triangles touch as MeshesTouch defines it (within 0.0001
        /// world units); distance is then 0 and the points are the closest
        /// points of that pair.
        bool touching = false;
        /// The least distance between a triangle of each shape, or 0 when
        /// they touch.
        float distance = std::numeric_limits<float>::infinity();
        /// The closest point on the first shape's triangle.
        Vector3 point;
        /// The closest point on the other shape's triangle.
        Vector3 otherPoint;
        /// The first shape's triangle, numbered as in its input.
        std::uint32_t triangle = 0;
        /// The other shape's triangle, numbered as in its input.
        std::uint32_t otherTriangle = 0;
    };

    namespace Detail
    {
        struct MeshDistanceScratch;
        struct MeshDistanceAccess;
    }

    /// Scratch memory of distance and time-of-impact queries, owned by the
    /// caller and reused: the node pairs waiting to be visited, and the
    /// volumes of the nodes placed in the world during a query. It grows
    /// during the first queries: the pairs of the search for a touching
    /// pair to at most the two trees' depths together plus two entries,
    /// those of the search for the least distance to the most that a query
    /// leaves waiting at once (a few per pair of nodes it visits), the
    /// volumes to one per node of the largest shapes queried. Once it has
    /// grown for the queries asked, repeating them allocates nothing. One
    /// context serves one thread at a time.
    class MeshDistanceContext
    {
    public:
        /// Holds no memory until its first query.
        MeshDistanceContext();
        /// A copy starts as a new context, with no memory.
        MeshDistanceContext(const MeshDistanceContext& other);
        /// Gives this one's memory back, as a copy starts.
        MeshDistanceContext& operator=(const MeshDistanceContext& other);
        /// Takes the other's memory; the other is left as a new context.
        MeshDistanceContext(MeshDistanceContext&& other) noexcept;
        /// Takes the other's memory; the other is left as a new context.
        MeshDistanceContext& operator=(MeshDistanceContext&& other) noexcept;
        ~MeshDistanceContext();

    private:
        std::unique_ptr<Detail::MeshDistanceScratch> scratch;
        friend struct Detail::MeshDistanceAccess;
    };

    /// The distance between two placed shapes: the least distance between a
    /// triangle of each, the triangles placed in the world by
    /// Transformation::MultVertex of their corners and measured in double
    /// precision (slivers and degenerate triangles by their edges, within a
    /// sixteenth of the tolerance). Shapes touch, and are 0 apart, when two
    /// of their triangles touch as for MeshesTouch; the query then stops at
    /// the first touching pair it meets. Placements are any affine maps.
    /// With errors allowed, the distance may be larger than the least by
    /// up to absoluteError + relativeError times it, and shapes that touch
    /// by less than that may be reported apart at such a distance.
    [[nodiscard]] MeshDistanceResult MeshDistance(const MeshShape& shape, const Transformation& placement,
                                                  const MeshShape& other, const Transformation& otherPlacement,
                                                  MeshDistanceContext& context,
                                                  const MeshDistanceOptions& options = MeshDistanceOptions());
    /// The same, placed by the Moveables' model transformations.
    [[nodiscard]] MeshDistanceResult MeshDistance(const MeshShape& shape, const Moveable& placement,
                                                  const MeshShape& other, const Moveable& otherPlacement,
                                                  MeshDistanceContext& context,
                                                  const MeshDistanceOptions& options = MeshDistanceOptions());
}
