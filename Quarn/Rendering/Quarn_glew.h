#pragma once

namespace Quarn
{
    /// What the extension loader found for one OpenGL context. Each window owns
    /// one record for the lifetime of its OpenGL context. The installed GLEW has
    /// a single global set of entry points, so the record keeps the per-context
    /// facts the library reads itself.
    struct GLEWContextStruct
    {
        /// Whether InitializeGLEWContext succeeded for this context.
        bool initialized = false;
        /// Whether the context offers OpenGL 2.0, which the library needs.
        bool openGL20Supported = false;
    };

    /// Makes `context` the current record, unconditionally (null allowed).
    void ChangeCurrentContext(GLEWContextStruct* context);

    /// Clears the current record if and only if it is `context`.
    void ContextDestroyed(GLEWContextStruct* context);

    /// Loads the OpenGL entry points for the OpenGL context current on this
    /// thread and fills `context` from it. Returns 0 on success, otherwise
    /// GLEW's non-zero error code (the record is then marked uninitialised).
    unsigned int InitializeGLEWContext(GLEWContextStruct* context);

    /// True when the current record says OpenGL 2.0 is available; false when
    /// no record is current.
    [[nodiscard]] bool IsOpenGL20Supported();
}

/// The current extension-loader record, or null when none is current.
Quarn::GLEWContextStruct* glewGetContext();
