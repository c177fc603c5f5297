// The time of impact of rob swept through env, both real meshes of FCL's
// test resources, against a dense sampling of its path. Skipped when the
// meshes' folder is missing.

#include "Quarn/Collision/TimeOfImpact.h"

#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Math/Float.h"
#include "tests/Support/MeshFiles.h"
#include "tests/Support/SeededPlacements.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    namespace
    {
        using TriangleList = std::vector<Triangle<Vector3>>;
    }

    TEST(TimeOfImpactRealMeshes, RobSweptThroughEnvFirstTouchesAtTheTimeOfImpact)
    {
        const std::optional<std::string> directory = Testing::RealMeshDirectory();
        if (!directory)
        {
            GTEST_SKIP() << Testing::MissingRealMeshesMessage();
        }
        const TriangleList env = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/env.obj"));
        const TriangleList rob = Testing::TrianglesOf(Testing::ReadObjFile(*directory + "/rob.obj"));
        // Both ends of every sweep are drawn inside env's bounds, so rob's path runs through the
        // environment and most sweeps meet it.
        const Testing::Bounds box = Testing::BoundsOf(env);
        const MeshShape envShape(env);
        const MeshShape robShape(rob);
        // env is checked below at Transformation(), which matches this default motion that never
        // moves.
        const MeshMotion still;
        // A fixed seed makes the sweeps repeatable. The seed and the sweep number go into each
        // failure trace.
        const std::uint32_t seed = 4242;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> signedUnit(-1.0f, 1.0f);
        MeshDistanceContext context;
        MeshQueryContext queryContext;
        std::size_t contacts = 0;
        const int sweeps = 6;
        for (int sweep = 0; sweep < sweeps; ++sweep)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", sweep " + std::to_string(sweep));
            MeshMotion motion;
            motion.start.position = Testing::PointIn(engine, box);
            motion.end.position = Testing::PointIn(engine, box);
            // The end rotation turns about a random axis by an angle in (-2, 2). The start keeps
            // the default rotation.
            motion.end.rotation = Quaternion(Testing::DrawVector3(engine, signedUnit), 2.0f * signedUnit(engine));
            const TimeOfImpactResult result = TimeOfImpact(robShape, motion, envShape, still, context);
            // Contacts after the start: the ones with a path to sample.
            contacts += result.contact && result.time > 0.0f ? 1 : 0;
            // The last time that must be clear: the reported time less the time tolerance, or the
            // whole frame when there is no contact.
            const float clearUntil = result.contact ? result.time - TimeOfImpactOptions().timeTolerance : 1.0f;
            // A sweep that starts touching has no earlier time to sample.
            const int samples = clearUntil > 0.0f ? 200 : 0;
            for (int sample = 0; sample < samples; ++sample)
            {
                // t runs from 0 up to 199/200 of clearUntil and never reaches clearUntil itself.
                const float t = clearUntil * static_cast<float>(sample) / static_cast<float>(samples);
                EXPECT_FALSE(MeshesTouch(robShape, PlacementAt(motion, t), envShape, Transformation(), queryContext))
                    << "touching at t = " << t;
            }
            if (result.contact)
            {
                // At the reported time the meshes must be within the distance tolerance plus float
                // slack.
                EXPECT_LE(result.closest.distance, FLOAT_BASE_TOLERANCE + TimeOfImpactOptions().distanceTolerance);
            }
        }
        // At least one sweep must hit after its start, otherwise the sampling above checked
        // nothing.
        EXPECT_GT(contacts, 0u);
    }
}
