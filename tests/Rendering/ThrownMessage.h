#pragma once

#include "Quarn/Math/Exception.h"

#include <string>

namespace Quarn::Testing
{
    /// The message of the Exception `action` throws, or a marker text when it
    /// throws none, so a single EXPECT_EQ states both the throw and its text.
    template <typename Action>
    std::string ThrownMessage(Action&& action)
    {
        try
        {
            action();
        }
        catch (const Exception& exception)
        {
            return exception.Message();
        }
        return "<no exception thrown>";
    }
}
