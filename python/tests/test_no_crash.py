"""No input crashes the interpreter: member_sweep.py calls every member of the
module with a bad self and bad arguments in a child interpreter, and every
bad self, and every object whose __init__ never ran, raises TypeError."""
import json
import pathlib
import subprocess
import sys

import pytest

SWEEP = pathlib.Path(__file__).with_name("member_sweep.py")


def records_of(output):
    text = output.decode() if isinstance(output, bytes) else output or ""
    return [json.loads(line) for line in text.splitlines() if line.endswith("}")]


def last_call(records):
    calls = [record for record in records if "call" in record]
    return calls[-1] if calls else "its start"


@pytest.fixture(scope="module")
def sweep():
    # The whole sweep takes about a second; an object without a value can
    # also hang (a lock in uninitialised memory) rather than crash.
    try:
        run = subprocess.run([sys.executable, "-X", "faulthandler", str(SWEEP)], capture_output=True, text=True,
                             timeout=120)
    except subprocess.TimeoutExpired as expired:
        pytest.fail(f"the child interpreter hung in {last_call(records_of(expired.stdout))}")
    records = records_of(run.stdout)
    assert run.returncode == 0, (f"the child interpreter ended with status {run.returncode} in "
                                 f"{last_call(records)}:\n{run.stderr[-3000:]}")
    return records[-1], [record for record in records if "outcome" in record]


def test_every_member_is_swept(sweep):
    summary, outcomes = sweep
    assert summary["missing"] == [], "add working arguments to member_sweep.py's CANDIDATES or real_objects()"
    # The members that once crashed or read uninitialised memory, and one of
    # each kind, must be among those introspection found.
    assert {"Vector3.norm", "Vector3.normalized", "Quaternion.conjugate", "Quaternion.to_transformation",
            "MeshShape.triangle_count", "MeshShape.depth", "MeshShape.volume", "CollisionManager.box_count",
            "CollisionManager.boxes", "CollisionManager.update", "MotionProperties.direction", "MeshVolume.name",
            "Transformation.translation", "collide", "resolve_collision"} <= set(summary["swept"])
    assert {outcome["member"].removesuffix(" (set)") for outcome in outcomes} == set(summary["swept"])
    assert "MotionProperties.direction (set)" in {outcome["member"] for outcome in outcomes}


def test_a_bad_self_raises_type_error(sweep):
    _, outcomes = sweep
    bad_self = [outcome for outcome in outcomes if outcome["kind"].startswith("bad self")]
    assert {outcome["kind"] for outcome in bad_self} >= {"bad self: None", "bad self: an uninitialised object",
                                                         "bad self: a Vector3", "bad self: a MeshShape"}
    assert [outcome for outcome in bad_self if outcome["outcome"] != "TypeError"] == []


def test_an_object_whose_init_never_ran_raises_type_error_saying_so(sweep):
    _, outcomes = sweep
    uninitialised = [outcome for outcome in outcomes if "uninitialised" in outcome["kind"]]
    assert {outcome["member"] for outcome in uninitialised} >= {"MeshShape.triangle_count", "collide",
                                                                 "resolve_collision", "Vector3.dot"}
    assert [outcome for outcome in uninitialised
            if outcome["outcome"] != "TypeError" or "without __init__" not in outcome["message"]] == []


def test_none_for_an_argument_raises_type_error_or_is_taken(sweep):
    _, outcomes = sweep
    none_arguments = [outcome for outcome in outcomes if outcome["kind"].startswith("None argument")]
    assert [outcome for outcome in none_arguments if outcome["outcome"] not in ("TypeError", "returned")] == []
    # Only the optional numpy protocol arguments and an enum's comparison
    # partner take None; the functions refuse it everywhere.
    assert {outcome["member"] for outcome in none_arguments if outcome["outcome"] == "returned"} <= {
        "Vector3.__array__", "Transformation.__array__", "IntersectionType.__eq__", "IntersectionType.__ne__",
        "MeshVolume.__eq__", "MeshVolume.__ne__"}
