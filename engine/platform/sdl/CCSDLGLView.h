#pragma once
// The windowed backend: an SDL2 window with an OpenGL ES 1.1 context, drawing
// into the window's own framebuffer. The caller sizes the window in points; the
// window is points times the content scale in pixels.
//
// Creating a view makes the main run loop wait on the window's events
// (CCSDLRunLoopSource): the left mouse button and fingers go to the touch slots
// of the GL view bridge (one stream: SDL is told not to make mouse events from
// fingers or finger events from the mouse), typed
// text to the view's text input, and closing the window stops the run loop,
// which ends the application.
//
// There must be a real windowing system: without a display (and no driver
// named in SDL_VIDEODRIVER) create() fails with a message that says to use the
// headless mode.
//
// Ownership: autoreleased from create(); the director retains it. Main thread only.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/platform/CCGLView.h"

struct SDL_Window;
union SDL_Event;

class CCSDLGLView : public CCGLView {
public:
    // A window of width x height points titled `title` (UTF-8). Null with
    // *error saying why when there is no display, no windowing driver or no
    // OpenGL ES 1.1 context.
    static CCSDLGLView* create(int widthPoints, int heightPoints, const char* title,
                               std::string* error = nullptr);
    ~CCSDLGLView() override;

    CCSize getFrameSize() const override { return CCSize(float(m_nWidth), float(m_nHeight)); }
    bool canSetContentScaleFactor() const override { return true; }
    // Resizes the window to the frame size times scale in pixels.
    void setContentScaleFactor(float scale) override;
    float getContentScaleFactor() const override { return m_fContentScale; }
    // A desktop screen is taken as scale 1.
    float getMainScreenScale() const override { return 1.f; }
    bool makeCurrent() override;
    // Shows the frame (writing it to a file first when a capture is pending).
    void swapBuffers() override;
    // The game has ended: the frame driver stops, the window hides and the run
    // loop ends.
    void releaseView() override;

    unsigned int getPresentedFrames() const { return m_uPresentedFrames; }
    unsigned int getWindowID() const { return m_uWindowID; }

    // Handles one event of this window; the run loop source calls it.
    void handleEvent(const SDL_Event& event);
    // The open view of a window id, or null.
    static CCSDLGLView* viewForWindowID(unsigned int windowID);
    // The view when exactly one window is open, else null.
    static CCSDLGLView* onlyView();
    // Whether any window is open (a message box then shows on the screen). Any thread.
    static bool hasOpenWindow() { return s_openWindows.load() > 0; }

private:
    CCSDLGLView(int width, int height);
    bool init(const char* title, std::string* error);
    void handleKey(const SDL_Event& event);
    void handleMouse(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);

    int m_nWidth;
    int m_nHeight;
    float m_fContentScale = 1.f;
    SDL_Window* m_pWindow = nullptr;
    void* m_pContext = nullptr; // SDL_GLContext
    unsigned int m_uWindowID = 0;
    unsigned int m_uPresentedFrames = 0;
    // The mouse is one finger; real fingers get ids of their own from 1 on.
    static constexpr intptr_t kMouseFinger = 0;
    bool m_bMouseDown = false;
    std::map<std::pair<int64_t, int64_t>, intptr_t> m_fingerIds; // (device, finger) -> id
    intptr_t m_nextFingerId = 1;
    static std::atomic<int> s_openWindows;
};
