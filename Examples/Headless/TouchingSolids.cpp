// Do two placed solids touch, and where? Each mesh becomes a collision shape once; a query descends
// both shapes' trees together and runs the exact triangle test only where their leaves overlap.
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/ModelUtility.h"
#include "Quarn/Version.h"

#include <cstdio>

using namespace Quarn;

int main()
{
    const MeshShape cube = MakeMeshShape(ModelUtility::MakeCube(10.0f));
    const MeshShape sphere = MakeMeshShape(ModelUtility::MakeSphere(6.0f, 3));
    std::printf("Quarn %s: cube of edge 10 (%zu triangles) at the origin, sphere of radius 6 (%zu triangles)\n",
                VERSION_STRING, cube.TriangleCount(), sphere.TriangleCount());
    const Moveable cubePlacement;
    // Scratch memory for the queries, reused by each.
    MeshQueryContext context;
    for (const float x : {10.5f, 11.5f})
    {
        Moveable spherePlacement;
        spherePlacement.Translate(Vector3(x, 0.0f, 0.0f));
        spherePlacement.Rotate(Vector3(0.3f, 0.2f, 0.1f));
        const bool touching = MeshesTouch(cube, cubePlacement, sphere, spherePlacement, context);
        MeshContactList contacts;
        FindMeshContacts(cube, cubePlacement, sphere, spherePlacement, context, contacts);
        std::printf("sphere at x = %.1f: %s, %zu touching triangle pairs\n", static_cast<double>(x),
                    touching ? "touching" : "apart", contacts.Contacts().size());
        if (!contacts.Contacts().empty())
        {
            const StoredMeshContact& first = contacts.Contacts().front();
            const Vector3& point = first.points.front();
            std::printf("  cube triangle %u meets sphere triangle %u near (%.2f, %.2f, %.2f)\n", first.triangle,
                        first.otherTriangle, static_cast<double>(point.x), static_cast<double>(point.y),
                        static_cast<double>(point.z));
        }
    }
}
