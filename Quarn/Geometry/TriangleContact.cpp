#include "Quarn/Geometry/TriangleContact.h"

#include "Quarn/Geometry/Detail/DoubleVector3.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

// The separating-axis theorem read the other way round: for two convex
// polytopes that overlap, the shortest translation that parts them runs along
// a face normal of their Minkowski difference, and for two triangles those
// normals are among the two face normals and the nine edge-edge cross
// products (Gottschalk, Lin and Manocha's OBB-tree paper lists the same axes
// for the yes-or-no test). The least overlap over those axes is therefore the
// penetration depth, as Box2D's and Jolt's polygon contacts find it.
namespace Quarn
{
    namespace
    {
        using Point = Detail::DoubleVector3;

        const double TOLERANCE = static_cast<double>(FLOAT_BASE_TOLERANCE);
        // The triangle kernel measures a triangle this thin by its edges
        // alone; its face normal is not trusted here either.
        const double THIN_WIDTH = TOLERANCE / 16.0;
        // An edge axis beats a face normal only by this much: exact ties,
        // such as an edge resting on a face, keep the face normal, which
        // stays put as the triangles slide along each other.
        const double FACE_PREFERENCE = TOLERANCE / 100.0;

        using Corners = std::array<Point, 3>;

        // The corners moved so that the first triangle's first corner is the
        // origin: differences of floats are exact in double, so the
        // projections below lose nothing to the distance from the origin.
        Corners LocalCorners(const Triangle<Vector3>& triangle, const Point& origin)
        {
            return {Point(triangle[0]) - origin, Point(triangle[1]) - origin, Point(triangle[2]) - origin};
        }

        Point Centroid(const Corners& corners)
        {
            return (1.0 / 3.0) * (corners[0] + corners[1] + corners[2]);
        }

        // The face normal, scaled to unit length, or false for a triangle
        // whose smallest altitude (|normal| over the longest edge) is at most
        // THIN_WIDTH. Written so that a NaN also answers false.
        bool UnitFaceNormal(const Corners& corners, Point& unitNormal)
        {
            const Point normal = Cross(corners[1] - corners[0], corners[2] - corners[0]);
            const double squaredNormal = SquaredNorm(normal);
            const double longest = std::max({SquaredNorm(corners[1] - corners[0]), SquaredNorm(corners[2] - corners[1]),
                                             SquaredNorm(corners[0] - corners[2])});
            if (!(squaredNormal > THIN_WIDTH * THIN_WIDTH * longest))
            {
                return false;
            }
            unitNormal = (1.0 / std::sqrt(squaredNormal)) * normal;
            return true;
        }

        struct Extent
        {
            double least = 0.0;
            double greatest = 0.0;
        };

        Extent Project(const Point& axis, const Corners& corners)
        {
            const double p0 = Dot(axis, corners[0]);
            const double p1 = Dot(axis, corners[1]);
            const double p2 = Dot(axis, corners[2]);
            return {std::min({p0, p1, p2}), std::max({p0, p1, p2})};
        }

        // The best axis so far: unit, turned from the first triangle toward
        // the second, and the overlap along it.
        struct Best
        {
            Point axis;
            double overlap = std::numeric_limits<double>::infinity();
            bool found = false;
            bool isFace = false;
        };

        class AxisSearch
        {
        public:
            AxisSearch(const Corners& first, const Corners& second)
                : first(first), second(second), centreOffset(Centroid(second) - Centroid(first))
            {
            }

            // Offers a unit axis; it wins with an overlap less than the best
            // one's by more than margin.
            void Offer(const Point& unitAxis, const bool isFace)
            {
                const Extent mine = Project(unitAxis, first);
                const Extent theirs = Project(unitAxis, second);
                // Moving the second forward along the axis by ahead leaves it
                // touching the first from the far side; moving it back by
                // behind, from the near side.
                const double ahead = mine.greatest - theirs.least;
                const double behind = theirs.greatest - mine.least;
                bool forward = ahead < behind;
                if (!(ahead != behind))
                {
                    forward = Dot(unitAxis, centreOffset) >= 0.0;
                }
                const double overlap = forward ? ahead : behind;
                const double margin = best.isFace && !isFace ? FACE_PREFERENCE : 0.0;
                if (overlap < best.overlap - margin)
                {
                    best.axis = forward ? unitAxis : -1.0 * unitAxis;
                    best.overlap = overlap;
                    best.found = true;
                    best.isFace = isFace;
                }
            }

            [[nodiscard]] const Best& Result() const { return best; }

        private:
            const Corners& first;
            const Corners& second;
            Point centreOffset;
            Best best;
        };

        // Every corner within the tolerance of the plane through origin with
        // this unit normal.
        bool WithinPlane(const Corners& corners, const Point& origin, const Point& unitNormal)
        {
            return std::all_of(corners.begin(), corners.end(), [&](const Point& corner) {
                return std::abs(Dot(unitNormal, corner - origin)) <= TOLERANCE;
            });
        }

        TriangleContact ToContact(const Point& unitNormal, const double depth)
        {
            return {unitNormal.ToFloat(), static_cast<float>(std::max(depth, 0.0))};
        }

        // The direction from the first centroid to the second, for pairs with
        // no axis to trust.
        TriangleContact CentroidContact(const Corners& first, const Corners& second)
        {
            const Point offset = Centroid(second) - Centroid(first);
            const double squaredLength = SquaredNorm(offset);
            if (squaredLength > 0.0 && std::isfinite(squaredLength))
            {
                return ToContact((1.0 / std::sqrt(squaredLength)) * offset, 0.0);
            }
            return {Vector3::XAxis(), 0.0f};
        }
    }

    TriangleContact ComputeTriangleContact(const Triangle<Vector3>& first, const Triangle<Vector3>& second)
    {
        const Point origin(first[0]);
        const Corners mine = LocalCorners(first, origin);
        const Corners theirs = LocalCorners(second, origin);

        Point myNormal;
        Point theirNormal;
        const bool myFace = UnitFaceNormal(mine, myNormal);
        const bool theirFace = UnitFaceNormal(theirs, theirNormal);
        if (myFace && theirFace && WithinPlane(theirs, mine[0], myNormal) && WithinPlane(mine, theirs[0], theirNormal))
        {
            return ToContact(myNormal, 0.0);
        }

        AxisSearch search(mine, theirs);
        if (myFace)
        {
            search.Offer(myNormal, true);
        }
        if (theirFace)
        {
            // Turned the way the first's is on a tie: for outward-wound
            // meshes, into the second shape.
            search.Offer(-1.0 * theirNormal, true);
        }
        for (std::size_t mineIndex = 0; mineIndex < 3; ++mineIndex)
        {
            const Point myEdge = mine[(mineIndex + 1) % 3] - mine[mineIndex];
            for (std::size_t theirIndex = 0; theirIndex < 3; ++theirIndex)
            {
                const Point theirEdge = theirs[(theirIndex + 1) % 3] - theirs[theirIndex];
                const Point axis = Cross(myEdge, theirEdge);
                const double squaredAxis = SquaredNorm(axis);
                // |a x b| = |a| |b| sin(angle): an angle test, whatever the
                // edges' lengths.
                if (squaredAxis > TOLERANCE * TOLERANCE * SquaredNorm(myEdge) * SquaredNorm(theirEdge))
                {
                    search.Offer((1.0 / std::sqrt(squaredAxis)) * axis, false);
                }
            }
        }
        const Best& best = search.Result();
        if (!best.found)
        {
            return CentroidContact(mine, theirs);
        }
        return ToContact(best.axis, best.overlap);
    }
}
