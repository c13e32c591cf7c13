#pragma once
// A scripted run of the game from the command line (test tooling): lines of
//   at SECONDS tap X Y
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
// while a wait line waits. Lines due at one time run in their order, each on
// what the one before it left: a screenshot is the frame as it stood after
// the lines before it, never showing a line after it. "wait shown" waits until a screen of class NAME
// (a page, layer or pop-up such as Tasklist or HomeLayer) is in the running
// scene with everything above it visible and has taken taps for a fifth of
// a second (so a box is done popping in); "wait idle" until touches have been
// taken for a fifth of a second (no waiting indicator, transition or animation
// holds them); "wait board" until a battle's board takes a drag with nothing
// over it: the player's turn, and no tutorial box, pop-up, pause menu,
// transition or waiting indicator (a tap or a drag on the board follows it).
// A wait gives up after BOUND seconds of game time (default 60). "no-errors"
// checks that nothing was logged at error level since the launch or the last
// such line. "move" waits as "wait board" does and drags the move a player
// would make there: the tutorial's scripted move on its scripted boards, else
// the fewest steps that make a line on the board as it stands (a frame per
// half cell); the board must then end the turn. A wait that gives up, a board
// with no such move, a move that ended no turn or an error found fails the
// run: the line is logged with its number, the frame on screen is written to
// script-failure-line-N.png in the current folder, and the game ends with
// status 3. A "#" that starts a word starts a comment to the end of the line,
// so "at 2 tap 160 240  # the cover" is a tap; a type line's text is
// everything between "type" and the comment, spaces inside kept, with "\#"
// for a "#" that follows a space and "\n" for the keyboard's Return. Blank
// lines and comment lines are skipped. The whole script is read before
// anything runs; the first bad line is refused with its number. A script that
// ends without quit logs "script: the last line ran" and leaves the game
// running.
#include <string>
#include <vector>

#include "engine/support/CCGeometry.h"
#include "engine/support/CCObject.h"

struct ScriptStep {
    enum class Kind { Tap, Drag, Type, Screenshot, Quit, WaitShown, WaitIdle, WaitBoard, NoErrors, Move };
    double at = 0;
    int line = 0; // in the script, for the failure's message
    Kind kind = Kind::Quit;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double duration = 0;
    std::string text;  // the typed text, the screenshot's file or the screen's class
    double bound = 60; // a wait's (or a move's wait's) longest, in seconds of game time
};

// The forms of a script line ("at SECONDS tap X Y", "at SECONDS wait idle
// [BOUND]", ...): every command parseScript takes, as the help shows them.
std::vector<std::string> scriptLineForms();

// The steps in time order (equal times keep the script's order); false with
// *error "line N: why" for the first bad line.
bool parseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);

// Plays the steps on the game's clock: touches go where a window's would, so
// the login blocker and every screen see them as a player's.
class ScriptPlayer : public CCObject {
public:
    // Starts playing (the scheduler keeps the player until the last step).
    // Error lines are counted from here on for the "no-errors" lines.
    static ScriptPlayer* start(std::vector<ScriptStep> steps);
    ~ScriptPlayer() override;
    void update(float dt) override;

    // Whether a script of this process failed (the game's exit status says
    // so); a new start clears it.
    static bool runFailed();

private:
    ScriptPlayer() = default;
    void begin(const ScriptStep& step);
    // True while the wait in m_wait still holds the script's clock.
    bool stillWaiting(float dt);
    void failRun(const ScriptStep& step, const std::string& why);
    // The move's wait is over: its way starts, or the run fails.
    void startMove(const ScriptStep& step);
    void stepDrag();
    // A screenshot asked for is still to be taken from the next frame drawn.
    static bool capturePending();

    bool m_waiting = false;
    ScriptStep m_wait;
    double m_waited = 0, m_idleFor = 0;
    unsigned long long m_errorsSeen = 0;

    std::vector<ScriptStep> m_steps;
    size_t m_next = 0;
    double m_time = 0;     // the script's clock, which stands still while a line waits
    double m_gameTime = 0; // the game's, which never does: as long as the run takes in a window
    // The drag in progress: a straight one over its duration, or a move's
    // way, a point a frame.
    bool m_dragging = false;
    bool m_quitting = false;
    ScriptStep m_drag;
    std::vector<CCPoint> m_way;
    size_t m_wayAt = 0;
    int m_turnsBefore = 0; // the board's turns when the move's drag began
};
