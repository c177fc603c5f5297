/*
 * Keeps coloured segments in a vector; edits change only that vector. UpdateGPUVertexData turns
 * the segments into GPU records: each segment becomes two consecutive vertices, P1 then P2, both
 * in the segment's colour, which GL_LINES pairs into one line.
 */
#include "Quarn/Rendering/LineSegmentCollection.h"

#include <GL/glew.h>

#include <utility>

namespace Quarn
{
    namespace
    {
        // Writes only the position and colour, so the normal and texture coordinate of the zeroed
        // record stay zero.
        void SetVertex(GPUVertexDataStorage& vertex, const Vector3& position, const Color& color)
        {
            vertex.position[0] = position.x;
            vertex.position[1] = position.y;
            vertex.position[2] = position.z;
            vertex.color[0] = color.r;
            vertex.color[1] = color.g;
            vertex.color[2] = color.b;
            vertex.color[3] = color.a;
        }
    }

    LineSegmentCollection::LineSegmentCollection(const std::vector<ColoredLineSegment>& segments)
        : lineSegments(segments)
    {
    }

    LineSegmentCollection::LineSegmentCollection(std::vector<ColoredLineSegment>&& segments)
        : lineSegments(std::move(segments))
    {
    }

    void LineSegmentCollection::AddLineSegment(const ColoredLineSegment& segment)
    {
        lineSegments.push_back(segment);
    }

    // The index counts from the start of the vector; the segment at index and every later one
    // shift back by one.
    void LineSegmentCollection::InsertLineSegment(const unsigned long index, const ColoredLineSegment& segment)
    {
        lineSegments.insert(lineSegments.begin() + static_cast<std::ptrdiff_t>(index), segment);
    }

    ColoredLineSegment& LineSegmentCollection::operator[](const unsigned long index)
    {
        return lineSegments[index];
    }

    const ColoredLineSegment& LineSegmentCollection::operator[](const unsigned long index) const
    {
        return lineSegments[index];
    }

    unsigned long LineSegmentCollection::NumLineSegments() const
    {
        return lineSegments.size();
    }

    void LineSegmentCollection::Clear()
    {
        lineSegments.clear();
    }

    // Without GPU data nothing happens. Buffer runs even with no segments, so an empty collection
    // reallocates to 0 vertices and draws nothing, rather than drawing the old lines. For example,
    // 3 segments give 6 vertices, which is 216 bytes.
    void LineSegmentCollection::UpdateGPUVertexData()
    {
        GPUVertexData* data = GetGPUVertexData();
        if (data == nullptr)
        {
            return;
        }
        const unsigned long numVertices = 2 * lineSegments.size();
        data->Bind();
        data->Buffer(numVertices, GL_STATIC_DRAW);
        if (!lineSegments.empty())
        {
            // Value-initialised records are all zero: normals and texture
            // coordinates stay zero.
            std::vector<GPUVertexDataStorage> vertices(numVertices, GPUVertexDataStorage{});
            // Segment i fills vertices 2i and 2i + 1, keeping each segment's two ends adjacent so
            // that GL_LINES joins exactly those two.
            for (std::size_t index = 0; index < lineSegments.size(); ++index)
            {
                const ColoredLineSegment& line = lineSegments[index];
                SetVertex(vertices[2 * index], line.segment.P1, line.color);
                SetVertex(vertices[2 * index + 1], line.segment.P2, line.color);
            }
            data->BufferSub(0, numVertices, vertices.data());
        }
        // The flags and mode are set on every update, overriding whatever the GPU data held
        // before.
        data->usePositions = true;
        data->useColors = true;
        data->useNormals = false;
        data->useTextureCoordinates = false;
        data->primitiveType = GL_LINES;
    }
}
