// The start screen's login: the request, the reply's state, the routes into
// the game and the failures.
#include "app/shell/UpdateSourceLayer.h"
#include "common/Cardmanager.h"
#include "common/scene/GameScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/textures/CCTextureCache.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/CCButton.h"
#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/support/CCUserSettings.h"
#include "net/config/GameConfig.h"
#include "net/http/CurlHttp.h"
#include "net/json/JSONBudget.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "screens/CreatePlayerInfoScene.h"
#include "screens/RaceSelecterLayer.h"
#include "screens/TodayAwardLayer.h"
#include "tests/app/shell/ShellScreenTest.h"
#include "tests/net/support/NetTestSupport.h"

namespace {

// With the default fallback, a key never saved and one saved as empty text read the same: both
// give "".
std::string savedString(const char* key, const char* fallback = "") {
    return CCUserSettings::sharedUserSettings()->getStringForKey(key, fallback);
}

// Text that is not JSON fails the test but does not stop it: a fatal assertion cannot be used in a
// function that returns a value, so the caller goes on with a default node.
JSONNode parse(const char* text) {
    std::optional<JSONNode> node = JSONNode::parse(text);
    EXPECT_TRUE(node.has_value()) << text;
    return node ? *node : JSONNode();
}

// The reply with one member of "retData" (or of its "userData") replaced.
JSONNode replyWith(const char* member, const JSONNode& value, bool inUserData = false) {
    // loginReply hands out a fresh document each time, so a change made here does not leak into
    // the next case.
    JSONNode reply = ShellScreenTest::loginReply();
    // find gives a node that shares its data with the reply: what is erased or added through
    // target shows up in the reply returned below.
    JSONNode target = inUserData ? reply.find("retData").find("userData") : reply.find("retData");
    // The old member goes first, so the reply never holds two members of the same name. A value
    // that does not exist then adds nothing, which is how a case asks for a reply without that
    // member: replyWith("userCards", JSONNode()) leaves no "userCards" at all.
    target.erase(member);
    if (value.exists())
        target.push_back(member, value);
    return reply;
}

// A list of more values than a reply may hold in all.
JSONNode pastTheReplyBudget() {
    JSONNode list = JSONNode::array();
    // The zeros alone use up the whole budget; the rest of the login reply around the list takes
    // the total past it.
    for (size_t i = 0; i < kReplyJSONBudget.values; ++i)
        list.push_back(JSONNode(0));
    return list;
}

} // namespace

// Each login here goes through a real tap and the fixture server. Saved settings and the session
// outlive a single login, so tests that log in more than once set back what the previous round
// left before they tap again.
class StartScreenLoginGLTest : public ShellScreenTest {
protected:
    // Taps start and waits for the reply and whatever it starts.
    void logIn() {
        tapStart();
        // The task list is requested only once the login's reply is in, so waiting for the first
        // reply would be too early. waitQuiet also runs the frames of the scene change, after
        // which sceneLayer sees the new scene.
        ASSERT_TRUE(waitQuiet());
    }
    // A session start other than zero is the mark of being in the game. The loops below rely on
    // resetSession to clear it, or a round that entered would make the next one look entered too.
    bool entered() const { return TelCom::shared()->getSessionStart() != 0; }
    bool buttonsEnabled(UpdateSourceLayer* layer) const {
        return layer->getStartItem()->getIsEnabled() && layer->getBannerItem()->getIsEnabled();
    }
};

TEST_F(StartScreenLoginGLTest, TheTapDisablesBothButtonsUnderTheIndicatorThenEntersTheGame) {
    // The header's stamina clock stands still, so the menu's frame is the same on every run.
    server().setServerTime(1700000000);
    // Device and server are set to the same second, so the two clocks agree.
    TelCom::shared()->setDeviceClock([] { return 1700000000LL; });
    UpdateSourceLayer* layer = showStartScreen();
    ASSERT_NE(layer, nullptr);
    // The delay keeps the reply away long enough for the checks between the tap and waitQuiet to
    // see the login still running.
    server().misbehave("user/login", FixtureMisbehaviour::Delay, 300);
    tapStart();
    EXPECT_TRUE(HLProgressHUD::shared()->isUp());
    EXPECT_FALSE(layer->getStartItem()->getIsEnabled());
    EXPECT_FALSE(layer->getBannerItem()->getIsEnabled());
    tap(layer->getStartItem()); // a second tap is impossible
    ASSERT_TRUE(waitQuiet());

    // The whole list is compared, in order: a second "user/login" would mean that the second tap
    // got through, and "task/all" has to follow the login.
    std::vector<std::string> acts;
    for (const FixtureRecord& record : server().records())
        acts.push_back(record.act);
    EXPECT_EQ(acts, (std::vector<std::string>{"user/login", "task/all"}));
    EXPECT_TRUE(entered()) << "the task list leads into the game";
    EXPECT_NE(startScreen(), layer);
    EXPECT_FALSE(HLProgressHUD::shared()->isUp());
    GameScene* menus = sceneLayer<GameScene>();
    ASSERT_NE(menus, nullptr) << "the root menu scene";
    EXPECT_TRUE(expectFrame("app/menu_reached"));
    // What the menus show stays the texture cache's: nothing loads it twice.
    auto* background =
        dynamic_cast<CCSprite*>(menus->getRootNode()->getChildByTag(GameScene::kBackgroundTag));
    ASSERT_NE(background, nullptr);
    // The pointers are compared, not the pixels: a second load of the same file would look alike
    // but be another texture object.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(
                  getResourcePath("public_main_bg_big.jpg").c_str()),
              background->getTexture());
}

