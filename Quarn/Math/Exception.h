#pragma once

#include <string>

namespace Quarn
{
    /// The library's one exception type: an unrecoverable failure with a
    /// fixed English message (shader failures append the driver's log).
    class Exception
    {
    public:
        /// Keeps message unchanged for Message().
        explicit Exception(std::string message);

        /// The text given to the constructor.
        [[nodiscard]] const std::string& Message() const;

    private:
        std::string message;
    };
}
