// Per-frame transformation work. Every benchmark reports the heap
// allocations it makes per iteration (counted by a replaced global operator
// new), which stays 0 for 4 x 4 matrices because they keep their elements
// inline.

#include "Quarn/Math/Matrix.h"
#include "Quarn/Math/Moveable.h"
#include "Quarn/Math/Transformation.h"

#include "benchmarks/CountingAllocations.h"

#include <benchmark/benchmark.h>

namespace
{
    using Quarn::Matrix;
    using Quarn::Moveable;
    using Quarn::Transformation;
    using Quarn::Vector3;
    using Quarn::Benchmarks::RunCountingAllocations;

    void TransformationProduct(benchmark::State& state)
    {
        const Transformation rotation = Transformation::YRotation(0.7f);
        const Transformation translation = Transformation::Translation(Vector3(1, 2, 3));
        Transformation result;
        RunCountingAllocations(state, [&] {
            result = rotation * translation;
            benchmark::DoNotOptimize(result);
        });
    }
    BENCHMARK(TransformationProduct);

    void TransformationMultMatrix(benchmark::State& state)
    {
        const Transformation rotation = Transformation::ZRotation(0.001f);
        Transformation result;
        RunCountingAllocations(state, [&] {
            result.MultMatrix(rotation);
            benchmark::DoNotOptimize(result);
        });
    }
    BENCHMARK(TransformationMultMatrix);

    void MoveableTranslateAndRotate(benchmark::State& state)
    {
        Moveable moveable;
        RunCountingAllocations(state, [&] {
            moveable.Translate(Vector3(0.01f, 0, 0));
            moveable.Rotate(Vector3(0, 0.01f, 0));
            benchmark::DoNotOptimize(moveable.CurrentModelTransformation());
        });
    }
    BENCHMARK(MoveableTranslateAndRotate);

    // For comparison: larger matrices keep their elements on the heap.
    void FiveByFiveProduct(benchmark::State& state)
    {
        Matrix<float> a(5, 5);
        a.SetToIdentity();
        const Matrix<float> b = a;
        RunCountingAllocations(state, [&] {
            a = a * b;
            benchmark::DoNotOptimize(a);
        });
    }
    BENCHMARK(FiveByFiveProduct);
}

BENCHMARK_MAIN();
