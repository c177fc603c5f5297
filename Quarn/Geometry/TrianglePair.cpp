#include "Quarn/Geometry/Detail/TrianglePair.h"

#include "Quarn/Geometry/Detail/DoubleVector3.h"
#include "Quarn/Geometry/Detail/ReorderCoplanarVertices.h"
#include "Quarn/Geometry/Polygon.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/GetUniqueItems.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

// Two triangles touch when the distance between them is at most the
// tolerance. Most pairs are settled by fast tests that answer only when the
// answer is clear by a margin far beyond double rounding; the rest get the
// distance itself. The fast tests are sound on their own terms, so they
// never contradict the distance, and the distance is computed with the
// triangles in one fixed order: either order of a pair gives one answer.
//
// The fast tests are separating axes (Gottschalk's OBB-tree paper lists
// them for triangles: both normals, the nine edge-edge cross products, the
// six in-plane edge normals) and, for a yes, an edge crossing the other
// triangle's plane inside it. A separating axis proves a distance only from
// the projections of all six corners, which makes any axis sound, however
// rounded. The distance is the least of the distances between the pairs of
// features that can hold the closest points (Ericson, Real-Time Collision
// Detection, 5.1): an edge of one against an edge of the other, a corner of
// one against the face of the other, and an edge piercing the other's face.
namespace Quarn::Detail
{
    namespace
    {
        using Point = DoubleVector3;

        // The library's tolerance, constant-initialised where it is defined.
        const double TOLERANCE = static_cast<double>(FLOAT_BASE_TOLERANCE);
        // A fast "apart" needs a separating gap this wide: a hundredth of the
        // tolerance beyond it, where double rounding of the projections stays
        // far smaller for corners within a million units of each other.
        const double CLEAR_GAP = 1.01 * TOLERANCE;
        // A triangle whose smallest altitude is at most this is measured by
        // its edges alone: its face is then within this distance of them,
        // and its normal (or the lack of one) is not trusted to say which
        // side of an edge a point lies on.
        const double THIN_WIDTH = TOLERANCE / 16.0;
        // Points reported for a contact lie this close to both triangles in
        // double precision, leaving room for rounding them to float.
        const double REPORT_DISTANCE = 0.75 * TOLERANCE;

        constexpr std::size_t Next(const std::size_t index)
        {
            return index == 2 ? 0 : index + 1;
        }

        // A triangle in a frame whose origin is a corner of one of the pair.
        struct FrameTriangle
        {
            std::array<Point, 3> corners;
            // (c1 - c0) x (c2 - c0): the corners run counter-clockwise about
            // it.
            Point normal;
            double squaredNormal = 0.0;
        };

        FrameTriangle MakeFrameTriangle(const Point& c0, const Point& c1, const Point& c2, const Point& normal)
        {
            return {{c0, c1, c2}, normal, SquaredNorm(normal)};
        }

        // Asked only where it matters: most pairs are settled without it.
        bool IsThin(const FrameTriangle& triangle)
        {
            const std::array<Point, 3>& c = triangle.corners;
            const double longest =
                std::max({SquaredNorm(c[1] - c[0]), SquaredNorm(c[2] - c[1]), SquaredNorm(c[0] - c[2])});
            // The smallest altitude is |normal| / longest edge.
            return !(triangle.squaredNormal > THIN_WIDTH * THIN_WIDTH * longest);
        }

        FrameTriangle MakeFrameTriangle(const Vector3* corners, const Point& origin)
        {
            const Point c0 = Point(corners[0]) - origin;
            const Point c1 = Point(corners[1]) - origin;
            const Point c2 = Point(corners[2]) - origin;
            return MakeFrameTriangle(c0, c1, c2, Cross(c1 - c0, c2 - c0));
        }

        // Whether the extents of two corner sets along an axis, given as the
        // corners' projections on it, are apart by more than CLEAR_GAP
        // (measured along the unit axis).
        inline bool ClearlyApart(const std::array<double, 3>& first, const std::array<double, 3>& second,
                                 const double squaredAxis)
        {
            const double firstLeast = std::min(first[0], std::min(first[1], first[2]));
            const double firstGreatest = std::max(first[0], std::max(first[1], first[2]));
            const double secondLeast = std::min(second[0], std::min(second[1], second[2]));
            const double secondGreatest = std::max(second[0], std::max(second[1], second[2]));
            const double gap = std::max(secondLeast - firstGreatest, firstLeast - secondGreatest);
            return gap > 0.0 && gap * gap > CLEAR_GAP * CLEAR_GAP * squaredAxis;
        }

        // The same for corners and an axis.
        bool ClearlyApartAlong(const Point& axis, const std::array<Point, 3>& first, const std::array<Point, 3>& second)
        {
            return ClearlyApart({Dot(axis, first[0]), Dot(axis, first[1]), Dot(axis, first[2])},
                                {Dot(axis, second[0]), Dot(axis, second[1]), Dot(axis, second[2])},
                                SquaredNorm(axis));
        }

        // Whether x lies in the prism over the triangle along its normal,
        // boundary included. Only for triangles that are not thin: their
        // normal is long enough that a wrong sign can come only from rounding
        // within a hair of an edge's line.
        bool InsidePrism(const Point& x, const FrameTriangle& triangle)
        {
            const std::array<Point, 3>& c = triangle.corners;
            const double side0 = Dot(Cross(c[1] - c[0], x - c[0]), triangle.normal);
            const double side1 = Dot(Cross(c[2] - c[1], x - c[1]), triangle.normal);
            const double side2 = Dot(Cross(c[0] - c[2], x - c[2]), triangle.normal);
            return side0 >= 0.0 && side1 >= 0.0 && side2 >= 0.0;
        }

