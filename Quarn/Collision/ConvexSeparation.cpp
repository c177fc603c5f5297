#include "Quarn/Collision/ConvexSeparation.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace Quarn
{
    namespace
    {
        Point3d operator-(const Point3d& a, const Point3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
        Point3d operator+(const Point3d& a, const Point3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
        Point3d operator*(const double factor, const Point3d& a) { return {factor * a.x, factor * a.y, factor * a.z}; }
        double Dot(const Point3d& a, const Point3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

        struct Simplex
        {
            std::array<Point3d, 4> points;
            std::size_t size = 0;
        };

        // The point of the affine hull of the chosen simplex points nearest
        // the origin, as barycentric weights: the normal equations of
        // min |p0 + sum mu_i (p_i - p0)| solved by Cramer's rule. False when
        // the points are affinely dependent.
        bool AffineClosest(const std::array<Point3d, 4>& chosen, const std::size_t count, std::array<double, 4>& weights)
        {
            if (count == 1)
            {
                weights[0] = 1.0;
                return true;
            }
            const std::size_t unknowns = count - 1;
            double gram[3][3] = {};
            double right[3] = {};
            for (std::size_t row = 0; row < unknowns; ++row)
            {
                const Point3d edge = chosen[row + 1] - chosen[0];
                right[row] = -Dot(edge, chosen[0]);
                for (std::size_t column = 0; column < unknowns; ++column)
                {
                    gram[row][column] = Dot(edge, chosen[column + 1] - chosen[0]);
                }
            }
            double mu[3] = {};
            if (unknowns == 1)
            {
                if (!(gram[0][0] > 0.0))
                {
                    return false;
                }
                mu[0] = right[0] / gram[0][0];
            }
            else if (unknowns == 2)
            {
                const double determinant = gram[0][0] * gram[1][1] - gram[0][1] * gram[1][0];
                if (!(std::fabs(determinant) > 1e-14 * gram[0][0] * gram[1][1]))
                {
                    return false;
                }
                mu[0] = (right[0] * gram[1][1] - gram[0][1] * right[1]) / determinant;
                mu[1] = (gram[0][0] * right[1] - right[0] * gram[1][0]) / determinant;
            }
            else
            {
                const auto det3 = [](const double m[3][3]) {
                    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
                };
                const double determinant = det3(gram);
                if (!(std::fabs(determinant) > 1e-14 * gram[0][0] * gram[1][1] * gram[2][2]))
                {
                    return false;
                }
                for (std::size_t column = 0; column < 3; ++column)
                {
                    double replaced[3][3];
                    for (std::size_t row = 0; row < 3; ++row)
                    {
                        for (std::size_t k = 0; k < 3; ++k)
                        {
                            replaced[row][k] = k == column ? right[row] : gram[row][k];
                        }
                    }
                    mu[column] = det3(replaced) / determinant;
                }
            }
            double first = 1.0;
            for (std::size_t index = 0; index < unknowns; ++index)
            {
                weights[index + 1] = mu[index];
                first -= mu[index];
            }
            weights[0] = first;
            return true;
        }

        // Johnson's sub-algorithm by enumeration: among the faces of the
        // simplex (non-empty subsets of its points), the nearest point of the
        // simplex to the origin is the nearest affine-hull point with all
        // weights positive. Only faces holding the newest point (the last)
        // can hold it, since the rest was the nearest face before and the
        // newest point lies beyond it. The simplex shrinks to that face.
        // Returns false when the origin lies inside a full tetrahedron.
        bool ReduceToNearestFace(Simplex& simplex, Point3d& nearest)
        {
            double best = -1.0;
            Simplex bestFace;
            const unsigned newest = 1U << (simplex.size - 1);
            for (unsigned mask = newest; mask < (1U << simplex.size); ++mask)
            {
                std::array<Point3d, 4> chosen;
                std::size_t count = 0;
                for (std::size_t index = 0; index < simplex.size; ++index)
                {
                    if ((mask & (1U << index)) != 0)
                    {
                        chosen[count++] = simplex.points[index];
                    }
                }
                std::array<double, 4> weights{};
                if (!AffineClosest(chosen, count, weights))
                {
                    continue;
                }
                Point3d point;
                bool inside = true;
                for (std::size_t index = 0; index < count; ++index)
                {
                    inside = inside && weights[index] > 0.0;
                    point = point + weights[index] * chosen[index];
                }
                if (!inside)
                {
                    continue;
                }
                const double distance = Dot(point, point);
                if (best < 0.0 || distance < best)
                {
                    best = distance;
                    nearest = point;
                    bestFace.points = chosen;
                    bestFace.size = count;
                }
            }
            if (best < 0.0 || bestFace.size == 4)
            {
                return false;
            }
            simplex = bestFace;
            return true;
        }
    }

    bool ConvexSetsSeparated(const ConvexSupport& first, const ConvexSupport& second, const Point3d& firstGuess,
                             const double margin)
    {
        constexpr int MAX_ITERATIONS = 64;
        Point3d nearest = firstGuess;
        Simplex simplex;
        for (int iteration = 0; iteration < MAX_ITERATIONS; ++iteration)
        {
            const double squaredLength = Dot(nearest, nearest);
            if (!(squaredLength > 0.0))
            {
                return false;
            }
            const Point3d away{-nearest.x, -nearest.y, -nearest.z};
            // The support point of the difference opposite to nearest.
            const Point3d support = first.Support(away) - second.Support(nearest);
            const double along = Dot(nearest, support);
            // Every point of the difference lies at least along / |nearest|
            // beyond the origin in the direction of nearest: a separating
            // plane with that gap.
            if (along > margin * std::sqrt(squaredLength))
            {
                return true;
            }
            // No progress: nearest is as near as the search gets, and the gap
            // it shows is no larger than margin.
            if (squaredLength - along <= 1e-12 * squaredLength)
            {
                return false;
            }
            for (std::size_t index = 0; index < simplex.size; ++index)
            {
                const Point3d offset = simplex.points[index] - support;
                if (Dot(offset, offset) == 0.0)
                {
                    return false;
                }
            }
            simplex.points[simplex.size++] = support;
            // The simplex lies in the difference, so the difference comes at
            // least as near the origin as the simplex does.
            if (!ReduceToNearestFace(simplex, nearest) || Dot(nearest, nearest) <= margin * margin)
            {
                return false;
            }
        }
        return false;
    }
}
