#include "Quarn/Collision/CollisionResponse.h"

#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <cmath>

namespace Quarn
{
    namespace
    {
        // Velocity of the body's material at lever arm r from its centre.
        Vector3 ContactVelocity(const MotionProperties& motion, const Vector3& leverArm)
        {
            const Vector3 linear = motion.direction * motion.speed;
            const bool spinCounts = FNotZero(motion.speed) && motion.rotationAxis != Vector3::ZeroVector();
            if (!spinCounts)
            {
                return linear;
            }
            return linear + (motion.rotationAxis * motion.angularSpeed).cross(leverArm);
        }

        // Inverse inertia of a solid sphere, 1 / (2/5 m R^2); the tensor is
        // this times the identity.
        float InverseInertia(const float mass, const float radius)
        {
            return 5.0f / ((mass + mass) * radius * radius);
        }

        // Stores velocity as a unit vector and a magnitude clamped into
        // [lowest, highest] with the tolerance as slack.
        void StoreClamped(const Vector3& velocity, const float lowest, const float highest, Vector3& unit,
                          float& magnitude)
        {
            const float tolerance = EffectiveTolerance<float>(DEFAULT_TOLERANCE);
            unit = velocity;
            magnitude = velocity.norm();
            if (magnitude > highest + tolerance)
            {
                magnitude = highest;
            }
            else if (magnitude < lowest - tolerance)
            {
                magnitude = lowest;
            }
            unit.normalize();
        }
    }

    void ResolveCollision(const float restitution, const Sphere& sphere1, const Sphere& sphere2,
                          const Vector3& contactPoint, const Vector3& contactNormal, MotionProperties& motion1,
                          MotionProperties& motion2)
    {
        const float mass1 = sphere1.Volume();
        const float mass2 = sphere2.Volume();
        // A body without volume has infinite inverse mass and inertia: the
        // impulse would be NaN.
        if (!(mass1 > 0.0f) || !(mass2 > 0.0f))
        {
            return;
        }
        const Vector3 leverArm1 = contactPoint - sphere1.center;
        const Vector3 leverArm2 = contactPoint - sphere2.center;
        const Vector3 velocity1 = motion1.direction * motion1.speed;
        const Vector3 velocity2 = motion2.direction * motion2.speed;
        const Vector3 angularVelocity1 = motion1.rotationAxis * motion1.angularSpeed;
        const Vector3 angularVelocity2 = motion2.rotationAxis * motion2.angularSpeed;
        const Vector3 contactVelocity1 = ContactVelocity(motion1, leverArm1);
        const Vector3 contactVelocity2 = ContactVelocity(motion2, leverArm2);

        // The classical rigid-body impulse j along n:
        // j = -(1 + e) v_rel . n / (1/m1 + 1/m2 + ((K1 (r1 x n)) x r1 + (K2 (r2 x n)) x r2) . n).
        const Vector3 angularResponse1 = InverseInertia(mass1, sphere1.radius) * leverArm1.cross(contactNormal);
        const Vector3 angularResponse2 = InverseInertia(mass2, sphere2.radius) * leverArm2.cross(contactNormal);
        const float denominator = (1.0f / mass1 + 1.0f / mass2) +
                                  (angularResponse1.cross(leverArm1) + angularResponse2.cross(leverArm2)).dot(contactNormal);
        const Vector3 relativeVelocity = contactVelocity2 - contactVelocity1;
        const float impulse = ((-(1.0f + restitution)) * relativeVelocity).dot(contactNormal) / denominator;
        const Vector3 impulseVector = impulse * contactNormal;

        const Vector3 newVelocity1 = velocity1 - impulseVector / mass1;
        const Vector3 newVelocity2 = velocity2 + impulseVector / mass2;
        const Vector3 newAngularVelocity1 = angularVelocity1 - impulse * angularResponse1;
        const Vector3 newAngularVelocity2 = angularVelocity2 + impulse * angularResponse2;
        // Finite spheres can still overflow here: below a radius of about
        // 1e-8 the inverse inertia is infinite although the volume is not
        // zero. The motions then stay as they were, as for a body without
        // volume.
        if (!std::isfinite(impulse) || !newVelocity1.isFinite() || !newVelocity2.isFinite() ||
            !newAngularVelocity1.isFinite() || !newAngularVelocity2.isFinite())
        {
            return;
        }

        const float slowest = std::min(motion2.speed, motion1.speed);
        const float fastest = std::max(motion2.speed, motion1.speed);
        const float slowestSpin = std::min(motion2.angularSpeed, motion1.angularSpeed);
        const float fastestSpin = std::max(motion2.angularSpeed, motion1.angularSpeed);

        StoreClamped(newVelocity1, slowest, fastest, motion1.direction, motion1.speed);
        StoreClamped(newVelocity2, slowest, fastest, motion2.direction, motion2.speed);
        StoreClamped(newAngularVelocity1, slowestSpin, fastestSpin, motion1.rotationAxis, motion1.angularSpeed);
        StoreClamped(newAngularVelocity2, slowestSpin, fastestSpin, motion2.rotationAxis, motion2.angularSpeed);
    }
}
