#pragma once

#include "Quarn/Geometry/Detail/DoubleVector3.h"

namespace Quarn::Detail
{
    /// A convex set, known by its support mapping.
    class ConvexSupport
    {
    public:
        virtual ~ConvexSupport() = default;
        /// A point of the set farthest along direction (not necessarily
        /// unit).
        [[nodiscard]] virtual DoubleVector3 Support(const DoubleVector3& direction) const = 0;
    };

    /// Looks for a plane that separates two convex sets by more than margin,
    /// by the Gilbert-Johnson-Keerthi distance iteration on their Minkowski
    /// difference. True only with that proof in hand: a direction along which
    /// every point of one set lies more than margin beyond every point of the
    /// other. False when the sets come within margin of each other, overlap,
    /// or the search does not settle: false never means "touching".
    /// firstGuess is the first search direction, from the second set
    /// towards the first; any vector will do, one near the difference of
    /// the sets' nearest points saves steps.
    [[nodiscard]] bool ConvexSetsSeparated(const ConvexSupport& first, const ConvexSupport& second,
                                           const DoubleVector3& firstGuess, double margin);
}
