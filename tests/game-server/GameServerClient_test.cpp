// The game mode through the client's own request classes, over HTTP: a new
// player logs in, lists the tasks, begins one, reports the win; the rewards
// are stored and a restarted server still has them.
#include <httplib.h>

#include <functional>

#include "net/codec/RequestCodec.h"
#include "net/com/DeviceInfo.h"
#include "net/com/RequestClasses.h"
#include "net/session/TelCom.h"
#include "tests/net/support/NetTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LocalWorld.h"

using namespace gametest;
using namespace nettest;

namespace {

class GameServerClientTest : public ::testing::Test, protected LocalWorld {
protected:
    GameServerClientTest() : LocalWorld({.account = "4242-quilmora"}) {}
    void SetUp() override {
        TelCom::shared()->resetSession();
        ASSERT_NO_FATAL_FAILURE(startWorld());
    }
    void TearDown() override {
        EXPECT_TRUE(waitForRequestsToEnd());
        stopWorld();
        TelCom::shared()->resetSession();
    }
    // Sends one request through the registry and waits for its reply.
    JSONNode send(UnitCom* request, const std::string& act, const char* params = nullptr) {
        RecordingDelegate delegate;
        request->act = act;
        if (params)
            request->setParams(*JSONNode::parse(params));
        request->delegate = &delegate;
        TelCom::shared()->send(request);
        EXPECT_TRUE(runMainLoopUntil([&] { return delegate.replyCount() > 0; })) << act;
        EXPECT_TRUE(waitForRequestsToEnd());
        return delegate.replies.empty() ? JSONNode() : delegate.replies.front();
    }
    // A new player through the game's own requests: named, of the fire element.
    void makeFirePlayer() {
        ASSERT_EQ(send(new UserCom, "user/login").find("retCode").asInt(), 0);
        ASSERT_EQ(
            send(new UserCom, "user/setNick", R"({"nick":"小明"})").find("retData").find("status").asInt(),
            0);
        ASSERT_EQ(send(new UserCom, "user/setClass", R"({"class":1})").find("retData").find("status").asInt(),
                  0);
    }
};

TEST_F(GameServerClientTest, NewPlayerWinsATaskAndARestartedServerRemembersIt) {
    JSONNode login = send(new UserCom, "user/login");
    ASSERT_EQ(login.find("retCode").asInt(), 0);
    EXPECT_EQ(login.find("reqAct").asString(), "user/login");
    EXPECT_GT(login.find("serverTime").asInt(), 0);
    EXPECT_EQ(login.find("retData").find("userData").find("userInfo_Nick").asString(), ""); // to creation
    EXPECT_EQ(send(new UserCom, "user/setNick", R"({"nick":"小明"})").find("retData").find("status").asInt(),
              0);
    EXPECT_EQ(send(new UserCom, "user/setClass", R"({"class":2})").find("retData").find("status").asInt(), 0);

    const JSONNode list = send(new MissionCom, "task/all").find("retData").find("lst");
    const JSONNode tutorial = list.at(0).at(0).find("tsks");
    ASSERT_EQ(tutorial.at(0).find("codenum").asInt(), 0);
    ASSERT_EQ(tutorial.at(1).find("codenum").asInt(), 100);
    const int ports = static_cast<int>(tutorial.at(1).find("ports").asInt());

    const JSONNode begun = send(new MissionCom, "task/begin", R"({"type":0,"codenum":100})");
    ASSERT_EQ(begun.find("retData").find("status").asInt(), 0);
    EXPECT_EQ(begun.find("retData").find("lst").size(), static_cast<size_t>(ports));
    EXPECT_GT(begun.find("retData").find("lst").at(0).find("card").at(0).find("cardData").find("HP").asInt(),
              0);

    const std::string end = R"({"type":0,"codenum":100,"port":)" + std::to_string(ports) + "}";
    const JSONNode ended = send(new MissionCom, "task/portend", end.c_str());
    ASSERT_EQ(ended.find("retData").find("status").asInt(), 0);
    const JSONNode after = ended.find("retData").find("userData");
    const long long coins = after.find("userInfo_Coins").asInt();
    const size_t cards = ended.find("retData").find("return").find("cards").size();
    EXPECT_EQ(after.find("userInfo_Lv").asInt(), 2);
    EXPECT_EQ(after.find("haslvup").size(), 2u);

    openWorld(); // the server restarted on the same database
    const JSONNode again = send(new UserCom, "user/login").find("retData");
    EXPECT_EQ(again.find("userData").find("userInfo_Nick").asString(), "小明");
    EXPECT_EQ(again.find("userData").find("userInfo_Lv").asInt(), 2);
    // The named player's first login brings the day's login reward.
    EXPECT_EQ(again.find("loginGift").find("hasGift").asInt(), 1);
    EXPECT_EQ(again.find("userData").find("userInfo_Coins").asInt(),
              coins + std::stoll(gametest::shippedContent().login.loginGiftDays.at(0).val));
    EXPECT_EQ(again.find("userCards").size(), cards);
    const JSONNode listed = send(new MissionCom, "task/all").find("retData").find("lst");
    EXPECT_EQ(listed.at(0).at(0).find("tsks").at(1).find("done").asInt(), 2);
}

// The world acts on the request, then its reply is lost on the way back as
// the misbehaviour says, for its first reply only: the game sees the broken
// reply while the world has charged, and the next request gets a sound one.
TEST_F(GameServerClientTest, AReplySpoiledAfterTheWorldActedIsTheOneTheGameSeesAndOnlyTheFirst) {
    ASSERT_NO_FATAL_FAILURE(makeFirePlayer());
    act("user/login");
    sql("UPDATE players SET gems = 100");
    const struct {
        FixtureMisbehaviour how;
        long long amount;
        std::function<bool(const JSONNode&)> seen; // what the game gets
    } cases[] = {
        {FixtureMisbehaviour::CutBody, 0, [](const JSONNode& r) { return r.find("retCode").asInt() < 0; }},
        {FixtureMisbehaviour::DropConnection, 0,
         [](const JSONNode& r) { return r.find("retCode").asInt() < 0; }},
        {FixtureMisbehaviour::BadStatus, 502,
         [](const JSONNode& r) { return r.find("retCode").asInt() < 0; }},
        {FixtureMisbehaviour::EmptyObject, 0, [](const JSONNode& r) { return r.isObject() && r.empty(); }},
        // A reply that is no object is one the client cannot decode.
        {FixtureMisbehaviour::NullReply, 0,
         [](const JSONNode& r) { return r.find("retCode").asInt() == -9; }},
        {FixtureMisbehaviour::EmptyRetData, 0,
         [](const JSONNode& r) { return r.find("retCode").asInt() == 0 && r.find("retData").empty(); }},
        {FixtureMisbehaviour::NoUserData, 0,
         [](const JSONNode& r) {
             return r.find("retData").find("status").asInt() == 0 && !r.find("retData").has("userData");
         }},
    };
    long long gems = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        http->misbehave("user/useGems", c.how, c.amount, 1);
        const char* revive = R"({"count":1,"missionId":10001,"isClear":0})";
        EXPECT_TRUE(c.seen(send(new UserCom, "user/useGems", revive)));
        EXPECT_EQ(act("user/login").retData.find("userData").find("userInfo_Gems").asInt(), --gems)
            << "acted";
        const JSONNode sound = send(new UserCom, "user/useGems", revive);
        EXPECT_EQ(sound.find("retData").find("userData").find("userInfo_Gems").asInt(), --gems);
    }
}

