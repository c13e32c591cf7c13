// The fast clock's wait for the server: a reply may take its time within the
// latency, as on a real network; past it the clock stands still until the
// reply has reached the main thread.
#include "net/http/ReplyWait.h"

#include <chrono>
#include <csignal>

#include "engine/platform/CCClock.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/platform/headless/CCStopSignals.h"
#include "engine/support/CCMainThreadQueue.h"
#include "net/com/RequestClasses.h"
#include "net/session/TelCom.h"
#include "tests/net/support/NetTestSupport.h"

using namespace nettest;

using ReplyWaitTest = FixtureServerTest;

TEST_F(ReplyWaitTest, PastTheLatencyTheClockWaitsForTheReply) {
    // A long hold, so the reply cannot have come while the wait returned at once.
    server.misbehave("log/share", FixtureMisbehaviour::Delay, 3000);
    CCManualClock clock;
    ReplyWait wait(&clock, 0.5);
    CCMainThreadQueue* queue = CCMainThreadQueue::sharedQueue();
    wait.beforeClockMoves(); // nothing running

    // Kept by the fixture, so a failed check never leaves a request replying to
    // a delegate gone with the test.
    RecordingDelegate& owner = *keepDelegate();
    LogCom* request = new LogCom();
    request->act = "log/share";
    request->delegate = &owner;
    TelCom::shared()->send(request);
    wait.beforeClockMoves();
    clock.advance(0.4);
    wait.beforeClockMoves();
    EXPECT_TRUE(queue->empty()) << "within the latency the clock went on without the reply";

    clock.advance(0.2);
    wait.beforeClockMoves();
    EXPECT_FALSE(queue->empty()) << "past the latency the reply waits for the next frame";
    EXPECT_EQ(owner.replyCount(), 0u);
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(owner.replyCount(), 1u);
}

// Paced, a reply is handled on the same frame whether the server answered at
// once or kept the game waiting: the frame of the latency after the request.
TEST_F(ReplyWaitTest, PacedEveryReplyIsHandledOnTheFrameOfItsLatency) {
    struct Case {
        const char* name;
        long long serverDelayMs;
    };
    const Case cases[] = {{"answered at once", 0}, {"answered late", 300}};
    constexpr double kFrame = 0.1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.misbehave("log/share", FixtureMisbehaviour::Delay, c.serverDelayMs);
        CCManualClock clock;
        ReplyWait wait(&clock, 0.5);
        wait.paceReplies();
        CCMainThreadQueue* queue = CCMainThreadQueue::sharedQueue();

        RecordingDelegate& owner = *keepDelegate();
        LogCom* request = new LogCom();
        request->act = "log/share";
        request->delegate = &owner;
        TelCom::shared()->send(request);
        int handledAtFrame = -1;
        for (int frame = 1; frame <= 10 && handledAtFrame < 0; ++frame) {
            if (c.serverDelayMs == 0 && frame == 1) { // the reply surely came before the first frame
                ASSERT_TRUE(waitUntil([queue] { return !queue->empty(); }));
            }
            wait.beforeClockMoves(kFrame);
            clock.advance(kFrame);
            queue->drain();
            if (owner.replyCount() > 0)
                handledAtFrame = frame;
        }
        EXPECT_EQ(handledAtFrame, 5);
        ASSERT_TRUE(waitForRequestsToEnd());
    }
}

// Paced, more requests at once than there are transfer places: the first
// replies hold every place while they wait for the main thread, so the frame
// goes on to take them instead of waiting for a reply that cannot come first
// (with the longest wall-clock wait an hour, a hang is caught by the test
// program's time limit). Every reply is handled.
TEST_F(ReplyWaitTest, PacedRepliesHoldingEveryPlaceLetTheFrameGoOn) {
    CCManualClock clock;
    ReplyWait wait(&clock, 0.5, 3600);
    wait.paceReplies();
    CCMainThreadQueue* queue = CCMainThreadQueue::sharedQueue();
    RecordingDelegate& owner = *keepDelegate();
    const size_t requests = static_cast<size_t>(CurlHttp::globalLocker.getMax()) + 2;
    for (size_t i = 0; i < requests; ++i) {
        LogCom* request = new LogCom();
        request->act = "log/share";
        request->delegate = &owner;
        TelCom::shared()->send(request);
    }
    for (int frame = 1; frame <= 200 && owner.replyCount() < requests; ++frame) {
        wait.beforeClockMoves(0.1);
        clock.advance(0.1);
        queue->drain();
    }
    EXPECT_EQ(owner.replyCount(), requests);
    ASSERT_TRUE(waitForRequestsToEnd());
}

// A stop signal ends the wait for a reply at once, paced or not: the run loop
// must turn to see it (the server holds the reply for longer than the test
// program may run).
TEST_F(ReplyWaitTest, AStopSignalEndsTheWaitForAReply) {
    server.misbehave("log/share", FixtureMisbehaviour::Delay, 3600 * 1000);
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        CCManualClock clock;
        ReplyWait wait(&clock, 0.5, 3600);
        if (paced)
            wait.paceReplies();
        RecordingDelegate& owner = *keepDelegate();
        LogCom* request = new LogCom();
        request->act = "log/share";
        request->delegate = &owner;
        TelCom::shared()->send(request);
        CCStopSignals::install();
        std::raise(SIGTERM);
        for (int frame = 0; frame < 10; ++frame) {
            wait.beforeClockMoves(0.1);
            clock.advance(0.1);
        }
        EXPECT_TRUE(CCStopSignals::requested());
        CCStopSignals::uninstall();
        CCStopSignals::clear();
        EXPECT_EQ(owner.replyCount(), 0u);
        TelCom::shared()->cancelAllRequests();
        CCMainThreadQueue::sharedQueue()->drain();
        ASSERT_TRUE(waitForRequestsToEnd());
    }
}

// Paced, the game clock keeps the wall clock's pace while a page is drawn in
// its process: however fast the frames are stepped, the game time the page
// took is no more than the wall time it took, so a page's deadline means in a
// fast run what it means in a window.
TEST_F(ReplyWaitTest, PacedTheClockKeepsThePaceOfAPageBeingDrawn) {
    CCManualClock clock;
    ReplyWait wait(&clock);
    wait.paceReplies();
    CCHtmlPaintRequest request;
    request.page = "<p>A notice</p>";
    request.width = 280;
    request.viewHeight = 360;
    CCHtmlPainter painter;
    const auto wallStart = std::chrono::steady_clock::now();
    double gameSeconds = 0;
    painter.start(request);
    constexpr double kFrame = 1.0 / 60;
    CCHtmlPainter::State state = painter.state();
    for (int frame = 0; frame < 1000000 && state == CCHtmlPainter::State::Drawing; ++frame) {
        wait.beforeClockMoves(kFrame);
        clock.advance(kFrame);
        gameSeconds += kFrame;
        state = painter.poll(float(kFrame));
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    ASSERT_EQ(state, CCHtmlPainter::State::Done) << painter.failure();
    EXPECT_LE(gameSeconds, wallSeconds + kFrame);
}
