// The start screen's login: the request, the reply's state, the routes into
// the game and the failures.
#include "app/shell/UpdateSourceLayer.h"
#include "common/Cardmanager.h"
#include "common/scene/GameScene.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/support/CCUserSettings.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "tests/app/shell/ShellScreenTest.h"

namespace {

std::string savedString(const char* key, const char* fallback = "") {
    return CCUserSettings::sharedUserSettings()->getStringForKey(key, fallback);
}

JSONNode parse(const char* text) {
    std::optional<JSONNode> node = JSONNode::parse(text);
    EXPECT_TRUE(node.has_value()) << text;
    return node ? *node : JSONNode();
}

// The reply with one member of "retData" (or of its "userData") replaced.
JSONNode replyWith(const char* member, const JSONNode& value, bool inUserData = false) {
    JSONNode reply = ShellScreenTest::loginReply();
    JSONNode target = inUserData ? reply.find("retData").find("userData") : reply.find("retData");
    target.erase(member);
    if (value.exists())
        target.push_back(member, value);
    return reply;
}

} // namespace

class StartScreenLoginGLTest : public ShellScreenTest {
protected:
    // Taps start and waits for the reply and whatever it starts.
    void logIn() {
        tapStart();
        ASSERT_TRUE(waitQuiet());
    }
    bool entered() const { return TelCom::shared()->getSessionStart() != 0; }
    bool buttonsEnabled(UpdateSourceLayer* layer) const {
        return layer->getStartItem()->getIsEnabled() && layer->getBannerItem()->getIsEnabled();
    }
};

TEST_F(StartScreenLoginGLTest, TheTapDisablesBothButtonsUnderTheIndicatorThenEntersTheGame) {
    // The header's stamina clock stands still, so the menu's frame is the same on every run.
    server().setServerTime(1700000000);
    TelCom::shared()->setDeviceClock([] { return 1700000000LL; });
    UpdateSourceLayer* layer = showStartScreen();
    ASSERT_NE(layer, nullptr);
    server().misbehave("user/login", FixtureMisbehaviour::Delay, 300);
    tapStart();
    EXPECT_TRUE(HLProgressHUD::shared()->isUp());
    EXPECT_FALSE(layer->getStartItem()->getIsEnabled());
    EXPECT_FALSE(layer->getBannerItem()->getIsEnabled());
    tap(layer->getStartItem()); // a second tap is impossible
    ASSERT_TRUE(waitQuiet());

    std::vector<std::string> acts;
    for (const FixtureRecord& record : server().records())
        acts.push_back(record.act);
    EXPECT_EQ(acts, (std::vector<std::string>{"user/login", "task/all"}));
    EXPECT_TRUE(entered()) << "the task list leads into the game";
    EXPECT_NE(startScreen(), layer);
    EXPECT_FALSE(HLProgressHUD::shared()->isUp());
    EXPECT_NE(sceneLayer<GameScene>(), nullptr) << "the root menu scene";
    EXPECT_TRUE(expectFrame("app/menu_reached"));
}

TEST_F(StartScreenLoginGLTest, TheSavedErrorLogGoesAlongOnlyWhenItIsJsonAndIsResetAfterSuccess) {
    struct Case {
        const char* saved;
        const char* sent; // the envelope's "params", "" when none
    };
    const Case cases[] = {
        {R"({"crash":"battle"})", R"({"lastError":{"crash":"battle"}})"},
        {"{not json", ""},
        {"{}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        CCUserSettings::sharedUserSettings()->setStringForKey("errorStrings", c.saved);
        CCUserSettings::sharedUserSettings()->setStringForKey("uid", "");
        showStartScreen();
        server().clearRecords();
        TelCom::shared()->resetSession();
        logIn();
        std::vector<FixtureRecord> records = server().records();
        ASSERT_FALSE(records.empty());
        JSONNode params = records.front().envelope.find("params");
        EXPECT_EQ(params.exists() && !params.isNull() ? params.write() : std::string(), c.sent);
        EXPECT_EQ(savedString("errorStrings"), "{}");
    }
}

TEST_F(StartScreenLoginGLTest, TheReplyKeepsThePlayerConfigurationAndCards) {
    JSONNode reply = loginReply();
    JSONNode retData = reply.find("retData");
    retData.erase("userCards");
    retData.push_back("userCards", parse(R"([{"card_index":"7","card_id":1,"card_lv":1}])"));
    retData.erase("helperPT");
    retData.push_back("helperPT", parse(R"({"friendPTCount":2})"));
    server().setReply("user/login", reply);
    showStartScreen();
    logIn();
    EXPECT_EQ(savedString("uid"), "10001");
    EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Nick").asString(), "Tester");
    EXPECT_EQ(TelCom::shared()->getPowerTimer(), 300) << "the configuration";
    EXPECT_EQ(TelCom::shared()->getHelperPT().find("friendPTCount").asInt(), 2);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCards()->count(), 1u);

    // The banner shows on the next visit of the start screen.
    UpdateSourceLayer* again = showStartScreen();
    EXPECT_TRUE(again->getBannerItem()->getIsVisible());
}

