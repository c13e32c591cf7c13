#pragma once
// Every button answers where it is drawn. The survey looks at the screen on
// stage (the running scene and what is shown over it), finds every visible
// touchable item with the rectangle its picture is drawn in, and taps each
// through the real touch dispatch (the GL view's touch slots): at a point of
// its picture that nothing drawn on top of it covers, where this item and no
// other must answer, and just outside its picture on each side, where it must
// not. A tap here is a touch that begins and is then cancelled: it shows who
// claims the touch and what that claim would activate without running it,
// so one screen serves all its items.
//
// Items: the items of running menus (and of the queued alert's view), page
// rows and title bars with a call-back, buttons, touchable sprites (cards,
// troops), the tab bar's six buttons, the direct alert box's buttons and the
// message box's OK. Items under a modal (a pop-up, a box, a dimming layer
// over the screen) are not visible touchables; the modal's own are. Where a
// rule of the game lets an item answer beyond its picture (a title bar's left
// 30 %, the tab bar's box, a box button's margin), the taps outside go beyond
// that area instead.
//
// Every golden frame compared in a program that links the survey is a screen
// surveyed (golden::matches runs it after the comparison), so each screen a
// golden frame shows is checked with the set-up its test already has. Each
// screen's items and probes are written to
// <QM_TEST_OUTPUT_DIR>/touch-survey/<screen>.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/CCGeometry.h"

class CCObject;
class CCTouchDelegate;

namespace touchsurvey {

// A visible touchable item. `key` and `part` name what answers a touch: the
// item itself, or a part of a node that answers for several (the tab bar and
// its tab number). `server` is the delegate the dispatcher serves its
// touches through (its menu, its page, the item itself).
struct Item {
    CCObject* key = nullptr;
    int part = -1;
    CCTouchDelegate* server = nullptr;
    std::string name;
    CCRect picture; // scene points, cut to the screen and to clipping parents
    CCRect answers; // where the game lets it answer; the picture unless a rule says more
    int drawOrder = 0;
};

// What a touch at a point answers: the first claimer (in the order touches
// are served) that stands for one of the items, else the first claimer.
struct Answer {
    CCObject* key = nullptr;
    int part = -1;
    CCTouchDelegate* claimer = nullptr;
    std::string who; // a description for messages
};

// The visible touchable items of the screen on stage, in drawing order.
std::vector<Item> visibleItems();

// A touch begun at the scene point and cancelled, through the touch slots.
Answer answerAt(const CCPoint& point, const std::vector<Item>& items);

// Taps every visible item at its picture and just outside it; a failure
// lists every item that does not answer where it is drawn. An item whose
// tap a modal's blocker takes (a claimer that is no item, served before the
// item's own delegate: an overlay's, a box's) is out of reach by design and
// recorded as such. Nothing is checked while touches are held (a
// transition, the waiting indicator).
::testing::AssertionResult everyButtonAnswersWhereDrawn(const std::string& screen);

} // namespace touchsurvey
