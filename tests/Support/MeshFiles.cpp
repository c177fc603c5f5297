/*
 * Reads test meshes and motion frames from text. The meshes use a small OBJ subset: "v x y z" and
 * "f i j k" lines with an optional count line at the start. The frame files hold 24 numbers per
 * line, which give a position and three rotation rows for each of two meshes. Both readers go
 * through ForEachLine, which strips CRLF endings, splits each line with Fields and passes it on
 * with its Place; every problem is thrown as a MeshFileError that names the source and line.
 * TrianglesOf and RigidFrame::ToTransformation turn the parsed data into library types, and
 * RealMeshDirectory checks that the optional real-mesh folder holds all five expected files.
 */
#include "tests/Support/MeshFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <system_error>

namespace Quarn::Testing
{
    namespace
    {
        // Where one error is found: the source and the 1-based line number.
        struct Place
        {
            // Held by reference, so a Place must not outlive the source name it was made from;
            // each Place here is made and used inside a call that holds that string.
            const std::string& source;
            std::size_t line;
        };

        [[noreturn]] void Fail(const Place& place, const std::string& reason)
        {
            // Messages read like "box.obj:12: 'abc' is not a number".
            throw MeshFileError(place.source + ":" + std::to_string(place.line) + ": " + reason);
        }

        // The whitespace-separated fields of a line, a comment line giving
        // none.
        std::vector<std::string_view> Fields(std::string_view line)
        {
            std::vector<std::string_view> fields;
            std::size_t start = 0;
            while (true)
            {
                // Each pass skips blanks and stops at a field that begins with '#', so a comment
                // also ends a line after fields: "v 1 2 3 # top" gives four fields. A '#' inside a
                // field stays part of that field.
                start = line.find_first_not_of(" \t", start);
                if (start == std::string_view::npos || line[start] == '#')
                {
                    return fields;
                }
                // find_first_of gives npos for the last field, and min clamps that to the line
                // length, so the field runs to the end of the line.
                const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
                fields.push_back(line.substr(start, end - start));
                start = end;
            }
        }

        // Reads the input line by line, dropping the CR of a CRLF ending,
        // and hands each line's fields and place to take(fields, place).
        template <typename Take>
        void ForEachLine(std::istream& input, const std::string& sourceName, const Take& take)
        {
            std::string line;
            std::size_t lineNumber = 0;
            while (std::getline(input, line))
            {
                ++lineNumber;
                // Only one trailing CR is removed. Since Fields splits only on spaces and tabs,
                // any other CR would end up inside a field, so it is rejected below instead.
                if (!line.empty() && line.back() == '\r')
                {
                    line.pop_back();
                }
                const Place place{sourceName, lineNumber};
                if (line.find('\r') != std::string::npos)
                {
                    Fail(place, "a carriage return inside the line");
                }
                // The string_views point into line, which the next getline overwrites, so take
                // must finish with the fields before it returns.
                take(Fields(line), place);
            }
            // Ending at end of file sets eof and fail, which are normal; only bad marks a read
            // error. Lines already handed to take stay processed.
            if (input.bad())
            {
                throw MeshFileError(sourceName + ": reading failed after line " + std::to_string(lineNumber));
            }
        }

        std::string Quoted(const std::string_view field)
        {
            return "'" + std::string(field) + "'";
        }

        float ParseNumber(const std::string_view field, const Place& place)
        {
            float value = 0.0f;
            const char* const end = field.data() + field.size();
            // from_chars accepts no leading '+' or whitespace, and trailing text such as "1.5x"
            // leaves stop short of end and fails the check below.
            const auto [stop, error] = std::from_chars(field.data(), end, value);
            // A value such as "1e50" is beyond float range and gets its own message.
            if (error == std::errc::result_out_of_range)
            {
                Fail(place, "the number " + Quoted(field) + " is out of the float range");
            }
            if (error != std::errc() || stop != end)
            {
                Fail(place, Quoted(field) + " is not a number");
            }
            // from_chars accepts "inf" and "nan", which are refused here.
            if (!std::isfinite(value))
            {
                Fail(place, Quoted(field) + " is not a finite number");
            }
            return value;
        }

