#pragma once

#include "Quarn/Rendering/Drawable.h"
#include "Quarn/Rendering/GPUVertexData.h"

#include <memory>

namespace Quarn
{
    /// A drawable backed by at most one GPUVertexData. GPU objects are never
    /// shared or duplicated: a copy starts without vertex data and an
    /// assignment keeps the target's own.
    class SingleDrawable : public Drawable
    {
    public:
        SingleDrawable() = default;
        ~SingleDrawable() override = default;
        /// @name Copy
        ///@{

        /// The copy starts without GPU data; the target of an assignment
        /// keeps its own.
        SingleDrawable(const SingleDrawable& other);
        SingleDrawable& operator=(const SingleDrawable& other);
        ///@}

        void CreateGPUVertexData() override;
        void DeleteGPUVertexData() override;
        void Draw(RenderingState& state) const override;

        /// @name GPU data
        ///@{

        /// Null until CreateGPUVertexData and after DeleteGPUVertexData;
        /// owned here.
        [[nodiscard]] GPUVertexData* GetGPUVertexData();
        [[nodiscard]] const GPUVertexData* GetGPUVertexData() const;
        ///@}

    private:
        std::unique_ptr<GPUVertexData> gpuVertexData;
    };
}
