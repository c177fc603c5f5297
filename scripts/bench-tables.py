#!/usr/bin/env python3
"""Turns the JSON results of scripts/bench into one table per workload.

Each benchmark is named <workload>/<case>/<library>/round:<r> and ran once
per round, every library of a case one after another (benchmarks/Rounds.h).
A library's time is the median of its CPU times over the rounds. A ratio of
two libraries is the median of their per-round ratios, shown with the range
those took, so that the table says how steady each comparison was. A ratio
is only given where the two do the same work on the same inputs; the
answers column shows what each library answered. The scaling workloads are
also drawn as a log-log plot of time per step against the number of solids,
an SVG file beside the output.

Usage: bench-tables.py RESULTS_DIR OUTPUT_MARKDOWN MACHINE_TEXT NOT_TIMED_NOTE ROUNDS
"""

import html
import json
import math
import statistics
import sys
from pathlib import Path

UNIT_SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def share(value):
    return f"{100.0 * value:.1f}%"


def triangle_answers(entries):
    """Share called intersecting, and pairs answered otherwise than Quarn."""
    # The Triangle objects run the same test as Quarn's row; they are named
    # only if they answer otherwise.
    entries = {
        lib: entry
        for lib, entry in entries.items()
        if lib != "Quarn-Triangle" or int(entry.get("differing", 0)) != 0 or len(entries) == 1
    }
    shares = {lib: share(entry["intersecting"]) for lib, entry in entries.items()}
    differing = {lib: int(entry.get("differing", 0)) for lib, entry in entries.items()}
    if len(set(shares.values())) == 1 and not any(differing.values()):
        return f"all {next(iter(shares.values()))}, the same pairs"
    parts = []
    for lib, value in shares.items():
        note = f" ({differing[lib]} pairs differ from Quarn)" if differing[lib] else ""
        parts.append(f"{lib} {value}{note}")
    return ", ".join(parts)


def grouped(values, suffix=""):
    """'all v' when every library answered v, else the libraries grouped by answer."""
    if len(set(values.values())) == 1:
        return f"all {next(iter(values.values()))}{suffix}"
    groups = {}
    for lib, value in values.items():
        groups.setdefault(value, []).append(lib)
    return "; ".join(f"{', '.join(libs)} {value}" for value, libs in groups.items()) + suffix


def count_answers(counter):
    """Each library's count of counter."""

    def answers(entries):
        return grouped({lib: int(round(entry[counter])) for lib, entry in entries.items() if counter in entry})

    return answers


def mesh_answers(counter, what):
    """Counts over the poses; what says of what, with {poses} for their number."""

    def answers(entries):
        poses = {int(entry["poses"]) for entry in entries.values() if "poses" in entry}
        suffix = what.format(poses=next(iter(poses))) if len(poses) == 1 else ""
        return grouped({lib: int(round(entry[counter])) for lib, entry in entries.items() if counter in entry}, suffix)

    return answers


def checksum_answers(counters):
    """Each library's sums of its answers (counters), to show they agree."""

    def answers(entries):
        values = {}
        for lib, entry in entries.items():
            parts = [f"{name} {entry[name]:.6g}" for name in counters if name in entry]
            values[lib] = ", ".join(parts)
        return grouped(values)

    return answers


def per_frame_answers(counter):
    """Each library's count per frame; a whole step, which counts no contacts, gives the pairs that responded."""

    def answers(entries):
        values = {}
        for lib, entry in entries.items():
            if counter in entry:
                values[lib] = f"{entry[counter]:.3f}"
            elif "responses/step" in entry:
                heap = ""
                if "heap bytes/solid" in entry:
                    heap = f", {entry['heap bytes/solid'] / 1024.0:.1f} KiB of heap per solid"
                values[lib] = f"({entry['responses/step']:.3f} pairs responded{heap})"
        return grouped(values)

    return answers


MESH_LIBRARIES = ["Quarn-OBB", "Quarn-AABB", "Quarn-Sphere", "FCL-OBBRSS", "FCL-OBB", "Bullet-GImpact"]
MESH_RATIOS = [
    ("Quarn-OBB", "FCL-OBBRSS"),
    ("Quarn-AABB", "FCL-OBBRSS"),
    ("Quarn-Sphere", "FCL-OBBRSS"),
    ("Quarn-OBB", "FCL-OBB"),
    ("Quarn-OBB", "Bullet-GImpact"),
]

