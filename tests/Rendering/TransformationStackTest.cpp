/*
 * Unit-tests TransformationStack without a GL context. The class keeps three independent stacks,
 * one each for ModelView, Projection and Texture. The current mode selects which stack Load, Push,
 * Pop, Translate, Scale and LoadIdentity act on, while StackSize and TopTransformation take the
 * mode explicitly. The tests check the starting state, the isolation between stacks, that Clear
 * resets every stack while keeping the mode, and what Pop does on a stack with one entry or none.
 */
#include "Quarn/Rendering/TransformationStack.h"

#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"
#include "tests/Support/Approx.h"

#include <gtest/gtest.h>

namespace Quarn
{
    namespace
    {
        using Mode = TransformationStack::TransformationMode;
        using Testing::ApproxEqual;

        constexpr Mode AllModes[] = {TransformationStack::ModelView, TransformationStack::Projection,
                                     TransformationStack::Texture};

        // Two fixed transformations, a translation and a Z rotation, that differ from identity and
        // from each other, so a wrong top entry shows up.
        const Transformation A = Transformation::Translation(Vector3(1.0f, 2.0f, 3.0f));
        const Transformation B = Transformation::ZRotation(0.5f);

        // Every stack holds exactly one entry equal to identity. The comparison is exact, with
        // NO_TOLERANCE.
        void ExpectFreshStacks(const TransformationStack& stack)
        {
            for (const Mode mode : AllModes)
            {
                SCOPED_TRACE(static_cast<int>(mode));
                EXPECT_EQ(stack.StackSize(mode), 1U);
                EXPECT_TRUE(ApproxEqual<float>(stack.TopTransformation(mode), Transformation::Identity(), NO_TOLERANCE));
            }
        }

        TEST(TransformationStack, StartsWithOneIdentityOnEachStackInModelViewMode)
        {
            const TransformationStack stack;
            EXPECT_EQ(stack.GetTransformationMode(), TransformationStack::ModelView);
            ExpectFreshStacks(stack);
        }

        // Each mode gets a fresh stack, so the selected stack's history can't leak into the next
        // iteration.
        TEST(TransformationStack, OperationsWorkOnTheSelectedStackOnly)
        {
            for (const Mode selected : AllModes)
            {
                SCOPED_TRACE(static_cast<int>(selected));
                TransformationStack stack;
                stack.SetTransformationMode(selected);
                EXPECT_EQ(stack.GetTransformationMode(), selected);

                // Sizes trace as 1, then 1 after Load replaces the top with A, then 2 after Push
                // copies A, still 2 after Translate and Scale change the copy, and 3 after
                // Push(B).
                stack.Load(A);
                stack.Push();
                stack.Translate(Vector3(0.0f, 0.0f, 4.0f));
                stack.Scale(Vector3(2.0f, 0.0f, 3.0f));
                stack.Push(B);

                for (const Mode other : AllModes)
                {
                    if (other != selected)
                    {
                        SCOPED_TRACE(static_cast<int>(other));
                        EXPECT_EQ(stack.StackSize(other), 1U);
                        EXPECT_TRUE(ApproxEqual<float>(stack.TopTransformation(other), Transformation::Identity(),
                                                       NO_TOLERANCE));
                    }
                }
                EXPECT_EQ(stack.StackSize(selected), 3U);
                EXPECT_TRUE(ApproxEqual<float>(stack.TopTransformation(selected), B, NO_TOLERANCE));

                // The pop removes B and exposes the copy of A that Translate and Scale changed.
                stack.Pop();
                // Translate and Scale multiply on the right, in the top's own
                // frame; a zero scale component scales by 1.
                EXPECT_TRUE(ApproxEqual<float>(stack.TopTransformation(selected),
                                               A * Transformation::Translation(Vector3(0.0f, 0.0f, 4.0f)) *
                                                   Transformation::Scale(Vector3(2.0f, 1.0f, 3.0f))));
                // LoadIdentity replaces only the top entry. The next Pop shows that the A beneath
                // it was untouched by the changes made to the copy.
                stack.LoadIdentity();
                EXPECT_TRUE(
                    ApproxEqual<float>(stack.TopTransformation(selected), Transformation::Identity(), NO_TOLERANCE));
                stack.Pop();
                EXPECT_TRUE(ApproxEqual<float>(stack.TopTransformation(selected), A, NO_TOLERANCE));
            }
        }

        TEST(TransformationStack, ClearLeavesOneIdentityEachAndKeepsTheMode)
        {
            TransformationStack stack;
            for (const Mode mode : AllModes)
            {
                stack.SetTransformationMode(mode);
                stack.Load(A);
                stack.Push(B);
                stack.Push();
            }
            // Leaves a mode other than the default selected, so keeping the mode differs from
            // resetting it.
            stack.SetTransformationMode(TransformationStack::Projection);

            stack.Clear();

            EXPECT_EQ(stack.GetTransformationMode(), TransformationStack::Projection);
            ExpectFreshStacks(stack);
        }

        TEST(TransformationStack, PopEmptiesAStackAndThenDoesNothing)
        {
            TransformationStack stack;
            // A fresh stack holds one identity, so this Pop empties ModelView and the second Pop
            // leaves it at size 0.
            stack.Pop();
            EXPECT_EQ(stack.StackSize(TransformationStack::ModelView), 0U);
            stack.Pop();
            EXPECT_EQ(stack.StackSize(TransformationStack::ModelView), 0U);

            // Push(A) on an empty stack gives size 1 with A on top. The Projection stack is
            // unaffected.
            stack.Push(A);
            EXPECT_EQ(stack.StackSize(TransformationStack::ModelView), 1U);
            EXPECT_TRUE(ApproxEqual<float>(stack.TopTransformation(TransformationStack::ModelView), A, NO_TOLERANCE));
            EXPECT_EQ(stack.StackSize(TransformationStack::Projection), 1U);
        }
    }
}
