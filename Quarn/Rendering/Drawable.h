#pragma once

namespace Quarn
{
    class RenderingState;

    /// Everything a scene can draw. Every operation needs the owning OpenGL
    /// context to be current.
    class Drawable
    {
    public:
        Drawable() = default;
        virtual ~Drawable() = default;

        /// Creates the GPU objects, replacing (and deleting) earlier ones.
        virtual void CreateGPUVertexData() = 0;
        /// Deletes the GPU objects, if any.
        virtual void DeleteGPUVertexData() = 0;
        /// Writes the current contents to the GPU objects; nothing happens
        /// without them.
        virtual void UpdateGPUVertexData() = 0;
        /// Draws with the matrices already uploaded; nothing happens without
        /// GPU objects.
        virtual void Draw(RenderingState& state) const = 0;

    protected:
        /// @name Copy
        ///@{

        /// For derived classes, which decide what happens to GPU objects.
        Drawable(const Drawable&) = default;
        Drawable& operator=(const Drawable&) = default;
        ///@}
    };
}
