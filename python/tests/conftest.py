"""Shared fixtures: the C++ library's reference answers and small meshes."""
import os
import pathlib
import subprocess

import numpy as np
import pytest


class Reference:
    """The arrays the C++ reference program wrote, by name."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)

    def __getitem__(self, name):
        return np.load(self.folder / f"{name}.npy")


@pytest.fixture(scope="session")
def reference(tmp_path_factory):
    program = os.environ.get("QUARN_REFERENCE_PROGRAM")
    if not program:
        pytest.fail("QUARN_REFERENCE_PROGRAM must name the reference_answers program (CTest sets it)")
    folder = tmp_path_factory.mktemp("reference")
    subprocess.run([program, str(folder)], check=True, capture_output=True)
    return Reference(folder)


@pytest.fixture(scope="session")
def source_dir():
    folder = os.environ.get("QUARN_SOURCE_DIR")
    if not folder:
        pytest.fail("QUARN_SOURCE_DIR must name the repository's root (CTest sets it)")
    return pathlib.Path(folder)


def unit_cube():
    """Vertices and faces of the cube [0, 1]^3, two triangles a side."""
    vertices = np.array(
        [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]],
        dtype=np.float32,
    )
    faces = np.array(
        [[0, 2, 1], [0, 3, 2], [4, 5, 6], [4, 6, 7], [0, 1, 5], [0, 5, 4],
         [2, 3, 7], [2, 7, 6], [1, 2, 6], [1, 6, 5], [0, 4, 7], [0, 7, 3]],
        dtype=np.int32,
    )
    return vertices, faces


def translation(x, y=0.0, z=0.0):
    pose = np.eye(4, dtype=np.float32)
    pose[:3, 3] = (x, y, z)
    return pose