MESH_CASES_TEXT = (
    "Cases: each demo shape against itself at scale 10, at 64 seeded poses (uniform random "
    "orientations of both, the second solid on a uniform random direction from the first), at three "
    "distances along that direction, the gaps given as shares of the sum of the bounding radii (the "
    "reach): NearMiss-Gap0to1%, apart by a seeded random gap between 0 and 1% of the reach beyond the "
    "first contact; NearMiss-Gap1%, apart by 1% to 1.1% of the reach; and Colliding, just past first "
    "contact (about 0.1% of the reach inside it, so that the solids overlap by more than any library's "
    "tolerance). The real meshes "
    "from FCL's test resources: `rob` against `env` at 64 seeded random rigid poses as FCL's own test "
    "places them (uniform rotations, translations uniform inside env's bounding box), and the pair of "
    "gears at their 51 recorded frames. Every pose or frame is placed exactly the same way for every "
    "library (rigid motions checked to agree with Quarn's placements vertex by vertex). An iteration "
    "runs one query per pose of the case; the times are per query. Quarn: `MeshShape` built once in model "
    "space with the tree of oriented boxes (Quarn-OBB), axis-aligned boxes (Quarn-AABB) or spheres "
    "(Quarn-Sphere) and its other settings at their defaults, queried with a reused "
    "`MeshQueryContext`. FCL: `BVHModel` of `OBBRSS` or `OBB` "
    "over the (scaled) triangles, `fcl::collide`. Bullet: `btGImpactMeshShape`s with zero margins "
    "through their collision algorithm, which has no early exit."
)

