"""Round trips between numpy and the module's types, and what a caller can
do to its arrays and objects without reaching the library's memory."""
import gc
import pickle
import threading

import numpy as np
import pytest

import quarn
from conftest import translation, unit_cube


@pytest.mark.parametrize("dtype", [np.float32, np.float64, np.int32, np.int64, np.uint8])
def test_vertices_of_any_number_dtype_give_the_same_triangles(dtype):
    vertices, faces = unit_cube()
    shape = quarn.MeshShape(vertices.astype(dtype), faces)
    for index, face in enumerate(faces):
        np.testing.assert_array_equal(shape.triangle(index), vertices[face])


@pytest.mark.parametrize("dtype", [np.int8, np.int16, np.int32, np.int64, np.uint16, np.uint32, np.uint64])
def test_faces_of_any_integer_dtype_give_the_same_triangles(dtype):
    vertices, faces = unit_cube()
    shape = quarn.MeshShape(vertices, faces.astype(dtype))
    assert shape.triangle_count == len(faces)
    for index, face in enumerate(faces):
        np.testing.assert_array_equal(shape.triangle(index), vertices[face])


def test_strided_and_transposed_arrays_are_read_through_their_strides():
    vertices, faces = unit_cube()
    wide = np.zeros((len(vertices), 6), dtype=np.float64)
    wide[:, ::2] = vertices
    fortran_faces = np.asfortranarray(faces)
    shape = quarn.MeshShape(wide[:, ::2], fortran_faces)
    pose = np.asfortranarray(translation(0.5, 0.25))
    reference = quarn.MeshShape(vertices, faces)
    for index in range(len(faces)):
        np.testing.assert_array_equal(shape.triangle(index), reference.triangle(index))
    assert quarn.collide(shape, pose, reference, np.eye(4))
    np.testing.assert_array_equal(quarn.Transformation(pose).to_numpy(), translation(0.5, 0.25))


def test_nested_lists_are_taken_as_arrays():
    vertices, faces = unit_cube()
    shape = quarn.MeshShape(vertices.tolist(), faces.tolist())
    assert quarn.collide(shape, np.eye(4).tolist(), shape, translation(1.0).tolist())
    assert not quarn.collide(shape, np.eye(4).tolist(), shape, translation(1.01).tolist())


@pytest.mark.parametrize("values", [(1.5, -2.0, 3.25), (0.0, 0.0, 0.0), (1e30, -1e-30, 7.0)])
def test_vector3_round_trip(values):
    vector = quarn.Vector3(*values)
    expected = np.array(values, dtype=np.float32)
    np.testing.assert_array_equal(vector.to_numpy(), expected)
    np.testing.assert_array_equal(np.asarray(vector), expected)
    np.testing.assert_array_equal(quarn.Vector3(expected).to_numpy(), expected)
    assert (vector.x, vector.y, vector.z) == tuple(expected)
    assert np.asarray(vector, dtype=np.float64).dtype == np.float64


def test_transformation_round_trip_keeps_rows_as_rows():
    matrix = np.arange(16, dtype=np.float32).reshape(4, 4)
    transformation = quarn.Transformation(matrix)
    np.testing.assert_array_equal(transformation.to_numpy(), matrix)
    np.testing.assert_array_equal(np.asarray(transformation), matrix)
    np.testing.assert_array_equal(quarn.Transformation.translation((1, 2, 3)).to_numpy()[:3, 3], [1, 2, 3])
    np.testing.assert_array_equal(quarn.Transformation().to_numpy(), np.eye(4))


def test_quaternion_round_trip_is_scalar_first():
    q = quarn.Quaternion(0.5, -1.0, 2.0, 0.25)
    np.testing.assert_array_equal(q.to_numpy(), [0.5, -1.0, 2.0, 0.25])
    assert (q.w, q.x, q.y, q.z) == (0.5, -1.0, 2.0, 0.25)


def test_broad_phase_keeps_the_boxes_it_was_given_and_follows_a_changing_count():
    rng = np.random.default_rng(21)
    manager = quarn.CollisionManager()
    for count in (40, 40, 25, 60, 0, 10):
        lower = rng.uniform(-20, 20, size=(count, 3)).astype(np.float32)
        boxes = np.stack([lower, lower + rng.uniform(0.5, 8, size=(count, 3)).astype(np.float32)], axis=1)
        pairs = manager.update(boxes)
        assert manager.box_count == count
        np.testing.assert_array_equal(manager.boxes, boxes)
        # Boxes drawn well clear of the 0.0001 tolerance: the brute-force
        # pairs are the manager's, each once in some order.
        overlap = np.all((boxes[:, None, 0] <= boxes[None, :, 1]) & (boxes[None, :, 0] <= boxes[:, None, 1]), axis=2)
        expected = {(a, b) for a in range(count) for b in range(a + 1, count) if overlap[a, b]}
        assert pairs.shape == (len(expected), 2)
        assert {tuple(sorted(pair)) for pair in pairs.tolist()} == expected


