#pragma once

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/GetUniqueItems.h"
#include "Quarn/Math/PointCloud.h"
#include "Quarn/Math/TextureCoordinate.h"
#include "Quarn/Math/Vector3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarn
{
    /// A corner of an input face of a Mesh: position and texture coordinate.
    struct MeshVertex
    {
        /// Model space, before Construct centres the positions.
        Vector3 position;
        /// Where the corner samples the mesh's texture.
        TextureCoordinate textureCoordinate;
    };

    /// A corner of an input face of a plain model: position only.
    struct ModelVertex
    {
        /// Model space, before Construct centres the positions.
        Vector3 position;
    };

    /// A corner of a mesh face. colorIndex is always 0: a mesh has one colour.
    struct MeshVertexIndexer
    {
        /// Into the model's positions.
        std::uint64_t positionIndex = 0;
        /// Into the mesh's texture coordinates.
        std::uint64_t textureCoordinateIndex = 0;
        /// Into the mesh's normals, once it has some.
        std::uint64_t normalIndex = 0;
        /// Into the mesh's colours.
        std::uint64_t colorIndex = 0;
    };

    /// A corner of a plain model face.
    struct ModelVertexIndexer
    {
        /// Into the model's positions.
        std::uint64_t positionIndex = 0;
    };

    /// Two position indices, the smaller first.
    using Edge = std::pair<std::uint64_t, std::uint64_t>;

    /// Spreads the edges of a mesh over the buckets. The XOR of the two
    /// indices alone clusters badly: the corners of a face are close in the
    /// sorted position order, so most edges XOR to a handful of small values
    /// and the map degrades to linear lists.
    struct EdgeHash
    {
        /// Depends on both indices and their order; an Edge stores the
        /// smaller first, so both ways round an edge hash alike.
        [[nodiscard]] std::size_t operator()(const Edge& edge) const
        {
            // splitmix64 finaliser over the packed pair.
            std::uint64_t key = (edge.first << 32) ^ edge.second;
            key = (key ^ (key >> 30)) * 0xbf58476d1ce4e5b9ULL;
            key = (key ^ (key >> 27)) * 0x94d049bb133111ebULL;
            return static_cast<std::size_t>(key ^ (key >> 31));
        }
    };

    /// An empty slot of an adjacentEdges entry.
    constexpr std::uint64_t NO_ADJACENT_EDGE = ~std::uint64_t{0};

    /// For one edge: the other edges of the faces that contain it, in face
    /// order; unused slots hold NO_ADJACENT_EDGE.
    using AdjacentEdges = std::array<std::uint64_t, 4>;

    /// An indexed triangle model built from faces of separate corners:
    /// nearly coincident positions (every component within 0.0001) are
    /// merged, degenerate faces are dropped, the positions are centred on
    /// the origin (centroid keeps the mean that was subtracted) and every
    /// distinct edge is numbered with its neighbours along the faces. The
    /// mean of finite corners is finite, and so is every centred position
    /// whose distance from it fits a float (always when no coordinate
    /// exceeds half the float limit).
    ///
    /// The face and edge lists are open so generators can fill them
    /// directly; whoever does so keeps totalFaceVertices at 3 x the number
    /// of faces and calls RebuildEdges after the last face.
    template <typename Indexer, typename Vertex>
    class Model : public PointCloud
    {
    public:
        /// A stored face: three indexers, one per corner.
        using Face = std::vector<Indexer>;
        /// An input face: its corners as vertices, any number of them.
        using VertexFace = std::vector<Vertex>;

        /// Triangles, three corners each.
        std::vector<Face> faces;
        /// Every distinct edge of the faces, numbered 0 ... E - 1.
        std::unordered_map<Edge, std::uint64_t, EdgeHash> edges;
        /// One entry per edge number.
        std::vector<AdjacentEdges> adjacentEdges;
        /// Corners over all faces: the vertex count of a GPU buffer.
        std::uint64_t totalFaceVertices = 0;

        Model() = default;
        /// Each face becomes a fan of triangles (c0, c[i-1], c[i]), then
        /// Construct runs on them.
        explicit Model(const std::vector<VertexFace>& inputFaces);

        /// Rebuilds the whole model from triangles (corners past the third
        /// are ignored). A face is dropped, and its index listed ascending in
        /// removedFaces when given, if it has fewer than three corners, a
        /// corner with a NaN or infinite coordinate (such faces add no
        /// positions), two corners that merge, or an exactly zero normal.
        virtual void Construct(const std::vector<VertexFace>& inputFaces, std::vector<std::uint64_t>* removedFaces);

        /// Removes positions, faces and edges with their storage; the
        /// placement stays.
        void Clear() override;

        /// The corner's position (model space); a default vertex when the
        /// face or corner does not exist.
        [[nodiscard]] virtual Vertex GetVertex(unsigned long faceIndex, int cornerIndex) const;

        /// Numbers the distinct edges of the faces in order of first use and
        /// fills adjacentEdges. An edge of more than two faces keeps the
        /// neighbours from its first two.
        void RebuildEdges();

        /// The fan triangulation of every face in order. Faces with fewer
        /// than three corners are passed on unchanged so that Construct drops
        /// them.
        [[nodiscard]] static std::vector<VertexFace> FanTriangulate(const std::vector<VertexFace>& inputFaces);

        /// Whether every coordinate of the first three corners is finite;
        /// false for a face with fewer corners.
        [[nodiscard]] static bool IsConstructible(const VertexFace& face);

        /// Checks every structural invariant: totalFaceVertices is 3 x the
        /// faces; every face has three distinct corners that index existing
        /// positions; the edges are exactly those of the faces, smaller index
        /// first, numbered 0 ... E - 1 in order of first use, with one
        /// adjacentEdges entry each; an edge's neighbours fill its first
        /// slots, two per face for its first two faces, each making a face
        /// with it, and each neighbour lists it back unless that neighbour
        /// has more than two faces (its slots were full). Returns "" when all
        /// hold, otherwise the first broken one and the face or edge number.
        /// For tests and debug checks; it visits every face and edge.
        [[nodiscard]] std::string Validate() const;

    protected:
        /// Construct on the fan triangulation of inputFaces, without copying
        /// when every face already is a triangle (a triangle's fan is itself).
        void ConstructFromFaces(const std::vector<VertexFace>& inputFaces);

    private:
        [[nodiscard]] std::string ValidateFaces() const;
        [[nodiscard]] std::string ValidateEdgeNumbers() const;
        [[nodiscard]] std::string ValidateNeighbours() const;
    };

    template <typename Indexer, typename Vertex>
    Model<Indexer, Vertex>::Model(const std::vector<VertexFace>& inputFaces)
    {
        ConstructFromFaces(inputFaces);
    }

    template <typename Indexer, typename Vertex>
    void Model<Indexer, Vertex>::ConstructFromFaces(const std::vector<VertexFace>& inputFaces)
    {
        bool allTriangles = true;
        for (const VertexFace& face : inputFaces)
        {
            allTriangles = allTriangles && face.size() == 3;
        }
        if (allTriangles)
        {
            Construct(inputFaces, nullptr);
        }
        else
        {
            Construct(FanTriangulate(inputFaces), nullptr);
        }
    }

    template <typename Indexer, typename Vertex>
    std::vector<typename Model<Indexer, Vertex>::VertexFace>
    Model<Indexer, Vertex>::FanTriangulate(const std::vector<VertexFace>& inputFaces)
    {
        std::vector<VertexFace> triangles;
        std::size_t numTriangles = 0;
        for (const VertexFace& face : inputFaces)
        {
            numTriangles += face.size() < 3 ? 1 : face.size() - 2;
        }
        triangles.reserve(numTriangles);
        for (const VertexFace& face : inputFaces)
        {
            if (face.size() < 3)
            {
                triangles.push_back(face);
                continue;
            }
            for (std::size_t corner = 2; corner < face.size(); ++corner)
            {
                triangles.push_back({face[0], face[corner - 1], face[corner]});
            }
        }
        return triangles;
    }

    template <typename Indexer, typename Vertex>
    bool Model<Indexer, Vertex>::IsConstructible(const VertexFace& face)
    {
        if (face.size() < 3)
        {
            return false;
        }
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            const Vector3& p = face[corner].position;
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            {
                return false;
            }
        }
        return true;
    }

    template <typename Indexer, typename Vertex>
    void Model<Indexer, Vertex>::Construct(const std::vector<VertexFace>& inputFaces,
                                           std::vector<std::uint64_t>* removedFaces)
    {
        positions.clear();
        faces.clear();
        totalFaceVertices = 0;
        if (removedFaces != nullptr)
        {
            removedFaces->clear();
        }

        // Unusable faces never reach the merge: a NaN breaks the strict
        // order the sort needs, and an infinite corner would make every
        // re-centred position NaN.
        std::vector<Vector3> cornerPositions;
        cornerPositions.reserve(3 * inputFaces.size());
        for (const VertexFace& face : inputFaces)
        {
            if (IsConstructible(face))
            {
                cornerPositions.push_back(face[0].position);
                cornerPositions.push_back(face[1].position);
                cornerPositions.push_back(face[2].position);
            }
        }

        std::vector<std::uint64_t> indexMap;
        GetUniqueItems(cornerPositions, positions, indexMap);

        faces.reserve(inputFaces.size());
        std::size_t firstCorner = 0;
        for (std::uint64_t faceIndex = 0; faceIndex < inputFaces.size(); ++faceIndex)
        {
            bool kept = false;
            if (IsConstructible(inputFaces[faceIndex]))
            {
                const std::uint64_t i0 = indexMap[firstCorner];
                const std::uint64_t i1 = indexMap[firstCorner + 1];
                const std::uint64_t i2 = indexMap[firstCorner + 2];
                firstCorner += 3;
                kept = i0 != i1 && i1 != i2 && i0 != i2 &&
                       Triangle<Vector3>::IsValidTriangle(positions[i0], positions[i1], positions[i2], 0.0f);
                if (kept)
                {
                    Face face(3);
                    face[0].positionIndex = i0;
                    face[1].positionIndex = i1;
                    face[2].positionIndex = i2;
                    faces.push_back(std::move(face));
                }
            }
            if (!kept && removedFaces != nullptr)
            {
                removedFaces->push_back(faceIndex);
            }
        }
        totalFaceVertices = 3 * faces.size();

        if (!positions.empty())
        {
            const Vector3 mean = ComputeCentroid();
            for (Vector3& position : positions)
            {
                position -= mean;
            }
        }
        RebuildEdges();
    }

    template <typename Indexer, typename Vertex>
    void Model<Indexer, Vertex>::Clear()
    {
        PointCloud::Clear();
        faces = {};
        edges = {};
        adjacentEdges = {};
        totalFaceVertices = 0;
    }

    template <typename Indexer, typename Vertex>
    Vertex Model<Indexer, Vertex>::GetVertex(const unsigned long faceIndex, const int cornerIndex) const
    {
        Vertex vertex{};
        if (faceIndex < faces.size() && cornerIndex >= 0 &&
            static_cast<std::size_t>(cornerIndex) < faces[faceIndex].size())
        {
            const std::uint64_t positionIndex = faces[faceIndex][static_cast<std::size_t>(cornerIndex)].positionIndex;
            if (positionIndex < positions.size())
            {
                vertex.position = positions[positionIndex];
            }
        }
        return vertex;
    }

    template <typename Indexer, typename Vertex>
    void Model<Indexer, Vertex>::RebuildEdges()
    {
        edges.clear();
        adjacentEdges.clear();
        // A closed triangle surface has 3/2 edges per face.
        edges.reserve(faces.size() * 3 / 2 + 3);
        adjacentEdges.reserve(faces.size() * 3 / 2 + 3);

        const auto edgeNumber = [this](const std::uint64_t a, const std::uint64_t b) {
            const Edge edge = a < b ? Edge(a, b) : Edge(b, a);
            const auto [entry, inserted] = edges.try_emplace(edge, adjacentEdges.size());
            if (inserted)
            {
                AdjacentEdges empty;
                empty.fill(NO_ADJACENT_EDGE);
                adjacentEdges.push_back(empty);
            }
            return entry->second;
        };
        const auto append = [this](const std::uint64_t edge, const std::uint64_t neighbour) {
            for (std::uint64_t& slot : adjacentEdges[edge])
            {
                if (slot == NO_ADJACENT_EDGE)
                {
                    slot = neighbour;
                    return;
                }
            }
        };

        for (const Face& face : faces)
        {
            const std::uint64_t e01 = edgeNumber(face[0].positionIndex, face[1].positionIndex);
            const std::uint64_t e12 = edgeNumber(face[1].positionIndex, face[2].positionIndex);
            const std::uint64_t e20 = edgeNumber(face[2].positionIndex, face[0].positionIndex);
            append(e01, e12);
            append(e01, e20);
            append(e12, e01);
            append(e12, e20);
            append(e20, e01);
            append(e20, e12);
        }
    }

    template <typename Indexer, typename Vertex>
    std::string Model<Indexer, Vertex>::Validate() const
    {
        // Faces first: the edge checks index the positions through them.
        std::string message = ValidateFaces();
        if (message.empty())
        {
            message = ValidateEdgeNumbers();
        }
        if (message.empty())
        {
            message = ValidateNeighbours();
        }
        return message;
    }

    template <typename Indexer, typename Vertex>
    std::string Model<Indexer, Vertex>::ValidateFaces() const
    {
        if (totalFaceVertices != 3 * faces.size())
        {
            return "totalFaceVertices is " + std::to_string(totalFaceVertices) + " for " +
                   std::to_string(faces.size()) + " faces";
        }
        for (std::size_t faceIndex = 0; faceIndex < faces.size(); ++faceIndex)
        {
            const Face& face = faces[faceIndex];
            const std::string where = "face " + std::to_string(faceIndex);
            if (face.size() != 3)
            {
                return where + " has " + std::to_string(face.size()) + " corners";
            }
            for (const Indexer& corner : face)
            {
                if (corner.positionIndex >= positions.size())
                {
                    return where + " indexes position " + std::to_string(corner.positionIndex) + " of " +
                           std::to_string(positions.size());
                }
            }
            if (face[0].positionIndex == face[1].positionIndex || face[1].positionIndex == face[2].positionIndex ||
                face[2].positionIndex == face[0].positionIndex)
            {
                return where + " repeats a corner";
            }
        }
        return {};
    }

    template <typename Indexer, typename Vertex>
    std::string Model<Indexer, Vertex>::ValidateEdgeNumbers() const
    {
        if (adjacentEdges.size() != edges.size())
        {
            return std::to_string(adjacentEdges.size()) + " neighbour entries for " + std::to_string(edges.size()) +
                   " edges";
        }
        for (const auto& [edge, number] : edges)
        {
            if (edge.first >= edge.second)
            {
                return "edge " + std::to_string(number) + " does not list its smaller index first";
            }
        }
        // Walked in face order, the edges meet their numbers in sequence.
        std::uint64_t nextNumber = 0;
        for (std::size_t faceIndex = 0; faceIndex < faces.size(); ++faceIndex)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                const std::uint64_t a = faces[faceIndex][corner].positionIndex;
                const std::uint64_t b = faces[faceIndex][(corner + 1) % 3].positionIndex;
                const auto found = edges.find(a < b ? Edge(a, b) : Edge(b, a));
                if (found == edges.end())
                {
                    return "an edge of face " + std::to_string(faceIndex) + " is not numbered";
                }
                if (found->second > nextNumber)
                {
                    return "edge " + std::to_string(found->second) + " is not numbered in order of first use";
                }
                nextNumber += found->second == nextNumber ? 1 : 0;
            }
        }
        if (nextNumber != edges.size())
        {
            return std::to_string(edges.size() - nextNumber) + " edges belong to no face or share a number";
        }
        return {};
    }

    template <typename Indexer, typename Vertex>
    std::string Model<Indexer, Vertex>::ValidateNeighbours() const
    {
        std::vector<Edge> edgeOf(edges.size());
        for (const auto& [edge, number] : edges)
        {
            edgeOf[number] = edge;
        }
        std::vector<std::size_t> faceCount(edges.size(), 0);
        std::set<std::array<std::uint64_t, 3>> faceCorners;
        for (const Face& face : faces)
        {
            std::array<std::uint64_t, 3> corners{face[0].positionIndex, face[1].positionIndex, face[2].positionIndex};
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                const std::uint64_t a = corners[corner];
                const std::uint64_t b = corners[(corner + 1) % 3];
                ++faceCount[edges.at(a < b ? Edge(a, b) : Edge(b, a))];
            }
            std::sort(corners.begin(), corners.end());
            faceCorners.insert(corners);
        }
        for (std::uint64_t number = 0; number < adjacentEdges.size(); ++number)
        {
            const AdjacentEdges& neighbours = adjacentEdges[number];
            const std::string where = "edge " + std::to_string(number);
            const auto filled = static_cast<std::size_t>(
                std::find(neighbours.begin(), neighbours.end(), NO_ADJACENT_EDGE) - neighbours.begin());
            if (filled != 2 * std::min<std::size_t>(faceCount[number], 2) ||
                std::any_of(neighbours.begin() + static_cast<std::ptrdiff_t>(filled), neighbours.end(),
                            [](const std::uint64_t slot) { return slot != NO_ADJACENT_EDGE; }))
            {
                return where + " has " + std::to_string(filled) + " leading neighbours for " +
                       std::to_string(faceCount[number]) + " faces";
            }
            for (std::size_t slot = 0; slot < filled; ++slot)
            {
                const std::uint64_t neighbour = neighbours[slot];
                if (neighbour >= edges.size())
                {
                    return where + " has neighbour " + std::to_string(neighbour) + ", which is no edge";
                }
                const Edge& edge = edgeOf[number];
                const Edge& other = edgeOf[neighbour];
                std::array<std::uint64_t, 4> corners{edge.first, edge.second, other.first, other.second};
                std::sort(corners.begin(), corners.end());
                const auto end = std::unique(corners.begin(), corners.end());
                if (end - corners.begin() != 3 || faceCorners.count({corners[0], corners[1], corners[2]}) == 0)
                {
                    return where + " and its neighbour " + std::to_string(neighbour) + " make no face";
                }
                const AdjacentEdges& back = adjacentEdges[neighbour];
                if (faceCount[neighbour] <= 2 && std::find(back.begin(), back.end(), number) == back.end())
                {
                    return where + " lists neighbour " + std::to_string(neighbour) + ", which does not list it";
                }
            }
        }
        return {};
    }
}
