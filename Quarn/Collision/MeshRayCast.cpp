#include "Quarn/Collision/MeshRayCast.h"

#include "Quarn/Collision/Detail/PlacedVolume.h"
#include "Quarn/Collision/Detail/RayTriangle.h"
#include "Quarn/Collision/Detail/TreeWalk.h"
#include "Quarn/Geometry/Detail/TrianglePair.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Quarn
{
    namespace Detail
    {
        namespace
        {
            const double TOLERANCE = static_cast<double>(FLOAT_BASE_TOLERANCE);
            // The bisection for the first point within the tolerance stops
            // once its bracket is this share of the tolerance: far below
            // anything a float distance can show.
            const double BISECTION_WIDTH = 1e-6 * TOLERANCE;

            // The stretch of the ray, t from entry to exit, inside the sphere;
            // false when it misses.
            bool RayInSphere(const DoubleVector3& origin, const DoubleVector3& direction, const DoubleVector3& centre,
                             const double radius, double& entry, double& exit)
            {
                const DoubleVector3 offset = origin - centre;
                const double along = Dot(offset, direction);
                const double squaredMiss = SquaredNorm(offset - along * direction);
                const double squaredHalfChord = radius * radius - squaredMiss;
                if (!(squaredHalfChord >= 0.0))
                {
                    return false;
                }
                const double halfChord = std::sqrt(squaredHalfChord);
                entry = -along - halfChord;
                exit = -along + halfChord;
                return true;
            }

            double SquaredDistanceToTriangle(const DoubleVector3& point, const Vector3* corners)
            {
                return ClosestPointsOfSegmentAndTriangle(point, point, corners).squaredDistance;
            }

            enum class Crossing
            {
                // The point lies inside the triangle: a hit there.
                Inside,
                // So far outside an edge that no point of the ray comes
                // within the tolerance: a miss.
                FarOutside,
                // Neither is clear: the careful distances decide.
                Doubtful
            };

            // Where the ray's crossing of the plane lies against the edges of
            // a triangle that is not thin, by its signed distances from the
            // edges' lines in the plane. Near the crossing the ray leaves
            // the plane at the cosine of its angle with the normal, so its
            // points within the tolerance of the plane lie within the
            // tolerance times the tangent of that angle of the crossing; a
            // crossing farther outside an edge than the tolerance plus that
            // leaves every point of the ray farther than the tolerance.
            Crossing ClassifyCrossing(const DoubleVector3& point, const DoubleVector3& c0, const DoubleVector3& c1,
                                      const DoubleVector3& c2, const DoubleVector3& normal, const double approach)
            {
                const double squaredNormal = SquaredNorm(normal);
                const std::array<DoubleVector3, 3> corners{c0, c1, c2};
                double longestSquared = 0.0;
                for (std::size_t edge = 0; edge < 3; ++edge)
                {
                    longestSquared = std::max(longestSquared, SquaredNorm(corners[(edge + 1) % 3] - corners[edge]));
                }
                // Thin triangles (smallest altitude within a sixteenth of the
                // tolerance) have no normal to trust.
                if (!(squaredNormal > (TOLERANCE / 16.0) * (TOLERANCE / 16.0) * longestSquared))
                {
                    return Crossing::Doubtful;
                }
                const double normalLength = std::sqrt(squaredNormal);
                const double cosine = std::fabs(approach) / normalLength;
                const double sine = std::sqrt(std::max(0.0, 1.0 - cosine * cosine));
                // A hundredth more for rounding, far above double's.
                const double farOutside = 1.01 * TOLERANCE * (1.0 + sine / cosine);
                bool inside = true;
                for (std::size_t edge = 0; edge < 3; ++edge)
                {
                    const DoubleVector3& start = corners[edge];
                    const DoubleVector3 along = corners[(edge + 1) % 3] - start;
                    // Signed distance from the edge's line, positive inside.
                    const double side =
                        Dot(Cross(along, point - start), normal) / (normalLength * std::sqrt(SquaredNorm(along)));
                    if (side < -farOutside)
                    {
                        return Crossing::FarOutside;
                    }
                    inside = inside && side > 1e-3 * TOLERANCE;
                }
                return inside ? Crossing::Inside : Crossing::Doubtful;
            }
        }

        bool RayHitsTriangle(const DoubleVector3& origin, const DoubleVector3& direction, const double maxDistance,
                             const Vector3* corners, double& distance)
        {
            const DoubleVector3 c0(corners[0]);
            const DoubleVector3 c1(corners[1]);
            const DoubleVector3 c2(corners[2]);
            const DoubleVector3 centroid = (1.0 / 3.0) * (c0 + c1 + c2);
            const double radius = std::sqrt(
                std::max({SquaredNorm(c0 - centroid), SquaredNorm(c1 - centroid), SquaredNorm(c2 - centroid)}));
            // Every point within the tolerance of the triangle lies in this
            // sphere, and its surface lies clearly beyond the tolerance.
            double entry = 0.0;
            double exit = 0.0;
            if (!RayInSphere(origin, direction, centroid, radius + 1.01 * TOLERANCE, entry, exit))
            {
                return false;
            }
            entry = std::max(entry, 0.0);
            exit = std::min(exit, maxDistance);
            if (!(entry <= exit))
            {
                return false;
            }
            const double squaredTolerance = TOLERANCE * TOLERANCE;
            // Where the ray crosses the plane, if that point is close enough.
            const DoubleVector3 normal = Cross(c1 - c0, c2 - c0);
            const double approach = Dot(normal, direction);
            if (approach != 0.0)
            {
                const double crossing = Dot(normal, c0 - origin) / approach;
                const DoubleVector3 point = origin + crossing * direction;
                if (crossing >= entry && crossing <= exit)
                {
                    switch (ClassifyCrossing(point, c0, c1, c2, normal, approach))
                    {
                    case Crossing::Inside:
                        distance = crossing;
                        return true;
                    case Crossing::FarOutside:
                        return false;
                    case Crossing::Doubtful:
                        if (SquaredDistanceToTriangle(point, corners) <= squaredTolerance)
                        {
                            distance = crossing;
                            return true;
                        }
                        break;
                    }
                }
            }
            // Otherwise the ray runs along or beside the triangle: the first
            // of its points within the tolerance, if any. The distance to a
            // convex set is convex along a line, so below the ray's closest
            // point it only falls, and a bisection finds where it crosses
            // the tolerance.
            const TriangleClosestPoints closest =
                ClosestPointsOfSegmentAndTriangle(origin + entry * direction, origin + exit * direction, corners);
            if (!(closest.squaredDistance <= squaredTolerance))
            {
                return false;
            }
            double outside = entry;
            double inside = std::clamp(Dot(closest.onFirst - origin, direction), entry, exit);
            if (SquaredDistanceToTriangle(origin + entry * direction, corners) <= squaredTolerance)
            {
                distance = entry;
                return true;
            }
            while (inside - outside > BISECTION_WIDTH)
            {
                const double middle = 0.5 * (outside + inside);
                if (SquaredDistanceToTriangle(origin + middle * direction, corners) <= squaredTolerance)
                {
                    inside = middle;
                }
                else
                {
                    outside = middle;
                }
            }
            distance = inside;
            return true;
        }
    }

    namespace
    {
        using Detail::DoubleVector3;
        using Detail::TreeWalk;

        const double TOLERANCE = static_cast<double>(FLOAT_BASE_TOLERANCE);

        // The placement prepared for rays: nodes are tested against the ray
        // carried back into model space, where t measures the same points
        // (an affine map keeps a point's parameter along a line), and the
        // triangles in the world.
        struct RayFrame
        {
            bool finite = false;
            // Without an inverse the shape is flat in the world: every
            // triangle is tested, with no tree.
            bool invertible = false;
            Detail::DoublePlacement placement;
            std::array<DoubleVector3, 3> inverseRows;
            // The widening of every node volume in model space: the
            // tolerance and the placement's rounding, carried back.
            double modelMargin = 0.0;
        };

        RayFrame PrepareFrame(const MeshShape& shape, const Transformation& placement)
        {
            RayFrame frame;
            frame.placement = Detail::AnalysePlacement(placement);
            frame.finite = frame.placement.finite;
            if (!frame.finite)
            {
                return frame;
            }
            const std::array<DoubleVector3, 3>& columns = frame.placement.columns;
            // The inverse's rows are the cross products of the columns over
            // the determinant.
            const DoubleVector3 row0 = Cross(columns[1], columns[2]);
            const double determinant = Dot(columns[0], row0);
            const double stretch = frame.placement.stretch;
            if (!(std::fabs(determinant) > 1e-12 * stretch * stretch * stretch))
            {
                return frame;
            }
            frame.invertible = true;
            frame.inverseRows = {(1.0 / determinant) * row0, (1.0 / determinant) * Cross(columns[2], columns[0]),
                                 (1.0 / determinant) * Cross(columns[0], columns[1])};
            // The inverse's largest stretch by Gershgorin on its Gram matrix,
            // as for the placement itself.
            double largestRowSum = 0.0;
            for (std::size_t row = 0; row < 3; ++row)
            {
                double rowSum = 0.0;
                for (std::size_t other = 0; other < 3; ++other)
                {
                    rowSum += std::fabs(Dot(frame.inverseRows[row], frame.inverseRows[other]));
                }
                largestRowSum = std::max(largestRowSum, rowSum);
            }
            const double inverseStretch = std::sqrt(largestRowSum) * 1.000001;
            frame.modelMargin =
                (1.01 * TOLERANCE + Detail::PlacementSlack(frame.placement, shape.Reach())) * inverseStretch;
            return frame;
        }

        struct PreparedRay
        {
            bool valid = false;
            DoubleVector3 origin;
            DoubleVector3 direction;
            double maxDistance = 0.0;
            DoubleVector3 modelOrigin;
            DoubleVector3 modelDirection;
        };

        PreparedRay PrepareRay(const RayFrame& frame, const MeshRay& ray)
        {
            PreparedRay prepared;
            const DoubleVector3 direction(ray.direction);
            const double length = std::sqrt(SquaredNorm(direction));
            const DoubleVector3 origin(ray.origin);
            if (!frame.finite || !(length > 0.0) || !std::isfinite(length) || !std::isfinite(SquaredNorm(origin)) ||
                std::isnan(ray.maxDistance) || !(ray.maxDistance >= 0.0f))
            {
                return prepared;
            }
            prepared.valid = true;
            prepared.origin = origin;
            prepared.direction = (1.0 / length) * direction;
            prepared.maxDistance = ray.maxDistance;
            if (frame.invertible)
            {
                const DoubleVector3 offset = origin - frame.placement.translation;
                const std::array<DoubleVector3, 3>& rows = frame.inverseRows;
                prepared.modelOrigin = {Dot(rows[0], offset), Dot(rows[1], offset), Dot(rows[2], offset)};
                prepared.modelDirection = {Dot(rows[0], prepared.direction), Dot(rows[1], prepared.direction),
                                           Dot(rows[2], prepared.direction)};
            }
            return prepared;
        }

        class RayWalk
        {
        public:
            RayWalk(const MeshShape& shape, const Transformation& placement, const RayFrame& frame,
                    const PreparedRay& ray)
                : tree(shape), placement(placement), frame(frame), ray(ray)
            {
            }

            // Calls visit(position, t) for every triangle hit with t in
            // [from, limit()] (limit may fall as the walk goes on), nearer
            // nodes first; visit returns false to stop.
            template <typename Limit, typename Visit>
            void Walk(const double from, Limit&& limit, Visit&& visit) const
            {
                if (!ray.valid || tree.Shape().TriangleCount() == 0)
                {
                    return;
                }
                if (!frame.invertible)
                {
                    for (std::uint32_t position = 0; position < tree.Shape().TriangleCount(); ++position)
                    {
                        if (!Offer(position, from, limit, visit))
                        {
                            return;
                        }
                    }
                    return;
                }
                struct Entry
                {
                    std::uint32_t node;
                    double entry;
                };
                // Depth first with two children pushed per node: never more
                // than one waiting sibling per level.
                std::array<Entry, 2 * Detail::MeshTree::MAX_DEPTH + 2> stack;
                std::size_t size = 0;
                double entry = 0.0;
                if (Enter(0, from, limit(), entry))
                {
                    stack[size++] = {0, entry};
                }
                while (size > 0)
                {
                    const Entry top = stack[--size];
                    if (top.entry > limit())
                    {
                        continue;
                    }
                    if (tree.IsLeaf(top.node))
                    {
                        const std::uint32_t first = tree.FirstTriangle(top.node);
                        const std::uint32_t end = first + tree.TriangleCount(top.node);
                        for (std::uint32_t position = first; position < end; ++position)
                        {
                            if (!Offer(position, from, limit, visit))
                            {
                                return;
                            }
                        }
                        continue;
                    }
                    const std::uint32_t children[2] = {tree.FirstChild(top.node), tree.SecondChild(top.node)};
                    double entries[2] = {0.0, 0.0};
                    const bool met[2] = {Enter(children[0], from, limit(), entries[0]),
                                         Enter(children[1], from, limit(), entries[1])};
                    // The nearer child on top, visited first.
                    const std::size_t nearer = met[1] && (!met[0] || entries[1] < entries[0]) ? 1 : 0;
                    for (const std::size_t index : {1 - nearer, nearer})
                    {
                        if (met[index])
                        {
                            stack[size++] = {children[index], entries[index]};
                        }
                    }
                }
            }

            [[nodiscard]] MeshRayHit MakeHit(const std::uint32_t position, const double distance) const
            {
                const std::array<Vector3, 3> corners = Placed(position);
                MeshRayHit hit;
                hit.hit = true;
                hit.distance = static_cast<float>(distance);
                hit.point = (ray.origin + distance * ray.direction).ToFloat();
                hit.triangle = tree.InputIndex(position);
                const DoubleVector3 c0(corners[0]);
                const DoubleVector3 normal = Cross(DoubleVector3(corners[1]) - c0, DoubleVector3(corners[2]) - c0);
                const double length = std::sqrt(SquaredNorm(normal));
                hit.normal = length > 0.0 ? ((1.0 / length) * normal).ToFloat() : Vector3();
                return hit;
            }

            [[nodiscard]] std::uint32_t InputIndex(const std::uint32_t position) const
            {
                return tree.InputIndex(position);
            }

        private:
            [[nodiscard]] std::array<Vector3, 3> Placed(const std::uint32_t position) const
            {
                const std::array<Vector3, 3>& corners = tree.Corners(position);
                return {placement.MultVertex(corners[0]), placement.MultVertex(corners[1]),
                        placement.MultVertex(corners[2])};
            }

            template <typename Limit, typename Visit>
            bool Offer(const std::uint32_t position, const double from, Limit&& limit, Visit&& visit) const
            {
                const std::array<Vector3, 3> corners = Placed(position);
                double distance = 0.0;
                if (Detail::RayHitsTriangle(ray.origin, ray.direction, ray.maxDistance, corners.data(), distance) &&
                    distance >= from && distance <= limit())
                {
                    return visit(position, distance);
                }
                return true;
            }

            // The stretch of the model-space ray inside the node's widened
            // volumes, clipped to [from, until]: its entry, or false when
            // empty.
            bool Enter(const std::uint32_t node, const double from, const double until, double& entry) const
            {
                const DoubleVector3 centre(tree.SphereCentre(node));
                const DoubleVector3 offset = ray.modelOrigin - centre;
                const DoubleVector3& direction = ray.modelDirection;
                double low = std::max(from, 0.0);
                double high = std::min(until, ray.maxDistance);
                // The sphere: |offset + t direction| <= radius.
                const double radius = tree.SphereRadius(node) + frame.modelMargin;
                const double a = SquaredNorm(direction);
                const double b = Dot(offset, direction);
                const double c = SquaredNorm(offset) - radius * radius;
                const double discriminant = b * b - a * c;
                if (!(discriminant >= 0.0))
                {
                    return false;
                }
                const double root = std::sqrt(discriminant);
                low = std::max(low, (-b - root) / a);
                high = std::min(high, (-b + root) / a);
                if (tree.BoxVolumes())
                {
                    // The slabs of the box along each of its axes.
                    const std::array<Vector3, 3>& axes = tree.BoxAxes(node);
                    const Vector3& halfExtents = tree.BoxHalfExtents(node);
                    const double halves[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
                    for (std::size_t axis = 0; axis < 3; ++axis)
                    {
                        const DoubleVector3 unit(axes[axis]);
                        const double position = Dot(offset, unit);
                        const double speed = Dot(direction, unit);
                        const double half = halves[axis] + frame.modelMargin;
                        if (speed == 0.0)
                        {
                            if (std::fabs(position) > half)
                            {
                                return false;
                            }
                            continue;
                        }
                        const double first = (-half - position) / speed;
                        const double second = (half - position) / speed;
                        low = std::max(low, std::min(first, second));
                        high = std::min(high, std::max(first, second));
                    }
                }
                entry = low;
                return low <= high;
            }

            TreeWalk tree;
            const Transformation& placement;
            const RayFrame& frame;
            const PreparedRay& ray;
        };

        MeshRayHit FirstHit(const MeshShape& shape, const Transformation& placement, const RayFrame& frame,
                            const MeshRay& ray)
        {
            const PreparedRay prepared = PrepareRay(frame, ray);
            const RayWalk walk(shape, placement, frame, prepared);
            // The nearest hit, then the lowest-numbered triangle among those
            // within the tolerance beyond it: a second walk over that short
            // stretch of the ray only.
            double nearest = std::numeric_limits<double>::infinity();
            walk.Walk(0.0, [&] { return nearest; },
                      [&](std::uint32_t, const double distance) {
                          nearest = std::min(nearest, distance);
                          return true;
                      });
            if (nearest == std::numeric_limits<double>::infinity())
            {
                return MeshRayHit();
            }
            const double tieLimit = nearest + TOLERANCE;
            std::uint32_t chosen = 0;
            double chosenDistance = 0.0;
            bool any = false;
            walk.Walk(nearest, [&] { return tieLimit; },
                      [&](const std::uint32_t position, const double distance) {
                          if (!any || walk.InputIndex(position) < walk.InputIndex(chosen))
                          {
                              any = true;
                              chosen = position;
                              chosenDistance = distance;
                          }
                          return true;
                      });
            return walk.MakeHit(chosen, chosenDistance);
        }
    }

    MeshRayHit CastRayFirst(const MeshShape& shape, const Transformation& placement, const MeshRay& ray)
    {
        return FirstHit(shape, placement, PrepareFrame(shape, placement), ray);
    }

    MeshRayHit CastRayAny(const MeshShape& shape, const Transformation& placement, const MeshRay& ray)
    {
        const RayFrame frame = PrepareFrame(shape, placement);
        const PreparedRay prepared = PrepareRay(frame, ray);
        const RayWalk walk(shape, placement, frame, prepared);
        MeshRayHit hit;
        walk.Walk(0.0, [] { return std::numeric_limits<double>::infinity(); },
                  [&](const std::uint32_t position, const double distance) {
                      hit = walk.MakeHit(position, distance);
                      return false;
                  });
        return hit;
    }

    std::size_t CastRayAll(const MeshShape& shape, const Transformation& placement, const MeshRay& ray,
                           MeshRayHitCollector& collector)
    {
        const RayFrame frame = PrepareFrame(shape, placement);
        const PreparedRay prepared = PrepareRay(frame, ray);
        const RayWalk walk(shape, placement, frame, prepared);
        std::size_t delivered = 0;
        walk.Walk(0.0, [] { return std::numeric_limits<double>::infinity(); },
                  [&](const std::uint32_t position, const double distance) {
                      ++delivered;
                      return collector.AddHit(walk.MakeHit(position, distance));
                  });
        return delivered;
    }

    std::size_t CastRaysFirst(const MeshShape& shape, const Transformation& placement, const MeshRay* rays,
                              const std::size_t count, MeshRayHit* hits)
    {
        const RayFrame frame = PrepareFrame(shape, placement);
        std::size_t hitCount = 0;
        for (std::size_t index = 0; index < count; ++index)
        {
            hits[index] = FirstHit(shape, placement, frame, rays[index]);
            hitCount += hits[index].hit ? 1 : 0;
        }
        return hitCount;
    }
}
