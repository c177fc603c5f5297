#pragma once

#include "Quarn/Math/Vector3.h"

namespace Quarn
{
    class Sphere;

    /// How a body moves: velocity direction x speed, angular velocity
    /// rotationAxis x angularSpeed (radians per second).
    struct MotionProperties
    {
        /// Unit length, or zero for a body at rest, after ResolveCollision.
        Vector3 direction;
        /// Length units per second along direction.
        float speed = 0.0f;
        /// Unit length, or zero for no spin, after ResolveCollision.
        Vector3 rotationAxis;
        /// Radians per second about rotationAxis, by the right-hand rule.
        float angularSpeed = 0.0f;
    };

    /// Applies one impulse along contactNormal (unit length, either sign)
    /// at contactPoint to two bodies approximated by their bounding spheres
    /// (world space; mass = sphere volume, inertia of a solid sphere).
    /// restitution 1 is elastic. Directions and axes may be unnormalised on
    /// entry; the products with the speeds count. Afterwards every speed is
    /// clamped into the range of the two incoming speeds and every angular
    /// speed into that of the incoming angular speeds, each with 0.0001
    /// slack. A body's spin adds to its contact velocity only while its
    /// linear speed exceeds 0.0001. Whenever the impulse or the velocities it
    /// gives are not finite (a sphere without volume, a radius so small that
    /// the inverse inertia overflows), both motions are left unchanged.
    void ResolveCollision(float restitution, const Sphere& sphere1, const Sphere& sphere2, const Vector3& contactPoint,
                          const Vector3& contactNormal, MotionProperties& motion1, MotionProperties& motion2);
}
