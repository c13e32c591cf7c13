#pragma once
// The fixture every screen test stands on: the game as a player meets it, at
// the game's size, headless, with the application loop on a manual clock.
//
//   class ShopScreenTest : public ScreenTest {};
//   TEST_F(ShopScreenTest, BuyingAsksFirst) {
//       server().setReply("shop/buy", *JSONNode::parse(R"({"retCode":0,"retData":{}})"));
//       show(ShopScene::node());
//       tap(findNode("1/4"));                 // tags from the running scene down
//       ASSERT_TRUE(settle());                // reply handled, actions done
//       EXPECT_EQ(alerts().back(), "提示: ...");
//       EXPECT_TRUE(expectFrame("shop/confirm"));   // tests/data/shop/confirm.png
//       dismissAlert();
//   }
//
// What SetUp makes, and TearDown takes down again:
//  - a headless view of 320 x 480 points at content scale 2 (640 x 960
//    pixels, the game's size), 2D projection, no depth test, black clear;
//  - the application loop: the headless run loop on a manual clock, the display
//    link and the director's frame driver at 30 frames a second. Game time moves
//    only when the test says so (advance, settle, and one frame after each
//    input), so frames are the same on every machine. A reply takes at most
//    kReplyLatency of game time: past that the clock waits for it (unless the
//    fixture server holds it back on purpose). Frames are drawn only when read
//    (expectFrame);
//  - temporary documents and caches folders (removed afterwards); resources
//    from the game's bundle beside the game executable in the build;
//  - the local fixture game server, started in-process on a free port with the
//    content of contentDir() (override it to choose a folder per test class;
//    server().setReply(act, reply) chooses a single reply), and the game's
//    server hosts pointed at it;
//  - recorders: the sound manager's output (sounds()), the platform shell
//    (shellRequests()), the message boxes shown (alerts()) and the whole log
//    (log(); printed when the test fails).
// TearDown fails the test when it left a request running, an alert open or a
// timer scheduled outside the scenes, naming what was left; then it resets the
// world (engine/support/CCWorldReset.h).
//
// Points: every point a test gives or gets is in scene points, origin at the
// bottom left, as node positions are (the view's top-left points are the
// window's business).
//
// A window test (under xvfb-run) overrides inWindow(): the same view of
// 320 x 480 points at content scale 2 in a real window of 640 x 960 pixels,
// the frame shown in it whenever one is drawn, and the window's own events
// (mouse, keys) delivered at each turn of the loop, on the same manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "services/PlatformShell.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/headless/CCHeadlessRunLoop.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCGeometry.h"
#include "net/http/ReplyWait.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SoundRecorder.h"
#include "tools/fixture-server/FixtureServer.h"

class CCGLView;
class CCMessageBoxLayer;
class CCNode;
class CCScene;

class HLModelView;
class NavigatorItem;
class NavigatorView;

class ScreenTest : public ::testing::Test {
public:
    // The game's size in points; pixels are twice as many.
    static constexpr int kWidthPoints = 320;
    static constexpr int kHeightPoints = 480;
    static constexpr float kContentScale = 2.f;
    static constexpr double kFrameSeconds = 1.0 / 30;
    // How long a wait on the wall clock (a reply, a page being drawn) may take
    // before the test calls it a hang: far beyond what a loaded machine takes,
    // so that only what never comes meets it.
    static constexpr double kHangGuardSeconds = 120;

protected:
    void SetUp() override;
    void TearDown() override;

    // The server's content folder (acts/, res/, notice.json); by default the
    // fixture server's own.
    virtual std::string contentDir() const;
    // True: the game runs in a real window (CCSDLGLView) instead of headless.
    virtual bool inWindow() const { return false; }

    // ---- the game's life ----
    // The game ends and starts again on the same device: the world is reset
    // as at the game's exit, then the view, the loop, the folders, the server
    // hosts and the recorders come back as SetUp made them. The documents and
    // caches folders (the settings file in them) and the fixture server stay;
    // no scene runs until the test shows one. What a test installed beyond
    // SetUp and the reset does not keep, it installs again.
    void restartGame();

    // ---- the scene ----
    // Runs scene (first time) or replaces the running one, then one frame.
    void show(CCScene* scene);
    CCScene* runningScene() const;

    // ---- input: each is delivered through the loop, one frame per event ----
    void tap(const CCPoint& point);
    // The centre of the node's box on screen; a failure when node is null.
    void tap(CCNode* node);
    // Finger down at from, `steps` moves to `to` in equal parts, finger up.
    void drag(const CCPoint& from, const CCPoint& to, int steps = 8);
    // UTF-8 text to the field that holds the keyboard, as typed.
    void type(const std::string& text);

    // ---- time ----
    // Runs the application loop for `seconds` of game time.
    void advance(double seconds);
    // How much game time a reply may take before the clock waits for it
    // (kReplyLatency by default). 0: every reply is handled on the first frame
    // after its request, so what a golden frame shows of animations that
    // started with a reply does not depend on how fast the server answered.
    void setReplyLatency(double gameSeconds) { m_replyWait.setLatency(gameSeconds); }
    // Until no request is running, no work waits for the main thread, no
    // action runs and no page is being drawn. Game time stands still while a
    // request is pending (its reply comes on the wall clock, at most
    // maxWallSeconds), so a frame does not depend on how fast the server
    // answers; it runs frame by frame while only actions run, at most
    // maxGameSeconds, and while only a page is drawn (its own process, on the
    // wall clock). Fails naming what is still busy.
    ::testing::AssertionResult settle(double maxGameSeconds = 10, double maxWallSeconds = kHangGuardSeconds);

