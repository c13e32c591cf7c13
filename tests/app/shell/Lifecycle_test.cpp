// Background and foreground on the server clock, the date change, the login
// blocker and the logout.
#include "services/InAppVynPurchaseHelper.h"
#include "services/VynAccountService.h"
#include "app/shell/AppController.h"
#include "app/shell/LoginBlocker.h"
#include "app/shell/UpdateSourceLayer.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCUserSettings.h"
#include "net/session/TelCom.h"
#include "tests/app/shell/ShellScreenTest.h"

namespace {

// Both clocks start here, so a test sets a time as an offset from the login. In UTC this is 6400 s
// before midnight.
constexpr long long kLoginTime = 1700000000;

// Keeps the argument of each refresh, so a test sees both how often the header was refreshed and
// with what value.
class CountingHeader : public SessionHeaderBar {
public:
    void refresh(int withPower) override { refreshes.push_back(withPower); }
    std::vector<int> refreshes;
};

} // namespace

// There are two clocks: the device's, which tests move by assigning m_deviceNow, and the server's,
// which stands apart and must be set on the fixture server.
class LifecycleGLTest : public ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        server().setServerTime(kLoginTime);
        // The lambda reads the field at each call, so a later change of m_deviceNow takes effect
        // without setting the clock again.
        TelCom::shared()->setDeviceClock([this] { return m_deviceNow; });
    }
    // Logs in through the start screen and enters the game at kLoginTime.
    void enterGame() {
        showStartScreen();
        tapStart();
        ASSERT_TRUE(waitQuiet());
        // The session must start at the server's time. The records are then cleared, so that the
        // login's own requests are not counted by the tests.
        ASSERT_EQ(TelCom::shared()->getSessionStart(), kLoginTime);
        server().clearRecords();
    }
    int playTimeLogs() {
        int count = 0;
        for (const FixtureRecord& record : server().records())
            count += record.act == "log/playtime";
        return count;
    }
    long long m_deviceNow = kLoginTime;
    AppController m_controller;
};

TEST_F(LifecycleGLTest, BeforeTheFirstLoginTheBackgroundOnlyPauses) {
    showStartScreen();
    // Two days would be more than enough for the date alert if a session had begun.
    m_deviceNow += 2 * 86400;
    m_controller.applicationDidEnterBackground();
    EXPECT_TRUE(CCDirector::sharedDirector()->isPaused());
    EXPECT_EQ(playTimeLogs(), 0);
    m_controller.applicationWillEnterForeground();
    EXPECT_FALSE(CCDirector::sharedDirector()->isPaused());
    advance(0.5);
    EXPECT_TRUE(modalTexts().empty()) << "no date change before a login";
}

TEST_F(LifecycleGLTest, PlayTimeIsReportedAndStampedOnlyPastTheThreshold) {
    struct Case {
        long long played;
        int logs;
        bool stamped;
    };
    // 14 and 15 mark the limit: 14 s of play is not reported, 15 s is.
    for (const Case& c : {Case{10, 0, false}, Case{14, 0, false}, Case{15, 1, true}, Case{600, 1, true}}) {
        SCOPED_TRACE(c.played);
        m_deviceNow = kLoginTime;
        // Each case needs a new login. The device clock is given again after the reset, so that
        // m_deviceNow drives the new session too.
        TelCom::shared()->resetSession();
        TelCom::shared()->setDeviceClock([this] { return m_deviceNow; });
        enterGame();
        // The stamp the login left, kept as text: a session that is too short must not change it.
        const std::string before = TelCom::shared()->getUserInfo().find("userInfo_powerTimer").write();
        m_deviceNow = kLoginTime + c.played;
        m_controller.applicationDidEnterBackground();
        EXPECT_EQ(playTimeLogs(), c.logs);
        if (c.logs) {
            EXPECT_EQ(server().records().back().envelope.find("params").find("time").asInt(), c.played);
        }
        const JSONNode stamp = TelCom::shared()->getUserInfo().find("userInfo_powerTimer");
        // After 15 s the stamp is 1700000015, the moment of leaving rather than the seconds
        // played.
        EXPECT_EQ(stamp.write(), c.stamped ? std::to_string(kLoginTime + c.played) : before);
        // Entering the background pauses the director, so it is resumed before the next case needs
        // frames.
        m_controller.applicationWillEnterForeground();
        advance(0.2);
    }
}