// A refusal on demand is the server's own answer: the act is refused with the
// status asked for (1 when none is), with the player's record as it stands,
// before the world acts, and nothing is kept under its id, so the same id
// sent again is acted on; only the replies the rule counts are refused.
TEST_F(GameServerClientTest, AnActRefusedOnDemandIsRefusedBeforeTheWorldActs) {
    ASSERT_NO_FATAL_FAILURE(makeFirePlayer());
    sql("UPDATE players SET gems = 100");
    openWorld();
    const struct { long long amount, status, times; } cases[] = {{0, 1, 1}, {7, 7, 1}, {0, 1, 2}};
    long long gems = 100;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const std::string revive =
            R"({"count":1,"missionId":10001,"isClear":0,"reqId":"refused-)" + std::to_string(++n) + R"("})";
        http->misbehave("user/useGems", FixtureMisbehaviour::Refusal, c.amount, c.times);
        for (long long i = 0; i < c.times; ++i) {
            const JSONNode refused = send(new UserCom, "user/useGems", revive.c_str());
            EXPECT_EQ(refused.find("retCode").asInt(), 0);
            EXPECT_EQ(refused.find("retData").find("status").asInt(), c.status);
            EXPECT_EQ(refused.find("retData").find("userData").find("userInfo_Gems").asInt(), gems)
                << "the record as it stands";
            EXPECT_EQ(act("user/login").retData.find("userData").find("userInfo_Gems").asInt(), gems)
                << "nothing acted";
        }
        const JSONNode sound = send(new UserCom, "user/useGems", revive.c_str());
        EXPECT_EQ(sound.find("retData").find("status").asInt(), 0) << "nothing kept under the id";
        EXPECT_EQ(sound.find("retData").find("userData").find("userInfo_Gems").asInt(), --gems);
    }
}

