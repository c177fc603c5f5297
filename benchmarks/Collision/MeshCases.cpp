/*
 * Builds and caches the mesh cases that the mesh and impact benchmarks share. For each demo solid
 * there are three cases of the solid against itself: close miss, near miss and colliding, with
 * seeded poses found by bisection. Two further cases, env-rob and gears, are read from real mesh
 * files. MeshCaseNames lists the names, and CachedMeshCase builds a case on first request and
 * keeps it in a static map. RegisterMeshBenchmarks adds a boolean and an all-contacts benchmark
 * per case for one library. Each built case checks that every pose's transformation agrees with
 * its rigid placement and is marked missing otherwise.
 */
#include "benchmarks/Collision/MeshCases.h"

#include "Quarn/Math/Float.h"
#include "Quarn/Math/Moveable.h"

#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/MeshFiles.h"
#include "tests/Support/SeededPlacements.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <utility>

namespace Quarn::Benchmarks
{
    namespace
    {
        // Each demo kind and env-rob get this many poses; gears takes as many as its frame file
        // holds.
        constexpr std::size_t POSES_PER_CASE = 64;
        // Demo solids are placed at this uniform scale, which also enters the reach in
        // MakeDemoPoses.
        constexpr float DEMO_SCALE = 10.0f;

        // The demo shapes' cases, each shape's name followed by one of these.
        const char* const CLOSE_MISS = "-NearMiss-Gap0to1%";
        // Suffixes are appended to a solid's name both in MeshCaseNames and in DemoCase's
        // matching, so the two stay in step through these constants.
        const char* const NEAR_MISS = "-NearMiss-Gap1%";
        const char* const COLLIDING = "-Colliding";
        // These two names select the real-mesh cases in MakeMeshCase instead of demo cases.
        const char* const ENV_ROB = "env-rob";
        const char* const GEARS = "gears";

        struct Box
        {
            Vector3 lower;
            Vector3 upper;
        };

        // Starts from the first corner, widens with the other two, then pads every side by margin;
        // a margin of 0 gives the exact axis-aligned bounds.
        Box BoxOf(const Triangle<Vector3>& triangle, const float margin)
        {
            Box box{triangle[0], triangle[0]};
            for (std::size_t corner = 1; corner < 3; ++corner)
            {
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    box.lower[axis] = std::min(box.lower[axis], triangle[corner][axis]);
                    box.upper[axis] = std::max(box.upper[axis], triangle[corner][axis]);
                }
            }
            const Vector3 slack(margin, margin, margin);
            return {box.lower - slack, box.upper + slack};
        }

        // Intervals are closed on every axis, so boxes that only share a face or edge count as
        // overlapping.
        bool Overlap(const Box& box, const Box& other)
        {
            return box.lower.x <= other.upper.x && other.lower.x <= box.upper.x && box.lower.y <= other.upper.y &&
                   other.lower.y <= box.upper.y && box.lower.z <= other.upper.z && other.lower.z <= box.upper.z;
        }

        /// Whether any triangle of one placed mesh touches any of the other,
        /// by TriangleIntersection on every pair whose bounding boxes,
        /// widened by far more than the test's tolerance, overlap.
        bool PlacedMeshesTouch(const TriangleList& triangles, const Transformation& placement,
                               const TriangleList& otherTriangles, const Transformation& otherPlacement)
        {
            // Both meshes are placed in world coordinates once, and the other mesh's boxes are
            // built once ahead of the all-pairs loop rather than per pair.
            const TriangleList world = Testing::Placed(triangles, placement);
            const TriangleList otherWorld = Testing::Placed(otherTriangles, otherPlacement);
            const float margin = 0.001f;
            std::vector<Box> otherBoxes;
            otherBoxes.reserve(otherWorld.size());
            for (const Triangle<Vector3>& triangle : otherWorld)
            {
                otherBoxes.push_back(BoxOf(triangle, margin));
            }
            for (const Triangle<Vector3>& triangle : world)
            {
                const Box box = BoxOf(triangle, margin);
                for (std::size_t j = 0; j < otherWorld.size(); ++j)
                {
                    // The box test runs first, so TriangleIntersection only sees pairs within the
                    // margin on every axis; the first touching pair ends the search.
                    if (Overlap(box, otherBoxes[j]) && triangle.TriangleIntersection(otherWorld[j]))
                    {
                        return true;
                    }
                }
            }
            return false;
        }

