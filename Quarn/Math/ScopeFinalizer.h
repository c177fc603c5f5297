#pragma once

#include <functional>

namespace Quarn
{
    /// Runs a function when the enclosing scope ends, also when it is left by
    /// an exception, unless Cancel() was called first. Undoes half-finished
    /// start-up work.
    class ScopeFinalizer
    {
    public:
        explicit ScopeFinalizer(std::function<void()> finalizer);
        ~ScopeFinalizer();

        ScopeFinalizer(const ScopeFinalizer&) = delete;
        ScopeFinalizer& operator=(const ScopeFinalizer&) = delete;

        void Cancel();

    private:
        std::function<void()> finalizer;
        bool cancelled = false;
    };
}