TEST_F(StartScreenLoginGLTest, TheSavedErrorLogGoesAlongOnlyWhenItIsJsonAndIsResetAfterSuccess) {
    struct Case {
        const char* saved;
        const char* sent; // the envelope's "params" but the login's id ("reqId")
    };
    // Text that is not JSON and an empty object are both left out of the request. In all three
    // cases the saved log ends as "{}", so a damaged log is cleared as well.
    const Case cases[] = {
        {R"({"crash":"battle"})", R"({"lastError":{"crash":"battle"}})"},
        {"{not json", "{}"},
        {"{}", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        CCUserSettings::sharedUserSettings()->setStringForKey("errorStrings", c.saved);
        // The round before saved the player's id at its login. It is cleared before the screen is
        // shown, because the screen looks at it when it is built.
        CCUserSettings::sharedUserSettings()->setStringForKey("uid", "");
        showStartScreen();
        // Cleared after the screen is up and before the tap, so that the first record is the login
        // itself.
        server().clearRecords();
        TelCom::shared()->resetSession();
        logIn();
        std::vector<FixtureRecord> records = server().records();
        ASSERT_FALSE(records.empty());
        // A copy, so that taking the id out leaves the server's record as it was. The id is only
        // checked for being there; without it the rest can be compared as exact text.
        JSONNode params = records.front().envelope.find("params").duplicate();
        EXPECT_NE(params.find(PaidAct::kIdMember).asString(), "") << "the day's login is a paid act";
        params.erase(PaidAct::kIdMember);
        EXPECT_EQ(params.write(), c.sent);
        EXPECT_EQ(savedString("errorStrings"), "{}");
    }
}

TEST_F(StartScreenLoginGLTest, TheReplyKeepsThePlayerConfigurationAndCards) {
    JSONNode reply = loginReply();
    JSONNode retData = reply.find("retData");
    // The list is replaced by a single card, so the count checked below is 1 whatever the
    // fixture's own list holds.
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
    // The login above saved the id "10001", and the new screen finds it when it is built.
    EXPECT_TRUE(again->getBannerItem()->getIsVisible());
}

TEST_F(StartScreenLoginGLTest, HelperPointsAreKeptOnlyWhenThereAreAny) {
    // Counts that are all zero and a record without counts end the same way: no helper points in
    // the session. The test above has the opposite case, where a count of 2 is kept.
    for (const char* helperPT : {R"({"friendPTCount":0,"strangerPTCount":0})", "{}"}) {
        SCOPED_TRACE(helperPT);
        TelCom::shared()->resetSession();
        server().setReply("user/login", replyWith("helperPT", parse(helperPT)));
        showStartScreen();
        logIn();
        EXPECT_FALSE(TelCom::shared()->getHelperPT().exists()) << "nothing to keep";
    }
}

TEST_F(StartScreenLoginGLTest, EachRouteOpensItsScreen) {
    enum Screen { kNone, kCreation, kChoice, kReward };
    struct Case {
        const char* name;
        JSONNode reply;
        bool savedGift; // "hasGift" saved before the login
        Screen shown;   // kNone: straight into the game
    };
    // Each case but the last changes one member of a reply that otherwise leads straight into the
    // game, so the route taken comes from that member alone. A nickname left out and an empty one
    // are separate cases with the same route.
    const Case cases[] = {
        {"no nickname", replyWith("userInfo_Nick", JSONNode(), true), false, kCreation},
        {"empty nickname", replyWith("userInfo_Nick", JSONNode(""), true), false, kCreation},
        {"no element", replyWith("userInfo_Class", JSONNode(0), true), false, kChoice},
        {"reward due", replyWith("loginGift", parse(R"({"hasGift":1})")), false, kReward},
        {"nothing due", loginReply(), false, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelCom::shared()->resetSession();
        // Set in every round because a login can save the flag itself: "reward due" leaves it set,
        // and "nothing due" after it must not start with it.
        CCUserSettings::sharedUserSettings()->setBoolForKey("hasGift", c.savedGift);
        server().setReply("user/login", c.reply);
        showStartScreen();
        logIn();
        // All three screens are checked in every case, so a wrong route shows both as the screen
        // missing and as the one that came instead.
        EXPECT_EQ(sceneLayer<CreatePlayerInfoScene>() != nullptr, c.shown == kCreation);
        EXPECT_EQ(sceneLayer<RaceSelecterLayer>() != nullptr, c.shown == kChoice);
        EXPECT_EQ(sceneLayer<TodayAwardLayer>() != nullptr, c.shown == kReward);
        EXPECT_EQ(entered(), c.shown == kNone);
    }
}

// The reward is due when the login-gift record's "hasGift" is 1 (saved, so a
// reward not collected comes back), or when the record says anything else
// and the flag saved at an earlier login is still set.
TEST_F(StartScreenLoginGLTest, TheRewardIsDueWhenTheRecordSaysSoOrTheSavedFlagIsStillSet) {
    struct Case {
        const char* loginGift; // the reply's "loginGift" (null: none in the reply)
        bool savedBefore;      // "hasGift" saved before the login
        bool reward;           // the login routes to the daily reward
    };
    // A "hasGift" of true counts as 1, while 2 and the text "1" do not and leave the decision to
    // the saved flag. The flag needs a record to count: with {} and the flag saved the reward
    // comes, but with null or no record it does not.
    const Case cases[] = {
        {R"({"hasGift":1})", false, true},
        {R"({"hasGift":1})", true, true},
        {R"({"hasGift":true})", false, true},
        {R"({"hasGift":0})", false, false},
        {R"({"hasGift":0})", true, true},
        {R"({"hasGift":false})", true, true},
        {R"({"hasGift":2})", false, false},
        {R"({"hasGift":"1"})", false, false},
        {R"({"hasGift":"x"})", true, true},
        {"{}", false, false},
        {"{}", true, true},
        {"null", true, false},
        {nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loginGift ? c.loginGift : "no record") + (c.savedBefore ? ", saved" : ""));
        TelCom::shared()->resetSession();
        CCUserSettings::sharedUserSettings()->setBoolForKey("hasGift", c.savedBefore);
        // A null pointer becomes a node that does not exist, so replyWith leaves "loginGift" out;
        // the text "null" goes through the parser instead.
        server().setReply("user/login",
                          replyWith("loginGift", c.loginGift ? parse(c.loginGift) : JSONNode()));
        showStartScreen();
        logIn();
        EXPECT_EQ(sceneLayer<TodayAwardLayer>() != nullptr, c.reward);
        // A login that leads to the reward stops there: the session starts only after the reward
        // screen.
        EXPECT_EQ(entered(), !c.reward);
        // Only collecting the reward clears the flag; a login never does.
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getBoolForKey("hasGift", false),
                  c.reward || c.savedBefore);
    }
}