        // A non-negative decimal integer that fits in 32 bits.
        std::uint32_t ParseCount(const std::string_view field, const Place& place, const std::string& what)
        {
            // Parsed into 64 bits so that a value just above the 32-bit limit, like 4294967296,
            // reaches the range check. For an unsigned type from_chars accepts no '-' sign.
            std::uint64_t value = 0;
            const char* const end = field.data() + field.size();
            const auto [stop, error] = std::from_chars(field.data(), end, value);
            if (error != std::errc() || stop != end || value > std::numeric_limits<std::uint32_t>::max())
            {
                Fail(place, what + " " + Quoted(field) + " is not a whole number from 0 to 4294967295");
            }
            return static_cast<std::uint32_t>(value);
        }

        // The caller must make sure fields reaches first + 2: ReadObj checks for three arguments
        // and ReadPairFrames for 24 fields before calling.
        Vector3 ParseVector(const std::vector<std::string_view>& fields, const std::size_t first, const Place& place)
        {
            const float x = ParseNumber(fields[first], place);
            const float y = ParseNumber(fields[first + 1], place);
            const float z = ParseNumber(fields[first + 2], place);
            return Vector3(x, y, z);
        }

        // A 1-based vertex reference of a face, checked against the vertices
        // read so far, as a 0-based index.
        std::uint32_t ParseVertexReference(const std::string_view field, const std::size_t vertexCount,
                                           const Place& place)
        {
            // These checks come before ParseCount so that "1/2/3" and "-1" get specific messages
            // instead of the generic one about whole numbers.
            if (field.find('/') != std::string_view::npos)
            {
                Fail(place, "the face corner " + Quoted(field) + " has texture or normal references (i/j/k)");
            }
            if (!field.empty() && field.front() == '-')
            {
                Fail(place, "the face corner " + Quoted(field) + " is a relative (negative) reference");
            }
            const std::uint32_t reference = ParseCount(field, place, "the face corner");
            if (reference == 0)
            {
                Fail(place, "the face corner 0 is not a vertex: references start at 1");
            }
            // Only vertices read so far count, so a face must come after the vertices it uses;
            // with 4 vertices read, "5" fails while "4" gives index 3.
            if (reference > vertexCount)
            {
                Fail(place, "the face corner " + std::to_string(reference) + " is past the " +
                                std::to_string(vertexCount) + " vertices read above it");
            }
            return reference - 1;
        }

        template <typename File>
        File Open(const std::string& path)
        {
            // Streams can be moved, so the opened file is returned by value; the test catches the
            // fail state that a failed open leaves behind.
            File file(path);
            if (!file)
            {
                throw MeshFileError(path + ": cannot be opened");
            }
            return file;
        }
    }

    ObjMesh ReadObj(std::istream& input, const std::string& sourceName)
    {
        ObjMesh mesh;
        bool statementsSeen = false;
        // Zero means no count line was seen, which cannot clash with a real line because line
        // numbers start at 1.
        std::size_t headerLine = 0;
        std::uint32_t announcedVertices = 0;
        std::uint32_t announcedFaces = 0;
        ForEachLine(input, sourceName, [&](const std::vector<std::string_view>& fields, const Place& place) {
            if (fields.empty())
            {
                return;
            }
            const std::string_view statement = fields[0];
            const std::size_t arguments = fields.size() - 1;
            if (statement == "v" || statement == "f")
            {
                // Faces with more than three corners and vertex lines with extra values are
                // refused rather than cut short.
                if (arguments != 3)
                {
                    Fail(place, "'" + std::string(statement) + "' needs exactly 3 fields, found " +
                                    std::to_string(arguments));
                }
                statementsSeen = true;
                if (statement == "v")
                {
                    mesh.vertices.push_back(ParseVector(fields, 1, place));
                    return;
                }
                const std::size_t vertexCount = mesh.vertices.size();
                const std::uint32_t a = ParseVertexReference(fields[1], vertexCount, place);
                const std::uint32_t b = ParseVertexReference(fields[2], vertexCount, place);
                const std::uint32_t c = ParseVertexReference(fields[3], vertexCount, place);
                mesh.faces.push_back({a, b, c});
                return;
            }
            // fields is not empty here and Fields never produces an empty field, so front() always
            // has a character.
            const bool startsWithDigit = statement.front() >= '0' && statement.front() <= '9';
            if (startsWithDigit && !statementsSeen && headerLine == 0)
            {
                // A count line such as "8 12" has exactly one field after the first count.
                if (arguments != 1)
                {
                    Fail(place, "a count line needs exactly 2 counts (vertices, faces), found " +
                                    std::to_string(fields.size()));
                }
                headerLine = place.line;
                announcedVertices = ParseCount(fields[0], place, "the vertex count");
                announcedFaces = ParseCount(fields[1], place, "the face count");
                return;
            }
            if (startsWithDigit)
            {
                Fail(place, "a count line is allowed only once, before any 'v' or 'f'");
            }
            Fail(place, "unsupported statement " + Quoted(statement) + " (only 'v', 'f' and '#' comments)");
        });
        // The counts are compared only after every line has been read, because the count line
        // comes before the data it describes; the error points back at the count line.
        if (headerLine != 0 && (announcedVertices != mesh.vertices.size() || announcedFaces != mesh.faces.size()))
        {
            Fail(Place{sourceName, headerLine}, "the count line announces " + std::to_string(announcedVertices) +
                                                    " vertices and " + std::to_string(announcedFaces) +
                                                    " faces, the file has " + std::to_string(mesh.vertices.size()) +
                                                    " and " + std::to_string(mesh.faces.size()));
        }
        return mesh;
    }

