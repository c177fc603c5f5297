#include "Quarn/Collision/MeshRayCast.h"

#include "Quarn/Collision/Detail/MeshTree.h"
#include "Quarn/Collision/Detail/PlacedVolume.h"
#include "Quarn/Collision/Detail/RayTriangle.h"
#include "Quarn/Collision/Detail/TreeWalk.h"
#include "Quarn/Geometry/Detail/TrianglePair.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__GNUC__)
#define QUARN_RAY_NOINLINE __attribute__((noinline))
#else
#define QUARN_RAY_NOINLINE
#endif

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

            // Where the ray crosses the plane through corner with this
            // normal, approach being normal . direction: the one formula of
            // both triangle tests, so that they agree to the last bit.
            double PlaneCrossing(const DoubleVector3& origin, const DoubleVector3& corner, const DoubleVector3& normal,
                                 const double approach)
            {
                return Dot(normal, corner - origin) / approach;
            }

            double SquaredDistanceToTriangle(const DoubleVector3& point, const Vector3* corners)
            {
                return ClosestPointsOfSegmentAndTriangle(point, point, corners).squaredDistance;
            }

            // Whether the triangle's smallest altitude is within a
            // sixteenth of the tolerance: its normal is then not to be
            // trusted.
            bool Thin(const DoubleVector3& c0, const DoubleVector3& c1, const DoubleVector3& c2,
                      const DoubleVector3& normal)
            {
                const double longestSquared =
                    std::max({SquaredNorm(c1 - c0), SquaredNorm(c2 - c1), SquaredNorm(c0 - c2)});
                return !(SquaredNorm(normal) > (TOLERANCE / 16.0) * (TOLERANCE / 16.0) * longestSquared);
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
                const std::array<DoubleVector3, 3> corners{c0, c1, c2};
                if (Thin(c0, c1, c2, normal))
                {
                    return Crossing::Doubtful;
                }
                const double normalLength = std::sqrt(SquaredNorm(normal));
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

        // Seen along the ray (projected on the plane across it), the line
        // is a point and the triangle a triangle, and projecting brings no
        // two points closer. Twice the signed area of the projected origin
        // and an edge, e = direction . ((ci - origin) x (cj - origin)),
        // divided by the projected edge's length |direction x (cj - ci)|,
        // is the origin's distance from that edge's line, and its sign,
        // against that of the third corner (the projected triangle's twice
        // area, direction . normal, the same for every edge), tells the
        // side. A point outside an edge's line by more than the tolerance
        // is farther than that from the whole triangle: a miss. A point
        // inside every edge's line by more than the careful test's own
        // margin for it is where the line crosses the plane inside the
        // triangle (in the plane the distances from the edges are no
        // smaller): the careful test finds its hit at that crossing. Each
        // product of a sum of n terms errs by at most about n units of
        // double roundoff times the product of the factors' sizes: sixteen
        // of them bound every one here.
        QuickVerdict QuickRayTriangle(const DoubleVector3& origin, const DoubleVector3& direction,
                                      const double maxDistance, const Vector3* corners, double& distance)
        {
            const double ROUNDING = 16.0 * std::numeric_limits<double>::epsilon();
            const auto size = [](const DoubleVector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); };
            const std::array<DoubleVector3, 3> placed{DoubleVector3(corners[0]), DoubleVector3(corners[1]),
                                                      DoubleVector3(corners[2])};
            const DoubleVector3 first = placed[1] - placed[0];
            const DoubleVector3 second = placed[2] - placed[0];
            const DoubleVector3 normal = Cross(first, second);
            const double directionSize = size(direction);
            const double twiceArea = Dot(normal, direction);
            if (!(std::fabs(twiceArea) > ROUNDING * directionSize * size(first) * size(second)))
            {
                return QuickVerdict::Unsure;
            }
            const double outsideMargin = 1.01 * TOLERANCE;
            // Twice ClassifyCrossing's least distance inside every edge.
            const double insideMargin = 2e-3 * TOLERANCE;
            const std::array<DoubleVector3, 3> fromOrigin{placed[0] - origin, placed[1] - origin,
                                                          placed[2] - origin};
            const std::array<double, 3> sizes{size(fromOrigin[0]), size(fromOrigin[1]), size(fromOrigin[2])};
            bool inside = true;
            for (std::size_t edge = 0; edge < 3; ++edge)
            {
                const std::size_t next = edge == 2 ? 0 : edge + 1;
                const double side = Dot(direction, Cross(fromOrigin[edge], fromOrigin[next]));
                const double clear = std::fabs(side) - ROUNDING * directionSize * sizes[edge] * sizes[next];
                const double squaredAcross = SquaredNorm(Cross(direction, placed[next] - placed[edge]));
                if (side * twiceArea < 0.0)
                {
                    if (clear > 0.0 && clear * clear > outsideMargin * outsideMargin * squaredAcross)
                    {
                        return QuickVerdict::Miss;
                    }
                    inside = false;
                }
                else
                {
                    inside = inside && clear > 0.0 && clear * clear > insideMargin * insideMargin * squaredAcross;
                }
            }
            if (!inside)
            {
                return QuickVerdict::Unsure;
            }
            const double crossing = PlaneCrossing(origin, placed[0], normal, twiceArea);
            // The careful test's crossing point errs by the double roundoff
            // times its distance from the world origin: far below its margin
            // inside the edges only this close.
            if (!(crossing >= 0.0 && crossing <= maxDistance && size(origin) + crossing < 1e6))
            {
                return QuickVerdict::Unsure;
            }
            distance = crossing;
            return QuickVerdict::Hit;
        }

        bool RayHitsTriangle(const DoubleVector3& origin, const DoubleVector3& direction, const double maxDistance,
                             const Vector3* corners, double& distance)
        {
            const DoubleVector3 c0(corners[0]);
            const DoubleVector3 c1(corners[1]);
            const DoubleVector3 c2(corners[2]);
            const DoubleVector3 normal = Cross(c1 - c0, c2 - c0);
            const double approach = Dot(normal, direction);
            // Most rays cross the plane clearly inside the triangle or
            // clearly far outside it, which settles the test at once:
            // inside, the crossing lies within every widening of the
            // triangle below, and far outside holds for the whole ray.
            if (approach != 0.0)
            {
                const double crossing = PlaneCrossing(origin, c0, normal, approach);
                if (crossing >= 0.0 && crossing <= maxDistance)
                {
                    switch (ClassifyCrossing(origin + crossing * direction, c0, c1, c2, normal, approach))
                    {
                    case Crossing::Inside:
                        distance = crossing;
                        return true;
                    case Crossing::FarOutside:
                        return false;
                    case Crossing::Doubtful:
                        break;
                    }
                }
            }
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
            if (approach != 0.0)
            {
                const double crossing = PlaneCrossing(origin, c0, normal, approach);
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
                else
                {
                    // Crossing the plane outside the stretch near the
                    // triangle, the ray stays off the plane along that
                    // stretch by at least the gap times the cosine of its
                    // angle with the normal; beyond the tolerance (with a
                    // hundredth more for rounding) it misses.
                    const double gap = crossing < entry ? entry - crossing : crossing - exit;
                    if (!Thin(c0, c1, c2, normal) &&
                        gap * std::fabs(approach) > 1.01 * TOLERANCE * std::sqrt(SquaredNorm(normal)))
                    {
                        return false;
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

        // The frame of the last placement and shape reach a thread cast
        // rays with: a run of single casts at one placement, the common case,
        // prepares it once. The frame depends on the placement's elements and
        // the reach alone, compared bit for bit; each thread keeps its own.
        const RayFrame& CachedFrame(const MeshShape& shape, const Transformation& placement)
        {
            // A placement has 16 elements, as AnalysePlacement reads.
            constexpr std::size_t ELEMENT_BYTES = 16 * sizeof(float);
            struct LastFrame
            {
                bool filled = false;
                std::array<float, 16> elements{};
                float reach = 0.0f;
                RayFrame frame;
            };
            thread_local LastFrame last;
            const float* elements = placement.GetElements().data();
            const float reach = shape.Reach();
            if (!last.filled || std::memcmp(elements, last.elements.data(), ELEMENT_BYTES) != 0 ||
                std::memcmp(&reach, &last.reach, sizeof(reach)) != 0)
            {
                last.frame = PrepareFrame(shape, placement);
                std::memcpy(last.elements.data(), elements, ELEMENT_BYTES);
                last.reach = reach;
                last.filled = true;
            }
            return last.frame;
        }

        // The float at or below value, and the one at or above it; beyond
        // the floats, the infinity on that side.
        float FloatBelow(const double value)
        {
            if (value > static_cast<double>(std::numeric_limits<float>::max()))
            {
                return std::numeric_limits<float>::max();
            }
            const float rounded = static_cast<float>(value);
            return static_cast<double>(rounded) > value ? std::nextafter(rounded, -std::numeric_limits<float>::infinity())
                                                        : rounded;
        }

        float FloatAbove(const double value)
        {
            if (value > static_cast<double>(std::numeric_limits<float>::max()))
            {
                return std::numeric_limits<float>::infinity();
            }
            const float rounded = static_cast<float>(value);
            return static_cast<double>(rounded) < value ? std::nextafter(rounded, std::numeric_limits<float>::infinity())
                                                        : rounded;
        }

        double LargestMagnitude(const DoubleVector3& v)
        {
            return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        }

        // The model-space ray in float, for the slab test of the nodes'
        // boxes. Its parameter is s = t * toScaled, a power of two that
        // brings the direction's largest component into [0.5, 1), so that
        // no slab divides by a denormal and the scaling itself is exact.
        // The test computes every slab's entry and exit with six float
        // roundings at most, each moving the ray or a plane by the unit
        // roundoff times the size of the origin, the shape and the margin
        // (a ray's points within a box are no farther from its origin than
        // that, along the direction's largest component). Widening the
        // boxes by sixteen times that, besides the tolerance's margin, makes
        // the test meet every box the exact ray passes within the margin of,
        // and enter it no later than the exact ray does.
        struct FloatRay
        {
            // False for an origin or a shape too far out to take in float:
            // every node is then entered.
            bool usable = false;
            double toScaled = 1.0;
            // The origin shifted by plus and minus the widening: a box's
            // widened lower planes are met at (lower - (origin + widening))
            // * inverse, its upper ones at (upper - (origin - widening)) *
            // inverse. Along each axis the ray meets first the bounds of
            // side nearSide (0 lower, 1 upper), at nearOrigin, and then the
            // other side's, at farOrigin.
            std::array<std::size_t, 3> nearSide{};
            std::array<float, 3> nearOrigin{};
            std::array<float, 3> farOrigin{};
            // 1 / direction, infinite for a component that is 0 in float.
            std::array<float, 3> inverse{};
        };

        FloatRay MakeFloatRay(const DoubleVector3& origin, const DoubleVector3& direction, const double modelMargin,
                              const double reach)
        {
            // Far below the largest float, so no slab's difference overflows
            // before the product.
            const double FLOAT_RANGE = 1e30;
            FloatRay ray;
            const double largest = LargestMagnitude(direction);
            const double extent = LargestMagnitude(origin) + reach + modelMargin;
            if (!(largest > 0.0) || !(extent < FLOAT_RANGE))
            {
                return ray;
            }
            int exponent = 0;
            std::frexp(largest, &exponent);
            ray.toScaled = std::ldexp(1.0, exponent);
            // Powers of two: the products below are exact, as ldexp's would be.
            const double fromScaled = 1.0 / ray.toScaled;
            const double unitRoundoff = 1.0 / 16777216.0;
            const double widening = modelMargin + 16.0 * unitRoundoff * extent;
            const double origins[3] = {origin.x, origin.y, origin.z};
            const double directions[3] = {direction.x, direction.y, direction.z};
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                const float lowerOrigin = static_cast<float>(origins[axis] + widening);
                const float upperOrigin = static_cast<float>(origins[axis] - widening);
                const float scaled = static_cast<float>(directions[axis] * fromScaled);
                ray.inverse[axis] = 1.0f / scaled;
                // A negative (or -0) component meets the upper plane first.
                const bool backwards = std::signbit(scaled);
                ray.nearSide[axis] = backwards ? 1 : 0;
                ray.nearOrigin[axis] = backwards ? upperOrigin : lowerOrigin;
                ray.farOrigin[axis] = backwards ? lowerOrigin : upperOrigin;
            }
            ray.usable = true;
            return ray;
        }

        struct PreparedRay
        {
            bool valid = false;
            DoubleVector3 origin;
            DoubleVector3 direction;
            double maxDistance = 0.0;
            FloatRay modelRay;
        };

        PreparedRay PrepareRay(const MeshShape& shape, const RayFrame& frame, const MeshRay& ray)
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
                const DoubleVector3 modelOrigin{Dot(rows[0], offset), Dot(rows[1], offset), Dot(rows[2], offset)};
                const DoubleVector3 modelDirection{Dot(rows[0], prepared.direction), Dot(rows[1], prepared.direction),
                                                   Dot(rows[2], prepared.direction)};
                prepared.modelRay = MakeFloatRay(modelOrigin, modelDirection, frame.modelMargin, shape.Reach());
            }
            return prepared;
        }

        class RayWalk
        {
        public:
            RayWalk(const MeshShape& shape, const Transformation& placement, const RayFrame& frame,
                    const PreparedRay& ray)
                : tree(shape)
                , rayNodes(Detail::MeshShapeAccess::RayNodes(shape).data())
                , rayTriangles(Detail::MeshShapeAccess::RayTriangles(shape).data())
                , placement(placement)
                , frame(frame)
                , ray(ray)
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
                // Depth first, nearer children first: a node's children the
                // ray meets wait on the stack, the nearest on top, each with
                // where the ray enters its box (in the float ray's scaled
                // parameter), and are passed over once a hit lies before
                // that.
                struct Entry
                {
                    std::uint32_t child;
                    // Of a leaf; 0 for a node.
                    std::uint32_t triangleCount;
                    float entry;
                };
                constexpr std::size_t WIDTH = Detail::MeshTree::RayNode::WIDTH;
                // Each level leaves at most WIDTH - 1 children waiting.
                std::array<Entry, (WIDTH - 1) * (Detail::MeshTree::MAX_RAY_DEPTH + 1)> stack;
                const float scaledFrom = FloatBelow(std::max(from, 0.0) * ray.modelRay.toScaled);
                float until = ScaledLimit(limit());
                std::size_t size = 0;
                Entry current{0, 0, scaledFrom};
                for (;;)
                {
                    if (current.triangleCount > 0)
                    {
                        for (std::uint32_t index = current.child; index < current.child + current.triangleCount;
                             ++index)
                        {
                            if (!Offer(rayTriangles[index], from, limit, visit))
                            {
                                return;
                            }
                        }
                        until = ScaledLimit(limit());
                    }
                    else
                    {
                        const Detail::MeshTree::RayNode& node = rayNodes[current.child];
                        Lanes entries;
                        const unsigned met = Enter(node, scaledFrom, until, entries);
                        // The met children, nearest last: every child is
                        // written and only the met ones kept, which spares a
                        // branch per child.
                        std::array<Entry, WIDTH + 1> children;
                        std::size_t count = 0;
                        for (std::size_t slot = 0; slot < WIDTH; ++slot)
                        {
                            children[count] = {node.child[slot], node.triangleCount[slot], entries[slot]};
                            count += met >> slot & 1U;
                        }
                        if (count > 0)
                        {
                            for (std::size_t next = 1; next < count; ++next)
                            {
                                const Entry child = children[next];
                                std::size_t place = next;
                                for (; place > 0 && children[place - 1].entry < child.entry; --place)
                                {
                                    children[place] = children[place - 1];
                                }
                                children[place] = child;
                            }
                            // Into the nearest at once, the others waiting.
                            for (std::size_t waiting = 0; waiting + 1 < count; ++waiting)
                            {
                                stack[size++] = children[waiting];
                            }
                            current = children[count - 1];
                            continue;
                        }
                    }
                    // The next waiting child the ray may still hit anything
                    // in.
                    do
                    {
                        if (size == 0)
                        {
                            return;
                        }
                        current = stack[--size];
                    } while (current.entry > until);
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
                const Detail::QuickVerdict verdict =
                    Detail::QuickRayTriangle(ray.origin, ray.direction, ray.maxDistance, corners.data(), distance);
                if (verdict == Detail::QuickVerdict::Miss)
                {
                    return true;
                }
                if ((verdict == Detail::QuickVerdict::Hit ||
                     Detail::RayHitsTriangle(ray.origin, ray.direction, ray.maxDistance, corners.data(), distance)) &&
                    distance >= from && distance <= limit())
                {
                    return visit(position, distance);
                }
                return true;
            }

            // The last of the float ray's parameters a hit may have.
            [[nodiscard]] float ScaledLimit(const double limit) const
            {
                return FloatAbove(std::min(limit, ray.maxDistance) * ray.modelRay.toScaled);
            }

            using Lanes = std::array<float, Detail::MeshTree::RayNode::WIDTH>;

            // The four children's entries and exits narrowed by one axis's
            // slabs, bounds nearBounds met at nearOrigin and farBounds at
            // farOrigin. A slab whose plane the ray lies in gives 0 times
            // infinity, NaN, which the comparisons pass over: such a ray is
            // within that slab. Written lane by lane over plain arrays so
            // that compilers turn it into vector instructions.
            static void Clip(const Lanes& nearBounds, const Lanes& farBounds, const float nearOrigin,
                             const float farOrigin, const float inverse, Lanes& low, Lanes& high)
            {
                for (std::size_t slot = 0; slot < low.size(); ++slot)
                {
                    const float near = (nearBounds[slot] - nearOrigin) * inverse;
                    const float far = (farBounds[slot] - farOrigin) * inverse;
                    low[slot] = near > low[slot] ? near : low[slot];
                    high[slot] = far < high[slot] ? far : high[slot];
                }
            }

            // Which children of the node (bit slot) the float ray meets the
            // widened boxes of within [from, until], both scaled, and where
            // it enters them. Kept out of line: inlined into the walk, GCC
            // no longer sees the lanes side by side.
            QUARN_RAY_NOINLINE unsigned Enter(const Detail::MeshTree::RayNode& node, const float from, const float until,
                           Lanes& entries) const
            {
                const unsigned inUse = (1U << node.childCount) - 1U;
                const FloatRay& model = ray.modelRay;
                if (!model.usable)
                {
                    entries.fill(from);
                    return inUse;
                }
                Lanes low;
                Lanes high;
                low.fill(from);
                high.fill(until);
                // One call per axis rather than a loop: unrolled by the
                // compiler, a loop's lanes are no longer seen side by side.
                Clip(node.bounds[model.nearSide[0]][0], node.bounds[1 - model.nearSide[0]][0], model.nearOrigin[0],
                     model.farOrigin[0], model.inverse[0], low, high);
                Clip(node.bounds[model.nearSide[1]][1], node.bounds[1 - model.nearSide[1]][1], model.nearOrigin[1],
                     model.farOrigin[1], model.inverse[1], low, high);
                Clip(node.bounds[model.nearSide[2]][2], node.bounds[1 - model.nearSide[2]][2], model.nearOrigin[2],
                     model.farOrigin[2], model.inverse[2], low, high);
                unsigned met = 0;
                for (std::size_t slot = 0; slot < low.size(); ++slot)
                {
                    met |= (low[slot] <= high[slot] ? 1U : 0U) << slot;
                }
                entries = low;
                return met & inUse;
            }

            TreeWalk tree;
            const Detail::MeshTree::RayNode* rayNodes;
            const std::uint32_t* rayTriangles;
            const Transformation& placement;
            const RayFrame& frame;
            const PreparedRay& ray;
        };

        // The hits within the tolerance of the nearest so far, kept during
        // the one walk for the first hit; a ray through a point shared by
        // more triangles than this falls back on a second walk over that
        // stretch of the ray.
        constexpr std::size_t TIE_CAPACITY = 16;

        MeshRayHit FirstHit(const MeshShape& shape, const Transformation& placement, const RayFrame& frame,
                            const MeshRay& ray)
        {
            const PreparedRay prepared = PrepareRay(shape, frame, ray);
            const RayWalk walk(shape, placement, frame, prepared);
            // The nearest hit and the hits within the tolerance beyond it:
            // of those, the lowest-numbered triangle.
            struct Tie
            {
                std::uint32_t position;
                double distance;
            };
            std::array<Tie, TIE_CAPACITY> ties;
            std::size_t tieCount = 0;
            bool overflowed = false;
            double nearest = std::numeric_limits<double>::infinity();
            walk.Walk(0.0, [&] { return nearest + TOLERANCE; },
                      [&](const std::uint32_t position, const double distance) {
                          if (distance < nearest)
                          {
                              nearest = distance;
                              const auto beyond = [&](const Tie& tie) { return tie.distance > nearest + TOLERANCE; };
                              tieCount = static_cast<std::size_t>(
                                  std::remove_if(ties.begin(), ties.begin() + static_cast<std::ptrdiff_t>(tieCount),
                                                 beyond) -
                                  ties.begin());
                          }
                          if (tieCount < TIE_CAPACITY)
                          {
                              ties[tieCount++] = {position, distance};
                          }
                          else
                          {
                              overflowed = true;
                          }
                          return true;
                      });
            if (nearest == std::numeric_limits<double>::infinity())
            {
                return MeshRayHit();
            }
            const auto lower = [&](const Tie& first, const Tie& second) {
                return walk.InputIndex(first.position) < walk.InputIndex(second.position);
            };
            Tie chosen = *std::min_element(ties.begin(), ties.begin() + static_cast<std::ptrdiff_t>(tieCount), lower);
            if (overflowed)
            {
                walk.Walk(nearest, [&] { return nearest + TOLERANCE; },
                          [&](const std::uint32_t position, const double distance) {
                              chosen = std::min(chosen, Tie{position, distance}, lower);
                              return true;
                          });
            }
            return walk.MakeHit(chosen.position, chosen.distance);
        }
    }

    MeshRayHit CastRayFirst(const MeshShape& shape, const Transformation& placement, const MeshRay& ray)
    {
        return FirstHit(shape, placement, CachedFrame(shape, placement), ray);
    }

    MeshRayHit CastRayAny(const MeshShape& shape, const Transformation& placement, const MeshRay& ray)
    {
        const RayFrame& frame = CachedFrame(shape, placement);
        const PreparedRay prepared = PrepareRay(shape, frame, ray);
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
        // A copy: the collector may cast rays at other placements, which
        // replace the thread's kept one.
        const RayFrame frame = CachedFrame(shape, placement);
        const PreparedRay prepared = PrepareRay(shape, frame, ray);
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