        /// A direction drawn uniformly from the unit sphere.
        Vector3 UniformDirection(std::mt19937& engine)
        {
            // Uniform height in [-1, 1] with a uniform angle gives points spread uniformly over
            // the sphere; the max guards against 1 - z·z rounding below zero.
            std::uniform_real_distribution<float> height(-1.0f, 1.0f);
            std::uniform_real_distribution<float> turn(0.0f, 2.0f * PI);
            const float z = height(engine);
            const float angle = turn(engine);
            const float radius = std::sqrt(std::max(0.0f, 1.0f - z * z));
            return Vector3(radius * std::cos(angle), radius * std::sin(angle), z);
        }

        Transformation RotationMatrix(const std::array<Vector3, 3>& columns)
        {
            // Unit scale and zero translation leave only the rotation, which Moveable::Reset takes
            // apart from centre and scale.
            return ToTransformation(RigidPlacement{1.0f, columns, Vector3()});
        }

        // Both transformations and both rigid placements come from the same Moveables, which
        // MakeMeshCase later compares with SamePlacement.
        PosedPair PoseOf(const Moveable& placement, const Moveable& otherPlacement)
        {
            return {placement.CurrentModelTransformation(), otherPlacement.CurrentModelTransformation(),
                    ToRigid(placement), ToRigid(otherPlacement)};
        }

        PosedPair PoseOf(const RigidPlacement& rigid, const RigidPlacement& otherRigid)
        {
            return {ToTransformation(rigid), ToTransformation(otherRigid), rigid, otherRigid};
        }