    ObjMesh ReadObjFile(const std::string& path)
    {
        std::ifstream file = Open<std::ifstream>(path);
        return ReadObj(file, path);
    }

    std::vector<Triangle<Vector3>> TrianglesOf(const ObjMesh& mesh)
    {
        std::vector<Triangle<Vector3>> triangles;
        triangles.reserve(mesh.faces.size());
        for (const std::array<std::uint32_t, 3>& face : mesh.faces)
        {
            // Indices were range-checked when read, so a parsed mesh indexes its vertices
            // directly; a mesh built by hand must keep every index below vertices.size().
            triangles.emplace_back(mesh.vertices[face[0]], mesh.vertices[face[1]], mesh.vertices[face[2]]);
        }
        return triangles;
    }

    Transformation RigidFrame::ToTransformation() const
    {
        const std::array<Vector3, 3>& r = rotationRows;
        // The sixteen values are passed row after row: each rotation row followed by the matching
        // position component, then 0 0 0 1.
        return Transformation(r[0].x, r[0].y, r[0].z, position.x, r[1].x, r[1].y, r[1].z, position.y, r[2].x,
                              r[2].y, r[2].z, position.z, 0.0f, 0.0f, 0.0f, 1.0f);
    }

    std::vector<PairFrame> ReadPairFrames(std::istream& input, const std::string& sourceName)
    {
        constexpr std::size_t NUMBERS_PER_MESH = 12;
        std::vector<PairFrame> frames;
        ForEachLine(input, sourceName, [&](const std::vector<std::string_view>& fields, const Place& place) {
            if (fields.empty())
            {
                return;
            }
            // Empty and comment-only lines have returned above, so every other line must hold both
            // meshes' 12 numbers.
            if (fields.size() != 2 * NUMBERS_PER_MESH)
            {
                Fail(place, "a frame needs exactly 24 numbers, found " + std::to_string(fields.size()) + " fields");
            }
            // Each group of 12 lists the position first and then the three rotation rows; the
            // second mesh starts at field 12.
            const auto rigid = [&](const std::size_t first) {
                const Vector3 position = ParseVector(fields, first, place);
                const Vector3 row0 = ParseVector(fields, first + 3, place);
                const Vector3 row1 = ParseVector(fields, first + 6, place);
                const Vector3 row2 = ParseVector(fields, first + 9, place);
                return RigidFrame{{row0, row1, row2}, position};
            };
            const RigidFrame first = rigid(0);
            const RigidFrame second = rigid(NUMBERS_PER_MESH);
            frames.push_back({first, second});
        });
        return frames;
    }

    std::vector<PairFrame> ReadPairFramesFile(const std::string& path)
    {
        std::ifstream file = Open<std::ifstream>(path);
        return ReadPairFrames(file, path);
    }

    std::optional<std::string> RealMeshDirectory()
    {
        const std::filesystem::path directory(QUARN_REAL_MESHES_DIR);
        for (const char* const name : {"env.obj", "rob.obj", "gear_a.obj", "gear_b.obj", "gear_frames.txt"})
        {
            std::error_code error;
            // The error_code overload keeps a missing or unreadable folder from throwing, and any
            // error counts as the file being absent.
            if (!std::filesystem::is_regular_file(directory / name, error))
            {
                return std::nullopt;
            }
        }
        // Reached only when all five files are regular files, so tests can skip when the folder is
        // incomplete.
        return directory.string();
    }

    std::string MissingRealMeshesMessage()
    {
        return std::string("the real meshes are not in ") + QUARN_REAL_MESHES_DIR +
               " (configure with -DQUARN_REAL_MESHES_DIR=<folder> to look elsewhere)";
    }
}
