"""Distance, ray casts and time of impact: known answers, agreement with
collide, and the batched rays against one ray at a time."""
import threading

import numpy as np
import pytest

import quarn
from conftest import translation, unit_cube

VERTICES, FACES = unit_cube()


@pytest.fixture(scope="module", params=[quarn.MeshVolume.SPHERE, quarn.MeshVolume.ORIENTED_BOX])
def cube(request):
    return quarn.MeshShape(VERTICES, FACES, volume=request.param)


def scaled(size, x=0.0, y=0.0, z=0.0):
    pose = translation(x, y, z)
    pose[:3, :3] *= size
    return pose


@pytest.mark.parametrize("size", [1.0, 10.0])
def test_distance_of_cubes_at_a_known_gap(cube, size):
    distance, points, triangles = quarn.distance(cube, scaled(size), cube, scaled(size, 1.25 * size))
    assert distance == pytest.approx(0.25 * size, abs=1e-5 * size)
    assert points.shape == (2, 3) and points.dtype == np.float32
    assert points[0][0] == pytest.approx(size, abs=1e-5 * size)
    assert points[1][0] == pytest.approx(1.25 * size, abs=1e-5 * size)
    assert triangles.dtype == np.int64
    # Many pairs tie; each reported triangle reaches the facing side.
    assert VERTICES[FACES[triangles[0]]][:, 0].max() == 1.0
    assert VERTICES[FACES[triangles[1]]][:, 0].min() == 0.0
    assert quarn.distance(cube, scaled(size), cube, scaled(size, 1.25 * size), upper_bound=0.2 * size) is None
    touching = quarn.distance(cube, scaled(size), cube, scaled(size, 0.5 * size))
    assert touching[0] == 0.0


def test_distance_is_zero_exactly_when_collide_says_the_shapes_touch(cube):
    engine = np.random.default_rng(17)
    touching = 0
    for _ in range(60):
        pose = (quarn.Transformation.translation(tuple(engine.uniform(-1.2, 1.2, 3)))
                @ quarn.Transformation.z_rotation(engine.uniform(-3, 3))
                @ quarn.Transformation.x_rotation(engine.uniform(-3, 3)))
        answer = quarn.distance(cube, np.eye(4), cube, pose)
        assert (answer[0] == 0.0) == quarn.collide(cube, np.eye(4), cube, pose)
        touching += answer[0] == 0.0
    assert 0 < touching < 60


def test_ray_cast_answers_a_grid_of_rays_and_matches_one_ray_at_a_time(cube):
    ys, zs = np.meshgrid(np.linspace(-0.5, 1.5, 9), np.linspace(-0.5, 1.5, 9))
    origins = np.stack([np.full(ys.size, 5.0), ys.ravel(), zs.ravel()], axis=1)
    directions = np.tile([-2.0, 0.0, 0.0], (ys.size, 1))
    triangles, distances, points, normals = quarn.ray_cast(cube, np.eye(4), origins, directions)
    inside = (origins[:, 1] >= 0) & (origins[:, 1] <= 1) & (origins[:, 2] >= 0) & (origins[:, 2] <= 1)
    np.testing.assert_array_equal(triangles >= 0, inside)
    # Rays along an edge of the face lie in a side face's plane: they hit
    # where they first come within 0.0001 of it.
    np.testing.assert_allclose(distances[inside], 4.0, atol=1.5e-4)
    assert np.all(np.isinf(distances[~inside])) and np.all(np.isnan(points[~inside]))
    np.testing.assert_allclose(points[inside][:, 0], 1.0, atol=1.5e-4)
    within = (origins[:, 1] > 0) & (origins[:, 1] < 1) & (origins[:, 2] > 0) & (origins[:, 2] < 1)
    np.testing.assert_allclose(np.abs(normals[within]), np.tile([1.0, 0.0, 0.0], (within.sum(), 1)), atol=1e-6)
    for index in range(len(origins)):
        single = quarn.ray_cast(cube, np.eye(4), origins[index:index + 1], directions[index:index + 1])
        assert single[0][0] == triangles[index]
    short = quarn.ray_cast(cube, np.eye(4), origins, directions, max_distance=3.9)
    assert np.all(short[0] == -1)
    assert quarn.ray_cast(cube, np.eye(4), np.zeros((0, 3)), np.zeros((0, 3)))[0].shape == (0,)


def test_time_of_impact_catches_a_thin_plate_that_passes_within_one_frame(cube):
    start = translation(-0.5, -50.0, -0.5)
    end = translation(-0.5, 50.0, -0.5)
    plate_scale = (2.0, 0.02, 2.0)
    plate_at = lambda pose: pose @ np.diag([*plate_scale, 1.0])
    assert not quarn.collide(cube, np.eye(4), cube, plate_at(start))
    assert not quarn.collide(cube, np.eye(4), cube, plate_at(end))
    time, distance, points, triangles = quarn.time_of_impact(cube, np.eye(4), np.eye(4), cube, start, end,
                                                             scale_b=plate_scale)
    # The plate's top face (0.02 above its origin) meets the cube's bottom
    # face (y = 0) after 49.98 of 100 units.
    assert time == pytest.approx(0.4998, abs=2e-4)
    assert distance <= 2e-4
    assert points.shape == (2, 3) and triangles.shape == (2,)
    assert quarn.time_of_impact(cube, np.eye(4), np.eye(4), cube, translation(5.0, -50.0), translation(5.0, 50.0),
                                scale_b=plate_scale) is None


def test_queries_on_many_threads_answer_as_on_one(cube):
    origins = np.random.default_rng(3).uniform(-3, 3, (500, 3))
    directions = 0.5 - origins
    expected = quarn.ray_cast(cube, np.eye(4), origins, directions)[0]
    expected_distance = quarn.distance(cube, np.eye(4), cube, scaled(1.0, 2.0, 0.3))[0]
    failures = []

    def work():
        for _ in range(20):
            if not np.array_equal(quarn.ray_cast(cube, np.eye(4), origins, directions)[0], expected):
                failures.append("ray_cast")
            if quarn.distance(cube, np.eye(4), cube, scaled(1.0, 2.0, 0.3))[0] != expected_distance:
                failures.append("distance")

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
