/*
 * Runs the OBJ and frame readers on in-memory streams under fixed source names, so each error
 * message can be checked for its "source:line: " prefix and a fragment of its reason. Well-formed
 * inputs check the vertices, the 0-based faces, the triangles built from them, and the rotation
 * rows applied as world = rotation x model + position. Each malformed table runs its cases through
 * ErrorOf, which turns a thrown MeshFileError into its message. The last test reads the real
 * meshes only when RealMeshDirectory finds them and skips otherwise.
 */
#include "tests/Support/MeshFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Testing;

    // "mesh.obj" is the source name that every OBJ case's expected place begins with.
    ObjMesh ReadObjText(const std::string& text)
    {
        std::istringstream input(text);
        return ReadObj(input, "mesh.obj");
    }

    // "frames.txt" is the source name that every frame case's expected place begins with.
    std::vector<PairFrame> ReadFramesText(const std::string& text)
    {
        std::istringstream input(text);
        return ReadPairFrames(input, "frames.txt");
    }

    // The message of the MeshFileError that read() throws, or "" when it
    // throws none.
    template <typename Read>
    std::string ErrorOf(const Read& read)
    {
        // Only MeshFileError is caught, so any other exception escapes and fails the test as an
        // error rather than as a wrong message. The "" returned when nothing throws fails the
        // prefix check, because rfind of a non-empty place in "" gives npos.
        try
        {
            read();
        }
        catch (const MeshFileError& error)
        {
            return error.what();
        }
        return "";
    }

    TEST(ObjReader, ReadsVerticesAndFacesWithCommentsCrlfAndACountLine)
    {
        // One input covers a comment, a count line "4 2" that matches the 4 vertices and 2 faces,
        // a blank CRLF line, a trailing comment, leading spaces and a tab, an exponent (3e2 =
        // 300), and a last line with no line end.
        const ObjMesh mesh = ReadObjText("# a comment\r\n"
                                         "4 2\r\n"
                                         "\r\n"
                                         "v 0 0 0\r\n"
                                         "v 1.5 -2 3e2   # trailing comment\r\n"
                                         "  v\t-0.25 0.5 7\r\n"
                                         "v 1 1 1\r\n"
                                         "f 1 2 3\r\n"
                                         "f 4 3 2");
        const std::vector<Vector3> vertices = {Vector3(0.0f, 0.0f, 0.0f), Vector3(1.5f, -2.0f, 300.0f),
                                               Vector3(-0.25f, 0.5f, 7.0f), Vector3(1.0f, 1.0f, 1.0f)};
        ASSERT_EQ(mesh.vertices.size(), vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i)
        {
            EXPECT_TRUE(mesh.vertices[i].PreciselyEqualTo(vertices[i])) << "vertex " << i;
        }
        // The 1-based "f 1 2 3" becomes {0, 1, 2}, and "f 4 3 2" becomes {3, 2, 1}.
        const std::vector<std::array<std::uint32_t, 3>> faces = {{0, 1, 2}, {3, 2, 1}};
        EXPECT_EQ(mesh.faces, faces);

        // The corners follow the face order, so triangle 1, from face {3, 2, 1}, starts with
        // vertices[3] and ends with vertices[1].
        const std::vector<Triangle<Vector3>> triangles = TrianglesOf(mesh);
        ASSERT_EQ(triangles.size(), 2u);
        EXPECT_TRUE(triangles[1][0].PreciselyEqualTo(vertices[3]));
        EXPECT_TRUE(triangles[1][1].PreciselyEqualTo(vertices[2]));
        EXPECT_TRUE(triangles[1][2].PreciselyEqualTo(vertices[1]));
    }

    TEST(ObjReader, ReadsAFileWithoutACountLineOrFaces)
    {
        // With no count line and no 'f' line, the read succeeds and faces is empty.
        const ObjMesh mesh = ReadObjText("v 1 2 3\n");
        ASSERT_EQ(mesh.vertices.size(), 1u);
        EXPECT_TRUE(mesh.vertices[0].PreciselyEqualTo(Vector3(1.0f, 2.0f, 3.0f)));
        EXPECT_TRUE(mesh.faces.empty());
    }

    // Shared by the OBJ and frame tables. Each case is checked for where the message starts and
    // for a fragment anywhere in it.
    struct MalformedCase
    {
        const char* name;
        const char* text;
        // The start of the message: source and line.
        const char* place;
        // A part of the reason.
        const char* reason;
    };

    TEST(ObjReader, MalformedInputNamesTheLine)
    {
        // Three vertices with no face. The check after the loop adds one valid face to show that
        // this text alone reads.
        const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        const std::vector<MalformedCase> cases = {
            {"other statement", "v 0 0 0\nvn 0 0 1\n", "mesh.obj:2: ", "unsupported statement 'vn'"},
            {"vertex with two numbers", "v 0 0\n", "mesh.obj:1: ", "'v' needs exactly 3 fields, found 2"},
            {"vertex with four numbers", "v 0 0 0 1\n", "mesh.obj:1: ", "'v' needs exactly 3 fields, found 4"},
            {"vertex with a word", "v 0 x 0\n", "mesh.obj:1: ", "'x' is not a number"},
            {"vertex with a number and letters", "v 0 1 2abc\n", "mesh.obj:1: ", "'2abc' is not a number"},
            {"vertex with NaN", "v 0 nan 0\n", "mesh.obj:1: ", "'nan' is not a finite number"},
            {"vertex with infinity", "v inf 0 0\n", "mesh.obj:1: ", "'inf' is not a finite number"},
            {"vertex beyond float", "v 0 0 1e50\n", "mesh.obj:1: ", "out of the float range"},
            {"quad face", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3 4\n", "mesh.obj:5: ",
             "'f' needs exactly 3 fields, found 4"},
            {"face of two corners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "mesh.obj:3: ", "'f' needs exactly 3 fields, found 2"},
            {"face with normal references", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\n", "mesh.obj:4: ",
             "texture or normal references"},
            {"relative face corner", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", "mesh.obj:4: ", "relative"},
            {"face corner zero", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "mesh.obj:4: ", "references start at 1"},
            {"face before its vertex", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n", "mesh.obj:3: ",
             "the face corner 3 is past the 2 vertices read above it"},
            {"fractional face corner", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 2.5\n", "mesh.obj:4: ",
             "'2.5' is not a whole number"},
            {"face corner beyond 32 bits", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4294967296\n", "mesh.obj:4: ",
             "'4294967296' is not a whole number"},
            {"count line after a vertex", "v 0 0 0\n1 0\n", "mesh.obj:2: ", "allowed only once, before any"},
            {"second count line", "1 0\n1 0\nv 0 0 0\n", "mesh.obj:2: ", "allowed only once, before any"},
            {"count line of three counts", "1 0 0\nv 0 0 0\n", "mesh.obj:1: ", "needs exactly 2 counts"},
            {"count line of a word", "1 x\nv 0 0 0\n", "mesh.obj:1: ", "the face count 'x' is not a whole number"},
            {"counts that do not match", "# counts\n3 2\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "mesh.obj:2: ",
             "announces 3 vertices and 2 faces, the file has 3 and 1"},
            {"carriage return inside a line", "v 0 0 0\rv 1 0 0\n", "mesh.obj:1: ", "carriage return inside"},
        };
        for (const MalformedCase& malformed : cases)
        {
            SCOPED_TRACE(malformed.name);
            const std::string message = ErrorOf([&] { static_cast<void>(ReadObjText(malformed.text)); });
            // rfind(place, 0) == 0 means the message begins with place, while find looks for the
            // reason anywhere.
            EXPECT_EQ(message.rfind(malformed.place, 0), 0u) << message;
            EXPECT_NE(message.find(malformed.reason), std::string::npos) << message;
        }
        // The same triangle well formed reads: the cases fail for their fault.
        EXPECT_EQ(ReadObjText(triangle + "f 1 2 3\n").faces.size(), 1u);
    }

    TEST(ObjReader, AMissingFileNamesThePath)
    {
        // The message for a file that cannot be opened has no line number, only the path followed
        // by ": cannot be opened".
        const std::string message = ErrorOf([] { static_cast<void>(ReadObjFile("/nonexistent/mesh.obj")); });
        EXPECT_EQ(message, "/nonexistent/mesh.obj: cannot be opened");
    }

    // 24 numbers: the first position (1, 2, 3), the first rotation rows (1 0 0)(0 0 -1)(0 1 0),
    // the second position (-4, 5.5, 6), and the second rotation rows (0 1 0)(-1 0 0)(0 0 1).
    const char* const FRAME_LINE = "1 2 3  1 0 0 0 0 -1 0 1 0  -4 5.5 6  0 1 0 -1 0 0 0 0 1";

    TEST(FrameReader, ReadsPositionsAndRotationRows)
    {
        // A comment line, a blank line, a CRLF end and an unterminated last line. Only the two
        // frame lines count, and frames[1] is the unterminated one.
        const std::vector<PairFrame> frames =
            ReadFramesText(std::string("# first pos, rotation, second pos, rotation\n\n") + FRAME_LINE + "\r\n" +
                           FRAME_LINE);
        ASSERT_EQ(frames.size(), 2u);
        const PairFrame& frame = frames[1];
        EXPECT_TRUE(frame.first.position.PreciselyEqualTo(Vector3(1.0f, 2.0f, 3.0f)));
        EXPECT_TRUE(frame.first.rotationRows[1].PreciselyEqualTo(Vector3(0.0f, 0.0f, -1.0f)));
        EXPECT_TRUE(frame.second.position.PreciselyEqualTo(Vector3(-4.0f, 5.5f, 6.0f)));
        EXPECT_TRUE(frame.second.rotationRows[1].PreciselyEqualTo(Vector3(-1.0f, 0.0f, 0.0f)));

        // world = rotation x model + position: the first frame turns y into
        // z (a quarter turn about x), the second x into -y.
        const Vector3 model(1.0f, 2.0f, 3.0f);
        // Traced: the first rows dotted with (1, 2, 3) give (1, -3, 2), and adding (1, 2, 3) gives
        // (2, -1, 5). The second rows give (2, -1, 3), and adding (-4, 5.5, 6) gives (-2, 4.5, 9).
        // All of these are exact in float, so PreciselyEqualTo holds.
        const Vector3 firstWorld = frame.first.ToTransformation().MultVertex(model);
        const Vector3 secondWorld = frame.second.ToTransformation().MultVertex(model);
        EXPECT_TRUE(firstWorld.PreciselyEqualTo(Vector3(1.0f + 1.0f, 2.0f - 3.0f, 3.0f + 2.0f)));
        EXPECT_TRUE(secondWorld.PreciselyEqualTo(Vector3(-4.0f + 2.0f, 5.5f - 1.0f, 6.0f + 3.0f)));
    }

    TEST(FrameReader, MalformedInputNamesTheLine)
    {
        const std::string good = std::string(FRAME_LINE) + "\n";
        // "NaN on the second line" has a valid first line, which shows that the error names the
        // faulty line and that a good line before it does not stop the throw.
        const std::vector<MalformedCase> cases = {
            {"23 numbers", "1 2 3 1 0 0 0 1 0 0 0 1 4 5 6 1 0 0 0 1 0 0 0\n", "frames.txt:1: ",
             "exactly 24 numbers, found 23"},
            {"25 numbers", "1 2 3 1 0 0 0 1 0 0 0 1 4 5 6 1 0 0 0 1 0 0 0 1 7\n", "frames.txt:1: ",
             "exactly 24 numbers, found 25"},
            {"a word", "1 2 3 1 0 0 0 1 0 0 0 1 4 5 6 1 0 0 0 y 0 0 0 1\n", "frames.txt:1: ", "'y' is not a number"},
            {"NaN on the second line", "1 2 3 1 0 0 0 1 0 0 0 1 4 5 6 1 0 0 0 1 0 0 0 1\n1 2 3 1 0 0 0 1 0 0 0 1 4 5 "
                                       "nan 1 0 0 0 1 0 0 0 1\n",
             "frames.txt:2: ", "'nan' is not a finite number"},
        };
        for (const MalformedCase& malformed : cases)
        {
            SCOPED_TRACE(malformed.name);
            const std::string message = ErrorOf([&] { static_cast<void>(ReadFramesText(malformed.text)); });
            EXPECT_EQ(message.rfind(malformed.place, 0), 0u) << message;
            EXPECT_NE(message.find(malformed.reason), std::string::npos) << message;
        }
        EXPECT_EQ(ReadFramesText(good).size(), 1u);
    }

    // The largest difference between rows * rows^T and the identity.
    float OrthonormalityError(const RigidFrame& frame)
    {
        // All nine pairs are compared, each off-diagonal twice. Diagonal entries test unit length
        // and off-diagonal ones test perpendicularity. For example, a row scaled by 1.00001 gives
        // about 2e-5 on its diagonal entry.
        float error = 0.0f;
        for (std::size_t i = 0; i < 3; ++i)
        {
            for (std::size_t j = 0; j < 3; ++j)
            {
                const float expected = i == j ? 1.0f : 0.0f;
                error = std::max(error, std::abs(frame.rotationRows[i].dot(frame.rotationRows[j]) - expected));
            }
        }
        return error;
    }

    TEST(RealMeshes, HaveTheTriangleCountsOfTheirSourcesAndRotationsInTheirFrames)
    {
        const std::optional<std::string> directory = RealMeshDirectory();
        if (!directory)
        {
            // GTEST_SKIP returns from the test, so the reads below run only when directory holds a
            // value.
            GTEST_SKIP() << MissingRealMeshesMessage();
        }
        struct Expected
        {
            const char* file;
            std::size_t triangles;
        };
        for (const Expected& expected :
             {Expected{"env.obj", 2180}, Expected{"rob.obj", 216}, Expected{"gear_a.obj", 10174},
              Expected{"gear_b.obj", 9944}})
        {
            SCOPED_TRACE(expected.file);
            // Each file must read without a MeshFileError and give exactly the listed face count.
            EXPECT_EQ(ReadObjFile(*directory + "/" + expected.file).faces.size(), expected.triangles);
        }
        const std::vector<PairFrame> frames = ReadPairFramesFile(*directory + "/gear_frames.txt");
        // Every frame line of gear_frames.txt must parse, and there must be 51 of them.
        ASSERT_EQ(frames.size(), 51u);
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            SCOPED_TRACE("frame " + std::to_string(i));
            // The frames give six decimals.
            EXPECT_LT(OrthonormalityError(frames[i].first), 1e-5f);
            // The bound 1e-5 leaves room for rows rounded to six decimals while still catching
            // rows that are not a rotation.
            EXPECT_LT(OrthonormalityError(frames[i].second), 1e-5f);
        }
    }
}
