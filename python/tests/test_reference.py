"""Every binding answers exactly as the C++ call does on the seeded cases
that the reference program wrote with the library's own answers."""
import numpy as np
import pytest

import quarn
from conftest import translation, unit_cube

VOLUMES = {int(volume.value): volume for volume in quarn.MeshVolume.__members__.values()}


def test_triangle_intersection_matches_the_library(reference):
    a, b = reference["triangle_a"], reference["triangle_b"]
    touching = reference["triangle_touching"]
    types = reference["triangle_type"]
    offsets = reference["triangle_point_offsets"]
    points = reference["triangle_points"]
    assert set(types) >= {0, 1, 3, 6}, "the cases must reach every kind of result"
    for pair in range(len(a)):
        assert quarn.triangle_intersection(a[pair], b[pair]) == bool(touching[pair]), pair
        kind, where = quarn.triangle_intersection_points(a[pair], b[pair])
        assert int(kind.value) == types[pair], pair
        np.testing.assert_array_equal(where, points[offsets[pair]:offsets[pair + 1]], err_msg=f"pair {pair}")


def mesh_cases(reference):
    vertices, vertex_offsets = reference["mesh_vertices"], reference["mesh_vertex_offsets"]
    faces, face_offsets = reference["mesh_faces"], reference["mesh_face_offsets"]
    volumes, leaves = reference["mesh_volume"], reference["mesh_leaf_capacity"]
    poses = reference["mesh_pose"]
    for scene in range(len(reference["mesh_touching"])):
        shapes = []
        for side in (2 * scene, 2 * scene + 1):
            shapes.append(quarn.MeshShape(
                vertices[vertex_offsets[side]:vertex_offsets[side + 1]],
                faces[face_offsets[side]:face_offsets[side + 1]],
                volume=VOLUMES[int(volumes[side])], leaf_capacity=int(leaves[side])))
        yield scene, shapes[0], poses[2 * scene], shapes[1], poses[2 * scene + 1]


def test_collide_matches_the_library(reference):
    touching = reference["mesh_touching"]
    assert 0 < touching.sum() < len(touching), "the cases must hold touching and apart pairs"
    for scene, shape_a, pose_a, shape_b, pose_b in mesh_cases(reference):
        assert quarn.collide(shape_a, pose_a, shape_b, pose_b) == bool(touching[scene]), scene
        assert quarn.collide(shape_a, quarn.Transformation(pose_a), shape_b, quarn.Transformation(pose_b)) == \
            bool(touching[scene]), scene


def test_contacts_match_the_library_pair_by_pair_and_point_by_point(reference):
    contact_offsets = reference["contact_offsets"]
    pairs = reference["contact_pairs"]
    point_offsets = reference["contact_point_offsets"]
    points = reference["contact_points"]
    for scene, shape_a, pose_a, shape_b, pose_b in mesh_cases(reference):
        found_pairs, found_points = quarn.contacts(shape_a, pose_a, shape_b, pose_b)
        first, last = contact_offsets[scene], contact_offsets[scene + 1]
        assert found_pairs.dtype == np.int64 and found_pairs.shape == (last - first, 2)
        np.testing.assert_array_equal(found_pairs, pairs[first:last], err_msg=f"scene {scene}")
        assert len(found_points) == last - first
        for contact, where in enumerate(found_points, start=first):
            np.testing.assert_array_equal(where, points[point_offsets[contact]:point_offsets[contact + 1]],
                                          err_msg=f"scene {scene}, contact {contact}")


def test_contact_normals_and_depths_match_the_library(reference):
    contact_offsets = reference["contact_offsets"]
    normals, depths = reference["contact_normals"], reference["contact_depths"]
    assert (depths > 0).any() and (depths == 0).any(), "the cases must hold overlapping and merely touching pairs"
    for scene, shape_a, pose_a, shape_b, pose_b in mesh_cases(reference):
        pairs, points, found_normals, found_depths = quarn.contacts_with_normals(shape_a, pose_a, shape_b, pose_b)
        first, last = contact_offsets[scene], contact_offsets[scene + 1]
        expected_pairs, expected_points = quarn.contacts(shape_a, pose_a, shape_b, pose_b)
        np.testing.assert_array_equal(pairs, expected_pairs, err_msg=f"scene {scene}")
        assert len(points) == len(expected_points)
        assert found_normals.dtype == np.float32 and found_normals.shape == (last - first, 3)
        assert found_depths.dtype == np.float32 and found_depths.shape == (last - first,)
        np.testing.assert_array_equal(found_normals, normals[first:last], err_msg=f"scene {scene}")
        np.testing.assert_array_equal(found_depths, depths[first:last], err_msg=f"scene {scene}")
        np.testing.assert_allclose(np.linalg.norm(found_normals, axis=1), 1.0, atol=1e-6)