TEST_F(StartScreenLoginGLTest, HelperPointsAreKeptOnlyWhenThereAreAny) {
    for (const char* helperPT : {R"({"friendPTCount":0,"strangerPTCount":0})", "{}"}) {
        SCOPED_TRACE(helperPT);
        TelCom::shared()->resetSession();
        server().setReply("user/login", replyWith("helperPT", parse(helperPT)));
        showStartScreen();
        logIn();
        EXPECT_FALSE(TelCom::shared()->getHelperPT().exists()) << "nothing to keep";
    }
}

TEST_F(StartScreenLoginGLTest, EachRouteOpensItsScreenWhoseButtonContinuesIntoTheGame) {
    struct Case {
        const char* name;
        JSONNode reply;
        bool savedGift;    // "hasGift" saved before the login
        const char* shown; // the stand-in's title; null: straight into the game
    };
    const Case cases[] = {
        {"no nickname", replyWith("userInfo_Nick", JSONNode(), true), false, "创建角色"},
        {"empty nickname", replyWith("userInfo_Nick", JSONNode(""), true), false, "创建角色"},
        {"no element", replyWith("userInfo_Class", JSONNode(0), true), false, "选择属性"},
        {"reward due", replyWith("loginGift", parse(R"({"hasGift":true})")), false, "每日登录奖励"},
        {"reward still saved", replyWith("loginGift", parse(R"({"hasGift":false})")), true, "每日登录奖励"},
        {"nothing due", loginReply(), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelCom::shared()->resetSession();
        CCUserSettings::sharedUserSettings()->setBoolForKey("hasGift", c.savedGift);
        server().setReply("user/login", c.reply);
        showStartScreen();
        logIn();
        if (c.shown) {
            EXPECT_FALSE(entered());
            ASSERT_NE(findLabel(c.shown), nullptr) << "the route's screen";
            ASSERT_NE(findLabel("继续"), nullptr);
            tap(findLabel("继续"));
            ASSERT_TRUE(waitQuiet());
        }
        EXPECT_TRUE(entered());
        EXPECT_EQ(startScreen(), nullptr);
    }
}

TEST_F(StartScreenLoginGLTest, FailuresShowTheAlertAndGiveTheButtonsBack) {
    struct Case {
        const char* name;
        FixtureMisbehaviour how;
        std::optional<JSONNode> reply;
        int code;
    };
    const Case cases[] = {
        {"server code", FixtureMisbehaviour::None, parse(R"({"retCode":3})"), 3},
        {"no retCode", FixtureMisbehaviour::None, parse(R"({"retData":{}})"), -7},
        {"no userCards", FixtureMisbehaviour::None, replyWith("userCards", JSONNode()), -7},
        {"no userGacha", FixtureMisbehaviour::None, replyWith("userGacha", JSONNode()), -7},
        {"status 503", FixtureMisbehaviour::Status503, std::nullopt, -7},
        {"empty body", FixtureMisbehaviour::EmptyBody, std::nullopt, -8},
        {"undecodable", FixtureMisbehaviour::UndecodableBody, std::nullopt, -9},
        {"dropped", FixtureMisbehaviour::DropConnection, std::nullopt, -12},
    };
    UpdateSourceLayer* layer = showStartScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().behaveAll();
        if (c.reply)
            server().setReply("user/login", *c.reply);
        else
            server().misbehave("user/login", c.how);
        logIn();
        EXPECT_EQ(modalTexts(), (std::vector<std::string>{getRetCodeText(c.code), "服务器请求错误", "OK"}));
        EXPECT_TRUE(buttonsEnabled(layer));
        EXPECT_FALSE(HLProgressHUD::shared()->isUp());
        EXPECT_EQ(savedString("uid"), "") << "nothing stored";
        EXPECT_FALSE(entered());
        closeModal();
    }
    EXPECT_EQ(layer->retainCount(), 1u) << "every login gave its hold back";
}

TEST_F(StartScreenLoginGLTest, AFailedTaskListGivesTheStartButtonBack) {
    UpdateSourceLayer* layer = showStartScreen();
    server().misbehave("task/all", FixtureMisbehaviour::Status503);
    logIn();
    EXPECT_FALSE(entered());
    EXPECT_EQ(startScreen(), layer);
    EXPECT_TRUE(layer->getStartItem()->getIsEnabled()) << "the player can tap again";
    EXPECT_FALSE(modalTexts().empty()) << "the mission manager's alert";
    closeModal();
    server().behaveAll();
    logIn();
    EXPECT_TRUE(entered()) << "the whole login repeats";
}
