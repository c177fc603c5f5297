#pragma once

#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"

#include <gtest/gtest.h>

namespace Quarn::Testing
{
    /// A small windowed Window whose OpenGL context (and extension-loader
    /// record) is current for the whole test, on whatever driver the display
    /// offers.
    class GLTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            window.MakeContextCurrent();
        }

        WindowContext windowContext;
        Window window{windowContext, 64, 64, "Quarn Rendering Test", false, nullptr};
    };
}
