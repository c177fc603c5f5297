#pragma once

#include <string>

namespace Quarn
{
    /// The library's one exception type: an unrecoverable failure with a
    /// fixed English message (shader failures append the driver's log).
    class Exception
    {
    public:
        explicit Exception(std::string message);

        [[nodiscard]] const std::string& Message() const;

    private:
        std::string message;
    };
}