        // Corner distances from the triangle's plane, times |normal|.
        std::array<double, 3> ScaledDistances(const std::array<Point, 3>& corners, const FrameTriangle& plane)
        {
            const Point& origin = plane.corners[0];
            return {Dot(plane.normal, corners[0] - origin), Dot(plane.normal, corners[1] - origin),
                    Dot(plane.normal, corners[2] - origin)};
        }

        // Whether the edge from start to end, with these scaled distances
        // from a plane, meets it; crossing is then where.
        bool EdgeMeetsPlane(const Point& start, const Point& end, const double startDistance,
                            const double endDistance, Point& crossing)
        {
            if ((startDistance > 0.0 && endDistance > 0.0) || (startDistance < 0.0 && endDistance < 0.0) ||
                !(startDistance != endDistance))
            {
                return false;
            }
            crossing = start + (startDistance / (startDistance - endDistance)) * (end - start);
            return true;
        }

        // Whether an edge of piercing crosses the plane of target at a point
        // of target (which is not thin). distances are piercing's corners'
        // scaled distances from target's plane.
        bool AnEdgePierces(const std::array<Point, 3>& piercing, const std::array<double, 3>& distances,
                           const FrameTriangle& target)
        {
            for (std::size_t index = 0; index < 3; ++index)
            {
                const std::size_t next = Next(index);
                Point crossing;
                if (EdgeMeetsPlane(piercing[index], piercing[next], distances[index], distances[next], crossing) &&
                    InsidePrism(crossing, target))
                {
                    return true;
                }
            }
            return false;
        }

        bool AllFinite(const Vector3* corners)
        {
            for (std::size_t index = 0; index < 3; ++index)
            {
                const Vector3& c = corners[index];
                if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
                {
                    return false;
                }
            }
            return true;
        }

        // The exact lexicographic order of the nine coordinates: the order in
        // which the careful paths take a pair, so that both operand orders
        // round alike.
        bool ComesBefore(const Vector3* first, const Vector3* second)
        {
            for (std::size_t index = 0; index < 3; ++index)
            {
                if (first[index] < second[index])
                {
                    return true;
                }
                if (second[index] < first[index])
                {
                    return false;
                }
            }
            return false;
        }

        struct ClosestPair
        {
            double squaredDistance = std::numeric_limits<double>::infinity();
            Point onFirst;
            Point onSecond;

            void Consider(const Point& first, const Point& second)
            {
                const double squared = SquaredNorm(first - second);
                if (squared < squaredDistance)
                {
                    squaredDistance = squared;
                    onFirst = first;
                    onSecond = second;
                }
            }
        };

        // Closest points of the segments p1q1 and p2q2 (Ericson 5.1.9),
        // including segments of zero length. Near-parallel segments may get
        // any pair along their common stretch: all are equally close.
        void ConsiderSegments(const Point& p1, const Point& q1, const Point& p2, const Point& q2, ClosestPair& best,
                              const bool swapped)
        {
            const Point d1 = q1 - p1;
            const Point d2 = q2 - p2;
            const Point r = p1 - p2;
            const double a = SquaredNorm(d1);
            const double e = SquaredNorm(d2);
            const double f = Dot(d2, r);
            double s = 0.0;
            double t = 0.0;
            if (a == 0.0 && e == 0.0)
            {
                // Both are points.
            }
            else if (a == 0.0)
            {
                t = std::clamp(f / e, 0.0, 1.0);
            }
            else
            {
                const double c = Dot(d1, r);
                if (e == 0.0)
                {
                    s = std::clamp(-c / a, 0.0, 1.0);
                }
                else
                {
                    const double b = Dot(d1, d2);
                    const double denominator = a * e - b * b;
                    s = denominator > 0.0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
                    t = (b * s + f) / e;
                    if (t < 0.0)
                    {
                        t = 0.0;
                        s = std::clamp(-c / a, 0.0, 1.0);
                    }
                    else if (t > 1.0)
                    {
                        t = 1.0;
                        s = std::clamp((b - c) / a, 0.0, 1.0);
                    }
                }
            }
            const Point onFirst = p1 + s * d1;
            const Point onSecond = p2 + t * d2;
            if (swapped)
            {
                best.Consider(onSecond, onFirst);
            }
            else
            {
                best.Consider(onFirst, onSecond);
            }
        }

        Point ProjectOntoPlane(const Point& x, const FrameTriangle& triangle)
        {
            const double along = Dot(triangle.normal, x - triangle.corners[0]) / triangle.squaredNormal;
            return x - along * triangle.normal;
        }

        // The face features of target against the corners and edges of
        // source: a corner above the face, an edge through it.
        void ConsiderFace(const FrameTriangle& source, const FrameTriangle& target, ClosestPair& best,
                          const bool sourceIsSecond)
        {
            const auto consider = [&](const Point& onSource, const Point& onTarget) {
                if (sourceIsSecond)
                {
                    best.Consider(onTarget, onSource);
                }
                else
                {
                    best.Consider(onSource, onTarget);
                }
            };
            const std::array<double, 3> distances = ScaledDistances(source.corners, target);
            for (std::size_t index = 0; index < 3; ++index)
            {
                const Point& corner = source.corners[index];
                const Point projected = ProjectOntoPlane(corner, target);
                if (InsidePrism(projected, target))
                {
                    consider(corner, projected);
                }
                Point crossing;
                const std::size_t next = Next(index);
                if (EdgeMeetsPlane(corner, source.corners[next], distances[index], distances[next], crossing))
                {
                    const Point onFace = ProjectOntoPlane(crossing, target);
                    if (InsidePrism(onFace, target))
                    {
                        consider(crossing, onFace);
                    }
                }
            }
        }

