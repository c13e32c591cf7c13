#include "engine/platform/sdl/CCSDLGLView.h"

#include <SDL2/SDL.h>
#include <GLES/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCFramePNG.h"
#include "engine/platform/CCGLFramebuffer.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/platform/sdl/CCSDLRunLoopSource.h"
#include "engine/support/CCLog.h"

std::atomic<int> CCSDLGLView::s_openWindows{0};

namespace {
std::vector<CCSDLGLView*> s_views;

void fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

const char* const kUseHeadless = " Run the game with --headless to play without a display.";

// SDL falls back to drivers that draw nowhere when no windowing system answers;
// a window there would be invisible, so only a driver asked for by name counts.
bool isInvisibleDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool driverRequested(const char* driver) {
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    return wanted && driver && strcasestr(wanted, driver) != nullptr;
}

bool setInEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool displayNamed() {
    return setInEnvironment("DISPLAY");
}

// Without a runtime folder no Wayland compositor can be found (unless
// WAYLAND_DISPLAY names its socket by full path), and libwayland prints its
// own "error: XDG_RUNTIME_DIR is invalid" while SDL probes for one: then SDL
// is pointed at its other drivers, so the game's own message is all that is
// said. Drivers the user names in SDL_VIDEODRIVER win over this.
void skipWaylandWhereItCannotBe() {
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    if (setInEnvironment("XDG_RUNTIME_DIR") || (socket && socket[0] == '/'))
        return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || std::strcmp(driver, "wayland") == 0)
            continue;
        if (!others.empty())
            others += ',';
        others += driver;
    }
    if (!others.empty())
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, others.c_str(), SDL_HINT_DEFAULT);
}

