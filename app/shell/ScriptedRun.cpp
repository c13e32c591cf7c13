#include "app/shell/ScriptedRun.h"

#include "app/shell/ScriptedMove.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "common/pages/NavigatorView.h"
#include "common/widgets/panels/VScrollLayer.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/CCGLView.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/CCNode.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace {

// A wait holds until touches have flowed this long: a reply that hides the
// waiting indicator often starts a transition a frame later.
constexpr double kIdleSeconds = 0.2;
bool s_runFailed = false;

constexpr float kDesignWidth = 320, kDesignHeight = 480;
constexpr intptr_t kScriptFinger = 7; // a finger no window event uses

bool number(const std::string& word, double* out) {
    if (word.empty())
        return false;
    char* end = nullptr;
    *out = std::strtod(word.c_str(), &end);
    return end && *end == '\0' && std::isfinite(*out);
}

bool point(const std::string& x, const std::string& y, float* px, float* py, std::string* why) {
    double vx = 0, vy = 0;
    if (!number(x, &vx) || !number(y, &vy)) {
        *why = "a point is two numbers";
        return false;
    }
    if (vx < 0 || vx > kDesignWidth || vy < 0 || vy > kDesignHeight) {
        *why = "the point lies outside the 320 x 480 screen";
        return false;
    }
    *px = static_cast<float>(vx);
    *py = static_cast<float>(vy);
    return true;
}

// One line cut into its words up to the comment: a comment starts at a word
// beginning with "#", so "#" glued to a word stays part of it.
struct LineWords {
    std::vector<std::string> words;
    // The raw text from the fourth word (the first after the command) up to
    // the comment, spaces inside kept: what a type line types.
    std::string rest;
};

LineWords cutLine(const std::string& line) {
    LineWords out;
    size_t restBegin = std::string::npos, restEnd = 0;
    for (size_t at = line.find_first_not_of(" \t"); at != std::string::npos;
         at = line.find_first_not_of(" \t", at)) {
        if (line[at] == '#')
            break;
        const size_t end = std::min(line.size(), line.find_first_of(" \t", at));
        out.words.push_back(line.substr(at, end - at));
        if (out.words.size() == 4)
            restBegin = at;
        restEnd = end;
        at = end;
    }
    if (restBegin != std::string::npos)
        out.rest = line.substr(restBegin, restEnd - restBegin);
    return out;
}