WORKLOADS = [
    {
        "stem": "triangle",
        "workload": "TriangleTriangle",
        "title": "Triangle-triangle boolean test",
        "unit": "ns",
        "columns": ["Quarn", "FCL", "Bullet", "Quarn-Triangle"],
        "headers": {"Quarn-Triangle": "Quarn through two `Triangle`s"},
        "ratios": [("Quarn", "FCL"), ("Quarn", "Bullet"), ("Quarn-Triangle", "FCL")],
        "answers": triangle_answers,
        "description": (
            "Time per pair over 1024 seeded pairs per class (unit size, float input; FCL computes in "
            "double). Every library starts from the same six vertices and computes what it needs from "
            "them (normals, planes) inside the timed work. Quarn calls `TrianglesTouch` on the two "
            "triangles' corners, which answers whether the triangles lie within the tolerance (0.0001) "
            "of each other, working in double precision. The column *Quarn through two `Triangle`s* "
            "builds two `Triangle` objects from the same vertices inside the timer, which compute "
            "normals the test does not read, and calls `TriangleIntersection`: the same work and answer "
            "by the form the library's other queries use. Coplanar: the second triangle's vertices "
            "are affine combinations of the first's, in a plane of general direction, so "
            "they lie in it only up to rounding and each library's tolerance decides. CoplanarExact: "
            "both triangles exactly in the plane z = 0, apart or overlapping by a clear margin (the "
            "answer stays the same with the second triangle shrunk or grown by a tenth), the class "
            "on which every library should agree. Mix: pairs as the generator draws them, one in "
            "twenty coplanar. The answers column gives the share of pairs each library calls "
            "intersecting and on how many pairs it answers otherwise than Quarn: FCL's and Bullet's "
            "tolerances differ from Quarn's on nearly coplanar pairs, and Bullet's clipping test is "
            "conservative, so only the classes where no pair differs compare the same answers."
        ),
    },
    {
        "stem": "meshmesh",
        "workload": "MeshMesh",
        "title": "Mesh against mesh, boolean",
        "unit": "us",
        "columns": MESH_LIBRARIES,
        "ratios": MESH_RATIOS,
        "answers": mesh_answers("touching", " of {poses} poses"),
        "description": (
            MESH_CASES_TEXT
            + " Boolean: Quarn's `MeshesTouch`, which stops at the first touching triangle pair; FCL "
            "with one wanted contact and no contact data. The answers column counts the poses each "
            "library found touching; the triangle tests decide differently where triangles only "
            "touch (see the triangle table), so counts may differ by a pose or two."
        ),
    },
    {
        "stem": "meshcontacts",
        "workload": "MeshContacts",
        "title": "Mesh against mesh, all contacts",
        "unit": "us",
        "columns": MESH_LIBRARIES,
        "ratios": MESH_RATIOS,
        "answers": mesh_answers("contacts", " pairs over {poses} poses"),
        "description": (
            MESH_CASES_TEXT
            + " All contacts: Quarn's `FindMeshContacts` with a collector that keeps every touching "
            "triangle pair and where they meet (point, segment or polygon) in reused flat arrays; FCL "
            "with `num_max_contacts` above any count here and `enable_contact` on (every touching "
            "pair with its contact points, normal and depth, in the result's reused vector); Bullet "
            "with a result that records the triangle pair of every contact point it adds. The answers "
            "column counts the touching triangle pairs over all poses (for Bullet, the distinct "
            "triangle pairs of its contact points)."
        ),
    },
    {
        "stem": "demonarrow",
        "workload": "DemoNarrowPhase",
        "title": "The demo's narrow phase, first contact",
        "unit": "us",
        "columns": ["Quarn-demo", "FCL-OBBRSS"],
        "ratios": [("Quarn-demo", "FCL-OBBRSS")],
        "answers": mesh_answers("touching", " of {poses} poses"),
        "description": (
            "The cases and poses of the mesh tables. Quarn-demo: the demo's own narrow phase, "
            "`CollidableMesh::GetCollidableMeshIntersection`, between two collidable meshes built once "
            "from the case's triangles; each pose places both solids by `Reset` inside the timing "
            "(FCL's transforms are made before it), and a touching pose answers with the first touching "
            "pair of triangles in world space. FCL: `BVHModel<OBBRSS>` over the (scaled) triangles, "
            "`fcl::collide` asked for one contact without contact data, so that it stops at the first "
            "intersecting triangle pair. The answers column counts the poses each library found touching."
        ),
    },
    {
        "stem": "distance",
        "workload": "MeshDistance",
        "title": "Distance between two meshes",
        "unit": "us",
        "columns": ["Quarn", "FCL-RSS", "FCL-OBBRSS"],
        "ratios": [("Quarn", "FCL-RSS"), ("Quarn", "FCL-OBBRSS")],
        "answers": checksum_answers(["touching", "distance sum"]),
        "description": (
            "The mesh cases of the tables above, the same poses. Quarn: `MeshDistance` (oriented "
            "boxes, exact: no upper bound, no allowed error), with a reused context; it stops at "
            "the first touching pair, as touching is defined for `MeshesTouch`. FCL: `fcl::distance` "
            "on `BVHModel<RSS>` and `BVHModel<OBBRSS>` with its default request (exact). The answers "
            "column gives the poses found touching and the sum of the distances over the poses, "
            "which agree where the libraries give the same answers."
        ),
    },
    {
        "stem": "impact",
        "workload": "TimeOfImpact",
        "title": "Time of impact between two moving meshes",
        "unit": "us",
        "columns": ["Quarn", "FCL-RSS", "FCL-OBBRSS"],
        "ratios": [("Quarn", "FCL-RSS"), ("Quarn", "FCL-OBBRSS")],
        "answers": checksum_answers(["contacts", "time sum"]),
        "description": (
            "The mesh cases of the tables above: both meshes move from each pose of a case to the next, "
            "the model origin linearly and the rotation at a constant rate about it, and each library "
            "answers when they first touch. A time is per motion. Quarn: `TimeOfImpact` with its default "
            "tolerances (0.0001 in time, within 0.0001 beyond the touch tolerance in distance), with a "
            "reused context. FCL: `fcl::continuousCollide` by conservative advancement "
            "(`CCDC_CONSERVATIVE_ADVANCEMENT`) with the same motion (`CCDM_LINEAR`: the model origin "
            "moves linearly, the rotation turns at a constant rate about it) and `toc_err` 0.0001 (its "
            "mesh advancement stops on a time step of 0.00001 of its own instead), on "
            "`BVHModel<RSS>` and `BVHModel<OBBRSS>`. The answers column gives the motions found in "
            "contact and the sum of their times. **The answers differ on most rows, so those rows do "
            "not compare the same work:** consecutive poses of a case are far apart in rotation, and "
            "FCL's conservative advancement reports no contact on most motions where the meshes do "
            "touch. A check that sampled `MeshesTouch` at 2 001 times along each motion found no touch "
            "before Quarn's time, and a touch on every motion Quarn reports in contact but 3 of the "
            "gears', which come within the reporting distance between two samples. Only the colliding rows, where every motion starts in "
            "contact, give the same answers."
        ),
    },
    {
        "stem": "rays",
        "workload": "RayFirst",
        "title": "Rays, first hit, one ray per call",
        "unit": "us",
        "columns": ["Quarn", "Bullet-BVH", "Embree"],
        "ratios": [("Quarn", "Bullet-BVH"), ("Quarn", "Embree")],
        "answers": checksum_answers(["rays", "hits", "distance sum"]),
        "description": (
            "Seeded rays from around a mesh toward random points of its bounding box: the demo's "
            "finest sphere at the demo's size, and the real mesh env. A time is for all the rays of "
            "the case, one call per ray. Quarn: `CastRayFirst` (the shape's own ray tree of "
            "axis-aligned boxes, four children per node by the surface-area heuristic, hits within "
            "its tolerance of 0.0001, double precision at the triangles). Bullet: `rayTestSingle`-style "
            "ray test against a `btBvhTriangleMeshShape` (quantized AABB tree, single precision). "
            "Embree 3: `rtcIntersect1`, single precision, its watertight test without a tolerance, "
            "the triangles placed in world space before the timing. The answers column gives the "
            "hits and the sum of their distances."
        ),
    },
    {
        "stem": "rays",
        "workload": "RayBatch",
        "title": "Rays, first hit, all rays in one call",
        "unit": "us",
        "columns": ["Quarn", "Embree"],
        "ratios": [("Quarn", "Embree")],
        "answers": checksum_answers(["rays", "hits", "distance sum"]),
        "description": (
            "The same rays in one batch: Quarn's `CastRaysFirst`, Embree's `rtcIntersect1M`."
        ),
    },
    {
        "stem": "broadphase",
        "workload": "BroadPhase",
        "title": "Broad phase, one frame of coherent motion",
        "unit": "us",
        "columns": ["Quarn", "FCL-SaP", "FCL-DynamicAABBTree", "Bullet-AxisSweep3", "Bullet-Dbvt"],
        "ratios": [
            ("Quarn", "FCL-SaP"),
            ("Quarn", "FCL-DynamicAABBTree"),
            ("Quarn", "Bullet-AxisSweep3"),
            ("Quarn", "Bullet-Dbvt"),
        ],
        "answers": count_answers("pairs"),
        "description": (
            "Cubes of half size 5 to 15 moving at 10 to 20 per second at the demo's density (100 in a "
            "box of edge 260), one 60 Hz frame per iteration: move every box, update the broad phase, "
            "visit the overlapping pairs. Each library's pairs are counted the same way (those whose "
            "boxes truly overlap) over the first 10 frames; the answers column gives that count. A "
            "library whose count differs from the others' found other pairs, so its time is not for "
            "the same job. FCL's SaPCollisionManager gets all its boxes in one registerObjects call: "
            "registered one by one (registerObject) it records a pair twice when both ends of the other "
            "box lie within the new box on the first axis and misses it when the other box spans the "
            "new one there, and update() keeps those faults, so its counts then differ."
        ),
    },
    {
        "stem": "detection",
        "workload": "DemoDetection",
        "title": "Demo detection",
        "unit": "us",
        "by_library": True,
        "columns": [
            "Quarn",
            "FCL-OBBRSS",
            "Bullet-GImpact",
            "FCL-Convex",
            "Bullet-ConvexHull-Dbvt",
            "Bullet-ConvexHull-AxisSweep3",
            "Quarn-whole-step",
        ],
        "headers": {
            "FCL-Convex": "FCL-Convex (expert's choice, answers hull overlap)",
            "Bullet-ConvexHull-Dbvt": "Bullet-ConvexHull-Dbvt (expert's choice, answers hull overlap)",
            "Bullet-ConvexHull-AxisSweep3": "Bullet-ConvexHull-AxisSweep3 (expert's choice, answers hull overlap)",
            "Quarn-whole-step": "Quarn whole step (motion, detection, response, cool-down: not the same work)",
        },
        "ratios": [
            ("Quarn", "FCL-OBBRSS"),
            ("Quarn", "Bullet-GImpact"),
            ("Quarn", "FCL-Convex"),
            ("Quarn", "Bullet-ConvexHull-Dbvt"),
            ("Quarn", "Bullet-ConvexHull-AxisSweep3"),
        ],
        "answers": per_frame_answers("contacts/step"),
        "description": (
            "The demo's seeded world of 100 solids (20 of each shape, scales 5 to 15, in the box of "
            "edge 260) runs 600 frames of 60 Hz once, and the placement of every solid after each "
            "frame's motion is recorded. Every library then does the same detection on those "
            "recorded poses, one frame per iteration, the same 600 frames: set every pose, run the "
            "broad phase, run the narrow phase on every pair it reports and count the pairs in "
            "contact (the answers column, per frame). Quarn: its `CollisionManager` (sweep and prune "
            "over the demo's cubes around the bounding spheres), then `MeshesTouch` on every pair, "
            "the solids' `MeshShape`s (oriented boxes) built once per shape in model space and placed "
            "by the demo's own model transformations. FCL: one `BVHModel<OBBRSS>` per solid in a "
            "`DynamicAABBTreeCollisionManager`, `fcl::collide` stopping at the first contact. Bullet: "
            "a `btCollisionWorld` of `btGImpactMeshShape`s (margins zero) over `btAxisSweep3`, "
            "`performDiscreteCollisionDetection`, pairs with a contact point. The expert's choice "
            "for convex solids answers another question, whether the convex hulls overlap (for the "
            "demo's convex solids nearly the same pairs): FCL `Convex` shapes with GJK in the dynamic "
            "AABB tree (libccd's GJK, FCL's default: FCL's own, `GST_INDEP`, took four times as long "
            "here); Bullet `btConvexHullShape`s (margins zero) with its GJK "
            "convex-convex algorithm over `btDbvtBroadphase` or `btAxisSweep3`, pairs with a contact "
            "point at distance 0 or less. The last row is the demo's real step over the same 600 "
            "frames: motion, broad phase, the narrow phase of every pair out of its 0.5 s cool-down "
            "(the pairs still in contact are skipped) and the collision response; it is not the "
            "peers' work, so it gets no ratio, and its answer is the pairs that responded per frame."
        ),
    },
    {
        "stem": "scaling",
        "more_stems": ["scaling-large"],
        "workload": "Scaling",
        "title": "Scaling: N solids at the demo's density, in a lean world (not the demo's)",
        "unit": "us",
        "columns": ["Quarn", "FCL-OBBRSS", "Bullet-GImpact", "Quarn-whole-step"],
        "headers": {
            "Quarn-whole-step": "Quarn whole step (motion, detection, response, cool-down: not the same work)",
        },
        "ratios": [("Quarn", "FCL-OBBRSS"), ("Quarn", "Bullet-GImpact")],
        "answers": per_frame_answers("contacts/step"),
        "description": (
            "A lean headless world built for this benchmark from `Quarn::Core` alone, not the demo's "
            "own world: N solids, a fifth of each "
            "of the demo's five shapes, scales 5 to 15, speeds 10 to 20 per second, spins of 1 to 3 "
            "radians per second, in a box of half edge 130 x (N / 100)^(1/3), so that N = 100 is the "
            "demo's density, turning at the walls and answering contacts with the impulse response "
            "and a 0.5 s cool-down per pair. Its whole step runs once and every solid's pose after "
            "each frame's motion is recorded (600, 200, 60 and 10 frames for N = 100, 1 000, "
            "10 000 and 100 000, the last in fewer rounds of its own); then every library does the "
            "same detection "
            "on the recorded poses, one frame per iteration, as in the demo detection table: Quarn's "
            "`CollisionManager` and `MeshesTouch` (oriented boxes), FCL's "
            "`DynamicAABBTreeCollisionManager` of `BVHModel<OBBRSS>`, Bullet's `btCollisionWorld` of "
            "GImpact meshes over `btAxisSweep3` (for 100 000 solids, beyond its 16-bit handles, over "
            "`btDbvtBroadphase`: the 32-bit sweep inserts each object by walking its whole axis lists, "
            "which takes minutes at that size). The last column times Quarn's whole step over the "
            "same frames from the same start: not the peers' work, so no ratio; its answer is the pairs "
            "that responded per frame. The lean world does less per solid than the demo's own "
            "(`Examples/CollisionWorld`), whose solids are drawable meshes that also find each "
            "response's contact triangles and read a clock through a callback for the cool-down: the "
            "next table times that world at the same sizes."
        ),
    },
    {
        "stem": "scaling-demo-world",
        "more_stems": ["scaling-demo-world-large"],
        "workload": "Scaling",
        "title": "Scaling: N solids at the demo's density, in the demo's own world",
        "unit": "us",
        "columns": [
            "Demo-world-Quarn",
            "Demo-world-FCL-OBBRSS",
            "Demo-world-Bullet-GImpact",
            "Demo-world-whole-step",
            "Demo-world-whole-step-2-threads",
        ],
        "headers": {
            "Demo-world-Quarn": "Quarn",
            "Demo-world-FCL-OBBRSS": "FCL-OBBRSS",
            "Demo-world-Bullet-GImpact": "Bullet-GImpact",
            "Demo-world-whole-step": "The demo's world, median whole step in steady state (motion, detection, "
            "response, cool-down: not the same work)",
            "Demo-world-whole-step-2-threads": "The same on two threads (real time)",
        },
        "ratios": [
            ("Demo-world-Quarn", "Demo-world-FCL-OBBRSS"),
            ("Demo-world-Quarn", "Demo-world-Bullet-GImpact"),
        ],
        "library_prefix": "Demo-world-",
        "answers": per_frame_answers("contacts/step"),
        "plot": "benchmarks-scaling.svg",
        "description": (
            "The demo's own headless world (`Examples/CollisionWorld`, the solids of the demo's "
            "scene) with N solids at the demo's density, in a box of half edge 130 x (N / 100)^(1/3), "
            "seeded, its cool-down reading a clock that advances by 60 Hz frames. Its whole step runs "
            "once from that start and every solid's pose after each frame's motion is recorded (600, "
            "200, 60 and 10 frames for N = 100, 1 000, 10 000 and 100 000, the last in fewer rounds of "
            "its own); then every library does "
            "the same detection on the recorded poses, one frame per iteration, as in the demo "
            "detection table: Quarn's `CollisionManager` and `MeshesTouch` (oriented boxes), FCL's "
            "`DynamicAABBTreeCollisionManager` of `BVHModel<OBBRSS>`, Bullet's `btCollisionWorld` of "
            "GImpact meshes over `btAxisSweep3` (`btDbvtBroadphase` for 100 000 solids, as above). Every "
            "library tests every pair its broad phase reports and stops at a pair's first contact. "
            "Before a peer is timed, its pairs in contact in every frame are checked against "
            "Quarn's: it is timed only when they differ by at most 1% of Quarn's pairs over all "
            "frames (a pair that only just touches may be decided either way), and is skipped with "
            "the difference otherwise; the answers column gives the pairs in contact per frame. "
            "The last column "
            "times the demo world's real step from the same start in steady state, single "
            "threaded: motion, broad phase, the narrow phase of the pairs out of their 0.5 s "
            "cool-down and the response. The seeded start overlaps many pairs, which separate over "
            "the first second, so 120 steps (2 s at 60 Hz) run untimed first; then each of the next "
            "600, 200, 60 and 30 steps (N = 100, 1 000, 10 000, 100 000) is timed on its own, and "
            "the column gives the median step's CPU time (the median over rounds of each round's "
            "median). It is not the peers' work, so it gets no ratio; its answer "
            "is the pairs that responded per timed step and the heap the built world holds per solid "
            "(malloc's chunks in use after building it, less those before, divided by N). The column "
            "after it runs the same steps with the motion of the solids and the narrow phase of each "
            "frame's pairs on two threads (oneTBB), the broad phase and the responses on one, which "
            "gives the same run; its median step is in real time, since its CPU time is both "
            "threads', so on a shared machine it shows what the other core had to spare. The plot "
            "shows the time per step of every library and variant of this table and the one above "
            "against N, both axes logarithmic."
        ),
    },
]