        ClosestPair FindClosestPair(const FrameTriangle& first, const FrameTriangle& second)
        {
            ClosestPair best;
            for (std::size_t index = 0; index < 3; ++index)
            {
                for (std::size_t otherIndex = 0; otherIndex < 3; ++otherIndex)
                {
                    ConsiderSegments(first.corners[index], first.corners[Next(index)], second.corners[otherIndex],
                                     second.corners[Next(otherIndex)], best, false);
                }
            }
            if (!IsThin(second))
            {
                ConsiderFace(first, second, best, false);
            }
            if (!IsThin(first))
            {
                ConsiderFace(second, first, best, true);
            }
            return best;
        }

        // The pair in canonical order, in a frame at the first one's first
        // corner.
        struct CanonicalPair
        {
            Point origin;
            FrameTriangle first;
            FrameTriangle second;
        };

        CanonicalPair MakeCanonicalPair(const Vector3* self, const Vector3* other)
        {
            const bool swap = ComesBefore(other, self);
            const Vector3* first = swap ? other : self;
            const Vector3* second = swap ? self : other;
            const Point origin(first[0]);
            return {origin, MakeFrameTriangle(first, origin), MakeFrameTriangle(second, origin)};
        }

        // Seldom reached, so kept out of line to keep its callers small.
        [[gnu::noinline]] bool TouchCarefully(const Vector3* self, const Vector3* other)
        {
            const CanonicalPair pair = MakeCanonicalPair(self, other);
            return FindClosestPair(pair.first, pair.second).squaredDistance <= TOLERANCE * TOLERANCE;
        }

        // Where a triangle that straddles a plane crosses it, along the line
        // direction of the two planes' meeting: the crossings of the two
        // edges that leave the corner alone on its side, as positions along
        // direction (least first), and which edges they lie on.
        struct Cut
        {
            double least = 0.0;
            double greatest = 0.0;
            std::size_t leastEdge = 0;
            std::size_t greatestEdge = 0;
        };

        // The cut of a triangle whose corner alone lies alone on its side of
        // the plane.
        void CutAcross(const FrameTriangle& triangle, const std::array<double, 3>& distances, const Point& direction,
                       const std::size_t alone, Cut& cut)
        {
            const std::size_t next = Next(alone);
            const std::size_t previous = Next(next);
            const std::array<Point, 3>& c = triangle.corners;
            const double onAlone = Dot(direction, c[alone]);
            const double onNext = Dot(direction, c[next]);
            const double onPrevious = Dot(direction, c[previous]);
            // Edge alone -> next, and edge previous -> alone.
            const double first =
                onAlone + distances[alone] / (distances[alone] - distances[next]) * (onNext - onAlone);
            const double second =
                onPrevious + distances[previous] / (distances[previous] - distances[alone]) * (onAlone - onPrevious);
            if (first <= second)
            {
                cut = {first, second, alone, previous};
            }
            else
            {
                cut = {second, first, previous, alone};
            }
        }

        Point EdgeVector(const FrameTriangle& triangle, const std::size_t edge)
        {
            return triangle.corners[Next(edge)] - triangle.corners[edge];
        }

        // Whether the edge of source crosses target's plane (at these scaled
        // corner distances) at a point of target.
        bool EdgeCrossingInside(const FrameTriangle& source, const std::size_t edge,
                                const std::array<double, 3>& distances, const FrameTriangle& target)
        {
            Point crossing;
            const std::size_t next = Next(edge);
            return !IsThin(target) &&
                   EdgeMeetsPlane(source.corners[edge], source.corners[next], distances[edge], distances[next],
                                  crossing) &&
                   InsidePrism(crossing, target);
        }

        enum class Verdict
        {
            Touch,
            Apart,
            Unsettled
        };

        // The corner alone on its side of a plane, from the corners' scaled
        // distances to it; false when a corner lies on the plane or all lie
        // on one side.
        bool FindLoneCorner(const std::array<double, 3>& distances, std::size_t& alone)
        {
            const bool positive0 = distances[0] > 0.0;
            const bool positive1 = distances[1] > 0.0;
            const bool positive2 = distances[2] > 0.0;
            if (!(distances[0] != 0.0 && distances[1] != 0.0 && distances[2] != 0.0) ||
                (positive0 == positive1 && positive1 == positive2))
            {
                return false;
            }
            alone = positive0 == positive1 ? 2 : (positive0 == positive2 ? 1 : 0);
            return true;
        }

        // (a - d) . ((b - d) x (c - d)): six times the signed volume of the
        // tetrahedron abcd.
        double Orientation(const Point& a, const Point& b, const Point& c, const Point& d)
        {
            return Dot(a - d, Cross(b - d, c - d));
        }

        // Guigue and Devillers' interval test for two triangles that each
        // cross the other's plane, without computing the cuts: with each
        // triangle's corners started at its lone corner, and the other's
        // last two swapped when the lone corner lies on the positive side of
        // its plane, two orientations tell whether the cuts along the
        // planes' common line lie apart, and if so which pair of edges has
        // the separating cross product. Rounding may pick a wrong axis, which
        // the caller's check then rejects.
        bool FindCutsApartAxis(const std::array<Point, 3>& first, const std::size_t firstAlone, const bool firstPositive,
                               const std::array<Point, 3>& second, const std::size_t secondAlone,
                               const bool secondPositive, Point& axis)
        {
            // Which side a lone corner lies on follows no pattern a branch
            // predictor could learn, so the swaps and the choice of axis
            // pick indices rather than branch.
            const std::size_t firstAfter = Next(firstAlone);
            const std::size_t firstBefore = Next(firstAfter);
            const std::size_t secondAfter = Next(secondAlone);
            const std::size_t secondBefore = Next(secondAfter);
            const Point& p1 = first[firstAlone];
            const Point& q1 = first[secondPositive ? firstBefore : firstAfter];
            const Point& r1 = first[secondPositive ? firstAfter : firstBefore];
            const Point& p2 = second[secondAlone];
            const Point& q2 = second[firstPositive ? secondBefore : secondAfter];
            const Point& r2 = second[firstPositive ? secondAfter : secondBefore];
            const double qOrientation = Orientation(p1, q1, p2, q2);
            const double rOrientation = Orientation(p1, r1, r2, p2);
            if (!(qOrientation > 0.0) && !(rOrientation > 0.0))
            {
                return false;
            }
            const bool alongQ = qOrientation > 0.0;
            const Point& firstEnd = alongQ ? q1 : r1;
            const Point& secondEnd = alongQ ? q2 : r2;
            axis = Cross(firstEnd - p1, secondEnd - p2);
            return true;
        }

