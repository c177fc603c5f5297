#pragma once

// Conversions and the mesh shape shared by the benchmarks that time Bullet.
// Included only by sources built when Bullet is found.

#include "benchmarks/Collision/RigidPlacement.h"

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Vector3.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

namespace Quarn::Benchmarks
{
    inline btVector3 ToBullet(const Vector3& v)
    {
        return btVector3(v.x, v.y, v.z);
    }

    inline btTransform ToBullet(const RigidPlacement& rigid)
    {
        const auto& columns = rigid.rotationColumns;
        const btMatrix3x3 rotation(columns[0].x, columns[1].x, columns[2].x, columns[0].y, columns[1].y,
                                   columns[2].y, columns[0].z, columns[1].z, columns[2].z);
        return btTransform(rotation, ToBullet(rigid.translation));
    }

    /// A GImpact mesh of the triangles with scale baked in (margin zero, so
    /// that only touching counts), placed at pose.
    struct GImpactMesh
    {
        GImpactMesh(const std::vector<Triangle<Vector3>>& triangles, const float scale, const btTransform& pose)
        {
            for (const Triangle<Vector3>& triangle : triangles)
            {
                mesh.addTriangle(ToBullet(triangle[0] * scale), ToBullet(triangle[1] * scale),
                                 ToBullet(triangle[2] * scale));
            }
            shape = std::make_unique<btGImpactMeshShape>(&mesh);
            shape->setMargin(0.0f);
            shape->updateBound();
            object.setCollisionShape(shape.get());
            object.setWorldTransform(pose);
        }

        GImpactMesh(const GImpactMesh&) = delete;
        GImpactMesh& operator=(const GImpactMesh&) = delete;

        btTriangleMesh mesh;
        std::unique_ptr<btGImpactMeshShape> shape;
        btCollisionObject object;
    };
}
