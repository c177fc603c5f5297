#pragma once

#include "Quarn/Simulation/WindowEventListener.h"

#include <memory>
#include <optional>
#include <string>

struct GLFWwindow;

namespace Quarn
{
    struct GLEWContextStruct;
    class WindowContext;

    /// One on-screen GLFW window sharing the context's hidden OpenGL context.
    /// Translates GLFW's callbacks into calls on one listener, switches between
    /// full screen and windowed mode by re-creating the GLFW window, and runs
    /// the event loop that drives every frame.
    class Window
    {
    public:
        /// The cursor over the window: shown, hidden, or hidden and held
        /// by the window so that motion never stops at the screen's edge.
        enum class MouseState
        {
            Normal = 0,
            Hidden = 1,
            Disabled = 2
        };

        /// `refreshRate` may be null; when given it becomes the only window
        /// hint set, otherwise all hints are reset to GLFW's defaults. Throws
        /// Exception "Failed to create window: <title>".
        Window(WindowContext& context, int width, int height, const std::string& title, bool fullScreen,
               const int* refreshRate);
        ~Window();

        Window(const Window&) = delete;
        Window& operator=(const Window&) = delete;

        /// Creates the GLFW window, in this window's mode, and connects its
        /// callbacks; done by the constructor. Throws Exception "Failed to
        /// create window: <title>".
        void MakeWindow(int width, int height);
        /// Destroys the GLFW window and its OpenGL context; done by the
        /// destructor. The window has no handle until MakeWindow.
        void DestroyWindow();

        /// Asks for a new client-area size in screen coordinates; GLFW reports
        /// the size it gets through WindowSized.
        void SetSize(int width, int height);
        /// The client-area size in screen coordinates.
        void GetSize(int& width, int& height) const;

        /// Asks the event loop to end before its next frame.
        void Close();

        /// Replaces the listener (null: events are dropped).
        void RegisterEventListener(WindowEventListener* newListener);

        /// Makes this window's OpenGL context and extension-loader record
        /// current and (re-)initialises the loader for it. Throws Exception
        /// "Failed to initialize GLEW".
        void MakeContextCurrent();

        /// Re-creates the window in the other mode at the given size; reports
        /// WindowSized only when the size actually changed.
        void SwapFullScreenOrWindowedState(int width, int height);
        /// Windowed at the current size; nothing happens when already
        /// windowed.
        void MakeWindowed();
        /// Full screen at the monitor's video-mode size, or at the window's
        /// current size when `useMonitorResolution` is false.
        void MakeFullScreen(bool useMonitorResolution);

        /// Runs frames: frame, swap, poll, until closed or StopPollingEvents().
        /// On a desktop this returns when they have ended; in a browser it
        /// returns at once and the browser runs the frames, so
        /// IsPolling() tells which happened.
        void StartPollingEvents();
        /// Ends the loop after the current frame.
        void StopPollingEvents();
        /// True from StartPollingEvents until the frames end.
        [[nodiscard]] bool IsPolling() const;

        /// Shows, hides or holds the cursor (see MouseState).
        void SetMouseState(MouseState state);
        /// Moves the cursor to window pixel (x, y).
        void SetMousePosition(int x, int y);
        /// The cursor position as GLFW reports it, in fractional pixels.
        void GetMousePositionInternal(double& x, double& y) const;
        /// The cursor position floored to whole pixels.
        void GetMousePosition(int& x, int& y) const;

        /// Whether the window is in full-screen mode.
        [[nodiscard]] bool IsFullScreen() const;
        /// The GLFW window, owned here; it changes when the mode switches and
        /// is null between DestroyWindow and MakeWindow.
        [[nodiscard]] GLFWwindow* GetHandle() const;

        /// Press and repeat become KeyPressed, anything else KeyReleased.
        void KeyCallback(int key, int scancode, int action, int mods);
        /// Press becomes MousePressed, anything else MouseReleased.
        void MouseButtonCallback(int button, int action, int mods);
        /// Coordinates are floored toward negative infinity.
        void MousePositionCallback(double x, double y);
        /// Becomes WindowSized.
        void SizeCallback(int width, int height);

    private:
        /// One pass of the loop; false when the loop is to end.
        bool RunFrame();

        WindowContext& context;
        std::string title;
        std::unique_ptr<GLEWContextStruct> glewContext;
        std::optional<int> refreshRate;
        GLFWwindow* handle = nullptr;
        WindowEventListener* listener = nullptr;
        bool fullScreen;
        bool polling = false;
    };
}
