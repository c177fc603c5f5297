#pragma once

// Arguments that a binding converts itself (a vector, a pose, a sphere, an
// array of any dtype) reach it as the Python object given, as a py::handle
// would, but signatures name them by what they may be instead of "handle".

#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <pybind11/pybind11.h>

namespace Quarn::Python
{
    namespace py = pybind11;

    /// The Python object given for an argument; Kind::name is how
    /// signatures call it.
    template <typename Kind>
    struct Argument
    {
        py::handle object;
    };

    /// Anything numpy.asarray takes.
    struct ArrayKind
    {
        static constexpr auto name = py::detail::const_name("numpy.typing.ArrayLike");
    };

    /// A Vector3 or three numbers.
    struct VectorKind
    {
        static constexpr auto name = py::detail::const_name("Union[") + py::detail::make_caster<Vector3>::name +
                                     py::detail::const_name(", ") + ArrayKind::name + py::detail::const_name("]");
    };

    /// A Transformation or a 4 x 4 array.
    struct PoseKind
    {
        static constexpr auto name = py::detail::const_name("Union[") +
                                     py::detail::make_caster<Transformation>::name + py::detail::const_name(", ") +
                                     ArrayKind::name + py::detail::const_name("]");
    };

    /// A pair (centre, radius).
    struct SphereKind
    {
        static constexpr auto name =
            py::detail::const_name("Tuple[") + VectorKind::name + py::detail::const_name(", float]");
    };

    /// What numpy takes as a dtype.
    struct DtypeKind
    {
        static constexpr auto name = py::detail::const_name("numpy.typing.DTypeLike");
    };

    using ArrayLike = Argument<ArrayKind>;
    using VectorLike = Argument<VectorKind>;
    using PoseLike = Argument<PoseKind>;
    using SphereLike = Argument<SphereKind>;
    using DtypeLike = Argument<DtypeKind>;
}

namespace pybind11::detail
{
    /// Takes any object: the binding checks and converts it.
    template <typename Kind>
    struct type_caster<Quarn::Python::Argument<Kind>>
    {
        PYBIND11_TYPE_CASTER(Quarn::Python::Argument<Kind>, Kind::name);

        bool load(const handle source, bool)
        {
            value.object = source;
            return true;
        }

        static handle cast(const Quarn::Python::Argument<Kind>& argument, return_value_policy, handle)
        {
            return argument.object.inc_ref();
        }
    };
}
