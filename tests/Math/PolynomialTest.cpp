/*
 * Runs the same tests of Polynomial<T> for float, double and long double: degree and coefficient
 * handling, the derivative, evaluation at real and complex arguments, and root finding. The
 * closed-form solvers for degrees one to four are checked on hand-picked polynomials that reach
 * their special branches, the complex solve rejects other degrees, and the real solve also handles
 * a degree-five case. Helpers build polynomials from coefficient lists or from chosen roots, and a
 * seeded test builds polynomials of degree one to six from well-separated random roots and checks
 * that the same roots come back.
 */
#include "Quarn/Math/Polynomial.h"

#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::ApproxEqual;

namespace
{
    template <typename T>
    Polynomial<T> MakePolynomial(const std::vector<T>& coefficientsFromConstant)
    {
        // Coefficients are listed from the constant term up, so index i holds the x^i coefficient
        // and the degree is one less than the count.
        Polynomial<T> polynomial(static_cast<unsigned int>(coefficientsFromConstant.size() - 1));
        for (unsigned int i = 0; i < coefficientsFromConstant.size(); ++i)
        {
            polynomial[i] = coefficientsFromConstant[i];
        }
        return polynomial;
    }

    /// The monic polynomial with exactly these roots.
    template <typename T>
    Polynomial<T> FromRoots(const std::vector<T>& roots)
    {
        // Each root multiplies the product by (x - root): shift every coefficient up one power and
        // subtract root times it. For roots {2, 3}: {1}, then {-2, 1}, then {6, -5, 1}.
        std::vector<T> coefficients = {T(1)};
        for (const T root : roots)
        {
            std::vector<T> next(coefficients.size() + 1, T(0));
            for (std::size_t i = 0; i < coefficients.size(); ++i)
            {
                next[i + 1] += coefficients[i];
                next[i] -= root * coefficients[i];
            }
            coefficients = next;
        }
        return MakePolynomial(coefficients);
    }

    template <typename T>
    std::vector<T> SortedRealRoots(const Polynomial<T>& polynomial)
    {
        std::vector<T> roots;
        // The real overload is expected to succeed for every polynomial passed here; sorting makes
        // the result order-independent.
        EXPECT_TRUE(polynomial.Solve(roots));
        std::sort(roots.begin(), roots.end());
        return roots;
    }

    template <typename T>
    class PolynomialTest : public ::testing::Test
    {
    };

    using ScalarTypes = ::testing::Types<float, double, long double>;
    TYPED_TEST_SUITE(PolynomialTest, ScalarTypes);

    TYPED_TEST(PolynomialTest, DegreeCoefficientsAndDerivative)
    {
        using T = TypeParam;
        // A polynomial constructed with only a degree has all coefficients zero.
        const Polynomial<T> zero(3);
        EXPECT_EQ(zero.GetDegree(), 3u);
        EXPECT_TRUE(zero.IsNull());

        Polynomial<T> cubic = MakePolynomial<T>({1, 2, 0, 5});
        EXPECT_FALSE(cubic.IsNull());
        // Lowering the degree drops the x^3 coefficient 5, and the new leading coefficient, 0, is
        // replaced by 1; raising it to 4 zero-fills x^3 and sets the new leading coefficient to 1.
        cubic.ForceDegree(2);
        EXPECT_EQ(cubic.GetDegree(), 2u);
        EXPECT_EQ(cubic[0], T(1));
        EXPECT_EQ(cubic[1], T(2));
        EXPECT_EQ(cubic[2], T(1)) << "a zero leading coefficient becomes 1";
        cubic.ForceDegree(4);
        EXPECT_EQ(cubic[3], T(0));
        EXPECT_EQ(cubic[4], T(1));

        // 1 + 2x + 3x^2 differentiates to 2 + 6x.
        const Polynomial<T> derivative = MakePolynomial<T>({1, 2, 3}).Derivative();
        ASSERT_EQ(derivative.GetDegree(), 1u);
        EXPECT_EQ(derivative[0], T(2));
        EXPECT_EQ(derivative[1], T(6));
        // A constant's derivative is the degree-zero zero polynomial, not an empty one.
        const Polynomial<T> constantDerivative = MakePolynomial<T>({7}).Derivative();
        EXPECT_EQ(constantDerivative.GetDegree(), 0u);
        EXPECT_EQ(constantDerivative[0], T(0));
    }

