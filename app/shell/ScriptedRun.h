#pragma once
// A scripted run of the game from the command line (test tooling): lines of
//   at SECONDS tap X Y
//   at SECONDS tap X Y until shown NAME [BOUND]
//   at SECONDS tap X Y until gone NAME [BOUND]
//   at SECONDS drag X1 Y1 X2 Y2 DURATION
//   at SECONDS type TEXT
//   at SECONDS screenshot FILE.png
//   at SECONDS quit
//   at SECONDS wait shown NAME [BOUND]
//   at SECONDS wait idle [BOUND]
//   at SECONDS wait board [BOUND]
//   at SECONDS no-errors
//   at SECONDS move [BOUND]
// with points in the game's 320 x 480 design space, origin top left, and
// seconds from launch on the script's clock: the game's clock, standing still
// while a line waits. Lines due at one time run in their order, each on
// what the one before it left: a screenshot is the frame as it stood after
// the lines before it, never showing a line after it.
//
// The screen is still when touches flow (no waiting indicator, transition or
// animation holds them, no notice page is being drawn) and nothing that takes
// touches moves: every touch handler on the stage (a page, a menu, a box)
// stands where it stood a frame before. A tap, and the finger of a drag, goes
// down only once the screen has been still for three frames, so it lands on
// what the screen shows rather than on a box popping in or a page sliding.
// "tap ... until shown NAME" taps there, each a second after the last and
// once the screen is still, until NAME is shown (as "wait shown" has it; no
// tap when it is already); "until gone NAME" until no NAME is shown and the
// screen is still: for the screens that take a number of taps that depends
// on how fast they go (a result screen's phases also end by themselves). The
// point should be one where a tap does nothing on the screen waited for. A
// drag's finger goes from its first point to its last in DURATION, stops
// there and lifts a tenth of a second later, so a page scrolls by the drag's
// distance and no fling carries it on: the pages' inertia is timed on the
// script's clock.
//
// "wait shown" waits until a screen of class NAME (a page, layer or pop-up
// such as Tasklist or HomeLayer) is in the running scene with everything
// above it visible, it and the screen still for a fifth of a second and three
// frames (so a box is done popping in, a page done sliding); "wait idle"
// until the screen has been still as long; "wait board" until a battle's
// board takes a drag with nothing over it: the player's turn, and no tutorial
// box, pop-up, pause menu, transition or waiting indicator (a tap or a drag
// on the board follows it). A wait, and a tap's or a drag's wait for a still
// screen, gives up after BOUND seconds of game time (default 60).
// "no-errors" checks that nothing was logged at error level since the launch
// or the last such line. "move" waits as "wait board" does and drags the move
// a player would make there: the tutorial's scripted move on its scripted
// boards, else the fewest steps that make a line on the board as it stands
// (a frame per half cell); the board must then end the turn. A wait that
// gives up, a board with no such move, a move that ended no turn or an error
// found fails the run: the line is logged with its number, the frame on
// screen is written to script-failure-line-N.png in the current folder, and
// the game ends with status 3. A "#" that starts a word starts a comment to
// the end of the line, so "at 2 tap 160 240  # the cover" is a tap; a type
// line's text is everything between "type" and the comment, spaces inside
// kept, with "\#" for a "#" that follows a space and "\n" for the keyboard's
// Return. Blank lines and comment lines are skipped. The whole script is read
// before anything runs; the first bad line is refused with its number. A
// script that ends without quit logs "script: the last line ran" and leaves
// the game running.
#include <string>
#include <vector>

#include "engine/support/CCGeometry.h"
#include "engine/support/CCObject.h"

struct ScriptStep {
    enum class Kind {
        Tap,
        TapUntil,
        Drag,
        Type,
        Screenshot,
        Quit,
        WaitShown,
        WaitIdle,
        WaitBoard,
        NoErrors,
        Move
    };
    double at = 0;
    int line = 0; // in the script, for the failure's message
    Kind kind = Kind::Quit;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double duration = 0;
    std::string text;       // the typed text, the screenshot's file or the screen's class
    bool untilGone = false; // "tap ... until gone NAME" rather than "until shown"
    double bound = 60; // a wait's (or a move's, a tap's or a drag's wait's) longest, in seconds of game time
};

