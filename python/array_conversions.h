#pragma once

// Conversions between numpy arrays (or anything numpy.asarray takes) and the
// library's value types. Every conversion reads the caller's array in place,
// whatever its strides, and writes each element once into the target: a
// numpy array is copied exactly once. Wrong shapes and dtypes raise
// TypeError or ValueError (pybind11 maps std::invalid_argument to
// ValueError), non-finite coordinates ValueError.

#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarn::Python
{
    namespace py = pybind11;

    /// object as a numpy array whose trailing dimensions are trailingShape
    /// and whose leading dimensions number leadingDimensions (0 or 1): a
    /// numpy array itself, anything else through numpy.asarray. name is how
    /// messages call the argument.
    py::array CheckedArray(py::handle object, const std::string& name, std::size_t leadingDimensions,
                           const std::vector<py::ssize_t>& trailingShape);

    /// The elements of array, in C order, as finite floats. Floating and
    /// integer dtypes in native byte order are taken; a value that is NaN,
    /// infinite or beyond the float range raises ValueError naming its row
    /// (the first index).
    void CopyFiniteFloats(const py::array& array, const std::string& name, float* target);

    /// The elements of an integer array, in C order, each checked to lie in
    /// [0, limit): face indices of a mesh with limit vertices.
    void CopyIndices(const py::array& array, const std::string& name, std::uint64_t limit, std::uint32_t* target);

    /// A Vector3, or a sequence or array of 3 numbers; every component
    /// must be finite.
    Vector3 ToVector3(py::handle object, const std::string& name);

    /// A Transformation, or a 4 x 4 array written row by row as on paper
    /// (element [r, c] is row r, column c). Every element must be finite.
    Transformation ToTransformation(py::handle object, const std::string& name);

    /// A placement of a mesh in the world: a transformation as
    /// ToTransformation takes it whose bottom row is (0, 0, 0) and 1, each
    /// within FLOAT_BASE_TOLERANCE. The queries never read that row, so any
    /// other raises ValueError, which says so when the matrix looks
    /// transposed (the translation in the bottom row, the last column
    /// empty).
    Transformation ToPose(py::handle object, const std::string& name);

    /// The rows of an (N, 3) array as vertices.
    std::vector<Vector3> ToVertices(py::handle object, const std::string& name);

    /// The rows of an (M, 3) integer array as faces of vertexCount vertices.
    std::vector<std::array<std::uint32_t, 3>> ToFaces(py::handle object, const std::string& name,
                                                      std::size_t vertexCount);

    /// A new (count, 3) float32 array of the points.
    py::array_t<float> PointsArray(const Vector3* points, std::size_t count);

    /// A new (4, 4) float32 array of transformation, row by row.
    py::array_t<float> MatrixArray(const Transformation& transformation);
}