    // ---- the node tree ----
    // "3/7/1": tags from the running scene down; "" is the scene. Null when a
    // step is missing.
    CCNode* findNode(const std::string& path) const;
    // The first node with this tag, depth first (children in z order), in the
    // running scene and then over it (message boxes). Null when none.
    CCNode* findNode(int tag) const;
    // The first label (CCLabelTTF, CCLabelAtlas) whose text is `text`; the
    // second under root only (a box's button over a page that has its own).
    CCNode* findLabel(const std::string& text) const;
    CCNode* findLabel(const std::string& text, CCNode* root) const;
    // Texts of every visible label under node (the running scene when null),
    // in tree order: what the player can read.
    std::vector<std::string> labelTexts(CCNode* node = nullptr) const;
    // The node's box on screen, in scene points, and its centre.
    static CCRect screenRect(CCNode* node);
    static CCPoint screenCentre(CCNode* node);
    // A drag that scrolls a list of cards, then a tap on the card: the finger
    // goes down on the card and 80 points up, the list carrying the card along
    // under it; a long press's time passes and afterDrag checks that the drag
    // opened or chose nothing. Then the list is put back where it started and
    // the card tapped where it is drawn, and a long press's time passes again.
    void dragListByCardThenTapIt(NavigatorView* page, CCNode* card, const std::function<void()>& afterDrag);
    // The first node of that class under root, depth first; null when none.
    template <class T> static T* findNodeOfType(CCNode* root) {
        if (!root)
            return nullptr;
        if (auto* found = dynamic_cast<T*>(root))
            return found;
        if (CCArray* children = root->getChildren())
            for (CCObject* child : *children)
                if (T* found = findNodeOfType<T>(static_cast<CCNode*>(child)))
                    return found;
        return nullptr;
    }

    // ---- pages and alerts ----
    // Replies handled and slides done. The header's tip marquee never stops,
    // so this runs frames until no request is left, then the waiting
    // indicator's second and the slides.
    ::testing::AssertionResult settleMenus();
    // Frames until no request is left (the replies come on the wall clock, at
    // most 60 s); the frame that handled the last reply is the last one run.
    ::testing::AssertionResult waitForReplies();
    // The current tab's top page (null without menus).
    NavigatorView* topPage();
    template <class Page> Page* topPageAs() { return dynamic_cast<Page*>(topPage()); }
    // The rows of a page (fixed items left out), top first.
    static std::vector<NavigatorItem*> rowsOf(NavigatorView* page);
    // The visible, non-empty texts of a node.
    std::vector<std::string> textsOf(CCNode* node) const;
    // The queued alert on screen (CPAlert's view), or null, and its texts.
    static HLModelView* queuedAlert();
    std::vector<std::string> queuedAlertTexts() const;
    // The queued alert's button labelled `text`, to tap where it is drawn;
    // null when the alert (or the button) is not there.
    CCNode* queuedAlertButton(const std::string& text) const;

    // ---- frames ----
    // The last frame drawn against tests/data/<name>.png ("area/state"): see
    // tests/support/GoldenImage.h for the threshold and QM_UPDATE_GOLDEN=1.
    ::testing::AssertionResult expectFrame(const std::string& name);

    // ---- recorded output ----
    FixtureServer& server() { return *m_server; }
    const std::vector<std::string>& sounds() const { return m_sounds.calls; }
    const std::vector<std::string>& shellRequests() const { return m_shell.requests; }
    // Every message box asked for, as "title: message", in order.
    std::vector<std::string> alerts() const;
    // The message box on top, or null.
    CCMessageBoxLayer* openAlert() const;
    // Taps the "OK" of the box on top; a failure when none is open.
    void dismissAlert();
    LogCapture& log() { return m_log; }

    // The temporary folders of this test (with a trailing "/").
    const std::string& documentsDir() const { return m_documentsDir; }
    const std::string& cachesDir() const { return m_cachesDir; }

    // The headless view, or the window's (CCSDLGLView) in a window test.
    CCGLView* view() const { return m_view; }
    CCManualClock& clock() { return m_clock; }
    CCHeadlessRunLoop& loop() { return m_loop; }

private:
    // The view, the loop and what SetUp points at the test's folders and server.
    void startGame();
    void frame();
    // Called by the run loop before the clock moves on: once requests have run
    // kReplyLatency of game time, until no reply is on its way (at most
    // kHangGuardSeconds of wall time).
    void awaitRepliesOnTheirWay();
    static constexpr double kReplyLatency = 0.5;
    void collectTexts(CCNode* node, std::vector<std::string>* texts) const;

    CCManualClock m_clock;
    CCHeadlessRunLoop m_loop{&m_clock};
    ReplyWait m_replyWait{&m_clock, kReplyLatency, kHangGuardSeconds};
    CCGLView* m_view = nullptr;              // held by the director
    std::unique_ptr<FixtureServer> m_server; // made in SetUp, from contentDir()
    SoundRecorder m_sounds;
    RecordingPlatformShell m_shell;
    LogCapture m_log;
    std::string m_tempDir;
    std::string m_documentsDir;
    std::string m_cachesDir;
    int m_nextFinger = 1;
};
