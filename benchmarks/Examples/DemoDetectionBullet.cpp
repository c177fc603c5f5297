// Bullet doing the demo step's detection on the recorded poses: a collision
// world of one GImpact mesh shape per solid (its scale baked in, margin
// zero) over a sweep and prune broad phase (Bullet's fastest at the demo's
// 100 objects); each frame sets every pose, runs the discrete collision
// detection and counts the pairs whose manifolds hold contacts.

#include "DemoStepWorkload.h"
#include "benchmarks/Collision/BulletShapes.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::Benchmarks;

    // Pairs with at least one contact point; a pair may hold several
    // manifolds.
    std::size_t TouchingPairs(btDispatcher& dispatcher, std::vector<std::pair<const void*, const void*>>& pairs)
    {
        pairs.clear();
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
        {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            if (manifold->getNumContacts() > 0)
            {
                pairs.emplace_back(std::min<const void*>(manifold->getBody0(), manifold->getBody1()),
                                   std::max<const void*>(manifold->getBody0(), manifold->getBody1()));
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return static_cast<std::size_t>(std::unique(pairs.begin(), pairs.end()) - pairs.begin());
    }

    void DemoStep(benchmark::State& state)
    {
        const DemoRecording& recording = RecordedDemo();
        if (!RecordingMatchesTheDemo(recording))
        {
            state.SkipWithError("the rigid placements differ from the demo's");
            return;
        }
        std::vector<std::vector<btTransform>> poses;
        for (const std::vector<RigidPlacement>& placements : recording.placements)
        {
            std::vector<btTransform>& step = poses.emplace_back();
            for (const RigidPlacement& placement : placements)
            {
                step.push_back(ToBullet(placement));
            }
        }
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btGImpactCollisionAlgorithm::registerAlgorithm(&dispatcher);
        // The solids' centres stay within the walls (130) up to one frame's
        // motion; their surfaces reach at most 15 times the largest shape's
        // bounding radius, which is under 1.
        const btScalar reach = 150.0f;
        btAxisSweep3 broadphase(btVector3(-reach, -reach, -reach), btVector3(reach, reach, reach), 128, nullptr,
                                true);
        btCollisionWorld world(&dispatcher, &broadphase, &configuration);
        std::vector<std::unique_ptr<GImpactMesh>> solids;
        for (const DemoSolid& solid : recording.solids)
        {
            solids.push_back(std::make_unique<GImpactMesh>(solid.triangles, solid.scale, poses[0][solids.size()]));
            world.addCollisionObject(&solids.back()->object);
        }
        std::vector<std::pair<const void*, const void*>> pairs;
        std::size_t contacts = 0;
        std::size_t step = 0;
        for (auto _ : state)
        {
            for (std::size_t i = 0; i < solids.size(); ++i)
            {
                solids[i]->object.setWorldTransform(poses[step][i]);
            }
            world.performDiscreteCollisionDetection();
            contacts += TouchingPairs(dispatcher, pairs);
            ++step;
        }
        for (const std::unique_ptr<GImpactMesh>& solid : solids)
        {
            world.removeCollisionObject(&solid->object);
        }
        ReportContacts(state, contacts);
    }

    const bool registered = [] {
        RegisterDemoStepBenchmark("Bullet", DemoStep);
        return true;
    }();
}
