#pragma once

namespace Quarn
{
    class SceneManager;

    /// One screen of an application. Only the scene on top of the manager's
    /// stack is live: it gets every input event and one Update and Draw per
    /// frame. Every operation does nothing by default.
    class Scene
    {
    public:
        /// Keeps a reference to `manager`, which must outlive the scene.
        explicit Scene(SceneManager& manager);
        virtual ~Scene() = default;

        Scene(const Scene&) = delete;
        Scene& operator=(const Scene&) = delete;

        /// Called each time the scene becomes the top of the stack.
        virtual void Activate();
        /// `dt` is the clamped frame time in seconds. Returning false ends the
        /// scene: it is popped and destroyed.
        virtual bool Update(double dt);
        /// Called after an Update that returned true; the window swaps
        /// buffers afterwards.
        virtual void Draw();
        /// Called after the window has been re-created, and in a browser
        /// after each change of the window's size, just after Resized.
        virtual void InitializeRenderingState();
        /// GLFW key code.
        virtual void KeyPressed(int key);
        /// GLFW key code.
        virtual void KeyReleased(int key);
        /// @name Mouse buttons
        ///@{

        /// GLFW mouse button number.
        virtual void MousePressed(int button);
        virtual void MouseReleased(int button);
        ///@}
        /// Window coordinates in whole pixels.
        virtual void MouseMoved(int x, int y);
        /// The window's new size in pixels; also called when the scene is
        /// resized to the window by SceneManager::SyncWindowSizeToSceneSize.
        virtual void Resized(int width, int height);

    protected:
        /// The manager the scene runs in; not owned.
        SceneManager& manager;
    };
}
