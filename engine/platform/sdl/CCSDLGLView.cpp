#include "engine/platform/sdl/CCSDLGLView.h"

#include <SDL2/SDL.h>
#include <GLES/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

bool initVideo(std::string* error) {
    // One stream of pointer events: no mouse events made up from fingers and no
    // finger events made up from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fail(error, std::string("no display: no windowing system can be reached (") + SDL_GetError() + ")." +
                        kUseHeadless);
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (isInvisibleDriver(driver) && !driverRequested(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail(error, std::string("no display: neither DISPLAY nor WAYLAND_DISPLAY leads to a screen (SDL "
                                "found only its '") +
                        driver + "' driver)." + kUseHeadless);
        return false;
    }
    return true;
}

void* lookupProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
} // namespace

CCSDLGLView::CCSDLGLView(int width, int height) : m_nWidth(width), m_nHeight(height) {}

CCSDLGLView* CCSDLGLView::create(int widthPoints, int heightPoints, const char* title, std::string* error) {
    if (widthPoints <= 0 || heightPoints <= 0 || widthPoints > 8192 || heightPoints > 8192) {
        fail(error, "window: a window of " + std::to_string(widthPoints) + " x " +
                        std::to_string(heightPoints) + " points cannot be made");
        return nullptr;
    }
    if (!initVideo(error))
        return nullptr;
    CCSDLGLView* view = new CCSDLGLView(widthPoints, heightPoints);
    if (!view->init(title ? title : "", error)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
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

    m_pWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_nWidth, m_nHeight,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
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
    glViewport(0, 0, m_nWidth, m_nHeight);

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
    int w = static_cast<int>(m_nWidth * scale);
    int h = static_cast<int>(m_nHeight * scale);
    SDL_SetWindowSize(m_pWindow, w, h);
    if (makeCurrent())
        glViewport(0, 0, w, h);
}

bool CCSDLGLView::makeCurrent() {
    return m_pContext && SDL_GL_MakeCurrent(m_pWindow, m_pContext) == 0;
}

void CCSDLGLView::swapBuffers() {
    writePendingCapture();
    SDL_GL_SwapWindow(m_pWindow);
    ++m_uPresentedFrames;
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
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            CCRunLoop::mainRunLoop()->stop();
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
        slots.touchesMoved(
            {{kMouseFinger, event.motion.x / m_fContentScale, event.motion.y / m_fContentScale}});
        return;
    }
    // The left button is the finger; mouse events made up from real fingers are
    // left to the finger events.
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return;
    CCPlatformTouch finger{kMouseFinger, event.button.x / m_fContentScale, event.button.y / m_fContentScale};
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
    CCPlatformTouch finger{0, f.x * m_nWidth, f.y * m_nHeight};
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
