#pragma once

#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"

#include <gtest/gtest.h>

namespace Quarn::Testing
{
    /// One window context per test process: reconnecting to the X server in
    /// quick succession is refused now and then (EAGAIN), so tests share the
    /// connection and only their windows are new.
    inline WindowContext& SharedWindowContext()
    {
        static WindowContext context;
        return context;
    }

    /// A small windowed Window whose OpenGL context (and extension-loader
    /// record) is current for the whole test: a fresh context per test, on
    /// whatever driver the display offers.
    class GLTest : public ::testing::Test
    {
    protected:
        // In the constructor, not SetUp, so that members of derived fixtures
        // can already talk to the driver.
        GLTest()
        {
            window.MakeContextCurrent();
        }

        Window window{SharedWindowContext(), 64, 64, "Quarn Rendering Test", false, nullptr};
    };
}
