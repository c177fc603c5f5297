#pragma once

#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/IntersectionType.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn
{
    /// Scratch memory of mesh queries, owned by the caller and reused from
    /// query to query: the triangles and node volumes placed so far. It
    /// grows with the parts of the shapes the queries meet, a page of
    /// neighbouring triangles or nodes at a time, not with the shapes
    /// themselves: the first query of a large mesh against a small one costs
    /// about what the parts it meets do. Once every page a query meets has
    /// grown, repeating it allocates nothing. One context serves one thread
    /// at a time.
    class MeshQueryContext
    {
    public:
        MeshQueryContext() = default;

        /// Gives the memory back; the next query grows it again.
        void Release();
        /// Grows every page that a query of shape against other can meet,
        /// so that such queries, and those over smaller shapes, allocate
        /// nothing from then on: for callers whose every frame must not
        /// allocate, at the price of the whole shapes' memory.
        void Reserve(const MeshShape& shape, const MeshShape& other);

        /// Internal to the queries: a value per index of a triangle or a
        /// node, each filled at most once per query. The slots come in pages
        /// of SLOTS_PER_PAGE neighbouring indices, made when a query first files
        /// one of their indices, so a query over a few parts of a large shape
        /// makes a few pages; only the list of pages follows the shape's size
        /// (one pointer per page). A slot belongs to the current query when
        /// it carries the query's stamp, so starting a query clears nothing.
        template <typename Value>
        class SparseSlots
        {
        public:
            /// Neighbouring indices per page: the triangles of a few leaves,
            /// the nodes of a small subtree.
            static constexpr std::size_t SLOTS_PER_PAGE = 64;

            SparseSlots() = default;
            /// A copy starts without pages: no slot holds anything a query
            /// reads before it fills it.
            SparseSlots(const SparseSlots&) {}
            /// Gives this one's pages back, as a copy starts without any.
            SparseSlots& operator=(const SparseSlots&)
            {
                Release();
                return *this;
            }
            /// Takes the other's pages.
            SparseSlots(SparseSlots&&) noexcept = default;
            /// Takes the other's pages.
            SparseSlots& operator=(SparseSlots&&) noexcept = default;
            ~SparseSlots() = default;

            /// Starts query number stamp over indices below indexCount:
            /// every earlier slot is out of date.
            void Start(std::size_t indexCount, std::uint32_t stamp);
            /// Makes every page of the indices below indexCount.
            void Reserve(std::size_t indexCount);
            /// The slot of index; fresh says it was not filled yet in this
            /// query. It stays where it is until Release.
            [[nodiscard]] Value& Slot(const std::size_t index, bool& fresh)
            {
                std::unique_ptr<Page>& page = pages[index / SLOTS_PER_PAGE];
                if (page == nullptr)
                {
                    page = std::make_unique<Page>();
                }
                const std::size_t slot = index % SLOTS_PER_PAGE;
                fresh = page->stamps[slot] != stamp;
                page->stamps[slot] = stamp;
                return page->values[slot];
            }
            /// Gives the memory back.
            void Release()
            {
                pages = std::vector<std::unique_ptr<Page>>();
                stamp = 0;
            }

        private:
            struct Page
            {
                /// 0 for a slot never filled: no query has stamp 0.
                std::array<std::uint32_t, SLOTS_PER_PAGE> stamps{};
                std::array<Value, SLOTS_PER_PAGE> values;
            };

            std::vector<std::unique_ptr<Page>> pages;
            std::uint32_t stamp = 0;
        };

        /// Internal to the queries: the world triangle of one side, placed
        /// at most once per query.
        class PlacedTriangles
        {
        public:
            /// Starts query number stamp over a shape of triangleCount
            /// triangles: every earlier placement is out of date.
            void Start(std::size_t triangleCount, std::uint32_t stamp);
            /// The triangle at leaf-order position position, placed by
            /// placement on first use in this query.
            [[nodiscard]] const Triangle<Vector3>& Get(const MeshShape& shape, std::size_t position,
                                                       const Transformation& placement);
            /// Gives the memory back.
            void Release();
            /// Makes the slots of triangleCount triangles.
            void Reserve(std::size_t triangleCount) { triangles.Reserve(triangleCount); }

        private:
            SparseSlots<Triangle<Vector3>> triangles;
        };

        /// Internal to the queries: the other shape's node volumes seen from
        /// the first shape, each placed at most once per query.
        class PlacedVolumes
        {
        public:
            /// A node of the other shape placed in the first shape's model
            /// space.
            struct Volume
            {
                /// The node's sphere or box centre.
                Vector3 centre;
                /// The node's box axes, turned (unit, orthogonal).
                std::array<Vector3, 3> axes;
            };

            /// Starts query number stamp over a shape of nodeCount nodes:
            /// every slot is out of date.
            void Start(std::size_t nodeCount, std::uint32_t stamp) { volumes.Start(nodeCount, stamp); }
            /// The slot of node index; fresh says it was not filled yet in
            /// this query.
            [[nodiscard]] Volume& Slot(const std::size_t index, bool& fresh) { return volumes.Slot(index, fresh); }
            /// Gives the memory back.
            void Release() { volumes.Release(); }
            /// Makes the slots of nodeCount nodes.
            void Reserve(std::size_t nodeCount) { volumes.Reserve(nodeCount); }

        private:
            SparseSlots<Volume> volumes;
        };

        /// Starts one query over shapes of these triangle counts, the second
        /// with otherNodeCount nodes.
        void Start(std::size_t triangleCount, std::size_t otherTriangleCount, std::size_t otherNodeCount);
        /// The placed triangles of the first (0) or the second (1) shape.
        [[nodiscard]] PlacedTriangles& Side(std::size_t which) { return sides[which]; }
        /// The second shape's placed node volumes.
        [[nodiscard]] PlacedVolumes& OtherVolumes() { return otherVolumes; }
        /// Receives the points of one contact.
        [[nodiscard]] std::vector<Vector3>& ContactPoints() { return contactPoints; }

    private:
        PlacedTriangles sides[2];
        PlacedVolumes otherVolumes;
        std::vector<Vector3> contactPoints;
        std::uint32_t queryStamp = 0;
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
