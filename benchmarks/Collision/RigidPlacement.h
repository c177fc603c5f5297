#pragma once

// A placement split into what rigid-body libraries take, shared by the
// adapters of the peers so that they place every mesh exactly where Quarn
// does.

#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Quarn::Benchmarks
{
    /// The scale, applied to the model's vertices once, then a rotation (as
    /// columns) and a translation.
    struct RigidPlacement
    {
        float scale = 1.0f;
        std::array<Vector3, 3> rotationColumns;
        Vector3 translation;
    };

    /// The parts of a Moveable with a uniform scale.
    inline RigidPlacement ToRigid(const Moveable& placement)
    {
        const Transformation& rotation = placement.CurrentRotation();
        return {placement.CurrentScale().x,
                {rotation.MultVector(Vector3::XAxis()), rotation.MultVector(Vector3::YAxis()),
                 rotation.MultVector(Vector3::ZAxis())},
                placement.CurrentTranslation()};
    }

    /// Model space to world space: scale, rotate, translate.
    inline Transformation ToTransformation(const RigidPlacement& rigid)
    {
        const std::array<Vector3, 3>& c = rigid.rotationColumns;
        const float s = rigid.scale;
        const Vector3& t = rigid.translation;
        return Transformation(c[0].x * s, c[1].x * s, c[2].x * s, t.x, c[0].y * s, c[1].y * s, c[2].y * s, t.y,
                              c[0].z * s, c[1].z * s, c[2].z * s, t.z, 0.0f, 0.0f, 0.0f, 1.0f);
    }

    /// Whether rigid places every vertex where model does, to within 1e-5 of
    /// the vertex's distance from the model origin (scaled) plus that of the
    /// translation: the two differ by float rounding only, so that a peer
    /// sees Quarn's poses.
    inline bool SamePlacement(const std::vector<Triangle<Vector3>>& triangles, const Transformation& model,
                              const RigidPlacement& rigid)
    {
        for (const Triangle<Vector3>& triangle : triangles)
        {
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                const Vector3 scaled = triangle[corner] * rigid.scale;
                const Vector3 rigidly = rigid.rotationColumns[0] * scaled.x + rigid.rotationColumns[1] * scaled.y +
                                        rigid.rotationColumns[2] * scaled.z + rigid.translation;
                const float size = scaled.norm() + rigid.translation.norm();
                if (rigidly.distanceTo(model.MultVertex(triangle[corner])) > 1e-5f * size)
                {
                    return false;
                }
            }
        }
        return true;
    }
}
