"""Every bad input raises the documented exception, with a message that
names what is wrong, and never reaches the library."""
import numpy as np
import pytest

import quarn
from conftest import translation, unit_cube

VERTICES, FACES = unit_cube()
SHAPE = quarn.MeshShape(VERTICES, FACES)
NAN_POSE = translation(np.nan)
INF_POSE = translation(0.0, np.inf)
GOOD_BOXES = np.array([[[0, 0, 0], [1, 1, 1]]], dtype=np.float32)
TRIANGLE = VERTICES[FACES[0]]


def with_value(array, index, value):
    changed = np.array(array, dtype=np.float64)
    changed[index] = value
    return changed


def transposed(pose):
    return np.ascontiguousarray(np.asarray(pose).T)


TURNED_POSE = (quarn.Transformation.translation((3, -2, 1)) @ quarn.Transformation.z_rotation(0.5)).to_numpy()
PROJECTIVE_POSE = np.diag([1.0, 1.0, 1.0, 2.0])


def resolve_with_spheres(sphere_1, sphere_2):
    return quarn.resolve_collision(1.0, sphere_1, sphere_2, (0, 0, 0), (1, 0, 0), quarn.MotionProperties(),
                                   quarn.MotionProperties())


def nan_vector():
    vector = quarn.Vector3(1, 2, 3)
    vector.y = np.nan
    return vector


