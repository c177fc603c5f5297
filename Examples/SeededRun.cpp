/*
 * Drives a CollisionWorld from a seed with a clock of its own and sums a run up in two numbers.
 * SimulatedRun hands the world a lambda that reads its member now, which Step moves on by one
 * frame before stepping the world. HashOf folds each solid's position, rotation elements and
 * motion into a StateHash, and TotalResponses adds up the solids' response counts.
 */
#include "Examples/SeededRun.h"

#include <cstring>

namespace Quarn::Examples
{
    namespace
    {
        class StateHash
        {
        public:
            void Add(const float value)
            {
                std::uint32_t bits = 0;
                // Copying the bits rather than converting the value makes 0.0 and -0.0, or two
                // NaNs with different payloads, hash apart.
                std::memcpy(&bits, &value, sizeof bits);
                for (int byte = 0; byte < 4; ++byte)
                {
                    // One FNV-1a round per byte, lowest byte first: xor the byte in, then
                    // multiply, wrapping modulo 2^64.
                    hash = (hash ^ ((bits >> (8 * byte)) & 0xFFU)) * 1099511628211ULL;
                }
            }

            void Add(const Vector3& v)
            {
                Add(v.x);
                Add(v.y);
                Add(v.z);
            }

            [[nodiscard]] std::uint64_t Value() const { return hash; }

        private:
            std::uint64_t hash = 14695981039346656037ULL;
        };
    }

    // The lambda captures this, so the world reads now as Step moves it; copying is deleted
    // because a copy's world would still read the first run's clock.
    SimulatedRun::SimulatedRun(const std::uint32_t seed, const std::size_t numberOfSolids, const float boxHalfSize)
        : world(seed, [this] { return now; }, numberOfSolids, boxHalfSize)
    {
    }

    void SimulatedRun::Step()
    {
        now += FRAME_DURATION;
        world.Step(FRAME_TIME);
    }

    std::uint64_t HashOf(const CollisionWorld& world)
    {
        StateHash hash;
        for (const CollidableMesh& solid : world.GetSolids())
        {
            hash.Add(solid.Position());
            for (const float element : solid.CurrentRotation().GetElements())
            {
                hash.Add(element);
            }
            const MotionProperties& motion = solid.GetMotion();
            hash.Add(motion.direction);
            hash.Add(motion.speed);
            hash.Add(motion.rotationAxis);
            hash.Add(motion.angularSpeed);
        }
        return hash.Value();
    }

    std::uint64_t TotalResponses(const CollisionWorld& world)
    {
        std::uint64_t participations = 0;
        for (const CollidableMesh& solid : world.GetSolids())
        {
            participations += solid.GetResponseCount();
        }
        // Both solids of a pair count each response, so the sum is halved: three responses give
        // six participations and a result of 3.
        return participations / 2;
    }
}
