// The Python module quarn: the collision core (Quarn::Core) for numpy users.
#include "array_conversions.h"
#include "typed_arguments.h"

#include "Quarn/Collision/BoxCollisionManager.h"
#include "Quarn/Collision/CollisionResponse.h"
#include "Quarn/Collision/MeshDistance.h"
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshRayCast.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Collision/TimeOfImpact.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Quaternion.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Version.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace py = pybind11;
using namespace Quarn;
using namespace Quarn::Python;

namespace
{
    // Narrows a Python float to 32 bits and checks the narrowed value, not the double. So 1e39,
    // which is finite as a double but becomes infinity as a float, is refused together with NaN
    // and the infinities.
    float FiniteFloat(const double value, const std::string& name)
    {
        const float converted = static_cast<float>(value);
        if (!std::isfinite(converted))
        {
            throw std::invalid_argument(name + " is a NaN, an infinity or beyond the float range");
        }
        return converted;
    }

    // numpy's protocol: __array__(dtype=None, copy=None).
    py::array WithDtype(py::array array, const DtypeLike dtype)
    {
        // dtype=None hands back the float32 array as it was made. Any other dtype goes through
        // numpy's astype, which yields a converted array. The callers accept numpy's copy argument
        // but do not use it, because the array passed in here is one they have just made.
        if (dtype.object.is_none())
        {
            return array;
        }
        return array.attr("astype")(dtype.object);
    }

    // Each thread's own scratch memory for the mesh queries, which run
    // without the GIL: it grows to the largest shapes queried on the thread
    // and stays.
    MeshQueryContext& ThreadContext()
    {
        // The thread_local context is built on each thread's first query and kept from then on.
        // Because the queries release the GIL, two threads querying at once each work in their own
        // scratch memory.
        thread_local MeshQueryContext context;
        return context;
    }

    // Each thread's own scratch memory for the distance and time-of-impact
    // queries, as ThreadContext is for the mesh queries.
    MeshDistanceContext& ThreadDistanceContext()
    {
        // The same per-thread arrangement, but separate from ThreadContext: distance and
        // time-of-impact calls use a different context type from collide and contacts.
        thread_local MeshDistanceContext context;
        return context;
    }

    // A length a caller may give as infinity but not as NaN or below 0.
    float NonNegativeLength(const double value, const std::string& name)
    {
        // NaN is tested by name, because NaN < 0.0 is false and would otherwise pass the range
        // test. Infinity passes and means no limit. A finite double above the float range also
        // becomes float infinity, which is the same as no limit.
        if (std::isnan(value) || value < 0.0)
        {
            throw std::invalid_argument(name + " must be a number of at least 0");
        }
        return static_cast<float>(value);
    }

    // Like NonNegativeLength, but infinity is refused too, through FiniteFloat. Zero is allowed.
    float NonNegativeFinite(const double value, const std::string& name)
    {
        const float converted = FiniteFloat(value, name);
        if (converted < 0.0f)
        {
            throw std::invalid_argument(name + " must not be negative");
        }
        return converted;
    }

    // (distance, points, triangles) of a found pair: the (2, 3) points on
    // shape_a's triangle and shape_b's, and their two triangle numbers.
    py::tuple DistanceTuple(const MeshDistanceResult& result)
    {
        // Row 0 of the points array is shape_a's closest point and row 1 is shape_b's. The two
        // triangle numbers follow the same order, so row i of points lies on triangle i.
        const Vector3 points[2] = {result.point, result.otherPoint};
        py::array_t<std::int64_t> triangles(2);
        triangles.mutable_data()[0] = result.triangle;
        triangles.mutable_data()[1] = result.otherTriangle;
        return py::make_tuple(result.distance, PointsArray(points, 2), triangles);
    }

    // A rigid pose's position and rotation: its upper-left 3 x 3 must be a
    // rotation (orthonormal columns, determinant 1, within 0.001).
    MeshPose ToRigidPose(const PoseLike pose, const std::string& name)
    {
        // ToPose has already checked that every element is finite and that the bottom row is (0,
        // 0, 0, 1). Only the upper-left 3 x 3 block and the last column are read below.
        const Transformation placement = ToPose(pose.object, name);
        const auto at = [&placement](const unsigned row, const unsigned column) {
            return static_cast<double>(placement(row, column));
        };
        double largestDeparture = 0.0;
        // Takes every dot product of column first with column second, which is the block's
        // transpose times itself, and keeps the largest departure from the identity. A scale of 2
        // on x makes column 0 dot column 0 equal 4, a departure of 3, so the pose is refused.
        for (unsigned first = 0; first < 3; ++first)
        {
            for (unsigned second = 0; second < 3; ++second)
            {
                const double dot = at(0, first) * at(0, second) + at(1, first) * at(1, second) +
                                   at(2, first) * at(2, second);
                largestDeparture = std::max(largestDeparture, std::fabs(dot - (first == second ? 1.0 : 0.0)));
            }
        }
        // Orthonormal columns also allow reflections, whose determinant is -1. The cofactor
        // expansion along row 0 tells them apart, so a mirror such as diag(-1, 1, 1) passes the
        // dot-product test but is refused here.
        const double determinant = at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
                                   at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
                                   at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
        // The 0.001 tolerance is absolute, applied to each dot product. The message points to
        // scale_a and scale_b because folding a scale into the pose is the usual way to fail this
        // check.
        if (largestDeparture > 1e-3 || determinant < 0.0)
        {
            throw std::invalid_argument(name + " must be a rotation and a translation only (give the scale as " +
                                        "scale_a or scale_b)");
        }
        // Shepperd's method: the largest of the four squared components
        // first, divided by for the other three.
        const double trace = at(0, 0) + at(1, 1) + at(2, 2);
        double w = 0.0;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        // The trace branch is taken when the trace is at least every diagonal element. That forces
        // the trace to be at least 0, so w is at least 0.5. Example: a quarter turn about z, with
        // rows (0, -1, 0), (1, 0, 0), (0, 0, 1), has trace 1, which equals the largest diagonal
        // element. So w = 0.5 sqrt(2) = 0.7071, z = (1 - (-1)) / (4 x 0.7071) = 0.7071, and x = y
        // = 0.
        if (trace >= std::max({at(0, 0), at(1, 1), at(2, 2)}))
        {
            // The max with 0 keeps sqrt from receiving a slightly negative argument, which
            // rounding within the 0.001 tolerance could otherwise produce.
            w = 0.5 * std::sqrt(std::max(0.0, 1.0 + trace));
            x = (at(2, 1) - at(1, 2)) / (4.0 * w);
            y = (at(0, 2) - at(2, 0)) / (4.0 * w);
            z = (at(1, 0) - at(0, 1)) / (4.0 * w);
        }
        else if (at(0, 0) >= at(1, 1) && at(0, 0) >= at(2, 2))
        {
            // Otherwise the largest diagonal element decides which component comes from a square
            // root. A half turn about x, diag(1, -1, -1), has trace -1, which is below 1, so this
            // branch gives x = 0.5 sqrt(4) = 1 and w = y = z = 0. The chosen square is the largest
            // of four squares that sum to about 1, so the component is about 0.5 or more and the
            // divisions stay well away from zero.
            x = 0.5 * std::sqrt(std::max(0.0, 1.0 + at(0, 0) - at(1, 1) - at(2, 2)));
            w = (at(2, 1) - at(1, 2)) / (4.0 * x);
            y = (at(0, 1) + at(1, 0)) / (4.0 * x);
            z = (at(0, 2) + at(2, 0)) / (4.0 * x);
        }
        else if (at(1, 1) >= at(2, 2))
        {
            // The same construction for y, taken when y's diagonal element is the largest and x's
            // branch was not chosen.
            y = 0.5 * std::sqrt(std::max(0.0, 1.0 + at(1, 1) - at(0, 0) - at(2, 2)));
            w = (at(0, 2) - at(2, 0)) / (4.0 * y);
            x = (at(0, 1) + at(1, 0)) / (4.0 * y);
            z = (at(1, 2) + at(2, 1)) / (4.0 * y);
        }
        else
        {
            // The same construction for z, taken when neither the trace, x nor y was chosen.
            z = 0.5 * std::sqrt(std::max(0.0, 1.0 + at(2, 2) - at(0, 0) - at(1, 1)));
            w = (at(1, 0) - at(0, 1)) / (4.0 * z);
            x = (at(0, 2) + at(2, 0)) / (4.0 * z);
            y = (at(1, 2) + at(2, 1)) / (4.0 * z);
        }
        // Only the position and the rotation are carried over. A scale could not be present,
        // because the orthonormality test above would have refused it.
        MeshPose rigid;
        // The translation is read from the last column, rows 0 to 2, where a pose written row by
        // row keeps it.
        rigid.position = Vector3(placement(0, 3), placement(1, 3), placement(2, 3));
        rigid.rotation = Quaternion(static_cast<float>(w), static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(z));
        return rigid;
    }

