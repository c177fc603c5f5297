/*
 * Builds a seeded world of moving solids, steps it the way the demo does, and records its poses
 * for the scaling detection benchmarks. The constructor draws each solid's shape, scale, motion
 * and position from one engine and adds every solid to the collision manager in a single batch.
 * Step bumps the frame counter, moves and re-registers each solid, then lets the manager find and
 * transmit collisions, which Solid::ResolveCollision answers pair by pair. Record steps a fresh
 * world and keeps both forms of every pose per frame. CachedScalingRecording keeps one recording
 * per run so every library times the same poses.
 */
#include "benchmarks/Collision/ScaledWorld.h"

#include "Quarn/Geometry/Sphere.h"

#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/SeededVectors.h"

#include <cmath>
#include <map>
#include <random>

namespace Quarn::Benchmarks
{
    // A solid that keeps a reference to its world for the shared query context, the frame counter
    // and the response count, plus the shape index and scale that Record copies out.
    class ScaledWorld::Solid final : public Quarn::Solid
    {
    public:
        // Solids with the same shape index share one MeshShape and one model-space bounding
        // sphere; the per-solid scale reaches them only through the pose.
        Solid(ScaledWorld& world, const std::size_t shapeIndex, const float scale)
            : Quarn::Solid(world.shapes[shapeIndex],
                           Sphere(world.spheres[shapeIndex].first, world.spheres[shapeIndex].second))
            , world(world)
            , shapeIndex(shapeIndex)
            , scale(scale)
        {
        }

        void ResolveCollision(Collidable& other) override
        {
            // The static_cast relies on the constructor adding nothing but ScaledWorld::Solid
            // objects to the manager.
            Solid& solid = static_cast<Solid&>(other);
            // Both sides are checked because a later contact with a third solid overwrites only
            // one partner. If A met B at frame 10 and B met C at frame 20, B no longer points at
            // A, yet A still points at B, so an A-B contact at frame 25 is still skipped.
            if (CoolingDownWith(solid) || solid.CoolingDownWith(*this))
            {
                return;
            }
            Triangle<Vector3> mine;
            Triangle<Vector3> theirs;
            // Overlapping broad-phase boxes with no touching triangles get no response and start
            // no cool-down.
            if (!FindFirstContact(solid, world.context, mine, theirs))
            {
                return;
            }
            // As the demo answers a contact: at the centroid of the two
            // triangles, along the normal of this solid's triangle, between
            // the bounding spheres.
            Quarn::ResolveCollision(1.0f, BoundingSphere(), solid.BoundingSphere(),
                                    Triangle<Vector3>::ComputeCentroid(mine, theirs), mine.Normal().normVector(),
                                    GetMotion(), solid.GetMotion());
            // Both solids record the same partner and frame, so CoolingDownWith from either side
            // sees the contact.
            lastPartner = &solid;
            solid.lastPartner = this;
            lastCollisionFrame = world.frame;
            solid.lastCollisionFrame = world.frame;
            ++world.responses;
        }

        ScaledWorld& world;
        std::size_t shapeIndex;
        float scale;

    private:
        [[nodiscard]] bool CoolingDownWith(const Solid& other) const
        {
            // world.frame only grows, so the unsigned difference never wraps. After a contact at
            // frame 100, frames 101 to 129 give differences below 30 and are skipped; frame 130
            // may respond again. A null lastPartner never matches.
            return lastPartner == &other && world.frame - lastCollisionFrame < COOL_DOWN_FRAMES;
        }

        const Solid* lastPartner = nullptr;
        std::uint64_t lastCollisionFrame = 0;
    };

    // The half edge grows with the cube root of count, which keeps the volume per solid constant:
    // 100 solids give 130, and 1000 give about 130 x 2.154, or roughly 280.
    ScaledWorld::ScaledWorld(const std::size_t count, const std::uint32_t seed)
        : halfEdge(130.0f * std::cbrt(static_cast<float>(count) / 100.0f))
    {
        for (const Testing::NamedSolid& solid : Testing::DemoSolids())
        {
            shapeTriangles.push_back(solid.triangles);
            shapes.push_back(std::make_shared<const MeshShape>(solid.triangles));
            spheres.push_back(BoundingSphereOf(solid.triangles));
        }
        // Solid i draws, in order, its scale, direction, speed, spin axis, angular speed and
        // position. Reordering these draws changes every recorded pose for the same seed.
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> speedOf(10.0f, 20.0f);
        std::uniform_real_distribution<float> angularSpeedOf(1.0f, 3.0f);
        std::uniform_real_distribution<float> scaleOf(5.0f, 15.0f);
        // As the demo starts its solids within 125 of the centre in its box
        // of half edge 130.
        std::uniform_real_distribution<float> positionOf(-halfEdge * 125.0f / 130.0f, halfEdge * 125.0f / 130.0f);
        manager.StartAddRemoveBatch();
        for (std::size_t i = 0; i < count; ++i)
        {
            const float scale = scaleOf(engine);
            // i % shapes.size() cycles through the demo shapes in order, so every shape gets an
            // equal share when count is a multiple of their number.
            solids.push_back(std::make_unique<Solid>(*this, i % shapes.size(), scale));
            Solid& solid = *solids.back();
            MotionProperties& motion = solid.GetMotion();
            motion.direction = Testing::DrawVector3(engine, unit).normVector();
            motion.speed = speedOf(engine);
            motion.rotationAxis = Testing::DrawVector3(engine, unit);
            motion.angularSpeed = angularSpeedOf(engine);
            solid.GetPose().Scale(Vector3(scale, scale, scale));
            solid.GetPose().Translate(Testing::DrawVector3(engine, positionOf));
            // The broad-phase box has to follow the scale and translation before manager.Add, so
            // the first sweep sees the solid where it is.
            solid.UpdateBroadCollisionExtent();
            manager.Add(&solid);
        }
        manager.FinishAddRemoveBatch();
    }

