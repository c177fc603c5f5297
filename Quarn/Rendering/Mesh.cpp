/*
 * Implements Mesh on top of Model. Construct runs the model's construction, then gathers one
 * texture coordinate per corner of each kept face and merges equal ones through GetUniqueItems
 * into textureCoordinates, writing the merged indices back into the faces. AssignNormals gives
 * each position a normal averaged from the faces that use it. UpdateGPUVertexData expands the
 * indexed faces into one record per corner, uploads them and copies the mesh's use flags to the
 * GPU data.
 */
#include "Quarn/Rendering/Mesh.h"

#include "Quarn/Math/GetUniqueItems.h"

#include <GL/glew.h>

#include <cmath>
#include <cstddef>
#include <utility>

namespace Quarn
{
    namespace
    {
        void CopyTo(float* destination, const Vector3& v)
        {
            destination[0] = v.x;
            destination[1] = v.y;
            destination[2] = v.z;
        }

        // A non-finite component turns the whole coordinate into a default one, rather than only
        // that component.
        TextureCoordinate Finite(const TextureCoordinate& textureCoordinate)
        {
            // A NaN would break the strict order the merge sorts by.
            return std::isfinite(textureCoordinate.x) && std::isfinite(textureCoordinate.y) ? textureCoordinate
                                                                                            : TextureCoordinate();
        }
    }

    Mesh::Mesh(const std::vector<VertexFace>& inputFaces)
    {
        ConstructFromFaces(inputFaces);
    }

    // The walk needs removed to list face indices in ascending order, each once, because a single
    // iterator skips them as the loop passes.
    void Mesh::Construct(const std::vector<VertexFace>& inputFaces, std::vector<std::uint64_t>* removedFaces)
    {
        std::vector<std::uint64_t> removed;
        Model::Construct(inputFaces, &removed);

        // Kept faces contribute three entries each, in input order, so corner c of the f-th kept
        // face sits at 3f + c. The remapping below reads indexMap at that position, which requires
        // faces to hold the kept faces in that same order.
        std::vector<TextureCoordinate> cornerCoordinates;
        cornerCoordinates.reserve(totalFaceVertices);
        auto nextRemoved = removed.begin();
        for (std::uint64_t faceIndex = 0; faceIndex < inputFaces.size(); ++faceIndex)
        {
            if (nextRemoved != removed.end() && *nextRemoved == faceIndex)
            {
                ++nextRemoved;
                continue;
            }
            const VertexFace& face = inputFaces[faceIndex];
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                cornerCoordinates.push_back(Finite(face[corner].textureCoordinate));
            }
        }

