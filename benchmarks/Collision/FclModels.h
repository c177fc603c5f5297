#pragma once

// Conversions and mesh models shared by the benchmarks that time FCL.
// Included only by sources built when FCL is found.

#include "benchmarks/Collision/RigidPlacement.h"

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Vector3.h"

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/constants.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Quarn::Benchmarks
{
    inline fcl::Vector3d ToFcl(const Vector3& v)
    {
        return fcl::Vector3d(v.x, v.y, v.z);
    }

    inline fcl::Transform3d ToFcl(const RigidPlacement& rigid)
    {
        fcl::Matrix3d rotation;
        for (int column = 0; column < 3; ++column)
        {
            rotation.col(column) = ToFcl(rigid.rotationColumns[static_cast<std::size_t>(column)]);
        }
        fcl::Transform3d transform = fcl::Transform3d::Identity();
        transform.linear() = rotation;
        transform.translation() = ToFcl(rigid.translation);
        return transform;
    }

    /// An FCL mesh model of the triangles with scale baked in.
    template <typename BoundingVolume>
    std::shared_ptr<fcl::BVHModel<BoundingVolume>> MakeModel(const std::vector<Triangle<Vector3>>& triangles,
                                                             const float scale)
    {
        auto model = std::make_shared<fcl::BVHModel<BoundingVolume>>();
        model->beginModel(static_cast<int>(triangles.size()), static_cast<int>(3 * triangles.size()));
        for (const Triangle<Vector3>& triangle : triangles)
        {
            model->addTriangle(ToFcl(triangle[0] * scale), ToFcl(triangle[1] * scale), ToFcl(triangle[2] * scale));
        }
        model->endModel();
        return model;
    }
}
