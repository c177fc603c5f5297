#pragma once

#include "Quarn/Collision/Detail/MeshTree.h"
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/Detail/TrianglePair.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn::Detail
{
    /// A value per index of a triangle or a node, each filled at most once
    /// per query. The slots come in pages of SLOTS_PER_PAGE neighbouring
    /// indices, made when a query first files one of their indices, so a
    /// query over a few parts of a large shape makes a few pages; only the
    /// list of pages follows the shape's size (one pointer per page). A slot
    /// belongs to the current query when it carries the query's stamp, so
    /// starting a query clears nothing.
    template <typename Value>
    class SparseSlots
    {
    public:
        /// Neighbouring indices per page: the triangles of a few leaves, the
        /// nodes of a small subtree.
        static constexpr std::size_t SLOTS_PER_PAGE = 64;

        /// Starts query number queryStamp over indices below indexCount:
        /// every earlier slot is out of date.
        void Start(const std::size_t indexCount, const std::uint32_t queryStamp)
        {
            const std::size_t pageCount = PageCount(indexCount);
            if (pages.size() < pageCount)
            {
                pages.resize(pageCount);
            }
            // The stamps wrapped around: forget every earlier slot.
            if (queryStamp < stamp)
            {
                for (const std::unique_ptr<Page>& page : pages)
                {
                    if (page != nullptr)
                    {
                        page->stamps.fill(0);
                    }
                }
            }
            stamp = queryStamp;
        }

        /// Makes every page of the indices below indexCount.
        void Reserve(const std::size_t indexCount)
        {
            const std::size_t pageCount = PageCount(indexCount);
            if (pages.size() < pageCount)
            {
                pages.resize(pageCount);
            }
            for (std::size_t index = 0; index < pageCount; ++index)
            {
                if (pages[index] == nullptr)
                {
                    pages[index] = std::make_unique<Page>();
                }
            }
        }

        /// The slot of index; fresh says it was not filled yet in this query.
        /// It stays where it is while the scratch lives.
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

    private:
        struct Page
        {
            /// 0 for a slot never filled: no query has stamp 0.
            std::array<std::uint32_t, SLOTS_PER_PAGE> stamps{};
            std::array<Value, SLOTS_PER_PAGE> values;
        };

        static std::size_t PageCount(const std::size_t indexCount)
        {
            return (indexCount + SLOTS_PER_PAGE - 1) / SLOTS_PER_PAGE;
        }

        std::vector<std::unique_ptr<Page>> pages;
        std::uint32_t stamp = 0;
    };

    /// The world triangles of one side, each placed at most once per query.
    class PlacedTriangles
    {
    public:
        /// Starts query number stamp over a shape of triangleCount
        /// triangles: every earlier placement is out of date.
        void Start(const std::size_t triangleCount, const std::uint32_t stamp)
        {
            triangles.Start(triangleCount, stamp);
        }

        /// The triangle at leaf-order position position, placed by placement
        /// on first use in this query.
        [[nodiscard]] const Triangle<Vector3>& Get(const MeshShape& shape, const std::size_t position,
                                                   const Transformation& placement)
        {
            bool fresh = false;
            Triangle<Vector3>& triangle = triangles.Slot(position, fresh);
            if (fresh)
            {
                const std::array<Vector3, 3>& corners = MeshShapeAccess::LeafOrderCorners(shape, position);
                triangle = Triangle<Vector3>(placement.MultVertex(corners[0]), placement.MultVertex(corners[1]),
                                             placement.MultVertex(corners[2]));
            }
            return triangle;
        }

        /// Makes the slots of triangleCount triangles.
        void Reserve(const std::size_t triangleCount) { triangles.Reserve(triangleCount); }

    private:
        SparseSlots<Triangle<Vector3>> triangles;
    };

    /// A node of the other shape placed in the first shape's model space.
    struct PlacedVolume
    {
        /// The node's sphere or box centre.
        Vector3 centre;
        /// The node's box axes, turned (unit, orthogonal).
        std::array<Vector3, 3> axes;
    };

    /// The memory of a MeshQueryContext: the two sides' placed triangles,
    /// the other shape's node volumes seen from the first shape, and the
    /// points of one contact.
    class MeshQueryScratch
    {
    public:
        /// Starts one query over shapes of these triangle counts, the second
        /// with otherNodeCount nodes.
        void Start(const std::size_t triangleCount, const std::size_t otherTriangleCount,
                   const std::size_t otherNodeCount)
        {
            ++queryStamp;
            if (queryStamp == 0)
            {
                queryStamp = 1;
            }
            sides[0].Start(triangleCount, queryStamp);
            sides[1].Start(otherTriangleCount, queryStamp);
            otherVolumes.Start(otherNodeCount, queryStamp);
        }

        /// Makes every slot a query of shape against other can meet.
        void Reserve(const MeshShape& shape, const MeshShape& other)
        {
            sides[0].Reserve(shape.TriangleCount());
            sides[1].Reserve(other.TriangleCount());
            otherVolumes.Reserve(MeshShapeAccess::Nodes(other).size());
            contactPoints.reserve(TOUCHING_PART_CAPACITY);
        }

        /// The placed triangles of the first (0) or the second (1) shape.
        PlacedTriangles sides[2];
        /// The second shape's placed node volumes, by node index.
        SparseSlots<PlacedVolume> otherVolumes;
        /// Receives the points of one contact.
        std::vector<Vector3> contactPoints;

    private:
        std::uint32_t queryStamp = 0;
    };

    /// The queries' way into a context.
    struct MeshQueryAccess
    {
        /// The context's memory, made on first use.
        [[nodiscard]] static MeshQueryScratch& Scratch(MeshQueryContext& context)
        {
            if (context.scratch == nullptr)
            {
                context.scratch = std::make_unique<MeshQueryScratch>();
            }
            return *context.scratch;
        }

        /// Adds one query's counts to the context's.
        static void Count(MeshQueryContext& context, const MeshQueryStatistics& counts)
        {
            context.statistics.volumeTests += counts.volumeTests;
            context.statistics.leafPairs += counts.leafPairs;
            context.statistics.triangleTests += counts.triangleTests;
        }
    };
}