// "\#" in a typed text is a "#" the comment rule would otherwise take; "\n"
// is the keyboard's Return (a field that sends on Return, like a note's).
std::string unescapeTyped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && next == '#') {
            out += '#';
            ++i;
        } else if (text[i] == '\\' && next == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

using Args = std::vector<std::string>;

bool parseTap(const Args& args, const std::string&, ScriptStep* step, std::string* why) {
    step->kind = ScriptStep::Kind::Tap;
    const bool until = args.size() > 2;
    if (until) {
        step->kind = ScriptStep::Kind::TapUntil;
        if (args.size() < 5 || args.size() > 6 || args[2] != "until" ||
            (args[3] != "shown" && args[3] != "gone")) {
            *why = "tap wants X Y [until shown|gone NAME [BOUND]]";
            return false;
        }
        step->untilGone = args[3] == "gone";
        step->text = args[4];
        if (args.size() == 6 && (!number(args[5], &step->bound) || step->bound <= 0)) {
            *why = "the taps' bound is not a positive number of seconds";
            return false;
        }
    } else if (args.size() != 2) {
        *why = "tap wants X Y [until shown|gone NAME [BOUND]]";
        return false;
    }
    return point(args[0], args[1], &step->x1, &step->y1, why);
}

bool parseDrag(const Args& args, const std::string&, ScriptStep* step, std::string* why) {
    step->kind = ScriptStep::Kind::Drag;
    if (args.size() != 5) {
        *why = "drag wants X1 Y1 X2 Y2 DURATION";
        return false;
    }
    if (!point(args[0], args[1], &step->x1, &step->y1, why) ||
        !point(args[2], args[3], &step->x2, &step->y2, why))
        return false;
    if (!number(args[4], &step->duration) || step->duration <= 0) {
        *why = "the drag's duration is not a positive number of seconds";
        return false;
    }
    return true;
}

bool parseType(const Args&, const std::string& rest, ScriptStep* step, std::string* why) {
    step->kind = ScriptStep::Kind::Type;
    step->text = unescapeTyped(rest);
    if (step->text.empty()) {
        *why = "type wants a text";
        return false;
    }
    return true;
}

bool parseScreenshot(const Args& args, const std::string&, ScriptStep* step, std::string* why) {
    step->kind = ScriptStep::Kind::Screenshot;
    if (args.size() != 1 || args[0].size() < 5 || args[0].substr(args[0].size() - 4) != ".png") {
        *why = "screenshot wants one FILE.png";
        return false;
    }
    step->text = args[0];
    return true;
}

bool parseWait(const Args& args, const std::string&, ScriptStep* step, std::string* why) {
    const bool shown = !args.empty() && args[0] == "shown";
    const bool idle = !args.empty() && args[0] == "idle";
    const bool board = !args.empty() && args[0] == "board";
    const size_t boundAt = shown ? 2 : 1;
    if ((!shown && !idle && !board) || (shown && args.size() < 2) || args.size() > boundAt + 1) {
        *why = "wait wants \"shown NAME [BOUND]\", \"idle [BOUND]\" or \"board [BOUND]\"";
        return false;
    }
    step->kind = shown  ? ScriptStep::Kind::WaitShown
                 : idle ? ScriptStep::Kind::WaitIdle
                        : ScriptStep::Kind::WaitBoard;
    if (shown)
        step->text = args[1];
    if (args.size() > boundAt && (!number(args[boundAt], &step->bound) || step->bound <= 0)) {
        *why = "the wait's bound is not a positive number of seconds";
        return false;
    }
    return true;
}

bool parseNoErrors(const Args& args, const std::string&, ScriptStep* step, std::string* why) {
    step->kind = ScriptStep::Kind::NoErrors;
    if (!args.empty()) {
        *why = "no-errors takes nothing";
        return false;
    }
    return true;
}

bool parseMove(const Args& args, const std::string&, ScriptStep* step, std::string* why) {
    step->kind = ScriptStep::Kind::Move;
    if (args.size() > 1 || (args.size() == 1 && (!number(args[0], &step->bound) || step->bound <= 0))) {
        *why = "move wants nothing or a BOUND of seconds";
        return false;
    }
    return true;
}

bool parseQuit(const Args& args, const std::string&, ScriptStep* step, std::string* why) {
    step->kind = ScriptStep::Kind::Quit;
    if (!args.empty()) {
        *why = "quit takes nothing";
        return false;
    }
    return true;
}

// The commands a line may give after "at SECONDS": each reads its words (and
// the raw rest of the line) into the step, and shows its forms in the help.
struct Command {
    const char* name;
    bool (*parse)(const Args& args, const std::string& rest, ScriptStep* step, std::string* why);
    std::vector<const char*> forms; // whole lines, as the help shows them
    bool takesText = false;         // its words are free text, "#" among them
};
const Command kCommands[] = {
    {"tap",
     parseTap,
     {"at SECONDS tap X Y", "at SECONDS tap X Y until shown NAME [BOUND]",
      "at SECONDS tap X Y until gone NAME [BOUND]"}},
    {"drag", parseDrag, {"at SECONDS drag X1 Y1 X2 Y2 DURATION"}},
    {"type", parseType, {"at SECONDS type TEXT"}, true},
    {"screenshot", parseScreenshot, {"at SECONDS screenshot FILE.png"}},
    {"quit", parseQuit, {"at SECONDS quit"}},
    {"wait",
     parseWait,
     {"at SECONDS wait shown NAME [BOUND]", "at SECONDS wait idle [BOUND]", "at SECONDS wait board [BOUND]"}},
    {"no-errors", parseNoErrors, {"at SECONDS no-errors"}},
    {"move", parseMove, {"at SECONDS move [BOUND]"}},
};

// False with *why for a bad line; a line of nothing but a comment or spaces
// gives no step (*skip).
bool parseLine(const std::string& line, ScriptStep* step, bool* skip, std::string* why) {
    const LineWords cut = cutLine(line);
    *skip = cut.words.empty();
    if (*skip)
        return true;
    if (cut.words.size() < 3 || cut.words[0] != "at") {
        *why = "expected \"at SECONDS COMMAND ...\"";
        return false;
    }
    if (!number(cut.words[1], &step->at) || step->at < 0) {
        *why = "the time is not a number of seconds";
        return false;
    }
    const std::string& name = cut.words[2];
    const Args args(cut.words.begin() + 3, cut.words.end());
    for (const Command& command : kCommands) {
        if (name != command.name)
            continue;
        // "240#" is a comment without its space, not a number nor a file name.
        for (const std::string& arg : args)
            if (!command.takesText && arg.find('#') != std::string::npos) {
                *why = "a comment's \"#\" wants a space before it";
                return false;
            }
        return command.parse(args, cut.rest, step, why);
    }
    *why = "unknown command \"" + name + "\"";
    return false;
}

} // namespace