// SDL's video, brought up once for the process and left up.
bool initVideo(std::string* error) {
    // One stream of pointer events: no mouse events made up from fingers and no
    // finger events made up from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    skipWaylandWhereItCannotBe();
    // An X server without a session resets when its last client has left (the
    // game a moment ago, or the one before it) and refuses connections while
    // it does; SDL then falls back to a driver that draws nowhere. A named
    // display is given a moment to come back.
    const int attempts = displayNamed() ? 20 : 1;
    for (int attempt = 1;; ++attempt) {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            fail(error, std::string("no display: no windowing system can be reached (") + SDL_GetError() +
                            ")." + kUseHeadless);
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!isInvisibleDriver(driver) || driverRequested(driver))
            return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (attempt >= attempts) {
            fail(error, std::string("no display: neither DISPLAY nor WAYLAND_DISPLAY leads to a screen (SDL "
                                    "found only its '") +
                            driver + "' driver)." + kUseHeadless);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void* lookupProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
} // namespace

CCSDLGLView::CCSDLGLView(int width, int height, int windowWidth, int windowHeight)
    : m_nWidth(width), m_nHeight(height), m_nWindowWidth(windowWidth), m_nWindowHeight(windowHeight) {}

CCSDLGLView* CCSDLGLView::create(int widthPoints, int heightPoints, const char* title, std::string* error) {
    return create(widthPoints, heightPoints, static_cast<int>(widthPoints * kScreenScale),
                  static_cast<int>(heightPoints * kScreenScale), title, error);
}

CCSDLGLView* CCSDLGLView::create(int widthPoints, int heightPoints, int windowWidth, int windowHeight,
                                 const char* title, std::string* error) {
    if (widthPoints <= 0 || heightPoints <= 0 || widthPoints > 8192 || heightPoints > 8192) {
        fail(error, "window: a window of " + std::to_string(widthPoints) + " x " +
                        std::to_string(heightPoints) + " points cannot be made");
        return nullptr;
    }
    if (windowWidth <= 0 || windowHeight <= 0 || windowWidth > 16384 || windowHeight > 16384) {
        fail(error, "window: a window of " + std::to_string(windowWidth) + " x " +
                        std::to_string(windowHeight) + " pixels cannot be made");
        return nullptr;
    }
    if (!initVideo(error))
        return nullptr;
    CCSDLGLView* view = new CCSDLGLView(widthPoints, heightPoints, windowWidth, windowHeight);
    if (!view->init(title ? title : "", error)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool CCSDLGLView::usableDisplaySize(int* width, int* height, std::string* error) {
    if (!initVideo(error))
        return false;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        fail(error, std::string("the display's size is not known (") + SDL_GetError() + ")");
        return false;
    }
    *width = bounds.w;
    *height = bounds.h;
    return true;
}

bool CCSDLGLView::init(const char* title, std::string* error) {
    // Counted from here so that the destructor's bookkeeping matches.
    ++s_openWindows;
    s_views.push_back(this);

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    m_pWindow =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_nWindowWidth,
                         m_nWindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!m_pWindow) {
        fail(error, std::string("window: SDL cannot open a window (") + SDL_GetError() + ")." + kUseHeadless);
        return false;
    }
    m_uWindowID = SDL_GetWindowID(m_pWindow);
    m_pContext = SDL_GL_CreateContext(m_pWindow);
    if (!m_pContext) {
        fail(error, std::string("window: no OpenGL ES 1.1 context for the window (") + SDL_GetError() + ")");
        return false;
    }
    if (SDL_GL_MakeCurrent(m_pWindow, m_pContext) != 0) {
        fail(error,
             std::string("window: the OpenGL ES context cannot be made current (") + SDL_GetError() + ")");
        return false;
    }
    // Frames are paced by the display link; waiting for the screen's refresh
    // as well only keeps the picture from tearing where the driver offers it.
    SDL_GL_SetSwapInterval(1);
    if (!ccGLLoadFramebufferFunctions(lookupProc)) {
        fail(error, "window: the OES framebuffer functions are missing");
        return false;
    }
    if (!m_frame.build(m_nWidth, m_nHeight, error)) {
        if (error)
            *error = "window: " + *error;
        return false;
    }
    SDL_SetWindowMinimumSize(m_pWindow, 80, 120);

    // SDL delivers text from the start; the game wants it only while a text
    // field holds the keyboard.
    SDL_StopTextInput();
    getTextInput()->setKeyboardSwitch([](bool active) {
        if (active)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    });
    CCRunLoop::mainRunLoop()->setSource(CCSDLRunLoopSource::sharedSource());
    return true;
}

CCSDLGLView::~CCSDLGLView() {
    s_views.erase(std::remove(s_views.begin(), s_views.end(), this), s_views.end());
    if (m_pContext) {
        if (SDL_GL_GetCurrentContext() == m_pContext)
            SDL_GL_MakeCurrent(m_pWindow, nullptr);
        SDL_GL_DeleteContext(m_pContext);
    }
    if (m_pWindow)
        SDL_DestroyWindow(m_pWindow);
    // SDL's video stays up for the process: taking it down and up again
    // leaves the X11 driver unable to start after a few rounds.
    if (--s_openWindows == 0 && CCRunLoop::mainRunLoop()->getSource() == CCSDLRunLoopSource::sharedSource())
        CCRunLoop::mainRunLoop()->setSource(nullptr);
}

CCSDLGLView* CCSDLGLView::viewForWindowID(unsigned int windowID) {
    for (CCSDLGLView* view : s_views)
        if (view->m_uWindowID == windowID)
            return view;
    return nullptr;
}

CCSDLGLView* CCSDLGLView::onlyView() {
    return s_views.size() == 1 ? s_views.front() : nullptr;
}

void CCSDLGLView::setContentScaleFactor(float scale) {
    if (scale <= 0.f || scale == m_fContentScale)
        return;
    m_fContentScale = scale;
    m_bHasFrame = false;
    std::string error;
    if (!makeCurrent() ||
        !m_frame.build(static_cast<int>(m_nWidth * scale), static_cast<int>(m_nHeight * scale), &error))
        CCLOGERROR("window: %s", error.c_str());
}

bool CCSDLGLView::makeCurrent() {
    if (!m_pContext || SDL_GL_MakeCurrent(m_pWindow, m_pContext) != 0)
        return false;
    m_frame.bind();
    return true;
}

void CCSDLGLView::swapBuffers() {
    writePendingCapture();
    m_bHasFrame = true;
    present();
    ++m_uPresentedFrames;
}

CCFrameFit CCSDLGLView::getFrameFit() const {
    int w = 0, h = 0;
    if (m_pWindow)
        SDL_GetWindowSize(m_pWindow, &w, &h);
    return CCFrameFit::fit(CCSize(float(m_nWidth), float(m_nHeight)), CCSize(float(w), float(h)));
}

CCPoint CCSDLGLView::toPoints(float windowX, float windowY) const {
    return getFrameFit().toFrame(CCPoint(windowX, windowY), CCSize(float(m_nWidth), float(m_nHeight)));
}

void CCSDLGLView::present() {
    if (!m_pWindow || !m_frame.isBuilt())
        return;
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_pWindow, &drawableWidth, &drawableHeight);
    // A software driver learns the window's new size only at a swap: the
    // first picture after a resize is shown again at the right size.
    const bool resized = drawableWidth != m_nPresentedWidth || drawableHeight != m_nPresentedHeight;
    m_nPresentedWidth = drawableWidth;
    m_nPresentedHeight = drawableHeight;
    for (int pass = resized ? 2 : 1; pass > 0; --pass)
        presentOnce(drawableWidth, drawableHeight);
}

