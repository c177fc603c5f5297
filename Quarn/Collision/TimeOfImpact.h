#pragma once

#include "Quarn/Collision/MeshDistance.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Math/Quaternion.h"
#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

namespace Quarn
{
    /// Where a shape is: its model origin's world position and its rotation
    /// (a unit quaternion).
    struct MeshPose
    {
        /// The model origin's world position.
        Vector3 position;
        /// Unit length; the identity by default.
        Quaternion rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    };

    /// A shape moving from start (t = 0) to end (t = 1): its position
    /// linearly, its rotation at a constant angular velocity along the
    /// shorter arc (slerp), its scale fixed. At t it is placed as a Moveable
    /// places it: Translation(position) x rotation x Scale(scale).
    struct MeshMotion
    {
        /// The pose at t = 0.
        MeshPose start;
        /// The pose at t = 1.
        MeshPose end;
        /// The scale along the model axes, the same all the way.
        Vector3 scale = Vector3(1.0f, 1.0f, 1.0f);
    };

    /// The placement of the moving shape at t (0 to 1).
    [[nodiscard]] Transformation PlacementAt(const MeshMotion& motion, float t);

    /// How close in time and distance a time of impact must be.
    struct TimeOfImpactOptions
    {
        /// World units beyond the touch tolerance (0.0001): the shapes are
        /// reported in contact once they are within both together.
        float distanceTolerance = 0.0001f;
        /// The smallest step in t: the shapes may first touch up to this much
        /// before the reported time. Bounds the work of motions that crawl
        /// toward contact.
        float timeTolerance = 1e-4f;
    };

    /// The answer of TimeOfImpact.
    struct TimeOfImpactResult
    {
        /// Whether the shapes come into contact for some t in [0, 1].
        bool contact = false;
        /// The time of contact; 1 without contact.
        float time = 1.0f;
        /// At time: the distance query of the placed shapes (its pair of
        /// triangles, closest points and distance, 0 when touching).
        MeshDistanceResult closest;
        /// Distance queries made.
        std::size_t steps = 0;
    };

    /// The first contact of the two moving shapes, to within the tolerances:
    /// a time t in [0, 1] at which they lie within the touch tolerance plus
    /// options.distanceTolerance of each other, found by Mirtich's
    /// conservative advancement on MeshDistance. From a distance d at t,
    /// nothing can touch before t + (d - tolerance) / s, where s bounds the
    /// speed at which any point of one shape approaches any of the other:
    /// the change of the origins' offset plus, for each shape, its rotation
    /// angle times its farthest vertex's distance from the model origin,
    /// scaled. The shapes touch (as MeshesTouch) at no time before the
    /// reported one less options.timeTolerance, up to float rounding of the
    /// placements. Without contact, or for an empty shape or a motion with a
    /// NaN or infinite element, contact is false.
    [[nodiscard]] TimeOfImpactResult TimeOfImpact(const MeshShape& shape, const MeshMotion& motion,
                                                  const MeshShape& other, const MeshMotion& otherMotion,
                                                  MeshDistanceContext& context,
                                                  const TimeOfImpactOptions& options = TimeOfImpactOptions());
}
