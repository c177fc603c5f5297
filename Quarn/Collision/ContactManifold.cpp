#include "Quarn/Collision/ContactManifold.h"

#include "Quarn/Math/Float.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace Quarn
{
    namespace
    {
        constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
    }

    ContactManifoldCollector::ContactManifoldCollector(const float normalAngle)
        : cosineOfNormalAngle(std::cos(normalAngle))
    {
    }

    bool ContactManifoldCollector::AddContact(const MeshContact& contact)
    {
        if (contactCount == 0 || contact.depth > deepestDepth)
        {
            deepestNormal = contact.normal;
            deepestDepth = contact.depth;
        }
        ++contactCount;
        for (const Vector3& point : *contact.points)
        {
            candidates.push_back({point, contact.normal, contact.depth});
        }
        return true;
    }

    void ContactManifoldCollector::Clear()
    {
        candidates.clear();
        contactCount = 0;
        deepestNormal = Vector3::ZeroVector();
        deepestDepth = 0.0f;
    }

    ContactManifold ContactManifoldCollector::Manifold() const
    {
        ContactManifold manifold;
        if (contactCount == 0)
        {
            return manifold;
        }
        manifold.normal = deepestNormal;
        manifold.depth = deepestDepth;

        // Both normals are unit, so their dot product is the cosine of the
        // angle between them.
        const auto kept = [&](const CandidatePoint& candidate) {
            return candidate.normal.dot(deepestNormal) >= cosineOfNormalAngle;
        };
        // Points are compared as seen along the normal: their offsets with
        // the part along it taken out.
        const auto acrossNormal = [&](const Vector3& offset) {
            return offset - deepestNormal * offset.dot(deepestNormal);
        };

        // The deepest contact keeps its points (its normal is the normal),
        // so some point has the greatest depth. Of the points that deep, to
        // within the tolerance, the first is the one farthest out from the
        // middle of all kept points: a corner of the deepest region rather
        // than a point inside it, so that the quadrilateral spans the region.
        const float tolerance = FLOAT_BASE_TOLERANCE;
        std::size_t keptCount = 0;
        std::size_t firstKept = NONE;
        Vector3 offsetSum = Vector3::ZeroVector();
        for (std::size_t index = 0; index < candidates.size(); ++index)
        {
            if (kept(candidates[index]))
            {
                firstKept = firstKept == NONE ? index : firstKept;
                // Offsets from one of the points keep the sum small far out in
                // the world.
                offsetSum += candidates[index].point - candidates[firstKept].point;
                ++keptCount;
            }
        }
        if (keptCount == 0)
        {
            return manifold;
        }
        const Vector3 middle = candidates[firstKept].point + offsetSum * (1.0f / static_cast<float>(keptCount));
        std::size_t first = NONE;
        float farthestOut = -1.0f;
        for (std::size_t index = 0; index < candidates.size(); ++index)
        {
            const CandidatePoint& candidate = candidates[index];
            const float out = acrossNormal(candidate.point - middle).squaredNorm();
            if (kept(candidate) && candidate.depth >= deepestDepth - tolerance && out > farthestOut)
            {
                first = index;
                farthestOut = out;
            }
        }
        // Only a deepest contact delivered without points leaves none.
        if (first == NONE)
        {
            return manifold;
        }
        const Vector3& firstPoint = candidates[first].point;

        std::size_t second = NONE;
        float greatestSquaredDistance = tolerance * tolerance;
        for (std::size_t index = 0; index < candidates.size(); ++index)
        {
            const float squaredDistance = acrossNormal(candidates[index].point - firstPoint).squaredNorm();
            if (kept(candidates[index]) && squaredDistance > greatestSquaredDistance)
            {
                second = index;
                greatestSquaredDistance = squaredDistance;
            }
        }

        std::size_t third = NONE;
        std::size_t fourth = NONE;
        if (second != NONE)
        {
            // The signed distance of a point from the line through the first
            // two, on the plane across the normal: the quadrilateral with
            // that diagonal is largest with the farthest point on each side.
            const Vector3 diagonal = acrossNormal(candidates[second].point - firstPoint);
            const Vector3 sideways = deepestNormal.cross(diagonal) * (1.0f / diagonal.norm());
            float farthestLeft = tolerance;
            float farthestRight = -tolerance;
            for (std::size_t index = 0; index < candidates.size(); ++index)
            {
                if (!kept(candidates[index]))
                {
                    continue;
                }
                const float side = (candidates[index].point - firstPoint).dot(sideways);
                if (side > farthestLeft)
                {
                    third = index;
                    farthestLeft = side;
                }
                if (side < farthestRight)
                {
                    fourth = index;
                    farthestRight = side;
                }
            }
        }

        // Around the quadrilateral: the two on either side of the diagonal
        // sit between its ends.
        for (const std::size_t index : {first, third, second, fourth})
        {
            if (index != NONE)
            {
                manifold.points[manifold.pointCount] = candidates[index].point;
                manifold.depths[manifold.pointCount] = candidates[index].depth;
                ++manifold.pointCount;
            }
        }
        return manifold;
    }
}
