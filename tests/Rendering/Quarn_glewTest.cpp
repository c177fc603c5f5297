/*
 * Checks the helpers that track which GLEW context record is current. ContextDestroyed clears the
 * current pointer only when it is given that same record, and ChangeCurrentContext overwrites it
 * with any pointer, null included. IsOpenGL20Supported answers false whenever no record is
 * current.
 */
#include "Quarn/Rendering/Quarn_glew.h"

#include <gtest/gtest.h>

namespace Quarn
{
    TEST(Quarn_glew, ContextDestroyedClearsOnlyTheCurrentRecord)
    {
        GLEWContextStruct first;
        GLEWContextStruct second;

        ChangeCurrentContext(&second);
        ContextDestroyed(&first);
        // Destroying a record that is not current leaves the current one in place.
        EXPECT_EQ(glewGetContext(), &second);

        ContextDestroyed(&second);
        EXPECT_EQ(glewGetContext(), nullptr);
    }

    TEST(Quarn_glew, ChangeCurrentContextReplacesUnconditionally)
    {
        GLEWContextStruct first;
        GLEWContextStruct second;

        ChangeCurrentContext(&first);
        ChangeCurrentContext(&second);
        EXPECT_EQ(glewGetContext(), &second);

        ChangeCurrentContext(nullptr);
        EXPECT_EQ(glewGetContext(), nullptr);
    }

    TEST(Quarn_glew, OpenGL20IsReportedOnlyThroughTheCurrentRecord)
    {
        GLEWContextStruct capable;
        capable.initialized = true;
        capable.openGL20Supported = true;

        ChangeCurrentContext(nullptr);
        EXPECT_FALSE(IsOpenGL20Supported());

        ChangeCurrentContext(&capable);
        EXPECT_TRUE(IsOpenGL20Supported());

        ContextDestroyed(&capable);
        EXPECT_FALSE(IsOpenGL20Supported());
    }
}
