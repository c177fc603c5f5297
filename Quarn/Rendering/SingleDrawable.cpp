/*
 * Holds at most one GPUVertexData, created and destroyed on request, and draws it as edges or as
 * filled triangles depending on the rendering state, passing the state's shader controller on.
 */
#include "Quarn/Rendering/SingleDrawable.h"

#include "Quarn/Rendering/RenderingState.h"

namespace Quarn
{
    // Only the Drawable part is copied; gpuVertexData starts null.
    SingleDrawable::SingleDrawable(const SingleDrawable& other)
        : Drawable(other)
    {
    }

    SingleDrawable& SingleDrawable::operator=(const SingleDrawable& other)
    {
        Drawable::operator=(other);
        return *this;
    }

    void SingleDrawable::CreateGPUVertexData()
    {
        // Replaces, and so destroys, any vertex data created earlier.
        gpuVertexData = std::make_unique<GPUVertexData>();
    }

    void SingleDrawable::DeleteGPUVertexData()
    {
        gpuVertexData.reset();
    }

    void SingleDrawable::Draw(RenderingState& state) const
    {
        // Drawing does nothing while no vertex data exists.
        if (gpuVertexData)
        {
            if (state.DrawsTrianglesAsEdges())
            {
                gpuVertexData->DrawEdges(state.GetShaderController());
            }
            else
            {
                gpuVertexData->Draw(state.GetShaderController());
            }
        }
    }

    GPUVertexData* SingleDrawable::GetGPUVertexData()
    {
        return gpuVertexData.get();
    }

    const GPUVertexData* SingleDrawable::GetGPUVertexData() const
    {
        return gpuVertexData.get();
    }
}
