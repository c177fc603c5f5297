/*
 * Implements GPUVertexData, which fills an OpenGL array buffer with interleaved 36-byte vertex
 * records and draws it. Each draw binds the buffer, then PreDraw feeds the records either to the
 * generic attributes of a GLSL 1.30 or ES program or to the fixed-function client arrays, chosen
 * by the controller's active GLSL version. After the draw, FinishDraw disables the normal and
 * texture-coordinate arrays again on versions at or below 1.20. DrawEdges adds a 16-bit element
 * buffer, built on first use, that lists each triangle's edges; it is rebuilt whenever the vertex
 * count it was built for differs from the current one. The buffer must be bound before Buffer and
 * BufferSub, and Draw does nothing until Buffer has run.
 */
#include "Quarn/Rendering/GPUVertexData.h"

#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/Quarn_glew.h"

#include <GL/glew.h>

#include <cstring>
#include <type_traits>
#include <vector>

// The header states the buffer name and the OpenGL enumerations without GLEW.
static_assert(std::is_same_v<GLuint, unsigned int> && std::is_same_v<GLenum, unsigned int>);

namespace Quarn
{
    namespace
    {
        // Every component uses the same 36-byte stride, so component X of record n starts at byte
        // 36n + offsetof(X); for example, the colour of record 2 starts at byte 104.
        constexpr GLsizei STRIDE = sizeof(GPUVertexDataStorage);
        /// Vertex numbers 0 .. 65 535 fit the 16-bit indices every WebGL 1.0
        /// context draws with.
        constexpr std::uint64_t MAX_EDGE_DRAWN_VERTICES = 65536;

        // While a buffer is bound to GL_ARRAY_BUFFER, OpenGL reads the pointer argument of the
        // attribute and array calls as a byte offset into that buffer, so the offset is passed
        // cast to a pointer.
        const void* OffsetOf(const std::size_t offset)
        {
            return reinterpret_cast<const void*>(offset);
        }

        // Looks the attribute up by name in the program the controller has current and points it
        // at `offset` within each record; with `normalised` true, unsigned bytes 0..255 reach the
        // shader as 0.0..1.0.
        void EnableAttribute(const ShaderController& controller, const char* name, const GLint size,
                             const GLenum type, const GLboolean normalised, const std::size_t offset)
        {
            const GLint location = controller.GetAttributeLocation(name);
            // A program without the attribute gives -1; OpenGL refuses it with
            // GL_INVALID_VALUE and draws on.
            glEnableVertexAttribArray(static_cast<GLuint>(location));
            glVertexAttribPointer(static_cast<GLuint>(location), size, type, normalised, STRIDE, OffsetOf(offset));
        }

        // Disables only arrays that the query reports as enabled.
        void DisableIfEnabled(const GLenum array)
        {
            if (glIsEnabled(array) == GL_TRUE)
            {
                glDisableClientState(array);
            }
        }
    }

    // All-zero bits read as 0.0f for each float and 0 for each colour byte.
    void ZeroFill(GPUVertexDataStorage& storage)
    {
        std::memset(&storage, 0, sizeof(storage));
    }

    GPUVertexData::GPUVertexData()
    {
        glGenBuffers(1, &buffer);
    }

    // edgeBuffer stays 0 unless DrawEdges created it, so the second buffer is deleted only when it
    // exists.
    GPUVertexData::~GPUVertexData()
    {
        glDeleteBuffers(1, &buffer);
        if (edgeBuffer != 0)
        {
            glDeleteBuffers(1, &edgeBuffer);
        }
    }

    void GPUVertexData::Bind() const
    {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }

