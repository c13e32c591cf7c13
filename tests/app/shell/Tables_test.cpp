// The shell's rules as tables: the window's size, the arrow's areas and poses,
// store versions, scripts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "app/platform/GuideArrow.h"
#include "app/platform/ViewFit.h"
#include "app/shell/DesktopShell.h"
#include "app/shell/ScriptedRun.h"
#include "app/shell/WebPageText.h"
#include "app/shell/iVersion.h"

// Feeds fixed inputs to plain functions and compares what they return, so no test here needs a
// fixture or a running scene. Most tests loop over a local array of cases and stream the inputs
// into the failure message, since one expectation serves many rows. The script tests share one
// pattern: parseScript gets a text, a vector for the steps and a string for the error, and its
// return value decides which of the two is looked at. The accepted scripts, the forms offered by
// scriptLineForms and the refused lines together pin the script grammar, so a change to a command
// usually touches several of these tests.
TEST(ViewFitTest, TheWindowIsTheLargestOfTheDesignsAspectThatFitsTheAskedSizeAndTheDisplay) {
    struct Case {
        CCSize asked, display, window;
    };
    // Every expected window is 2:3, and the tighter side decides. On a 1280 x 720 display the
    // height limits 640 x 960 to 720, and 720 * 2 / 3 gives the width 480. Asked for 800 x 600,
    // the height 600 gives 400, well inside 800. For 500 x 500 the exact width is 333.33, which
    // becomes 333. A 0 x 0 display sets no limit.
    const Case cases[] = {
        {{640, 960}, {1920, 1080}, {640, 960}}, // room enough: the design's own size
        {{640, 960}, {1280, 720}, {480, 720}},  // a smaller display: the frame scaled down
        {{640, 960}, {1280, 1024}, {640, 960}},
        {{640, 960}, {0, 0}, {640, 960}},          // display unknown: as asked
        {{1280, 1920}, {1920, 1080}, {720, 1080}}, // --size larger than the display
        {{1280, 1920}, {3840, 2160}, {1280, 1920}},
        {{800, 600}, {1920, 1080}, {400, 600}}, // another aspect: the design's inside it
        {{500, 500}, {1920, 1080}, {333, 500}}, // rounded to whole pixels
    };
    for (const Case& c : cases) {
        const CCSize window = fitGameWindow(c.asked, c.display);
        EXPECT_EQ(window.width, c.window.width)
            << c.asked.width << "x" << c.asked.height << " on " << c.display.width << "x" << c.display.height;
        EXPECT_EQ(window.height, c.window.height)
            << c.asked.width << "x" << c.asked.height << " on " << c.display.width << "x" << c.display.height;
    }
}

