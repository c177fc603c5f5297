#pragma once

#include <array>
#include <cmath>

namespace Quarn::Detail
{
    /// A symmetric 3 x 3 matrix in double precision, row by row.
    using Symmetric3 = std::array<std::array<double, 3>, 3>;

    /// Eigenvalues and unit eigenvectors of a symmetric 3 x 3 matrix, in no
    /// particular order: eigenvalue i belongs to column i of vectors.
    struct SymmetricEigenSystem
    {
        std::array<double, 3> values{};
        /// Orthonormal to double precision: the accumulated rotation.
        Symmetric3 vectors{};
    };

    /// Cyclic Jacobi rotations (Golub and Van Loan, section 8.5): each
    /// rotation zeroes one off-diagonal pair, and the sweeps stop once the
    /// off-diagonal part is negligible beside the diagonal. Unlike the
    /// characteristic polynomial of Matrix::SolveEigenvectors, it returns
    /// three orthonormal vectors for repeated eigenvalues too.
    [[nodiscard]] inline SymmetricEigenSystem JacobiEigenSystem(Symmetric3 a)
    {
        SymmetricEigenSystem system;
        Symmetric3& v = system.vectors;
        v = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
        for (int sweep = 0; sweep < 50; ++sweep)
        {
            const double offDiagonal = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
            const double diagonal = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
            if (offDiagonal <= 1e-30 * diagonal || offDiagonal == 0.0)
            {
                break;
            }
            for (int p = 0; p < 2; ++p)
            {
                for (int q = p + 1; q < 3; ++q)
                {
                    if (a[p][q] == 0.0)
                    {
                        continue;
                    }
                    const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                    const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                    const double c = 1.0 / std::sqrt(t * t + 1.0);
                    const double s = t * c;
                    for (int k = 0; k < 3; ++k)
                    {
                        const double akp = a[k][p];
                        const double akq = a[k][q];
                        a[k][p] = c * akp - s * akq;
                        a[k][q] = s * akp + c * akq;
                    }
                    for (int k = 0; k < 3; ++k)
                    {
                        const double apk = a[p][k];
                        const double aqk = a[q][k];
                        a[p][k] = c * apk - s * aqk;
                        a[q][k] = s * apk + c * aqk;
                    }
                    for (int k = 0; k < 3; ++k)
                    {
                        const double vkp = v[k][p];
                        const double vkq = v[k][q];
                        v[k][p] = c * vkp - s * vkq;
                        v[k][q] = s * vkp + c * vkq;
                    }
                }
            }
        }
        system.values = {a[0][0], a[1][1], a[2][2]};
        return system;
    }
}
