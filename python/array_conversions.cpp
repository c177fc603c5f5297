/*
 * Converts Python objects to Quarn's vectors, poses, vertex lists and index triples, and Quarn's
 * points and matrices back to NumPy arrays. CheckedArray turns the object into a NumPy array and
 * checks that it holds numbers and has the expected shape; the copy functions then pick the
 * element type at run time with Dispatch and visit the elements through the array's strides in C
 * order with Walk, converting and validating each one as it is stored. Bad input raises a Python
 * type or value error naming the argument and, where it applies, the row.
 */
#include "array_conversions.h"

#include "Quarn/Math/Float.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <type_traits>

namespace Quarn::Python
{
    namespace
    {
        // An empty type that carries a pack of element types, so Dispatch can recurse over them at
        // compile time.
        template <typename... Types>
        struct TypeList
        {
        };

        using FloatingTypes = TypeList<float, double>;
        using IntegerTypes = TypeList<std::int8_t, std::int16_t, std::int32_t, std::int64_t, std::uint8_t,
                                      std::uint16_t, std::uint32_t, std::uint64_t>;

        // Calls function(Source{}) for the element type Source that dtype
        // is, when it is one of the list; false when it is none of them.
        template <typename Function, typename First, typename... Rest>
        bool Dispatch(const py::dtype& dtype, Function& function, TypeList<First, Rest...>)
        {
            // dtype.equal compares the whole dtype, byte order included, so a byte-swapped array
            // matches none of the listed types and ends in ThrowDtype.
            if (dtype.equal(py::dtype::of<First>()))
            {
                // The value-initialised First only serves as a tag: the callee takes its type with
                // decltype and ignores the value.
                function(First{});
                return true;
            }
            if constexpr (sizeof...(Rest) > 0)
            {
                return Dispatch(dtype, function, TypeList<Rest...>{});
            }
            else
            {
                return false;
            }
        }

        // Formats the shape like a Python tuple: "(5, 3)" for two dimensions, "(7,)" with a
        // trailing comma for one, "()" for none.
        std::string ShapeText(const py::array& array)
        {
            std::ostringstream text;
            text << '(';
            for (py::ssize_t dimension = 0; dimension < array.ndim(); ++dimension)
            {
                text << (dimension == 0 ? "" : ", ") << array.shape(dimension);
            }
            text << (array.ndim() == 1 ? ",)" : ")");
            return text.str();
        }

        std::string DtypeText(const py::array& array)
        {
            return py::str(array.dtype()).cast<std::string>();
        }

        // Hands consumer(row, flatIndex, value) every element of an array of
        // one to three dimensions in C order, read through its strides.
        template <typename Source, typename Consumer>
        void Walk(const py::array& array, Consumer& consumer)
        {
            // Missing dimensions get extent 1 and stride 0, so the same triple loop serves one and
            // two dimensions: an (N, 3) array gives row i with k fixed at 0, and a (3,) array
            // gives rows 0, 1, 2.
            std::array<py::ssize_t, 3> shape{1, 1, 1};
            std::array<py::ssize_t, 3> strides{0, 0, 0};
            for (py::ssize_t dimension = 0; dimension < array.ndim(); ++dimension)
            {
                shape[static_cast<std::size_t>(dimension)] = array.shape(dimension);
                strides[static_cast<std::size_t>(dimension)] = array.strides(dimension);
            }
            const char* const base = static_cast<const char*>(array.data());
            std::size_t flatIndex = 0;
            for (py::ssize_t i = 0; i < shape[0]; ++i)
            {
                for (py::ssize_t j = 0; j < shape[1]; ++j)
                {
                    for (py::ssize_t k = 0; k < shape[2]; ++k)
                    {
                        Source value;
                        // Reading through memcpy assumes no alignment, so sliced or transposed
                        // views are read as they are; flatIndex still counts in C order, so a
                        // transposed view is copied in its logical order.
                        std::memcpy(&value, base + i * strides[0] + j * strides[1] + k * strides[2], sizeof value);
                        consumer(static_cast<std::size_t>(i), flatIndex++, value);
                    }
                }
            }
        }

        [[noreturn]] void ThrowDtype(const py::array& array, const std::string& name, const char* expected)
        {
            throw py::type_error(name + " must hold " + expected + " in native byte order, not dtype " +
                                 DtypeText(array));
        }
    }