    // Every touching triangle pair of the placed shapes, or the first
    // maxContacts, found without the GIL.
    MeshContactList FindContacts(const MeshShape& shapeA, const PoseLike poseA, const MeshShape& shapeB,
                                 const PoseLike poseB, const std::optional<py::ssize_t> maxContacts)
    {
        // Both poses become matrices while the GIL is still held, because reading them touches
        // Python objects. Only plain C++ values are used once the GIL is released below.
        const Transformation placementA = ToPose(poseA.object, "pose_a");
        const Transformation placementB = ToPose(poseB.object, "pose_b");
        if (maxContacts && *maxContacts < 0)
        {
            throw std::invalid_argument("max_contacts must not be negative");
        }
        // Without max_contacts the limit is SIZE_MAX, a count no number of triangle pairs can
        // reach, so every pair is kept.
        MeshContactList list(maxContacts ? static_cast<std::size_t>(*maxContacts) : SIZE_MAX);
        // max_contacts=0 skips the search altogether and returns an empty list without releasing
        // the GIL.
        if (!maxContacts || *maxContacts > 0)
        {
            // The release covers only the search itself. The list is read and turned into arrays
            // by the caller after the GIL is back.
            py::gil_scoped_release release;
            FindMeshContacts(shapeA, placementA, shapeB, placementB, ThreadContext(), list);
        }
        return list;
    }

    // The (K, 2) triangle numbers of the contacts and the points of each.
    std::pair<py::array_t<std::int64_t>, std::vector<py::array_t<float>>> PairsAndPoints(
        const std::vector<StoredMeshContact>& found)
    {
        // The array is in C order, so row k's two triangle numbers sit at 2k and 2k + 1. No
        // contacts gives a (0, 2) array and an empty list of points.
        py::array_t<std::int64_t> pairs({static_cast<py::ssize_t>(found.size()), py::ssize_t{2}});
        std::int64_t* const target = pairs.mutable_data();
        std::vector<py::array_t<float>> points;
        points.reserve(found.size());
        for (std::size_t contact = 0; contact < found.size(); ++contact)
        {
            target[2 * contact] = found[contact].triangle;
            target[2 * contact + 1] = found[contact].otherTriangle;
            // Each contact gets an array of its own, because contacts differ in how many points
            // they have: one point, two segment ends, or a polygon's vertices.
            points.push_back(PointsArray(found[contact].points.data(), found[contact].points.size()));
        }
        return {pairs, points};
    }

    Triangle<Vector3> ToTriangle(const ArrayLike corners3x3, const std::string& name)
    {
        // The shape must be (3, 3) with no leading dimension: one triangle, one corner per row.
        const py::array array = CheckedArray(corners3x3.object, name, 0, {3, 3});
        float corners[9];
        // The copy is row-major, so corner r's x, y and z sit at 3r, 3r + 1 and 3r + 2, as the
        // constructor below reads them.
        CopyFiniteFloats(array, name, corners);
        return Triangle<Vector3>(Vector3(corners[0], corners[1], corners[2]), Vector3(corners[3], corners[4], corners[5]),
                                 Vector3(corners[6], corners[7], corners[8]));
    }

    Sphere ToSphere(const SphereLike sphere, const std::string& name)
    {
        // Anything that is not a sequence of exactly two items raises TypeError before either item
        // is read.
        if (!py::isinstance<py::sequence>(sphere.object) || py::len(sphere.object) != 2)
        {
            throw py::type_error(name + " must be a pair (centre, radius)");
        }
        const py::sequence pair = py::reinterpret_borrow<py::sequence>(sphere.object);
        const Vector3 centre = ToVector3(pair[0], name + " centre");
        const py::object radiusObject = pair[1];
        // The radius must be registered as numbers.Real, as Python's int and float are. So a
        // string or None gives TypeError here instead of failing in the cast to double.
        if (!py::isinstance(radiusObject, py::module_::import("numbers").attr("Real")))
        {
            throw py::type_error(name + " radius must be a number");
        }
        // A radius of 0 is allowed; only negatives are refused after the finiteness check.
        const float radius = FiniteFloat(radiusObject.cast<double>(), name + " radius");
        if (radius < 0.0f)
        {
            throw std::invalid_argument(name + " radius must not be negative");
        }
        return Sphere(centre, radius);
    }

    std::string Text(const Vector3& v)
    {
        // Uses the stream's default precision of six significant digits, so the text may round a
        // component that holds more.
        std::ostringstream text;
        text << "Vector3(" << v.x << ", " << v.y << ", " << v.z << ')';
        return text.str();
    }

    void CheckMotion(const MotionProperties& motion, const std::string& name)
    {
        // MotionProperties' speed and angular_speed, and the components of its vectors, can be
        // assigned from Python through def_readwrite without any check. So every float is checked
        // again here, just before it reaches the impulse.
        for (const float value : {motion.direction.x, motion.direction.y, motion.direction.z, motion.speed,
                                  motion.rotationAxis.x, motion.rotationAxis.y, motion.rotationAxis.z,
                                  motion.angularSpeed})
        {
            if (!std::isfinite(value))
            {
                throw std::invalid_argument(name + " holds a NaN or an infinity");
            }
        }
    }

