#pragma once

// A mesh case as FCL takes it, shared by the benchmarks that time FCL on the
// mesh cases. Included only by sources built when FCL is found.

#include "benchmarks/Collision/FclModels.h"
#include "benchmarks/Collision/MeshCases.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarn::Benchmarks
{
    /// Both meshes of a case as FCL models, each with its scale baked into
    /// its vertices (an FCL model has no scale of its own), and each pose's
    /// two rigid transforms.
    template <typename BoundingVolume>
    struct FclMeshCase
    {
        std::shared_ptr<fcl::BVHModel<BoundingVolume>> model;
        std::shared_ptr<fcl::BVHModel<BoundingVolume>> otherModel;
        std::vector<std::pair<fcl::Transform3d, fcl::Transform3d>> transforms;
        /// Why FCL cannot run the case (a mesh's scale changes between
        /// poses, which baked-in scales cannot follow); empty when it can.
        std::string problem;
    };

    template <typename BoundingVolume>
    FclMeshCase<BoundingVolume> MakeFclMeshCase(const MeshCase& meshCase)
    {
        FclMeshCase<BoundingVolume> fclCase;
        const float scale = meshCase.poses.front().rigid.scale;
        const float otherScale = meshCase.poses.front().otherRigid.scale;
        for (const PosedPair& pose : meshCase.poses)
        {
            if (pose.rigid.scale != scale || pose.otherRigid.scale != otherScale)
            {
                fclCase.problem = "a case's meshes change scale between poses";
                return fclCase;
            }
            fclCase.transforms.emplace_back(ToFcl(pose.rigid), ToFcl(pose.otherRigid));
        }
        fclCase.model = MakeModel<BoundingVolume>(meshCase.triangles, scale);
        fclCase.otherModel = MakeModel<BoundingVolume>(meshCase.otherTriangles, otherScale);
        return fclCase;
    }
}
