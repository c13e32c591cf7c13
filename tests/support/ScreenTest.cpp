/*
 * Builds a running game for each test, feeds it touches, text and clock steps, and reads back its
 * node tree, frames and log. SetUp makes the folders and the server, then startGame builds view,
 * loop and director on top of them; restartGame resets the world and goes through startGame again
 * with the same folders and server. Injected input takes effect when the main run loop is run for
 * a frame, so the input methods return with their events delivered. Two clocks matter: the manual
 * game clock moves while the loop runs, and the wall clock limits waits for replies and page
 * drawings. Take-down checks for leftovers before the reset that would wipe them out.
 */
#include "tests/support/ScreenTest.h"

#include <GLES/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/actions/CCActionManager.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelAtlas.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "engine/platform/sdl/CCSDLRunLoopSource.h"
#include "engine/support/CCAffineTransform.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCMainThreadQueue.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/pages/NavigatorView.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "engine/support/CCWorldReset.h"
#include "net/config/GameConfig.h"
#include "net/http/CurlHttp.h"
#include "net/session/TelCom.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/WorldCheck.h"

namespace {

// An array, not a pointer, so that sizeof gives its length; sizeof counts the closing null too (14
// for 13 characters), hence the `- 1` in alerts().
const char kMessageBoxPrefix[] = "message box [";

// A message as its log line carries it (escaped, engine/support/CCLogText.h)
// back as the box shows it: line ends, tabs and backslashes. Other escapes
// stay as logged.
std::string shownText(const std::string& logged) {
    std::string text;
    for (size_t i = 0; i < logged.size(); ++i) {
        // A backslash at the very end escapes nothing and is kept; the same check keeps the read
        // of the next character below within the string.
        if (logged[i] != '\\' || i + 1 == logged.size()) {
            text += logged[i];
            continue;
        }
        // The escaped character is consumed together with its backslash. So two backslashes
        // followed by an n give one backslash and the letter n, not a backslash and a line end.
        switch (logged[++i]) {
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            text += '\\';
            text += logged[i];
        }
    }
    return text;
}

} // namespace

// ---- set-up and take-down ----

std::string ScreenTest::contentDir() const {
    return FixtureServer::defaultContentDir();
}

// A fatal assertion here skips the test body, but gtest still calls TearDown, which therefore has
// to cope with a missing server and an empty m_tempDir.
void ScreenTest::SetUp() {
    // Text pixels must not depend on the machine's fonts.
    setenv("FONTCONFIG_FILE", QM_TEST_FONTCONFIG_FILE, 1);

    // mkdtemp writes the name it chose over the six X's, so the string must be writable and holds
    // the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-screen-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "no temporary folder";
    m_tempDir = pattern;
    m_documentsDir = m_tempDir + "/documents/";
    m_cachesDir = m_tempDir + "/caches/";

    // contentDir() is virtual: called from here, and not from a constructor, it reaches the
    // override of the test's class.
    m_server = std::make_unique<FixtureServer>(contentDir());
    ASSERT_TRUE(m_server->start()) << "the fixture server did not start";
    // Kept last: a fatal assertion inside startGame returns from startGame only, and SetUp would
    // go on with whatever followed.
    startGame();
}