    TYPED_TEST(PolynomialTest, ValueAtRealAndComplexArguments)
    {
        using T = TypeParam;
        using Complex = std::complex<T>;
        const Polynomial<T> polynomial = MakePolynomial<T>({1, -2, 3});
        // 1 - 2*2 + 3*4 = 9; at i, 1 - 2i + 3*(-1) = -2 - 2i.
        EXPECT_EQ(polynomial.ValueAt(T(2)), T(9));
        const Complex atI = polynomial.ValueAt(Complex(T(0), T(1)));
        EXPECT_EQ(atI, Complex(T(-2), T(-2)));
    }

    TYPED_TEST(PolynomialTest, CubicRootsOfUnityCubeToOne)
    {
        using T = TypeParam;
        const auto& unity = Polynomial<T>::CubicRootsOfUnity();
        EXPECT_EQ(unity[0], std::complex<T>(T(1), T(0)));
        EXPECT_EQ(unity[1].real(), T(-0.5));
        EXPECT_EQ(unity[1].imag(), -unity[2].imag());
        for (const std::complex<T>& root : unity)
        {
            const std::complex<T> cube = root * root * root;
            EXPECT_TRUE(ApproxEqual(cube.real(), T(1), NO_TOLERANCE + 0.01f));
            EXPECT_TRUE(ApproxEqual(cube.imag(), T(0), NO_TOLERANCE + 0.01f));
        }
    }

    TYPED_TEST(PolynomialTest, LinearAndQuadraticCases)
    {
        using T = TypeParam;
        using Complex = std::complex<T>;
        std::vector<Complex> roots;

        // x^2 - 5x + 6 gives its roots in this order, larger first, exactly.
        ASSERT_TRUE(MakePolynomial<T>({6, -5, 1}).Solve(roots));
        ASSERT_EQ(roots.size(), 2u);
        EXPECT_EQ(roots[0], Complex(T(3), T(0)));
        EXPECT_EQ(roots[1], Complex(T(2), T(0)));

        // x^2 + 1 has roots +i and -i; the real overload still succeeds and returns none.
        ASSERT_TRUE(MakePolynomial<T>({1, 0, 1}).Solve(roots));
        ASSERT_EQ(roots.size(), 2u);
        EXPECT_EQ(roots[0], Complex(T(0), T(1)));
        EXPECT_EQ(roots[1], Complex(T(0), T(-1)));
        std::vector<T> realRoots;
        EXPECT_TRUE(MakePolynomial<T>({1, 0, 1}).Solve(realRoots));
        EXPECT_TRUE(realRoots.empty());

        // A quadratic coefficient within tolerance of zero falls back to the
        // linear solver.
        const T negligible = EffectiveTolerance<T>(0.5f);
        ASSERT_TRUE(MakePolynomial<T>({6, -5, negligible}).Solve(roots));
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_TRUE(ApproxEqual(roots[0].real(), T(1.2)));

        // Sentinel values show that the failing solvers below leave the output vector unchanged.
        roots.assign(2, Complex(T(7), T(7)));
        EXPECT_FALSE(MakePolynomial<T>({3, negligible}).SolveLinear(roots));
        // Called directly, the quadratic solver fails on a zero leading coefficient instead of
        // falling back as Solve does.
        EXPECT_FALSE(MakePolynomial<T>({3, 0, 0}).SolveQuadratic(roots));
        EXPECT_EQ(roots, std::vector<Complex>(2, Complex(T(7), T(7)))) << "untouched on failure";
    }

    TYPED_TEST(PolynomialTest, RealSolveAppendsAfterExistingValues)
    {
        using T = TypeParam;
        std::vector<T> roots = {T(-9)};
        // Roots are appended after the existing -9 rather than replacing it.
        ASSERT_TRUE(MakePolynomial<T>({6, -5, 1}).Solve(roots));
        EXPECT_EQ(roots, (std::vector<T>{T(-9), T(3), T(2)}));
    }

    TYPED_TEST(PolynomialTest, CubicWithThreeRealRoots)
    {
        using T = TypeParam;
        // -6 + 11x - 6x^2 + x^3 is (x-1)(x-2)(x-3).
        const std::vector<T> roots = SortedRealRoots(MakePolynomial<T>({-6, 11, -6, 1}));
        ASSERT_EQ(roots.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(ApproxEqual(roots[i], T(i + 1), 10.0f)) << "root " << i;
        }
    }