TEST_F(StartScreenLoginGLTest,
       ARewardCollectedIsNotOfferedAgainUnlessTheServerSaysOneIsDueAndStartLeavesNoScreenBehind) {
    // Logs in with a one-day round whose "hasGift" is given; the reward shown, or null.
    auto logInWithGift = [&](int hasGift) -> TodayAwardLayer* {
        // A round of one day with a count of 1, so the item to collect is the first, index 0.
        JSONNode gift = parse(R"({"loginGift_round":1,"loginGift_count":1,
                                  "giftData":{"giftData":[{"type":"coin","val":100}]}})");
        gift.push_back("hasGift", JSONNode(hasGift));
        server().setReply("user/login", replyWith("loginGift", gift));
        showStartScreen();
        logIn();
        return sceneLayer<TodayAwardLayer>();
    };

    TodayAwardLayer* reward = logInWithGift(1);
    ASSERT_NE(reward, nullptr);
    EXPECT_FALSE(entered()) << "the reward comes before the menus";
    tap(reward->getDayItem(0));
    advance(0.5);
    // Restarting between the collecting tap and START shows that the tap alone settles the reward.
    restartGame(); // before START

    // With "hasGift" 0 the saved flag decides, as in the table of the test above. The first login
    // set it, so no reward here means that collecting cleared it.
    EXPECT_EQ(logInWithGift(0), nullptr) << "collected: not offered again";
    EXPECT_TRUE(entered());
    restartGame();

    // A record that says 1 brings the reward back although the flag was cleared by the earlier
    // tap.
    reward = logInWithGift(1);
    ASSERT_NE(reward, nullptr) << "the server says the next one is due";
    tap(reward->getDayItem(0));
    advance(0.5);
    tap(reward->getStartButton());
    ASSERT_TRUE(waitQuiet());
    EXPECT_TRUE(entered());
    EXPECT_NE(sceneLayer<GameScene>(), nullptr);
    EXPECT_EQ(CCDirector::sharedDirector()->getSceneCount(), 1u)
        << "the start screen and the reward are gone";
}

