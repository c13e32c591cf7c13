/*
 * Gives the engine an OpenGL ES 1 context with no window or surface, drawing into a framebuffer
 * object. create runs initContext and then buildFramebuffer, which needs the context to be current
 * and the framebuffer functions loaded. Views share one counted EGL display, while each has its
 * own context, so makeCurrent must come before drawing when several views are alive. swapBuffers
 * ends a frame.
 */
#include "engine/platform/headless/CCHeadlessGLView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

#include "engine/platform/CCGLFramebuffer.h"
#include "engine/support/CCLog.h"

namespace {
// One EGL display for every headless view: eglTerminate is not counted, so the
// display is terminated only when the last view lets go.
EGLDisplay s_display = EGL_NO_DISPLAY;
// Views holding s_display; the handle is valid only while this is above 0.
int s_displayUsers = 0;

void* lookupProc(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Pads to at least four digits, so 12289 gives "0x3001".
std::string hex(unsigned int code) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", code);
    return text;
}

void fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

// Each success must be paired with one releaseDisplay. The count rises only once the display is
// initialised, so a failed attempt leaves it at 0 and the next view starts afresh.
EGLDisplay acquireDisplay(std::string* error) {
    if (s_displayUsers > 0) {
        ++s_displayUsers;
        return s_display;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        fail(error, "headless GL: EGL has no eglGetPlatformDisplayEXT (is Mesa's EGL installed?)");
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        fail(error, "headless GL: no EGL display on the surfaceless platform (EGL error " +
                        hex(eglGetError()) + ")");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        fail(error,
             "headless GL: the EGL display cannot be initialised (EGL error " + hex(eglGetError()) + ")");
        return EGL_NO_DISPLAY;
    }
    s_display = display;
    s_displayUsers = 1;
    return display;
}

void releaseDisplay() {
    if (s_displayUsers == 0)
        return;
    if (--s_displayUsers == 0) {
        eglTerminate(s_display);
        // A context of some other display may still be current on this thread.
        if (eglGetCurrentContext() == EGL_NO_CONTEXT)
            eglReleaseThread();
        s_display = EGL_NO_DISPLAY;
    }
}
} // namespace

CCHeadlessGLView::CCHeadlessGLView(int width, int height, float screenScale)
    : m_nWidth(width), m_nHeight(height), m_fScreenScale(screenScale) {}

// The limit of 8192 is in points, before any content scale. The view returned is autoreleased, so
// a caller that keeps it must retain it. On failure the release runs the destructor, which undoes
// whatever initContext had reached.
CCHeadlessGLView* CCHeadlessGLView::create(int widthPoints, int heightPoints, float screenScale,
                                           std::string* error) {
    if (widthPoints <= 0 || heightPoints <= 0 || widthPoints > 8192 || heightPoints > 8192) {
        fail(error, "headless GL: a view of " + std::to_string(widthPoints) + " x " +
                        std::to_string(heightPoints) + " points cannot be made");
        return nullptr;
    }
    if (screenScale != 1.f && screenScale != 2.f) {
        fail(error, "headless GL: the screen scale must be 1 or 2");
        return nullptr;
    }
    CCHeadlessGLView* view = new CCHeadlessGLView(widthPoints, heightPoints, screenScale);
    if (!view->initContext(error) || !view->buildFramebuffer(error)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool CCHeadlessGLView::initContext(std::string* error) {
    EGLDisplay display = acquireDisplay(error);
    if (display == EGL_NO_DISPLAY)
        return false;
    // Stored before anything else can fail, so the destructor gives the display's count back on
    // every later error.
    m_pDisplay = display;

    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        fail(error, "headless GL: EGL cannot bind the OpenGL ES API (EGL error " + hex(eglGetError()) + ")");
        return false;
    }
    // No surface is ever made (frames go to a framebuffer object), so any
    // surface type will do; the default would ask for windows.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match at all, hence the check of count too.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        fail(error, "headless GL: EGL offers no configuration for OpenGL ES 1 (EGL error " +
                        hex(eglGetError()) + ")");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        fail(error,
             "headless GL: no OpenGL ES 1.1 context can be made (EGL error " + hex(eglGetError()) + ")");
        return false;
    }
    // Kept before it is made current, so that a failure in the next step still gets it destroyed.
    m_pContext = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        fail(error, "headless GL: the context cannot be made current without a surface (EGL error " +
                        hex(eglGetError()) + ")");
        return false;
    }
    if (!ccGLLoadFramebufferFunctions(lookupProc)) {
        fail(error, "headless GL: the OES framebuffer functions are missing");
        return false;
    }
    // glGetString needs the current context and may return null, which a std::string cannot be
    // built from.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_sVersion = version ? version : "";
    m_sRenderer = renderer ? renderer : "";
    return true;
}

// Pixel sides are points times the content scale, fractions dropped: 320 x 480 at 2 gives 640 x
// 960, and 333 at 1.5 gives 499. The screen scale plays no part.
bool CCHeadlessGLView::buildFramebuffer(std::string* error) {
    const int w = static_cast<int>(m_nWidth * m_fContentScale);
    const int h = static_cast<int>(m_nHeight * m_fContentScale);
    if (m_frame.build(w, h, error))
        return true;
    if (error)
        *error = "headless GL: " + *error;
    return false;
}

CCHeadlessGLView::~CCHeadlessGLView() {
    // The framebuffer goes with the context. Another view's context, when it
    // is the current one, stays current: views may go in any order.
    if (m_pContext) {
        // EGL puts off destroying a context that is still current, so it is unbound first. The
        // display goes last, as destroying the context needs it.
        if (eglGetCurrentContext() == m_pContext)
            eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_pDisplay, m_pContext);
    }
    if (m_pDisplay)
        releaseDisplay();
}

// The new scale is stored first because buildFramebuffer reads it, and the context is made current
// because the build issues GL calls to whichever context is current.
void CCHeadlessGLView::setContentScaleFactor(float scale) {
    if (scale <= 0.f || scale == m_fContentScale)
        return;
    m_fContentScale = scale;
    std::string error;
    if (!makeCurrent() || !buildFramebuffer(&error))
        CCLOGERROR("%s", error.c_str());
}

bool CCHeadlessGLView::makeCurrent() {
    if (!m_pContext)
        return false;
    if (!eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, m_pContext))
        return false;
    // Without a surface there is no default framebuffer to draw to, so the view's own is bound
    // each time.
    m_frame.bind();
    return true;
}

// With no surface there is nothing to swap: a frame counts as presented once its commands have
// finished. A pending capture is written before the count goes up.
void CCHeadlessGLView::swapBuffers() {
    writePendingCapture();
    // Wait for the frame, as a screen's swap does. A flush alone lets a
    // software rasteriser that is slower than the frame rate queue frame after
    // frame, each holding its draw commands: hundreds of MB within minutes.
    glFinish();
    ++m_uPresentedFrames;
}