std::vector<std::string> scriptLineForms() {
    std::vector<std::string> forms;
    for (const Command& command : kCommands)
        forms.insert(forms.end(), command.forms.begin(), command.forms.end());
    return forms;
}

bool parseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::vector<ScriptStep> parsed;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ScriptStep step;
        bool skip = false;
        std::string why;
        if (!parseLine(line, &step, &skip, &why)) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        step.line = number;
        if (!skip)
            parsed.push_back(step);
    }
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    *steps = std::move(parsed);
    return true;
}

namespace {

// A second between the taps of a "tap ... until" line: the time a result
// screen's phase takes to take the next one.
constexpr double kTapGap = 1.0;

// The first visible node of that class in the tree under `node` (itself
// visible), or null.
CCNode* shownNode(CCNode* node, const std::string& name) {
    if (!node || !node->getIsVisible())
        return nullptr;
    if (scriptedmove::className(node) == name)
        return node;
    if (CCArray* children = node->getChildren())
        for (unsigned int i = 0; i < children->count(); ++i)
            if (CCNode* shown = shownNode(static_cast<CCNode*>(children->objectAtIndex(i)), name))
                return shown;
    return nullptr;
}

CCScene* runningScene() {
    return CCDirector::sharedDirector()->getRunningScene();
}

// Whether the node and everything above it is visible, up to the scene.
bool onStage(CCNode* node, CCScene* scene) {
    for (CCNode* at = node; at; at = at->getParent()) {
        if (!at->getIsVisible())
            return false;
        if (at == scene)
            return true;
    }
    return false;
}

// The script's clock, on which the pages' inertia is timed while a script
// plays: it moves as the game's does, frame by frame, whatever the wall clock
// or the processor did meanwhile. Never destroyed (a page may outlive the
// player).
CCManualClock& scriptClock() {
    static CCManualClock* clock = new CCManualClock();
    return *clock;
}

} // namespace

bool ScriptPlayer::capturePending() {
    CCGLView* view = CCDirector::sharedDirector()->getOpenGLView();
    return view && view->isCapturePending();
}

bool ScriptPlayer::runFailed() {
    return s_runFailed;
}

ScriptPlayer::~ScriptPlayer() {
    finish();
}