        // The largest distance of any corner from the model origin; MakeDemoPoses doubles it and
        // applies DEMO_SCALE.
        float BoundingRadius(const TriangleList& triangles)
        {
            float radius = 0.0f;
            for (const Triangle<Vector3>& triangle : triangles)
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    radius = std::max(radius, triangle[corner].norm());
                }
            }
            return radius;
        }

        /// Both solids' placements at each seeded pose of a demo shape
        /// against itself: apart by less than 1% of the reach, apart by just
        /// over 1% of it, and just past first contact.
        struct DemoPoses
        {
            std::vector<PosedPair> closeMiss;
            std::vector<PosedPair> nearMiss;
            std::vector<PosedPair> colliding;
        };

        // Each pose turns both solids by uniform random rotations and puts
        // the second on a uniform random direction from the first. Along
        // that direction the solids' surfaces touch up to a first-contact
        // distance and not beyond (convex solids of one size, neither inside
        // the other); bisection between a touching and a clear distance
        // finds it to within 0.1% of the sum of the bounding radii (the
        // reach). Colliding lies 0.1% of the reach inside the touching end
        // of that bracket, so that the solids overlap by more than any
        // library's tolerance; near miss 1% of the reach beyond its clear
        // end, and close miss a uniform random share of 0.9% of the reach
        // beyond it, so that the gap lies between 0 and 1% of the reach:
        // a near miss is timed both well inside and just beyond 1%. The
        // shares come from an engine of their own, so the other poses stay
        // those of the seed alone.
        DemoPoses MakeDemoPoses(const TriangleList& triangles, const unsigned seed)
        {
            std::mt19937 engine(seed);
            std::mt19937 shareEngine(seed + 500u);
            std::uniform_real_distribution<float> share(0.0f, 1.0f);
            // A solid of bounding radius 1 gives a reach of 20, so bisection stops within 0.02 and
            // the colliding pose lies 0.02 inside the touching end.
            const float reach = 2.0f * DEMO_SCALE * BoundingRadius(triangles);
            const Vector3 centre(10.0f, -20.0f, 30.0f);
            const Vector3 scale(DEMO_SCALE, DEMO_SCALE, DEMO_SCALE);
            DemoPoses poses;
            // Each accepted attempt pushes to all three lists together, so colliding's size counts
            // for all; rejected attempts draw fresh rotations and a fresh direction.
            while (poses.colliding.size() < POSES_PER_CASE)
            {
                const std::array<Vector3, 3> rotation = Testing::UniformRotation(engine);
                const std::array<Vector3, 3> otherRotation = Testing::UniformRotation(engine);
                const Vector3 direction = UniformDirection(engine);
                Moveable placement;
                placement.Reset(centre, RotationMatrix(rotation), scale);
                const auto otherAt = [&](const float distance) {
                    Moveable otherPlacement;
                    otherPlacement.Reset(centre + direction * distance, RotationMatrix(otherRotation), scale);
                    return otherPlacement;
                };
                const auto touchAt = [&](const float distance) {
                    return PlacedMeshesTouch(triangles, placement.CurrentModelTransformation(), triangles,
                                             otherAt(distance).CurrentModelTransformation());
                };
                // Clear starts beyond the reach, where centres that far apart cannot touch, so the
                // bracket holds even when the first probe already touches.
                float clear = reach * 1.01f;
                std::optional<float> touching;
                // Probes step down from 0.9 reach by 0.1 reach, and each miss tightens clear. With
                // reach 20, probes run 18, 16, 14, …; if 12 is the first to touch, the bracket is
                // [12, 14].
                for (float distance = 0.9f * reach; distance >= 0.0f && !touching; distance -= 0.1f * reach)
                {
                    if (touchAt(distance))
                    {
                        touching = distance;
                    }
                    else
                    {
                        clear = distance;
                    }
                }
                // Without any touching probe there is no bracket, and the attempt is dropped.
                if (!touching)
                {
                    continue;
                }
                // A bracket of 0.1 reach needs seven halvings to fall within 0.001 reach (0.1/128
                // ≈ 0.00078).
                while (clear - *touching > 0.001f * reach)
                {
                    const float middle = 0.5f * (clear + *touching);
                    if (touchAt(middle))
                    {
                        touching = middle;
                    }
                    else
                    {
                        clear = middle;
                    }
                }
                // Close miss lies up to 0.009 reach beyond clear. Clear is within 0.001 reach of
                // first contact, so the gap stays under 1%, while near miss sits at 1% beyond
                // clear.
                const float closeMiss = clear + share(shareEngine) * 0.009f * reach;
                const float nearMiss = clear + 0.01f * reach;
                const float colliding = *touching - 0.001f * reach;
                // Each chosen distance is tested for the expected outcome, and an attempt failing
                // any test is dropped so the three lists stay aligned.
                if (touchAt(closeMiss) || touchAt(nearMiss) || !touchAt(colliding))
                {
                    continue;
                }
                // All three poses share the first solid's placement and differ only in the second
                // solid's distance along the direction.
                poses.colliding.push_back(PoseOf(placement, otherAt(colliding)));
                poses.nearMiss.push_back(PoseOf(placement, otherAt(nearMiss)));
                poses.closeMiss.push_back(PoseOf(placement, otherAt(closeMiss)));
            }
            return poses;
        }

        MeshCase DemoCase(const std::string& name)
        {
            // A static cache keyed by shape name lets a shape's three cases share one
            // MakeDemoPoses run and the same poses.
            static std::map<std::string, DemoPoses> posesByShape;
            const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
            for (std::size_t shape = 0; shape < solids.size(); ++shape)
            {
                const Testing::NamedSolid& solid = solids[shape];
                // Pointers to members let one loop pick the pose list that matches the requested
                // suffix.
                const std::array<std::pair<const char*, std::vector<PosedPair> DemoPoses::*>, 3> kinds = {
                    {{CLOSE_MISS, &DemoPoses::closeMiss},
                     {NEAR_MISS, &DemoPoses::nearMiss},
                     {COLLIDING, &DemoPoses::colliding}}};
                for (const auto& [suffix, posesOfKind] : kinds)
                {
                    if (name != solid.name + suffix)
                    {
                        continue;
                    }
                    auto found = posesByShape.find(solid.name);
                    if (found == posesByShape.end())
                    {
                        // The seed follows the shape's index in DemoSolids, so reordering the
                        // solids changes their poses.
                        const unsigned seed = 2000u + static_cast<unsigned>(shape);
                        found = posesByShape.emplace(solid.name, MakeDemoPoses(solid.triangles, seed)).first;
                    }
                    // Both meshes are the same solid's triangles, placed by each pose.
                    return {name, solid.triangles, solid.triangles, found->second.*posesOfKind, ""};
                }
            }
            // An unknown name yields an empty case marked missing, which the benchmarks skip with
            // this message.
            return {name, {}, {}, {}, "no such case"};
        }

        // rob at random rigid poses against env where it lies, as FCL's own
        // test places them: uniform rotations, translations uniform inside
        // env's bounding box.
        MeshCase EnvRobCase(const std::string& directory)
        {
            const TriangleList env = Testing::TrianglesOf(Testing::ReadObjFile(directory + "/env.obj"));
            const TriangleList rob = Testing::TrianglesOf(Testing::ReadObjFile(directory + "/rob.obj"));
            // Env's bounding box is grown triangle by triangle with zero margin, starting from a
            // corner of its first triangle.
            Box extent{env.front()[0], env.front()[0]};
            for (const Triangle<Vector3>& triangle : env)
            {
                const Box box = BoxOf(triangle, 0.0f);
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    extent.lower[axis] = std::min(extent.lower[axis], box.lower[axis]);
                    extent.upper[axis] = std::max(extent.upper[axis], box.upper[axis]);
                }
            }
            std::mt19937 engine(3000u);
            // Env stays at identity with unit scale while rob, the case's first mesh, moves.
            const RigidPlacement fixed{1.0f, {Vector3::XAxis(), Vector3::YAxis(), Vector3::ZAxis()}, Vector3()};
            std::uniform_real_distribution<float> x(extent.lower.x, extent.upper.x);
            std::uniform_real_distribution<float> y(extent.lower.y, extent.upper.y);
            std::uniform_real_distribution<float> z(extent.lower.z, extent.upper.z);
            std::vector<PosedPair> poses;
            for (std::size_t pose = 0; pose < POSES_PER_CASE; ++pose)
            {
                const std::array<Vector3, 3> rotation = Testing::UniformRotation(engine);
                // Separate statements fix the draw order x, y, z, since the evaluation order of
                // constructor arguments is unspecified.
                const float translationX = x(engine);
                const float translationY = y(engine);
                const float translationZ = z(engine);
                const Vector3 translation(translationX, translationY, translationZ);
                poses.push_back(PoseOf(RigidPlacement{1.0f, rotation, translation}, fixed));
            }
            return {ENV_ROB, rob, env, poses, ""};
        }

        RigidPlacement RigidOf(const Testing::RigidFrame& frame)
        {
            // RigidFrame holds rotation rows and RigidPlacement holds columns, so this transposes:
            // the first column is each row's x.
            const std::array<Vector3, 3>& rows = frame.rotationRows;
            return {1.0f,
                    {Vector3(rows[0].x, rows[1].x, rows[2].x), Vector3(rows[0].y, rows[1].y, rows[2].y),
                     Vector3(rows[0].z, rows[1].z, rows[2].z)},
                    frame.position};
        }

        MeshCase GearsCase(const std::string& directory)
        {
            const TriangleList first = Testing::TrianglesOf(Testing::ReadObjFile(directory + "/gear_a.obj"));
            const TriangleList second = Testing::TrianglesOf(Testing::ReadObjFile(directory + "/gear_b.obj"));
            std::vector<PosedPair> poses;
            // One pose per frame in the file, so the gears case's pose count follows the file.
            for (const Testing::PairFrame& frame : Testing::ReadPairFramesFile(directory + "/gear_frames.txt"))
            {
                poses.push_back({frame.first.ToTransformation(), frame.second.ToTransformation(),
                                 RigidOf(frame.first), RigidOf(frame.second)});
            }
            return {GEARS, first, second, poses, ""};
        }

        MeshCase MakeMeshCase(const std::string& name)
        {
            MeshCase meshCase;
            // Real-mesh cases need the mesh directory. Without it the case keeps only its name and
            // the missing message, and the benchmarks skip it.
            if (name == ENV_ROB || name == GEARS)
            {
                const std::optional<std::string> directory = Testing::RealMeshDirectory();
                if (!directory)
                {
                    meshCase.name = name;
                    meshCase.missing = Testing::MissingRealMeshesMessage();
                    return meshCase;
                }
                meshCase = name == ENV_ROB ? EnvRobCase(*directory) : GearsCase(*directory);
            }
            else
            {
                meshCase = DemoCase(name);
            }
            // Any pose whose transformation and rigid placement disagree marks the whole case
            // missing; later poses only set the same message again.
            for (const PosedPair& pose : meshCase.poses)
            {
                if (!SamePlacement(meshCase.triangles, pose.placement, pose.rigid) ||
                    !SamePlacement(meshCase.otherTriangles, pose.otherPlacement, pose.otherRigid))
                {
                    meshCase.missing = "a rigid placement differs from Quarn's";
                }
            }
            return meshCase;
        }
    }

    // The order is three names per demo solid, then env-rob and gears, and registration follows
    // it.
    std::vector<std::string> MeshCaseNames()
    {
        std::vector<std::string> names;
        for (const Testing::NamedSolid& solid : Testing::DemoSolids())
        {
            names.push_back(solid.name + CLOSE_MISS);
            names.push_back(solid.name + NEAR_MISS);
            names.push_back(solid.name + COLLIDING);
        }
        names.emplace_back(ENV_ROB);
        names.emplace_back(GEARS);
        return names;
    }

    const MeshCase& CachedMeshCase(const std::string& name)
    {
        // Each case is built once on first use. The returned reference stays valid because
        // std::map nodes do not move when others are inserted.
        static std::map<std::string, MeshCase> cases;
        auto found = cases.find(name);
        if (found == cases.end())
        {
            found = cases.emplace(name, MakeMeshCase(name)).first;
        }
        return found->second;
    }

    void RegisterMeshBenchmarks(const std::string& library, const MeshTiming& timing)
    {
        // Each case name gets two workloads, which share the one cached case.
        for (const MeshQuery query : {MeshQuery::Boolean, MeshQuery::AllContacts})
        {
            const std::string workload = query == MeshQuery::Boolean ? "MeshMesh" : "MeshContacts";
            for (const std::string& name : MeshCaseNames())
            {
                AddToRounds(
                    workload, name, library,
                    [name, query, timing](benchmark::State& state) {
                        const MeshCase& meshCase = CachedMeshCase(name);
                        // A missing case skips the benchmark with its reason instead of being
                        // timed.
                        if (!meshCase.missing.empty())
                        {
                            state.SkipWithError(meshCase.missing.c_str());
                            return;
                        }
                        timing(state, meshCase, query);
                    },
                    [](benchmark::internal::Benchmark& settings) { settings.Unit(benchmark::kMicrosecond); });
            }
        }
    }
}