        std::vector<std::uint64_t> indexMap;
        // indexMap[i] is the position in textureCoordinates of the merged value for
        // cornerCoordinates[i]. If face 1 of faces 0..2 is removed, entries 0..2 come from face 0
        // and entries 3..5 from face 2.
        GetUniqueItems(cornerCoordinates, textureCoordinates, indexMap);
        for (std::size_t faceIndex = 0; faceIndex < faces.size(); ++faceIndex)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                faces[faceIndex][corner].textureCoordinateIndex = indexMap[3 * faceIndex + corner];
            }
        }

        // The removed list is handed out only when the caller asked for it.
        if (removedFaces != nullptr)
        {
            *removedFaces = std::move(removed);
        }
    }

    void Mesh::Clear()
    {
        Model::Clear();
        normals = {};
        textureCoordinates = {};
    }

    // The base vertex is returned unchanged when the face, the corner or the stored
    // texture-coordinate index is out of range.
    MeshVertex Mesh::GetVertex(const unsigned long faceIndex, const int cornerIndex) const
    {
        MeshVertex vertex = Model::GetVertex(faceIndex, cornerIndex);
        if (faceIndex < faces.size() && cornerIndex >= 0 &&
            static_cast<std::size_t>(cornerIndex) < faces[faceIndex].size())
        {
            const std::uint64_t index =
                faces[faceIndex][static_cast<std::size_t>(cornerIndex)].textureCoordinateIndex;
            if (index < textureCoordinates.size())
            {
                vertex.textureCoordinate = textureCoordinates[index];
            }
        }
        return vertex;
    }

    void Mesh::AddTextureCoordinate(const TextureCoordinate& textureCoordinate)
    {
        textureCoordinates.push_back(textureCoordinate);
    }

    void Mesh::SetColor(const Color& color)
    {
        colors.assign(1, color);
    }

    // Each corner's normalIndex is set to its positionIndex, so normals line up one-to-one with
    // positions. Example: a = (0,0,0), b = (1,0,0), c = (1,1,0) gives (1,0,0) x (0,1,0) = (0,0,1).
    // Only corners 0..2 of each face are used for the face normal.
    void Mesh::AssignNormals()
    {
        normals.assign(positions.size(), Vector3::ZeroVector());
        std::vector<unsigned int> useCounts(positions.size(), 0);
        for (Face& face : faces)
        {
            const Vector3& a = positions[face[0].positionIndex];
            const Vector3& b = positions[face[1].positionIndex];
            const Vector3& c = positions[face[2].positionIndex];
            const Vector3 faceNormal = (b - a).cross(c - b);
            for (MeshVertexIndexer& corner : face)
            {
                corner.normalIndex = corner.positionIndex;
                normals[corner.positionIndex] += faceNormal;
                ++useCounts[corner.positionIndex];
            }
        }
        // Positions no face uses keep their zero normal; skipping them avoids dividing by a zero
        // count.
        for (std::size_t index = 0; index < normals.size(); ++index)
        {
            if (useCounts[index] > 0)
            {
                normals[index] /= static_cast<float>(useCounts[index]);
            }
        }
    }

    // Without faces or GPU data the method returns early, leaving the previous buffer contents and
    // flags in place. Normals are drawn only when they are both wanted and present.
    void Mesh::UpdateGPUVertexData()
    {
        GPUVertexData* data = GetGPUVertexData();
        if (totalFaceVertices == 0 || data == nullptr)
        {
            return;
        }
        const bool drawNormals = useNormals && !normals.empty();
        data->Bind();
        data->Buffer(totalFaceVertices, GL_STATIC_DRAW);

        // Value-initialised records are all zero: components not written stay zero.
        std::vector<GPUVertexDataStorage> vertices(totalFaceVertices, GPUVertexDataStorage{});
        std::size_t vertexIndex = 0;
        for (const Face& face : faces)
        {
            for (const MeshVertexIndexer& corner : face)
            {
                // Stops writing once totalFaceVertices records are filled, even if the faces hold
                // more corners.
                if (vertexIndex == vertices.size())
                {
                    break;
                }
                GPUVertexDataStorage& vertex = vertices[vertexIndex++];
                if (usePositions && corner.positionIndex < positions.size())
                {
                    CopyTo(vertex.position, positions[corner.positionIndex]);
                }
                if (drawNormals && corner.normalIndex < normals.size())
                {
                    CopyTo(vertex.normal, normals[corner.normalIndex]);
                }
                // The first colour goes to every vertex.
                if (useColors && !colors.empty())
                {
                    const Color& color = colors.front();
                    vertex.color[0] = color.r;
                    vertex.color[1] = color.g;
                    vertex.color[2] = color.b;
                    vertex.color[3] = color.a;
                }
                if (useTextureCoordinates && corner.textureCoordinateIndex < textureCoordinates.size())
                {
                    const TextureCoordinate& textureCoordinate = textureCoordinates[corner.textureCoordinateIndex];
                    vertex.textureCoordinate[0] = textureCoordinate.x;
                    vertex.textureCoordinate[1] = textureCoordinate.y;
                }
            }
        }
        data->BufferSub(0, totalFaceVertices, vertices.data());

        // useNormals receives drawNormals, so an empty normal list also turns off the normal
        // attribute.
        data->usePositions = usePositions;
        data->useNormals = drawNormals;
        data->useTextureCoordinates = useTextureCoordinates;
        data->useColors = useColors;
        data->primitiveType = GL_TRIANGLES;
    }

    // The GPU data must exist; the returned pointer is used without a null check.
    void Mesh::SetGPUVertexAttributes(ShaderController& controller) const
    {
        GetGPUVertexData()->SetAttributes(controller);
    }

    void Mesh::BindGPUVertexData() const
    {
        GetGPUVertexData()->Bind();
    }
}
