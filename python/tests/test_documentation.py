"""What help(quarn) shows is true: signatures name real types."""
import pydoc
import re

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

