"""What help(quarn) shows is true: signatures name real types, and the
collision response does what its docstring says."""
import pydoc
import re

import pytest

import quarn


def test_signatures_name_real_types_and_arguments():
    text = pydoc.render_doc(quarn, renderer=pydoc.plaintext)
    assert re.findall(r"\w+: handle\b|-> handle\b", text) == []
    assert re.findall(r"\barg\d+:", text) == []
    assert "pose_a: Union[quarn.Transformation, numpy.typing.ArrayLike]" in text
    assert "other: Union[quarn.Vector3, numpy.typing.ArrayLike]" in text
    assert "vertices: numpy.typing.ArrayLike" in text
    assert "sphere_1: Tuple[Union[quarn.Vector3, numpy.typing.ArrayLike], float]" in text
    assert "-> Tuple[numpy.ndarray[numpy.int64], List[numpy.ndarray[numpy.float32]]]" in text


def head_on(radius_1, radius_2, direction_1=(1, 0, 0), direction_2=(-1, 0, 0)):
    """Two spheres touching at the origin, normal along x, at speed 5 each;
    the lever arms lie along the normal, so nothing starts to spin."""
    motion_1 = quarn.MotionProperties(direction_1, 5.0)
    motion_2 = quarn.MotionProperties(direction_2, 5.0)
    return quarn.resolve_collision(1.0, ((-radius_1, 0, 0), radius_1), ((radius_2, 0, 0), radius_2), (0, 0, 0),
                                   (1, 0, 0), motion_1, motion_2)


@pytest.mark.parametrize("size", [1.0, 5.0])
def test_resolve_collision_weighs_a_body_by_its_spheres_volume(size):
    assert "mass is its sphere's volume" in quarn.resolve_collision.__doc__
    # Elastic and head-on at equal speeds, body 1 keeps its direction exactly
    # when m1 > 3 m2: radius ratio above 3^(1/3) = 1.44 for a mass that is
    # the volume (it would take 1.73 for an area, 3 for a radius).
    assert head_on(1.5 * size, size)[0].direction.x == 1.0
    assert head_on(1.4 * size, size)[0].direction.x == -1.0


@pytest.mark.parametrize("radii", [(0.0, 1.0), (5.0, 0.0), (1e-9, 1.0)])
def test_resolve_collision_leaves_motions_unchanged_for_a_sphere_without_mass(radii):
    assert "radius 0" in quarn.resolve_collision.__doc__
    motion_1, motion_2 = head_on(*radii)
    assert repr(motion_1) == repr(quarn.MotionProperties((1, 0, 0), 5.0))
    assert repr(motion_2) == repr(quarn.MotionProperties((-1, 0, 0), 5.0))


def test_resolve_collision_turns_bodies_moving_apart_back_towards_each_other():
    assert "already moving apart" in quarn.resolve_collision.__doc__
    motion_1, motion_2 = head_on(1.0, 1.0, direction_1=(-1, 0, 0), direction_2=(1, 0, 0))
    assert (motion_1.direction.x, motion_2.direction.x) == (1.0, -1.0)
