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
        /// finalizer must not be empty; it runs at most once, from the
        /// destructor.
        explicit ScopeFinalizer(std::function<void()> finalizer);
        ~ScopeFinalizer();

        ScopeFinalizer(const ScopeFinalizer&) = delete;
        ScopeFinalizer& operator=(const ScopeFinalizer&) = delete;

        /// The finalizer will not run: the guarded work succeeded and its
        /// results are kept.
        void Cancel();

    private:
        std::function<void()> finalizer;
        bool cancelled = false;
    };
}