TEST_F(LifecycleGLTest, ComingBackCatchesTheStaminaUpAndADayLaterAsksForANewLogin) {
    enterGame();
    CountingHeader header;
    TelCom::shared()->setHeaderBar(&header);
    // The server's clock goes on with the device's (the play-time log re-anchors it).
    m_deviceNow = kLoginTime + 86399;
    server().setServerTime(m_deviceNow);
    m_controller.applicationDidEnterBackground();
    m_controller.applicationWillEnterForeground();
    advance(0.5);
    EXPECT_EQ(header.refreshes, (std::vector<int>{1})) << "the stamina catches up";
    EXPECT_TRUE(modalTexts().empty()) << "a second short of a day: no alert";

    // Exactly 86400 s after the login is already enough for the alert.
    m_deviceNow = kLoginTime + 86400;
    server().setServerTime(m_deviceNow);
    m_controller.applicationDidEnterBackground();
    m_controller.applicationWillEnterForeground();
    // TelCom is holding a pointer to a local object, so it is taken back before the test ends.
    TelCom::shared()->setHeaderBar(nullptr);
    advance(0.5);
    EXPECT_EQ(modalTexts(), (std::vector<std::string>{"日期已更新，请重新登录！", "日期更新", "OK"}));
    closeModal();
    advance(1.5);
    ASSERT_NE(startScreen(), nullptr) << "OK leads to the start screen";
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid"), "10001") << "the player is kept";
    waitQuiet();
}

TEST_F(LifecycleGLTest, TheBlockerEatsTapsUntilThePlatformHasLoggedIn) {
    VynAccountService::shared()->setVersionCheckResult(3); // the platform does not log in by itself
    UpdateSourceLayer* layer = showStartScreen();
    AppController::coverWithLoginBlocker();
    waitQuiet();
    ASSERT_FALSE(InAppVynPurchaseHelper::sharedHelper()->isLogined());

    // The first of three taps. It starts the login but leaves the blocker up, the second removes
    // the blocker, and only the third reaches the start button.
    tapStart();
    advance(0.2);
    EXPECT_TRUE(LoginBlocker::shared()->isInstalled()) << "not logged in: the blocker stays";
    // A tap that reaches the start button disables it, as the third one does below, so an enabled
    // button shows that the blocker took this one.
    EXPECT_TRUE(layer->getStartItem()->getIsEnabled()) << "the tap never reached the game";
    EXPECT_TRUE(InAppVynPurchaseHelper::sharedHelper()->isLogined()) << "the tap started the login again";

    tapStart();
    EXPECT_FALSE(LoginBlocker::shared()->isInstalled()) << "logged in: a tap takes the blocker away";
    EXPECT_TRUE(server().records().empty());
    tapStart();
    EXPECT_FALSE(layer->getStartItem()->getIsEnabled()) << "now the game has the taps";
    waitQuiet();
}

TEST_F(LifecycleGLTest, ALogoutForgetsThePlayerAndCoversTheGameAgain) {
    AppController::coverWithLoginBlocker();
    waitQuiet();
    ASSERT_TRUE(InAppVynPurchaseHelper::sharedHelper()->isLogined());
    // The platform has logged in, so one tap anywhere removes the blocker. It has to go first, or
    // it would take the start tap inside enterGame().
    tap(CCPoint(160, 240)); // the blocker goes
    enterGame();
    ASSERT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid"), "10001");

    VynAccountService::shared()->logout();
    waitQuiet();
    ASSERT_NE(startScreen(), nullptr) << "back at the start screen";
    // The update check runs off the request list: wait for its end, not for time.
    ASSERT_TRUE(waitUntil([this] { return startScreen() && startScreen()->getStartItem(); }))
        << "no tap-to-start button";
    // Unlike the date change, which returns to the start screen with the player kept, a logout
    // clears the saved ID.
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid"), "");
    EXPECT_TRUE(LoginBlocker::shared()->isInstalled());
    EXPECT_FALSE(startScreen()->getBannerItem()->getIsVisible()) << "no saved player: no banner";
}
