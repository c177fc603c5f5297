#pragma once

namespace Quarn
{
    /// Result of every line, segment, plane and triangle intersection. The
    /// numeric values are fixed: callers compare them.
    enum class IntersectionType : int
    {
        /// No common point; the outputs are unspecified.
        None = 0,
        /// Exactly one common point, written to the first output.
        Point = 1,
        /// The common part is a whole line (coincident lines; for two planes
        /// the line as point and direction).
        Line = 2,
        /// The common part is the segment between the first and second outputs.
        LineSegment = 3,
        /// Infinitely many common points that the outputs do not describe.
        Overlap = 4,
        /// Two coincident planes.
        Plane = 5,
        /// A planar region: a triangle in the plane, or the region whose
        /// vertices an output list holds.
        Polygon = 6
    };
}
