// The hull separation search on the convex hulls of two small point sets,
// flat, collinear, repeated and non-finite ones among them, with any first
// guess and margin. Its contract: true only with a proof that the hulls lie
// more than margin apart, which a brute-force distance between the hulls
// checks. False is always allowed (touching, or a search that does not
// settle); it must only come back.

#include "tests/Fuzz/FuzzInput.h"

#include "Quarn/Collision/Detail/ConvexSeparation.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace
{
    using namespace Quarn;
    using Detail::Cross;
    using Detail::Dot;
    using Detail::DoubleVector3;
    using Fuzzing::Require;

    constexpr std::size_t MAX_POINTS = 5;

    // The farthest point along a direction, the first of equals, as the mesh
    // query's own support mapping picks it.
    class PointSet final : public Detail::ConvexSupport
    {
    public:
        explicit PointSet(std::vector<DoubleVector3> points) : points(std::move(points)) {}

        [[nodiscard]] DoubleVector3 Support(const DoubleVector3& direction) const override
        {
            const DoubleVector3* farthest = &points.front();
            double farthestAlong = -std::numeric_limits<double>::infinity();
            for (const DoubleVector3& point : points)
            {
                const double along = Dot(direction, point);
                if (along > farthestAlong)
                {
                    farthestAlong = along;
                    farthest = &point;
                }
            }
            return *farthest;
        }

        [[nodiscard]] const std::vector<DoubleVector3>& Points() const
        {
            return points;
        }

    private:
        std::vector<DoubleVector3> points;
    };

    std::vector<DoubleVector3> NextPoints(Fuzzing::FuzzInput& input)
    {
        std::vector<DoubleVector3> points(1 + input.Byte() % MAX_POINTS);
        for (DoubleVector3& point : points)
        {
            const Vector3 p = input.Point3();
            point = {p.x, p.y, p.z};
        }
        return points;
    }

    // The nearest point to the origin of the segment from a to b.
    DoubleVector3 NearestOnSegment(const DoubleVector3& a, const DoubleVector3& b)
    {
        const DoubleVector3 edge = b - a;
        const double squaredLength = Dot(edge, edge);
        if (!(squaredLength > 0.0))
        {
            return a;
        }
        const double t = std::clamp(-Dot(a, edge) / squaredLength, 0.0, 1.0);
        return a + t * edge;
    }

    // The distance from the origin to the nearest point of the triangles,
    // edges and vertices of the points: the distance to their convex hull
    // when the origin lies outside it, since the nearest point of the hull
    // then lies on a face, which these triangles cover. Every candidate is
    // built as a point of its triangle or edge, so rounding can only make
    // the result larger, never smaller, than the true distance.
    double DistanceToFaces(const std::vector<DoubleVector3>& points)
    {
        double nearest = std::numeric_limits<double>::infinity();
        const auto consider = [&nearest](const DoubleVector3& candidate) {
            nearest = std::min(nearest, std::sqrt(Dot(candidate, candidate)));
        };
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            for (std::size_t j = i; j < points.size(); ++j)
            {
                consider(NearestOnSegment(points[i], points[j]));
                for (std::size_t k = j + 1; k < points.size(); ++k)
                {
                    // The nearest point of the triangle's plane, a + s e1 +
                    // t e2 from the normal equations, when it lies inside the
                    // triangle; the edges cover the rest.
                    const DoubleVector3& a = points[i];
                    const DoubleVector3 e1 = points[j] - a;
                    const DoubleVector3 e2 = points[k] - a;
                    const double e11 = Dot(e1, e1);
                    const double e12 = Dot(e1, e2);
                    const double e22 = Dot(e2, e2);
                    const double determinant = e11 * e22 - e12 * e12;
                    if (!(determinant > 1e-12 * e11 * e22))
                    {
                        continue;
                    }
                    const double s = (e12 * Dot(a, e2) - e22 * Dot(a, e1)) / determinant;
                    const double t = (e12 * Dot(a, e1) - e11 * Dot(a, e2)) / determinant;
                    if (s >= 0.0 && t >= 0.0 && s + t <= 1.0)
                    {
                        consider(a + s * e1 + t * e2);
                    }
                }
            }
        }
        return nearest;
    }

    // Six times the signed volume of the tetrahedron abcd, and a bound on
    // its rounding error: a few ulps of the product of the edges' lengths,
    // which bounds every term of the determinant.
    struct Orientation
    {
        double volume = 0.0;
        double error = 0.0;

        Orientation(const DoubleVector3& a, const DoubleVector3& b, const DoubleVector3& c, const DoubleVector3& d)
        {
            const DoubleVector3 ab = b - a;
            const DoubleVector3 ac = c - a;
            const DoubleVector3 ad = d - a;
            volume = Dot(Cross(ab, ac), ad);
            error = 1e-12 * std::sqrt(Dot(ab, ab) * Dot(ac, ac) * Dot(ad, ad));
        }

        /// The sign beyond rounding: 1, -1, or 0 when rounding could flip it.
        [[nodiscard]] int Sign() const
        {
            if (volume > error)
            {
                return 1;
            }
            return volume < -error ? -1 : 0;
        }
    };

    // The origin lies inside a tetrahedron of the points, on the inner side
    // of each face beyond rounding: then it lies inside their convex hull
    // (Caratheodory's theorem: it does so exactly when inside one of them).
    bool OriginClearlyInsideHull(const std::vector<DoubleVector3>& points)
    {
        const DoubleVector3 origin;
        const std::size_t count = points.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            for (std::size_t j = i + 1; j < count; ++j)
            {
                for (std::size_t k = j + 1; k < count; ++k)
                {
                    for (std::size_t l = k + 1; l < count; ++l)
                    {
                        const DoubleVector3& a = points[i];
                        const DoubleVector3& b = points[j];
                        const DoubleVector3& c = points[k];
                        const DoubleVector3& d = points[l];
                        const int whole = Orientation(a, b, c, d).Sign();
                        if (whole != 0 && Orientation(origin, b, c, d).Sign() == whole &&
                            Orientation(a, origin, c, d).Sign() == whole &&
                            Orientation(a, b, origin, d).Sign() == whole &&
                            Orientation(a, b, c, origin).Sign() == whole)
                        {
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    Fuzzing::FuzzInput input(data, size);
    const PointSet first(NextPoints(input));
    const PointSet second(NextPoints(input));
    const Vector3 guess = input.Point3();
    // No margin, the mesh queries' smallest one, or any.
    const std::uint8_t marginTag = input.Byte() % 4;
    double margin = 0.0;
    if (marginTag == 1)
    {
        margin = 16.0 * FLOAT_BASE_TOLERANCE;
    }
    else if (marginTag > 1)
    {
        margin = std::abs(input.Coordinate());
    }
    const bool separated = Detail::ConvexSetsSeparated(first, second, {guess.x, guess.y, guess.z}, margin);
    // Beyond the checked range the differences of far and near points lose
    // the near ones' digits in double, for the search and the brute force
    // alike: there the search must only come back.
    if (!separated || !input.WithinCheckedRange())
    {
        return 0;
    }

    // Separated by more than margin: the hull of the differences, the
    // Minkowski difference of the two hulls, keeps more than margin from the
    // origin, up to the rounding of the search's dot products.
    std::vector<DoubleVector3> differences;
    double magnitude = 0.0;
    for (const DoubleVector3& a : first.Points())
    {
        for (const DoubleVector3& b : second.Points())
        {
            differences.push_back(a - b);
            magnitude = std::max(magnitude, std::sqrt(Dot(differences.back(), differences.back())));
        }
    }
    Require(!OriginClearlyInsideHull(differences), "hulls that overlap are not proven apart");
    Require(DistanceToFaces(differences) > margin - 1e-9 * (1.0 + magnitude),
            "hulls within margin of each other are not proven apart");
    return 0;
}
