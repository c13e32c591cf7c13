#pragma once
// The headless backend: a real OpenGL ES 1.1 context from Mesa through EGL on
// the surfaceless platform (no window, no display server), drawing into a
// framebuffer object of the view's size in pixels (CCOffscreenFrame, the one a
// window presents from). Frames are read back with readPixels. Tests and tools that run without a screen use
// it.
//
// Usage:
//   std::string error;
//   CCHeadlessGLView* view = CCHeadlessGLView::create(320, 480, 1.f, &error);
//   if (!view) { /* report error, exit non-zero */ }
//   CCDirector::sharedDirector()->setOpenGLView(view);   // retains it
//
// The context is made current on creation and stays current on the creating
// thread. Several views may exist; they share one EGL display, terminated when
// the last view goes.
#include <string>

#include "engine/platform/CCGLView.h"
#include "engine/platform/CCOffscreenFrame.h"

class CCHeadlessGLView : public CCGLView {
public:
    // A view of width x height points on a screen of scale screenScale (1 or 2;
    // what getMainScreenScale answers). The framebuffer starts at content scale
    // 1. Autoreleased; null with *error describing the failure when EGL, the
    // context or the framebuffer cannot be had.
    static CCHeadlessGLView* create(int widthPoints, int heightPoints, float screenScale = 1.f,
                                    std::string* error = nullptr);
    ~CCHeadlessGLView() override;

    CCSize getFrameSize() const override { return CCSize(float(m_nWidth), float(m_nHeight)); }
    bool canSetContentScaleFactor() const override { return true; }
    // Rebuilds the framebuffer at the new size in pixels.
    void setContentScaleFactor(float scale) override;
    float getContentScaleFactor() const override { return m_fContentScale; }
    float getMainScreenScale() const override { return m_fScreenScale; }
    bool makeCurrent() override;
    // Finishes the frame; counted for tests.
    void swapBuffers() override;
    // Nothing to take off a screen; the context stays usable.
    void releaseView() override {}

    unsigned int getPresentedFrames() const { return m_uPresentedFrames; }
    // The GL_VERSION and GL_RENDERER texts of the context.
    const std::string& getGLVersion() const { return m_sVersion; }
    const std::string& getGLRenderer() const { return m_sRenderer; }

private:
    CCHeadlessGLView(int width, int height, float screenScale);
    bool initContext(std::string* error);
    bool buildFramebuffer(std::string* error);

    int m_nWidth;
    int m_nHeight;
    float m_fScreenScale;
    float m_fContentScale = 1.f;
    void* m_pDisplay = nullptr; // EGLDisplay
    void* m_pContext = nullptr; // EGLContext
    CCOffscreenFrame m_frame;
    unsigned int m_uPresentedFrames = 0;
    std::string m_sVersion;
    std::string m_sRenderer;
};