PLOT_SERIES = [
    ("scaling", "Quarn", "Lean world: Quarn detection", "#1f77b4", ""),
    ("scaling", "FCL-OBBRSS", "Lean world: FCL-OBBRSS detection", "#d62728", ""),
    ("scaling", "Bullet-GImpact", "Lean world: Bullet-GImpact detection", "#2ca02c", ""),
    ("scaling", "Quarn-whole-step", "Lean world: Quarn whole step", "#9467bd", ""),
    ("scaling-demo-world", "Demo-world-Quarn", "Demo world: Quarn detection", "#1f77b4", "6,4"),
    ("scaling-demo-world", "Demo-world-FCL-OBBRSS", "Demo world: FCL-OBBRSS detection", "#d62728", "6,4"),
    ("scaling-demo-world", "Demo-world-Bullet-GImpact", "Demo world: Bullet-GImpact detection", "#2ca02c", "6,4"),
    ("scaling-demo-world", "Demo-world-whole-step", "Demo world: median whole step, steady state", "#ff7f0e", "6,4"),
    ("scaling-demo-world", "Demo-world-whole-step-2-threads", "Demo world: whole step, 2 threads (real time)",
     "#8c564b", "2,3"),
]


def decades(low, high):
    """The powers of ten from the one at or below low to the one at or above high."""
    first = math.floor(math.log10(low))
    last = math.ceil(math.log10(high))
    if first == last:
        last += 1
    return [10.0**exponent for exponent in range(first, last + 1)]


