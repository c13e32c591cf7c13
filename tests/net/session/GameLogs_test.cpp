/*
 * Sends the session's logs to a loopback fixture server and checks the envelopes it recorded, then
 * checks what a restart does to the device identity. The fixture resets the shared TelCom before
 * and after each test and lets deviceTime stand in for the device's clock, so that times come out
 * exact. The logs have no delegate and are over when the call returns, so the checks follow at
 * once without running the main loop.
 */
#include "net/session/GameLogs.h"

#include "net/com/DeviceInfo.h"
#include "net/com/RequestClasses.h"
#include "net/session/TelCom.h"
#include "tests/net/support/NetTestSupport.h"

using namespace nettest;

namespace {

class GameLogsTest : public FixtureServerTest {
protected:
    void SetUp() override {
        FixtureServerTest::SetUp();
        TelCom::shared()->resetSession();
        TelCom::shared()->setDeviceClock([this] { return deviceTime; });
    }
    void TearDown() override {
        TelCom::shared()->resetSession();
        setRestartAtStartScreenHandler(nullptr);
        FixtureServerTest::TearDown();
    }

    long long deviceTime = 500;
};

TEST_F(GameLogsTest, PlayTimeIsTheServerTimeSinceTheGameWasEntered) {
    server.setServerTime(1000);
    TelCom::shared()->send(new UserCom()); // synchronous: syncs the clock
    TelCom::shared()->enterGame();
    // The sync pairs server time 1000 with device time 500. At 620 the server time is therefore
    // 1000 + 120 = 1120, and the play time since entering at 1000 is 120.
    deviceTime = 620;

    sendPlayTimeLog();
    // No delegate: it has run to its end already.
    ASSERT_EQ(server.records().size(), 2u);
    // Record 0 is the UserCom that synced the clock, so the log is record 1.
    const JSONNode log = server.records()[1].envelope;
    EXPECT_EQ(log.find("act").asString(), "log/playtime");
    EXPECT_EQ(log.find("params").write(), R"({"time":120})");
    EXPECT_EQ(log.find("serverTime").asInt(), 1120);
    EXPECT_EQ(CurlHttp::getLiveCount(), 0);
}

TEST_F(GameLogsTest, ShareLogCarriesTheWayOfSharing) {
    sendShareLog(2);
    ASSERT_EQ(server.records().size(), 1u);
    EXPECT_EQ(server.records()[0].envelope.find("act").asString(), "log/share");
    EXPECT_EQ(server.records()[0].envelope.find("params").write(), R"({"type":2})");
}

TEST_F(GameLogsTest, LogWithoutNetworkTellsNobodyAndTheGameGoesOn) {
    // Replaces the host that SetUp chose, so the connection is refused although the fixture server
    // is running.
    useHost("127.0.0.1:" + std::to_string(refusedPort()));
    sendShareLog(3);
    sendPlayTimeLog();
    EXPECT_EQ(CurlHttp::getLiveCount(), 0);
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
    // No reply came, so the clock was never synced and still reads 0.
    EXPECT_EQ(TelCom::shared()->getServerTime(), 0);
}

TEST_F(GameLogsTest, RestartRunsTheScreensPartAndRebuildsTheDeviceIdentity) {
    std::string account = "1-100232";
    setPlatformAccountSource([&] { return account; });
    resetDeviceInfo(); // built by an earlier request of this run
    EXPECT_EQ(buildDeviceInfo().find("uuid").asString(), "1-100232");
    int restarts = 0;
    setRestartAtStartScreenHandler([&] { ++restarts; });
    account = "2-100232";
    // The identity is built once and kept: the new account does not show until the restart drops
    // it.
    EXPECT_EQ(buildDeviceInfo().find("uuid").asString(), "1-100232");
    restartAtStartScreen();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(buildDeviceInfo().find("uuid").asString(), "2-100232");
    // The source refers to the local account, so it must go before the test returns; the reset
    // then keeps this identity out of later tests.
    setPlatformAccountSource(nullptr);
    resetDeviceInfo();
}

} // namespace