        // Two triangles that each cross the other's plane, with cuts along
        // the planes' common line that FindCutsApartAxis did not find apart,
        // meet where the cuts overlap (Moller's interval test).
        Verdict CompareCuts(const FrameTriangle& first, const FrameTriangle& second,
                            const std::array<double, 3>& firstFromSecond, const std::array<double, 3>& secondFromFirst)
        {
            std::size_t firstAlone = 0;
            std::size_t secondAlone = 0;
            if (!FindLoneCorner(firstFromSecond, firstAlone) || !FindLoneCorner(secondFromFirst, secondAlone))
            {
                return Verdict::Unsettled;
            }
            // The cuts overlap, up to rounding: the crossing where the overlap
            // starts, the later of the two least ones, lies in both.
            const Point direction = Cross(first.normal, second.normal);
            Cut firstCut;
            Cut secondCut;
            CutAcross(first, firstFromSecond, direction, firstAlone, firstCut);
            CutAcross(second, secondFromFirst, direction, secondAlone, secondCut);
            const bool startsOnFirst = firstCut.least >= secondCut.least;
            const bool touch =
                startsOnFirst ? EdgeCrossingInside(first, firstCut.leastEdge, firstFromSecond, second)
                              : EdgeCrossingInside(second, secondCut.leastEdge, secondFromFirst, first);
            return touch ? Verdict::Touch : Verdict::Unsettled;
        }

        // The triangles seen along the axis nearest to first's normal, in 2-D.
        struct Flat
        {
            std::array<double, 3> u;
            std::array<double, 3> v;
        };

        // The axis nearest to a plane's normal differs from pair to pair
        // without pattern, so the coordinates are picked by index, not by
        // branches.
        Flat Flatten(const std::array<Point, 3>& corners, const std::size_t dropped)
        {
            const std::size_t uAxis = Next(dropped);
            const std::size_t vAxis = Next(uAxis);
            Flat flat;
            for (std::size_t index = 0; index < 3; ++index)
            {
                const Point& c = corners[index];
                const std::array<double, 3> coordinates{c.x, c.y, c.z};
                flat.u[index] = coordinates[uAxis];
                flat.v[index] = coordinates[vAxis];
            }
            return flat;
        }

        double Orientation(const Flat& flat, const std::size_t from, const std::size_t to, const double u,
                           const double v)
        {
            return (flat.u[to] - flat.u[from]) * (v - flat.v[from]) - (flat.v[to] - flat.v[from]) * (u - flat.u[from]);
        }

        // Inside or on the flat triangle whose corners turn the way sign
        // says. All three sides are computed: which of them fails first
        // follows no pattern a branch predictor could learn.
        bool FlatContains(const Flat& flat, const double sign, const double u, const double v)
        {
            const bool inside0 = sign * Orientation(flat, 0, 1, u, v) >= 0.0;
            const bool inside1 = sign * Orientation(flat, 1, 2, u, v) >= 0.0;
            const bool inside2 = sign * Orientation(flat, 2, 0, u, v) >= 0.0;
            return inside0 & inside1 & inside2;
        }

        bool FlatEdgesCross(const Flat& first, const std::size_t edge, const Flat& second, const std::size_t otherEdge)
        {
            const std::size_t end = Next(edge);
            const std::size_t otherEnd = Next(otherEdge);
            const double start0 = Orientation(first, edge, end, second.u[otherEdge], second.v[otherEdge]);
            const double end0 = Orientation(first, edge, end, second.u[otherEnd], second.v[otherEnd]);
            const double start1 = Orientation(second, otherEdge, otherEnd, first.u[edge], first.v[edge]);
            const double end1 = Orientation(second, otherEdge, otherEnd, first.u[end], first.v[end]);
            const bool collinear = (start0 == 0.0 && end0 == 0.0) || (start1 == 0.0 && end1 == 0.0);
            return !collinear && start0 * end0 <= 0.0 && start1 * end1 <= 0.0;
        }

        // The flat extents along the normal of one flat edge, apart by more
        // than CLEAR_GAP: seen along a coordinate axis no distance grows, so
        // that gap separates the triangles in space as well.
        bool FlatClearlyApart(const Flat& edgeOwner, const std::size_t edge, const Flat& first, const Flat& second)
        {
            const std::size_t end = Next(edge);
            const double axisU = edgeOwner.v[end] - edgeOwner.v[edge];
            const double axisV = edgeOwner.u[edge] - edgeOwner.u[end];
            const auto along = [axisU, axisV](const Flat& flat, const std::size_t index) {
                return axisU * flat.u[index] + axisV * flat.v[index];
            };
            return ClearlyApart({along(first, 0), along(first, 1), along(first, 2)},
                                {along(second, 0), along(second, 1), along(second, 2)}, axisU * axisU + axisV * axisV);
        }

