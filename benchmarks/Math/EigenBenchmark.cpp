// Determinant and eigen-decomposition of the 3 x 3 float covariance matrices
// that oriented boxes are fitted with. Each benchmark reports the heap
// allocations it makes per iteration.

#include "Quarn/Math/MatrixEigenDecomposition.h"

#include "benchmarks/CountingAllocations.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    using Quarn::Matrix;
    using Quarn::Benchmarks::RunCountingAllocations;

    /// A symmetric matrix with three distinct eigenvalues, like the
    /// covariance of a solid's vertices.
    Matrix<float> Covariance()
    {
        return Matrix<float>(3, 3, {3.1f, 0.4f, -0.3f, 0.4f, 2.2f, 0.8f, -0.3f, 0.8f, 0.9f});
    }

    void Determinant3x3(benchmark::State& state)
    {
        const Matrix<float> matrix = Covariance();
        RunCountingAllocations(state, [&] { benchmark::DoNotOptimize(matrix.Determinant()); });
    }
    BENCHMARK(Determinant3x3);

    void SolveEigenvectors3x3(benchmark::State& state)
    {
        const Matrix<float> matrix = Covariance();
        std::vector<std::vector<float>> eigenvectors;
        RunCountingAllocations(state, [&] {
            benchmark::DoNotOptimize(matrix.SolveEigenvectors(eigenvectors));
            benchmark::ClobberMemory();
        });
    }
    BENCHMARK(SolveEigenvectors3x3);
}

BENCHMARK_MAIN();
