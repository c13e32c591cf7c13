#pragma once
// The windowed backend: an SDL2 window with an OpenGL ES 1.1 context. Frames
// are drawn exactly as headless ones are, into an offscreen framebuffer of the
// frame's size in pixels (CCOffscreenFrame: points times the content scale);
// presenting copies that frame into a texture and draws it into the window
// scaled to fit and centred, with black bars where the window's aspect differs
// (CCFrameFit). So the window shows the pixels a headless run draws, at any
// window size. The window counts
// as a high-density screen (screen scale 2): content scale 2 is always there,
// whatever the size of the window it is shown in. The window can be resized;
// the mouse and fingers are mapped back through the same fit, so a click lands
// on what is drawn under it.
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
// headless mode. SDL's video, once up, stays up for the process: an X server
// without a session resets when its last client leaves, and a connection
// closed and opened again meanwhile is refused.
//
// Ownership: autoreleased from create(); the director retains it. Main thread only.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/platform/CCFrameFit.h"
#include "engine/platform/CCGLView.h"
#include "engine/platform/CCOffscreenFrame.h"

struct SDL_Window;
union SDL_Event;

class CCSDLGLView : public CCGLView {
public:
    // A view of width x height points in a window titled `title` (UTF-8) of
    // windowWidth x windowHeight pixels (the points at the screen scale when
    // not given). Null with *error saying why when there is no display, no
    // windowing driver or no OpenGL ES 1.1 context.
    static CCSDLGLView* create(int widthPoints, int heightPoints, const char* title,
                               std::string* error = nullptr);
    static CCSDLGLView* create(int widthPoints, int heightPoints, int windowWidth, int windowHeight,
                               const char* title, std::string* error = nullptr);
    // The screen scale of a window.
    static constexpr float kScreenScale = 2.f;
    // The desktop's usable area (without panels and docks) in pixels; false
    // with *error when there is no display to ask. Brings SDL's video up.
    static bool usableDisplaySize(int* width, int* height, std::string* error = nullptr);
    ~CCSDLGLView() override;

    CCSize getFrameSize() const override { return CCSize(float(m_nWidth), float(m_nHeight)); }
    bool canSetContentScaleFactor() const override { return true; }
    // Remakes the frame at the frame size times scale in pixels; the window
    // keeps its size.
    void setContentScaleFactor(float scale) override;
    float getContentScaleFactor() const override { return m_fContentScale; }
    float getMainScreenScale() const override { return kScreenScale; }
    // Makes the context current with the frame bound.
    bool makeCurrent() override;
    // Shows the frame in the window (writing it to a file first when a
    // capture is pending: the file holds the frame, at its own size).
    void swapBuffers() override;
    // The game has ended: the frame driver stops, the window hides and the run
    // loop ends.
    void releaseView() override;

    unsigned int getPresentedFrames() const { return m_uPresentedFrames; }
    unsigned int getWindowID() const { return m_uWindowID; }
    SDL_Window* getWindow() const { return m_pWindow; }
    // Where the frame is drawn in the window now (window coordinates).
    CCFrameFit getFrameFit() const;

    // Handles one event of this window; the run loop source calls it.
    void handleEvent(const SDL_Event& event);
    // The open view of a window id, or null.
    static CCSDLGLView* viewForWindowID(unsigned int windowID);
    // The view when exactly one window is open, else null.
    static CCSDLGLView* onlyView();
    // Whether any window is open (a message box then shows on the screen). Any thread.
    static bool hasOpenWindow() { return s_openWindows.load() > 0; }

private:
    CCSDLGLView(int width, int height, int windowWidth, int windowHeight);
    bool init(const char* title, std::string* error);
    // Draws the last frame into the window and shows it.
    void present();
    void presentOnce(int drawableWidth, int drawableHeight);
    // A window position (SDL's, from the top left) in view points.
    CCPoint toPoints(float windowX, float windowY) const;
    void handleKey(const SDL_Event& event);
    void handleMouse(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);

    int m_nWidth;
    int m_nHeight;
    int m_nWindowWidth;
    int m_nWindowHeight;
    float m_fContentScale = 1.f;
    CCOffscreenFrame m_frame;
    bool m_bHasFrame = false;  // a frame was drawn that a resized window can show again
    int m_nPresentedWidth = 0; // the window's drawable at the last present
    int m_nPresentedHeight = 0;
    unsigned int m_uPresentTexture = 0; // the frame copied for drawing into the window
    int m_nPresentTextureWidth = 0;
    int m_nPresentTextureHeight = 0;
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