    // Takes the manager's lock without holding the GIL while it waits, so a
    // thread that holds the lock and wants the GIL back cannot deadlock
    // with one that holds the GIL and wants the lock.
    std::unique_lock<std::mutex> LockWithoutGil(std::mutex& mutex)
    {
        // try_to_lock keeps the GIL held when the mutex is free. The GIL is given up only when
        // this thread would actually have to wait.
        std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
        if (!lock.owns_lock())
        {
            py::gil_scoped_release release;
            // The GIL is taken back when release is destroyed at the end of this block, after the
            // mutex is owned. The caller therefore returns holding both, in that order.
            lock.lock();
        }
        return lock;
    }

    // pybind11 hands a binding fresh, uninitialised memory, taken from the
    // class's allocator, as the value of an object whose __init__ never ran
    // (one made by calling __new__ directly). This allocator, which
    // pybind11 calls for nothing else (constructors and returned values use
    // new), refuses instead: such an object raises TypeError at every use.
    template <typename Class>
    void* RefuseUninitialised(std::size_t)
    {
        // tp_name supplies the class name as the module registered it, so the message names the
        // class the user called.
        const std::string name = py::detail::get_type_info(typeid(Class))->type->tp_name;
        throw py::type_error("this " + name + " was made without __init__ (by calling __new__ directly) and " +
                             "holds no value; make one by calling " + name + "(...)");
    }

    template <typename Class>
    void RefuseUninitialisedUse()
    {
        // Looks up the registration that py::class_ made for Class. It must therefore run after
        // that class is bound, which is why each call below follows its class.
        py::detail::get_type_info(typeid(Class))->operator_new = &RefuseUninitialised<Class>;
    }

    // pybind11's own members of an enum take any object as self, so
    // MeshVolume.name.fget(None) raised AttributeError and
    // MeshVolume.__repr__(IntersectionType.POINT) answered for another
    // enum. These replacements take the enum itself.
    template <typename Enum>
    void TakeOnlyTheEnumAsSelf(py::enum_<Enum>& binding)
    {
        // Each old method is fetched before it is deleted, then called from its replacement. The
        // replacement's self is converted to Enum, so pybind11 rejects any other object with
        // TypeError before the old method ever sees it.
        for (const char* const method : {"__repr__", "__str__"})
        {
            const py::object text = binding.attr(method);
            py::delattr(binding, method);
            binding.def(method, [text](const Enum value) { return py::str(text(value)); });
        }
        for (const char* const method : {"__hash__", "__getstate__"})
        {
            py::delattr(binding, method);
            // The hash and the pickled state are both the member's underlying value. Equal members
            // therefore hash alike, and the state is a plain integer.
            binding.def(method, [](const Enum value) { return static_cast<std::underlying_type_t<Enum>>(value); });
        }
        const py::object name = binding.attr("name").attr("fget");
        // The name getter is replaced the same way: the original fget is kept and called only once
        // self has been converted to Enum.
        binding.def_property_readonly("name", [name](const Enum value) { return py::str(name(value)); });
        py::delattr(binding, "__eq__");
        py::delattr(binding, "__ne__");
        binding
            .def(
                "__eq__",
                [](const Enum value, const py::object& other) {
                    // Equality holds only between members of this enum. Comparing with a plain
                    // int, or with a member of another enum, gives False instead of raising.
                    return py::isinstance<Enum>(other) && other.cast<Enum>() == value;
                },
                py::arg("other"))
            .def(
                "__ne__",
                [](const Enum value, const py::object& other) {
                    // Defined as the exact negation of __eq__, so any object that is not a member
                    // of this enum compares unequal.
                    return !py::isinstance<Enum>(other) || other.cast<Enum>() != value;
                },
                py::arg("other"));
    }

    // The Python face of BoxCollisionManager: its lock keeps two threads
    // from changing the boxes at once while the GIL is released.
    class PythonCollisionManager
    {
    public:
        py::array_t<std::int64_t> Update(const ArrayLike boxes)
        {
            // The array is converted and its shape checked before the mutex is taken, so that
            // Python work and its errors happen outside the lock. The shape is N boxes, each a
            // lower and an upper corner of three coordinates.
            const py::array array = CheckedArray(boxes.object, "boxes", 1, {2, 3});
            const std::size_t count = static_cast<std::size_t>(array.shape(0));
            const std::unique_lock<std::mutex> lock = LockWithoutGil(mutex);
            // bounds holds six floats per box: lower x, y, z, then upper x, y, z, the layout
            // SetBoxes is given. If the copy throws on a non-finite value, only bounds has
            // changed. The manager never saw it, so its boxes stay as they were.
            bounds.resize(6 * count);
            CopyFiniteFloats(array, "boxes", bounds.data());
            // Points into the manager's own vector of pairs. It stays valid only while the lock
            // keeps any other Update from calling SetBoxes.
            const std::vector<BoxCollisionManager::Pair>* pairs = nullptr;
            {
                py::gil_scoped_release release;
                // bounds and manager are touched only by threads holding the mutex, so the GIL can
                // be released for the sweep without another caller changing either.
                manager.SetBoxes(bounds.data(), count);
                pairs = &manager.FindPairs();
            }
            // The pairs are copied into the (P, 2) result while the lock is still held. The lock
            // is released only when the function returns, after this copy, so the pairs cannot be
            // replaced mid-copy.
            py::array_t<std::int64_t> result({static_cast<py::ssize_t>(pairs->size()), py::ssize_t{2}});
            std::int64_t* const target = result.mutable_data();
            for (std::size_t pair = 0; pair < pairs->size(); ++pair)
            {
                target[2 * pair] = (*pairs)[pair][0];
                target[2 * pair + 1] = (*pairs)[pair][1];
            }
            return result;
        }

        // Taken under the lock, so a count is never read while another thread is part-way through
        // Update.
        std::size_t BoxCount()
        {
            const std::unique_lock<std::mutex> lock = LockWithoutGil(mutex);
            return manager.BoxCount();
        }

        py::array_t<float> Boxes()
        {
            const std::unique_lock<std::mutex> lock = LockWithoutGil(mutex);
            // The (N, 2, 3) shape matches what update takes, so the array can be passed straight
            // back to update.
            py::array_t<float> result({static_cast<py::ssize_t>(manager.BoxCount()), py::ssize_t{2}, py::ssize_t{3}});
            auto elements = result.mutable_unchecked<3>();
            for (std::size_t box = 0; box < manager.BoxCount(); ++box)
            {
                const Vector3& min = manager.Box(box).GetBroadCollisionExtentMin();
                const Vector3& max = manager.Box(box).GetBroadCollisionExtentMax();
                const auto row = static_cast<py::ssize_t>(box);
                // Corner 0 is the lower corner (extent min) and corner 1 is the upper corner
                // (extent max), matching update's layout.
                for (const auto& [corner, vector] : {std::pair<py::ssize_t, const Vector3*>{0, &min}, {1, &max}})
                {
                    elements(row, corner, 0) = vector->x;
                    elements(row, corner, 1) = vector->y;
                    elements(row, corner, 2) = vector->z;
                }
            }
            // A copy that took writes would drop them unseen: boxes move
            // through Update only.
            result.attr("setflags")(py::arg("write") = false);
            return result;
        }

