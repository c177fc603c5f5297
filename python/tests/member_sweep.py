"""Calls every member of the module quarn with bad input, in an interpreter of
its own (test_no_crash.py runs it), so that a crash ends this process only.

Members are found by introspection: every method and property of every class
of the module, and every function and static method. For each, arguments that
work are searched among CANDIDATES (with a real object as self); then the
same call is made with:
  - self replaced by None, by an object of every other class of the module,
    and by an object whose __init__ never ran ("bad self");
  - each argument in turn replaced by None ("None argument");
  - each argument that is an object of the module replaced by an object of
    its class whose __init__ never ran ("uninitialised argument").
Writes one JSON line before each call and one with its outcome after it, so
that a crash names the call it happened in, and finally a summary with every
member swept and those for which no working arguments were found.
"""
import json
import sys

import numpy as np

import quarn

VERTICES = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], dtype=np.float32)
FACES = np.array([[0, 1, 2], [0, 1, 3], [0, 2, 3], [1, 2, 3]], dtype=np.int32)
BOXES = np.array([[[0, 0, 0], [1, 1, 1]], [[0.5, 0.5, 0.5], [2, 2, 2]]], dtype=np.float32)


def real_objects():
    """A working object of every class of the module that is not an enum."""
    manager = quarn.CollisionManager()
    manager.update(BOXES)
    return {
        quarn.Vector3: quarn.Vector3(1, 2, 3),
        quarn.Transformation: quarn.Transformation.translation((1, 2, 3)),
        quarn.Quaternion: quarn.Quaternion(1, 0, 0, 0),
        quarn.MeshShape: quarn.MeshShape(VERTICES, FACES),
        quarn.CollisionManager: manager,
        quarn.MotionProperties: quarn.MotionProperties((1, 0, 0), 2.0, (0, 0, 1), 1.0),
    }


CLASSES = sorted((value for value in vars(quarn).values() if isinstance(value, type)), key=lambda cls: cls.__name__)
OBJECTS = real_objects()
for enum_class in (cls for cls in CLASSES if hasattr(cls, "__members__")):
    OBJECTS[enum_class] = next(iter(enum_class.__members__.values()))

SHAPE = OBJECTS[quarn.MeshShape]
MOTION = OBJECTS[quarn.MotionProperties]
SPHERE = ((0.0, 0.0, 0.0), 1.0)
CANDIDATES = [
    (),
    (0,),
    (2.0,),
    ((1.0, 0.0, 0.0),),
    (OBJECTS[quarn.Vector3],),
    (OBJECTS[quarn.Quaternion],),
    (OBJECTS[quarn.Transformation],),
    (np.eye(4),),
    (BOXES,),
    (1.0, 2.0, 3.0),
    (1.0, 0.0, 0.0, 0.0),
    ((0.0, 0.0, 1.0), 0.5),
    (VERTICES, FACES),
    (VERTICES[FACES[0]], VERTICES[FACES[1]]),
    (SHAPE, np.eye(4), SHAPE, np.eye(4)),
    (SHAPE, np.eye(4), np.zeros((1, 3)), np.ones((1, 3))),
    (SHAPE, np.eye(4), np.eye(4), SHAPE, np.eye(4), np.eye(4)),
    (1.0, SPHERE, SPHERE, (0.0, 0.0, 0.0), (1.0, 0.0, 0.0), MOTION, MOTION),
]
PROPERTY_VALUES = [1.0, (1.0, 0.0, 0.0)]
# Constructors take an object whose __init__ has not run yet as self.
CONSTRUCTORS = {"__init__", "__setstate__"}


def uninitialised(cls):
    return cls.__new__(cls)


def write(record):
    print(json.dumps(record), flush=True)


def attempt(label, kind, call):
    write({"call": label, "kind": kind})
    try:
        call()
    except Exception as error:  # the outcome is what is recorded
        outcome, message = type(error).__name__, str(error)
    else:
        outcome, message = "returned", ""
    write({"member": label, "kind": kind, "outcome": outcome, "message": message})


def working_arguments(function, candidates, make_self=None):
    """The first candidate (self prepended when make_self is given) with
    which function returns, or None."""
    for arguments in candidates:
        prefix = (make_self(),) if make_self else ()
        try:
            function(*prefix, *arguments)
        except Exception:
            continue
        return arguments
    return None


def bad_selves(cls):
    yield "None", lambda: None
    for other in CLASSES:
        if other is not cls:
            yield f"a {other.__name__}", lambda other=other: OBJECTS[other]
    yield "an uninitialised object", lambda: uninitialised(cls)


def sweep_arguments(label, function, arguments, prefix=()):
    """Each argument in turn replaced by None, and each object of the module
    by one of its class whose __init__ never ran."""
    for position, argument in enumerate(arguments):
        replaced = list(arguments)
        replaced[position] = None
        attempt(label, f"None argument {position}", lambda: function(*prefix, *replaced))
        if type(argument) in CLASSES:
            replaced[position] = uninitialised(type(argument))
            attempt(label, f"uninitialised argument {position}", lambda: function(*prefix, *replaced))


def sweep_method(cls, name, method):
    label = f"{cls.__name__}.{name}"
    constructor = name in CONSTRUCTORS
    real_self = (lambda: uninitialised(cls)) if constructor else (lambda: OBJECTS[cls])
    arguments = working_arguments(method, CANDIDATES, real_self)
    if arguments is None:
        return label, False
    for kind, make_self in bad_selves(cls):
        if not (constructor and kind == "an uninitialised object"):
            attempt(label, f"bad self: {kind}", lambda: method(make_self(), *arguments))
    sweep_arguments(label, method, arguments, prefix=(real_self(),))
    return label, True


def sweep_property(cls, name, prop):
    label = f"{cls.__name__}.{name}"
    found = True
    for kind, make_self in bad_selves(cls):
        attempt(label, f"bad self: {kind}", lambda: prop.fget(make_self()))
    if prop.fset is not None:
        value = working_arguments(lambda v: prop.fset(OBJECTS[cls], v), [(v,) for v in PROPERTY_VALUES])
        found = value is not None
        if found:
            for kind, make_self in bad_selves(cls):
                attempt(label + " (set)", f"bad self: {kind}", lambda: prop.fset(make_self(), *value))
            sweep_arguments(label + " (set)", prop.fset, value, prefix=(OBJECTS[cls],))
    return label, found


def sweep_function(label, function):
    arguments = working_arguments(function, CANDIDATES)
    if arguments is None:
        return label, False
    sweep_arguments(label, function, arguments)
    return label, True


def main():
    swept, missing = [], []
    for cls in CLASSES:
        if cls not in OBJECTS:
            missing.append(f"{cls.__name__} (no real object in real_objects())")
            continue
        for name, attribute in vars(cls).items():
            if isinstance(attribute, staticmethod):
                result = sweep_function(f"{cls.__name__}.{name}", getattr(cls, name))
            elif type(attribute) is property:
                result = sweep_property(cls, name, attribute)
            elif callable(attribute) and not isinstance(attribute, cls):
                result = sweep_method(cls, name, getattr(cls, name))
            else:
                continue
            (swept if result[1] else missing).append(result[0])
    for name, function in vars(quarn).items():
        if callable(function) and not isinstance(function, type):
            label, found = sweep_function(name, function)
            (swept if found else missing).append(label)
    write({"swept": swept, "missing": missing})


if __name__ == "__main__":
    sys.exit(main())
