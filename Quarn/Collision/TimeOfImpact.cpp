/*
 * Finds the earliest time two moving meshes come within a distance tolerance, by conservative
 * advancement. PlacementAt builds each shape's placement at t from its MeshMotion, interpolating
 * position linearly and rotation by slerp in double precision. TimeOfImpact repeatedly asks
 * MeshDistance for the gap at t, then advances t by that gap divided by a bound on the closing
 * speed. The bound adds the relative origin velocity to each shape's turn angle times its scaled
 * reach, so a step cannot pass over a contact.
 */
#include "Quarn/Collision/TimeOfImpact.h"

#include "Quarn/Geometry/Detail/DoubleVector3.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Quarn
{
    namespace
    {
        struct DoubleQuaternion
        {
            double w = 1.0;
            double x = 0.0;
            double y = 0.0;
            double z = 0.0;
        };

        DoubleQuaternion Normalized(const Quaternion& q)
        {
            const double w = q.w;
            const double x = q.x;
            const double y = q.y;
            const double z = q.z;
            // Finite rejects a zero quaternion before TimeOfImpact gets here, so on that path the
            // division is by a positive norm.
            const double norm = std::sqrt(w * w + x * x + y * y + z * z);
            return {w / norm, x / norm, y / norm, z / norm};
        }

        double Dot(const DoubleQuaternion& a, const DoubleQuaternion& b)
        {
            return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
        }

        // The end rotation on the start's side of the sphere of unit
        // quaternions, so that the slerp takes the shorter arc.
        DoubleQuaternion NearEnd(const MeshMotion& motion)
        {
            const DoubleQuaternion start = Normalized(motion.start.rotation);
            DoubleQuaternion end = Normalized(motion.end.rotation);
            // q and -q give the same rotation; flipping end when the dot is negative keeps the two
            // on one side of the sphere, so the interpolation takes the shorter turn.
            if (Dot(start, end) < 0.0)
            {
                end = {-end.w, -end.x, -end.y, -end.z};
            }
            return end;
        }

        // The rotation angle from start to end, which the slerp covers at a
        // constant rate: its angular speed over t.
        double TurnAngle(const MeshMotion& motion)
        {
            // The clamp keeps rounding above 1 out of acos. The quaternion angle is half the
            // rotation angle: with start the identity and end 90 degrees about z, the dot is cos
            // 45 degrees, acos gives pi/4, and the turn is pi/2.
            const double cosine = std::min(1.0, Dot(Normalized(motion.start.rotation), NearEnd(motion)));
            return 2.0 * std::acos(cosine);
        }

        DoubleQuaternion Slerp(const MeshMotion& motion, const double t)
        {
            const DoubleQuaternion start = Normalized(motion.start.rotation);
            const DoubleQuaternion end = NearEnd(motion);
            const double cosine = std::min(1.0, Dot(start, end));
            const double angle = std::acos(cosine);
            double startWeight = 1.0 - t;
            double endWeight = t;
            // Nearly equal rotations: the chord is the arc.
            if (angle > 1e-6)
            {
                const double sine = std::sin(angle);
                // Example: angle pi/4 and t = 0.5 give both weights as sin(pi/8) / sin(pi/4),
                // about 0.541, which puts the mix at the arc's midpoint.
                startWeight = std::sin((1.0 - t) * angle) / sine;
                endWeight = std::sin(t * angle) / sine;
            }
            const DoubleQuaternion mixed{startWeight * start.w + endWeight * end.w,
                                         startWeight * start.x + endWeight * end.x,
                                         startWeight * start.y + endWeight * end.y,
                                         startWeight * start.z + endWeight * end.z};
            // Renormalising removes the shortening that the linear weights of the chord path
            // leave, along with rounding drift.
            const double norm = std::sqrt(Dot(mixed, mixed));
            return {mixed.w / norm, mixed.x / norm, mixed.y / norm, mixed.z / norm};
        }

        bool Finite(const MeshMotion& motion)
        {
            for (const MeshPose* pose : {&motion.start, &motion.end})
            {
                // Multiplying the sum by zero gives NaN when any element is NaN or infinite, since
                // infinity times zero is NaN, so one test covers all seven elements.
                const float sum = pose->position.x + pose->position.y + pose->position.z + pose->rotation.w +
                                  pose->rotation.x + pose->rotation.y + pose->rotation.z;
                if (!std::isfinite(sum * 0.0f) || pose->rotation.Norm() == 0.0f)
                {
                    return false;
                }
            }
            return std::isfinite((motion.scale.x + motion.scale.y + motion.scale.z) * 0.0f);
        }

        // The change of the shape's origin over the motion: its velocity
        // over t.
        Detail::DoubleVector3 OriginVelocity(const MeshMotion& motion)
        {
            return Detail::DoubleVector3(motion.end.position) - Detail::DoubleVector3(motion.start.position);
        }

        // How fast any point of the shape can move about its origin, in world
        // units per unit of t: the angular speed times the farthest vertex's
        // distance from the origin.
        double TurningSpeedBound(const MeshShape& shape, const MeshMotion& motion)
        {
            // The scale is read by applying Transformation::Scale to a unit diagonal, so the bound
            // uses the components as the placement applies them.
            const Vector3 scale = Transformation::Scale(motion.scale).MultVector(Vector3(1.0f, 1.0f, 1.0f));
            const double largestScale =
                std::max({std::fabs(static_cast<double>(scale.x)), std::fabs(static_cast<double>(scale.y)),
                          std::fabs(static_cast<double>(scale.z))});
            // Reach bounds any vertex's distance from the model origin. Scaled by the largest
            // component and swept through the turn angle, it bounds the arc any point travels over
            // t from 0 to 1.
            return TurnAngle(motion) * largestScale * shape.Reach();
        }
    }

    Transformation PlacementAt(const MeshMotion& motion, const float t)
    {
        const double along = t;
        const DoubleQuaternion q = Slerp(motion, along);
        const auto lerp = [along](const float from, const float to) {
            return static_cast<float>(from + along * (static_cast<double>(to) - from));
        };
        const Vector3 position(lerp(motion.start.position.x, motion.end.position.x),
                               lerp(motion.start.position.y, motion.end.position.y),
                               lerp(motion.start.position.z, motion.end.position.z));
        const auto f = [](const double value) { return static_cast<float>(value); };
        // The rotation matrix of the unit quaternion.
        const Transformation rotation(
            f(1.0 - 2.0 * (q.y * q.y + q.z * q.z)), f(2.0 * (q.x * q.y - q.w * q.z)), f(2.0 * (q.x * q.z + q.w * q.y)),
            0.0f, f(2.0 * (q.x * q.y + q.w * q.z)), f(1.0 - 2.0 * (q.x * q.x + q.z * q.z)),
            f(2.0 * (q.y * q.z - q.w * q.x)), 0.0f, f(2.0 * (q.x * q.z - q.w * q.y)),
            f(2.0 * (q.y * q.z + q.w * q.x)), f(1.0 - 2.0 * (q.x * q.x + q.y * q.y)), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        // Scale applies first along the model axes, then the rotation, then the translation.
        return Transformation::Translation(position) * rotation * Transformation::Scale(motion.scale);
    }

    TimeOfImpactResult TimeOfImpact(const MeshShape& shape, const MeshMotion& motion, const MeshShape& other,
                                    const MeshMotion& otherMotion, MeshDistanceContext& context,
                                    const TimeOfImpactOptions& options)
    {
        TimeOfImpactResult result;
        if (!Finite(motion) || !Finite(otherMotion))
        {
            return result;
        }
        const Detail::DoubleVector3 relativeVelocity = OriginVelocity(motion) - OriginVelocity(otherMotion);
        // A little over the exact bound: the placements round to float.
        const double approachBound = (std::sqrt(SquaredNorm(relativeVelocity)) + TurningSpeedBound(shape, motion) +
                                      TurningSpeedBound(other, otherMotion)) *
                                     (1.0 + 1e-6);
        // The touch tolerance of the distance query; reportDistance adds the caller's distance
        // tolerance to it, with a negative tolerance clamped to zero.
        const double touch = static_cast<double>(FLOAT_BASE_TOLERANCE);
        const double reportDistance = touch + std::max(0.0, static_cast<double>(options.distanceTolerance));
        // The floor of 1e-9 keeps t moving even when the time tolerance is zero or negative.
        const double smallestStep = std::max(static_cast<double>(options.timeTolerance), 1e-9);
        double t = 0.0;
        while (true)
        {
            // Beyond this distance nothing can touch before t = 1.
            MeshDistanceOptions distanceOptions;
            // approachBound times (1 - t) is the most the gap can close in the time left, so a
            // not-found result under this bound ends the search without contact.
            distanceOptions.upperBound = static_cast<float>(approachBound * (1.0 - t) + reportDistance);
            const MeshDistanceResult closest =
                MeshDistance(shape, PlacementAt(motion, static_cast<float>(t)), other,
                             PlacementAt(otherMotion, static_cast<float>(t)), context, distanceOptions);
            ++result.steps;
            if (!closest.found)
            {
                return result;
            }
            if (closest.touching || closest.distance <= reportDistance)
            {
                result.contact = true;
                result.time = static_cast<float>(t);
                result.closest = closest;
                return result;
            }
            if (t >= 1.0)
            {
                // t reaches 1 only through the clamp below, so the query at t = 1 was the last
                // chance for contact.
                return result;
            }
            // Nothing comes within the touch tolerance before this step's
            // end (Mirtich's conservative advancement).
            const double safeStep = (closest.distance - touch) / approachBound;
            // Example: distance 1.0001, touch 0.0001 and approachBound 2 give a safe step of 0.5;
            // from t = 0.6 that reaches past 1, so there is no contact.
            if (t + safeStep >= 1.0)
            {
                return result;
            }
            // A step shorter than the time tolerance is lengthened to it, which is why the first
            // touch may come up to that much before the reported time.
            t = std::min(1.0, t + std::max(safeStep, smallestStep));
        }
    }
}