// A text that DES and deflate cannot shrink much.
std::string unevenText(size_t length) {
    std::string text;
    unsigned state = 7;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        text += static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}

// One limit on request bodies: what the game sends (as form data, curl's
// default, which the library alone caps at 8 KiB) the server's HTTP layer
// takes, a longer one the game never sends, and the server refuses one past it
// before reading it.
TEST_F(GameServerClientTest, OneRequestBodyLimitHoldsInTheGameTheServerAndItsHttpLayer) {
    ASSERT_EQ(send(new UserCom, "user/login").find("retCode").asInt(), 0);
    int acts = 0;
    service->setActObserver([&acts](const std::string&, const JSONNode&) { ++acts; });

    const std::string padded = R"({"time":20,"pad":")" + unevenText(16 * 1024) + R"("})";
    ASSERT_GT(encodeRequestBody(padded).size(), 16u * 1024u);
    EXPECT_EQ(send(new LogCom, "log/playtime", padded.c_str()).find("retCode").asInt(), 0);
    EXPECT_EQ(acts, 1);

    LogCapture log;
    // Encoding makes a body of such text about a third longer than the text.
    const std::string past = R"({"time":20,"pad":")" + unevenText(kMaxRequestBodyBytes * 4 / 5) + R"("})";
    EXPECT_EQ(send(new LogCom, "log/playtime", past.c_str()).find("retCode").asInt(), -12);
    EXPECT_NE(log.text().find("past the limit"), std::string::npos) << log.text();
    EXPECT_EQ(acts, 1) << "never sent";

    httplib::Client raw("127.0.0.1", http->port());
    for (const char* type : {"application/x-www-form-urlencoded", "text/plain"})
        for (const size_t size : {kMaxRequestBodyBytes, kMaxRequestBodyBytes + 1}) {
            // A body that decodes to nothing at once: the server answers it -1.
            const httplib::Result answer =
                raw.Post("/quilmoraServerVyn/", "!" + std::string(size - 1, 'A'), type);
            ASSERT_TRUE(answer) << type << " " << size;
            EXPECT_EQ(answer->status, size > kMaxRequestBodyBytes ? 413 : 200) << type << " " << size;
        }
    service->setActObserver(nullptr);
}

TEST_F(GameServerClientTest, ResourceIndexAndStoreLookupAnswer) {
    const std::string base = "http://" + http->host();
    const std::string index =
        CurlHttp::reqestRawData(base + "/dlcVyn/res/meta.json", false, "GET", "", nullptr, 0, {});
    ASSERT_TRUE(JSONNode::parse(index).has_value()) << index;
    EXPECT_TRUE(JSONNode::parse(index)->isObject());
    // The content's res/ by default: the shipped content has none, so nothing
    // is offered and the game starts on its bundled art.
    EXPECT_TRUE(JSONNode::parse(index)->empty()) << index;
    const std::string lookup =
        CurlHttp::reqestRawData(base + "/cn/lookup?id=1", false, "GET", "", nullptr, 0, {});
    ASSERT_TRUE(JSONNode::parse(lookup).has_value()) << lookup;
    EXPECT_EQ(JSONNode::parse(lookup)->find("results").at(0).find("version").asString(),
              shippedContent().login.storeVersion);
}

TEST_F(GameServerClientTest, NoticePagesAreCountedAndAPageOutOfRangeIsTheNearest) {
    const std::string base = "http://" + http->host() + "/notice.php?lang=zh_CN&app=Kestrow&page=";
    const struct {
        const char* page;
        long long shown;
    } cases[] = {{"0", 0}, {"1", 1}, {"7", 1}, {"-3", 0}, {"x", 0}};
    for (const auto& c : cases) {
        const std::string body = CurlHttp::reqestRawData(base + c.page, false, "GET", "", nullptr, 0, {});
        const std::optional<JSONNode> reply = JSONNode::parse(body);
        ASSERT_TRUE(reply.has_value()) << body;
        EXPECT_EQ(reply->find("pages").asInt(), 2) << c.page;
        EXPECT_EQ(reply->find("page").asInt(), c.shown) << c.page;
        EXPECT_GE(reply->find("results").size(), 1u) << c.page;
    }
}

} // namespace