// Runs once from SetUp and once more for each restartGame, so it must set again whatever the world
// reset drops. m_server must exist by now, since its host is read here. Folders and hosts are set
// before the view and the director are made.
void ScreenTest::startGame() {
    CCFileRoots::setBundleDir(QM_GAME_BUNDLE_DIR);
    CCFileRoots::setDocumentsDir(m_documentsDir);
    CCFileRoots::setCachesDir(m_cachesDir);
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, m_server->host());
    GameConfig::shared().setOverride(GameConfig::kNoticeServerHost, m_server->host());
    // Both recorders are members of the fixture and are handed over by address, so they outlive
    // the game that writes to them.
    SoundManager::instance()->setOutput(&m_sounds);
    setPlatformShell(&m_shell);

    std::string error;
    if (inWindow())
        m_view = CCSDLGLView::create(kWidthPoints, kHeightPoints, "Quilmora", &error);
    else
        m_view = CCHeadlessGLView::create(kWidthPoints, kHeightPoints, kContentScale, &error);
    ASSERT_NE(m_view, nullptr) << error;
    m_loop.install();
    if (inWindow())
        m_loop.setWindowEvents(CCSDLRunLoopSource::sharedSource());
    // Tells the reply wait when a reply is late on purpose, in which case the clock may run on.
    m_replyWait.setHeldBack([this] { return m_server && m_server->heldReplies() > 0; });
    // Called before each move of the manual clock, whichever method runs the loop; the argument is
    // not needed, as the reply wait has the clock itself.
    m_loop.setBeforeClockMoves([this](double) { awaitRepliesOnTheirWay(); });
    CCDirector* director = CCDirector::sharedDirector();
    CCDirectorCaller::sharedDirectorCaller(); // the director's frame driver
    director->setOpenGLView(m_view);
    ASSERT_TRUE(director->enableRetinaDisplay(true)) << "content scale 2 refused";
    director->setProjection(kCCDirectorProjection2D);
    director->setDepthTest(false);
    // Nobody watches: a frame is drawn only when a test reads it.
    director->setDrawsOnDemand(true);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    director->setAnimationInterval(kFrameSeconds);
}

// The order matters: first the checks, while requests and boxes still exist, then the reset, then
// the server and the folders the game was using. The leftover requests are reported with
// ADD_FAILURE, which does not return, so the take-down goes on after them.
void ScreenTest::TearDown() {
    for (const std::string& act : TelCom::shared()->describeRequests())
        ADD_FAILURE() << "the test left a request running: " << act;
    worldcheck::expectNothingLeft();
    // Asked after the leftover checks, so that a failure found by them prints the log too.
    if (HasFailure())
        std::fprintf(stderr, "---- the game's log ----\n%s", m_log.text().c_str());
    // Without this, a clock move during take-down could stop to wait for replies that the reset is
    // about to cancel.
    m_loop.setBeforeClockMoves(nullptr);
    m_loop.setWindowEvents(nullptr);
    ccResetWorld(); // cancels requests; ends the loop's driver; purges everything
    m_loop.uninstall();
    // Stopped only after the reset has cancelled the requests to it. Null when SetUp failed before
    // making it.
    if (m_server)
        m_server->stop();
    // Comes after the reset so that objects autoreleased during the reset are let go as well.
    CCPoolManager::sharedPoolManager()->pop();
    // With an error code, remove_all reports a failure instead of throwing; a folder that cannot
    // be removed does not fail the test.
    std::error_code ignored;
    if (!m_tempDir.empty())
        std::filesystem::remove_all(m_tempDir, ignored);
}

// Replies may take up to the latency of game time, as on a real network (a
// second tap meanwhile meets the busy screen); past that the clock waits for
// them. A reply the fixture server holds back on purpose (a delay fault) is a
// test of time passing meanwhile, so time runs.
void ScreenTest::awaitRepliesOnTheirWay() {
    m_replyWait.beforeClockMoves();
}

void ScreenTest::restartGame() {
    // As the game's exit leaves things: every shared instance gone, the
    // settings store closed (its file stays), requests cancelled.
    m_loop.setWindowEvents(nullptr);
    ccResetWorld();
    m_loop.uninstall();
    CCPoolManager::sharedPoolManager()->pop();
    // Nothing here empties the log capture, so alerts() can still list boxes from before the
    // restart.
    startGame();
}

// ---- the scene ----

void ScreenTest::show(CCScene* scene) {
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // The director changes scenes when it runs a frame; after this one, runningScene() can be
    // relied on to be the new scene.
    frame();
}

CCScene* ScreenTest::runningScene() const {
    return CCDirector::sharedDirector()->getRunningScene();
}

// ---- input ----

void ScreenTest::frame() {
    CCRunLoop::mainRunLoop()->runFor(kFrameSeconds);
}

