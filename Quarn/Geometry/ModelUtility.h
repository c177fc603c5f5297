#pragma once

#include "Quarn/Geometry/Model.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Quarn
{
    /// Models without texture coordinates or colours.
    using PlainModel = Model<ModelVertexIndexer, ModelVertex>;

    /// Vertex tables, face lists and untextured versions of the regular
    /// solids, all centred on the origin, every face counter-clockwise seen
    /// from outside.
    namespace ModelUtility
    {
        /// The most subdivision levels a sphere receives.
        constexpr std::uint32_t MAX_SPHERE_SUBDIVISIONS = 7;

        /// @name Face index lists
        ///@{

        /// The corners of one face as indices into a position table, in
        /// counter-clockwise order seen from outside.
        using TriangleIndices = std::array<unsigned long, 3>;
        using SquareIndices = std::array<unsigned long, 4>;
        ///@}

        /// The 8 corners (+-h, +-h, +-h), h = size / 2, front square first.
        [[nodiscard]] std::vector<Vector3> CubePositions(float size);
        /// The 6 vertices at distance radius on the axes.
        [[nodiscard]] std::vector<Vector3> OctahedronPositions(float radius);
        /// The 12 vertices at distance radius on the golden-ratio rectangles.
        [[nodiscard]] std::vector<Vector3> IcosahedronPositions(float radius);

        /// The cube's six squares as indices into CubePositions; a square
        /// (a, b, c, d) is drawn as the triangles (a, b, c) and (a, c, d).
        [[nodiscard]] const std::array<SquareIndices, 6>& CubeSquares();
        /// Indices into OctahedronPositions.
        [[nodiscard]] const std::array<TriangleIndices, 8>& OctahedronTriangles();
        /// Indices into IcosahedronPositions.
        [[nodiscard]] const std::array<TriangleIndices, 20>& IcosahedronTriangles();

        /// Appends 4^levels flat triangles covering triangle, each with its
        /// winding, depth first: (t0, m0, m2), (m0, t1, m1), (m2, m1, t2),
        /// (m0, m1, m2) with m0, m1, m2 the midpoints of edges 01, 12, 20.
        void SubdivideTriangle(const Triangle<Vector3>& triangle, std::vector<Triangle<Vector3>>& out,
                               unsigned levels);

        /// The octahedron of radius with every face subdivided
        /// min(subdivisions, MAX_SPHERE_SUBDIVISIONS) times, not yet projected
        /// onto the sphere.
        [[nodiscard]] std::vector<Triangle<Vector3>> SubdividedOctahedron(float radius, unsigned subdivisions);

        /// Cube of edge length size, positions as CubePositions, not merged
        /// or re-centred.
        [[nodiscard]] PlainModel MakeCube(float size);
        /// Octahedron with vertices at distance radius, not merged or
        /// re-centred.
        [[nodiscard]] PlainModel MakeOctahedron(float radius);
        /// The subdivided octahedron with every corner moved to distance
        /// radius, merged and re-centred by Construct.
        [[nodiscard]] PlainModel MakeSphere(float radius, unsigned subdivisions);
    }
}
