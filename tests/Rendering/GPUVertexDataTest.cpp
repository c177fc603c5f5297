/*
 * Tests how drawables fill and draw their OpenGL vertex buffers, each on a fresh context from
 * GLTest. A test builds a LineSegmentCollection or Mesh and calls CreateGPUVertexData, then
 * UpdateGPUVertexData; an update before creation leaves no data. ReadBack then reads the buffer
 * from the driver, and each interleaved record is compared byte for byte with one built by Record.
 * Drawing tests make a program current through a RenderingState's ShaderController, clear pending
 * errors, draw, and require glGetError to report nothing. The last two tests check driver state
 * instead: which attribute arrays a GLSL 1.30 draw enables, and where the fixed-function array
 * pointers point inside a record.
 */
#include "Quarn/Rendering/GPUVertexData.h"
#include "Quarn/Rendering/LineSegmentCollection.h"
#include "Quarn/Rendering/Mesh.h"
#include "Quarn/Rendering/MeshUtility.h"
#include "Quarn/Rendering/RenderingState.h"

#include "GLReadBack.h"
#include "GLTestFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::ClearGLErrors;

        /// The whole buffer as the driver holds it.
        std::vector<GPUVertexDataStorage> ReadBack(const GPUVertexData& data)
        {
            // The buffer must be bound to GL_ARRAY_BUFFER because both queries below act on
            // whatever is bound there, not on the object named by data.
            data.Bind();
            GLint size = -1;
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
            // The byte size becomes a record count. With the 36-byte stride expected by the last
            // test, a cube's 1296-byte buffer gives 36 records.
            std::vector<GPUVertexDataStorage> vertices(static_cast<std::size_t>(size) / sizeof(GPUVertexDataStorage));
            // An empty buffer, as left by a cleared line collection, gives no records. The read is
            // skipped so it never runs with an empty vector's data pointer.
            if (!vertices.empty())
            {
                glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, vertices.data());
            }
            return vertices;
        }

        GPUVertexDataStorage Record(const Vector3& position, const Vector3& normal, const float u, const float v,
                                    const Color& color)
        {
            GPUVertexDataStorage record;
            // Zeroing first makes every byte not set below compare equal under SameBytes' raw
            // memcmp. The normal and texture fields stay zero for callers that pass zeros.
            ZeroFill(record);
            record.position[0] = position.x;
            record.position[1] = position.y;
            record.position[2] = position.z;
            record.normal[0] = normal.x;
            record.normal[1] = normal.y;
            record.normal[2] = normal.z;
            record.textureCoordinate[0] = u;
            record.textureCoordinate[1] = v;
            // Colour channels are stored as given. The cube test writes Color(255, 0, 0, 255) and
            // reads back 255 in the first and last channel.
            record.color[0] = color.r;
            record.color[1] = color.g;
            record.color[2] = color.b;
            record.color[3] = color.a;
            return record;
        }

        ::testing::AssertionResult SameBytes(const GPUVertexDataStorage& actual, const GPUVertexDataStorage& expected)
        {
            // On a mismatch the message names only the first differing byte. With the layout
            // checked in the last test, byte 32 onwards is the colour, 24 to 31 the texture
            // coordinate, 12 to 23 the normal and 0 to 11 the position.
            if (std::memcmp(&actual, &expected, sizeof(actual)) == 0)
            {
                return ::testing::AssertionSuccess();
            }
            const auto* a = reinterpret_cast<const unsigned char*>(&actual);
            const auto* e = reinterpret_cast<const unsigned char*>(&expected);
            std::size_t byte = 0;
            // This loop cannot run past the record: memcmp has just found a difference, so some
            // byte stops it.
            while (a[byte] == e[byte])
            {
                ++byte;
            }
            return ::testing::AssertionFailure() << "first difference at byte " << byte << ": "
                                                 << static_cast<int>(a[byte]) << " instead of "
                                                 << static_cast<int>(e[byte]);
        }

        /// The expected record of a mesh corner: what UpdateGPUVertexData
        /// writes with every flag set.
        GPUVertexDataStorage MeshRecord(const Mesh& mesh, const std::size_t face, const std::size_t corner)
        {
            // Each corner is resolved through its own position, texture coordinate and normal
            // indices, the way the mesh stores them.
            const MeshVertexIndexer& index = mesh.faces[face][corner];
            const TextureCoordinate& t = mesh.textureCoordinates[index.textureCoordinateIndex];
            // A mesh without normals must produce zero normals in the buffer, as the cube test
            // expects after MakeCube leaves normals empty.
            const Vector3 normal = mesh.normals.empty() ? Vector3::ZeroVector() : mesh.normals[index.normalIndex];
            // Only the first colour is used: each mesh in these tests holds a single colour that
            // applies to every corner.
            return Record(mesh.GetPositions()[index.positionIndex], normal, t.x, t.y, mesh.colors[0]);
        }

        void ExpectMeshBuffer(const Mesh& mesh)
        {
            const std::vector<GPUVertexDataStorage> vertices = ReadBack(*mesh.GetGPUVertexData());
            // One record per face corner is expected. For a cube that is 12 faces times 3, giving
            // 36.
            ASSERT_EQ(vertices.size(), mesh.totalFaceVertices);
            for (std::size_t face = 0; face < mesh.faces.size(); ++face)
            {
                for (std::size_t corner = 0; corner < 3; ++corner)
                {
                    // Records are laid out face by face with three corners each, so face 2, corner
                    // 1 is record 7.
                    EXPECT_TRUE(SameBytes(vertices[3 * face + corner], MeshRecord(mesh, face, corner)))
                        << "face " << face << " corner " << corner;
                }
            }
        }

        /// A program without texturing or lighting for the driver's version,
        /// current, so that its attributes are there to be set.
        void UseUntexturedProgram(RenderingState& state)
        {
            ShaderController& controller = state.GetShaderController();
            // Program id 0 is loaded with no texturing and zero lights for whichever GLSL version
            // the controller chose, then made current.
            controller.LoadShaderProgram(0, controller.GetActiveGLSLVersion(), false, 0);
            controller.UseProgram(0);
        }

        class GPUVertexDataOnDriver : public Testing::GLTest
        {
        };

        TEST_F(GPUVertexDataOnDriver, FreshDataDrawsNothingUntilBuffered)
        {
            // Draw needs a ShaderController, and a RenderingState is where one is obtained.
            RenderingState state(GLInfo::V_1_10, true);
            GPUVertexData data;
            EXPECT_NE(data.GetBufferName(), 0U);
            EXPECT_EQ(data.primitiveType, static_cast<GLenum>(GL_POINTS));
            EXPECT_TRUE(data.usePositions && data.useNormals && data.useTextureCoordinates && data.useColors);
            // A new object already owns a buffer name but holds no data. Its primitive type is
            // points, and all four components are switched on.
            EXPECT_FALSE(data.IsBuffered());

            // Not buffered: not even the bind happens.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            data.Draw(state.GetShaderController());
            // The binding was set to 0 just before the draw, so any bind inside Draw would show up
            // here as a non-zero name.
            GLint bound = -1;
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
            EXPECT_EQ(bound, 0);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }

        TEST_F(GPUVertexDataOnDriver, LineSegmentsBecomeTwoVerticesEach)
        {
            LineSegmentCollection lines;
            lines.AddLineSegment({LineSegment<Vector3>(Vector3(0, 0, 0), Vector3(1, 0, 0)), Color::Red()});
            lines.AddLineSegment({LineSegment<Vector3>(Vector3(0, 1, 2), Vector3(3, 4, 5)), Color(1, 2, 3, 4)});
            // Index 2 is the end of the two-element list, so the blue segment comes third and the
            // order is red, then the (0,1,2)-(3,4,5) segment, then blue.
            lines.InsertLineSegment(2, {LineSegment<Vector3>(Vector3(-1, -2, -3), Vector3(7, 8, 9)), Color::Blue()});

            lines.UpdateGPUVertexData();
            // UpdateGPUVertexData on a collection without GPU data must not create any.
            EXPECT_EQ(lines.GetGPUVertexData(), nullptr) << "an update before creation does nothing";

            lines.CreateGPUVertexData();
            lines.UpdateGPUVertexData();
            const GPUVertexData& data = *lines.GetGPUVertexData();
            // Each segment gives its two endpoints as separate vertices drawn as GL_LINES, so 3
            // segments give 6.
            EXPECT_EQ(data.GetNumVertices(), 6U);
            EXPECT_EQ(data.primitiveType, static_cast<GLenum>(GL_LINES));
            EXPECT_TRUE(data.usePositions && data.useColors);
            // Line records carry only position and colour. The records below therefore expect a
            // zero normal and zero texture coordinates.
            EXPECT_FALSE(data.useNormals || data.useTextureCoordinates);

            const std::vector<GPUVertexDataStorage> vertices = ReadBack(data);
            ASSERT_EQ(vertices.size(), 6U);
            for (unsigned long segment = 0; segment < 3; ++segment)
            {
                SCOPED_TRACE(segment);
                const ColoredLineSegment& line = lines[segment];
                EXPECT_TRUE(SameBytes(vertices[2 * segment],
                                      Record(line.segment.P1, Vector3::ZeroVector(), 0, 0, line.color)));
                EXPECT_TRUE(SameBytes(vertices[2 * segment + 1],
                                      Record(line.segment.P2, Vector3::ZeroVector(), 0, 0, line.color)));
            }
            // Record 3 is the second endpoint of segment 1 (2 × 1 + 1). It is checked against
            // literal values so the test does not rely only on the collection's indexing operator.
            EXPECT_TRUE(SameBytes(vertices[3], Record(Vector3(3, 4, 5), Vector3::ZeroVector(), 0, 0, Color(1, 2, 3, 4))));
        }

        TEST_F(GPUVertexDataOnDriver, EmptyLineCollectionAllocatesAnEmptyBuffer)
        {
            LineSegmentCollection lines({{LineSegment<Vector3>(Vector3(0, 0, 0), Vector3(1, 0, 0)), Color::Red()}});
            lines.CreateGPUVertexData();
            lines.UpdateGPUVertexData();
            // Before clearing, the one segment fills two records.
            EXPECT_EQ(ReadBack(*lines.GetGPUVertexData()).size(), 2U);

            lines.Clear();
            EXPECT_EQ(lines.NumLineSegments(), 0U);
            // The update after Clear still runs: the buffer stays marked as buffered, keeps
            // GL_LINES, and is resized to zero vertices rather than left with the old two.
            lines.UpdateGPUVertexData();
            const GPUVertexData& data = *lines.GetGPUVertexData();
            EXPECT_TRUE(data.IsBuffered());
            EXPECT_EQ(data.GetNumVertices(), 0U);
            EXPECT_EQ(data.primitiveType, static_cast<GLenum>(GL_LINES));
            EXPECT_TRUE(ReadBack(data).empty());

            RenderingState state(GLInfo::V_1_10, true);
            UseUntexturedProgram(state);
            ClearGLErrors();
            // Drawing an empty buffer must raise no OpenGL error.
            lines.Draw(state);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }

        TEST_F(GPUVertexDataOnDriver, CubeMeshBuffersEveryCornerInWhiteThenRed)
        {
            // MakeCube(2.0f) puts the eight corners at ±1 on each axis, as the mesh tests check.
            Mesh cube = MeshUtility::MakeCube(2.0f);
            cube.UpdateGPUVertexData();
            // As with lines, an update before CreateGPUVertexData leaves the mesh without GPU
            // data.
            EXPECT_EQ(cube.GetGPUVertexData(), nullptr);

            cube.CreateGPUVertexData();
            cube.UpdateGPUVertexData();
            const GPUVertexData& data = *cube.GetGPUVertexData();
            EXPECT_EQ(data.GetNumVertices(), 36U);
            EXPECT_EQ(data.primitiveType, static_cast<GLenum>(GL_TRIANGLES));
            // The cube has no normals, so the normal component is switched off in the buffer's
            // flags while the other three stay on.
            EXPECT_FALSE(data.useNormals) << "no normals assigned";
            EXPECT_TRUE(data.usePositions && data.useTextureCoordinates && data.useColors);
            ExpectMeshBuffer(cube);
            const std::vector<GPUVertexDataStorage> white = ReadBack(data);
            // Record 4 is face 1, corner 1. Per the mesh tests, face 1 uses positions and texture
            // coordinates (0, 2, 3), so this corner is position 2 at (1,1,1) with texture
            // coordinate (1,1), in the default white.
            EXPECT_TRUE(SameBytes(white[4], Record(Vector3(1, 1, 1), Vector3::ZeroVector(), 1, 1, Color::White())));

            cube.SetColor(Color(255, 0, 0, 255));
            // A colour change only reaches the buffer after another update.
            cube.UpdateGPUVertexData();
            ExpectMeshBuffer(cube);
            for (const GPUVertexDataStorage& vertex : ReadBack(data))
            {
                EXPECT_EQ(vertex.color[0], 255);
                EXPECT_EQ(vertex.color[1], 0);
                EXPECT_EQ(vertex.color[2], 0);
                EXPECT_EQ(vertex.color[3], 255);
            }

            // Switched-off components are written as zero.
            cube.useColors = false;
            cube.useTextureCoordinates = false;
            // Clearing the mesh's flags and updating copies them into the GPU data and writes
            // zeros in place of the switched-off fields. Record 4 keeps its position but loses its
            // uv and colour.
            cube.UpdateGPUVertexData();
            EXPECT_FALSE(data.useColors || data.useTextureCoordinates);
            EXPECT_TRUE(SameBytes(ReadBack(data)[4], Record(Vector3(1, 1, 1), Vector3::ZeroVector(), 0, 0, Color(0, 0, 0, 0))));
        }

        TEST_F(GPUVertexDataOnDriver, OctahedronNormalsPointOutward)
        {
            Mesh octahedron = MeshUtility::MakeOctahedron(3.0f);
            // AssignNormals gives each octahedron corner a normal along its position (twice it,
            // per the mesh tests), so the normal component is switched on.
            octahedron.AssignNormals();
            octahedron.CreateGPUVertexData();
            octahedron.UpdateGPUVertexData();
            EXPECT_TRUE(octahedron.GetGPUVertexData()->useNormals);
            ExpectMeshBuffer(octahedron);
            for (const GPUVertexDataStorage& vertex : ReadBack(*octahedron.GetGPUVertexData()))
            {
                const Vector3 position(vertex.position[0], vertex.position[1], vertex.position[2]);
                const Vector3 normal(vertex.normal[0], vertex.normal[1], vertex.normal[2]);
                // The comparison uses exact equality of the normalised vectors, so normals read
                // back from the buffer must keep their direction without rounding differences.
                EXPECT_TRUE(normal.normVector() == position.normVector());
            }
        }

        TEST_F(GPUVertexDataOnDriver, MissingTextureCoordinatesAreWrittenAsZero)
        {
            Mesh mesh;
            // Two triangles share positions 1 and 2 across the unit square. Only one texture
            // coordinate is added after the faces.
            mesh.AddPositions({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)});
            MeshUtility::AddFaceToMesh(mesh, 0, 1, 2);
            MeshUtility::AddFaceToMesh(mesh, 1, 3, 2);
            mesh.AddTextureCoordinate(TextureCoordinate(0.5f, 0.25f));
            mesh.CreateGPUVertexData();
            mesh.UpdateGPUVertexData();
            const std::vector<GPUVertexDataStorage> vertices = ReadBack(*mesh.GetGPUVertexData());
            ASSERT_EQ(vertices.size(), 6U);
            // The first corner picks up the single coordinate (0.5, 0.25).
            EXPECT_TRUE(SameBytes(vertices[0], Record(Vector3(0, 0, 0), Vector3::ZeroVector(), 0.5f, 0.25f, Color::White())));
            // Record 4 is face 1, corner 1, position 3 at (1,1,0). It has no coordinate of its
            // own, so zeros are written for it.
            EXPECT_TRUE(SameBytes(vertices[4], Record(Vector3(1, 1, 0), Vector3::ZeroVector(), 0, 0, Color::White())));
        }

        TEST_F(GPUVertexDataOnDriver, ClearedMeshKeepsItsGPUDataAndSkipsUpdates)
        {
            Mesh cube = MeshUtility::MakeCube(1.0f);
            cube.CreateGPUVertexData();
            cube.UpdateGPUVertexData();
            const GLuint name = cube.GetGPUVertexData()->GetBufferName();
            cube.Clear();
            // After Clear the update must leave the buffer alone: the same name, still holding the
            // cube's 36 records.
            cube.UpdateGPUVertexData();
            ASSERT_NE(cube.GetGPUVertexData(), nullptr);
            EXPECT_EQ(cube.GetGPUVertexData()->GetBufferName(), name);
            EXPECT_EQ(ReadBack(*cube.GetGPUVertexData()).size(), 36U);
        }

        TEST_F(GPUVertexDataOnDriver, DrawablesNeverShareOrLeakBuffers)
        {
            Mesh original = MeshUtility::MakeCube(1.0f);
            original.CreateGPUVertexData();
            original.UpdateGPUVertexData();
            const GLuint first = original.GetGPUVertexData()->GetBufferName();

            // A copied mesh does not take the original's GPU data, and it gets its own buffer name
            // once it creates GPU data.
            Mesh copy = original;
            EXPECT_EQ(copy.GetGPUVertexData(), nullptr);
            copy.CreateGPUVertexData();
            const GLuint copyName = copy.GetGPUVertexData()->GetBufferName();
            EXPECT_NE(copyName, first);
            // Copy-assignment copies the geometry but leaves the target's existing GPU data and
            // buffer in place.
            copy = original;
            EXPECT_EQ(copy.GetGPUVertexData()->GetBufferName(), copyName) << "assignment keeps the target's data";

            // Creating GPU data again replaces the old data and deletes its buffer, so the name
            // first no longer names a buffer.
            original.CreateGPUVertexData();
            EXPECT_EQ(glIsBuffer(first), GL_FALSE) << "the replaced data's buffer is deleted";
            const GLuint second = original.GetGPUVertexData()->GetBufferName();
            // The buffer is bound while it is deleted, so the check below also covers deleting a
            // buffer that is still bound.
            original.GetGPUVertexData()->Bind();
            original.DeleteGPUVertexData();
            EXPECT_EQ(original.GetGPUVertexData(), nullptr);
            EXPECT_EQ(glIsBuffer(second), GL_FALSE);

            RenderingState state(GLInfo::V_1_10, true);
            UseUntexturedProgram(state);
            ClearGLErrors();
            // Drawing a mesh whose GPU data was deleted must raise no error.
            original.Draw(state);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }

        /// The generic attribute arrays the driver has enabled.
        std::set<GLint> EnabledAttributeArrays()
        {
            GLint count = 0;
            // Every generic attribute index the driver supports is queried, so an array enabled at
            // an unexpected index is also caught.
            glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
            std::set<GLint> enabled;
            for (GLint index = 0; index < count; ++index)
            {
                GLint on = GL_FALSE;
                glGetVertexAttribiv(static_cast<GLuint>(index), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
                if (on == GL_TRUE)
                {
                    enabled.insert(index);
                }
            }
            return enabled;
        }

        TEST_F(GPUVertexDataOnDriver, GLSL130ProgramsGetOnlyTheAttributesTheyUse)
        {
            RenderingState state(GLInfo::V_1_10, true);
            ShaderController& controller = state.GetShaderController();
            // The attribute names below belong to the GLSL 1.30 programs, so drivers that fall
            // back to an older version skip the test.
            if (controller.GetActiveGLSLVersion() != GLInfo::V_1_30)
            {
                GTEST_SKIP() << "the driver offers no GLSL 1.30";
            }
            Mesh octahedron = MeshUtility::MakeOctahedron(1.0f);
            octahedron.AssignNormals();
            octahedron.CreateGPUVertexData();
            octahedron.UpdateGPUVertexData();
            const GPUVertexData& data = *octahedron.GetGPUVertexData();
            // The buffer carries every component, so any attribute left out of a case is left out
            // because of the program, not the data.
            ASSERT_TRUE(data.useNormals && data.useTextureCoordinates);

            struct Case
            {
                bool textured;
                unsigned int lights;
                std::set<std::string> attributes;
            };
            // Each case gives a texturing flag, a light count and the vertex inputs that program
            // declares. Texture coordinates come only with texturing, normals only with at least
            // one light.
            const Case cases[] = {{false, 0, {"Vert_Pos", "Color"}},
                                  {true, 0, {"Vert_Pos", "Color", "Vert_Tex"}},
                                  {false, 1, {"Vert_Pos", "Color", "Vert_Normal"}},
                                  {true, 2, {"Vert_Pos", "Color", "Vert_Tex", "Vert_Normal"}}};
            unsigned int id = 1;
            for (const Case& c : cases)
            {
                SCOPED_TRACE(::testing::Message() << "textured " << c.textured << ", lights " << c.lights);
                // Each case loads a fresh program id, 1 to 4, and makes it current before drawing.
                controller.LoadShaderProgram(id, GLInfo::V_1_30, c.textured, c.lights);
                controller.UseProgram(id);
                ++id;
                std::set<GLint> expected;
                for (const std::string& name : c.attributes)
                {
                    const GLint location = controller.GetAttributeLocation(name);
                    // A negative location means the program lacks the attribute, and then the
                    // expected set would be wrong.
                    ASSERT_GE(location, 0) << name;
                    expected.insert(location);
                }
                // Errors are cleared right before the draw so the check below sees only what Draw
                // raised.
                ClearGLErrors();
                octahedron.Draw(state);
                EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no attribute of -1 was touched";
                // Draw must enable exactly the locations of the program's attributes. It must
                // enable no array for components the buffer holds but the program does not use.
                EXPECT_EQ(EnabledAttributeArrays(), expected);
            }
        }

        TEST_F(GPUVertexDataOnDriver, FixedFunctionArraysPointIntoTheInterleavedRecords)
        {
            Mesh cube = MeshUtility::MakeCube(1.0f);
            cube.AssignNormals();
            cube.CreateGPUVertexData();
            cube.UpdateGPUVertexData();
            const GPUVertexData& data = *cube.GetGPUVertexData();
            // The fixed-function pointers are byte offsets into the bound buffer only while it is
            // bound, which is why Bind comes before SetClientState.
            data.Bind();
            data.SetClientState();

            struct Case
            {
                GLenum pointer;
                GLenum stride;
                std::size_t offset;
            };
            // Offsets 0, 12, 24 and 32 follow from three position floats (12 bytes), three normal
            // floats (12), two texture floats (8) and four one-byte colour channels, ending at the
            // 36-byte stride shared by all four arrays.
            for (const Case& c : {Case{GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_STRIDE, 0},
                                  Case{GL_NORMAL_ARRAY_POINTER, GL_NORMAL_ARRAY_STRIDE, 12},
                                  Case{GL_TEXTURE_COORD_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_STRIDE, 24},
                                  Case{GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_STRIDE, 32}})
            {
                SCOPED_TRACE(c.offset);
                void* pointer = nullptr;
                glGetPointerv(c.pointer, &pointer);
                EXPECT_EQ(reinterpret_cast<std::size_t>(pointer), c.offset);
                GLint stride = 0;
                glGetIntegerv(c.stride, &stride);
                EXPECT_EQ(stride, 36);
            }
            EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), GL_TRUE);
            EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_TRUE);
            // Resetting the client state must switch the normal and texture-coordinate arrays off
            // again.
            GPUVertexData::SetClientStateToDefault();
            EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), GL_FALSE);
            EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), GL_FALSE);
        }
    }
}