    py::array CheckedArray(const py::handle object, const std::string& name, const std::size_t leadingDimensions,
                           const std::vector<py::ssize_t>& trailingShape)
    {
        // py::array::ensure converts lists and other sequences into an array and yields an empty
        // handle when the object cannot be converted.
        py::array array = py::array::ensure(object);
        if (!array)
        {
            throw py::type_error(name + " must be an array of numbers, not " +
                                 py::str(py::type::of(object).attr("__name__")).cast<std::string>());
        }
        // Kinds 'f', 'i' and 'u' are floating, signed and unsigned integer types; booleans,
        // complex numbers and Python objects are rejected here with a type error.
        const char kind = array.dtype().kind();
        if (kind != 'f' && kind != 'i' && kind != 'u')
        {
            const std::string given = py::isinstance<py::array>(object)
                                          ? "dtype " + DtypeText(array)
                                          : py::str(py::type::of(object).attr("__name__")).cast<std::string>() +
                                                " (as dtype " + DtypeText(array) + ")";
            throw py::type_error(name + " must be an array of numbers, not " + given);
        }
        // Only the trailing extents are compared; the leading one may have any length, 0 included.
        // Example: leading 1 with trailing {3} accepts (8, 3) but rejects (8, 4) and (3,).
        const std::size_t expectedDimensions = leadingDimensions + trailingShape.size();
        bool matches = static_cast<std::size_t>(array.ndim()) == expectedDimensions;
        for (std::size_t dimension = 0; matches && dimension < trailingShape.size(); ++dimension)
        {
            matches = array.shape(static_cast<py::ssize_t>(leadingDimensions + dimension)) == trailingShape[dimension];
        }
        if (!matches)
        {
            std::ostringstream expected;
            // The expected shape is written with N for a free leading dimension, "(N, 3)", or
            // without it, "(4, 4)".
            expected << '(' << (leadingDimensions == 1 ? "N" : "");
            for (std::size_t dimension = 0; dimension < trailingShape.size(); ++dimension)
            {
                expected << (dimension == 0 && leadingDimensions == 0 ? "" : ", ") << trailingShape[dimension];
            }
            expected << ')';
            throw std::invalid_argument(name + " must have shape " + expected.str() + ", not " + ShapeText(array));
        }
        return array;
    }

    void CopyFiniteFloats(const py::array& array, const std::string& name, float* const target)
    {
        // copy is a generic lambda; Dispatch calls it with the tag of the array's element type, so
        // Walk and store are instantiated once per listed type.
        auto copy = [&](auto tag) {
            using Source = decltype(tag);
            auto store = [&](const std::size_t row, const std::size_t flatIndex, const Source value) {
                const float converted = static_cast<float>(value);
                // The value is checked after conversion to float, so the one test covers NaN,
                // infinity and doubles beyond the float range, as the message says.
                if (!std::isfinite(converted))
                {
                    throw std::invalid_argument(name + " row " + std::to_string(row) +
                                                " holds a NaN, an infinity or a value beyond the float range");
                }
                target[flatIndex] = converted;
            };
            Walk<Source>(array, store);
        };
        // Floating types are tried first, then integers; a numeric dtype that CheckedArray let
        // through but no list names, such as float16, ends in the type error.
        if (!Dispatch(array.dtype(), copy, FloatingTypes{}) && !Dispatch(array.dtype(), copy, IntegerTypes{}))
        {
            ThrowDtype(array, name, "floating-point or integer numbers");
        }
    }

    void CopyIndices(const py::array& array, const std::string& name, const std::uint64_t limit,
                     std::uint32_t* const target)
    {
        auto copy = [&](auto tag) {
            using Source = decltype(tag);
            auto store = [&](const std::size_t row, const std::size_t flatIndex, const Source value) {
                bool inRange = true;
                // Negative signed indices are rejected explicitly rather than through their
                // conversion to a large unsigned value.
                if constexpr (std::is_signed_v<Source>)
                {
                    inRange = value >= 0;
                }
                // Example: with limit 4, indices 0 to 3 pass and 4 fails, and the message reports
                // the row and the offending index.
                inRange = inRange && static_cast<std::uint64_t>(value) < limit;
                if (!inRange)
                {
                    throw std::invalid_argument(name + " row " + std::to_string(row) + " refers to vertex " +
                                                std::to_string(value) + ", but there are " + std::to_string(limit) +
                                                " vertices");
                }
                target[flatIndex] = static_cast<std::uint32_t>(value);
            };
            Walk<Source>(array, store);
        };
        if (!Dispatch(array.dtype(), copy, IntegerTypes{}))
        {
            ThrowDtype(array, name, "integers");
        }
    }

    Vector3 ToVector3(const py::handle object, const std::string& name)
    {
        // A bound Vector3 is taken as it is but checked for finite components, as array input is.
        if (py::isinstance<Vector3>(object))
        {
            const Vector3 vector = object.cast<Vector3>();
            if (!std::isfinite(vector.x) || !std::isfinite(vector.y) || !std::isfinite(vector.z))
            {
                throw std::invalid_argument(name + " holds a NaN or an infinity");
            }
            return vector;
        }
        const py::array array = CheckedArray(object, name, 0, {3});
        Vector3 vector;
        // Writes three floats starting at &vector.x; the static_assert in ToVertices states that
        // Vector3 is exactly three packed floats with x first.
        CopyFiniteFloats(array, name, &vector.x);
        return vector;
    }

