/*
 * Bundles the GLInfo, transformation stack and shader controller that drawing on one context
 * needs, and applies the library's default OpenGL state. Whether the context is OpenGL ES is
 * decided from the highest reported GLSL version. That choice selects calls that exist only on
 * desktop OpenGL or only on ES, and it sends wire-frame on ES to a flag that the drawables query
 * instead of to GL state.
 */
#include "Quarn/Rendering/RenderingState.h"

#include "Quarn/Rendering/Quarn_glew.h"

#include <GL/glew.h>

namespace Quarn
{
    namespace
    {
        /// An OpenGL ES (or WebGL) context reports the ES shading language.
        bool IsOpenGLES(const GLInfo& info)
        {
            return info.GetHighestSupportedGLSLVersion() == GLInfo::V_ES_1_00;
        }
    }

    // shaderController receives a glInfo that is already constructed. That holds only because
    // glInfo is declared before shaderController in the class. The transformation stack is
    // default-constructed.
    RenderingState::RenderingState(GLInfo::GLSLVersion required, bool useHighestSupported)
        : glInfo(required), shaderController(glInfo, required, useHighestSupported)
    {
    }

    void RenderingState::SetOpenGLStateToDefault() const
    {
        const bool embedded = IsOpenGLES(glInfo);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // glClearDepthf is the ES entry point and takes a float; glClearDepth takes a double and
        // exists only on desktop OpenGL.
        if (embedded)
        {
            glClearDepthf(1.0f);
        }
        else
        {
            glClearDepth(1.0);
        }
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glLineWidth(1.0f);
        if (!embedded)
        {
            glPointSize(1.0f);
            glDrawBuffer(GL_BACK);
            glReadBuffer(GL_BACK);
        }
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
            // IsOpenGL20Supported is false when no extension-loader record is current, so in that
            // case these arrays stay disabled.
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
        }
    }

    void RenderingState::SetWireFrame(const bool wireFrame)
    {
        if (IsOpenGLES(glInfo))
        {
            // Only the flag changes, with no GL call, because ES has no glPolygonMode.
            trianglesAsEdges = wireFrame;
        }
        else
        {
            glPolygonMode(GL_FRONT_AND_BACK, wireFrame ? GL_LINE : GL_FILL);
        }
    }

    bool RenderingState::DrawsTrianglesAsEdges() const
    {
        return trianglesAsEdges;
    }

    void RenderingState::UploadTransformations()
    {
        // The controller is passed in so the matrices reach its current program.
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