TEST(GuideArrowTest, AreasFollowTheTopBandAndTheRightStrip) {
    const CCSize view(320, 480);
    struct Case {
        CCPoint point;
        int area;
    };
    // Two cuts make the four areas: x at 256, four fifths of the width, and y at 96, a fifth of
    // the height. Small y holds areas 1 and 2, larger y holds 3 and 4, with the even number on the
    // right. The last two points pin the edges: (255, 95) is still in area 1, while (256, 96) is
    // already past both cuts and in area 4.
    const Case cases[] = {
        {{160, 240}, 3}, {{288, 48}, 2}, {{32, 48}, 1}, {{288, 400}, 4}, {{255, 95}, 1}, {{256, 96}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arrowInArea(c.point, view), c.area) << c.point.x << "," << c.point.y;
}

TEST(VersionCheckTest, VersionsCompareAsDottedWholeNumbers) {
    struct Case {
        const char* running;
        const char* store;
        bool newer;
    };
    // Parts compare as numbers, not as text: 1.10 is newer than 1.2 because 10 > 2, though as a
    // string it sorts lower. When one version runs out of parts the longer one is newer, as 1.0.1
    // over 1.0. A letter after the digits does not stop 3b from ranking below 4. An empty store
    // version is not newer, but an empty running version is older than 0.1.
    const Case cases[] = {
        {"1.2", "1.10", true},     {"1.10", "1.2", false},  {"1.0.0", "1.0.0", false},
        {"1.0", "1.0.1", true},    {"1.0.1", "1.0", false}, {"2.0", "10.0", true},
        {"1.2.3b", "1.2.4", true}, {"1.0", "", false},      {"", "0.1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iVersion::isNewerVersion(c.running, c.store), c.newer) << c.running << " vs " << c.store;
}

TEST(ScriptTest, GoodLinesBecomeStepsInTimeOrder) {
    std::vector<ScriptStep> steps;
    std::string error;
    // The lines are out of order on purpose: times 2, 0.5, 1, 1, 1.5 must come out as tap, drag,
    // type, screenshot, quit. Drag and type share time 1, so the sort has to be stable. In the
    // typed text a # counts as a comment only after a space: a#b stays whole, and \# gives a
    // literal # where a comment would otherwise begin. The spaces before the real comment and the
    // carriage return at the line's end are dropped.
    ASSERT_TRUE(parseScript("# a run\n"
                            "at 2 quit   # the end\n"
                            "at 0.5 tap 160 300\t# the cover\n"
                            "\n"
                            "   # an indented note\n"
                            "at 1 drag 10 20 30 40 0.5 #\n"
                            "at 1 type 你好 world  \\#1 a#b\\n   # typed up to the comment\r\n"
                            "at 1.5 screenshot out.png\n",
                            &steps, &error))
        << error;
    // Asserted rather than expected, because the lines below index the vector and would read past
    // its end if a step were lacking.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Tap);
    EXPECT_EQ(steps[0].y1, 300);
    EXPECT_EQ(steps[1].kind, ScriptStep::Kind::Drag);
    EXPECT_EQ(steps[1].duration, 0.5);
    EXPECT_EQ(steps[2].text, "你好 world  #1 a#b\n")
        << "typing keeps its spaces, \\n is Return, equal times keep their order";
    EXPECT_EQ(steps[3].text, "out.png");
    EXPECT_EQ(steps[4].kind, ScriptStep::Kind::Quit);
}

TEST(ScriptTest, WaitsAndChecksKeepTheirScreenBoundAndLine) {
    std::vector<ScriptStep> steps;
    std::string error;
    // All steps have the same time, so their indexes below follow the script's order.
    ASSERT_TRUE(parseScript("at 1 wait shown HomeLayer 20  # home\n"
                            "at 1 wait idle\n"
                            "\n"
                            "at 1 no-errors\n"
                            "at 1 move\n"
                            "at 1 move 90  # a long turn\n"
                            "at 1 wait board 5\n"
                            "at 1 tap 10 20 until shown HelperFriendsItemView 30  # the result's taps\n"
                            "at 1 tap 10 20 until gone TaskCompletedView\n",
                            &steps, &error))
        << error;
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::WaitShown);
    EXPECT_EQ(steps[0].text, "HomeLayer");
    EXPECT_EQ(steps[0].bound, 20);
    EXPECT_EQ(steps[1].kind, ScriptStep::Kind::WaitIdle);
    EXPECT_EQ(steps[1].bound, 60) << "the default bound";
    EXPECT_EQ(steps[2].kind, ScriptStep::Kind::NoErrors);
    EXPECT_EQ(steps[2].line, 4) << "the failure names the script's line";
    EXPECT_EQ(steps[3].kind, ScriptStep::Kind::Move);
    EXPECT_EQ(steps[3].bound, 60);
    EXPECT_EQ(steps[4].bound, 90);
    EXPECT_EQ(steps[5].kind, ScriptStep::Kind::WaitBoard);
    EXPECT_EQ(steps[5].bound, 5);
    // The two taps differ only in screen name, shown or gone, and bound; what they share is
    // checked once here.
    for (const ScriptStep& step : {steps[6], steps[7]}) {
        EXPECT_EQ(step.kind, ScriptStep::Kind::TapUntil);
        EXPECT_EQ(step.x1, 10);
        EXPECT_EQ(step.y1, 20);
    }
    EXPECT_EQ(steps[6].text, "HelperFriendsItemView");
    EXPECT_FALSE(steps[6].untilGone);
    EXPECT_EQ(steps[6].bound, 30);
    EXPECT_EQ(steps[7].text, "TaskCompletedView");
    EXPECT_TRUE(steps[7].untilGone);
    EXPECT_EQ(steps[7].bound, 60);
}

// The help shows the forms of a script line from the parser's own table:
// each, its words filled in, is a line the parser takes, and together they
// reach every kind of step.
TEST(ScriptTest, EveryFormTheHelpShowsParsesAndTogetherTheyReachEveryCommand) {
    // Keys must match a form's words exactly, brackets included, as the form is split at
    // whitespace only. The values have to pass the parser's own checks: points within 320 x 480,
    // positive durations and bounds, a file name ending in .png.
    const std::map<std::string, std::string> filled = {
        {"X", "10"},           {"Y", "20"},           {"X1", "10"},        {"Y1", "20"},
        {"X2", "30"},          {"Y2", "40"},          {"DURATION", "0.5"}, {"TEXT", "你好"},
        {"FILE.png", "a.png"}, {"NAME", "HomeLayer"}, {"[BOUND]", "5"},    {"SECONDS", "1"},
    };
    std::set<ScriptStep::Kind> reached;
    for (const std::string& form : scriptLineForms()) {
        std::istringstream words(form);
        std::string line;
        // A word without an entry, such as a command's name, is kept as it stands. The count check
        // comes first because at() throws on an absent key.
        for (std::string word; words >> word;)
            line += (line.empty() ? "" : " ") + (filled.count(word) ? filled.at(word) : word);
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseScript(line + "\n", &steps, &error)) << form << ": " << error;
        ASSERT_EQ(steps.size(), 1u) << form;
        reached.insert(steps[0].kind);
    }
    using K = ScriptStep::Kind;
    // Comparing whole sets fails both ways: when a listed kind has no form in the help, and when a
    // form yields a kind not listed here. A new command needs its kind added to this set.
    EXPECT_EQ(reached, (std::set<K>{K::Tap, K::TapUntil, K::Drag, K::Type, K::Screenshot, K::Quit,
                                    K::WaitShown, K::WaitIdle, K::WaitBoard, K::NoErrors, K::Move}));
}

TEST(ScriptTest, TheFirstBadLineIsRefusedWithItsNumber) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"at 1 tap 10 10\nat x tap 1 1\n", "line 2: the time is not a number of seconds"},
        {"tap 1 1\n", "line 1: expected \"at SECONDS COMMAND ...\""},
        {"at 1 tap 400 10\n", "line 1: the point lies outside the 320 x 480 screen"},
        {"at 1 tap 10\n", "line 1: tap wants X Y [until shown|gone NAME [BOUND]]"},
        {"at 1 tap 10 10 until seen HomeLayer\n", "line 1: tap wants X Y [until shown|gone NAME [BOUND]]"},
        {"at 1 tap 10 10 until shown\n", "line 1: tap wants X Y [until shown|gone NAME [BOUND]]"},
        {"at 1 tap 10 10 until gone HomeLayer 5 6\n",
         "line 1: tap wants X Y [until shown|gone NAME [BOUND]]"},
        {"at 1 tap 10 10 until shown HomeLayer 0\n",
         "line 1: the taps' bound is not a positive number of seconds"},
        {"at 1 drag 1 1 2 2 0\n", "line 1: the drag's duration is not a positive number of seconds"},
        {"at 1 screenshot out.jpg\n", "line 1: screenshot wants one FILE.png"},
        {"\n# fine\nat 1 jump\n", "line 3: unknown command \"jump\""},
        {"at -1 quit\n", "line 1: the time is not a number of seconds"},
        {"at 1 quit now\n", "line 1: quit takes nothing"},
        // Comments: without their "#", glued to a word, or all a line holds after its time.
        {"at 1 tap 10 10 the login cover\n", "line 1: tap wants X Y [until shown|gone NAME [BOUND]]"},
        {"at 1 tap 10 10# the login cover\n", "line 1: a comment's \"#\" wants a space before it"},
        {"at 1 screenshot a.png#b.png\n", "line 1: a comment's \"#\" wants a space before it"},
        {"at 1 type   # nothing typed\n", "line 1: type wants a text"},
        {"at 1 # tap 10 10\n", "line 1: expected \"at SECONDS COMMAND ...\""},
        {"at 1 tap 10 10  # fine\nat 2 fly 1 1  # no such thing\n", "line 2: unknown command \"fly\""},
        {"at 1 wait\n", "line 1: wait wants \"shown NAME [BOUND]\", \"idle [BOUND]\" or \"board [BOUND]\""},
        {"at 1 wait shown\n",
         "line 1: wait wants \"shown NAME [BOUND]\", \"idle [BOUND]\" or \"board [BOUND]\""},
        {"at 1 wait idle 5 6\n",
         "line 1: wait wants \"shown NAME [BOUND]\", \"idle [BOUND]\" or \"board [BOUND]\""},
        {"at 1 wait board 5 6\n",
         "line 1: wait wants \"shown NAME [BOUND]\", \"idle [BOUND]\" or \"board [BOUND]\""},
        {"at 1 wait boards\n",
         "line 1: wait wants \"shown NAME [BOUND]\", \"idle [BOUND]\" or \"board [BOUND]\""},
        {"at 1 wait shown HomeLayer 0\n", "line 1: the wait's bound is not a positive number of seconds"},
        {"at 1 no-errors please\n", "line 1: no-errors takes nothing"},
        {"at 1 move 0\n", "line 1: move wants nothing or a BOUND of seconds"},
        {"at 1 move 3 4\n", "line 1: move wants nothing or a BOUND of seconds"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so no step or error from an earlier script can colour the next
        // result.
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(parseScript(c.script, &steps, &error)) << c.script;
        EXPECT_EQ(error, c.error);
    }
}

