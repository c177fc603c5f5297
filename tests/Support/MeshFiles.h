#pragma once

// Strict readers of the real-mesh files that the tests and benchmarks share:
// OBJ meshes of triangles and the recorded frames of a pair of moving meshes.
// Malformed input throws MeshFileError naming the source and the line.

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quarn::Testing
{
    /// Malformed mesh or frame input; what() reads "<source>:<line>: <reason>".
    class MeshFileError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    /// A triangle mesh as an OBJ file gives it: the vertices in file order and
    /// each face as three 0-based indices into them.
    struct ObjMesh
    {
        std::vector<Vector3> vertices;
        std::vector<std::array<std::uint32_t, 3>> faces;
    };

    /// Reads OBJ text of these lines only, with LF or CRLF line ends:
    /// - `v x y z`: a vertex of three finite numbers;
    /// - `f i j k`: a triangle of three 1-based indices of vertices read
    ///   above it;
    /// - `# ...` comments and blank lines;
    /// - before any `v` or `f`, optionally one line of two counts, `vertices
    ///   faces`, as FCL's test meshes begin; the counts must then match the
    ///   file.
    /// Anything else (other statements, missing or extra fields, polygons of
    /// other sizes, `i/j/k` references, relative indices) throws
    /// MeshFileError naming sourceName and the line.
    [[nodiscard]] ObjMesh ReadObj(std::istream& input, const std::string& sourceName);
    /// ReadObj of a file; a file that cannot be opened throws MeshFileError.
    [[nodiscard]] ObjMesh ReadObjFile(const std::string& path);

    /// The faces as triangles, in face order.
    [[nodiscard]] std::vector<Triangle<Vector3>> TrianglesOf(const ObjMesh& mesh);

    /// A rigid placement as the frame files give it: world = rotation x model
    /// + position, the rotation by its rows.
    struct RigidFrame
    {
        std::array<Vector3, 3> rotationRows;
        Vector3 position;

        /// The same map as a transformation (model space to world space).
        [[nodiscard]] Transformation ToTransformation() const;
    };

    /// The placements of two meshes at one moment.
    struct PairFrame
    {
        RigidFrame first;
        RigidFrame second;
    };

    /// Reads frames, one per line, each of 24 finite numbers: the first
    /// mesh's position (3) and rotation (9, row by row), then the second
    /// mesh's. `#` comments and blank lines are skipped; anything else
    /// throws MeshFileError naming sourceName and the line.
    [[nodiscard]] std::vector<PairFrame> ReadPairFrames(std::istream& input, const std::string& sourceName);
    /// ReadPairFrames of a file; a file that cannot be opened throws
    /// MeshFileError.
    [[nodiscard]] std::vector<PairFrame> ReadPairFramesFile(const std::string& path);

    /// The folder of the real meshes (env.obj, rob.obj, gear_a.obj,
    /// gear_b.obj, gear_frames.txt) as the build was configured with it, or
    /// nothing when it does not hold them.
    [[nodiscard]] std::optional<std::string> RealMeshDirectory();
    /// What to say when RealMeshDirectory() is empty: the folder looked in.
    [[nodiscard]] std::string MissingRealMeshesMessage();
}
