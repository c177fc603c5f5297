// The demo's narrow phase, GetCollidableMeshIntersection, on the mesh cases:
// two collidable meshes built once from a case's triangles, placed at each
// pose by their own placement (inside the timing), answering with the first
// touching pair of world-space triangles.

#include "DemoNarrowPhase.h"

#include "Examples/CollidableMesh.h"

#include "Quarn/Rendering/MeshUtility.h"

#include <cstddef>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;
    using Examples::CollidableMesh;

    // One position per corner, as the peers take the triangles.
    CollidableMesh SolidOf(const TriangleList& triangles)
    {
        // Each triangle gets three positions of its own, with no shared vertices, matching what
        // the peers take. Face k uses positions 3k, 3k+1 and 3k+2, so triangle 2 uses 6, 7 and 8.
        Mesh mesh;
        std::vector<Vector3> corners;
        corners.reserve(3 * triangles.size());
        for (const Triangle<Vector3>& triangle : triangles)
        {
            corners.insert(corners.end(), {triangle[0], triangle[1], triangle[2]});
        }
        mesh.AddPositions(corners);
        for (unsigned long first = 0; first < corners.size(); first += 3)
        {
            MeshUtility::AddFaceToMesh(mesh, first, first + 1, first + 2);
        }
        // Edges are rebuilt after all faces are added and before the mesh is handed to the
        // collidable, whose hierarchy is then built over the finished mesh.
        mesh.RebuildEdges();
        CollidableMesh solid;
        solid.GrabMesh(mesh);
        solid.CreateBoundingVolumeHierarchy();
        return solid;
    }

    // The three parts that CollidableMesh::Reset takes to place a solid.
    struct Placement
    {
        Vector3 translation;
        Transformation rotation;
        Vector3 scale;
    };

    // Unlike ToTransformation, the scale is kept out of the rotation and the translation is zero.
    // Reset receives the unscaled rotation, with scale and translation passed separately, and
    // composes them itself.
    Placement PlacementOf(const RigidPlacement& rigid)
    {
        const std::array<Vector3, 3>& c = rigid.rotationColumns;
        return {rigid.translation,
                Transformation(c[0].x, c[1].x, c[2].x, 0.0f, c[0].y, c[1].y, c[2].y, 0.0f, c[0].z, c[1].z, c[2].z,
                               0.0f, 0.0f, 0.0f, 0.0f, 1.0f),
                Vector3(rigid.scale, rigid.scale, rigid.scale)};
    }

    void TimeDemoNarrowPhase(benchmark::State& state, const MeshCase& meshCase)
    {
        CollidableMesh solid = SolidOf(meshCase.triangles);
        CollidableMesh other = SolidOf(meshCase.otherTriangles);
        std::vector<std::pair<Placement, Placement>> placements;
        for (const PosedPair& pose : meshCase.poses)
        {
            placements.emplace_back(PlacementOf(pose.rigid), PlacementOf(pose.otherRigid));
        }
        // Before any timing, every pose is placed and compared with the case's rigid placements.
        // The first mismatch skips the whole benchmark, so the timed poses are the ones the peers
        // see.
        for (std::size_t pose = 0; pose < placements.size(); ++pose)
        {
            const auto& [first, second] = placements[pose];
            solid.Reset(first.translation, first.rotation, first.scale);
            other.Reset(second.translation, second.rotation, second.scale);
            if (!SamePlacement(meshCase.triangles, solid.CurrentModelTransformation(), meshCase.poses[pose].rigid) ||
                !SamePlacement(meshCase.otherTriangles, other.CurrentModelTransformation(),
                               meshCase.poses[pose].otherRigid))
            {
                state.SkipWithError("a solid is not placed where the case puts it");
                return;
            }
        }
        // The reservation is made once, outside the timed loop.
        solid.ReserveQueriesAgainst(other);
        Triangle<Vector3> mine;
        Triangle<Vector3> theirs;
        // The Reset calls sit inside run, so placing the solids is timed along with the query. A
        // pose yields 1 when a touching triangle pair is found, which lets the touching poses be
        // counted.
        const auto run = [&](const std::size_t pose) -> std::size_t {
            const auto& [first, second] = placements[pose];
            solid.Reset(first.translation, first.rotation, first.scale);
            other.Reset(second.translation, second.rotation, second.scale);
            return solid.GetCollidableMeshIntersection(other, mine, theirs) ? 1 : 0;
        };
        TimeMeshPoses(state, meshCase, MeshQuery::Boolean, run, run);
    }

    // The initializer runs during static initialization and registers the timing before the
    // benchmarks start.
    const bool registered = [] {
        RegisterDemoNarrowPhase("Quarn-demo", TimeDemoNarrowPhase);
        return true;
    }();
}