        // Triangles within the tolerance of first's plane, first not thin.
        // Seen along the coordinate axis nearest first's normal (at most
        // 55 degrees from it), a point of second a quarter of the tolerance
        // from first's plane is at most 0.43 tolerances from the point of
        // that plane it covers: covering points of first means touching.
        Verdict CompareFlat(const FrameTriangle& first, const FrameTriangle& second,
                            const std::array<double, 3>& secondFromFirst)
        {
            const Point& n = first.normal;
            const double ax = std::abs(n.x);
            const double ay = std::abs(n.y);
            const double az = std::abs(n.z);
            const std::size_t dropped = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
            const std::array<double, 3> normalCoordinates{n.x, n.y, n.z};
            const double firstSign = normalCoordinates[dropped] > 0.0 ? 1.0 : -1.0;
            const Flat flatFirst = Flatten(first.corners, dropped);
            const Flat flatSecond = Flatten(second.corners, dropped);
            const double near = 0.0625 * TOLERANCE * TOLERANCE * first.squaredNormal;
            const bool cornerNear[3] = {secondFromFirst[0] * secondFromFirst[0] <= near,
                                        secondFromFirst[1] * secondFromFirst[1] <= near,
                                        secondFromFirst[2] * secondFromFirst[2] <= near};
            for (std::size_t index = 0; index < 3; ++index)
            {
                if (cornerNear[index] && FlatContains(flatFirst, firstSign, flatSecond.u[index], flatSecond.v[index]))
                {
                    return Verdict::Touch;
                }
            }
            if (cornerNear[0] && cornerNear[1] && cornerNear[2])
            {
                const double secondArea = Orientation(flatSecond, 0, 1, flatSecond.u[2], flatSecond.v[2]);
                if (secondArea != 0.0)
                {
                    const double secondSign = secondArea > 0.0 ? 1.0 : -1.0;
                    for (std::size_t index = 0; index < 3; ++index)
                    {
                        if (FlatContains(flatSecond, secondSign, flatFirst.u[index], flatFirst.v[index]))
                        {
                            return Verdict::Touch;
                        }
                    }
                }
                for (std::size_t edge = 0; edge < 3; ++edge)
                {
                    for (std::size_t otherEdge = 0; otherEdge < 3; ++otherEdge)
                    {
                        if (FlatEdgesCross(flatFirst, edge, flatSecond, otherEdge))
                        {
                            return Verdict::Touch;
                        }
                    }
                }
            }
            for (std::size_t edge = 0; edge < 3; ++edge)
            {
                if (FlatClearlyApart(flatFirst, edge, flatFirst, flatSecond) ||
                    FlatClearlyApart(flatSecond, edge, flatFirst, flatSecond))
                {
                    return Verdict::Apart;
                }
            }
            return Verdict::Unsettled;
        }

        // The tests that remain for pairs the faster ones left open: any
        // edge through the other's face, and every separating axis. Seldom
        // reached, so kept out of line to keep its caller small.
        [[gnu::noinline]] Verdict CompareInGeneral(const FrameTriangle& first, const FrameTriangle& second,
                                 const std::array<double, 3>& firstFromSecond,
                                 const std::array<double, 3>& secondFromFirst, const bool coplanar)
        {
            if (!coplanar && ((!IsThin(second) && AnEdgePierces(first.corners, firstFromSecond, second)) ||
                              (!IsThin(first) && AnEdgePierces(second.corners, secondFromFirst, first))))
            {
                return Verdict::Touch;
            }
            for (std::size_t index = 0; index < 3; ++index)
            {
                const Point edge = EdgeVector(first, index);
                for (std::size_t otherIndex = 0; otherIndex < 3; ++otherIndex)
                {
                    if (ClearlyApartAlong(Cross(edge, EdgeVector(second, otherIndex)), first.corners, second.corners))
                    {
                        return Verdict::Apart;
                    }
                }
            }
            for (const FrameTriangle* triangle : {&first, &second})
            {
                for (std::size_t index = 0; index < 3; ++index)
                {
                    if (ClearlyApartAlong(Cross(triangle->normal, EdgeVector(*triangle, index)), first.corners,
                                          second.corners))
                    {
                        return Verdict::Apart;
                    }
                }
            }
            return Verdict::Unsettled;
        }

        // What is left after both planes failed to separate the triangles.
        // Whether every corner lies within the tolerance of a plane, from
        // their scaled distances to it.
        bool WithinToleranceOfPlane(const std::array<double, 3>& distances, const double squaredNormal)
        {
            const double limit = TOLERANCE * TOLERANCE * squaredNormal;
            return distances[0] * distances[0] <= limit && distances[1] * distances[1] <= limit &&
                   distances[2] * distances[2] <= limit;
        }

        // What is left after both planes, and for pairs that are not
        // coplanar the cuts' orientations, failed to separate the triangles.
        // Kept out of line: inlined, its values crowd the registers of the
        // fast tests before it, which then spill on every pair.
        [[gnu::noinline]] bool TouchBeyondThePlanes(const Vector3* self, const Vector3* other, const FrameTriangle& first,
                                  const FrameTriangle& second, const std::array<double, 3>& firstFromSecond,
                                  const std::array<double, 3>& secondFromFirst, const bool coplanar)
        {
            Verdict verdict = Verdict::Unsettled;
            if (!coplanar)
            {
                verdict = CompareCuts(first, second, firstFromSecond, secondFromFirst);
            }
            else if (!IsThin(first))
            {
                verdict = CompareFlat(first, second, secondFromFirst);
            }
            if (verdict == Verdict::Unsettled)
            {
                verdict = CompareInGeneral(first, second, firstFromSecond, secondFromFirst, coplanar);
            }
            // The fast tests answer "apart" rightly for any input, NaN
            // included: it fails every comparison that could say "touch".
            // Only a touch, and the careful path, need finite corners.
            if (verdict == Verdict::Apart || !AllFinite(self) || !AllFinite(other))
            {
                return false;
            }
            return verdict == Verdict::Touch || TouchCarefully(self, other);
        }
    }

