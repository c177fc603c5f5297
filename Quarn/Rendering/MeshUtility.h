#pragma once

#include "Quarn/Math/TextureCoordinate.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Rendering/Mesh.h"

namespace Quarn
{
    /// Textured meshes of the regular solids, centred on the origin, every
    /// face counter-clockwise seen from outside. No normals are assigned.
    namespace MeshUtility
    {
        /// Edge length size; every square shows the whole texture.
        [[nodiscard]] Mesh MakeCube(float size);
        /// Vertices at distance radius, spherical texture coordinates.
        [[nodiscard]] Mesh MakeOctahedron(float radius);
        /// Vertices at distance radius, spherical texture coordinates.
        [[nodiscard]] Mesh MakeIcosahedron(float radius);
        /// The octahedron subdivided min(subdivisions, 7) times with every
        /// corner moved to distance radius; positions and texture coordinates
        /// merged, positions re-centred. Corners of faces reaching below
        /// z = -0.0001 take u = 0 instead of 1, so no face spans the seam.
        [[nodiscard]] Mesh MakeSphere(float radius, unsigned subdivisions);

        /// u = 0.5 - atan2(d.z, d.x) / 2pi, v = 0.5 - 2 asin(d.y) / 2pi for
        /// d = -p normalised; the zero vector maps as d = 0.
        [[nodiscard]] TextureCoordinate SphericalUVMapping(const Vector3& p);

        /// Appends the face with these position and texture-coordinate
        /// indices, unchecked; the edges are not updated.
        void AddFaceToMesh(Mesh& mesh, unsigned long p0, unsigned long p1, unsigned long p2, unsigned long t0,
                           unsigned long t1, unsigned long t2);
        /// Texture-coordinate indices equal to the position indices.
        void AddFaceToMesh(Mesh& mesh, unsigned long p0, unsigned long p1, unsigned long p2);
    }
}
