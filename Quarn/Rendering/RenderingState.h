#pragma once

#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/ShaderController.h"
#include "Quarn/Rendering/TransformationStack.h"

namespace Quarn
{
    /// What every draw needs: the driver's capabilities, the matrix stacks
    /// and the shader programs. Created with an OpenGL context current;
    /// destroyed with it still current.
    class RenderingState
    {
    public:
        /// Throws Exception "Failed to read GLSL version" or "Required GLSL
        /// version is unsupported" as GLInfo does. The controller works with
        /// the driver's highest version when `useHighestSupported`, otherwise
        /// with `required`.
        RenderingState(GLInfo::GLSLVersion required, bool useHighestSupported);

        RenderingState(const RenderingState&) = delete;
        RenderingState& operator=(const RenderingState&) = delete;

        /// Black clear colour, depth 1, back-face culling of counter-clockwise
        /// front faces, depth test with GL_LEQUAL and writes on, unit line
        /// width and point size, drawing to and reading from the back buffer,
        /// alpha blend function (blending stays off). OpenGL ES always draws to
        /// and reads from the back buffer and takes the point size from the
        /// shader, so there only the other settings are made. With OpenGL 2.0 and
        /// GLSL 1.20 or older active, also enables the vertex and colour
        /// client arrays for the life of the context.
        void SetOpenGLStateToDefault() const;

        /// Triangles drawn as their three edges (true) or filled (false). With
        /// desktop OpenGL this is glPolygonMode for front and back faces.
        /// OpenGL ES and WebGL have no polygon mode: there the drawables draw
        /// their triangle lists along the edges instead (DrawsTrianglesAsEdges).
        void SetWireFrame(bool wireFrame);
        /// True on an OpenGL ES context after SetWireFrame(true).
        [[nodiscard]] bool DrawsTrianglesAsEdges() const;

        /// The stack's matrices, without a model matrix, by the controller's
        /// upload path.
        void UploadTransformations();

        /// The driver's capabilities, read at construction.
        [[nodiscard]] const GLInfo& GetGLInfo() const;
        /// @name Parts
        ///@{

        /// The matrix stacks and the shader programs, owned here for the
        /// life of the state.
        [[nodiscard]] TransformationStack& GetTransformationStack();
        [[nodiscard]] const TransformationStack& GetTransformationStack() const;
        [[nodiscard]] ShaderController& GetShaderController();
        [[nodiscard]] const ShaderController& GetShaderController() const;
        ///@}

    private:
        GLInfo glInfo;
        TransformationStack transformationStack;
        ShaderController shaderController;
        bool trianglesAsEdges = false;
    };
}