ScriptPlayer* ScriptPlayer::start(std::vector<ScriptStep> steps) {
    auto* player = new ScriptPlayer();
    s_runFailed = false;
    player->m_errorsSeen = ccLogErrorCount();
    player->m_steps = std::move(steps);
    player->m_pageClockBefore = NavigatorView::processorClock();
    player->m_panelClockBefore = Ui::VScrollLayer::flingClock();
    NavigatorView::setProcessorClock(&scriptClock());
    Ui::VScrollLayer::setFlingClock(&scriptClock());
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(player, 0, false);
    player->release(); // the scheduler holds it
    return player;
}

void ScriptPlayer::finish() {
    if (m_finished)
        return;
    m_finished = true;
    // A world reset may have taken the clocks away already: then they stay so.
    if (NavigatorView::processorClock() == &scriptClock())
        NavigatorView::setProcessorClock(m_pageClockBefore);
    if (Ui::VScrollLayer::flingClock() == &scriptClock())
        Ui::VScrollLayer::setFlingClock(m_panelClockBefore);
}

std::string ScriptPlayer::unsettledBy() {
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    CCScene* scene = runningScene();
    std::vector<Placed> stage;
    if (scene)
        for (CCTouchDelegate* delegate : dispatcher->targetedDelegates()) {
            auto* node = dynamic_cast<CCNode*>(delegate);
            if (!node || !onStage(node, scene))
                continue;
            const CCAffineTransform at = node->nodeToWorldTransform();
            stage.push_back({node, at.a, at.b, at.c, at.d, at.tx, at.ty});
        }
    std::string moved;
    for (size_t i = 0; i < std::max(stage.size(), m_stage.size()) && moved.empty(); ++i) {
        if (i >= stage.size() || i >= m_stage.size() || stage[i].node != m_stage[i].node)
            moved = "what takes touches came or went";
        else if (!(stage[i] == m_stage[i]))
            moved = "a " + scriptedmove::className(stage[i].node) + " moves";
    }
    m_stage = std::move(stage);
    if (!dispatcher->isDispatchEvents())
        return "touches are held (a waiting indicator, transition or animation)";
    if (CCHtmlPainter::drawingCount() > 0)
        return "a notice page is being drawn";
    return moved;
}

bool ScriptPlayer::shownAndStill(const std::string& name) {
    CCNode* node = shownNode(runningScene(), name);
    if (!node) {
        m_shown = {};
        return false;
    }
    const CCAffineTransform at = node->nodeToWorldTransform();
    const Placed now{node, at.a, at.b, at.c, at.d, at.tx, at.ty};
    const bool still = now == m_shown;
    m_shown = now;
    return still;
}

bool ScriptPlayer::stillWaiting(float dt) {
    using Kind = ScriptStep::Kind;
    const Kind kind = m_wait.kind;
    const bool forBoard = kind == Kind::Move || kind == Kind::WaitBoard;
    const bool forTouch = kind == Kind::Tap || kind == Kind::Drag;
    bool reached = false;
    std::string why;
    if (forBoard) {
        why = scriptedmove::boardClosedBy();
        reached = why.empty();
    } else {
        why = unsettledBy();
        const bool calm = why.empty();
        bool settled = calm;
        if (kind == Kind::WaitShown || (kind == Kind::TapUntil && !m_wait.untilGone))
            settled = shownAndStill(m_wait.text) && settled;
        const bool present = kind == Kind::TapUntil && shownNode(runningScene(), m_wait.text);
        if (kind == Kind::TapUntil && m_wait.untilGone)
            settled = !present && settled;
        m_stillFor = settled ? m_stillFor + dt : 0;
        m_stillFrames = settled ? m_stillFrames + 1 : 0;
        // A touch goes down once the screen has stood still for a few frames;
        // a wait is met once it has for a while too, however long one frame
        // took.
        reached = m_stillFrames >= kStillFrames && (forTouch || m_stillFor >= kIdleSeconds);
        if (kind == Kind::TapUntil && !reached)
            tapAgainWhenDue(calm, present, dt);
    }
    if (reached) {
        CCLOGDEBUG("script: line %d waited %.2f s", m_wait.line, m_waited);
        m_waiting = false;
        if (kind == Kind::Move)
            startMove(m_wait);
        else if (forTouch)
            touchDown(m_wait);
        return false;
    }
    m_waited += dt;
    if (m_waited > m_wait.bound) {
        m_waiting = false;
        const std::string within = " within " + std::to_string(int(m_wait.bound)) + " s";
        const std::string because = why.empty() ? "" : ": " + why;
        std::string failure;
        if (kind == Kind::WaitShown)
            failure = m_wait.text + " was not shown" + within + because;
        else if (kind == Kind::TapUntil)
            failure = m_wait.text + (m_wait.untilGone ? " was not gone" : " was not shown") + within +
                      " of taps" + because;
        else if (forBoard)
            failure = "the board took no drag" + within + because;
        else if (forTouch)
            failure = "the screen was not still" + within + because;
        else
            failure = "the game was not idle" + within + because;
        failRun(m_wait, failure);
        return false;
    }
    return true;
}

