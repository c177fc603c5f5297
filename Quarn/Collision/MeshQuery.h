#pragma once

#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn
{
    namespace Detail
    {
        class MeshQueryScratch;
        struct MeshQueryAccess;
    }

    /// What queries run with a context have done, as FCL's num_bv_tests and
    /// Box2D's tree statistics tell: for tuning leaf sizes and volume types,
    /// and for seeing why one query costs more than another.
    struct MeshQueryStatistics
    {
        /// Pairs of bounding volumes tested, the test of the tight boxes
        /// around the whole shapes included.
        std::uint64_t volumeTests = 0;
        /// Pairs of leaves whose volumes meet: each brings the pairs of
        /// their triangles to the triangle test.
        std::uint64_t leafPairs = 0;
        /// Pairs of triangles tested for touching; a touching pair whose
        /// points FindMeshContacts then finds counts once.
        std::uint64_t triangleTests = 0;
    };

    /// Scratch memory of mesh queries, owned by the caller and reused from
    /// query to query: the triangles and node volumes placed so far. It
    /// grows with the parts of the shapes the queries meet, a page of
    /// neighbouring triangles or nodes at a time, not with the shapes
    /// themselves: the first query of a large mesh against a small one costs
    /// about what the parts it meets do. Once every page a query meets has
    /// grown, repeating it allocates nothing. One context serves one thread
    /// at a time. It also counts the work of its queries (Statistics).
    class MeshQueryContext
    {
    public:
        /// Holds no memory until its first query or Reserve.
        MeshQueryContext();
        /// A copy starts as a new context: no memory, statistics at zero.
        MeshQueryContext(const MeshQueryContext& other);
        /// Gives this one's memory back and zeroes its statistics, as a copy
        /// starts.
        MeshQueryContext& operator=(const MeshQueryContext& other);
        /// Takes the other's memory and statistics; the other is left as a
        /// new context.
        MeshQueryContext(MeshQueryContext&& other) noexcept;
        /// Takes the other's memory and statistics; the other is left as a
        /// new context.
        MeshQueryContext& operator=(MeshQueryContext&& other) noexcept;
        ~MeshQueryContext();

        /// Gives the memory back; the next query grows it again. The
        /// statistics stay.
        void Release();
        /// Grows every page that a query of shape against other can meet,
        /// so that such queries, and those over smaller shapes, allocate
        /// nothing from then on: for callers whose every frame must not
        /// allocate, at the price of the whole shapes' memory.
        void Reserve(const MeshShape& shape, const MeshShape& other);

        /// The work of every query run with this context since it was made
        /// or ResetStatistics last ran: the counts add up from query to
        /// query. Counting costs a few additions per query.
        [[nodiscard]] const MeshQueryStatistics& Statistics() const { return statistics; }
        /// Sets every count to zero, as before a query to be measured alone.
        void ResetStatistics() { statistics = {}; }

    private:
        /// Made at the first query or Reserve.
        std::unique_ptr<Detail::MeshQueryScratch> scratch;
        MeshQueryStatistics statistics;

        friend struct Detail::MeshQueryAccess;
    };

    /// Two touching triangles, one of each shape, numbered as in the input
    /// of their shapes, and where they meet in world space: the result of
    /// Triangle<Vector3>::TriangleIntersection's point form on the two
    /// placed triangles (a point, a segment's two ends, or a polygon's
    /// vertices in order).
    struct MeshContact
    {
        /// The first shape's triangle, numbered as in its input.
        std::uint32_t triangle = 0;
        /// The other shape's triangle, numbered as in its input.
        std::uint32_t otherTriangle = 0;
        /// How the two meet: a point, a segment or a polygon.
        IntersectionType type = IntersectionType::None;
        /// Valid only during the call that delivers the contact.
        const std::vector<Vector3>* points = nullptr;
        /// Unit, world space, from the first shape's triangle toward the
        /// other's: the direction in which moving the other shape's triangle
        /// parts the two (ComputeTriangleContact of the placed triangles says
        /// how it is chosen). Triangles of one plane, within the tolerance,
        /// give the first triangle's face normal.
        Vector3 normal;
        /// At least 0: how far the other shape's triangle must move along
        /// normal until the two only touch (their penetration depth, world
        /// units); 0 where they touch without overlapping.
        float depth = 0.0f;
    };

    /// Receives the contacts of FindMeshContacts one at a time, as Jolt's
    /// collectors and Box2D's query callbacks do.
    class MeshContactCollector
    {
    public:
        virtual ~MeshContactCollector() = default;
        /// Returns false to end the query after this contact.
        virtual bool AddContact(const MeshContact& contact) = 0;
        /// Asked once before a query: false ends it at once, with no contact
        /// delivered. A collector that can take no more says so here.
        [[nodiscard]] virtual bool WantsContacts() const { return true; }
    };

    /// A contact with its points copied, for collectors that keep them.
    struct StoredMeshContact
    {
        /// @name As in MeshContact
        ///@{

        /// The two triangles, how they meet and where (world space), the
        /// contact normal and the depth.
        std::uint32_t triangle = 0;
        std::uint32_t otherTriangle = 0;
        IntersectionType type = IntersectionType::None;
        std::vector<Vector3> points;
        Vector3 normal;
        float depth = 0.0f;
        ///@}
    };

    /// Keeps the triangle numbers of the first contact a query finds, and
    /// ends the query there.
    class FirstMeshContact final : public MeshContactCollector
    {
    public:
        /// Keeps the pair; always false.
        bool AddContact(const MeshContact& contact) override
        {
            triangle = contact.triangle;
            otherTriangle = contact.otherTriangle;
            return false;
        }

        /// The first shape's triangle, numbered as in its input.
        std::uint32_t triangle = 0;
        /// The other shape's triangle, numbered as in its input.
        std::uint32_t otherTriangle = 0;
    };

    /// Keeps every contact (or the first maxContacts) in the order found.
    class MeshContactList final : public MeshContactCollector
    {
    public:
        /// Keeps at most maxContacts; once it holds that many, it ends the
        /// query. With maxContacts 0, or once full from an earlier query that
        /// was not cleared, it wants no contacts: a query delivers none and
        /// counts 0.
        explicit MeshContactList(std::size_t maxContacts = SIZE_MAX);
        /// Copies the contact; false once maxContacts are kept.
        bool AddContact(const MeshContact& contact) override;
        /// Whether it holds fewer than maxContacts.
        [[nodiscard]] bool WantsContacts() const override { return contacts.size() < maxContacts; }
        /// The contacts kept, in the order found.
        [[nodiscard]] const std::vector<StoredMeshContact>& Contacts() const { return contacts; }
        /// Forgets the contacts, keeping the storage for the next query.
        void Clear() { contacts.clear(); }

    private:
        std::size_t maxContacts;
        std::vector<StoredMeshContact> contacts;
    };

    /// Do the two placed shapes touch? Placements map model space to world
    /// space; any affine map is accepted, and rigid motions with a uniform
    /// scale (every Moveable with equal scale components) take the fast
    /// path. Two triangles touch exactly when
    /// Triangle<Vector3>::TriangleIntersection says so for the triangles
    /// placed in the world by Transformation::MultVertex of their corners,
    /// tolerance included: an absolute 0.0001 in world units, whatever the
    /// shapes' size (Quarn/Geometry/GeometricTolerance.h says how to work at
    /// another scale). Stops at the first touching pair. A placement with a
    /// NaN or infinite element touches nothing.
    [[nodiscard]] bool MeshesTouch(const MeshShape& shape, const Transformation& placement, const MeshShape& other,
                                   const Transformation& otherPlacement, MeshQueryContext& context);
    /// The same, placed by the Moveables' model transformations.
    [[nodiscard]] bool MeshesTouch(const MeshShape& shape, const Moveable& placement, const MeshShape& other,
                                   const Moveable& otherPlacement, MeshQueryContext& context);

    /// Hands every touching triangle pair (touching as for MeshesTouch) to
    /// collector, each pair once, until the collector returns false.
    /// Returns the number of contacts delivered, which for a MeshContactList
    /// is the number it kept. A collector that wants no contacts
    /// (MeshContactCollector::WantsContacts) ends the query before it starts,
    /// with 0.
    std::size_t FindMeshContacts(const MeshShape& shape, const Transformation& placement, const MeshShape& other,
                                 const Transformation& otherPlacement, MeshQueryContext& context,
                                 MeshContactCollector& collector);
    /// The same, placed by the Moveables' model transformations.
    std::size_t FindMeshContacts(const MeshShape& shape, const Moveable& placement, const MeshShape& other,
                                 const Moveable& otherPlacement, MeshQueryContext& context,
                                 MeshContactCollector& collector);
}
