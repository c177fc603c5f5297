#pragma once

#include "Quarn/Math/Exception.h"

#include <string>
#include <utility>

namespace Quarn
{
    /// A shader program failed to link; the message carries the driver's log.
    class ShaderLinkException : public Exception
    {
    public:
        /// message: what failed, followed by the driver's link log.
        explicit ShaderLinkException(std::string message)
            : Exception(std::move(message))
        {
        }
    };
}