// convertToUI turns the bottom-left origin of the scene into the top-left one of the view: on the
// 480-point screen, (100, 400) becomes (100, 80). Down and up get a frame each, so the game sees
// two separate events, and a fresh finger number keeps this touch apart from earlier ones.
void ScreenTest::tap(const CCPoint& point) {
    CCPoint at = CCDirector::sharedDirector()->convertToUI(point);
    int finger = m_nextFinger++;
    m_loop.injectTouchesBegan({{finger, at.x, at.y}});
    frame();
    m_loop.injectTouchesEnded({{finger, at.x, at.y}});
    frame();
}

void ScreenTest::tap(CCNode* node) {
    if (!node) {
        ADD_FAILURE() << "tap on a node that is not there";
        return;
    }
    // The tap goes to a place, not to the node: whatever lies over the centre of the box may take
    // it instead. The box is read once, before any frame runs.
    CCRect box = screenRect(node);
    tap(CCPoint(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
}

void ScreenTest::drag(const CCPoint& from, const CCPoint& to, int steps) {
    CCDirector* director = CCDirector::sharedDirector();
    int finger = m_nextFinger++;
    CCPoint at = director->convertToUI(from);
    m_loop.injectTouchesBegan({{finger, at.x, at.y}});
    frame();
    // Keeps the division below from being by zero; a count under 1 gives a single move straight to
    // `to`.
    steps = steps < 1 ? 1 : steps;
    // Counts from 1 so that the last move has t = 1 and lands on `to`. A drag of 80 points in 8
    // steps moves to 10, 20 and so on up to 80, and takes 10 frames with the down and the up.
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        at = director->convertToUI(CCPoint(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        m_loop.injectTouchesMoved({{finger, at.x, at.y}});
        frame();
    }
    // `at` still holds the last move's point, so the finger lifts where it stopped.
    m_loop.injectTouchesEnded({{finger, at.x, at.y}});
    frame();
}

void ScreenTest::type(const std::string& text) {
    m_loop.injectText(text);
    frame();
}

// ---- time ----

void ScreenTest::advance(double seconds) {
    // Can also block on the wall clock: the hook set in startGame holds the clock back while a
    // reply is overdue.
    CCRunLoop::mainRunLoop()->runFor(seconds);
}

::testing::AssertionResult ScreenTest::settle(double maxGameSeconds, double maxWallSeconds) {
    using WallClock = std::chrono::steady_clock;
    // One deadline for the whole call, shared by the waits for pages and for replies; it does not
    // start afresh with each request.
    const auto wallDeadline = WallClock::now() + std::chrono::duration<double>(maxWallSeconds);
    // Counts the frames run at the end of the loop, not those spent waiting for a page alone.
    double gameSeconds = 0;
    CCMainThreadQueue* queue = CCMainThreadQueue::sharedQueue();
    for (;;) {
        // Everything is asked again on each turn, since handling one reply may start another
        // request, an action or a page.
        const bool requests = TelCom::shared()->getRequestCount() > 0;
        const bool work = !queue->empty();
        CCActionManager* actions = CCActionManager::existingSharedManager();
        const unsigned int running = actions ? actions->numberOfRunningActions() : 0;
        // A page drawn in its own process: its answer is read by frames.
        const bool painting = CCHtmlPainter::drawingCount() > 0;
        if (!requests && !work && running == 0 && !painting)
            return ::testing::AssertionSuccess();
        if (painting && !requests && !work && running == 0) {
            // Only the page is awaited: frames go on, and the wait is the
            // wall clock's, since how many frames it takes depends on the
            // machine, not on the game. A frame's worth of sleep keeps the
            // game clock from outrunning the wall clock, so that the page's
            // deadline (game time) is never reached sooner on a slow machine.
            if (WallClock::now() > wallDeadline)
                return ::testing::AssertionFailure()
                       << "still waiting after " << maxWallSeconds << " s for a page being drawn";
            frame();
            std::this_thread::sleep_for(std::chrono::duration<double>(kFrameSeconds));
            continue;
        }
        // Waiting main-thread work needs a frame to be handled, even while a request is running,
        // so that case goes on to the frame below instead of sleeping.
        if (requests && !work) {
            // A reply is awaited: it comes on the wall clock, and game time
            // stands still meanwhile, so how far running actions get does not
            // depend on how fast the server answers.
            if (WallClock::now() > wallDeadline) {
                std::string acts;
                for (const std::string& act : TelCom::shared()->describeRequests())
                    acts += " " + act;
                return ::testing::AssertionFailure()
                       << "still waiting after " << maxWallSeconds << " s for the reply to:" << acts;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // The limit for actions and main-thread work: the default of 10 s allows about 300 frames.
        // An action that repeats forever ends up here, so screens that have one need settleMenus
        // instead.
        if (gameSeconds >= maxGameSeconds)
            return ::testing::AssertionFailure()
                   << "not settled after " << maxGameSeconds << " s of game time: " << running
                   << " actions running, " << TelCom::shared()->getRequestCount() << " requests, "
                   << (work ? "main-thread work waiting" : "no main-thread work");
        frame();
        gameSeconds += kFrameSeconds;
    }
}

// ---- the node tree ----

CCNode* ScreenTest::findNode(const std::string& path) const {
    // Goes down one tag at a time. For "1/4" the first turn takes "1" and moves start to 2, the
    // second takes "4" and moves start to the end. An empty path skips the loop and gives the
    // scene itself.
    CCNode* node = runningScene();
    size_t start = 0;
    while (node && start < path.size()) {
        size_t slash = path.find('/', start);
        std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        char* end = nullptr;
        long tag = std::strtol(step.c_str(), &end, 10);
        // The whole step must be a number: "4a" stops strtol at the a, and "1//4" has an empty
        // step. Such a path is a mistake in the test and fails it, while a missing child just
        // gives null.
        if (step.empty() || (end && *end)) {
            ADD_FAILURE() << "node path '" << path << "': '" << step << "' is not a tag";
            return nullptr;
        }
        node = node->getChildByTag(static_cast<int>(tag));
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return node;
}

namespace {

// Tries the node itself before its children and stops at the first match. Visibility is not asked,
// so hidden nodes are found as well.
template <class Match> CCNode* depthFirst(CCNode* node, const Match& match) {
    if (!node)
        return nullptr;
    if (match(node))
        return node;
    if (CCArray* children = node->getChildren())
        for (CCObject* child : *children)
            if (CCNode* found = depthFirst(static_cast<CCNode*>(child), match))
                return found;
    return nullptr;
}

// Null means that the node is no label, which differs from a label with an empty text. Callers
// compare or copy the text at once and do not keep the pointer.
const char* labelText(CCNode* node) {
    if (auto* ttf = dynamic_cast<CCLabelTTF*>(node))
        return ttf->getString();
    if (auto* atlas = dynamic_cast<CCLabelAtlas*>(node))
        return atlas->getString();
    return nullptr;
}

} // namespace

// The scene is searched first, so a tag used in both places gives the scene's node. Either root
// may be null.
CCNode* ScreenTest::findNode(int tag) const {
    auto match = [tag](CCNode* node) { return node->getTag() == tag; };
    if (CCNode* found = depthFirst(runningScene(), match))
        return found;
    return depthFirst(CCDirector::sharedDirector()->getNotificationNode(), match);
}

CCNode* ScreenTest::findLabel(const std::string& text) const {
    auto match = [&text](CCNode* node) {
        const char* shown = labelText(node);
        // The null check comes first because comparing a std::string with a null pointer is
        // undefined. The match is exact and takes in hidden labels, which labelTexts leaves out.
        return shown && text == shown;
    };
    if (CCNode* found = depthFirst(runningScene(), match))
        return found;
    return depthFirst(CCDirector::sharedDirector()->getNotificationNode(), match);
}

CCNode* ScreenTest::findLabel(const std::string& text, CCNode* root) const {
    return depthFirst(root, [&text](CCNode* node) {
        const char* shown = labelText(node);
        return shown && text == shown;
    });
}

void ScreenTest::collectTexts(CCNode* node, std::vector<std::string>* texts) const {
    // A hidden node ends the walk for its whole subtree, since its children are not drawn either,
    // whatever their own flag says.
    if (!node || !node->getIsVisible())
        return;
    if (const char* text = labelText(node))
        texts->push_back(text);
    if (CCArray* children = node->getChildren())
        for (CCObject* child : *children)
            collectTexts(static_cast<CCNode*>(child), texts);
}

std::vector<std::string> ScreenTest::labelTexts(CCNode* node) const {
    std::vector<std::string> texts;
    collectTexts(node ? node : runningScene(), &texts);
    return texts;
}

CCPoint ScreenTest::screenCentre(CCNode* node) {
    const CCRect box = screenRect(node);
    return CCPoint(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
}

// The assertion near the end returns from this method only; a caller that must not go on after it
// has to check for a fatal failure itself.
void ScreenTest::dragListByCardThenTapIt(NavigatorView* page, CCNode* card,
                                         const std::function<void()>& afterDrag) {
    const CCPoint panelAtStart = page->getPanel()->getPositionInPixels();
    const CCPoint down = screenCentre(card);
    // Scene points grow upwards, so adding to y lifts the finger.
    const CCPoint lift(down.x, down.y + 80);
    drag(down, lift);
    // Only a lower bound, as the list may run on after the finger lifts. With the card at y 200
    // the finger ends at 280, and the card must be at 278 or higher.
    EXPECT_GE(screenCentre(card).y, lift.y - 2) << "the list carried the card along under the finger";
    advance(1.0); // longer than a long press
    afterDrag();

    // The fling is stopped before the panel is moved; a running one would carry the panel off
    // again during the next second.
    page->getPanel()->stopAllActions();                  // the fling
    page->getPanel()->setPositionInPixels(panelAtStart); // the card where it was
    advance(1.0);
    // The tap below aims at the old point, so it proves something only if the card is back there,
    // within one point.
    ASSERT_NEAR(screenCentre(card).y, down.y, 1);
    tap(down);
    advance(1.0);
}

CCRect ScreenTest::screenRect(CCNode* node) {
    CCSize size = node->getContentSize();
    CCPoint corners[] = {node->convertToWorldSpace(CCPoint(0, 0)),
                         node->convertToWorldSpace(CCPoint(size.width, size.height))};
    // A negative scale swaps the corners, so they are sorted: corners at x 100 and 60 give left 60
    // and width 40, not a negative width.
    float left = std::min(corners[0].x, corners[1].x), right = std::max(corners[0].x, corners[1].x);
    float bottom = std::min(corners[0].y, corners[1].y), top = std::max(corners[0].y, corners[1].y);
    return CCRect(left, bottom, right - left, top - bottom);
}

// ---- frames ----

::testing::AssertionResult ScreenTest::expectFrame(const std::string& name) {
    CCFramePixels frame;
    if (!m_view || !CCDirector::sharedDirector()->readFrame(&frame))
        return ::testing::AssertionFailure() << "no frame to read";
    return golden::matches(frame, name);
}

// ---- recorded output ----

std::vector<std::string> ScreenTest::alerts() const {
    // Rebuilt from the log on each call. "message box [Tip]: Hi" has its title from 13 up to the
    // bracket at 16 and its message from 19, and gives "Tip: Hi". Lines without the prefix or the
    // closing "]: " are passed over.
    std::vector<std::string> shown;
    for (const CCLogRecord& record : m_log.records()) {
        const std::string& text = record.message;
        if (text.compare(0, sizeof kMessageBoxPrefix - 1, kMessageBoxPrefix) != 0)
            continue;
        // The first "]: " after the prefix ends the title; a later one belongs to the message.
        size_t close = text.find("]: ", sizeof kMessageBoxPrefix - 1);
        if (close == std::string::npos)
            continue;
        size_t titleStart = sizeof kMessageBoxPrefix - 1;
        shown.push_back(
            shownText(text.substr(titleStart, close - titleStart) + ": " + text.substr(close + 3)));
    }
    return shown;
}

CCMessageBoxLayer* ScreenTest::openAlert() const {
    return CCMessageBoxLayer::topBox();
}

void ScreenTest::dismissAlert() {
    CCMessageBoxLayer* box = CCMessageBoxLayer::topBox();
    if (!box) {
        ADD_FAILURE() << "no alert is open";
        return;
    }
    const CCRect& ok = box->getOKRect();
    // The centre is worked out before the tap runs its frames, so the reference into the box is
    // not read after the tap has closed it.
    tap(CCPoint(ok.origin.x + ok.size.width / 2, ok.origin.y + ok.size.height / 2));
}

// Keeps the order of the page's items. A null page, or one without items, gives an empty list.
std::vector<NavigatorItem*> ScreenTest::rowsOf(NavigatorView* page) {
    std::vector<NavigatorItem*> rows;
    if (page && page->getItems())
        for (CCObject* object : *page->getItems())
            if (auto* row = dynamic_cast<NavigatorItem*>(object);
                row && row->getType() == kNavigatorItemNormal)
                rows.push_back(row);
    return rows;
}

std::vector<std::string> ScreenTest::textsOf(CCNode* node) const {
    std::vector<std::string> texts;
    for (const std::string& text : labelTexts(node))
        if (!text.empty())
            texts.push_back(text);
    return texts;
}

HLModelView* ScreenTest::queuedAlert() {
    // Null both when no view is current and when the current one is of another class.
    return dynamic_cast<HLModelView*>(HLModelViewDisplayManager::sharedManager()->getCurrentModelView());
}

std::vector<std::string> ScreenTest::queuedAlertTexts() const {
    HLModelView* view = queuedAlert();
    return view ? textsOf(view) : std::vector<std::string>();
}

CCNode* ScreenTest::queuedAlertButton(const std::string& text) const {
    HLModelView* view = queuedAlert();
    if (!view || !view->getItems())
        return nullptr;
    for (CCObject* object : *view->getItems()) {
        auto* item = dynamic_cast<CCNode*>(object);
        // The null check is more than caution: textsOf(nullptr) would read the whole running
        // scene, and any label there with this text would seem to match. Since textsOf reads
        // visible labels only, a hidden button is not found.
        const std::vector<std::string> texts = item ? textsOf(item) : std::vector<std::string>();
        if (std::find(texts.begin(), texts.end(), text) != texts.end())
            return item;
    }
    return nullptr;
}

::testing::AssertionResult ScreenTest::settleMenus() {
    ::testing::AssertionResult replied = waitForReplies();
    if (!replied)
        return replied;
    // Must come after the replies, which can start slides of their own. Requests sent during this
    // time are not waited for again.
    advance(1.6);
    // A page the menus opened (the notices) is drawn in its own process.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangGuardSeconds);
    // This wait has its own deadline, so the whole call may take up to about two hang guards of
    // wall time.
    while (CCHtmlPainter::drawingCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "a page is still being drawn";
        // As settle: the game clock never outruns the wall clock here.
        advance(kFrameSeconds);
        std::this_thread::sleep_for(std::chrono::duration<double>(kFrameSeconds));
    }
    return replied;
}

::testing::AssertionResult ScreenTest::waitForReplies() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangGuardSeconds);
    // Unlike settle, this lets game time run while it waits, so actions move on meanwhile.
    while (!TelCom::shared()->describeRequests().empty()) {
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "a request is still running";
        advance(kFrameSeconds);
        // Gives the server real time to answer, as a frame of game time can pass almost at once.
        // After 15 frames, the 0.5 s of default latency, the clock hook does the waiting unless
        // the reply is held back on purpose.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ::testing::AssertionSuccess();
}

NavigatorView* ScreenTest::topPage() {
    // shared() is called only once exists() has said yes, so asking for the page on a screen
    // without menus gives null.
    NavigatorViewGroup* group = Navigator::exists() ? Navigator::shared()->currentGroup() : nullptr;
    return group ? group->topView() : nullptr;
}