TEST_F(StartScreenLoginGLTest, FailuresShowTheAlertAndGiveTheButtonsBack) {
    struct Case {
        const char* name;
        FixtureMisbehaviour how;
        // When set, the server answers normally with this document; when empty, the misbehaviour
        // is used instead.
        std::optional<JSONNode> reply;
        int code;
        int amount = 0;          // of the misbehaviour
        bool serverDown = false; // nobody listens at the server's address
    };
    // A code sent by the server is shown as it is. A reply that parses but lacks a needed part
    // gives -7, the same as a 503 status, and one past the budget gives -9, the same as a body
    // that cannot be decoded.
    const Case cases[] = {
        {"server code", FixtureMisbehaviour::None, parse(R"({"retCode":3})"), 3},
        {"no retCode", FixtureMisbehaviour::None, parse(R"({"retData":{}})"), -7},
        {"no userCards", FixtureMisbehaviour::None, replyWith("userCards", JSONNode()), -7},
        {"no userGacha", FixtureMisbehaviour::None, replyWith("userGacha", JSONNode()), -7},
        {"status 503", FixtureMisbehaviour::Status503, std::nullopt, -7},
        {"empty body", FixtureMisbehaviour::EmptyBody, std::nullopt, -8},
        {"undecodable", FixtureMisbehaviour::UndecodableBody, std::nullopt, -9},
        {"past the reply's budget", FixtureMisbehaviour::None, replyWith("userCards", pastTheReplyBudget()),
         -9},
        {"dropped", FixtureMisbehaviour::DropConnection, std::nullopt, -12},
        // Nobody listening is an unknown failure ("未知错误"); a server that
        // does not answer in time says so ("连接超时").
        {"server down", FixtureMisbehaviour::None, std::nullopt, -12, 0, true},
        {"no answer in time", FixtureMisbehaviour::Delay, std::nullopt, -10, 3000},
    };
    // The timeouts are set through a static function and so are shared; this guard spans all the
    // cases that change them.
    nettest::ScopedTimeouts keepTimeouts;
    // One screen serves all the cases, so each failure must leave it fit for the next tap.
    UpdateSourceLayer* layer = showStartScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the misbehaviour of the case before; without this a case with its own reply
        // could still meet the old failure.
        server().behaveAll();
        // Set in every round, or the address nobody listens at would stay for the cases after
        // "server down".
        GameConfig::shared().setOverride(GameConfig::kGameServerHost,
                                         c.serverDown ? "127.0.0.1:" + std::to_string(nettest::refusedPort())
                                                      : server().host());
        // Only the delayed case gets the short limit: its delay of 3000 outlasts 300 and ends in
        // -10. The others keep 30000, so a slow machine does not turn them into timeouts.
        CurlHttp::setTimeouts(30000, c.how == FixtureMisbehaviour::Delay ? 300 : 30000);
        if (c.reply)
            server().setReply("user/login", *c.reply);
        else
            server().misbehave("user/login", c.how, c.amount);
        logIn();
        EXPECT_EQ(modalTexts(), (std::vector<std::string>{getRetCodeText(c.code), "服务器请求错误", "OK"}));
        EXPECT_TRUE(buttonsEnabled(layer));
        EXPECT_FALSE(HLProgressHUD::shared()->isUp());
        EXPECT_EQ(savedString("uid"), "") << "nothing stored";
        EXPECT_FALSE(entered());
        // The box must be gone before the next round, whose texts could otherwise be those of this
        // failure.
        closeModal();
    }
    // Keeps the server's address right even if "server down" becomes the last case.
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, server().host());
    // The one hold left is the scene's. Eleven logins failed on this layer, and a hold kept by any
    // of them would make the count 2 or more.
    EXPECT_EQ(layer->retainCount(), 1u) << "every login gave its hold back";
}

TEST_F(StartScreenLoginGLTest, AFailedTaskListGivesTheStartButtonBack) {
    UpdateSourceLayer* layer = showStartScreen();
    // The login itself succeeds here; only the request after it fails, so this is a failure
    // halfway into the game.
    server().misbehave("task/all", FixtureMisbehaviour::Status503);
    logIn();
    EXPECT_FALSE(entered());
    // The same object, not just the same kind of screen: the player was never taken away from it.
    EXPECT_EQ(startScreen(), layer);
    EXPECT_TRUE(layer->getStartItem()->getIsEnabled()) << "the player can tap again";
    EXPECT_FALSE(modalTexts().empty()) << "the mission manager's alert";
    closeModal();
    // The task list works again from here, and the second tap starts over from the login on the
    // same screen.
    server().behaveAll();
    logIn();
    EXPECT_TRUE(entered()) << "the whole login repeats";
}
