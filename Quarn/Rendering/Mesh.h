#pragma once

#include "Quarn/Geometry/Model.h"
#include "Quarn/Math/Color.h"
#include "Quarn/Math/TextureCoordinate.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Rendering/ShaderController.h"
#include "Quarn/Rendering/SingleDrawable.h"

#include <cstdint>
#include <vector>

namespace Quarn
{
    /// A drawable indexed triangle model with per-vertex normals, texture
    /// coordinates and one colour. The GPU buffer is not indexed: every face
    /// corner is one vertex record, totalFaceVertices in all, drawn as
    /// GL_TRIANGLES. After changing geometry, colour or flags call
    /// UpdateGPUVertexData again.
    class Mesh : public Model<MeshVertexIndexer, MeshVertex>, public SingleDrawable
    {
    public:
        // What UpdateGPUVertexData writes and the GPU data draws.
        /// Positions written and drawn.
        bool usePositions = true;
        /// Effective only while normals is not empty.
        bool useNormals = true;
        /// Texture coordinates written and drawn.
        bool useTextureCoordinates = true;
        /// The colour written and drawn.
        bool useColors = true;

        /// Addressed by normalIndex.
        std::vector<Vector3> normals;
        /// Addressed by textureCoordinateIndex.
        std::vector<TextureCoordinate> textureCoordinates;
        /// Exactly one colour, given to every vertex.
        std::vector<Color> colors{Color::White()};

        Mesh() = default;
        /// Fan-triangulates every face and constructs from the triangles.
        explicit Mesh(const std::vector<VertexFace>& inputFaces);

        /// The model construction, then the texture coordinates of the kept
        /// faces merged (both components within 0.0001) into
        /// textureCoordinates; NaN or infinite texture coordinates become
        /// (0, 0). The normals are left alone.
        void Construct(const std::vector<VertexFace>& inputFaces, std::vector<std::uint64_t>* removedFaces) override;
        /// The model's Clear plus normals and texture coordinates; the colour
        /// and the GPU data stay.
        void Clear() override;
        /// The corner's position and texture coordinate; a default vertex
        /// when the face or corner does not exist.
        [[nodiscard]] MeshVertex GetVertex(unsigned long faceIndex, int cornerIndex) const override;

        /// Appends to textureCoordinates, as the next textureCoordinateIndex.
        void AddTextureCoordinate(const TextureCoordinate& textureCoordinate);
        /// The colour list becomes exactly {color}.
        void SetColor(const Color& color);
        /// One normal per position: the sum of the unnormalised face normals
        /// (b - a) x (c - b) of the faces using it, divided by their count,
        /// so area-weighted and not of unit length. A position no face uses
        /// keeps a zero normal.
        void AssignNormals();

        /// Does nothing without faces or GPU data. An index past the end of
        /// its list writes a zero component.
        void UpdateGPUVertexData() override;
        /// Needs GPU data.
        void SetGPUVertexAttributes(ShaderController& controller) const;
        /// Needs GPU data.
        void BindGPUVertexData() const;
    };
}
