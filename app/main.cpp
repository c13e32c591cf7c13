// Process entry of the game. See usage() for the command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/shell/AppController.h"
#include "app/shell/ScriptedRun.h"
#include "common/pages/NavigatorView.h"
#include "common/widgets/panels/VScrollLayer.h"
#include "net/config/GameConfig.h"
#include "net/http/ReplyWait.h"
#include "engine/platform/CCAudioEngine.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/platform/headless/CCHeadlessRunLoop.h"
#include "engine/platform/headless/CCStopSignals.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCCacheFolder.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"

namespace {

struct CommandLine {
    LaunchOptions launch;
    bool headless = false;
    bool fast = false;
    bool drawEveryFrame = false;
    bool help = false;
    bool version = false;
    std::string scriptFile;
};

void usage(FILE* out) {
    std::fprintf(out,
                 "Usage: quilmora [OPTION]...\n"
                 "Runs the game: in a window, or the same frames without a display.\n"
                 "\n"
                 "  --window               a window on the desktop (the default)\n"
                 "  --headless             no window: the frames are drawn off screen; SIGTERM, SIGHUP\n"
                 "                         or SIGINT (Ctrl+C) ends the game as closing its window does\n"
                 "  --size WxH             the window in pixels: the largest of the game's 2:3 shape\n"
                 "                         inside WxH and the display (default 640x960); the game\n"
                 "                         always draws 640x960 and the window shows it scaled\n"
                 "  --seconds N            end after N seconds of game time (default: run until closed)\n"
                 "  --screenshot FILE.png  write the last frame (640x960) before the end (needs --seconds)\n"
                 "  --script FILE          play a script of taps, drags, typing, waits, battle moves and\n"
                 "                         screenshots, a line each:\n");
    for (const std::string& form : scriptLineForms())
        std::fprintf(out, "                             %s\n", form.c_str());
    std::fprintf(
        out, "                         (points in the 320 x 480 design, origin top left; \" #\" starts\n"
             "                         a comment, \"\\#\" types a \"#\"; a failed wait, move or check ends\n"
             "                         with status 3)\n"
             "  --seed N               seed the game's one random source (boards, drops, draws\n"
             "                         and looks) so a run plays the same every time\n"
             "  --fast                 headless only: step the game clock as fast as frames can be\n"
             "                         stepped; every server reply reaches the game half a second of\n"
             "                         game time after its request, a page being drawn keeps the wall\n"
             "                         clock's pace, and a frame is drawn only for a picture taken\n"
             "                         (default: off)\n"
             "  --draw-every-frame     with --fast: draw every frame all the same, as a window does\n"
             "  --log-level LEVEL      error, warning, info or debug (default: info, or QM_LOG_LEVEL)\n"
             "  --resources-dir DIR    the bundle's folder (default: QM_RESOURCES_DIR, else resources\n"
             "                         beside the executable)\n"
             "  --documents-dir DIR    the player's documents folder: settings, saved battle and the\n"
             "                         local game server's world (default: QM_DOCUMENTS_DIR, else\n"
             "                         $XDG_DATA_HOME/quilmora, else ~/.local/share/quilmora)\n"
             "  --caches-dir DIR       the caches folder, downloaded resources among them (default:\n"
             "                         QM_CACHES_DIR, else $XDG_CACHE_HOME/quilmora, else\n"
             "                         ~/.cache/quilmora)\n"
             "  --version              print the version and exit\n"
             "  --help                 print this help and exit\n");
}

bool fail(const std::string& message) {
    std::fprintf(stderr, "quilmora: %s\n\n", message.c_str());
    usage(stderr);
    return false;
}

bool wantValue(int i, int argc, char** argv) {
    return i + 1 < argc && argv[i + 1][0] != '\0';
}

bool parse(int argc, char** argv, CommandLine* line) {
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--size" || arg == "--seconds" || arg == "--screenshot" ||
                                arg == "--script" || arg == "--log-level" || arg == "--seed";
        if (takesValue && !wantValue(i, argc, argv))
            return fail(arg + " wants a value");
        if (arg == "--window") {
            window = true;
        } else if (arg == "--headless") {
            line->headless = true;
        } else if (arg == "--fast") {
            line->fast = true;
        } else if (arg == "--draw-every-frame") {
            line->drawEveryFrame = true;
        } else if (arg == "--help" || arg == "-h") {
            line->help = true;
        } else if (arg == "--version") {
            line->version = true;
        } else if (arg == "--size") {
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(argv[++i], "%dx%d%c", &w, &h, &extra) != 2 || w < 160 || h < 240 || w > 8192 ||
                h > 8192)
                return fail(std::string("--size wants WIDTHxHEIGHT in pixels, at least 160x240, not '") +
                            argv[i] + "'");
            line->launch.widthPixels = w;
            line->launch.heightPixels = h;
        } else if (arg == "--seconds") {
            char* end = nullptr;
            line->launch.seconds = std::strtod(argv[++i], &end);
            if (!end || *end || !(line->launch.seconds >= 0))
                return fail(std::string("--seconds wants a number of seconds, not '") + argv[i] + "'");
        } else if (arg == "--screenshot") {
            line->launch.screenshot = argv[++i];
        } else if (arg == "--script") {
            line->scriptFile = argv[++i];
        } else if (arg == "--seed") {
            char* end = nullptr;
            errno = 0;
            const char* text = argv[++i];
            line->launch.seed = std::strtoull(text, &end, 10);
            if (!end || *end || text[0] == '-' || errno == ERANGE)
                return fail(std::string("--seed wants a whole number, not '") + text + "'");
            line->launch.seeded = true;
        } else if (arg == "--log-level") {
            CCLogLevel level;
            if (!ccParseLogLevel(argv[++i], &level))
                return fail(std::string("--log-level wants error, warning, info or debug, not '") + argv[i] +
                            "'");
            ccSetLogLevel(level);
        } else {
            return fail("unknown option '" + arg + "'");
        }
    }
    if (window && line->headless)
        return fail("--window and --headless exclude each other");
    if (line->fast && !line->headless)
        return fail("--fast needs --headless");
    if (line->drawEveryFrame && !line->fast)
        return fail("--draw-every-frame needs --fast");
    if (!line->launch.screenshot.empty() && line->launch.seconds < 0)
        return fail("--screenshot needs --seconds (or use a script's screenshot line)");
    if (!line->scriptFile.empty()) {
        std::ifstream in(line->scriptFile);
        if (!in)
            return fail("cannot read the script '" + line->scriptFile + "'");
        std::ostringstream text;
        text << in.rdbuf();
        line->launch.scriptText = text.str();
        if (line->launch.scriptText.empty())
            return fail("the script '" + line->scriptFile + "' is empty");
    }
    line->launch.window = !line->headless;
    line->launch.drawsOnDemand = line->fast && !line->drawEveryFrame;
    return true;
}