def scaling_plot_svg(series, unit):
    """A log-log line plot, drawn by hand: series is a list of (label, colour,
    dash, [(solids, time)]); the time axis is in unit per step."""
    width, height = 760, 520
    left, right, top, bottom = 80, 290, 30, 60
    plot_width, plot_height = width - left - right, height - top - bottom
    points = [point for _, _, _, line in series for point in line]
    x_ticks = decades(min(x for x, _ in points), max(x for x, _ in points))
    y_ticks = decades(min(y for _, y in points), max(y for _, y in points))
    x_low, x_high = math.log10(x_ticks[0]), math.log10(x_ticks[-1])
    y_low, y_high = math.log10(y_ticks[0]), math.log10(y_ticks[-1])

    def at(x, y):
        px = left + (math.log10(x) - x_low) / (x_high - x_low) * plot_width
        py = top + plot_height - (math.log10(y) - y_low) / (y_high - y_low) * plot_height
        return px, py

    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="12">',
        f'<rect width="{width}" height="{height}" fill="white"/>',
    ]
    for tick in x_ticks:
        px, _ = at(tick, y_ticks[0])
        out.append(f'<line x1="{px:.1f}" y1="{top}" x2="{px:.1f}" y2="{top + plot_height}" stroke="#ddd"/>')
        out.append(f'<text x="{px:.1f}" y="{top + plot_height + 18}" text-anchor="middle">{tick:g}</text>')
    for tick in y_ticks:
        _, py = at(x_ticks[0], tick)
        out.append(f'<line x1="{left}" y1="{py:.1f}" x2="{left + plot_width}" y2="{py:.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{left - 6}" y="{py + 4:.1f}" text-anchor="end">{tick:g}</text>')
    out.append(
        f'<rect x="{left}" y="{top}" width="{plot_width}" height="{plot_height}" fill="none" stroke="black"/>'
    )
    out.append(
        f'<text x="{left + plot_width / 2:.1f}" y="{height - 18}" text-anchor="middle">'
        "solids (N), logarithmic</text>"
    )
    out.append(
        f'<text x="18" y="{top + plot_height / 2:.1f}" text-anchor="middle" '
        f'transform="rotate(-90 18 {top + plot_height / 2:.1f})">time per step ({unit}), logarithmic</text>'
    )
    for index, (label, colour, dash, line) in enumerate(series):
        dash_attribute = f' stroke-dasharray="{dash}"' if dash else ""
        coordinates = " ".join(f"{px:.1f},{py:.1f}" for px, py in (at(x, y) for x, y in line))
        out.append(
            f'<polyline points="{coordinates}" fill="none" stroke="{colour}" stroke-width="2"{dash_attribute}/>'
        )
        for x, y in line:
            px, py = at(x, y)
            out.append(f'<circle cx="{px:.1f}" cy="{py:.1f}" r="3" fill="{colour}"/>')
        legend_y = top + 10 + 20 * index
        legend_x = left + plot_width + 16
        out.append(
            f'<line x1="{legend_x}" y1="{legend_y}" x2="{legend_x + 28}" y2="{legend_y}" stroke="{colour}" '
            f'stroke-width="2"{dash_attribute}/>'
        )
        out.append(f'<text x="{legend_x + 34}" y="{legend_y + 4}">{html.escape(label)}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def scaling_series(results_dir, unit):
    """Every plotted library's median time per step at each N it ran."""
    series = []
    for stem, library, label, colour, dash in PLOT_SERIES:
        workload = next(entry for entry in WORKLOADS if entry["stem"] == stem)
        results, order = load_stems(results_dir, workload)
        line = []
        for case in order:
            times = times_of(results.get((case, library), {}), unit)
            if times:
                line.append((float(case), statistics.median(times.values())))
        if line:
            series.append((label, colour, dash, line))
    return series


def parse_name(name, workload):
    """(case, library, round) of <workload>/<case>/<library>/round:<r>[/...],
    None for another workload's name."""
    parts = name.split("/")
    settings = [part for part in parts if ":" in part]
    # A row timed in real time carries its clocks' names after its settings.
    plain = [part for part in parts if ":" not in part and part not in ("process_time", "real_time")]
    rounds = [int(part.split(":", 1)[1]) for part in settings if part.startswith("round:")]
    if len(plain) != 3 or len(rounds) != 1 or plain[0] != workload:
        return None
    return plain[1], plain[2], rounds[0]


def load(path, workload):
    """Maps (case, library) to {round: entry} for one workload of a results
    file, and gives the cases in order."""
    results = {}
    order = []
    if not path.exists():
        return results, order
    for entry in json.loads(path.read_text())["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        parsed = parse_name(entry["run_name"], workload)
        if parsed is None:
            continue
        case, library, round_number = parsed
        results.setdefault((case, library), {})[round_number] = entry
        if case not in order:
            order.append(case)
    return results, order


def load_stems(results_dir, workload):
    """load over the workload's results file and those with more of its cases
    (the largest sizes, run in rounds of their own)."""
    results, order = load(results_dir / f"{workload['stem']}.json", workload["workload"])
    for stem in workload.get("more_stems", []):
        more_results, more_order = load(results_dir / f"{stem}.json", workload["workload"])
        results.update(more_results)
        order += [case for case in more_order if case not in order]
    return results, order


def valid(entry):
    return entry is not None and not entry.get("error_occurred")


def clock_of(entry):
    """The CPU time, or the real time of a row timed in real time (one that
    runs on several threads)."""
    return "real_time" if entry["run_name"].endswith("/real_time") else "cpu_time"


def time_of(entry, unit):
    """An entry's time in unit: the median step of a row that times its steps
    one by one (step_median_us), otherwise its mean time per iteration (see
    clock_of), per query where an iteration ran the queries of several
    poses or motions."""
    if "step_median_us" in entry:
        return entry["step_median_us"] * UNIT_SCALE["us"] / UNIT_SCALE[unit]
    return entry[clock_of(entry)] * UNIT_SCALE[entry["time_unit"]] / UNIT_SCALE[unit] / entry.get("poses", entry.get("motions", 1.0))


def times_of(rounds, unit):
    """Per round: the time in unit (see time_of)."""
    return {number: time_of(entry, unit) for number, entry in rounds.items() if valid(entry)}


def fmt_time(value):
    return f"{value:.3g}"


def ratio_cell(mine, peer, spreads, label):
    """Median of the per-round ratios of two libraries, with their range;
    spreads receives the range relative to the median, with label."""
    shared = sorted(set(mine) & set(peer))
    ratios = [mine[r] / peer[r] for r in shared if peer[r] > 0]
    if not ratios:
        return "–"
    median = statistics.median(ratios)
    low, high = min(ratios), max(ratios)
    if median > 0:
        spreads.append(((high - low) / median, label))
    if len(ratios) == 1:
        return f"{median:.2f}×"
    return f"{median:.2f}× ({low:.2f}–{high:.2f})"


def answers_of(workload, results, case, libraries):
    """The answers of the first round, flagged when a later round differs."""
    first = {}
    varying = []
    for lib in libraries:
        rounds = results.get((case, lib), {})
        entries = [rounds[n] for n in sorted(rounds) if valid(rounds[n])]
        if not entries:
            continue
        first[name_of(workload, lib)] = entries[0]
        if any(workload["answers"]({lib: e}) != workload["answers"]({lib: entries[0]}) for e in entries[1:]):
            varying.append(name_of(workload, lib))
    if not first:
        errors = {
            entry.get("error_message", "")
            for lib in libraries
            for entry in results.get((case, lib), {}).values()
            if entry.get("error_occurred")
        }
        return "skipped: " + "; ".join(sorted(errors)) if errors else "–"
    text = workload["answers"](first)
    if varying:
        text += f" (varied between rounds: {', '.join(varying)})"
    return text


def header_of(workload, lib):
    return workload.get("headers", {}).get(lib, lib)


def name_of(workload, lib):
    """The library's name in ratios and answers, without the workload's prefix."""
    prefix = workload.get("library_prefix", "")
    return lib[len(prefix) :] if prefix and lib.startswith(prefix) else lib


def table_by_case(workload, results, order, spreads):
    libraries = [lib for lib in workload["columns"] if any((case, lib) in results for case in order)]
    unit = workload["unit"]
    ratios = [(m, p) for m, p in workload["ratios"] if m in libraries and p in libraries]
    header = ["case"] + [f"{header_of(workload, lib)} ({unit})" for lib in libraries]
    header += [f"{name_of(workload, mine)} ÷ {name_of(workload, peer)}" for mine, peer in ratios] + ["answers"]
    rows = [header, ["---"] + ["---:"] * (len(header) - 2) + ["---"]]
    for case in order:
        times = {lib: times_of(results.get((case, lib), {}), unit) for lib in libraries}
        row = [case]
        for lib in libraries:
            row.append(fmt_time(statistics.median(times[lib].values())) if times[lib] else "–")
        for mine, peer in ratios:
            label = f"{name_of(workload, mine)} ÷ {name_of(workload, peer)} on {case}"
            row.append(ratio_cell(times[mine], times[peer], spreads, label))
        row.append(answers_of(workload, results, case, libraries))
        rows.append(row)
    return rows


def table_by_library(workload, results, order, spreads):
    """One case: a row per library, its ratio Quarn ÷ it where it does Quarn's work."""
    unit = workload["unit"]
    case = order[0]
    libraries = [lib for lib in workload["columns"] if (case, lib) in results]
    rows = [
        [f"{case}", f"time per frame ({unit})", "Quarn ÷ this", "contacts per frame"],
        ["---", "---:", "---:", "---:"],
    ]
    quarn = times_of(results.get((case, "Quarn"), {}), unit)
    for lib in libraries:
        times = times_of(results[(case, lib)], unit)
        ratio = "–"
        if ("Quarn", lib) in workload["ratios"]:
            ratio = ratio_cell(quarn, times, spreads, f"Quarn ÷ {lib}")
        entry = next((e for e in results[(case, lib)].values() if valid(e)), None)
        answer = workload["answers"]({lib: entry}).replace("all ", "") if entry else "–"
        time = fmt_time(statistics.median(times.values())) if times else "–"
        rows.append([header_of(workload, lib), time, ratio, answer])
    return rows


def markdown(rows):
    return "\n".join("| " + " | ".join(row) + " |" for row in rows)


def steadiness(spreads, rounds):
    if not spreads:
        return ""
    ordered = sorted(spreads)
    widest, label = ordered[-1]
    return (
        f"Steadiness over {rounds} rounds: a ratio's range (highest minus lowest per-round ratio) was "
        f"{100.0 * statistics.median(value for value, _ in ordered):.0f}% of its median in the median "
        f"comparison of this table, and {100.0 * widest:.0f}% in the least steady one ({label})."
    )


def main():
    results_dir, output, machine, not_timed, rounds = (
        Path(sys.argv[1]),
        Path(sys.argv[2]),
        sys.argv[3],
        sys.argv[4],
        int(sys.argv[5]),
    )
    sections = []
    for workload in WORKLOADS:
        results, order = load_stems(results_dir, workload)
        if not order:
            text = "Not run."
        else:
            spreads = []
            build = table_by_library if workload.get("by_library") else table_by_case
            text = markdown(build(workload, results, order, spreads))
            note = steadiness(spreads, rounds)
            if note:
                text += "\n\n" + note
            plot = workload.get("plot")
            series = scaling_series(results_dir, "ms") if plot else []
            if series:
                (output.parent / plot).write_text(scaling_plot_svg(series, "ms"))
                text += f"\n\n![Time per step against the number of solids, log-log]({plot})"
        print(f"\n## {workload['title']}\n\n{text}")
        sections.append(f"## {workload['title']}\n\n{workload['description']}\n\n{text}\n")
    note = f"\n{not_timed}\n" if not_timed else ""
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text(
        "# Benchmarks against FCL and Bullet\n\n"
        "Written by `scripts/bench`, which installs the peers' Debian packages when they are missing, "
        "builds in Release and runs every library on exactly the same inputs in the same program. "
        f"Every benchmark runs once per round, {rounds} rounds, and within a round the libraries of "
        "a case run one after another, each round starting with a different one, so that the "
        "times compared were taken close together. A time is the median over the rounds of the "
        "CPU time per iteration; a ratio is the median of the per-round ratios, with their lowest "
        "and highest in brackets, and below 1 means Quarn is faster. The CPU time is used because "
        "the machine may be shared; a ratio whose bracket contains 1 is a tie. A ratio is given "
        "only between rows that do the same work on the same inputs; the answers column shows what "
        "each library answered. FCL and Bullet are used only here: the library, its tests and the "
        "demo do not depend on them.\n\n"
        f"Measured on:\n\n{machine}\n{note}\n" + "\n".join(sections)
    )


if __name__ == "__main__":
    main()
