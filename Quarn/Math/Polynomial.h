#pragma once

#include "Quarn/Math/Float.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace Quarn
{
    /// A polynomial of fixed degree over float, double or long double;
    /// coefficient i belongs to x^i. The leading coefficient may be zero: the
    /// closed-form solvers then fall back to the next lower degree. A value
    /// is zero when FIsZero holds for it with the base tolerance of T.
    template <typename T>
    class Polynomial
    {
        static_assert(std::is_floating_point_v<T>, "polynomials are over float, double or long double");

    public:
        /// @name Root types
        ///@{

        /// Roots in the precision of T: every root found, or the real ones
        /// only.
        using Complex = std::complex<T>;
        using ComplexRoots = std::vector<Complex>;
        using RealRoots = std::vector<T>;
        ///@}

        /// All degree + 1 coefficients 0.
        explicit Polynomial(unsigned int degree);

        /// @name Coefficients
        ///@{

        /// The coefficient of x^index, for index up to the degree (not
        /// checked).
        [[nodiscard]] T& operator[](const unsigned int index) { return coefficients[index]; }
        [[nodiscard]] const T& operator[](const unsigned int index) const { return coefficients[index]; }
        ///@}

        /// As constructed or forced, even when the leading coefficient is
        /// zero: the number of coefficients minus 1.
        [[nodiscard]] unsigned int GetDegree() const { return degree; }
        /// Keeps the coefficients up to newDegree (new ones 0); a zero
        /// leading coefficient then becomes 1.
        void ForceDegree(unsigned int newDegree);
        /// Every coefficient is zero within tolerance.
        [[nodiscard]] bool IsNull() const;

        /// Sum of coefficient i times z^i, the powers accumulated by repeated
        /// multiplication.
        [[nodiscard]] Complex ValueAt(const Complex& z) const;
        /// The same sum for a real x, in T arithmetic throughout.
        [[nodiscard]] T ValueAt(T x) const;
        /// The zero constant for a constant polynomial.
        [[nodiscard]] Polynomial Derivative() const;

        /// 1 and the two complex cube roots of unity, in the precision of T.
        [[nodiscard]] static const std::array<Complex, 3>& CubicRootsOfUnity();

        // The closed-form solvers replace roots by the 1 to 4 roots they find
        // and leave it untouched when they return false.

        /// False when the linear coefficient is zero.
        bool SolveLinear(ComplexRoots& roots) const;
        /// Falls back to SolveLinear for a zero quadratic coefficient.
        bool SolveQuadratic(ComplexRoots& roots) const;
        /// Cardano's general formula; falls back to SolveQuadratic.
        bool SolveCubic(ComplexRoots& roots) const;
        /// The general quartic formula, roots in the order base - S +- R+/2,
        /// base + S +- R-/2; falls back to SolveCubic.
        bool SolveQuartic(ComplexRoots& roots) const;
        /// The S term of the quartic formula for the depressed coefficient p
        /// and the cube root Q; false when every choice of S is zero.
        static bool SolveForSInQuarticFormula(T a, T p, T delta0, const Complex& Q, Complex& S);
        /// The closed form for degree 1 to 4; false for any other degree.
        bool Solve(ComplexRoots& roots) const;
        /// Appends the real roots (imaginary part zero within tolerance) to
        /// roots, keeping what it holds: closed forms up to degree 4, Newton's
        /// method above. True even when no root is real.
        bool Solve(RealRoots& roots) const;
        /// Appends the real roots reached by Newton's method from start
        /// points beside the real roots of the derivative. A root of even
        /// multiplicity is found only when an iteration reaches it; roots
        /// found twice are not merged.
        bool SolveWithNewtonsMethod(RealRoots& roots) const;

    private:
        unsigned int degree;
        std::vector<T> coefficients;
    };

    namespace Detail
    {
        // The float instance takes its square roots in float but its cube
        // roots in double; the long double instance takes the square roots of
        // the discriminants in double. These two helpers hold those rules.
        template <typename T>
        [[nodiscard]] T DiscriminantSquareRoot(const T value)
        {
            if constexpr (std::is_same_v<T, long double>)
            {
                return static_cast<long double>(std::sqrt(static_cast<double>(value)));
            }
            else
            {
                return std::sqrt(value);
            }
        }

        /// The real cube root of a real positive value, otherwise the
        /// principal complex cube root (modulus^(1/3), argument / 3).
        template <typename T>
        [[nodiscard]] std::complex<T> CubeRoot(const std::complex<T>& cube, const bool isReal)
        {
            using Working = std::conditional_t<std::is_same_v<T, float>, double, T>;
            if (cube == std::complex<T>(T(0), T(0)))
            {
                return cube;
            }
            if (isReal && cube.real() > T(0))
            {
                return std::complex<T>(static_cast<T>(std::pow(static_cast<Working>(cube.real()), Working(1) / Working(3))),
                                       T(0));
            }
            const std::complex<Working> widened(cube.real(), cube.imag());
            const std::complex<Working> root = std::exp(std::log(widened) / Working(3));
            return std::complex<T>(static_cast<T>(root.real()), static_cast<T>(root.imag()));
        }

        template <typename T>
        [[nodiscard]] bool IsZero(const std::complex<T>& z)
        {
            return FIsZero(z.real()) && FIsZero(z.imag());
        }
    }

    template <typename T>
    Polynomial<T>::Polynomial(const unsigned int degree)
        : degree(degree), coefficients(static_cast<std::size_t>(degree) + 1, T(0))
    {
    }

    template <typename T>
    void Polynomial<T>::ForceDegree(const unsigned int newDegree)
    {
        coefficients.resize(static_cast<std::size_t>(newDegree) + 1, T(0));
        if (FIsZero(coefficients[newDegree]))
        {
            coefficients[newDegree] = T(1);
        }
        degree = newDegree;
    }

    template <typename T>
    bool Polynomial<T>::IsNull() const
    {
        return std::all_of(coefficients.begin(), coefficients.end(), [](const T c) { return FIsZero(c); });
    }

    template <typename T>
    typename Polynomial<T>::Complex Polynomial<T>::ValueAt(const Complex& z) const
    {
        Complex value(T(0), T(0));
        Complex power(T(1), T(0));
        for (unsigned int i = 0; i <= degree; ++i)
        {
            value += coefficients[i] * power;
            power *= z;
        }
        return value;
    }

    template <typename T>
    T Polynomial<T>::ValueAt(const T x) const
    {
        // For a real argument the complex powers stay real and equal these.
        T value = T(0);
        T power = T(1);
        for (unsigned int i = 0; i <= degree; ++i)
        {
            value += coefficients[i] * power;
            power *= x;
        }
        return value;
    }

    template <typename T>
    Polynomial<T> Polynomial<T>::Derivative() const
    {
        if (degree == 0)
        {
            return Polynomial(0);
        }
        Polynomial derivative(degree - 1);
        for (unsigned int i = 0; i < degree; ++i)
        {
            derivative[i] = static_cast<T>(i + 1) * coefficients[i + 1];
        }
        return derivative;
    }

    template <typename T>
    const std::array<std::complex<T>, 3>& Polynomial<T>::CubicRootsOfUnity()
    {
        static const T halfRootThree = std::sqrt(T(3)) / T(2);
        static const std::array<Complex, 3> roots = {Complex(T(1), T(0)), Complex(T(-0.5), halfRootThree),
                                                     Complex(T(-0.5), -halfRootThree)};
        return roots;
    }

    template <typename T>
    bool Polynomial<T>::SolveLinear(ComplexRoots& roots) const
    {
        if (FIsZero(coefficients[1]))
        {
            return false;
        }
        roots.assign(1, Complex(-coefficients[0] / coefficients[1], T(0)));
        return true;
    }

    template <typename T>
    bool Polynomial<T>::SolveQuadratic(ComplexRoots& roots) const
    {
        const T c0 = coefficients[0];
        const T c1 = coefficients[1];
        const T c2 = coefficients[2];
        if (FIsZero(c2))
        {
            return SolveLinear(roots);
        }
        const T discriminant = c1 * c1 - T(4) * c2 * c0;
        const T root = Detail::DiscriminantSquareRoot(std::abs(discriminant));
        const T twiceLeading = T(2) * c2;
        if (discriminant < T(0))
        {
            roots.assign({Complex(-c1 / twiceLeading, root / twiceLeading),
                          Complex(-c1 / twiceLeading, -root / twiceLeading)});
        }
        else
        {
            roots.assign({Complex((root - c1) / twiceLeading, T(0)), Complex((-c1 - root) / twiceLeading, T(0))});
        }
        return true;
    }

    template <typename T>
    bool Polynomial<T>::SolveCubic(ComplexRoots& roots) const
    {
        const T a = coefficients[3];
        const T b = coefficients[2];
        const T c = coefficients[1];
        const T d = coefficients[0];
        if (FIsZero(a))
        {
            return SolveQuadratic(roots);
        }

        const T delta0 = b * b - T(3) * a * c;
        const T delta1 = T(2) * b * b * b - T(9) * a * b * c + T(27) * a * a * d;
        const T discriminant = delta1 * delta1 - T(4) * delta0 * delta0 * delta0;
        const T root = Detail::DiscriminantSquareRoot(std::abs(discriminant));
        const bool isReal = discriminant >= T(0);
        Complex cube = isReal ? Complex((delta1 + root) / T(2), T(0)) : Complex(delta1 / T(2), root / T(2));
        // C^3 = (delta1 + root) / 2 vanishes when delta0 = 0 and delta1 < 0
        // (x^3 - 1, say); the other sign of the square root then gives the
        // non-zero C that Cardano's formula needs.
        if (isReal && cube.real() == T(0))
        {
            cube = Complex((delta1 - root) / T(2), T(0));
        }
        const T scale = T(-1) / (T(3) * a);
        if (cube == Complex(T(0), T(0)))
        {
            // delta0 = delta1 = 0: a triple root, where the formula would
            // divide 0 by 0.
            roots.assign(3, Complex(b * scale, T(0)));
            return true;
        }

        const Complex C = Detail::CubeRoot(cube, isReal);
        const std::array<Complex, 3>& unity = CubicRootsOfUnity();
        roots.resize(3);
        for (std::size_t k = 0; k < 3; ++k)
        {
            const Complex u = unity[k] * C;
            roots[k] = (b + u + delta0 / u) * scale;
        }
        return true;
    }

    template <typename T>
    bool Polynomial<T>::SolveQuartic(ComplexRoots& roots) const
    {
        const T a = coefficients[4];
        const T b = coefficients[3];
        const T c = coefficients[2];
        const T d = coefficients[1];
        const T e = coefficients[0];
        if (FIsZero(a))
        {
            return SolveCubic(roots);
        }

        const T delta0 = c * c - T(3) * b * d + T(12) * a * e;
        const T delta1 = T(2) * c * c * c - T(9) * b * c * d + T(27) * b * b * e + T(27) * a * d * d -
                         T(72) * a * c * e;
        const T discriminant = delta1 * delta1 - T(4) * delta0 * delta0 * delta0;
        const T h = std::abs(discriminant / T(-27));

        Complex cube(T(0), T(0));
        bool isReal = true;
        if (FNotZero(h) && FIsZero(delta0))
        {
            cube = Complex(delta1, T(0));
        }
        else if (FNotZero(delta0))
        {
            const T root = Detail::DiscriminantSquareRoot(std::abs(discriminant));
            isReal = discriminant >= T(0);
            cube = isReal ? Complex((delta1 + root) / T(2), T(0)) : Complex(delta1 / T(2), root / T(2));
        }
        const Complex Q = Detail::CubeRoot(cube, isReal);

        const T p = (T(8) * a * c - T(3) * b * b) / (T(8) * a * a);
        Complex S;
        if (!SolveForSInQuarticFormula(a, p, delta0, Q, S))
        {
            return false;
        }

        const T q = (b * b * b - T(4) * a * b * c + T(8) * a * a * d) / (T(8) * a * a * a);
        const Complex W = T(-4) * S * S - T(2) * p;
        const Complex rootPlus = std::sqrt(W + q / S);
        const Complex rootMinus = std::sqrt(W - q / S);
        const Complex base(-b / (T(4) * a), T(0));
        roots.assign({base - S + rootPlus / T(2), base - S - rootPlus / T(2), base + S + rootMinus / T(2),
                      base + S - rootMinus / T(2)});
        return true;
    }

    template <typename T>
    bool Polynomial<T>::SolveForSInQuarticFormula(const T a, const T p, const T delta0, const Complex& Q, Complex& S)
    {
        const T k = T(-2) * p / T(3);
        if (Q == Complex(T(0), T(0)))
        {
            const T half = std::sqrt(std::abs(k)) / T(2);
            S = k >= T(0) ? Complex(half, T(0)) : Complex(T(0), half);
            return !Detail::IsZero(S);
        }
        for (const Complex& unity : CubicRootsOfUnity())
        {
            const Complex u = Q * unity;
            const Complex candidate = std::sqrt(k + (u + delta0 / u) / (T(3) * a)) / T(2);
            if (!Detail::IsZero(candidate))
            {
                S = candidate;
                return true;
            }
        }
        return false;
    }

    template <typename T>
    bool Polynomial<T>::Solve(ComplexRoots& roots) const
    {
        switch (degree)
        {
        case 1:
            return SolveLinear(roots);
        case 2:
            return SolveQuadratic(roots);
        case 3:
            return SolveCubic(roots);
        case 4:
            return SolveQuartic(roots);
        default:
            return false;
        }
    }

    template <typename T>
    bool Polynomial<T>::Solve(RealRoots& roots) const
    {
        if (degree > 4)
        {
            return SolveWithNewtonsMethod(roots);
        }
        ComplexRoots complexRoots;
        if (!Solve(complexRoots))
        {
            return false;
        }
        roots.reserve(roots.size() + complexRoots.size());
        for (const Complex& root : complexRoots)
        {
            if (FIsZero(root.imag()))
            {
                roots.push_back(root.real());
            }
        }
        return true;
    }

    template <typename T>
    bool Polynomial<T>::SolveWithNewtonsMethod(RealRoots& roots) const
    {
        const Polynomial derivative = Derivative();
        RealRoots criticalPoints;
        if (!derivative.Solve(criticalPoints))
        {
            return false;
        }

        // Every real root lies left of the first critical point, right of the
        // last, or between two critical points where the polynomial changes
        // sign; one start point for each such interval.
        const T offset = T(3) * static_cast<T>(FLOAT_BASE_TOLERANCE);
        RealRoots startPoints;
        if (criticalPoints.empty())
        {
            startPoints.push_back(T(0));
        }
        else
        {
            std::sort(criticalPoints.begin(), criticalPoints.end());
            startPoints.push_back(criticalPoints.front() - offset);
            for (std::size_t i = 1; i < criticalPoints.size(); ++i)
            {
                const T previousValue = ValueAt(criticalPoints[i - 1]);
                const T value = ValueAt(criticalPoints[i]);
                if ((previousValue < T(0) && value > T(0)) || (previousValue > T(0) && value < T(0)))
                {
                    startPoints.push_back((criticalPoints[i - 1] + criticalPoints[i]) * T(0.5));
                }
            }
            startPoints.push_back(criticalPoints.back() + offset);
        }

        const unsigned int maximumIterations = 100000;
        const float acceptanceFactor = 100.0f;
        roots.reserve(roots.size() + degree);
        for (T x : startPoints)
        {
            T value = ValueAt(x);
            for (unsigned int iteration = 0; iteration < maximumIterations; ++iteration)
            {
                const T slope = derivative.ValueAt(x);
                if (FIsZero(slope))
                {
                    break;
                }
                x -= value / slope;
                value = ValueAt(x);
                if (FIsZero(value))
                {
                    break;
                }
            }
            if (FIsZero(value, acceptanceFactor))
            {
                roots.push_back(x);
            }
        }
        return true;
    }
}
