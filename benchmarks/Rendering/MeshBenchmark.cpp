/*
 * Times two mesh operations: building a unit sphere at several subdivision levels, and
 * re-uploading an existing sphere's vertex data to the GPU. The upload benchmark first opens a
 * small window and makes its OpenGL context current, since buffers can only be created with a
 * context, and deletes them after the timed loop.
 */
#include "Quarn/Rendering/Mesh.h"
#include "Quarn/Rendering/MeshUtility.h"
#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace Quarn
{
    namespace
    {
        void MakeSphere(benchmark::State& state)
        {
            // The subdivision level comes from the Arg values registered below: 2, 5 and 7.
            const auto subdivisions = static_cast<unsigned>(state.range(0));
            for (auto _ : state)
            {
                Mesh sphere = MeshUtility::MakeSphere(1.0f, subdivisions);
                benchmark::DoNotOptimize(sphere.faces.data());
            }
        }
        BENCHMARK(MakeSphere)->Arg(2)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

        // Needs a display: run under xvfb-run.
        void UpdateGPUVertexData(benchmark::State& state)
        {
            WindowContext context;
            Window window(context, 64, 64, "Quarn Benchmark", false, nullptr);
            window.MakeContextCurrent();
            Mesh sphere = MeshUtility::MakeSphere(1.0f, 7);
            sphere.AssignNormals();
            sphere.CreateGPUVertexData();
            for (auto _ : state)
            {
                sphere.UpdateGPUVertexData();
                // glFinish blocks until the upload has completed, so each iteration times the GPU
                // work rather than just queuing the command.
                glFinish();
            }
            sphere.DeleteGPUVertexData();
        }
        BENCHMARK(UpdateGPUVertexData)->Unit(benchmark::kMillisecond);
    }
}

BENCHMARK_MAIN();
