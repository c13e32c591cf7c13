#pragma once
// A scripted run of the game from the command line (test tooling): lines of
//   at SECONDS tap X Y
//   at SECONDS drag X1 Y1 X2 Y2 DURATION
//   at SECONDS type TEXT
//   at SECONDS screenshot FILE.png
//   at SECONDS quit
// with points in the game's 320 x 480 design space, origin top left, and
// seconds from launch on the game's clock. A "#" that starts a word starts a
// comment to the end of the line, so "at 2 tap 160 240  # the cover" is a tap;
// a type line's text is everything between "type" and the comment, spaces
// inside kept, with "\#" for a "#" that follows a space. Blank lines and
// comment lines are skipped. The whole script is read before anything runs;
// the first bad line is refused with its number.
#include <string>
#include <vector>

#include "engine/support/CCObject.h"

struct ScriptStep {
    enum class Kind { Tap, Drag, Type, Screenshot, Quit };
    double at = 0;
    Kind kind = Kind::Quit;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double duration = 0;
    std::string text; // the typed text or the screenshot's file
};

// The steps in time order (equal times keep the script's order); false with
// *error "line N: why" for the first bad line.
bool parseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);

// Plays the steps on the game's clock: touches go where a window's would, so
// the login blocker and every screen see them as a player's.
class ScriptPlayer : public CCObject {
public:
    // Starts playing (the scheduler keeps the player until the last step).
    static ScriptPlayer* start(std::vector<ScriptStep> steps);
    void update(float dt) override;

private:
    ScriptPlayer() = default;
    void begin(const ScriptStep& step);

    std::vector<ScriptStep> m_steps;
    size_t m_next = 0;
    double m_time = 0;
    // The drag in progress.
    bool m_dragging = false;
    bool m_quitting = false;
    ScriptStep m_drag;
};