void CCSDLGLView::presentOnce(int drawableWidth, int drawableHeight) {
    const CCFrameFit fit = CCFrameFit::fit(CCSize(float(m_frame.width()), float(m_frame.height())),
                                           CCSize(float(drawableWidth), float(drawableHeight)));

    // What the engine's drawing leaves set, given back afterwards.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    GLint envMode = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    const GLenum switches[] = {GL_BLEND,        GL_DEPTH_TEST,          GL_SCISSOR_TEST, GL_TEXTURE_2D,
                               GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY};
    GLboolean wasOn[std::size(switches)];
    for (size_t i = 0; i < std::size(switches); ++i)
        wasOn[i] = glIsEnabled(switches[i]);

    // The frame into the texture the window is drawn from (made again when
    // its size changed or an engine texture's late delete took its name).
    const int width = m_frame.width(), height = m_frame.height();
    if (!m_uPresentTexture || !glIsTexture(m_uPresentTexture) || m_nPresentTextureWidth != width ||
        m_nPresentTextureHeight != height) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        m_uPresentTexture = name;
        m_nPresentTextureWidth = width;
        m_nPresentTextureHeight = height;
    }
    glBindTexture(GL_TEXTURE_2D, m_uPresentTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);

    ccGLFramebuffer().bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom; the fit from the top.
    glViewport(fit.x, drawableHeight - fit.y - fit.height, fit.width, fit.height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_uPresentTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.f, 1.f, 1.f, 1.f);
    static const GLfloat corners[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
    static const GLfloat texels[] = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, texels);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(m_pWindow);

    m_frame.bind();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glColor4f(color[0], color[1], color[2], color[3]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    for (size_t i = 0; i < std::size(switches); ++i) {
        const GLenum which = switches[i];
        const bool clientState =
            which == GL_VERTEX_ARRAY || which == GL_TEXTURE_COORD_ARRAY || which == GL_COLOR_ARRAY;
        if (clientState)
            wasOn[i] ? glEnableClientState(which) : glDisableClientState(which);
        else
            wasOn[i] ? glEnable(which) : glDisable(which);
    }
}

void CCSDLGLView::releaseView() {
    CCDirectorCaller::destroy();
    CCGLViewBridge::sharedOpenGLView()->getTouchSlots().reset();
    m_fingerIds.clear();
    m_bMouseDown = false;
    SDL_StopTextInput();
    if (m_pWindow)
        SDL_HideWindow(m_pWindow);
    // Nothing is left to show: the application ends.
    CCRunLoop::mainRunLoop()->stop();
}

void CCSDLGLView::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            CCRunLoop::mainRunLoop()->stop();
        } else if ((event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_EXPOSED) &&
                   m_bHasFrame && makeCurrent()) {
            // The last frame at the window's new size, without waiting for the
            // next one (a paused game draws four a second).
            present();
        }
        break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        handleKey(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
        handleMouse(event);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        handleFinger(event);
        break;
    default:
        break;
    }
}

void CCSDLGLView::handleKey(const SDL_Event& event) {
    CCTextInputReceiver* input = getTextInput();
    if (event.type == SDL_TEXTINPUT) {
        input->keyText(event.text.text);
    } else if (event.type == SDL_TEXTEDITING) {
        input->keyComposition(event.edit.text);
    } else if (event.type == SDL_KEYDOWN) {
        SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_BACKSPACE)
            input->keyBackspace();
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
            input->keyEnter();
    }
}

void CCSDLGLView::handleMouse(const SDL_Event& event) {
    CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which == SDL_TOUCH_MOUSEID || !m_bMouseDown)
            return;
        const CCPoint at = toPoints(float(event.motion.x), float(event.motion.y));
        slots.touchesMoved({{kMouseFinger, at.x, at.y}});
        return;
    }
    // The left button is the finger; mouse events made up from real fingers are
    // left to the finger events.
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return;
    const CCPoint at = toPoints(float(event.button.x), float(event.button.y));
    CCPlatformTouch finger{kMouseFinger, at.x, at.y};
    if (event.type == SDL_MOUSEBUTTONDOWN && !m_bMouseDown) {
        m_bMouseDown = true;
        slots.touchesBegan({finger});
    } else if (event.type == SDL_MOUSEBUTTONUP && m_bMouseDown) {
        m_bMouseDown = false;
        slots.touchesEnded({finger});
    }
}

void CCSDLGLView::handleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    if (f.touchId == SDL_MOUSE_TOUCHID)
        return; // made up from the mouse, which is handled as itself
    // Finger positions come as fractions of the window.
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(m_pWindow, &windowWidth, &windowHeight);
    const CCPoint at = toPoints(f.x * windowWidth, f.y * windowHeight);
    CCPlatformTouch finger{0, at.x, at.y};
    auto key = std::make_pair(static_cast<int64_t>(f.touchId), static_cast<int64_t>(f.fingerId));
    CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    auto known = m_fingerIds.find(key);
    if (event.type == SDL_FINGERDOWN) {
        if (known == m_fingerIds.end())
            known = m_fingerIds.emplace(key, m_nextFingerId++).first;
        finger.id = known->second;
        slots.touchesBegan({finger});
        return;
    }
    if (known == m_fingerIds.end())
        return; // a finger that went down before the window saw it
    finger.id = known->second;
    if (event.type == SDL_FINGERMOTION) {
        slots.touchesMoved({finger});
    } else {
        m_fingerIds.erase(known);
        slots.touchesEnded({finger});
    }
}