// Before the game's own static objects are made, earlier still than main:
// a signal that comes while the process loads asks the run to end too.
__attribute__((constructor(101))) void takeStopSignalsAtLoad() {
    CCStopSignals::install();
}

} // namespace

int main(int argc, char** argv) {
    // Before anything else: a SIGTERM, SIGINT or SIGHUP from here on only asks
    // the run to end, and the first turn of the run loop ends it through the
    // normal exit, whatever the set-up was doing when it came.
    CCStopSignals::install();
    // The executable's path, where the resource lookup finds the bundle.
    setenv("exec", argv[0], 1);
    CCFileRoots::applyCommandLine(argc, argv);
    CommandLine line;
    if (!parse(argc, argv, &line))
        return 2;
    if (line.help || line.version) {
        if (line.help)
            usage(stdout);
        else
            std::printf("quilmora %s\n", QM_VERSION);
        CCPoolManager::sharedPoolManager()->pop();
        return 0;
    }
    // A configuration file that cannot be read, or a server host of neither
    // form, would fail every request with a network error that says nothing
    // of why; its first load logged the one line that does.
    if (!GameConfig::shared().fileProblem().empty() ||
        !GameConfig::shared().gameServerHostProblem().empty()) {
        CCPoolManager::sharedPoolManager()->pop();
        return 2;
    }
    // Documents kept where the resource update puts its downloads would be
    // replaced by one (an index may name any file there), and those in the
    // notice drawing process's folder would share it with the process's own
    // folders: refused before anything is read or written.
    const std::string documents = CCFileRoots::chosenDocumentsDir();
    if (const char* folder = CCCacheFolder::holding(documents)) {
        CCLOGERROR(
            "the documents folder %s lies in %s; choose another (--documents-dir DIR or QM_DOCUMENTS_DIR)",
            ccLogText(documents, 1024).c_str(), CCCacheFolder::described(folder).c_str());
        CCPoolManager::sharedPoolManager()->pop();
        return 2;
    }
    // Without a display the frames run on the wall clock, or as fast as they
    // can be stepped with --fast, where the server's replies hold the clock.
    // The time a notice page may take to be drawn, where the configuration
    // names one (a test run on a loaded machine gives one no page reaches).
    const long long pageDeadlineMs = GameConfig::shared().getNumber(
        GameConfig::kNoticePageDeadlineMs, static_cast<long long>(CCHtmlPainter::kDefaultDeadline * 1000));
    if (pageDeadlineMs > 0)
        CCHtmlPainter::settings().deadline = static_cast<float>(pageDeadlineMs) / 1000;
    CCManualClock fastClock;
    CCHeadlessRunLoop headlessLoop(line.fast ? &fastClock : nullptr);
    // A reply in a fast run takes the same game time however busy the
    // machine; the wall-clock wait for one is bounded by the transfer's own
    // time-outs well before this.
    ReplyWait replyWait(&fastClock, ReplyWait::kLatency, 120);
    if (line.fast) {
        replyWait.paceReplies();
        headlessLoop.setBeforeClockMoves([&replyWait](double step) { replyWait.beforeClockMoves(step); });
        // A fling is timed on the game's clock too: a drag carries the page as
        // far however fast the machine steps the frames.
        NavigatorView::setProcessorClock(&fastClock);
        Ui::VScrollLayer::setFlingClock(&fastClock);
        // So are the effects: one the game has left behind gives its channel up.
        CCAudioEngine::sharedEngine()->setEffectClock(&fastClock);
    }
    if (line.headless) {
        headlessLoop.install();
        // The loop ends at its first turn after a stop signal, one that came
        // during the set-up too.
        headlessLoop.stopOnSignals();
    }
    AppController controller;
    return controller.run(line.launch);
}