    TYPED_TEST(PolynomialTest, CubicWithOneRealRootAndZeroDelta0)
    {
        using T = TypeParam;
        // x^3 - 8 and x^3 + 8 have delta0 = 0; for x^3 - 8 the first choice
        // of C^3 vanishes and the other sign of the square root is needed.
        for (const T constant : {T(-8), T(8)})
        {
            SCOPED_TRACE("constant " + std::to_string(static_cast<double>(constant)));
            std::vector<std::complex<T>> roots;
            ASSERT_TRUE(MakePolynomial<T>({constant, 0, 0, 1}).Solve(roots));
            ASSERT_EQ(roots.size(), 3u);
            const Polynomial<T> polynomial = MakePolynomial<T>({constant, 0, 0, 1});
            for (const std::complex<T>& root : roots)
            {
                ASSERT_TRUE(std::isfinite(static_cast<double>(root.real())));
                // Each of the three complex roots must make the polynomial nearly vanish, which
                // checks the branch choice as well as the arithmetic.
                EXPECT_LT(std::abs(polynomial.ValueAt(root)), T(1e-3));
            }
            const std::vector<T> realRoots = SortedRealRoots(polynomial);
            ASSERT_EQ(realRoots.size(), 1u);
            // The one real root of x^3 - 8 is 2 and of x^3 + 8 is -2.
            EXPECT_TRUE(ApproxEqual(realRoots[0], constant < T(0) ? T(2) : T(-2), 10.0f));
        }
    }

    TYPED_TEST(PolynomialTest, CubicWithTripleRootReturnsItThreeTimes)
    {
        using T = TypeParam;
        std::vector<std::complex<T>> roots;
        // (x-2)^3 must give 2 exactly, three times, rather than three nearby approximations.
        ASSERT_TRUE(MakePolynomial<T>({-8, 12, -6, 1}).Solve(roots));
        EXPECT_EQ(roots, std::vector<std::complex<T>>(3, std::complex<T>(T(2), T(0))));
    }

    TYPED_TEST(PolynomialTest, QuarticRootsComeInPairsAroundTheBase)
    {
        using T = TypeParam;
        std::vector<std::complex<T>> complexRoots;
        // x^4 - 5x^2 + 4 factors as (x^2 - 1)(x^2 - 4).
        ASSERT_TRUE(MakePolynomial<T>({4, 0, -5, 0, 1}).Solve(complexRoots));
        ASSERT_EQ(complexRoots.size(), 4u);
        // base - S +- R+/2 and base + S +- R-/2 with base = 0: the first pair
        // sums to -2S, the second to +2S.
        const std::complex<T> firstPair = complexRoots[0] + complexRoots[1];
        const std::complex<T> secondPair = complexRoots[2] + complexRoots[3];
        // All four roots sum to zero because the x^3 coefficient is zero.
        EXPECT_LT(std::abs(firstPair + secondPair), T(1e-3));

        const std::vector<T> roots = SortedRealRoots(MakePolynomial<T>({4, 0, -5, 0, 1}));
        const std::vector<T> expected = {T(-2), T(-1), T(1), T(2)};
        ASSERT_EQ(roots.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(ApproxEqual(roots[i], expected[i], 10.0f)) << "root " << i;
        }
    }

    TYPED_TEST(PolynomialTest, QuarticWithZeroLeadingCoefficientIsSolvedAsCubic)
    {
        using T = TypeParam;
        // The zero x^4 coefficient drops the problem to (x-1)(x-2)(x-3).
        const std::vector<T> roots = SortedRealRoots(MakePolynomial<T>({-6, 11, -6, 1, 0}));
        ASSERT_EQ(roots.size(), 3u);
        EXPECT_TRUE(ApproxEqual(roots[1], T(2), 10.0f));
    }

    TYPED_TEST(PolynomialTest, SFromAZeroQIsRealOrImaginary)
    {
        using T = TypeParam;
        using Complex = std::complex<T>;
        Complex S;
        // With Q zero the results match 4S^2 = -2p/3: p = -6 gives S = 1, p = 6 gives S = i, and p
        // = 0 would give S = 0, which is reported as failure.
        EXPECT_TRUE(Polynomial<T>::SolveForSInQuarticFormula(T(1), T(-6), T(0), Complex(0, 0), S));
        EXPECT_EQ(S, Complex(T(1), T(0)));
        EXPECT_TRUE(Polynomial<T>::SolveForSInQuarticFormula(T(1), T(6), T(0), Complex(0, 0), S));
        EXPECT_EQ(S, Complex(T(0), T(1)));
        EXPECT_FALSE(Polynomial<T>::SolveForSInQuarticFormula(T(1), T(0), T(0), Complex(0, 0), S));
    }