    bool TrianglesTouch(const Vector3* self, const Vector3* other)
    {
        // Most pairs of a narrow phase end at the first plane: one triangle
        // lies wholly beyond the other's plane. The frame's origin is the
        // first corner, which keeps the numbers small.
        const Point origin(self[0]);
        const Point a1 = Point(self[1]) - origin;
        const Point a2 = Point(self[2]) - origin;
        const Point b0 = Point(other[0]) - origin;
        const Point b1 = Point(other[1]) - origin;
        const Point b2 = Point(other[2]) - origin;
        const Point normal = Cross(a1, a2);
        const double squaredNormal = SquaredNorm(normal);
        const std::array<double, 3> firstOnNormal{0.0, Dot(normal, a1), Dot(normal, a2)};
        const std::array<double, 3> secondFromFirst{Dot(normal, b0), Dot(normal, b1), Dot(normal, b2)};
        if (ClearlyApart(firstOnNormal, secondFromFirst, squaredNormal))
        {
            return false;
        }
        const Point otherNormal = Cross(b1 - b0, b2 - b0);
        const double squaredOtherNormal = SquaredNorm(otherNormal);
        const Point a0;
        const std::array<double, 3> firstFromSecond{Dot(otherNormal, a0 - b0), Dot(otherNormal, a1 - b0),
                                                    Dot(otherNormal, a2 - b0)};
        const std::array<double, 3> secondOnNormal{0.0, Dot(otherNormal, b1 - b0), Dot(otherNormal, b2 - b0)};
        if (ClearlyApart(firstFromSecond, secondOnNormal, squaredOtherNormal))
        {
            return false;
        }
        // Next most common: each triangle crosses the other's plane, beside
        // the other. Coplanar pairs cannot be told apart that way.
        const bool coplanar = WithinToleranceOfPlane(secondFromFirst, squaredNormal) &&
                              WithinToleranceOfPlane(firstFromSecond, squaredOtherNormal);
        const std::array<Point, 3> first{a0, a1, a2};
        const std::array<Point, 3> second{b0, b1, b2};
        std::size_t firstAlone = 0;
        std::size_t secondAlone = 0;
        Point apartAxis;
        if (!coplanar && FindLoneCorner(firstFromSecond, firstAlone) && FindLoneCorner(secondFromFirst, secondAlone) &&
            FindCutsApartAxis(first, firstAlone, firstFromSecond[firstAlone] > 0.0, second, secondAlone,
                              secondFromFirst[secondAlone] > 0.0, apartAxis) &&
            ClearlyApartAlong(apartAxis, first, second))
        {
            return false;
        }
        return TouchBeyondThePlanes(self, other, MakeFrameTriangle(a0, a1, a2, normal),
                                    MakeFrameTriangle(b0, b1, b2, otherNormal), firstFromSecond, secondFromFirst,
                                    coplanar);
    }

    TriangleClosestPoints ClosestPointsOfTriangles(const Vector3* first, const Vector3* second)
    {
        const CanonicalPair pair = MakeCanonicalPair(first, second);
        const ClosestPair closest = FindClosestPair(pair.first, pair.second);
        const bool swapped = ComesBefore(second, first);
        const Point& onFirst = swapped ? closest.onSecond : closest.onFirst;
        const Point& onSecond = swapped ? closest.onFirst : closest.onSecond;
        return {closest.squaredDistance, onFirst + pair.origin, onSecond + pair.origin};
    }

    TriangleClosestPoints ClosestPointsOfSegmentAndTriangle(const Point& start, const Point& end,
                                                            const Vector3* triangle)
    {
        const Point origin(triangle[0]);
        const Point segmentStart = start - origin;
        const Point segmentEnd = end - origin;
        // A collapsed triangle is thin: only its edges, the segment, count.
        const FrameTriangle segment = MakeFrameTriangle(segmentStart, segmentEnd, segmentEnd, Point());
        const ClosestPair closest = FindClosestPair(segment, MakeFrameTriangle(triangle, origin));
        return {closest.squaredDistance, closest.onFirst + origin, closest.onSecond + origin};
    }

    namespace
    {
        // A contact part in the canonical frame.
        struct Part
        {
            static constexpr std::size_t CAPACITY = TOUCHING_PART_CAPACITY;

            std::array<Point, CAPACITY> points;
            std::size_t count = 0;
            // The points are one triangle's corners in its own order.
            bool ownOrder = false;

            bool Add(const Point& point)
            {
                if (count == CAPACITY)
                {
                    return false;
                }
                points[count++] = point;
                return true;
            }
        };

        double SquaredDistanceToSegment(const Point& x, const Point& start, const Point& end)
        {
            ClosestPair closest;
            ConsiderSegments(x, x, start, end, closest, false);
            return closest.squaredDistance;
        }

        double SquaredDistanceToTriangle(const Point& x, const FrameTriangle& triangle)
        {
            const std::array<Point, 3>& c = triangle.corners;
            if (!IsThin(triangle))
            {
                const Point projected = ProjectOntoPlane(x, triangle);
                if (InsidePrism(projected, triangle))
                {
                    return SquaredNorm(x - projected);
                }
            }
            return std::min({SquaredDistanceToSegment(x, c[0], c[1]), SquaredDistanceToSegment(x, c[1], c[2]),
                             SquaredDistanceToSegment(x, c[2], c[0])});
        }

