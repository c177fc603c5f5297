/*
 * Keeps one process-wide pointer to the current GLEWContextStruct. glewGetContext returns it, and
 * IsOpenGL20Supported reads through it. ChangeCurrentContext switches the pointer, and
 * ContextDestroyed clears it when the record being destroyed is the current one, so it is left
 * null rather than pointing at a freed record.
 */
#include "Quarn/Rendering/Quarn_glew.h"

#include <GL/glew.h>

namespace
{
    Quarn::GLEWContextStruct* currentContext = nullptr;
}

Quarn::GLEWContextStruct* glewGetContext()
{
    return currentContext;
}

namespace Quarn
{
    void ChangeCurrentContext(GLEWContextStruct* context)
    {
        currentContext = context;
    }

    void ContextDestroyed(GLEWContextStruct* context)
    {
        if (currentContext == context)
        {
            currentContext = nullptr;
        }
    }

    unsigned int InitializeGLEWContext(GLEWContextStruct* context)
    {
        const GLenum result = glewInit();
        context->initialized = result == GLEW_OK;
        // The && means GLEW_VERSION_2_0 is read only after glewInit has returned GLEW_OK.
        context->openGL20Supported = context->initialized && GLEW_VERSION_2_0;
        return result;
    }

    bool IsOpenGL20Supported()
    {
        const GLEWContextStruct* context = glewGetContext();
        return context != nullptr && context->openGL20Supported;
    }
}
