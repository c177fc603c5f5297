#pragma once

#include "Quarn/Rendering/ShaderController.h"


#include <cstddef>
#include <cstdint>

namespace Quarn
{
    /// One vertex of a GPU buffer: 36 bytes, the four components back to back.
    struct GPUVertexDataStorage
    {
        /// x, y, z in model space.
        float position[3];
        /// As given: not normalised here.
        float normal[3];
        /// s, t.
        float textureCoordinate[2];
        /// r, g, b, a, each 0 to 255.
        unsigned char color[4];
    };

    static_assert(sizeof(GPUVertexDataStorage) == 36, "the vertex layout is 36 bytes");
    static_assert(offsetof(GPUVertexDataStorage, position) == 0);
    static_assert(offsetof(GPUVertexDataStorage, normal) == 12);
    static_assert(offsetof(GPUVertexDataStorage, textureCoordinate) == 24);
    static_assert(offsetof(GPUVertexDataStorage, color) == 32);

    /// Sets all 36 bytes to zero.
    void ZeroFill(GPUVertexDataStorage& storage);

    /// Owns one OpenGL vertex buffer of GPUVertexDataStorage records and
    /// draws it through the generic attributes of a GLSL 1.30 program or the
    /// fixed-function client arrays below 1.30. Construction, destruction and
    /// every call need the owning OpenGL context to be current.
    class GPUVertexData
    {
    public:
        /// The mode passed to glDrawArrays, GL_POINTS (0) at first.
        unsigned int primitiveType = 0;
        /// @name Drawn components
        ///@{

        /// Which components of the records Draw feeds to the program or the
        /// fixed-function arrays; the others are left out even though the
        /// buffer holds them.
        bool usePositions = true;
        bool useNormals = true;
        bool useTextureCoordinates = true;
        bool useColors = true;
        ///@}

        /// Generates the buffer name; nothing is allocated yet.
        GPUVertexData();
        ~GPUVertexData();

        GPUVertexData(const GPUVertexData&) = delete;
        GPUVertexData& operator=(const GPUVertexData&) = delete;

        /// Binds the buffer to GL_ARRAY_BUFFER.
        void Bind() const;
        /// Allocates numVertices x 36 bytes of uninitialised storage, which
        /// also makes the data drawable; the buffer must be bound.
        void Buffer(unsigned long numVertices, unsigned int usage);
        /// Writes numVertices records from data at byteOffset (bytes); the
        /// buffer must be bound.
        void BufferSub(long byteOffset, unsigned long numVertices, const void* data);

        /// Enables and points the generic attributes of the current program
        /// for the drawn components; normals only for a lighting program,
        /// texture coordinates only for a texturing program.
        void SetAttributes(ShaderController& controller) const;
        /// Points the fixed-function arrays at the drawn components, enabling
        /// the normal and texture-coordinate arrays (the vertex and colour
        /// arrays are enabled once by the rendering state).
        void SetClientState() const;
        /// Binds and sets up the attributes or arrays, without drawing.
        void PreDraw(ShaderController& controller) const;
        /// Draws every vertex with primitiveType; nothing before Buffer. Below
        /// GLSL 1.30 the normal and texture-coordinate arrays are disabled
        /// again afterwards.
        void Draw(ShaderController& controller) const;
        /// Draws as Draw does, except that a GL_TRIANGLES list of at most
        /// 65 536 vertices is drawn as GL_LINES along each triangle's three
        /// edges: the wire frame that OpenGL ES and WebGL, which have no
        /// polygon mode, draw instead. The 16-bit index buffer this needs is
        /// made on first use, owned here and remade when Buffer changes the
        /// count; longer lists are drawn filled.
        void DrawEdges(ShaderController& controller) const;

        /// With OpenGL 2.0: disables the normal and texture-coordinate client
        /// arrays where enabled.
        static void SetClientStateToDefault();

        /// The OpenGL buffer object's name; owned here, deleted with this.
        [[nodiscard]] unsigned int GetBufferName() const;
        /// Whether Buffer has allocated storage, so that Draw draws.
        [[nodiscard]] bool IsBuffered() const;
        /// The count of the last Buffer call.
        [[nodiscard]] std::uint64_t GetNumVertices() const;

    private:
        /// Binds the edge index buffer, filling it first when it does not
        /// cover numVertices yet.
        void BindEdgeIndices() const;
        /// After a draw: below GLSL 1.30 the normal and texture-coordinate
        /// arrays are disabled again.
        static void FinishDraw(const ShaderController& controller);

        unsigned int buffer = 0;
        bool buffered = false;
        std::uint64_t numVertices = 0;
        /// Element buffer of DrawEdges, 0 until first used.
        mutable unsigned int edgeBuffer = 0;
        mutable std::uint64_t edgeBufferVertices = 0;
    };
}
