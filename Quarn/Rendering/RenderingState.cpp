#include "Quarn/Rendering/RenderingState.h"

#include "Quarn/Rendering/Quarn_glew.h"

#include <GL/glew.h>

namespace Quarn
{
    RenderingState::RenderingState(GLInfo::GLSLVersion required, bool useHighestSupported)
        : glInfo(required), shaderController(glInfo, required, useHighestSupported)
    {
    }

    void RenderingState::SetOpenGLStateToDefault() const
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glLineWidth(1.0f);
        glPointSize(1.0f);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Before GLSL 1.30 the vertex data feeds positions and colours through
        // the fixed-function arrays; they stay on and the vertex data only
        // toggles normals and texture coordinates around each draw.
        if (IsOpenGL20Supported() && shaderController.GetActiveGLSLVersion() <= GLInfo::V_1_20)
        {
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
        }
    }

    void RenderingState::UploadTransformations()
    {
        transformationStack.UploadTransformations(shaderController);
    }

    const GLInfo& RenderingState::GetGLInfo() const
    {
        return glInfo;
    }

    TransformationStack& RenderingState::GetTransformationStack()
    {
        return transformationStack;
    }

    const TransformationStack& RenderingState::GetTransformationStack() const
    {
        return transformationStack;
    }

    ShaderController& RenderingState::GetShaderController()
    {
        return shaderController;
    }

    const ShaderController& RenderingState::GetShaderController() const
    {
        return shaderController;
    }
}
