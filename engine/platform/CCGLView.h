#pragma once
// The engine's drawing surface: an OpenGL ES 1.1 context with the framebuffer
// it draws into. Each backend (headless now, a window later) implements it; the
// director holds one and never talks to the platform any other way.
//
// Sizes: the frame size is in points; the framebuffer is points times the
// content scale in pixels. Viewport and scissor take pixels (the names are the
// engine's historical ones).
//
// Ownership: a view is a reference-counted engine object. The director retains
// the view it is given and releases it when it is replaced or the director ends
// (after calling releaseView). Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/CCTextInputReceiver.h"
#include "engine/support/CCGeometry.h"
#include "engine/support/CCObject.h"

// One frame read back from the framebuffer: RGBA, 8 bits per channel, rows from
// the top of the picture down (the order image files use).
struct CCFramePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // The pixel at (x, y) with y counted from the top; {0,0,0,0} outside.
    uint32_t pixelAt(int x, int y) const; // 0xRRGGBBAA
};

class CCGLView : public CCObject {
public:
    // Size of the view in points.
    virtual CCSize getFrameSize() const = 0;
    // Whether the view can draw at a content scale other than 1.
    virtual bool canSetContentScaleFactor() const = 0;
    // Resizes the framebuffer to the frame size times scale.
    virtual void setContentScaleFactor(float scale) = 0;
    virtual float getContentScaleFactor() const = 0;
    // The screen's own scale: 1, or 2 on a high-density screen.
    virtual float getMainScreenScale() const = 0;

    // Makes the view's context current on this thread; false when it cannot.
    virtual bool makeCurrent() = 0;
    // Presents the finished frame.
    virtual void swapBuffers() = 0;
    // The view leaves the screen: the backend stops its frame driver and lets go
    // of platform resources it no longer needs. The object stays valid.
    virtual void releaseView() = 0;

    // GL viewport and scissor box, each value truncated to an integer.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);

    // Reads the framebuffer as drawn so far; false when nothing can be read.
    virtual bool readPixels(CCFramePixels* out);

    // ---- screenshots ----
    // Writes the next presented frame (what the screen shows) to a PNG file
    // at its present; a failure is logged. Every backend honours it.
    void captureNextFrame(const std::string& pngPath) { m_sCapturePath = pngPath; }
    bool isCapturePending() const { return !m_sCapturePath.empty(); }

    // ---- keyboard ----
    // open: the view takes the keyboard's text (the platform starts text input);
    // false: it lets go. The keyboard stays shut while the view cannot take it.
    void setIMEKeyboardState(bool open) { m_textInput.setIMEKeyboardState(open); }
    void setReturnKeyType(int type) { m_textInput.setReturnKeyType(type); }
    void setKeyboardType(int type) { m_textInput.setKeyboardType(type); }
    // The view's receiver of typed text; the backend feeds it platform events.
    CCTextInputReceiver* getTextInput() { return &m_textInput; }

protected:
    // Backends call this in swapBuffers, before presenting.
    void writePendingCapture();

private:
    CCTextInputReceiver m_textInput;
    std::string m_sCapturePath;
};
