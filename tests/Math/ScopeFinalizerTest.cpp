/*
 * Checks that ScopeFinalizer calls its function once when it goes out of scope, including during
 * exception unwinding, and never after Cancel.
 */
#include "Quarn/Math/ScopeFinalizer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Quarn
{
    TEST(ScopeFinalizer, RunsOnceWhenTheScopeEnds)
    {
        int calls = 0;
        {
            ScopeFinalizer finalizer([&calls] { ++calls; });
            EXPECT_EQ(calls, 0);
        }
        EXPECT_EQ(calls, 1);
    }

    TEST(ScopeFinalizer, CancelledDoesNotRun)
    {
        int calls = 0;
        {
            ScopeFinalizer finalizer([&calls] { ++calls; });
            finalizer.Cancel();
        }
        EXPECT_EQ(calls, 0);
    }

    TEST(ScopeFinalizer, RunsWhenTheScopeIsLeftByAnException)
    {
        int calls = 0;
        EXPECT_THROW(
            {
                ScopeFinalizer finalizer([&calls] { ++calls; });
                throw std::runtime_error("leaving the scope");
            },
            std::runtime_error);
        // The destructor runs during unwinding, before EXPECT_THROW catches the exception, so the
        // count is already 1.
        EXPECT_EQ(calls, 1);
    }
}
