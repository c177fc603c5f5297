/*
 * Checks Transformation, the 4 by 4 float matrix. Its sixteen-argument constructor reads rows and
 * stores columns, it can be built and assigned from any Matrix<float>, and Identity is one shared
 * object. The translation, rotation, scale and projection factories are checked by transforming
 * points; MultVertex applies the translation and MultVector does not. In-place operations named
 * ...By multiply on the right, and Inverse...By multiply the inverse on the left. Near-zero scale
 * factors and rotation angles are treated as no change.
 */
#include "Quarn/Math/Transformation.h"

#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Quarn
{
    using Testing::ApproxEqual;

    namespace
    {
        // Clip coordinates divided by w, from the full 4 x 4 product.
        Vector3 Project(const Transformation& projection, const Vector3& point)
        {
            // The point is extended with w = 1, multiplied by the full matrix through the
            // std::vector product, then divided by the fourth component. This lets perspective
            // matrices be checked as well as affine ones.
            const std::vector<float> clip = projection * std::vector<float>{point.x, point.y, point.z, 1.0f};
            return Vector3(clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]);
        }
    }

    TEST(Transformation, RowByRowArgumentsAreStoredColumnMajor)
    {
        const Transformation m(1, 2, 3, 4,
                               5, 6, 7, 8,
                               9, 10, 11, 12,
                               13, 14, 15, 16);
        for (unsigned int row = 0; row < 4; ++row)
        {
            for (unsigned int column = 0; column < 4; ++column)
            {
                // Arguments are read row by row: row 1, column 2 holds 1 + 4 + 2 = 7, stored
                // column-major at index 1 + 4 * 2 = 9.
                const float written = static_cast<float>(1 + 4 * row + column);
                EXPECT_EQ(m(row, column), written);
                EXPECT_EQ(m.GetElements()[row + 4 * column], written);
            }
        }
    }

    TEST(Transformation, InitialisedFromAProduct)
    {
        const Transformation projection = Transformation::Scale(Vector3(2, 3, 4));
        const Transformation view = Transformation::Translation(Vector3(1, 2, 3));
        const Transformation projectionView = projection * view;
        // The right factor applies first: (1, 1, 1) is translated to (2, 3, 4), then scaled by (2,
        // 3, 4) to (4, 9, 16).
        EXPECT_TRUE(ApproxEqual(projectionView.MultVertex(Vector3(1, 1, 1)), Vector3(4, 9, 16), NO_TOLERANCE));

        // A 3 by 2 source is accepted and must compare equal to that matrix afterwards.
        const Transformation fromAnyMatrix(Matrix<float>(3, 2, {1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(ApproxEqual(fromAnyMatrix, Matrix<float>(3, 2, {1, 2, 3, 4, 5, 6}), NO_TOLERANCE));
    }

    TEST(Transformation, IdentityAndAssignmentFromAnyMatrix)
    {
        Matrix<float> identity(4, 4);
        identity.SetToIdentity();
        EXPECT_TRUE(ApproxEqual(Transformation(), identity, NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Transformation::Identity(), identity, NO_TOLERANCE));
        // Identity returns a reference to one shared object, with the same address on every call.
        EXPECT_EQ(&Transformation::Identity(), &Transformation::Identity());
        EXPECT_TRUE(ApproxEqual(Transformation::IdentityScale(), Vector3(1, 1, 1), NO_TOLERANCE));

        Transformation assigned;
        assigned = Matrix<float>(3, 2, {1, 2, 3, 4, 5, 6});
        EXPECT_TRUE(ApproxEqual(assigned, Matrix<float>(3, 2, {1, 2, 3, 4, 5, 6}), NO_TOLERANCE));

        Transformation composed;
        // Translations compose by adding offsets: (1, 2, 3) + (4, 5, 6) = (5, 7, 9).
        composed = Transformation::Translation(Vector3(1, 2, 3)) * Transformation::Translation(Vector3(4, 5, 6));
        EXPECT_TRUE(ApproxEqual(composed, Transformation::Translation(Vector3(5, 7, 9)), NO_TOLERANCE));
    }

    TEST(Transformation, TranslationMovesPointsAndLeavesDirections)
    {
        const Transformation translation = Transformation::Translation(Vector3(1, 2, 3));
        EXPECT_TRUE(ApproxEqual(translation.MultVertex(Vector3(0, 0, 0)), Vector3(1, 2, 3), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(translation.MultVertex(Vector3(-1, 1, 2)), Vector3(0, 3, 5), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(translation.MultVector(Vector3(0, 0, 0)), Vector3(0, 0, 0), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(translation.MultVector(Vector3(4, -5, 6)), Vector3(4, -5, 6), NO_TOLERANCE));
        // The offset sits in elements 12 to 14, the fourth column in column-major order.
        EXPECT_EQ(translation.GetElements()[12], 1.0f);
        EXPECT_EQ(translation.GetElements()[13], 2.0f);
        EXPECT_EQ(translation.GetElements()[14], 3.0f);
    }

    TEST(Transformation, RotationsTurnCounterClockwiseAboutTheirAxis)
    {
        const float quarterTurn = 0.5f * PI;
        struct Case
        {
            std::string name;
            Transformation rotation;
            Vector3 from;
            Vector3 to;
        };
        // Positive angles turn counter-clockwise as seen from the positive axis. A half turn about
        // y maps (x, y, z) to (-x, y, -z).
        const std::vector<Case> cases = {
            {"z takes x to y", Transformation::ZRotation(quarterTurn), Vector3::XAxis(), Vector3::YAxis()},
            {"x takes y to z", Transformation::XRotation(quarterTurn), Vector3::YAxis(), Vector3::ZAxis()},
            {"y takes z to x", Transformation::YRotation(quarterTurn), Vector3::ZAxis(), Vector3::XAxis()},
            {"z leaves z", Transformation::ZRotation(1.0f), Vector3::ZAxis(), Vector3::ZAxis()},
            {"negative angle turns back", Transformation::XRotation(-quarterTurn), Vector3::ZAxis(), Vector3::YAxis()},
            {"half turn", Transformation::YRotation(PI), Vector3(1, 2, 3), Vector3(-1, 2, -3)},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_TRUE(ApproxEqual(testCase.rotation.MultVector(testCase.from), testCase.to));
            // A rotation has no translation, so MultVertex and MultVector must agree.
            EXPECT_TRUE(ApproxEqual(testCase.rotation.MultVertex(testCase.from), testCase.to));
        }
    }

    TEST(Transformation, ScaleTreatsNearZeroComponentsAsOne)
    {
        // A zero factor is replaced by 1 rather than collapsing the axis. 0.00005 also counts as
        // zero, while 0.0002 and negative factors are kept.
        EXPECT_TRUE(ApproxEqual(Transformation::Scale(Vector3(2, 0, 3)),
                                Transformation(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Transformation::Scale(Vector3(0.00005f, 1, 1)), Transformation(), NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(Transformation::Scale(Vector3(-2, 0.0002f, 1)).MultVertex(Vector3(1, 1, 1)),
                                Vector3(-2, 0.0002f, 1), NO_TOLERANCE));
    }

    TEST(Transformation, InPlaceOperationsComposeInTheObjectsOwnFrame)
    {
        const Vector3 angles(0.3f, -0.7f, 1.1f);
        const Vector3 translation(1, -2, 3);
        // The zero y factor becomes 1, so ScaleBy is expected to match Scale(2, 1, 0.5) and
        // InverseScaleBy to use the reciprocals (0.5, 1, 2).
        const Vector3 scale(2, 0, 0.5f);
        const Transformation start = Transformation::XRotation(0.2f);

        struct Case
        {
            std::string name;
            std::function<void(Transformation&)> operation;
            Matrix<float> expected;
        };
        // RotateBy appends Y, X, Z on the right, so a point is turned about z first.
        // InverseRotateBy prepends Z^-1 X^-1 Y^-1 on the left, which is exactly the inverse of
        // that product. The last case shows the near-zero check applies to the input factor:
        // 1/20000 = 0.00005 and 1/-40000 = -0.000025 are kept even though they are within
        // tolerance of zero.
        const std::vector<Case> cases = {
            {"TranslateBy multiplies on the right", [&](Transformation& m) { m.TranslateBy(translation); },
             start * Transformation::Translation(translation)},
            {"RotateBy multiplies y, then x, then z on the right", [&](Transformation& m) { m.RotateBy(angles); },
             start * Transformation::YRotation(angles.y) * Transformation::XRotation(angles.x) *
                 Transformation::ZRotation(angles.z)},
            {"ScaleBy multiplies on the right", [&](Transformation& m) { m.ScaleBy(scale); },
             start * Transformation::Scale(Vector3(2, 1, 0.5f))},
            {"InverseTranslateBy multiplies on the left", [&](Transformation& m) { m.InverseTranslateBy(translation); },
             Transformation::Translation(-translation) * start},
            {"InverseRotateBy multiplies z, x, y inverses on the left", [&](Transformation& m) { m.InverseRotateBy(angles); },
             Transformation::ZRotation(-angles.z) * Transformation::XRotation(-angles.x) *
                 Transformation::YRotation(-angles.y) * start},
            {"InverseScaleBy uses reciprocals and keeps near-zero components at 1",
             [&](Transformation& m) { m.InverseScaleBy(scale); }, Transformation::Scale(Vector3(0.5f, 1, 2)) * start},
            {"InverseScaleBy keeps the reciprocal of a large factor although it is within tolerance of zero",
             [](Transformation& m) { m.InverseScaleBy(Vector3(20000, 1, -40000)); },
             Transformation(0.00005f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.000025f, 0, 0, 0, 0, 1) * start},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            // Each case starts from its own copy of start, so the cases do not affect one another.
            Transformation m = start;
            testCase.operation(m);
            EXPECT_TRUE(ApproxEqual(m, testCase.expected));
        }

        // The order matters: x first would give a different matrix.
        Transformation rotated;
        // From the identity, RotateBy yields Y * X * Z, which must differ from X * Y * Z for these
        // angles.
        rotated.RotateBy(angles);
        EXPECT_FALSE(ApproxEqual(rotated, Transformation::XRotation(angles.x) * Transformation::YRotation(angles.y) *
                                              Transformation::ZRotation(angles.z)));
    }

    TEST(Transformation, RotationsSkipAnglesWithinToleranceOfZero)
    {
        // A skipped factor leaves every element bit for bit; one applied
        // changes some, though by less than the tolerance, so the comparison
        // is exact.
        Transformation start;
        start = Transformation::XRotation(0.2f) * Transformation::YRotation(0.4f);
        struct Case
        {
            std::string name;
            std::function<void(Transformation&)> operation;
            bool skipped;
        };
        // The case names put the tolerance t at 0.0001, with both ends inclusive. Angles of
        // magnitude at most t are skipped, and 0.0002 is applied.
        const std::vector<Case> cases = {
            {"RotateBy, x within tolerance", [](Transformation& m) { m.RotateBy(Vector3(0.00005f, 0, 0)); }, true},
            {"RotateBy, y at exactly -t", [](Transformation& m) { m.RotateBy(Vector3(0, -0.0001f, 0)); }, true},
            {"RotateBy, z at exactly t", [](Transformation& m) { m.RotateBy(Vector3(0, 0, 0.0001f)); }, true},
            {"RotateBy, x beyond tolerance", [](Transformation& m) { m.RotateBy(Vector3(0.0002f, 0, 0)); }, false},
            {"InverseRotateBy, x at exactly t", [](Transformation& m) { m.InverseRotateBy(Vector3(0.0001f, 0, 0)); },
             true},
            {"InverseRotateBy, y within tolerance",
             [](Transformation& m) { m.InverseRotateBy(Vector3(0, 0.00005f, 0)); }, true},
            {"InverseRotateBy, z at exactly -t", [](Transformation& m) { m.InverseRotateBy(Vector3(0, 0, -0.0001f)); },
             true},
            {"InverseRotateBy, z beyond tolerance",
             [](Transformation& m) { m.InverseRotateBy(Vector3(0, 0, -0.0002f)); }, false},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            Transformation m = start;
            testCase.operation(m);
            // The result is converted to bool to compare with the expected flag. An exact match
            // means no factor was applied.
            EXPECT_EQ(static_cast<bool>(ApproxEqual(m, start, NO_TOLERANCE)), testCase.skipped);
        }
    }

    TEST(Transformation, TranslateThenRotateRotatesThePointFirst)
    {
        Transformation m;
        m.TranslateBy(Vector3(1, 0, 0));
        m.RotateBy(Vector3(0, 0, 0.5f * PI));
        // m is T * R, so (1, 0, 0) is first turned a quarter about z to (0, 1, 0), then moved by
        // (1, 0, 0) to (1, 1, 0).
        EXPECT_TRUE(ApproxEqual(m.MultVertex(Vector3(1, 0, 0)), Vector3(1, 1, 0)));
    }

    TEST(Transformation, PerspectiveMapsTheFrustumToTheClipCube)
    {
        const float fieldOfView = 30.0f;
        const float aspect = 1.5f;
        const float near = 0.01f;
        const float far = 100.0f;
        const Transformation projection = Transformation::Perspective(fieldOfView, aspect, near, far);
        // The reference tangent is computed in double from 30 degrees, since fieldOfView is given
        // in degrees.
        const double tangent = std::tan(30.0 * std::acos(-1.0) / 180.0);

        // The y scale is 1 / tan(30°), about 1.732; the x scale is further divided by the aspect
        // ratio.
        EXPECT_TRUE(ApproxEqual(projection(1, 1), static_cast<float>(1.0 / tangent)));
        EXPECT_TRUE(ApproxEqual(projection(0, 0), static_cast<float>(1.0 / (aspect * tangent))));
        // (3, 2) = -1 with (3, 3) = 0 puts -z into clip w, with no constant term.
        EXPECT_EQ(projection(3, 2), -1.0f);
        EXPECT_EQ(projection(3, 3), 0.0f);
        EXPECT_EQ(projection(0, 2), 0.0f);
        EXPECT_EQ(projection(1, 2), 0.0f);

        // The field of view reaches from the axis to the top plane.
        const float nearTop = static_cast<float>(near * tangent);
        const float farTop = static_cast<float>(far * tangent);
        // The point on the near top edge maps to y = 1 on the near face z = -1. The far
        // bottom-left corner, with x widened by the aspect, maps to (-1, -1, 1).
        EXPECT_TRUE(ApproxEqual(Project(projection, Vector3(0, nearTop, -near)), Vector3(0, 1, -1), 10.0f));
        EXPECT_TRUE(ApproxEqual(Project(projection, Vector3(-aspect * farTop, -farTop, -far)), Vector3(-1, -1, 1), 10.0f));

        const Transformation square = Transformation::Perspective(30.0f, 1.0f, 0.01f, 100.0f);
        // With aspect 1, both scales equal 1 / tan(30°) = sqrt(3), about 1.7320508.
        EXPECT_TRUE(ApproxEqual(square(0, 0), 1.7320508f));
        EXPECT_TRUE(ApproxEqual(square(1, 1), 1.7320508f));
    }

    TEST(Transformation, OrthographicMapsTheBoxToTheClipCube)
    {
        // Arguments are left, right, bottom, top, near and far. (-2, -1) at z = -0.5 maps to the
        // corner (-1, -1, -1), and (6, 3) at z = -10 maps to (1, 1, 1). The midpoint (2, 1, -5.25)
        // maps to the origin, since (-2 + 6) / 2 = 2, (-1 + 3) / 2 = 1 and (0.5 + 10) / 2 = 5.25.
        const Transformation projection = Transformation::Orthographic(-2, 6, -1, 3, 0.5f, 10);
        EXPECT_TRUE(ApproxEqual(Project(projection, Vector3(-2, -1, -0.5f)), Vector3(-1, -1, -1)));
        EXPECT_TRUE(ApproxEqual(Project(projection, Vector3(6, 3, -10)), Vector3(1, 1, 1)));
        EXPECT_TRUE(ApproxEqual(Project(projection, Vector3(2, 1, -5.25f)), Vector3(0, 0, 0)));
        EXPECT_EQ(projection(3, 3), 1.0f);
    }
}
