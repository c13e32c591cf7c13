// The fast clock's wait for the server: a reply may take its time within the
// latency, as on a real network; past it the clock stands still until the
// reply has reached the main thread.
#include "net/http/ReplyWait.h"

#include "engine/platform/CCClock.h"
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

    RecordingDelegate owner;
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
