#!/usr/bin/env python3
"""Turns the JSON results of scripts/bench into one table per workload.

Each benchmark is named <workload>/<case>/<library>. The table shows the
median CPU time of every library per case and the ratio of Quarn's time to
each peer's. Libraries named Quarn-X are Quarn's other variants, set only
against a peer's variant of the same name (Quarn-OBB against FCL-OBB). A
last column compares the libraries' answers, which must agree for the times
to mean anything.

Usage: bench-tables.py RESULTS_DIR OUTPUT_MARKDOWN MACHINE_TEXT PEERS_NOTE
"""

import json
import sys
from pathlib import Path

WORKLOADS = [
    (
        "triangle",
        "Triangle-triangle boolean test",
        "intersecting",
        "Time per pair over 1024 seeded pairs per class (unit size, float input; FCL computes in "
        "double). Mix: pairs as the generator draws them, one in twenty coplanar. The answers column "
        "gives the share of pairs each library calls intersecting: FCL's coplanar test and Bullet's "
        "conservative clipping test do not answer exactly Quarn's question on every pair.",
    ),
    (
        "mesh",
        "Mesh against mesh, boolean",
        "touching",
        "Each demo shape against itself, both at scale 10, turned differently, just short of contact "
        "(near miss) and just past first contact (colliding). Quarn: the sphere hierarchy the demo "
        "uses, then the triangle tests of the candidates up to the first hit; Quarn-AABB and "
        "Quarn-OBB are its other hierarchies. FCL: BVHModel with fcl::collide asking for one "
        "contact. Bullet: GImpact mesh shapes with zero margins through their collision algorithm. "
        "The answers column gives whether each library found the pair touching. Quarn's times are "
        "mostly the triangle tests of every candidate of one mesh against every candidate of the "
        "other. Quarn-OBB's separating-axis test takes the full side lengths of its boxes as their "
        "radii (each box doubled about the mean of its points), so unlike FCL-OBB it cannot reject "
        "the cube's near miss at the root.",
    ),
    (
        "broadphase",
        "Broad phase, one frame of coherent motion",
        "pairs",
        "Cubes of half size 5 to 15 moving at 10 to 20 per second at the demo's density (100 in a box "
        "of edge 260), one 60 Hz frame per iteration: move every box, update the broad phase, visit "
        "the overlapping pairs. Each library's pairs are counted the same way (those whose boxes "
        "truly overlap) over the first 10 frames; the answers column gives that count. A library whose "
        "count differs from the others' found other pairs, so its time is not for the same job. FCL's "
        "SaPCollisionManager gets all its boxes in one registerObjects call: registered one by one "
        "(registerObject) it records a pair twice when both ends of the other box lie within the new box "
        "on the first axis and misses it when the other box spans the new one there, and update() keeps "
        "those faults, so its counts then differ.",
    ),
    (
        "demostep",
        "Whole demo step",
        "contacts/step",
        "One 60 Hz frame of the demo's seeded world of 100 solids (20 of each shape, scales 5 to 15, "
        "in the box of edge 260), averaged over the same 600 frames for every library. Quarn runs the "
        "demo's real step: motion, its collision manager, the sphere hierarchies and triangle tests of "
        "every pair out of its cool-down, and the collision response. The peers replay the poses "
        "recorded from that world after each frame's motion and do the detection only: FCL, one "
        "BVHModel<OBBRSS> per solid in a DynamicAABBTreeCollisionManager, fcl::collide stopping at "
        "the first contact of every pair it reports; Bullet, a btCollisionWorld of GImpact mesh shapes "
        "(margins zero) over btAxisSweep3, performDiscreteCollisionDetection. The answers column gives "
        "the pairs of solids in contact per frame: for Quarn counted by its narrow phase over every "
        "pair while recording (the timed step skips pairs in their cool-down), for the peers the pairs "
        "with contacts.",
    ),
]


def load(path):
    """Maps (case, library) to the median entry of each benchmark."""
    results = {}
    order = []
    for entry in json.loads(path.read_text())["benchmarks"]:
        if entry.get("aggregate_name") != "median":
            continue
        # Settings such as "iterations:600" are not part of the name.
        parts = [part for part in entry["run_name"].split("/") if ":" not in part]
        if len(parts) != 3:
            continue
        _, case, library = parts
        results[(case, library)] = entry
        if case not in order:
            order.append(case)
    return results, order


def libraries_of(results):
    names = []
    for _, library in results:
        if library not in names:
            names.append(library)
    quarn = [n for n in names if n == "Quarn"] + [n for n in names if n.startswith("Quarn-")]
    return quarn, [n for n in names if not n.startswith("Quarn")]


def answer(entry, counter):
    value = entry.get(counter)
    if value is None:
        return "?"
    if counter == "intersecting":
        return f"{100.0 * value:.1f}%"
    if counter == "touching":
        return "yes" if value > 0.5 else "no"
    if counter == "contacts/step":
        return f"{value:.3f}"
    return f"{value:.0f}"


def table(results, order, counter):
    quarn, peers = libraries_of(results)
    libraries = quarn + peers
    unit = next(iter(results.values()))["time_unit"]
    # Quarn-X is also set against a peer's X: the same kind of hierarchy.
    ratios = [("Quarn", peer) for peer in peers]
    ratios += [
        (variant, peer)
        for variant in quarn[1:]
        for peer in peers
        if peer.endswith("-" + variant.split("-", 1)[1])
    ]
    header = ["case"] + [f"{name} ({unit})" for name in libraries]
    header += [f"{mine} ÷ {peer}" for mine, peer in ratios] + ["answers"]
    rows = [header, ["---"] + ["---:"] * (len(header) - 1)]
    for case in order:
        row = [case]
        times = {}
        for library in libraries:
            entry = results.get((case, library))
            if entry is None or entry.get("error_occurred"):
                row.append("–")
            else:
                times[library] = entry["cpu_time"]
                row.append(f"{entry['cpu_time']:.3g}")
        for mine, peer in ratios:
            if mine in times and peer in times and times[peer] > 0:
                row.append(f"{times[mine] / times[peer]:.2f}×")
            else:
                row.append("–")
        answers = {lib: answer(results[(case, lib)], counter) for lib in libraries if (case, lib) in results}
        if len(set(answers.values())) == 1:
            row.append(f"all {next(iter(answers.values()))}")
        else:
            row.append(", ".join(f"{lib} {value}" for lib, value in answers.items()))
        rows.append(row)
    return "\n".join("| " + " | ".join(row) + " |" for row in rows)


def main():
    results_dir, output, machine, peers_note = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3], sys.argv[4]
    sections = []
    for stem, title, counter, description in WORKLOADS:
        results, order = load(results_dir / f"{stem}.json")
        text = table(results, order, counter)
        print(f"\n## {title}\n\n{text}")
        sections.append(f"## {title}\n\n{description}\n\n{text}\n")
    note = f"\n{peers_note}\n" if peers_note else ""
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text(
        "# Benchmarks against FCL and Bullet\n\n"
        "Written by `scripts/bench`, which installs the peers' Debian packages when they are missing, "
        "builds in Release and runs every library on exactly the same inputs in the same program. "
        "Times are medians of the CPU time per iteration over the repetitions; a ratio below 1 "
        "means Quarn is faster. The CPU time is used because the machine may be shared; even so, "
        "medians move by some 10% between runs, so ratios within that of 1 are a tie. FCL and "
        "Bullet are used only here: the library, its tests and the demo do not depend on them.\n\n"
        f"Measured on:\n\n{machine}\n{note}\n" + "\n".join(sections)
    )


if __name__ == "__main__":
    main()