TEST(WebTextTest, HtmlShowsAsTextCutOnACharacterBoundary) {
    EXPECT_EQ(DesktopShell::htmlToText("<p>Hello &amp; <b>world</b></p><p>二</p>"), "Hello & world\n二");
    EXPECT_EQ(DesktopShell::htmlToText("<script>alert(1)</script>&lt;x&gt;"), "<x>") << "code is never shown";
    const std::string mark = kWebTextCutMark;
    // The bound is in bytes and the mark comes on top of it. Four bytes hold one whole three-byte
    // character, and the next would end at byte six, so it is left out entirely. Nine bytes hold
    // all three characters exactly, so nothing is cut.
    EXPECT_EQ(DesktopShell::htmlToText("一二三", 4), "一" + mark) << "three-byte characters, a bound of four";
    EXPECT_EQ(DesktopShell::htmlToText("一二三", 9), "一二三") << "a text that fits has no mark";
    // Without a second argument the bound is kWebTextLimit.
    EXPECT_EQ(DesktopShell::htmlToText(std::string(100000, 'a')),
              std::string(DesktopShell::kWebTextLimit, 'a') + mark);
}

TEST(MailLinkTest, EveryPartIsPercentEncoded) {
    // The & in the body must become %26, or a mail program would read the rest as another field of
    // the link. A space is %20 rather than +, and the full-width colon is encoded as its three
    // UTF-8 bytes, %EF%BC%9A.
    EXPECT_EQ(DesktopShell::mailtoLink("a@b.c", "Quilmora", "ID：1 & more\n"),
              "mailto:a%40b.c?subject=Quilmora&body=ID%EF%BC%9A1%20%26%20more%0A");
}
