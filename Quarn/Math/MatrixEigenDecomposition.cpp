#include "Quarn/Math/MatrixEigenDecomposition.h"

// Every member for the element types of Matrix, so that Matrix.h alone
// suffices to call the determinant and eigen-decomposition members.
namespace Quarn
{
    template class Matrix<float>;
    template class Matrix<double>;
    template class Matrix<long double>;
}
