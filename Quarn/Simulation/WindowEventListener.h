#pragma once

namespace Quarn
{
    /// Receives a window's input events and its requests for frames. Key codes
    /// and mouse buttons are GLFW's, unchanged; positions are window pixels.
    class WindowEventListener
    {
    public:
        virtual ~WindowEventListener() = default;

        /// A key went down or auto-repeats.
        virtual void KeyPressed(int key) = 0;
        /// A key went up.
        virtual void KeyReleased(int key) = 0;
        /// A mouse button went down.
        virtual void MousePressed(int button) = 0;
        /// A mouse button went up.
        virtual void MouseReleased(int button) = 0;
        /// The cursor moved to (x, y), floored to whole pixels.
        virtual void MouseMoved(int x, int y) = 0;
        /// The window's client area changed to width x height.
        virtual void WindowSized(int width, int height) = 0;
        /// Compute and draw one frame; the window swaps buffers afterwards.
        virtual void NextFrame() = 0;
    };
}
