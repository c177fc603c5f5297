/*
 * Checks that ShowFatalError prints "Fatal Error: ", the message and a newline to standard output,
 * even for an empty message, and cuts the message at an embedded NUL.
 */
#include "Examples/FatalError.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    std::string PrintedFor(const std::string& message)
    {
        ::testing::internal::CaptureStdout();
        ShowFatalError(message);
        return ::testing::internal::GetCapturedStdout();
    }
}

TEST(ShowFatalError, PrintsThePrefixTheMessageAndANewline)
{
    EXPECT_EQ(PrintedFor("Failed to initialize GLFW"), "Fatal Error: Failed to initialize GLFW\n");
    EXPECT_EQ(PrintedFor(""), "Fatal Error: \n");
}

TEST(ShowFatalError, StopsAtTheFirstNulCharacter)
{
    EXPECT_EQ(PrintedFor(std::string("Failed\0hidden", 13)), "Fatal Error: Failed\n");
}