void ScriptPlayer::tapAgainWhenDue(bool calm, bool present, float dt) {
    m_sinceTap += dt;
    m_calmFrames = calm ? m_calmFrames + 1 : 0;
    // Only while the screen waited for is not there yet (or is still there),
    // once the screen has stood still after the last tap.
    if (present != m_wait.untilGone || m_calmFrames < kStillFrames || m_sinceTap < kTapGap)
        return;
    CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    slots.touchesBegan({{kScriptFinger, m_wait.x1, m_wait.y1}});
    slots.touchesEnded({{kScriptFinger, m_wait.x1, m_wait.y1}});
    CCLOGDEBUG("script: line %d taps at %.2f s of game time", m_wait.line, m_gameTime);
    m_sinceTap = 0;
    m_calmFrames = 0;
}

void ScriptPlayer::failRun(const ScriptStep& step, const std::string& why) {
    s_runFailed = true;
    const std::string shot = "script-failure-line-" + std::to_string(step.line) + ".png";
    CCLOGERROR("script: line %d: %s (the screen is in %s)", step.line, why.c_str(), shot.c_str());
    if (CCGLView* view = CCDirector::sharedDirector()->getOpenGLView())
        view->captureNextFrame(shot);
    m_quitting = true;
}

void ScriptPlayer::update(float dt) {
    m_gameTime += dt;
    scriptClock().advance(dt);
    if (m_waiting && !m_quitting && stillWaiting(dt))
        return;
    m_time += dt;
    if (m_quitting) {
        CCGLView* view = CCDirector::sharedDirector()->getOpenGLView();
        if (!view || !view->isCapturePending()) {
            CCLOGINFO("script: quit at %.2f s (%.2f s of game time)", m_time, m_gameTime);
            finish();
            CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(this);
            CCRunLoop::mainRunLoop()->stop();
        }
        return;
    }
    if (m_dragging && !m_way.empty())
        stepWay();
    else if (m_dragging)
        stepDrag();
    // Lines due together run in order, each on what the one before left: a
    // screenshot holds the lines after it until its frame is taken (drawn
    // after this tick), so a tap at the same second is not in its picture.
    while (m_next < m_steps.size() && m_steps[m_next].at <= m_time && !m_dragging && !m_quitting &&
           !m_waiting && !capturePending())
        begin(m_steps[m_next++]);
    if (m_next == m_steps.size() && !m_dragging && !m_quitting && !m_waiting && !capturePending()) {
        // A script without quit leaves the game running (a test may kill it here).
        CCLOGINFO("script: the last line ran at %.2f s (%.2f s of game time); the game runs on", m_time,
                  m_gameTime);
        finish();
        CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(this);
    }
}

