#pragma once

#include "Quarn/Math/Transformation.h"
#include "Quarn/Math/Vector3.h"
#include "Quarn/Rendering/ShaderController.h"

#include <array>
#include <cstddef>
#include <deque>

namespace Quarn
{
    /// Model-view, projection and texture matrix stacks in the manner of the
    /// fixed-function OpenGL stacks, kept in the program's memory and
    /// uploaded either to the fixed-function matrices or, for GLSL 1.30, to
    /// the current shader program's matrix uniforms.
    ///
    /// Each stack starts with one identity. Push(), Load, LoadIdentity,
    /// Translate, Scale, TopTransformation and the uploads need the stacks
    /// they touch to be non-empty; keep every Pop matched by an earlier Push.
    class TransformationStack
    {
    public:
        /// The values index the stacks.
        enum TransformationMode : int
        {
            ModelView = 0,
            Projection = 1,
            Texture = 2
        };

        /// Mode ModelView, one identity on each stack.
        TransformationStack();

        /// Selects the stack that Push, Pop, Load, LoadIdentity, Translate
        /// and Scale work on.
        void SetTransformationMode(TransformationMode newMode);
        /// The stack selected by SetTransformationMode.
        [[nodiscard]] TransformationMode GetTransformationMode() const;

        /// Pushes a copy of the current stack's top.
        void Push();
        /// Pushes transformation onto the current stack.
        void Push(const Transformation& transformation);
        /// Removes the current stack's top; nothing happens on an empty stack.
        void Pop();
        /// Replaces the current stack's top.
        void Load(const Transformation& transformation);
        /// Replaces the current stack's top with the identity.
        void LoadIdentity();
        /// top = top x Translation(translation).
        void Translate(const Vector3& translation);
        /// top = top x Scale(scale); components within 0.0001 of zero scale
        /// by 1.
        void Scale(const Vector3& scale);

        /// @name Top
        ///@{

        /// The top of stack `stackMode`, whichever stack is current.
        [[nodiscard]] const Transformation& TopTransformation(TransformationMode stackMode) const;
        [[nodiscard]] Transformation& TopTransformation(TransformationMode stackMode);
        ///@}
        /// The number of matrices on stack `stackMode`.
        [[nodiscard]] std::size_t StackSize(TransformationMode stackMode) const;

        /// One identity on each stack again; the mode stays.
        void Clear();

        /// glMatrixMode for the OpenGL stack matching `stackMode`.
        static void SetLegacyMatrixMode(TransformationMode stackMode);
        /// glLoadMatrixf into whatever OpenGL matrix mode is selected.
        static void UploadLegacyMatrix(const Transformation& transformation);

        /// Loads ModelView top x model (ModelView top alone when `model` is
        /// null) into GL_MODELVIEW and the Projection top into GL_PROJECTION;
        /// GL_PROJECTION stays selected.
        void UploadLegacyMatrices(const Transformation* model) const;
        /// Sets Mat_MVP = Projection top x ModelView top x model, and for a
        /// lighting program also Mat_MV = ModelView top x model and Mat_Normal
        /// = the upper-left 3 x 3 of Mat_MV (no inverse transpose: the
        /// model-view matrices are expected to be free of non-uniform
        /// scaling). A null `model` is the identity.
        void UploadMatricesToShader(ShaderController& controller, const Transformation* model) const;

        /// Shader path when the controller works with GLSL 1.30, otherwise
        /// the fixed-function matrices.
        void UploadTransformations(ShaderController& controller) const;
        /// The same with the model matrix `model` after the ModelView top.
        void UploadTransformations(ShaderController& controller, const Transformation& model) const;

    private:
        [[nodiscard]] std::deque<Transformation>& CurrentStack();

        TransformationMode mode = ModelView;
        // Deques keep push and pop from relocating the matrices below.
        std::array<std::deque<Transformation>, 3> stacks;
    };
}
