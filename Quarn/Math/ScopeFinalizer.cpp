#include "Quarn/Math/ScopeFinalizer.h"

#include <utility>

namespace Quarn
{
    ScopeFinalizer::ScopeFinalizer(std::function<void()> finalizer)
        : finalizer(std::move(finalizer))
    {
    }

    ScopeFinalizer::~ScopeFinalizer()
    {
        // An empty function is a programming error: calling it throws
        // std::bad_function_call out of a destructor, which ends the program.
        if (!cancelled)
        {
            finalizer();
        }
    }

    void ScopeFinalizer::Cancel()
    {
        cancelled = true;
    }
}