// The forms of a script line ("at SECONDS tap X Y", "at SECONDS wait idle
// [BOUND]", ...): every command parseScript takes, as the help shows them.
std::vector<std::string> scriptLineForms();

// The steps in time order (equal times keep the script's order); false with
// *error "line N: why" for the first bad line.
bool parseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);

class CCClock;
class CCNode;

// Plays the steps on the game's clock: touches go where a window's would, so
// the login blocker and every screen see them as a player's.
class ScriptPlayer : public CCObject {
public:
    // Starts playing (the scheduler keeps the player until the last step).
    // Error lines are counted from here on for the "no-errors" lines. Until
    // the player ends, the pages' inertia is timed on the script's clock.
    static ScriptPlayer* start(std::vector<ScriptStep> steps);
    ~ScriptPlayer() override;
    void update(float dt) override;

    // Whether a script of this process failed (the game's exit status says
    // so); a new start clears it.
    static bool runFailed();

    // Seconds a drag's finger rests on its last point before it lifts.
    static constexpr double kDragRestSeconds = 0.1;
    // Frames the screen stays still before a tap or a drag's finger goes down.
    static constexpr int kStillFrames = 3;

private:
    ScriptPlayer() = default;
    void begin(const ScriptStep& step);
    // True while the wait in m_wait still holds the script's clock.
    bool stillWaiting(float dt);
    // Why the screen is not still this frame ("" when it is): touches held, or
    // what moved since the last frame.
    std::string unsettledBy();
    // Whether the screen NAME is shown and stands where it stood a frame before.
    bool shownAndStill(const std::string& name);
    // A "tap ... until" line's next tap, when the screen stands still a second
    // after the last and what the line waits for has not come (or gone) yet.
    void tapAgainWhenDue(bool calm, bool present, float dt);
    void failRun(const ScriptStep& step, const std::string& why);
    // The wait of a tap, a drag or a move is over: its touches start.
    void touchDown(const ScriptStep& step);
    void startMove(const ScriptStep& step);
    void stepDrag();
    void stepWay();
    // The end of the run: the pages' inertia goes back to its own clock.
    void finish();
    // A screenshot asked for is still to be taken from the next frame drawn.
    static bool capturePending();

    bool m_waiting = false;
    ScriptStep m_wait;
    double m_waited = 0, m_stillFor = 0;
    int m_stillFrames = 0;
    int m_calmFrames = 0;  // a "tap ... until" line's frames of a still screen since its last tap
    double m_sinceTap = 0; // a "tap ... until" line's game time since its last tap
    unsigned long long m_errorsSeen = 0;

    // What takes touches on the stage, and where, as the last frame saw it.
    struct Placed {
        CCNode* node;
        float a, b, c, d, tx, ty;
        bool operator==(const Placed&) const = default;
    };
    std::vector<Placed> m_stage;
    Placed m_shown{};

    std::vector<ScriptStep> m_steps;
    size_t m_next = 0;
    double m_time = 0;     // the script's clock, which stands still while a line waits
    double m_gameTime = 0; // the game's, which never does: as long as the run takes in a window
    // The drag in progress: a straight one over its duration, then a rest on
    // its last point, or a move's way, a point a frame.
    bool m_dragging = false;
    bool m_quitting = false;
    bool m_finished = false;
    ScriptStep m_drag;
    double m_dragFrom = 0;     // the script's time its finger went down
    double m_restingFrom = -1; // the script's time it reached its last point; < 0: not yet
    std::vector<CCPoint> m_way;
    size_t m_wayAt = 0;
    int m_turnsBefore = 0; // the board's turns when the move's drag began
    // The inertia clocks the player replaced, given back at its end.
    CCClock* m_pageClockBefore = nullptr;
    CCClock* m_panelClockBefore = nullptr;
};
