// Time of impact between two moving meshes, Quarn's side: TimeOfImpact on
// the motions of the mesh cases (ImpactWorkloads.h), each pose's rotation
// given as the unit quaternion of its rotation columns.

#include "benchmarks/Collision/ImpactWorkloads.h"

#include "Quarn/Collision/MeshDistance.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Collision/TimeOfImpact.h"

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    // Shepperd's method: the largest of w, x, y, z is found from the trace
    // and the diagonal, the others from the off-diagonal sums and
    // differences, which keeps the division well away from zero.
    Quaternion RotationQuaternion(const std::array<Vector3, 3>& columns)
    {
        // m(row, column) reads the matrix from its columns, so m(1, 0) is the y of the first
        // column; widening to double keeps the square roots and divisions below in double until
        // the final narrowing to float.
        const auto m = [&columns](const int row, const int column) {
            const Vector3& c = columns[static_cast<std::size_t>(column)];
            return static_cast<double>(row == 0 ? c.x : row == 1 ? c.y : c.z);
        };
        const double trace = m(0, 0) + m(1, 1) + m(2, 2);
        double w = 0.0;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        // Ties go to the earlier branch. A half turn about x (diagonal 1, -1, -1, trace -1) fails
        // this test and falls to the next branch, where s = 2·sqrt(4) = 4 and x = 1, with w, y, z
        // = 0.
        if (trace >= m(0, 0) && trace >= m(1, 1) && trace >= m(2, 2))
        {
            // For identity columns the trace is 3, so s = 4, w = 1 and x = y = z = 0.
            const double s = 2.0 * std::sqrt(1.0 + trace);
            w = s / 4.0;
            x = (m(2, 1) - m(1, 2)) / s;
            y = (m(0, 2) - m(2, 0)) / s;
            z = (m(1, 0) - m(0, 1)) / s;
        }
        else if (m(0, 0) >= m(1, 1) && m(0, 0) >= m(2, 2))
        {
            const double s = 2.0 * std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2));
            w = (m(2, 1) - m(1, 2)) / s;
            x = s / 4.0;
            y = (m(0, 1) + m(1, 0)) / s;
            z = (m(0, 2) + m(2, 0)) / s;
        }
        else if (m(1, 1) >= m(2, 2))
        {
            const double s = 2.0 * std::sqrt(1.0 - m(0, 0) + m(1, 1) - m(2, 2));
            w = (m(0, 2) - m(2, 0)) / s;
            x = (m(0, 1) + m(1, 0)) / s;
            y = s / 4.0;
            z = (m(1, 2) + m(2, 1)) / s;
        }
        else
        {
            const double s = 2.0 * std::sqrt(1.0 - m(0, 0) - m(1, 1) + m(2, 2));
            w = (m(1, 0) - m(0, 1)) / s;
            x = (m(0, 2) + m(2, 0)) / s;
            y = (m(1, 2) + m(2, 1)) / s;
            z = s / 4.0;
        }
        // Renormalising gives unit length even when float columns are slightly off orthonormal.
        const double norm = std::sqrt(w * w + x * x + y * y + z * z);
        return Quaternion(static_cast<float>(w / norm), static_cast<float>(x / norm), static_cast<float>(y / norm),
                          static_cast<float>(z / norm));
    }

    // The placement's scale is dropped here; QuarnImpact passes it separately as each motion's
    // uniform scale.
    MeshPose PoseOf(const RigidPlacement& rigid)
    {
        return {rigid.translation, RotationQuaternion(rigid.rotationColumns)};
    }

    // Held through a shared_ptr captured by the returned run, so the shapes, motions and distance
    // context outlive QuarnImpact; the same context is reused by every call.
    struct ImpactState
    {
        MeshShape shape;
        MeshShape otherShape;
        std::vector<std::array<MeshMotion, 2>> motions;
        MeshDistanceContext context;
    };

    ImpactRun QuarnImpact(const MeshCase& meshCase)
    {
        auto state = std::make_shared<ImpactState>(
            ImpactState{MeshShape(meshCase.triangles), MeshShape(meshCase.otherTriangles), {}, {}});
        // The first pose's scales stand for the whole case, because a motion carries one scale per
        // mesh; any motion whose endpoints differ from them throws.
        const float scale = meshCase.poses.front().rigid.scale;
        const float otherScale = meshCase.poses.front().otherRigid.scale;
        for (std::size_t motion = 0; motion < MotionCount(meshCase); ++motion)
        {
            const PosedPair& from = meshCase.poses[motion];
            const PosedPair& to = meshCase.poses[motion + 1];
            if (from.rigid.scale != scale || to.rigid.scale != scale || from.otherRigid.scale != otherScale ||
                to.otherRigid.scale != otherScale)
            {
                throw std::invalid_argument("a case's meshes change scale between poses");
            }
            // Motion i joins pose i to pose i + 1 for both meshes, each scaled equally on all
            // three axes.
            state->motions.push_back({MeshMotion{PoseOf(from.rigid), PoseOf(to.rigid), Vector3(scale, scale, scale)},
                                      MeshMotion{PoseOf(from.otherRigid), PoseOf(to.otherRigid),
                                                 Vector3(otherScale, otherScale, otherScale)}});
        }
        return [state](const std::size_t motion) {
            const std::array<MeshMotion, 2>& motions = state->motions[motion];
            const TimeOfImpactResult result =
                TimeOfImpact(state->shape, motions[0], state->otherShape, motions[1], state->context);
            // The time is returned only on contact, otherwise -1, following ImpactRun's convention
            // so the workload can count contacts.
            return result.contact ? static_cast<double>(result.time) : -1.0;
        };
    }

    // Runs during static initialisation of this file, adding Quarn's entry for every mesh case.
    const bool registered = [] {
        RegisterImpactBenchmarks("Quarn", QuarnImpact);
        return true;
    }();
}