def test_contacts_with_normals_keeps_the_contact_limit():
    vertices, faces = unit_cube()
    shape = quarn.MeshShape(vertices, faces)
    pose_b = translation(0.5)
    pairs, points, normals, depths = quarn.contacts_with_normals(shape, np.eye(4), shape, pose_b, max_contacts=3)
    assert pairs.shape == (3, 2) and len(points) == 3 and normals.shape == (3, 3) and depths.shape == (3,)
    pairs, points, normals, depths = quarn.contacts_with_normals(shape, np.eye(4), shape, pose_b, max_contacts=0)
    assert pairs.shape == (0, 2) and points == [] and normals.shape == (0, 3) and depths.shape == (0,)


def test_broad_phase_reports_the_library_pairs_in_its_order(reference):
    bounds = reference["box_bounds"]
    pairs, offsets = reference["box_pairs"], reference["box_pair_offsets"]
    assert offsets[-1] > 0, "the boxes must overlap somewhere"
    manager = quarn.CollisionManager()
    for frame, boxes in enumerate(bounds):
        found = manager.update(boxes)
        np.testing.assert_array_equal(found, pairs[offsets[frame]:offsets[frame + 1]], err_msg=f"frame {frame}")


def test_resolve_collision_matches_the_library(reference):
    inputs = reference["response_inputs"]
    motions_in, motions_out = reference["response_motions_in"], reference["response_motions_out"]

    def motion(row):
        return quarn.MotionProperties(row[0:3], row[3], row[4:7], row[7])

    def as_row(result):
        return np.array([*np.asarray(result.direction), result.speed, *np.asarray(result.rotation_axis),
                         result.angular_speed], dtype=np.float32)

    for case, row in enumerate(inputs):
        restitution = row[0]
        sphere_1 = (row[1:4], row[4])
        sphere_2 = (row[5:8], row[8])
        result_1, result_2 = quarn.resolve_collision(restitution, sphere_1, sphere_2, row[9:12], row[12:15],
                                                     motion(motions_in[case, 0]), motion(motions_in[case, 1]))
        np.testing.assert_array_equal(as_row(result_1), motions_out[case, 0], err_msg=f"case {case}")
        np.testing.assert_array_equal(as_row(result_2), motions_out[case, 1], err_msg=f"case {case}")


def test_quaternions_and_transformations_match_the_library(reference):
    axes, angles, vectors = reference["math_axes"], reference["math_angles"], reference["math_vectors"]
    quaternions, quaternion_matrices = reference["math_quaternions"], reference["math_quaternion_matrices"]
    factories, composed = reference["math_factory_matrices"], reference["math_composed"]
    for sample in range(len(axes)):
        q = quarn.Quaternion.from_axis_angle(axes[sample], angles[sample, 0])
        np.testing.assert_array_equal(q.to_numpy(), quaternions[sample])
        np.testing.assert_array_equal(np.asarray(q.to_transformation()), quaternion_matrices[sample])
        vector, scale = vectors[sample]
        made = [quarn.Transformation.translation(vector), quarn.Transformation.x_rotation(angles[sample, 0]),
                quarn.Transformation.y_rotation(angles[sample, 1]), quarn.Transformation.z_rotation(angles[sample, 2]),
                quarn.Transformation.scale(scale)]
        for index, transformation in enumerate(made):
            np.testing.assert_array_equal(transformation.to_numpy(), factories[sample, index])
        pose = quarn.Transformation()
        pose.translate_by(vector)
        pose.rotate_by(angles[sample])
        pose.scale_by(scale)
        expected = composed[sample]
        np.testing.assert_array_equal(pose.to_numpy().ravel(), expected[0:16])
        np.testing.assert_array_equal((pose @ q.to_transformation()).to_numpy().ravel(), expected[16:32])
        np.testing.assert_array_equal(pose.mult_vertex(axes[sample]).to_numpy(), expected[32:35])
        np.testing.assert_array_equal(pose.mult_vector(axes[sample]).to_numpy(), expected[35:38])