void ScriptPlayer::touchDown(const ScriptStep& step) {
    CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    slots.touchesBegan({{kScriptFinger, step.x1, step.y1}});
    if (step.kind == ScriptStep::Kind::Tap) {
        CCLOGDEBUG("script: line %d taps at %.2f s of game time", step.line, m_gameTime);
        slots.touchesEnded({{kScriptFinger, step.x1, step.y1}});
        return;
    }
    m_drag = step;
    m_dragging = true;
    m_dragFrom = m_time;
    m_restingFrom = -1;
}

void ScriptPlayer::stepDrag() {
    CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    if (m_restingFrom >= 0) {
        // At rest on its last point long enough that no page takes the lift
        // for a fling: the finger goes up where it stands.
        if (m_time - m_restingFrom >= kDragRestSeconds) {
            slots.touchesEnded({{kScriptFinger, m_drag.x2, m_drag.y2}});
            m_dragging = false;
        }
        return;
    }
    const double t = std::min(1.0, (m_time - m_dragFrom) / m_drag.duration);
    if (t <= 0)
        return;
    const float x = m_drag.x1 + static_cast<float>(t) * (m_drag.x2 - m_drag.x1);
    const float y = m_drag.y1 + static_cast<float>(t) * (m_drag.y2 - m_drag.y1);
    slots.touchesMoved({{kScriptFinger, x, y}});
    if (t >= 1)
        m_restingFrom = m_time;
}

void ScriptPlayer::startMove(const ScriptStep& step) {
    m_way = scriptedmove::fingerWay();
    if (m_way.empty()) {
        failRun(step, "the board has no move that makes a line");
        return;
    }
    m_drag = step;
    m_turnsBefore = scriptedmove::turnsTaken();
    CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    slots.touchesBegan({{kScriptFinger, m_way[0].x, m_way[0].y}});
    m_wayAt = 1;
    m_dragging = true;
}

void ScriptPlayer::stepWay() {
    CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    if (m_wayAt < m_way.size()) {
        slots.touchesMoved({{kScriptFinger, m_way[m_wayAt].x, m_way[m_wayAt].y}});
        ++m_wayAt;
        return;
    }
    slots.touchesEnded({{kScriptFinger, m_way.back().x, m_way.back().y}});
    m_way.clear();
    m_dragging = false;
    // The board ends the turn as the finger lifts (or sooner, when the move's
    // time ran out): a move that ended none was not taken.
    if (scriptedmove::turnsTaken() <= m_turnsBefore)
        failRun(m_drag, "the move ended no turn: the board did not take it");
}

void ScriptPlayer::begin(const ScriptStep& step) {
    switch (step.kind) {
    case ScriptStep::Kind::Type:
        if (CCGLView* view = CCDirector::sharedDirector()->getOpenGLView())
            view->getTextInput()->keyText(step.text);
        break;
    case ScriptStep::Kind::Screenshot:
        if (CCGLView* view = CCDirector::sharedDirector()->getOpenGLView())
            view->captureNextFrame(step.text);
        break;
    case ScriptStep::Kind::Quit:
        m_quitting = true; // once a pending screenshot is written
        break;
    case ScriptStep::Kind::Tap:
    case ScriptStep::Kind::TapUntil:
    case ScriptStep::Kind::Drag: // once the screen is still
    case ScriptStep::Kind::WaitShown:
    case ScriptStep::Kind::WaitIdle:
    case ScriptStep::Kind::WaitBoard:
    case ScriptStep::Kind::Move: // its wait first
        m_wait = step;
        m_waiting = true;
        m_waited = m_stillFor = 0;
        m_stillFrames = m_calmFrames = 0;
        m_sinceTap = kTapGap;
        m_stage.clear();
        m_shown = {};
        break;
    case ScriptStep::Kind::NoErrors: {
        const unsigned long long errors = ccLogErrorCount();
        if (errors != m_errorsSeen)
            failRun(step,
                    std::to_string(errors - m_errorsSeen) + " error line(s) logged since the last check");
        m_errorsSeen = errors;
        break;
    }
    }
}
