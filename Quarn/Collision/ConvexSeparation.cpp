#include "Quarn/Collision/Detail/ConvexSeparation.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace Quarn::Detail
{
    namespace
    {
        struct Simplex
        {
            std::array<DoubleVector3, 4> points;
            std::size_t size = 0;
        };

        // Johnson's distance sub-algorithm (Gilbert, Johnson and Keerthi,
        // 1988): the nearest point of the simplex to the origin lies inside
        // exactly one face X, the one whose cofactors Delta_i(X) are all
        // positive while adding any other point j gives Delta_j <= 0. The
        // cofactors follow from the points' dot products by the recursion
        // Delta_j(X + j) = sum over i in X of Delta_i(X) (y_i.y_k - y_i.y_j),
        // k any point of X. Only faces holding the newest point (the last)
        // can be the answer: the rest was the nearest face before, and the
        // newest point lies beyond it. The simplex shrinks to that face.
        // Returns false when the origin lies inside the full tetrahedron or
        // rounding leaves no face that qualifies.
        bool ReduceToNearestFace(Simplex& simplex, DoubleVector3& nearest)
        {
            const std::size_t count = simplex.size;
            double dots[4][4];
            for (std::size_t i = 0; i < count; ++i)
            {
                for (std::size_t j = i; j < count; ++j)
                {
                    dots[i][j] = dots[j][i] = Dot(simplex.points[i], simplex.points[j]);
                }
            }
            double cofactors[16][4] = {};
            const unsigned all = (1U << count) - 1;
            for (unsigned mask = 1; mask <= all; ++mask)
            {
                for (std::size_t j = 0; j < count; ++j)
                {
                    const unsigned bit = 1U << j;
                    if ((mask & bit) == 0)
                    {
                        continue;
                    }
                    const unsigned rest = mask & ~bit;
                    if (rest == 0)
                    {
                        cofactors[mask][j] = 1.0;
                        continue;
                    }
                    std::size_t k = 0;
                    while ((rest & (1U << k)) == 0)
                    {
                        ++k;
                    }
                    double cofactor = 0.0;
                    for (std::size_t i = 0; i < count; ++i)
                    {
                        if ((rest & (1U << i)) != 0)
                        {
                            cofactor += cofactors[rest][i] * (dots[i][k] - dots[i][j]);
                        }
                    }
                    cofactors[mask][j] = cofactor;
                }
            }
            const unsigned newest = 1U << (count - 1);
            for (unsigned mask = newest; mask <= all; ++mask)
            {
                if ((mask & newest) == 0)
                {
                    continue;
                }
                bool qualifies = true;
                double total = 0.0;
                for (std::size_t i = 0; i < count && qualifies; ++i)
                {
                    const unsigned bit = 1U << i;
                    if ((mask & bit) != 0)
                    {
                        qualifies = cofactors[mask][i] > 0.0;
                        total += cofactors[mask][i];
                    }
                    else
                    {
                        qualifies = cofactors[mask | bit][i] <= 0.0;
                    }
                }
                if (!qualifies)
                {
                    continue;
                }
                if (mask == 15U)
                {
                    return false;
                }
                Simplex face;
                DoubleVector3 point;
                for (std::size_t i = 0; i < count; ++i)
                {
                    if ((mask & (1U << i)) != 0)
                    {
                        point = point + (cofactors[mask][i] / total) * simplex.points[i];
                        face.points[face.size++] = simplex.points[i];
                    }
                }
                nearest = point;
                simplex = face;
                return true;
            }
            return false;
        }
    }

    bool ConvexSetsSeparated(const ConvexSupport& first, const ConvexSupport& second, const DoubleVector3& firstGuess,
                             const double margin)
    {
        constexpr int MAX_ITERATIONS = 64;
        DoubleVector3 nearest = firstGuess;
        Simplex simplex;
        for (int iteration = 0; iteration < MAX_ITERATIONS; ++iteration)
        {
            const double squaredLength = Dot(nearest, nearest);
            if (!(squaredLength > 0.0))
            {
                return false;
            }
            const DoubleVector3 away{-nearest.x, -nearest.y, -nearest.z};
            // The support point of the difference opposite to nearest.
            const DoubleVector3 support = first.Support(away) - second.Support(nearest);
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
                const DoubleVector3 offset = simplex.points[index] - support;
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