        bool NearBoth(const Part& part, const FrameTriangle& first, const FrameTriangle& second)
        {
            const double limit = REPORT_DISTANCE * REPORT_DISTANCE;
            for (std::size_t index = 0; index < part.count; ++index)
            {
                if (!(SquaredDistanceToTriangle(part.points[index], first) <= limit &&
                      SquaredDistanceToTriangle(part.points[index], second) <= limit))
                {
                    return false;
                }
            }
            return part.count > 0;
        }

        // Halfway from x to the plane of triangle: within half of x's
        // distance from that plane of both.
        Point HalfwayToPlane(const Point& x, const FrameTriangle& triangle)
        {
            return 0.5 * (x + ProjectOntoPlane(x, triangle));
        }

        Part ClosestPointPart(const FrameTriangle& first, const FrameTriangle& second)
        {
            const ClosestPair closest = FindClosestPair(first, second);
            Part part;
            part.Add(0.5 * (closest.onFirst + closest.onSecond));
            return part;
        }

        // Two points, or one where they are within the tolerance.
        Part SegmentOrPoint(const Point& start, const Point& end)
        {
            Part part;
            if (SquaredNorm(end - start) <= TOLERANCE * TOLERANCE)
            {
                part.Add(0.5 * (start + end));
            }
            else
            {
                part.Add(start);
                part.Add(end);
            }
            return part;
        }

        // The signed distance of x from the plane through the edge from
        // start of triangle, perpendicular to its face, times |normal| |edge|:
        // positive on the triangle's side.
        double InwardSide(const Point& x, const FrameTriangle& triangle, const std::size_t edge)
        {
            const Point& start = triangle.corners[edge];
            const Point inward = Cross(triangle.normal, triangle.corners[Next(edge)] - start);
            return Dot(inward, x - start);
        }

        bool AllInsidePrism(const std::array<Point, 3>& corners, const FrameTriangle& triangle)
        {
            return InsidePrism(corners[0], triangle) && InsidePrism(corners[1], triangle) &&
                   InsidePrism(corners[2], triangle);
        }

        // Two triangles within the tolerance of each other's planes, neither
        // thin: the part of second over first's face (Sutherland-Hodgman).
        Part CoplanarPart(const FrameTriangle& first, const FrameTriangle& second)
        {
            const auto ownCorners = [](const FrameTriangle& inner, const FrameTriangle& outer) {
                Part part;
                for (const Point& corner : inner.corners)
                {
                    part.Add(HalfwayToPlane(corner, outer));
                }
                part.ownOrder = true;
                return part;
            };
            if (AllInsidePrism(second.corners, first))
            {
                return ownCorners(second, first);
            }
            if (AllInsidePrism(first.corners, second))
            {
                return ownCorners(first, second);
            }
            Part polygon;
            for (const Point& corner : second.corners)
            {
                polygon.Add(corner);
            }
            for (std::size_t edge = 0; edge < 3 && polygon.count > 0; ++edge)
            {
                Part clipped;
                for (std::size_t index = 0; index < polygon.count; ++index)
                {
                    const Point& start = polygon.points[index];
                    const Point& end = polygon.points[(index + 1) % polygon.count];
                    const double startSide = InwardSide(start, first, edge);
                    const double endSide = InwardSide(end, first, edge);
                    bool room = true;
                    if ((startSide >= 0.0) != (endSide >= 0.0))
                    {
                        room = clipped.Add(start + (startSide / (startSide - endSide)) * (end - start));
                    }
                    if (endSide >= 0.0)
                    {
                        room = room && clipped.Add(end);
                    }
                    if (!room)
                    {
                        return {};
                    }
                }
                polygon = clipped;
            }
            for (std::size_t index = 0; index < polygon.count; ++index)
            {
                polygon.points[index] = HalfwayToPlane(polygon.points[index], first);
            }
            return polygon;
        }

        // Where triangle crosses the plane at these scaled corner distances:
        // the points of its boundary there, least and greatest along
        // direction. False when it does not reach the plane.
        bool CutByPlane(const FrameTriangle& triangle, const std::array<double, 3>& distances, const Point& direction,
                        Point& least, double& leastAlong, Point& greatest, double& greatestAlong)
        {
            bool found = false;
            for (std::size_t index = 0; index < 3; ++index)
            {
                const std::size_t next = Next(index);
                Point crossing;
                if (!EdgeMeetsPlane(triangle.corners[index], triangle.corners[next], distances[index], distances[next],
                                    crossing))
                {
                    continue;
                }
                const double along = Dot(direction, crossing);
                if (!found || along < leastAlong)
                {
                    least = crossing;
                    leastAlong = along;
                }
                if (!found || along > greatestAlong)
                {
                    greatest = crossing;
                    greatestAlong = along;
                }
                found = true;
            }
            return found;
        }

        // Two triangles in planes that meet, neither thin: the overlap of
        // the segments in which each meets the other's plane.
        Part CrossingPart(const FrameTriangle& first, const FrameTriangle& second)
        {
            const Point direction = Cross(first.normal, second.normal);
            Point firstLeast;
            Point firstGreatest;
            Point secondLeast;
            Point secondGreatest;
            double firstLeastAlong = 0.0;
            double firstGreatestAlong = 0.0;
            double secondLeastAlong = 0.0;
            double secondGreatestAlong = 0.0;
            if (!CutByPlane(first, ScaledDistances(first.corners, second), direction, firstLeast, firstLeastAlong,
                            firstGreatest, firstGreatestAlong) ||
                !CutByPlane(second, ScaledDistances(second.corners, first), direction, secondLeast, secondLeastAlong,
                            secondGreatest, secondGreatestAlong))
            {
                return {};
            }
            const Point& start = firstLeastAlong >= secondLeastAlong ? firstLeast : secondLeast;
            const Point& end = firstGreatestAlong <= secondGreatestAlong ? firstGreatest : secondGreatest;
            if (std::max(firstLeastAlong, secondLeastAlong) > std::min(firstGreatestAlong, secondGreatestAlong))
            {
                return {};
            }
            return SegmentOrPoint(start, end);
        }