CASES = [
    # (name, call, exception, words the message holds)
    ("vertices of two columns", lambda: quarn.MeshShape(VERTICES[:, :2], FACES), ValueError, "(N, 3)"),
    ("vertices as one row", lambda: quarn.MeshShape(VERTICES[0], FACES), ValueError, "(N, 3)"),
    ("faces of four columns", lambda: quarn.MeshShape(VERTICES, np.zeros((2, 4), np.int32)), ValueError, "(N, 3)"),
    ("complex vertices", lambda: quarn.MeshShape(VERTICES.astype(complex), FACES), TypeError, "complex"),
    ("boolean vertices", lambda: quarn.MeshShape(VERTICES > 0, FACES), TypeError, "bool"),
    ("text vertices", lambda: quarn.MeshShape(VERTICES.astype(str), FACES), TypeError, "dtype"),
    ("big-endian vertices", lambda: quarn.MeshShape(VERTICES.astype(">f4"), FACES), TypeError, "byte order"),
    ("float faces", lambda: quarn.MeshShape(VERTICES, FACES.astype(np.float64)), TypeError, "integers"),
    ("object faces", lambda: quarn.MeshShape(VERTICES, [[0, 1, None]]), TypeError, "object"),
    ("ragged faces", lambda: quarn.MeshShape(VERTICES, [[0, 1, 2], [0, 1]]), TypeError, "array of numbers"),
    ("NaN vertex", lambda: quarn.MeshShape(with_value(VERTICES, (3, 1), np.nan), FACES), ValueError, "row 3"),
    ("infinite vertex", lambda: quarn.MeshShape(with_value(VERTICES, (5, 2), -np.inf), FACES), ValueError, "row 5"),
    ("vertex beyond float range", lambda: quarn.MeshShape(with_value(VERTICES, (2, 0), 1e40), FACES), ValueError,
     "row 2"),
    ("face index past the vertices", lambda: quarn.MeshShape(VERTICES, np.where(FACES == 6, 8, FACES)), ValueError,
     "vertex 8"),
    ("negative face index", lambda: quarn.MeshShape(VERTICES, np.where(FACES == 6, -1, FACES)), ValueError,
     "vertex -1"),
    ("face index far past the vertices", lambda: quarn.MeshShape(VERTICES, FACES.astype(np.uint64) + 2**40),
     ValueError, "vertices"),
    ("leaf capacity zero", lambda: quarn.MeshShape(VERTICES, FACES, leaf_capacity=0), ValueError, "leaf_capacity"),
    ("volume as text", lambda: quarn.MeshShape(VERTICES, FACES, volume="sphere"), TypeError, "incompatible"),
    ("pose of 3 x 4", lambda: quarn.collide(SHAPE, np.eye(4)[:3], SHAPE, np.eye(4)), ValueError, "(4, 4)"),
    ("pose as a shape", lambda: quarn.collide(SHAPE, SHAPE, SHAPE, np.eye(4)), TypeError, "MeshShape"),
    ("NaN pose", lambda: quarn.collide(SHAPE, np.eye(4), SHAPE, NAN_POSE), ValueError, "pose_b"),
    ("infinite pose", lambda: quarn.contacts(SHAPE, INF_POSE, SHAPE, np.eye(4)), ValueError, "pose_a"),
    ("NaN Transformation", lambda: quarn.collide(SHAPE, np.eye(4), SHAPE, quarn.Transformation.translation(
        (1.0, 0.0, 0.0)) @ quarn.Transformation.scale((3e38, 3e38, 3e38)) @ quarn.Transformation.scale(
        (3e38, 3e38, 3e38))), ValueError, "pose_b"),
    ("transposed pose", lambda: quarn.collide(SHAPE, transposed(translation(2.0)), SHAPE, np.eye(4)), ValueError,
     "pose_a looks transposed"),
    ("transposed turned pose", lambda: quarn.contacts(SHAPE, np.eye(4), SHAPE, transposed(TURNED_POSE)),
     ValueError, "pose_b looks transposed"),
    ("transposed Transformation", lambda: quarn.collide(SHAPE, np.eye(4), SHAPE, quarn.Transformation(
        transposed(translation(0.0, 0.0, 5.0)))), ValueError, "pose_b looks transposed"),
    ("projective pose", lambda: quarn.collide(SHAPE, PROJECTIVE_POSE, SHAPE, np.eye(4)), ValueError,
     "pose_a's bottom row is (0, 0, 0, 2), where a pose has (0, 0, 0, 1)"),
    ("shape as an array", lambda: quarn.collide(VERTICES, np.eye(4), SHAPE, np.eye(4)), TypeError, "incompatible"),
    ("negative contact limit", lambda: quarn.contacts(SHAPE, np.eye(4), SHAPE, np.eye(4), max_contacts=-1),
     ValueError, "max_contacts"),
    ("negative distance bound", lambda: quarn.distance(SHAPE, np.eye(4), SHAPE, np.eye(4), upper_bound=-1.0),
     ValueError, "upper_bound"),
    ("NaN distance error", lambda: quarn.distance(SHAPE, np.eye(4), SHAPE, np.eye(4), relative_error=np.nan),
     ValueError, "relative_error"),
    ("NaN pose for a distance", lambda: quarn.distance(SHAPE, NAN_POSE, SHAPE, np.eye(4)), ValueError, "pose_a"),
    ("rays of two columns", lambda: quarn.ray_cast(SHAPE, np.eye(4), np.zeros((2, 2)), np.ones((2, 2))),
     ValueError, "(N, 3)"),
    ("fewer directions than origins", lambda: quarn.ray_cast(SHAPE, np.eye(4), np.zeros((2, 3)), np.ones((1, 3))),
     ValueError, "as many rows as origins"),
    ("zero ray direction", lambda: quarn.ray_cast(SHAPE, np.eye(4), np.zeros((2, 3)), [[1, 0, 0], [0, 0, 0]]),
     ValueError, "directions row 1 is zero"),
    ("NaN ray origin", lambda: quarn.ray_cast(SHAPE, np.eye(4), [[0, np.nan, 0]], [[1, 0, 0]]), ValueError,
     "row 0"),
    ("negative ray length", lambda: quarn.ray_cast(SHAPE, np.eye(4), [[0, 0, 0]], [[1, 0, 0]], max_distance=-2.0),
     ValueError, "max_distance"),
    ("scaled pose for a time of impact", lambda: quarn.time_of_impact(
        SHAPE, np.diag([2.0, 2.0, 2.0, 1.0]), np.eye(4), SHAPE, np.eye(4), np.eye(4)), ValueError,
     "start_a must be a rotation and a translation"),
    ("mirrored pose for a time of impact", lambda: quarn.time_of_impact(
        SHAPE, np.eye(4), np.eye(4), SHAPE, np.eye(4), np.diag([1.0, 1.0, -1.0, 1.0])), ValueError, "end_b"),
    ("zero time tolerance", lambda: quarn.time_of_impact(
        SHAPE, np.eye(4), np.eye(4), SHAPE, np.eye(4), np.eye(4), time_tolerance=0.0), ValueError,
     "time_tolerance"),
    ("triangle of 2 corners", lambda: quarn.triangle_intersection(TRIANGLE[:2], TRIANGLE), ValueError, "(3, 3)"),
    ("NaN triangle", lambda: quarn.triangle_intersection_points(TRIANGLE, with_value(TRIANGLE, (1, 1), np.nan)),
     ValueError, "row 1"),
    ("boxes of (N, 3)", lambda: quarn.CollisionManager().update(VERTICES), ValueError, "(N, 2, 3)"),
    ("NaN box", lambda: quarn.CollisionManager().update(with_value(GOOD_BOXES, (0, 1, 2), np.nan)), ValueError,
     "row 0"),
    ("inverted box", lambda: quarn.CollisionManager().update(GOOD_BOXES[:, ::-1]), ValueError, "lower corner"),
    ("vector of 4", lambda: quarn.Vector3([1, 2, 3, 4]), ValueError, "(3)"),
    ("NaN vector", lambda: quarn.Vector3(np.nan, 0, 0), ValueError, "x"),
    ("infinite quaternion", lambda: quarn.Quaternion(1, 0, np.inf, 0), ValueError, "y"),
    ("sphere without radius", lambda: quarn.resolve_collision(1.0, ((0, 0, 0),), ((1, 0, 0), 1), (0, 0, 0),
                                                              (1, 0, 0), quarn.MotionProperties(),
                                                              quarn.MotionProperties()), TypeError, "centre, radius"),
    ("radius as text", lambda: resolve_with_spheres(((0, 0, 0), "1"), ((1, 0, 0), 1)), TypeError,
     "sphere_1 radius must be a number"),
    ("negative radius", lambda: resolve_with_spheres(((0, 0, 0), 1), ((1, 0, 0), -0.5)), ValueError,
     "sphere_2 radius must not be negative"),
    ("NaN contact normal", lambda: quarn.resolve_collision(1.0, ((0, 0, 0), 1), ((1, 0, 0), 1), (0, 0, 0),
                                                           (np.nan, 0, 0), quarn.MotionProperties(),
                                                           quarn.MotionProperties()), ValueError, "contact_normal"),
    ("NaN set on a vector", lambda: quarn.resolve_collision(1.0, ((0, 0, 0), 1), ((1, 0, 0), 1), nan_vector(),
                                                             (1, 0, 0), quarn.MotionProperties(),
                                                             quarn.MotionProperties()), ValueError, "contact_point"),
    ("infinite speed", lambda: quarn.MotionProperties((1, 0, 0), np.inf), ValueError, "speed"),
]


