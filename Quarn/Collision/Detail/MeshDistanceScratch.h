#pragma once

// The distance queries' scratch memory, behind MeshDistanceContext: the
// library's own, never installed.

#include "Quarn/Collision/Detail/PlacedVolume.h"
#include "Quarn/Collision/MeshDistance.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn::Detail
{
    /// A pair of nodes, one of each tree, and a lower bound on the distance
    /// of any triangles below them.
    struct PendingPair
    {
        /// A node of the first shape's tree.
        std::uint32_t node = 0;
        /// A node of the other shape's tree.
        std::uint32_t otherNode = 0;
        /// No two triangles below the two nodes are closer than this.
        double lowerBound = 0.0;
        /// For two leaves of one triangle each: whether lowerBound is
        /// already that of the triangles themselves.
        bool refined = false;
    };

    struct MeshDistanceScratch
    {
        /// The pairs still to visit in the search for a touching pair, last
        /// on top.
        std::vector<PendingPair> pending;
        /// The pairs still to visit in the search for the least distance: a
        /// heap, the least lower bound on top.
        std::vector<PendingPair> queue;
        /// The placed node volumes.
        PlacedVolumeCache placedVolumes;
    };

    struct MeshDistanceAccess
    {
        /// The context's scratch, made on first use.
        static MeshDistanceScratch& Scratch(MeshDistanceContext& context)
        {
            if (context.scratch == nullptr)
            {
                context.scratch = std::make_unique<MeshDistanceScratch>();
            }
            return *context.scratch;
        }
    };
}