        struct Segment
        {
            Point start;
            Point end;
        };

        // The edge that holds the other two corners of a thin triangle.
        Segment LongestEdge(const FrameTriangle& triangle)
        {
            std::size_t longest = 0;
            double longestLength = -1.0;
            for (std::size_t index = 0; index < 3; ++index)
            {
                const double length = SquaredNorm(triangle.corners[Next(index)] - triangle.corners[index]);
                if (length > longestLength)
                {
                    longest = index;
                    longestLength = length;
                }
            }
            return {triangle.corners[longest], triangle.corners[Next(longest)]};
        }

        // A segment against a triangle that is not thin: the part of the
        // segment on the face when it lies within the tolerance of the
        // plane (Cyrus-Beck clipping by the edges), else where it crosses.
        Part SegmentOnFacePart(const Segment& segment, const FrameTriangle& triangle)
        {
            const Point& origin = triangle.corners[0];
            const double limit = TOLERANCE * TOLERANCE * triangle.squaredNormal;
            const double startDistance = Dot(triangle.normal, segment.start - origin);
            const double endDistance = Dot(triangle.normal, segment.end - origin);
            if (startDistance * startDistance > limit || endDistance * endDistance > limit)
            {
                Point crossing;
                if (EdgeMeetsPlane(segment.start, segment.end, startDistance, endDistance, crossing) &&
                    InsidePrism(crossing, triangle))
                {
                    Part part;
                    part.Add(crossing);
                    return part;
                }
                return {};
            }
            double enter = 0.0;
            double leave = 1.0;
            for (std::size_t edge = 0; edge < 3; ++edge)
            {
                const double startSide = InwardSide(segment.start, triangle, edge);
                const double endSide = InwardSide(segment.end, triangle, edge);
                if (startSide < 0.0 && endSide < 0.0)
                {
                    return {};
                }
                if (startSide < 0.0)
                {
                    enter = std::max(enter, startSide / (startSide - endSide));
                }
                else if (endSide < 0.0)
                {
                    leave = std::min(leave, startSide / (startSide - endSide));
                }
            }
            if (enter > leave)
            {
                return {};
            }
            const Point direction = segment.end - segment.start;
            return SegmentOrPoint(HalfwayToPlane(segment.start + enter * direction, triangle),
                                  HalfwayToPlane(segment.start + leave * direction, triangle));
        }

        // Two segments: their overlap when they run along each other, as
        // the part of the first that lies over the second.
        Part SegmentsPart(const Segment& first, const Segment& second)
        {
            const Point direction = first.end - first.start;
            const double length = SquaredNorm(direction);
            if (!(length > 0.0))
            {
                return {};
            }
            const double startAlong = Dot(direction, second.start - first.start) / length;
            const double endAlong = Dot(direction, second.end - first.start) / length;
            const double enter = std::max(0.0, std::min(startAlong, endAlong));
            const double leave = std::min(1.0, std::max(startAlong, endAlong));
            if (enter > leave)
            {
                return {};
            }
            return SegmentOrPoint(first.start + enter * direction, first.start + leave * direction);
        }

        Part FindPart(const FrameTriangle& first, const FrameTriangle& second)
        {
            if (IsThin(first) && IsThin(second))
            {
                return SegmentsPart(LongestEdge(first), LongestEdge(second));
            }
            if (IsThin(first))
            {
                return SegmentOnFacePart(LongestEdge(first), second);
            }
            if (IsThin(second))
            {
                return SegmentOnFacePart(LongestEdge(second), first);
            }
            const auto withinOfPlane = [](const FrameTriangle& source, const FrameTriangle& plane) {
                const std::array<double, 3> distances = ScaledDistances(source.corners, plane);
                const double limit = TOLERANCE * TOLERANCE * plane.squaredNormal;
                return distances[0] * distances[0] <= limit && distances[1] * distances[1] <= limit &&
                       distances[2] * distances[2] <= limit;
            };
            if (withinOfPlane(second, first) && withinOfPlane(first, second))
            {
                return CoplanarPart(first, second);
            }
            return CrossingPart(first, second);
        }
    }

    IntersectionType TouchingTrianglesPart(const Vector3* self, const Vector3* other, const Vector3& orderingNormal,
                                           std::vector<Vector3>& points)
    {
        const CanonicalPair pair = MakeCanonicalPair(self, other);
        Part part = FindPart(pair.first, pair.second);
        // Whatever the construction gave up on or made imprecise, the
        // closest points of two touching triangles are always a contact.
        if (!NearBoth(part, pair.first, pair.second))
        {
            part = ClosestPointPart(pair.first, pair.second);
        }
        points.resize(part.count);
        for (std::size_t index = 0; index < part.count; ++index)
        {
            points[index] = (pair.origin + part.points[index]).ToFloat();
        }
        if (part.ownOrder)
        {
            return IntersectionType::Polygon;
        }
        if (points.size() > 2)
        {
            MergeNearlyEqualItemsInPlace(points);
            ReorderCoplanarVertices(points, orderingNormal, PolygonWinding::CounterClockwise,
                                    [](const Vector3& point) { return point; });
        }
        switch (points.size())
        {
        case 1:
            return IntersectionType::Point;
        case 2:
            return IntersectionType::LineSegment;
        default:
            return IntersectionType::Polygon;
        }
    }
}

namespace Quarn
{
    bool TrianglesTouch(const std::array<Vector3, 3>& first, const std::array<Vector3, 3>& second)
    {
        return Detail::TrianglesTouch(first.data(), second.data());
    }
}
