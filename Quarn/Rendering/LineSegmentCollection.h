#pragma once

#include "Quarn/Geometry/LineSegment.h"
#include "Quarn/Math/Color.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Rendering/SingleDrawable.h"

#include <vector>

namespace Quarn
{
    /// One segment of a LineSegmentCollection and the colour of both its
    /// ends.
    struct ColoredLineSegment
    {
        /// In the space of the model matrix it is drawn with.
        LineSegment<Vector3> segment;
        /// Given to both vertices.
        Color color;
    };

    /// Coloured line segments drawn as GL_LINES, two vertices per segment.
    /// Changing the segments does not touch the GPU; call
    /// UpdateGPUVertexData afterwards.
    class LineSegmentCollection : public SingleDrawable
    {
    public:
        LineSegmentCollection() = default;
        /// @name From segments
        ///@{

        /// Holds the segments in order; no GPU data yet.
        explicit LineSegmentCollection(const std::vector<ColoredLineSegment>& segments);
        explicit LineSegmentCollection(std::vector<ColoredLineSegment>&& segments);
        ///@}

        /// Appends.
        void AddLineSegment(const ColoredLineSegment& segment);
        /// Before position index; index == NumLineSegments() appends.
        void InsertLineSegment(unsigned long index, const ColoredLineSegment& segment);
        /// Unchecked.
        [[nodiscard]] ColoredLineSegment& operator[](unsigned long index);
        /// Unchecked.
        [[nodiscard]] const ColoredLineSegment& operator[](unsigned long index) const;
        /// The segments held, whatever the GPU data has.
        [[nodiscard]] unsigned long NumLineSegments() const;
        /// The GPU data keeps its contents until the next update.
        void Clear();

        /// Reallocates the buffer to 2 x NumLineSegments() vertices (P1 then
        /// P2 of each segment, in its colour) and draws positions and colours
        /// as GL_LINES.
        void UpdateGPUVertexData() override;

    private:
        std::vector<ColoredLineSegment> lineSegments;
    };
}
