// The work that overhead_benchmark.py times through the Python module, in
// C++: collide on two unit cubes (12 triangles each, touching and apart) and
// one broad-phase frame over 1000 boxes. The difference per call is what
// the module adds.
#include "Quarn/Collision/BoxCollisionManager.h"
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

using namespace Quarn;

namespace
{
    MeshShape UnitCube()
    {
        const std::vector<Vector3> vertices{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0),
                                            Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(1, 1, 1), Vector3(0, 1, 1)};
        const std::vector<std::array<std::uint32_t, 3>> faces{{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                                              {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6},
                                                              {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
        return MeshShape(vertices, faces);
    }

    void Collide(benchmark::State& state)
    {
        const MeshShape cube = UnitCube();
        const Transformation placement = Transformation::Translation(Vector3(state.range(0) == 1 ? 0.5f : 1.5f, 0, 0));
        MeshQueryContext context;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(MeshesTouch(cube, Transformation::Identity(), cube, placement, context));
        }
    }
    BENCHMARK(Collide)->ArgName("touching")->Arg(1)->Arg(0);

    // Boxes of sides 1 to 4 with lower corners in a cube of side 100, as the
    // Python side draws them: every box moved, the pairs found and handed on.
    void BroadPhaseFrame(benchmark::State& state)
    {
        const std::size_t count = 1000;
        std::mt19937 engine(7);
        std::uniform_real_distribution<float> corner(0.0f, 100.0f);
        std::uniform_real_distribution<float> side(1.0f, 4.0f);
        std::vector<float> bounds;
        for (std::size_t index = 0; index < count; ++index)
        {
            const float x = corner(engine);
            const float y = corner(engine);
            const float z = corner(engine);
            const float size = side(engine);
            bounds.insert(bounds.end(), {x, y, z, x + size, y + size, z + size});
        }
        BoxCollisionManager manager;
        std::size_t pairs = 0;
        for (auto _ : state)
        {
            manager.SetBoxes(bounds.data(), count);
            pairs = manager.FindPairs().size();
            benchmark::DoNotOptimize(pairs);
        }
        state.counters["pairs"] = static_cast<double>(pairs);
    }
    BENCHMARK(BroadPhaseFrame);
}

BENCHMARK_MAIN();
