#pragma once

#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Quarn
{
    /// The contact of two meshes in the form a response takes: one normal,
    /// the deepest depth and up to four points that span the touching region.
    struct ContactManifold
    {
        /// At most this many points span a manifold.
        static constexpr std::size_t MAX_POINTS = 4;

        /// Unit, world space, from the first shape toward the second: the
        /// normal of the deepest contact. The zero vector when nothing
        /// touches.
        Vector3 normal;
        /// The deepest contact's depth along normal (world units, at least
        /// 0).
        float depth = 0.0f;
        /// How many of points and depths hold values: 0 when nothing
        /// touches, else 1 to MAX_POINTS.
        std::size_t pointCount = 0;
        /// World-space contact points, each one of the delivered contacts'
        /// points, in order around the quadrilateral they span.
        std::array<Vector3, MAX_POINTS> points{};
        /// The depth of the contact each point came from.
        std::array<float, MAX_POINTS> depths{};
    };

    /// Reduces every touching triangle pair of two meshes to one
    /// ContactManifold, the way Jolt prunes a manifold to four points:
    /// - the normal is the deepest contact's (the first delivered among
    ///   equally deep ones), not an average, which could point where no
    ///   contact does;
    /// - only the points of contacts whose normal lies within normalAngle of
    ///   it are kept;
    /// - of those, seen along the normal: among the points within
    ///   FLOAT_BASE_TOLERANCE (a length) of the greatest depth, the one
    ///   farthest from the middle of all kept points (a corner of the deepest
    ///   region); the point farthest from it; then the two on either side of
    ///   the line through both that lie farthest from it, which together
    ///   span the largest quadrilateral with that diagonal. A point nearer
    ///   than FLOAT_BASE_TOLERANCE to the first, or to the line through the
    ///   first two, is left out, so a manifold has fewer points where the
    ///   contact is a point or a segment. Among equals, the first delivered
    ///   wins.
    /// The result depends only on the sequence of contacts delivered (and
    /// FindMeshContacts delivers them in an order fixed by the shapes and
    /// placements). After the first query, a query with no more contact
    /// points than any before allocates nothing.
    class ContactManifoldCollector final : public MeshContactCollector
    {
    public:
        /// 5 degrees, in radians.
        static constexpr float DEFAULT_NORMAL_ANGLE = 0.0872664626f;

        /// normalAngle in radians, from 0 to pi.
        explicit ContactManifoldCollector(float normalAngle = DEFAULT_NORMAL_ANGLE);

        /// Keeps the contact's points with its normal and depth; always true.
        bool AddContact(const MeshContact& contact) override;
        /// The manifold of the contacts delivered since construction or the
        /// last Clear. Allocates nothing.
        [[nodiscard]] ContactManifold Manifold() const;
        /// The number of contacts delivered since construction or the last
        /// Clear.
        [[nodiscard]] std::size_t ContactCount() const { return contactCount; }
        /// Forgets the contacts, keeping the storage for the next query.
        void Clear();

    private:
        struct CandidatePoint
        {
            Vector3 point;
            Vector3 normal;
            float depth = 0.0f;
        };

        float cosineOfNormalAngle;
        std::vector<CandidatePoint> candidates;
        std::size_t contactCount = 0;
        // The first of the deepest contacts: its normal and depth.
        Vector3 deepestNormal;
        float deepestDepth = 0.0f;
    };
}
