#include "Quarn/Math/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace Quarn
{
    namespace
    {
        // Thrown as the windowing and rendering layers throw it, caught by
        // reference as the program's entry catches it.
        std::string MessageCaughtFrom(std::string text)
        {
            try
            {
                const Exception exception(text);
                // The handler runs after the thrower's text is gone.
                text.assign("overwritten before the handler runs");
                throw exception;
            }
            catch (const Exception& caught)
            {
                return caught.Message();
            }
        }
    }

    TEST(Exception, TheHandlerReadsTheTextExactlyAsThrown)
    {
        EXPECT_EQ(MessageCaughtFrom("Failed to initialize GLFW"), "Failed to initialize GLFW");
        // A shader failure appends the driver's log: long, several lines.
        const std::string withLog = "Failed to compile shader\n0:3(12): error: syntax error, unexpected ';'\n" +
                                    std::string(300, 'x') + "\n";
        EXPECT_EQ(MessageCaughtFrom(withLog), withLog);
        EXPECT_EQ(MessageCaughtFrom(""), "");
    }
}
