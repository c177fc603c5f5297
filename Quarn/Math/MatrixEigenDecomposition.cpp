#include "Quarn/Math/MatrixEigenDecomposition.h"

// The element types of Matrix, so that Matrix.h alone suffices to call these
// members.
namespace Quarn
{
    template float Matrix<float>::Determinant() const;
    template bool Matrix<float>::IsInvertible() const;
    template Polynomial<float> Matrix<float>::CharacteristicPolynomial() const;
    template float Matrix<float>::CharacteristicPolynomialCoefficientSubTerm(unsigned int, unsigned int,
                                                                             const std::vector<float>&);
    template bool Matrix<float>::SolveEigenvalues(std::vector<float>&) const;
    template bool Matrix<float>::SolveEigenvectors(std::vector<std::vector<float>>&) const;

    template double Matrix<double>::Determinant() const;
    template bool Matrix<double>::IsInvertible() const;
    template Polynomial<double> Matrix<double>::CharacteristicPolynomial() const;
    template double Matrix<double>::CharacteristicPolynomialCoefficientSubTerm(unsigned int, unsigned int,
                                                                               const std::vector<double>&);
    template bool Matrix<double>::SolveEigenvalues(std::vector<double>&) const;
    template bool Matrix<double>::SolveEigenvectors(std::vector<std::vector<double>>&) const;

    template long double Matrix<long double>::Determinant() const;
    template bool Matrix<long double>::IsInvertible() const;
    template Polynomial<long double> Matrix<long double>::CharacteristicPolynomial() const;
    template long double Matrix<long double>::CharacteristicPolynomialCoefficientSubTerm(
        unsigned int, unsigned int, const std::vector<long double>&);
    template bool Matrix<long double>::SolveEigenvalues(std::vector<long double>&) const;
    template bool Matrix<long double>::SolveEigenvectors(std::vector<std::vector<long double>>&) const;
}
