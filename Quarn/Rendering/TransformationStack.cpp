/*
 * Keeps three matrix stacks in a fixed array indexed by the mode value; the current mode chooses
 * which stack the editing calls change. Upload calls combine the ModelView and Projection tops,
 * optionally with a model matrix. The result goes either to the fixed-function GL_MODELVIEW and
 * GL_PROJECTION matrices or to the current program's Mat_MVP, Mat_MV and Mat_Normal uniforms,
 * chosen by the controller's active GLSL version. Each stack starts with a single identity and is
 * reset to one, which the calls that read a top rely on.
 */
#include "Quarn/Rendering/TransformationStack.h"

#include "Quarn/Rendering/ShaderVariables.h"

#include <GL/glew.h>

namespace Quarn
{
    TransformationStack::TransformationStack()
    {
        // Gives each stack its identity, so Push, the top accessors and the uploads work right
        // after construction.
        Clear();
    }

    void TransformationStack::SetTransformationMode(TransformationMode newMode)
    {
        mode = newMode;
    }

    TransformationStack::TransformationMode TransformationStack::GetTransformationMode() const
    {
        return mode;
    }

    void TransformationStack::Push()
    {
        std::deque<Transformation>& stack = CurrentStack();
        // Duplicates the top, so later Translate or Scale calls change only the new level and Pop
        // brings back the saved one.
        stack.push_back(stack.back());
    }

    void TransformationStack::Push(const Transformation& transformation)
    {
        CurrentStack().push_back(transformation);
    }

    void TransformationStack::Pop()
    {
        std::deque<Transformation>& stack = CurrentStack();
        if (!stack.empty())
        {
            stack.pop_back();
        }
    }

    void TransformationStack::Load(const Transformation& transformation)
    {
        CurrentStack().back() = transformation;
    }

    void TransformationStack::LoadIdentity()
    {
        CurrentStack().back() = Transformation::Identity();
    }

    void TransformationStack::Translate(const Vector3& translation)
    {
        CurrentStack().back().TranslateBy(translation);
    }

    void TransformationStack::Scale(const Vector3& scale)
    {
        CurrentStack().back().ScaleBy(scale);
    }

    const Transformation& TransformationStack::TopTransformation(TransformationMode stackMode) const
    {
        return stacks[stackMode].back();
    }

    Transformation& TransformationStack::TopTransformation(TransformationMode stackMode)
    {
        return stacks[stackMode].back();
    }

    std::size_t TransformationStack::StackSize(TransformationMode stackMode) const
    {
        return stacks[stackMode].size();
    }

    void TransformationStack::Clear()
    {
        for (std::deque<Transformation>& stack : stacks)
        {
            stack.clear();
            // Clearing and then pushing restores the constructor's state, except that the mode is
            // left as it is.
            stack.push_back(Transformation::Identity());
        }
    }

    void TransformationStack::SetLegacyMatrixMode(TransformationMode stackMode)
    {
        switch (stackMode)
        {
        case ModelView:
            glMatrixMode(GL_MODELVIEW);
            break;
        case Projection:
            glMatrixMode(GL_PROJECTION);
            break;
        case Texture:
            glMatrixMode(GL_TEXTURE);
            break;
        }
    }

    void TransformationStack::UploadLegacyMatrix(const Transformation& transformation)
    {
        // Column-major storage is exactly what glLoadMatrixf takes.
        glLoadMatrixf(transformation.GetElements().data());
    }

    void TransformationStack::UploadLegacyMatrices(const Transformation* model) const
    {
        glMatrixMode(GL_MODELVIEW);
        if (model != nullptr)
        {
            // Copied, so the multiplication leaves the stored ModelView top unchanged.
            Transformation modelView = TopTransformation(ModelView);
            modelView.MultMatrix(*model);
            UploadLegacyMatrix(modelView);
        }
        else
        {
            UploadLegacyMatrix(TopTransformation(ModelView));
        }
        // The projection is loaded last, which is why GL_PROJECTION is the mode left selected.
        glMatrixMode(GL_PROJECTION);
        UploadLegacyMatrix(TopTransformation(Projection));
    }

    void TransformationStack::UploadMatricesToShader(ShaderController& controller, const Transformation* model) const
    {
        // Built as P x MV x model, so the model matrix acts on the vertex first, then the view,
        // then the projection.
        Transformation modelViewProjection = TopTransformation(Projection);
        modelViewProjection.MultMatrix(TopTransformation(ModelView));
        if (model != nullptr)
        {
            modelViewProjection.MultMatrix(*model);
        }
        controller.SetMatrix4Uniform(ShaderSource::Mat_MVP, modelViewProjection.GetElements().data());

        // Vert builds Mat_MV and Mat_Normal only into lit programs, so an unlit program needs
        // nothing more.
        if (!controller.CurrentProgramDoesLighting())
        {
            return;
        }
        Transformation modelView = TopTransformation(ModelView);
        if (model != nullptr)
        {
            modelView.MultMatrix(*model);
        }
        controller.SetMatrix4Uniform(ShaderSource::Mat_MV, modelView.GetElements().data());
        const Matrix<float> normalMatrix = modelView.SubMatrix(3, 3);
        controller.SetMatrix3Uniform(ShaderSource::Mat_Normal, normalMatrix.GetElements().data());
    }

    void TransformationStack::UploadTransformations(ShaderController& controller) const
    {
        // Programs with generic attributes read the matrices from uniforms; the others read the
        // fixed-function matrices through built-ins such as gl_ModelViewMatrix.
        if (GLInfo::UsesGenericAttributes(controller.GetActiveGLSLVersion()))
        {
            UploadMatricesToShader(controller, nullptr);
        }
        else
        {
            UploadLegacyMatrices(nullptr);
        }
    }

    void TransformationStack::UploadTransformations(ShaderController& controller, const Transformation& model) const
    {
        if (GLInfo::UsesGenericAttributes(controller.GetActiveGLSLVersion()))
        {
            UploadMatricesToShader(controller, &model);
        }
        else
        {
            UploadLegacyMatrices(&model);
        }
    }

    std::deque<Transformation>& TransformationStack::CurrentStack()
    {
        // The stack chosen by SetTransformationMode.
        return stacks[mode];
    }
}