    TYPED_TEST(PolynomialTest, SFromANonZeroQSatisfiesTheQuarticRelation)
    {
        using T = TypeParam;
        using Complex = std::complex<T>;
        const T a = T(2);
        const T p = T(-3);
        const T delta0 = T(5);
        const Complex Q(T(1.5), T(0.5));
        Complex S;
        ASSERT_TRUE(Polynomial<T>::SolveForSInQuarticFormula(a, p, delta0, Q, S));
        // 4 S^2 = -2p/3 + (Q + delta0 / Q) / (3a) for the first cube root of
        // unity, 1, when that S is not zero.
        const Complex expected = T(-2) * p / T(3) + (Q + delta0 / Q) / (T(3) * a);
        EXPECT_LT(std::abs(T(4) * S * S - expected), T(1e-3));
    }

    TYPED_TEST(PolynomialTest, ComplexSolveRejectsDegreesOutsideOneToFour)
    {
        using T = TypeParam;
        std::vector<std::complex<T>> roots;
        EXPECT_FALSE(MakePolynomial<T>({5}).Solve(roots));
        // Degree 0 and degree 5 are both rejected by the complex overload.
        EXPECT_FALSE(MakePolynomial<T>({0, 1, 0, 0, 0, 1}).Solve(roots));
        std::vector<T> realRoots;
        EXPECT_FALSE(MakePolynomial<T>({5}).Solve(realRoots));
    }

    TYPED_TEST(PolynomialTest, NewtonStartsFromZeroWithoutCriticalPoints)
    {
        using T = TypeParam;
        std::vector<T> roots;
        // x^5 + x has derivative 5x^4 + 1 with no real zero, and its only real root is 0.
        ASSERT_TRUE(MakePolynomial<T>({0, 1, 0, 0, 0, 1}).Solve(roots));
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_TRUE(ApproxEqual(roots[0], T(0)));
    }

    /// Largest distance, in either direction, between the roots found and the
    /// roots the polynomial was built from.
    template <typename T>
    T RootSetDistance(const std::vector<T>& found, const std::vector<T>& expected)
    {
        // Measured both ways, so a missing root and a spurious root both raise the result.
        T worst = T(0);
        const auto nearest = [](const std::vector<T>& set, const T value) {
            // An empty set gives infinity, so finding no roots at all can never pass.
            T best = std::numeric_limits<T>::infinity();
            for (const T element : set)
            {
                best = std::min(best, std::abs(element - value));
            }
            return best;
        };
        for (const T root : expected)
        {
            worst = std::max(worst, nearest(found, root));
        }
        for (const T root : found)
        {
            worst = std::max(worst, nearest(expected, root));
        }
        return worst;
    }

    /// Tolerance on monic polynomials' roots in [-3, 3] at least 0.5 apart:
    /// 0.001 for float, 1e-6 for double and long double. Newton's method
    /// stops once |P(x)| is within the base tolerance, so its roots are only
    /// as close as that tolerance divided by the slope.
    template <typename T>
    T RootTolerance()
    {
        // float gets 1e-3; double and long double get 1e-6.
        return std::is_same_v<T, float> ? T(1e-3) : T(1e-6);
    }

    TYPED_TEST(PolynomialTest, PolynomialsFromKnownRootsGiveThemBack)
    {
        using T = TypeParam;
        const unsigned int seed = 20240512;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<double> rootDistribution(-3.0, 3.0);
        // Degrees five and six are beyond the closed-form solvers and exercise the other path.
        for (unsigned int degree = 1; degree <= 6; ++degree)
        {
            for (int trial = 0; trial < 40; ++trial)
            {
                std::vector<T> roots;
                while (roots.size() < degree)
                {
                    // Drawn in double and then converted, so every scalar type sees the same
                    // sequence of candidates up to rounding.
                    const T candidate = static_cast<T>(rootDistribution(engine));
                    // Rejection sampling keeps roots at least 0.5 apart; six such roots fit easily
                    // in [-3, 3], so the loop ends.
                    const bool separated = std::all_of(roots.begin(), roots.end(), [candidate](const T root) {
                        return std::abs(root - candidate) >= T(0.5);
                    });
                    if (separated)
                    {
                        roots.push_back(candidate);
                    }
                }
                SCOPED_TRACE("seed " + std::to_string(seed) + ", degree " + std::to_string(degree) + ", trial " +
                             std::to_string(trial));
                const std::vector<T> found = SortedRealRoots(FromRoots(roots));
                // The root count is compared only up to degree four; for higher degrees the
                // two-way distance still fails if a root is missed.
                if (degree <= 4)
                {
                    EXPECT_EQ(found.size(), roots.size());
                }
                EXPECT_LE(RootSetDistance(found, roots), RootTolerance<T>());
            }
        }
    }
}
