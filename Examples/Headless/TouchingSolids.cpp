// Do two placed solids touch? Bounding-sphere hierarchies, built once per mesh, narrow both meshes
// down to the triangles that may meet; the exact triangle test decides on those alone.
#include "Quarn/Collision/BoundingVolumeHierarchy.h"
#include "Quarn/Geometry/ModelUtility.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Version.h"

#include <cstdio>
#include <vector>

using namespace Quarn;
using Hierarchy = BoundingVolumeHierarchy<Sphere>;
using Triangles = std::vector<Triangle<Vector3>>;

static Triangles ModelSpaceTriangles(const PlainModel& model)
{
    Triangles triangles;
    for (unsigned long face = 0; face < model.faces.size(); ++face)
    {
        triangles.emplace_back(model.GetVertex(face, 0).position, model.GetVertex(face, 1).position,
                               model.GetVertex(face, 2).position);
    }
    return triangles;
}

static Triangle<Vector3> Placed(const Triangle<Vector3>& triangle, const Moveable& placement)
{
    const Transformation& model = placement.CurrentModelTransformation();
    return {model.MultVertex(triangle[0]), model.MultVertex(triangle[1]), model.MultVertex(triangle[2])};
}

int main()
{
    const Triangles cube = ModelSpaceTriangles(ModelUtility::MakeCube(10.0f));
    const Triangles sphere = ModelSpaceTriangles(ModelUtility::MakeSphere(6.0f, 3));
    const Hierarchy cubeTree(cube, 4, 3), sphereTree(sphere, 4, 4);
    std::printf("Quarn %s: cube of edge 10 (%zu triangles) at the origin, sphere of radius 6 (%zu triangles)\n",
                VERSION_STRING, cube.size(), sphere.size());
    const Moveable cubePlacement;
    for (const float x : {10.5f, 11.5f})
    {
        Moveable spherePlacement;
        spherePlacement.Translate(Vector3(x, 0.0f, 0.0f));
        spherePlacement.Rotate(Vector3(0.3f, 0.2f, 0.1f));
        Hierarchy::IndexSet cubeCandidates, sphereCandidates;
        cubeTree.GetIntersection(cubePlacement, sphereTree, spherePlacement, cubeCandidates, sphereCandidates);
        bool touching = false;
        for (const std::size_t c : cubeCandidates)
        {
            const Triangle<Vector3> cubeTriangle = Placed(cube[c], cubePlacement);
            for (const std::size_t s : sphereCandidates)
            {
                touching = touching || cubeTriangle.TriangleIntersection(Placed(sphere[s], spherePlacement));
            }
        }
        std::printf("sphere at x = %.1f: %zu x %zu candidate triangles, %s\n", static_cast<double>(x),
                    cubeCandidates.size(), sphereCandidates.size(), touching ? "touching" : "apart");
    }
}