    ScaledWorld::~ScaledWorld() = default;

    void ScaledWorld::MoveSolids()
    {
        const auto seconds = static_cast<float>(FRAME_TIME);
        for (const std::unique_ptr<Solid>& solid : solids)
        {
            MotionProperties& motion = solid->GetMotion();
            // The centre is predicted one frame ahead, and any axis that would reach a wall is
            // reversed before Tick moves the solid. With half edge 130, x at 129.9 and speed 20
            // along +x, the prediction is 129.9 + 20/60, about 130.23, so x turns back.
            const Vector3 predictedCentre = solid->GetPose().Position() + (motion.speed * motion.direction) * seconds;
            for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
            {
                if (std::fabs(predictedCentre[axis]) >= halfEdge)
                {
                    motion.direction[axis] = -motion.direction[axis];
                }
            }
            solid->Tick(FRAME_TIME);
            // Each solid's box is refreshed and handed to the manager before UpdateCollisions runs
            // on the new poses.
            solid->UpdateBroadCollisionExtent();
            manager.Update(solid.get());
        }
    }

    void ScaledWorld::Step()
    {
        // The frame is advanced first, so contacts resolved in this step are stamped with this
        // step's number.
        ++frame;
        MoveSolids();
        manager.UpdateCollisions();
        manager.TransmitCollisions();
    }

    RecordedSolids ScaledWorld::Record(const std::size_t count, const std::uint32_t seed, const std::size_t frames)
    {
        // The world exists only inside Record; the recording keeps copies of its shapes, shape
        // indices, scales and poses.
        ScaledWorld world(count, seed);
        RecordedSolids recording;
        recording.shapes = world.shapeTriangles;
        float largestRadius = 0.0f;
        for (const std::unique_ptr<Solid>& solid : world.solids)
        {
            recording.shapeOf.push_back(solid->shapeIndex);
            recording.scaleOf.push_back(solid->scale);
            // Each solid's reach is its model-space sphere radius times its scale, and the largest
            // of these pads the bound below.
            largestRadius = std::fmax(largestRadius, world.spheres[solid->shapeIndex].second * solid->scale);
        }
        // A centre stays within one frame's motion of the walls.
        recording.reach = world.halfEdge + 20.0f * static_cast<float>(FRAME_TIME) + largestRadius;
        recording.placements.reserve(frames);
        recording.rigid.reserve(frames);
        for (std::size_t step = 0; step < frames; ++step)
        {
            world.Step();
            // Poses are captured after each step, so row 0 holds the poses after the first move,
            // not the starting ones.
            std::vector<Transformation>& placements = recording.placements.emplace_back();
            std::vector<RigidPlacement>& rigid = recording.rigid.emplace_back();
            placements.reserve(count);
            rigid.reserve(count);
            for (const std::unique_ptr<Solid>& solid : world.solids)
            {
                placements.push_back(solid->GetPose().CurrentModelTransformation());
                rigid.push_back(ToRigid(solid->GetPose()));
            }
        }
        // CheckPlacements sets problem on any mismatch, and AddDetectionTiming then skips every
        // timing on this recording.
        CheckPlacements(recording);
        return recording;
    }

    std::uint64_t ScaledWorld::Responses() const
    {
        return responses;
    }

    std::vector<Vector3> ScaledWorld::Translations() const
    {
        std::vector<Vector3> translations;
        translations.reserve(solids.size());
        for (const std::unique_ptr<Solid>& solid : solids)
        {
            translations.push_back(solid->GetPose().CurrentTranslation());
        }
        return translations;
    }

    const RecordedSolids& CachedScalingRecording(const ScalingRun& run)
    {
        // The map is keyed by solid count alone, so each distinct count in SCALING_RUNS gets its
        // own recording, built on the first call with that count.
        static std::map<std::size_t, RecordedSolids> recordings;
        auto found = recordings.find(run.solids);
        if (found == recordings.end())
        {
            found = recordings.emplace(run.solids, ScaledWorld::Record(run.solids, SCALING_SEED, run.frames)).first;
        }
        return found->second;
    }

    void RegisterScalingDetection(const std::string& library, const DetectionTiming& timing)
    {
        for (const ScalingRun& run : SCALING_RUNS)
        {
            // The lambda captures run by value and only calls CachedScalingRecording when a
            // benchmark executes, so a recording is built only for a run that is actually timed.
            AddDetectionTiming(
                "Scaling", std::to_string(run.solids), library, run.frames,
                [run]() -> const RecordedSolids& { return CachedScalingRecording(run); }, timing);
        }
    }
}