@pytest.mark.parametrize("call, exception, words", [case[1:] for case in CASES], ids=[case[0] for case in CASES])
def test_bad_input_raises(call, exception, words):
    with pytest.raises(exception) as raised:
        call()
    assert words in str(raised.value)


def test_a_refused_update_leaves_the_boxes_as_they_were():
    manager = quarn.CollisionManager()
    boxes = np.array([[[0, 0, 0], [1, 1, 1]], [[0.5, 0.5, 0.5], [2, 2, 2]]], dtype=np.float32)
    manager.update(boxes)
    with pytest.raises(ValueError):
        manager.update(with_value(np.concatenate([boxes, boxes]), (3, 0, 0), np.nan))
    np.testing.assert_array_equal(manager.boxes, boxes)
    np.testing.assert_array_equal(manager.update(boxes), [[1, 0]])


def test_triangle_index_out_of_range_raises_index_error():
    with pytest.raises(IndexError):
        SHAPE.triangle(len(FACES))
    with pytest.raises(IndexError):
        SHAPE.triangle(-1)


@pytest.mark.parametrize("scale", [1.0, 100.0])
def test_only_a_matrix_that_looks_transposed_is_called_so_and_a_rounded_pose_is_taken(scale):
    # A pose built in double: its inverse and products carry rounding in the
    # bottom row, far below the tolerance, and are placements all the same.
    pose = TURNED_POSE.astype(np.float64)
    pose[:3, 3] *= scale
    noisy = pose.copy()
    noisy[3] += (1e-9, -1e-9, 1e-9, 1e-9)
    big = quarn.MeshShape(VERTICES * scale, FACES)
    for placement in (pose, noisy, np.linalg.inv(np.linalg.inv(pose))):
        assert quarn.collide(big, placement, big, pose)
        assert not quarn.collide(big, placement, big, translation(10 * scale))
    # Translation in both the bottom row and the last column is no
    # transposed pose, just not a pose.
    neither = pose.copy()
    neither[3, :3] = (scale, 0, 0)
    with pytest.raises(ValueError) as raised:
        quarn.collide(big, neither, big, np.eye(4))
    assert "transposed" not in str(raised.value) and "bottom row" in str(raised.value)