    private:
        // Every public method takes this mutex through LockWithoutGil before touching manager or
        // bounds.
        std::mutex mutex;
        BoxCollisionManager manager;
        // The last boxes given, checked, reused from call to call.
        std::vector<float> bounds;
    };
}

// Each class bound below is followed by RefuseUninitialisedUse, which needs that class's
// registration to exist already.
PYBIND11_MODULE(quarn, module)
{
    module.doc() = "Quarn's collision core: triangle meshes placed by 4 x 4 poses, the exact triangle test, "
                   "a sweep-and-prune broad phase over boxes and an impulse response. Coordinates are 32-bit "
                   "floats; arrays of any float or integer dtype are taken and copied once. Objects are made by "
                   "calling their class; one made without __init__ (Class.__new__(Class)) raises TypeError "
                   "when used.";
    // The version is fixed when the module is compiled.
    module.attr("__version__") = VERSION_STRING;

    py::class_<Vector3>(module, "Vector3", "A point or direction of three 32-bit floats. == is tolerant "
                                           "(every component within 0.0001).")
        .def(py::init<>(), "The zero vector.")
        .def(py::init([](const double x, const double y, const double z) {
                 // Each component is narrowed and checked separately, so the message names the
                 // offending coordinate among x, y and z.
                 return Vector3(FiniteFloat(x, "x"), FiniteFloat(y, "y"), FiniteFloat(z, "z"));
             }),
             py::arg("x"), py::arg("y"), py::arg("z"))
        .def(py::init([](const VectorLike components) { return ToVector3(components.object, "components"); }),
             py::arg("components"), "From a Vector3 (a copy) or any sequence or array of 3 numbers.")
        .def_readwrite("x", &Vector3::x)
        .def_readwrite("y", &Vector3::y)
        .def_readwrite("z", &Vector3::z)
        .def(
            "dot", [](const Vector3& v, const VectorLike other) { return v.dot(ToVector3(other.object, "other")); },
            py::arg("other"))
        .def(
            "cross",
            [](const Vector3& v, const VectorLike other) { return v.cross(ToVector3(other.object, "other")); },
            py::arg("other"), "Right-handed: x cross y = z.")
        .def("norm", [](const Vector3& v) { return v.norm(); })
        .def(
            "normalized", [](const Vector3& v) { return v.normVector(); },
            "This over its norm; the zero vector stays zero.")
        .def(
            "__add__", [](const Vector3& v, const VectorLike other) { return v + ToVector3(other.object, "other"); },
            py::arg("other"))
        .def(
            "__sub__", [](const Vector3& v, const VectorLike other) { return v - ToVector3(other.object, "other"); },
            py::arg("other"))
        .def("__mul__", [](const Vector3& v, const float factor) { return v * factor; }, py::arg("factor"))
        .def("__rmul__", [](const Vector3& v, const float factor) { return v * factor; }, py::arg("factor"))
        .def("__truediv__", [](const Vector3& v, const float divisor) { return v / divisor; }, py::arg("divisor"))
        .def("__neg__", [](const Vector3& v) { return -v; })
        .def("__eq__", [](const Vector3& v, const Vector3& other) { return v == other; }, py::arg("other"))
        .def(
            "to_numpy", [](const Vector3& v) { return py::array_t<float>(PointsArray(&v, 1).reshape({3})); },
            "A new float32 array (x, y, z).")
        .def(
            "__array__",
            [](const Vector3& v, const DtypeLike dtype, const std::optional<bool>) {
                // PointsArray gives a (1, 3) array for one point; it is reshaped to (3,), the
                // shape numpy expects of a single vector.
                return WithDtype(PointsArray(&v, 1).reshape({3}), dtype);
            },
            py::arg("dtype") = py::none(), py::arg("copy") = py::none())
        .def("__repr__", &Text);
    // Only after this call does a Vector3 made by __new__ alone raise on use.
    RefuseUninitialisedUse<Vector3>();

    // The matrix constructor goes through ToTransformation, not ToPose, so any finite 4 x 4 array
    // is accepted. The bottom row is checked only where the matrix is used as a pose.
    py::class_<Transformation>(module, "Transformation",
                               "A 4 x 4 float matrix mapping model space to world space: points are columns "
                               "multiplied on the right, the translation is the last column. As an array it is "
                               "written row by row: element [r, c] is row r, column c. Angles are radians.")
        .def(py::init<>(), "The identity.")
        .def(py::init([](const PoseLike matrix) { return ToTransformation(matrix.object, "matrix"); }),
             py::arg("matrix"),
             "From a Transformation (a copy) or any 4 x 4 array (row r, column c at [r, c]); as a pose it "
             "needs the bottom row (0, 0, 0, 1).")
        .def_static(
            "translation",
            [](const VectorLike t) { return Transformation::Translation(ToVector3(t.object, "t")); }, py::arg("t"))
        .def_static("x_rotation", &Transformation::XRotation, py::arg("angle"))
        .def_static("y_rotation", &Transformation::YRotation, py::arg("angle"))
        .def_static("z_rotation", &Transformation::ZRotation, py::arg("angle"))
        .def_static(
            "scale", [](const VectorLike s) { return Transformation::Scale(ToVector3(s.object, "s")); },
            py::arg("s"), "Diagonal (s.x, s.y, s.z, 1); a component within 0.0001 of zero scales by 1.")
        .def(
            "mult_vertex",
            [](const Transformation& m, const VectorLike v) { return m.MultVertex(ToVector3(v.object, "v")); },
            py::arg("v"), "The point v transformed: 3 x 3 block times v plus the translation.")
        .def(
            "mult_vector",
            [](const Transformation& m, const VectorLike v) { return m.MultVector(ToVector3(v.object, "v")); },
            py::arg("v"), "The direction v transformed: 3 x 3 block times v.")
        .def(
            "translate_by",
            [](Transformation& m, const VectorLike t) { m.TranslateBy(ToVector3(t.object, "t")); }, py::arg("t"),
            "M = M x translation(t).")
        .def(
            "rotate_by",
            [](Transformation& m, const VectorLike angles) { m.RotateBy(ToVector3(angles.object, "angles")); },
            py::arg("angles"),
            "M = M x y_rotation(y) x x_rotation(x) x z_rotation(z); an angle within 0.0001 of zero is skipped.")
        .def(
            "scale_by", [](Transformation& m, const VectorLike s) { m.ScaleBy(ToVector3(s.object, "s")); },
            py::arg("s"), "M = M x scale(s).")
        .def(
            "__matmul__", [](const Transformation& a, const Transformation& b) { return Transformation(a * b); },
            py::arg("other"), "a @ b applies b first.")
        .def("to_numpy", &MatrixArray, "A new (4, 4) float32 array, row by row.")
        .def(
            "__array__",
            [](const Transformation& m, const DtypeLike dtype, const std::optional<bool>) {
                // As with Vector3, MatrixArray builds a fresh array on each call, so the copy
                // argument has nothing to decide.
                return WithDtype(MatrixArray(m), dtype);
            },
            py::arg("dtype") = py::none(), py::arg("copy") = py::none())
        .def("__repr__", [](const Transformation& m) {
            // tolist turns the float32 matrix into nested Python lists, row by row, and their repr
            // is the text inside the parentheses.
            return "Transformation(" + py::repr(MatrixArray(m).attr("tolist")()).cast<std::string>() + ")";
        });
    RefuseUninitialisedUse<Transformation>();

    py::class_<Quaternion>(module, "Quaternion", "w + xi + yj + zk, scalar part first; only a unit quaternion is "
                                                 "a rotation.")
        .def(py::init([](const double w, const double x, const double y, const double z) {
                 // Each component is checked finite, but the quaternion is not normalised; a
                 // non-unit value is kept as given.
                 return Quaternion(FiniteFloat(w, "w"), FiniteFloat(x, "x"), FiniteFloat(y, "y"), FiniteFloat(z, "z"));
             }),
             py::arg("w"), py::arg("x"), py::arg("y"), py::arg("z"))
        .def_static(
            "from_axis_angle",
            [](const VectorLike axis, const double angle) {
                // The angle is narrowed and checked like any other float. The axis goes through
                // the same conversion as every vector argument.
                return Quaternion(ToVector3(axis.object, "axis"), FiniteFloat(angle, "angle"));
            },
            py::arg("axis"), py::arg("angle"),
            "The rotation by angle radians about the normalised axis, counter-clockwise seen from its tip.")
        .def_readwrite("w", &Quaternion::w)
        .def_readwrite("x", &Quaternion::x)
        .def_readwrite("y", &Quaternion::y)
        .def_readwrite("z", &Quaternion::z)
        .def("conjugate", [](const Quaternion& q) { return q.Conjugate(); })
        .def("norm", [](const Quaternion& q) { return q.Norm(); })
        .def("reciprocal", [](const Quaternion& q) { return q.Reciprocal(); })
        .def("normalized", [](const Quaternion& q) { return q.NormalizedQuaternion(); })
        .def(
            "to_transformation", [](const Quaternion& q) { return q.ToTransformation(); },
            "The rotation of the normalised quaternion.")
        .def(
            "__mul__", [](const Quaternion& a, const Quaternion& b) { return a * b; }, py::arg("other"),
            "Hamilton product.")
        .def("__mul__", [](const Quaternion& q, const float factor) { return q * factor; }, py::arg("factor"))
        .def("__rmul__", [](const Quaternion& q, const float factor) { return factor * q; }, py::arg("factor"))
        .def("__add__", [](const Quaternion& a, const Quaternion& b) { return a + b; }, py::arg("other"))
        .def(
            "__truediv__", [](const Quaternion& q, const float divisor) { return q / divisor; }, py::arg("divisor"))
        .def("to_numpy",
             [](const Quaternion& q) {
                 // The order is w, x, y, z, scalar first, matching the constructor's argument
                 // order and the repr.
                 py::array_t<float> array(4);
                 float* const target = array.mutable_data();
                 target[0] = q.w;
                 target[1] = q.x;
                 target[2] = q.y;
                 target[3] = q.z;
                 return array;
             },
             "A new float32 array (w, x, y, z).")
        .def("__repr__", [](const Quaternion& q) {
            std::ostringstream text;
            text << "Quaternion(" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ')';
            return text.str();
        });
    RefuseUninitialisedUse<Quaternion>();

    py::enum_<IntersectionType> intersectionType(module, "IntersectionType", "How two triangles meet.");
    intersectionType.value("NONE", IntersectionType::None)
        .value("POINT", IntersectionType::Point)
        .value("LINE", IntersectionType::Line)
        .value("LINE_SEGMENT", IntersectionType::LineSegment)
        .value("OVERLAP", IntersectionType::Overlap)
        .value("PLANE", IntersectionType::Plane)
        .value("POLYGON", IntersectionType::Polygon);
    // Applied after every value has been added, because it replaces methods that py::enum_ has
    // already defined.
    TakeOnlyTheEnumAsSelf(intersectionType);
    RefuseUninitialisedUse<IntersectionType>();

    module.def(
        "triangle_intersection",
        [](const ArrayLike a, const ArrayLike b) {
            // Since C++17, the object expression is evaluated before the argument. So a is
            // converted before b, and when both are bad, the error reported is a's.
            return ToTriangle(a, "a").TriangleIntersection(ToTriangle(b, "b"));
        },
        py::arg("a"), py::arg("b"),
        "Whether two triangles, (3, 3) arrays of corners by row, share a point (boundaries within 0.0001).");
    module.def(
        "triangle_intersection_points",
        [](const ArrayLike a, const ArrayLike b) {
            std::vector<Vector3> points;
            const IntersectionType type = ToTriangle(a, "a").TriangleIntersection(ToTriangle(b, "b"), points);
            // A NONE result reports no points whatever the vector holds, so the array is (0, 3) in
            // that case.
            const std::size_t count = type == IntersectionType::None ? 0 : points.size();
            return std::make_pair(type, PointsArray(points.data(), count));
        },
        py::arg("a"), py::arg("b"),
        "(type, points): how two triangles meet and where: NONE with a (0, 3) array, POINT with one point, "
        "LINE_SEGMENT with its two ends, POLYGON with its vertices in order.");

    py::enum_<MeshVolume> meshVolume(module, "MeshVolume", "The bounding volume of a mesh shape's tree.");
    meshVolume.value("SPHERE", MeshVolume::Sphere)
        .value("AXIS_ALIGNED_BOX", MeshVolume::AxisAlignedBox)
        .value("ORIENTED_BOX", MeshVolume::OrientedBox);
    // The same replacement as for IntersectionType, for the same reasons.
    TakeOnlyTheEnumAsSelf(meshVolume);
    RefuseUninitialisedUse<MeshVolume>();

    py::class_<MeshShape>(module, "MeshShape",
                          "A rigid triangle mesh prepared once for collision queries, in model space. It copies "
                          "what it is given and never changes.")
        .def(py::init([](const ArrayLike vertices, const ArrayLike faces, const MeshVolume volume,
                         const py::ssize_t leafCapacity) {
                 // leaf_capacity is checked first, so a bad value is reported before any array is
                 // read or copied.
                 if (leafCapacity < 1)
                 {
                     throw std::invalid_argument("leaf_capacity must be at least 1");
                 }
                 const std::vector<Vector3> vertexList = ToVertices(vertices.object, "vertices");
                 const std::vector<std::array<std::uint32_t, 3>> faceList =
                     ToFaces(faces.object, "faces", vertexList.size());
                 // The vertex and face lists are plain C++ vectors, so the tree is built without
                 // the GIL while other Python threads run.
                 py::gil_scoped_release release;
                 // Returning a unique_ptr hands ownership of the new shape to the Python object
                 // pybind11 creates for it.
                 return std::make_unique<MeshShape>(vertexList, faceList, volume,
                                                    static_cast<std::size_t>(leafCapacity));
             }),
             py::arg("vertices"), py::arg("faces"), py::kw_only(), py::arg("volume") = MeshVolume::OrientedBox,
             py::arg("leaf_capacity") = MeshShape::DEFAULT_LEAF_CAPACITY,
             "vertices: (N, 3) numbers; faces: (M, 3) integers in [0, N), face i becoming triangle i. "
             "Raises TypeError for a wrong dtype, ValueError for a wrong shape, a NaN or infinite "
             "coordinate or a face index out of range.")
        .def_property_readonly("triangle_count", [](const MeshShape& shape) { return shape.TriangleCount(); })
        .def_property_readonly("volume", [](const MeshShape& shape) { return shape.Volume(); })
        .def_property_readonly(
            "depth", [](const MeshShape& shape) { return shape.Depth(); },
            "Levels below the root of the deepest leaf.")
        .def(
            "triangle",
            [](const MeshShape& shape, const py::ssize_t triangle) {
                // The negative test comes first, so the message shows the index as the caller gave
                // it.
                if (triangle < 0 || static_cast<std::size_t>(triangle) >= shape.TriangleCount())
                {
                    throw py::index_error("triangle " + std::to_string(triangle) + " of a shape with " +
                                          std::to_string(shape.TriangleCount()) + " triangles");
                }
                const auto index = static_cast<std::size_t>(triangle);
                // Corners are taken in the face's own order, 0, 1, 2, so the rows follow the
                // face's winding.
                const Vector3 corners[3] = {shape.Corner(index, 0), shape.Corner(index, 1), shape.Corner(index, 2)};
                return PointsArray(corners, 3);
            },
            py::arg("index"), "Corners of triangle index as a (3, 3) array, model space.");
    RefuseUninitialisedUse<MeshShape>();

    module.def(
        "collide",
        [](const MeshShape& shapeA, const PoseLike poseA, const MeshShape& shapeB, const PoseLike poseB) {
            const Transformation placementA = ToPose(poseA.object, "pose_a");
            const Transformation placementB = ToPose(poseB.object, "pose_b");
            // The release lasts until the end of the lambda. pybind11 turns the bool into a Python
            // object only after the lambda returns, once release has been destroyed and the GIL is
            // back.
            py::gil_scoped_release release;
            return MeshesTouch(shapeA, placementA, shapeB, placementB, ThreadContext());
        },
        py::arg("shape_a"), py::arg("pose_a"), py::arg("shape_b"), py::arg("pose_b"),
        "Whether the two shapes, placed by their poses, touch: whether any two of their triangles placed in the "
        "world share a point. A pose is a Transformation or a 4 x 4 array whose bottom row is (0, 0, 0, 1), its "
        "translation in the last column; any other bottom row (a transposed pose, say) raises ValueError. Runs "
        "without the GIL.");

    module.def(
        "contacts",
        [](const MeshShape& shapeA, const PoseLike poseA, const MeshShape& shapeB, const PoseLike poseB,
           const std::optional<py::ssize_t> maxContacts) {
            // The list FindContacts returns is a temporary that lives until the end of this full
            // expression, which is long enough for PairsAndPoints to copy every contact out of it.
            return PairsAndPoints(FindContacts(shapeA, poseA, shapeB, poseB, maxContacts).Contacts());
        },
        py::arg("shape_a"), py::arg("pose_a"), py::arg("shape_b"), py::arg("pose_b"), py::kw_only(),
        py::arg("max_contacts") = py::none(),
        "(pairs, points): every touching triangle pair (or the first max_contacts) as a (K, 2) int64 array "
        "(triangle of shape_a, triangle of shape_b), and for each a float32 array of where they meet in world "
        "space: (1, 3) for a point, (2, 3) for a segment's ends, (n, 3) for a polygon's vertices in order. "
        "Poses as for collide. Runs without the GIL.");

    module.def(
        "contacts_with_normals",
        [](const MeshShape& shapeA, const PoseLike poseA, const MeshShape& shapeB, const PoseLike poseB,
           const std::optional<py::ssize_t> maxContacts) {
            // The list is kept in a named variable here, because found refers into it and is read
            // again by the loop below.
            const MeshContactList list = FindContacts(shapeA, poseA, shapeB, poseB, maxContacts);
            const std::vector<StoredMeshContact>& found = list.Contacts();
            auto [pairs, points] = PairsAndPoints(found);
            std::vector<Vector3> normals;
            normals.reserve(found.size());
            // Depths are written straight into a (K,) float32 array. The normals are gathered as
            // Vector3 values and become a (K, 3) array through PointsArray.
            py::array_t<float> depths(static_cast<py::ssize_t>(found.size()));
            float* const depth = depths.mutable_data();
            for (std::size_t contact = 0; contact < found.size(); ++contact)
            {
                normals.push_back(found[contact].normal);
                depth[contact] = found[contact].depth;
            }
            return std::make_tuple(pairs, points, PointsArray(normals.data(), normals.size()), depths);
        },
        py::arg("shape_a"), py::arg("pose_a"), py::arg("shape_b"), py::arg("pose_b"), py::kw_only(),
        py::arg("max_contacts") = py::none(),
        "(pairs, points, normals, depths): the contacts as for contacts, and for each pair a unit contact "
        "normal in world space, from shape_a's triangle toward shape_b's, as a row of a (K, 3) float32 array, "
        "and the penetration depth along it (at least 0: how far shape_b's triangle must move along the normal "
        "until the two only touch) in a (K,) float32 array. Triangles within the tolerance of one plane give "
        "shape_a's triangle's face normal and depth 0. Runs without the GIL.");

    module.def(
        "distance",
        [](const MeshShape& shapeA, const PoseLike poseA, const MeshShape& shapeB, const PoseLike poseB,
           const double upperBound, const double absoluteError, const double relativeError) -> py::object {
            const Transformation placementA = ToPose(poseA.object, "pose_a");
            const Transformation placementB = ToPose(poseB.object, "pose_b");
            MeshDistanceOptions options;
            // upper_bound may be infinite (the default, meaning no bound), while both errors must
            // be finite. All three refuse negatives and NaN.
            options.upperBound = NonNegativeLength(upperBound, "upper_bound");
            options.absoluteError = NonNegativeFinite(absoluteError, "absolute_error");
            options.relativeError = NonNegativeFinite(relativeError, "relative_error");
            MeshDistanceResult result;
            {
                py::gil_scoped_release release;
                // The result is copied out of the query while the GIL is released. Building the
                // Python tuple waits until the GIL is back.
                result = MeshDistance(shapeA, placementA, shapeB, placementB, ThreadDistanceContext(), options);
            }
            // Not found means the call returns None rather than a tuple.
            if (!result.found)
            {
                return py::none();
            }
            return DistanceTuple(result);
        },
        py::arg("shape_a"), py::arg("pose_a"), py::arg("shape_b"), py::arg("pose_b"), py::kw_only(),
        py::arg("upper_bound") = std::numeric_limits<double>::infinity(), py::arg("absolute_error") = 0.0,
        py::arg("relative_error") = 0.0,
        "(distance, points, triangles): the least distance between a triangle of each placed shape (0 when they "
        "touch as for collide), the closest points as a (2, 3) float32 array (row 0 on shape_a, row 1 on "
        "shape_b, world space) and the two triangles as a (2,) int64 array; None when the shapes are farther "
        "apart than upper_bound (world units) or either has no triangles. The distance may exceed the least by "
        "absolute_error plus relative_error times it. Poses as for collide; a negative or NaN bound or error "
        "raises ValueError. Runs without the GIL.");

    module.def(
        "ray_cast",
        [](const MeshShape& shape, const PoseLike pose, const ArrayLike origins, const ArrayLike directions,
           const double maxDistance) {
            const Transformation placement = ToPose(pose.object, "pose");
            // Origins and directions go through the same (N, 3) conversion as mesh vertices, so
            // both are checked finite in the same way.
            const std::vector<Vector3> starts = ToVertices(origins.object, "origins");
            const std::vector<Vector3> heading = ToVertices(directions.object, "directions");
            // The row counts are compared before any ray is built, so the message can give both
            // counts.
            if (heading.size() != starts.size())
            {
                throw std::invalid_argument("directions must have as many rows as origins (" +
                                            std::to_string(starts.size()) + "), not " +
                                            std::to_string(heading.size()));
            }
            // One max_distance is shared by every ray.
            const float limit = NonNegativeLength(maxDistance, "max_distance");
            std::vector<MeshRay> rays(starts.size());
            for (std::size_t index = 0; index < rays.size(); ++index)
            {
                // Only an exactly zero direction is refused here; any other length is accepted.
                if (heading[index].squaredNorm() == 0.0f)
                {
                    throw std::invalid_argument("directions row " + std::to_string(index) + " is zero");
                }
                rays[index] = {starts[index], heading[index], limit};
            }
            std::vector<MeshRayHit> hits(rays.size());
            {
                py::gil_scoped_release release;
                // hits was sized to one entry per ray, filled in ray order, so hits[i] answers
                // rays[i].
                CastRaysFirst(shape, placement, rays.data(), rays.size(), hits.data());
            }
            const auto count = static_cast<py::ssize_t>(rays.size());
            py::array_t<std::int64_t> triangles(count);
            py::array_t<float> distances(count);
            std::vector<Vector3> points(rays.size());
            std::vector<Vector3> normals(rays.size());
            const float nan = std::numeric_limits<float>::quiet_NaN();
            for (std::size_t index = 0; index < hits.size(); ++index)
            {
                const MeshRayHit& hit = hits[index];
                // A miss gets marker values: -1 for the triangle, infinity for the distance, and
                // NaN rows for the point and normal. Example: two rays where the first hits
                // triangle 5 at 2.5 and the second misses give triangles [5, -1], distances [2.5,
                // inf], and all-NaN second rows of points and normals.
                triangles.mutable_data()[index] = hit.hit ? static_cast<std::int64_t>(hit.triangle) : -1;
                distances.mutable_data()[index] = hit.hit ? hit.distance : std::numeric_limits<float>::infinity();
                points[index] = hit.hit ? hit.point : Vector3(nan, nan, nan);
                normals[index] = hit.hit ? hit.normal : Vector3(nan, nan, nan);
            }
            return std::make_tuple(triangles, distances, PointsArray(points.data(), points.size()),
                                   PointsArray(normals.data(), normals.size()));
        },
        py::arg("shape"), py::arg("pose"), py::arg("origins"), py::arg("directions"), py::kw_only(),
        py::arg("max_distance") = std::numeric_limits<double>::infinity(),
        "(triangles, distances, points, normals): the first hit of each ray origins[i] + t directions[i] / "
        "|directions[i]|, t from 0 to max_distance (world units), on the placed shape. origins and directions "
        "are (N, 3) arrays. Returns the triangle hit as a (N,) int64 array (-1 for a miss), the distance along "
        "the ray as a (N,) float32 array (inf for a miss), the hit point and the triangle's unit winding normal "
        "as (N, 3) float32 arrays (NaN rows for a miss). A ray hits a triangle when it passes within 0.0001 of "
        "it; its distance is where it crosses the triangle's plane, or for a ray along or beside the triangle "
        "the first point within 0.0001; hits within 0.0001 of the nearest tie, and the lowest triangle number "
        "wins. A zero direction, rows that differ in number or a negative max_distance raise ValueError. Runs "
        "without the GIL.");

    module.def(
        "time_of_impact",
        [](const MeshShape& shapeA, const PoseLike startA, const PoseLike endA, const MeshShape& shapeB,
           const PoseLike startB, const PoseLike endB, const VectorLike scaleA, const VectorLike scaleB,
           const double distanceTolerance, const double timeTolerance) -> py::object {
            // Each start and end pose must pass ToRigidPose's rotation test; the scale travels
            // separately in the motion. Everything is converted while the GIL is held.
            MeshMotion motionA{ToRigidPose(startA, "start_a"), ToRigidPose(endA, "end_a"),
                               ToVector3(scaleA.object, "scale_a")};
            MeshMotion motionB{ToRigidPose(startB, "start_b"), ToRigidPose(endB, "end_b"),
                               ToVector3(scaleB.object, "scale_b")};
            TimeOfImpactOptions options;
            options.distanceTolerance = NonNegativeFinite(distanceTolerance, "distance_tolerance");
            options.timeTolerance = NonNegativeFinite(timeTolerance, "time_tolerance");
            // Zero passes NonNegativeFinite but is refused here, because the time tolerance must
            // be strictly above 0.
            if (!(options.timeTolerance > 0.0f))
            {
                throw std::invalid_argument("time_tolerance must be above 0");
            }
            TimeOfImpactResult result;
            {
                py::gil_scoped_release release;
                result = TimeOfImpact(shapeA, motionA, shapeB, motionB, ThreadDistanceContext(), options);
            }
            if (!result.contact)
            {
                return py::none();
            }
            py::tuple closest = DistanceTuple(result.closest);
            // The closest-approach tuple is unpacked after the time, giving a flat tuple of four
            // items instead of a nested one.
            return py::make_tuple(result.time, closest[0], closest[1], closest[2]);
        },
        py::arg("shape_a"), py::arg("start_a"), py::arg("end_a"), py::arg("shape_b"), py::arg("start_b"),
        py::arg("end_b"), py::kw_only(), py::arg("scale_a") = Vector3(1.0f, 1.0f, 1.0f),
        py::arg("scale_b") = Vector3(1.0f, 1.0f, 1.0f), py::arg("distance_tolerance") = 1e-4,
        py::arg("time_tolerance") = 1e-4,
        "(time, distance, points, triangles): the first time t in [0, 1] at which the two moving shapes come "
        "within 0.0001 plus distance_tolerance of each other, with the distance, closest points and triangles "
        "at that time as distance returns them; None when they never do. Each shape moves from its start pose "
        "(t = 0) to its end pose (t = 1), a rigid pose (rotation and translation, as a Transformation or a 4 x 4 "
        "array) whose position moves linearly and whose rotation turns at a constant rate along the shorter "
        "arc, scaled by scale_a or scale_b first. No contact happens before time less time_tolerance. A pose "
        "that is not rigid, or a negative tolerance, raises ValueError. Runs without the GIL.");

    py::class_<PythonCollisionManager>(module, "CollisionManager",
                                       "Sweep-and-prune broad phase over axis-aligned boxes that it keeps itself.")
        .def(py::init<>())
        .def(
            "update", [](PythonCollisionManager& manager, const ArrayLike boxes) { return manager.Update(boxes); },
            py::arg("boxes"),
            "Moves box i to boxes[i] = (lower corner, upper corner), an (N, 2, 3) array (boxes join or leave "
            "at the end when N changes), and returns the pairs of boxes that overlap on x, y and z (touching, "
            "or apart by at most 0.0001, counts) as a (P, 2) int64 array, each pair once. Raises ValueError "
            "for a wrong shape, a NaN or infinite bound or a lower corner above its upper corner, and leaves "
            "the boxes as they were.")
        .def_property_readonly("box_count", [](PythonCollisionManager& manager) { return manager.BoxCount(); })
        .def_property_readonly(
            "boxes", [](PythonCollisionManager& manager) { return manager.Boxes(); },
            "A new read-only (N, 2, 3) float32 array of the boxes; they change through update() only.");
    // Applied to the Python-facing wrapper, the only manager type the module binds.
    RefuseUninitialisedUse<PythonCollisionManager>();

    py::class_<MotionProperties>(
        module, "MotionProperties",
        "How a body moves: velocity direction x speed, angular velocity rotation_axis x angular_speed (radians "
        "per second). direction and rotation_axis give this record's own vectors: motion.direction.x = 5 "
        "changes motion, and a name bound to motion.direction follows later changes; "
        "Vector3(motion.direction) makes an independent copy.")
        .def(py::init([](const VectorLike direction, const double speed, const VectorLike rotationAxis,
                         const double angularSpeed) {
                 // With every default, the record holds zero vectors and zero speeds, a body at
                 // rest.
                 MotionProperties motion;
                 motion.direction = ToVector3(direction.object, "direction");
                 motion.speed = FiniteFloat(speed, "speed");
                 motion.rotationAxis = ToVector3(rotationAxis.object, "rotation_axis");
                 motion.angularSpeed = FiniteFloat(angularSpeed, "angular_speed");
                 return motion;
             }),
             py::arg("direction") = Vector3(), py::arg("speed") = 0.0, py::arg("rotation_axis") = Vector3(),
             py::arg("angular_speed") = 0.0)
        .def_property(
            "direction", [](MotionProperties& motion) -> Vector3& { return motion.direction; },
            [](MotionProperties& motion, const VectorLike v) { motion.direction = ToVector3(v.object, "direction"); },
            py::return_value_policy::reference_internal)
        .def_readwrite("speed", &MotionProperties::speed)
        .def_property(
            "rotation_axis", [](MotionProperties& motion) -> Vector3& { return motion.rotationAxis; },
            [](MotionProperties& motion, const VectorLike v) {
                // Assigning a whole vector goes through ToVector3, so it is checked finite.
                // Setting a single component through the returned Vector3 is not, which is one
                // reason resolve_collision checks again.
                motion.rotationAxis = ToVector3(v.object, "rotation_axis");
            },
            py::return_value_policy::reference_internal)
        .def_readwrite("angular_speed", &MotionProperties::angularSpeed)
        .def("__repr__", [](const MotionProperties& motion) {
            std::ostringstream text;
            // Vectors are printed through Text, so they appear as Vector3(...) inside the repr at
            // six significant digits.
            text << "MotionProperties(direction=" << Text(motion.direction) << ", speed=" << motion.speed
                 << ", rotation_axis=" << Text(motion.rotationAxis) << ", angular_speed=" << motion.angularSpeed
                 << ')';
            return text.str();
        });
    RefuseUninitialisedUse<MotionProperties>();

    module.def(
        "resolve_collision",
        [](const double restitution, const SphereLike sphere1, const SphereLike sphere2,
           const VectorLike contactPoint, const VectorLike contactNormal, MotionProperties motion1,
           MotionProperties motion2) {
            // Every input is converted and checked before ResolveCollision runs, so a bad argument
            // leaves nothing half done.
            const float elasticity = FiniteFloat(restitution, "restitution");
            const Sphere body1 = ToSphere(sphere1, "sphere_1");
            const Sphere body2 = ToSphere(sphere2, "sphere_2");
            const Vector3 point = ToVector3(contactPoint.object, "contact_point");
            const Vector3 normal = ToVector3(contactNormal.object, "contact_normal");
            // Needed because the speeds and vector components may have been assigned after
            // construction without any check.
            CheckMotion(motion1, "motion_1");
            CheckMotion(motion2, "motion_2");
            // motion1 and motion2 are by-value parameters, so pybind11 fills them with copies of
            // the Python objects' records. ResolveCollision changes only these copies.
            ResolveCollision(elasticity, body1, body2, point, normal, motion1, motion2);
            // The pair becomes a Python tuple of two new MotionProperties objects built from the
            // changed copies.
            return std::make_pair(motion1, motion2);
        },
        py::arg("restitution"), py::arg("sphere_1"), py::arg("sphere_2"), py::arg("contact_point"),
        py::arg("contact_normal"), py::arg("motion_1"), py::arg("motion_2"),
        "One impulse along contact_normal (unit length, either sign) at contact_point between two bodies "
        "approximated by their bounding spheres, each a pair (centre, radius) in world space; restitution 1 "
        "is elastic. Returns the two new MotionProperties and leaves the given ones unchanged.\n\n"
        "Each body's mass is its sphere's volume, 4/3 pi r^3 (density 1), and its inertia that of a solid "
        "sphere. Speeds stay within the range of the incoming speeds, angular speeds within that of the "
        "incoming angular speeds (0.0001 slack).\n\n"
        "A sphere of radius 0 has no mass: both motions come back unchanged, as they do whenever the impulse "
        "would not be finite (a radius below about 2e-8). A negative radius raises ValueError.\n\n"
        "The impulse reverses the bodies' relative velocity along the normal whatever its sign, so bodies "
        "already moving apart are turned back towards each other. The caller decides whether they collide: "
        "call this only while they approach, for example while "
        "dot(direction_2 * speed_2 - direction_1 * speed_1, centre_2 - centre_1) < 0, or, as the demo does, "
        "ignore a pair for a while (0.5 s) after it has collided.");
}