    // Passing nullptr leaves the storage's contents undefined until BufferSub writes them; 100
    // vertices allocate 3600 bytes. A new count also makes edgeBufferVertices differ, so the next
    // DrawEdges rebuilds its indices.
    void GPUVertexData::Buffer(const unsigned long numVerticesToAllocate, const GLenum usage)
    {
        numVertices = numVerticesToAllocate;
        buffered = true;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(numVertices * sizeof(GPUVertexDataStorage)), nullptr,
                     usage);
    }

    // The offset is in bytes, but the count is in records: writing 10 records starting at record 5
    // means byteOffset 180 and a size of 360 bytes.
    void GPUVertexData::BufferSub(const long byteOffset, const unsigned long numVerticesToWrite, const void* data)
    {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(byteOffset),
                        static_cast<GLsizeiptr>(numVerticesToWrite * sizeof(GPUVertexDataStorage)), data);
    }

    // Positions and colours follow only their flags; normals and texture coordinates also need the
    // current program to do lighting or texturing.
    void GPUVertexData::SetAttributes(ShaderController& controller) const
    {
        if (usePositions)
        {
            EnableAttribute(controller, "Vert_Pos", 3, GL_FLOAT, GL_FALSE, offsetof(GPUVertexDataStorage, position));
        }
        if (useNormals && controller.CurrentProgramDoesLighting())
        {
            EnableAttribute(controller, "Vert_Normal", 3, GL_FLOAT, GL_FALSE, offsetof(GPUVertexDataStorage, normal));
        }
        if (useTextureCoordinates && controller.CurrentProgramDoesTexturing())
        {
            EnableAttribute(controller, "Vert_Tex", 2, GL_FLOAT, GL_FALSE,
                            offsetof(GPUVertexDataStorage, textureCoordinate));
        }
        if (useColors)
        {
            EnableAttribute(controller, "Color", 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(GPUVertexDataStorage, color));
        }
    }

    // Only the pointers are set for positions and colours; those two arrays are not enabled here.
    void GPUVertexData::SetClientState() const
    {
        if (usePositions)
        {
            glVertexPointer(3, GL_FLOAT, STRIDE, OffsetOf(offsetof(GPUVertexDataStorage, position)));
        }
        if (useTextureCoordinates)
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, STRIDE, OffsetOf(offsetof(GPUVertexDataStorage, textureCoordinate)));
        }
        if (useNormals)
        {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, STRIDE, OffsetOf(offsetof(GPUVertexDataStorage, normal)));
        }
        if (useColors)
        {
            glColorPointer(4, GL_UNSIGNED_BYTE, STRIDE, OffsetOf(offsetof(GPUVertexDataStorage, color)));
        }
    }

    // V_1_30 and V_ES_1_00 take the attribute path; V_None, V_1_10 and V_1_20 take the
    // client-array path.
    void GPUVertexData::PreDraw(ShaderController& controller) const
    {
        Bind();
        if (GLInfo::UsesGenericAttributes(controller.GetActiveGLSLVersion()))
        {
            SetAttributes(controller);
        }
        else
        {
            SetClientState();
        }
    }

    // Before Buffer has run there is nothing to draw; the vertex count is narrowed to GLsizei for
    // the call.
    void GPUVertexData::Draw(ShaderController& controller) const
    {
        if (!buffered)
        {
            return;
        }
        PreDraw(controller);
        glDrawArrays(primitiveType, 0, static_cast<GLsizei>(numVertices));
        FinishDraw(controller);
    }

    // A list that is not GL_TRIANGLES, or that has more than 65536 vertices, falls back to Draw.
    // For example, 6 vertices form 2 triangles, giving 12 indices that are drawn as 6 lines. The
    // limit keeps the last vertex number, 65535, within a GLushort.
    void GPUVertexData::DrawEdges(ShaderController& controller) const
    {
        if (!buffered)
        {
            return;
        }
        if (primitiveType != GL_TRIANGLES || numVertices > MAX_EDGE_DRAWN_VERTICES)
        {
            Draw(controller);
            return;
        }
        PreDraw(controller);
        BindEdgeIndices();
        glDrawElements(GL_LINES, static_cast<GLsizei>(2 * numVertices), GL_UNSIGNED_SHORT, nullptr);
        FinishDraw(controller);
    }

    // edgeBuffer and edgeBufferVertices are mutable so that this const draw path can create and
    // cache the index buffer. While it is bound to GL_ELEMENT_ARRAY_BUFFER, the null pointer given
    // to glDrawElements means offset 0 in it.
    void GPUVertexData::BindEdgeIndices() const
    {
        if (edgeBuffer == 0)
        {
            glGenBuffers(1, &edgeBuffer);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, edgeBuffer);
        // The cached indices already match the current count, so the upload is skipped.
        if (edgeBufferVertices == numVertices)
        {
            return;
        }
        // Triangle k holds vertices 3k, 3k + 1 and 3k + 2; its edges are the
        // pairs (3k, 3k + 1), (3k + 1, 3k + 2) and (3k + 2, 3k).
        std::vector<GLushort> indices;
        indices.reserve(static_cast<std::size_t>(2 * numVertices));
        // Only complete triangles get edges. With 8 vertices, first takes the values 0 and 3,
        // giving 12 indices; first = 6 stops because 8 < 8 is false.
        for (std::uint64_t first = 0; first + 2 < numVertices; first += 3)
        {
            const auto a = static_cast<GLushort>(first);
            const auto b = static_cast<GLushort>(first + 1);
            const auto c = static_cast<GLushort>(first + 2);
            indices.insert(indices.end(), {a, b, b, c, c, a});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                     indices.data(), GL_STATIC_DRAW);
        edgeBufferVertices = numVertices;
    }

    // The check covers V_None, V_1_10 and V_1_20; V_1_30 and V_ES_1_00 compare higher and leave
    // the arrays as they are.
    void GPUVertexData::FinishDraw(const ShaderController& controller)
    {
        if (controller.GetActiveGLSLVersion() <= GLInfo::V_1_20)
        {
            SetClientStateToDefault();
        }
    }

    // Nothing is disabled when IsOpenGL20Supported reports false.
    void GPUVertexData::SetClientStateToDefault()
    {
        if (IsOpenGL20Supported())
        {
            DisableIfEnabled(GL_NORMAL_ARRAY);
            DisableIfEnabled(GL_TEXTURE_COORD_ARRAY);
        }
    }

    GLuint GPUVertexData::GetBufferName() const
    {
        return buffer;
    }

    bool GPUVertexData::IsBuffered() const
    {
        return buffered;
    }

    // This is the count of the last Buffer call, not the number of records written by BufferSub.
    std::uint64_t GPUVertexData::GetNumVertices() const
    {
        return numVertices;
    }
}