    Transformation ToTransformation(const py::handle object, const std::string& name)
    {
        if (py::isinstance<Transformation>(object))
        {
            const Transformation& transformation = object.cast<const Transformation&>();
            // All sixteen elements of a bound Transformation are checked; the error names the row
            // but not the column.
            for (unsigned int row = 0; row < 4; ++row)
            {
                for (unsigned int column = 0; column < 4; ++column)
                {
                    const float element = transformation.At(row, column);
                    if (!std::isfinite(element))
                    {
                        throw std::invalid_argument(name + " row " + std::to_string(row) +
                                                    " holds a NaN or an infinity");
                    }
                }
            }
            return transformation;
        }
        const py::array array = CheckedArray(object, name, 0, {4, 4});
        // The (4, 4) array is read in C order, so rowByRow holds row 0's four elements first, then
        // row 1's, and so on.
        std::array<float, 16> rowByRow{};
        CopyFiniteFloats(array, name, rowByRow.data());
        const auto& m = rowByRow;
        return Transformation(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13],
                              m[14], m[15]);
    }

    Transformation ToPose(const py::handle object, const std::string& name)
    {
        const Transformation pose = ToTransformation(object, name);
        // A pose computed in double (a product, an inverse) keeps its bottom
        // row far closer to (0, 0, 0, 1) than the tolerance.
        const bool bottomLeftEmpty = FIsZero(pose.At(3, 0)) && FIsZero(pose.At(3, 1)) && FIsZero(pose.At(3, 2));
        // The bottom row must be (0, 0, 0, 1) within the FIsZero and FEqual tolerance; anything
        // else raises an error describing that row.
        if (bottomLeftEmpty && FEqual(pose.At(3, 3), 1.0f))
        {
            return pose;
        }
        // Nonzero bottom-left entries with an empty last column are what a transposed pose looks
        // like: a translation by (1, 2, 3) stored transposed has bottom row (1, 2, 3, 1) and zeros
        // above the 1 in its last column, so the message suggests passing the transpose.
        const bool lastColumnEmpty = FIsZero(pose.At(0, 3)) && FIsZero(pose.At(1, 3)) && FIsZero(pose.At(2, 3));
        std::ostringstream message;
        message << name << (!bottomLeftEmpty && lastColumnEmpty ? " looks transposed: its" : "'s") << " bottom row is ("
                << pose.At(3, 0) << ", " << pose.At(3, 1) << ", " << pose.At(3, 2) << ", " << pose.At(3, 3)
                << "), where a pose has (0, 0, 0, 1) and its translation in the last column";
        if (!bottomLeftEmpty && lastColumnEmpty)
        {
            message << "; pass its transpose";
        }
        throw std::invalid_argument(message.str());
    }

    std::vector<Vector3> ToVertices(const py::handle object, const std::string& name)
    {
        const py::array array = CheckedArray(object, name, 1, {3});
        // Vector3 is exactly three packed floats, x first, so the vertices
        // are one float array of 3 N elements.
        static_assert(sizeof(Vector3) == 3 * sizeof(float) && std::is_standard_layout_v<Vector3>);
        // One Vector3 per row, so an (N, 3) array fills exactly 3 N floats; N = 0 gives an empty
        // vector and Walk stores nothing.
        std::vector<Vector3> vertices(static_cast<std::size_t>(array.shape(0)));
        CopyFiniteFloats(array, name, reinterpret_cast<float*>(vertices.data()));
        return vertices;
    }

    std::vector<std::array<std::uint32_t, 3>> ToFaces(const py::handle object, const std::string& name,
                                                      const std::size_t vertexCount)
    {
        const py::array array = CheckedArray(object, name, 1, {3});
        static_assert(sizeof(std::array<std::uint32_t, 3>) == 3 * sizeof(std::uint32_t));
        std::vector<std::array<std::uint32_t, 3>> faces(static_cast<std::size_t>(array.shape(0)));
        // Every index is checked against vertexCount, the number of vertices the faces may refer
        // to; each triple is written as three contiguous uint32 values.
        CopyIndices(array, name, vertexCount, reinterpret_cast<std::uint32_t*>(faces.data()));
        return faces;
    }

    py::array_t<float> PointsArray(const Vector3* const points, const std::size_t count)
    {
        // Allocates a new (count, 3) float array owned by Python and copies x, y, z of each point
        // into its C-ordered buffer; count 0 gives shape (0, 3).
        py::array_t<float> array({static_cast<py::ssize_t>(count), py::ssize_t{3}});
        float* const target = array.mutable_data();
        for (std::size_t point = 0; point < count; ++point)
        {
            target[3 * point] = points[point].x;
            target[3 * point + 1] = points[point].y;
            target[3 * point + 2] = points[point].z;
        }
        return array;
    }

    py::array_t<float> MatrixArray(const Transformation& transformation)
    {
        py::array_t<float> array({py::ssize_t{4}, py::ssize_t{4}});
        // mutable_unchecked<2> skips bounds checks; the array was just created as 4 x 4, so row
        // and column stay in range.
        auto elements = array.mutable_unchecked<2>();
        for (unsigned int row = 0; row < 4; ++row)
        {
            for (unsigned int column = 0; column < 4; ++column)
            {
                // Element [row][column] receives At(row, column), the same row-by-column order in
                // which ToTransformation reads an array.
                elements(row, column) = transformation.At(row, column);
            }
        }
        return array;
    }
}
