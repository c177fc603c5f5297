#include "Quarn/Math/Exception.h"

#include <gtest/gtest.h>

namespace Quarn
{
    TEST(Exception, MessageReturnsTheTextItWasMadeFrom)
    {
        const Exception exception("Failed to initialize GLFW");
        EXPECT_EQ(exception.Message(), "Failed to initialize GLFW");
    }
}
