// Process entry of the game.
//   quilmora                  prints its version and exits
//   quilmora --window         opens the game's window (an empty scene for now)
//   quilmora --headless       runs the same frames without a display
//   --seconds N               ends the window or headless run after N seconds
//   --screenshot FILE.png     writes the last frame shown before the end
//   --log-level LEVEL         error, warning, info (the default) or debug; the
//                             environment variable QM_LOG_LEVEL says the same
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/platform/headless/CCHeadlessRunLoop.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCLog.h"

namespace {

// The window in points: the 640 x 960 design at half size until the shell fits
// the design to the screen.
constexpr int kViewWidth = 320;
constexpr int kViewHeight = 480;

struct Options {
    bool window = false;
    bool headless = false;
    double seconds = -1;
    std::string screenshot;
};

// Ends the run after its time: writes the screenshot, then stops the run loop.
class EndTimer : public CCNode {
public:
    static EndTimer* make(const Options* options) {
        auto* timer = new EndTimer();
        timer->m_pOptions = options;
        timer->autorelease();
        return timer;
    }
    void end(float) {
        unschedule(schedule_selector(EndTimer::end));
        CCGLView* view = CCDirector::sharedDirector()->getOpenGLView();
        if (!m_pOptions->screenshot.empty() && view)
            view->captureNextFrame(m_pOptions->screenshot); // this frame, at its present
        CCRunLoop::mainRunLoop()->stop();
    }

private:
    const Options* m_pOptions = nullptr;
};

// Until the application shell exists: a view and an empty scene at 30 frames
// a second.
class ShellApplication : public CCApplication {
public:
    explicit ShellApplication(const Options& options) : m_options(options) {}

    bool initInstance() override {
        std::string error;
        if (m_options.headless)
            m_pView = CCHeadlessGLView::create(kViewWidth, kViewHeight, 1.f, &error);
        else
            m_pView = CCSDLGLView::create(kViewWidth, kViewHeight, "Quilmora", &error);
        if (!m_pView) {
            std::fprintf(stderr, "quilmora: %s\n", error.c_str());
            return false;
        }
        return true;
    }

    bool applicationDidFinishLaunching() override {
        CCDirector* director = CCDirector::sharedDirector();
        director->setOpenGLView(m_pView);
        director->setAnimationInterval(1.0 / 30);
        CCScene* scene = CCScene::node();
        if (m_options.seconds >= 0) {
            EndTimer* timer = EndTimer::make(&m_options);
            scene->addChild(timer);
            timer->schedule(schedule_selector(EndTimer::end), static_cast<float>(m_options.seconds));
        }
        director->runWithScene(scene);
        return true;
    }

private:
    Options m_options;
    CCGLView* m_pView = nullptr; // autoreleased; the director retains it
};

bool parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            options->window = true;
        } else if (std::strcmp(argv[i], "--headless") == 0) {
            options->headless = true;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            char* end = nullptr;
            options->seconds = std::strtod(argv[++i], &end);
            if (!end || *end || options->seconds < 0) {
                std::fprintf(stderr, "quilmora: --seconds wants a number of seconds, not '%s'\n", argv[i]);
                return false;
            }
        } else if (std::strcmp(argv[i], "--log-level") == 0 && i + 1 < argc) {
            CCLogLevel level;
            if (!ccParseLogLevel(argv[++i], &level)) {
                std::fprintf(stderr, "quilmora: --log-level wants error, warning, info or debug, not '%s'\n",
                             argv[i]);
                return false;
            }
            ccSetLogLevel(level);
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            options->screenshot = argv[++i];
        }
    }
    if (options->window && options->headless) {
        std::fprintf(stderr, "quilmora: --window and --headless exclude each other\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // --resources-dir, --documents-dir and --caches-dir move the game's folders.
    CCFileRoots::applyCommandLine(argc, argv);
    Options options;
    if (!parse(argc, argv, &options))
        return 2;
    std::printf("quilmora %s\n", QM_VERSION);
    std::printf("So far: the 2D engine (scene graph, actions, sprites, labels, menus, particles, touch and\n"
                "text input, audio, settings), the game-server client with its codec and request classes,\n"
                "the card collection and the sound player. The screens come next; --window or --headless\n"
                "shows the engine's empty first scene.\n");
    if (!options.window && !options.headless) {
        CCPoolManager::sharedPoolManager()->pop();
        return 0;
    }
    // Without a display the frames run on the wall clock all the same.
    CCHeadlessRunLoop headlessLoop;
    if (options.headless)
        headlessLoop.install();
    ShellApplication app(options);
    return app.run();
}
