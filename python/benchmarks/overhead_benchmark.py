"""Times through the module the work overhead_benchmark.cpp times in C++:
collide on two unit cubes (touching and apart) and one broad-phase frame
over 1000 boxes. Prints processor microseconds per call, the best of several
repeats: comparable with Google Benchmark's CPU column on a busy machine.

    PYTHONPATH=<build>/python python3 python/benchmarks/overhead_benchmark.py
"""
import time
import timeit

import numpy as np

import quarn

VERTICES = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]],
                    dtype=np.float32)
FACES = np.array([[0, 2, 1], [0, 3, 2], [4, 5, 6], [4, 6, 7], [0, 1, 5], [0, 5, 4],
                  [2, 3, 7], [2, 7, 6], [1, 2, 6], [1, 6, 5], [0, 4, 7], [0, 7, 3]], dtype=np.int32)


def best_microseconds(statement, number):
    return min(timeit.repeat(statement, timer=time.process_time, number=number, repeat=7)) / number * 1e6


def main():
    cube = quarn.MeshShape(VERTICES, FACES)
    identity = np.eye(4, dtype=np.float32)
    identity_transformation = quarn.Transformation()
    for touching, x in ((1, 0.5), (0, 1.5)):
        pose = identity.copy()
        pose[0, 3] = x
        transformation = quarn.Transformation(pose)
        array_time = best_microseconds(lambda: quarn.collide(cube, identity, cube, pose), 20000)
        object_time = best_microseconds(
            lambda: quarn.collide(cube, identity_transformation, cube, transformation), 20000)
        print(f"collide touching={touching}: {array_time:.2f} us with 4 x 4 arrays, "
              f"{object_time:.2f} us with Transformations")

    rng = np.random.default_rng(7)
    lower = rng.uniform(0, 100, size=(1000, 3)).astype(np.float32)
    boxes = np.stack([lower, lower + rng.uniform(1, 4, size=(1000, 1)).astype(np.float32)], axis=1)
    manager = quarn.CollisionManager()
    pairs = manager.update(boxes)
    frame_time = best_microseconds(lambda: manager.update(boxes), 500)
    print(f"broad-phase frame, 1000 boxes, {len(pairs)} pairs: {frame_time:.2f} us")


if __name__ == "__main__":
    main()