def test_results_and_inputs_are_copies():
    vertices, faces = unit_cube()
    shape = quarn.MeshShape(vertices, faces)
    vertices[:] = 100.0
    faces[:] = 0
    np.testing.assert_array_equal(shape.triangle(0), unit_cube()[0][unit_cube()[1][0]])
    pairs, points = quarn.contacts(shape, np.eye(4), shape, translation(0.5))
    pairs[:] = -1
    points[0][:] = np.nan
    again_pairs, again_points = quarn.contacts(shape, np.eye(4), shape, translation(0.5))
    assert (again_pairs >= 0).all() and np.isfinite(again_points[0]).all()


def test_a_manager_outlives_the_arrays_and_shapes_it_was_given():
    manager = quarn.CollisionManager()
    boxes = np.array([[[0, 0, 0], [1, 1, 1]], [[0.5, 0.5, 0.5], [2, 2, 2]]], dtype=np.float32)
    manager.update(boxes)
    del boxes
    gc.collect()
    np.testing.assert_array_equal(manager.update(manager.boxes), [[1, 0]])


def test_queries_on_many_threads_answer_as_on_one():
    vertices, faces = unit_cube()
    shape = quarn.MeshShape(vertices, faces)
    offsets = np.linspace(-1.5, 1.5, 61)
    expected = [quarn.collide(shape, np.eye(4), shape, translation(x, x / 3)) for x in offsets]
    expected_pairs = [quarn.contacts(shape, np.eye(4), shape, translation(x, x / 3))[0] for x in offsets]
    manager = quarn.CollisionManager()
    failures = []

    def work(seed):
        rng = np.random.default_rng(seed)
        for _ in range(20):
            for x, answer, pairs in zip(offsets, expected, expected_pairs):
                if quarn.collide(shape, np.eye(4), shape, translation(x, x / 3)) != answer:
                    failures.append(("collide", x))
                if not np.array_equal(quarn.contacts(shape, np.eye(4), shape, translation(x, x / 3))[0], pairs):
                    failures.append(("contacts", x))
            lower = rng.uniform(-5, 5, size=(int(rng.integers(1, 50)), 3))
            manager.update(np.stack([lower, lower + 1], axis=1))

    threads = [threading.Thread(target=work, args=(seed,)) for seed in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def test_a_motions_vectors_are_its_own_and_a_copy_is_asked_for():
    motion = quarn.MotionProperties((1, 0, 0), 5.0, (0, 0, 1), 1.0)
    motion.direction.x = -1.0
    motion.rotation_axis.y = 2.0
    assert (motion.direction.x, motion.rotation_axis.y) == (-1.0, 2.0)
    alias = motion.direction
    motion.direction = (0, 0, 1)
    assert alias.to_numpy().tolist() == [0, 0, 1]
    copy = quarn.Vector3(motion.direction)
    copy.z = 9.0
    assert motion.direction.z == 1.0
    # What was written through reaches the library: the same call on a
    # motion built with those values answers the same.
    other = quarn.MotionProperties((-1, 0, 0), 5.0)
    written = quarn.resolve_collision(1.0, ((-1, 0, 0), 1), ((1, 0, 0), 1), (0, 0, 0), (1, 0, 0), motion, other)
    built = quarn.resolve_collision(1.0, ((-1, 0, 0), 1), ((1, 0, 0), 1), (0, 0, 0), (1, 0, 0),
                                    quarn.MotionProperties((0, 0, 1), 5.0, (0, 2, 1), 1.0), other)
    assert [repr(result) for result in written] == [repr(result) for result in built]
    # A vector read from a motion keeps the motion alive.
    del motion
    gc.collect()
    assert alias.to_numpy().tolist() == [0, 0, 1]


def test_the_managers_boxes_are_read_only_and_move_through_update():
    manager = quarn.CollisionManager()
    boxes = np.array([[[0, 0, 0], [1, 1, 1]], [[5, 5, 5], [6, 6, 6]]], dtype=np.float32)
    manager.update(boxes)
    with pytest.raises(ValueError, match="read-only"):
        manager.boxes[1, 0] = 0.5
    moved = manager.boxes.copy()
    moved[1, 0] = 0.5
    np.testing.assert_array_equal(manager.update(moved), [[1, 0]])
    np.testing.assert_array_equal(manager.boxes, moved)


@pytest.mark.parametrize("member", [*quarn.MeshVolume.__members__.values(), quarn.IntersectionType.LINE_SEGMENT])
def test_an_enum_member_keeps_its_name_value_hash_and_pickles(member):
    kind = type(member).__name__
    assert (repr(member), str(member)) == (f"<{kind}.{member.name}: {member.value}>", f"{kind}.{member.name}")
    assert getattr(type(member), member.name) is member
    assert hash(member) == member.value == int(member)
    copy = pickle.loads(pickle.dumps(member))
    assert copy == member and not copy != member and type(copy) is type(member)
    assert member != member.value and member != quarn.IntersectionType(member.value + 1)
