/*
 * Holds the message moved in at construction and returns it by const reference.
 */
#include "Quarn/Math/Exception.h"

#include <utility>

namespace Quarn
{
    Exception::Exception(std::string message)
        : message(std::move(message))
    {
    }

    const std::string& Exception::Message() const
    {
        return message;
    }
}
