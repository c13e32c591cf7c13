// Untrusted request bodies: every one gets a refusal reply and the server
// keeps serving.
#include "net/codec/RequestCodec.h"
#include "net/http/CurlHttp.h"
#include "net/json/JSONBudget.h"
#include "net/session/RetCodeText.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/game-server/LargestLogin.h"
#include "tests/support/CollidingNames.h"
#include "tests/support/ZeroList.h"

using namespace gametest;

namespace {

class GameServiceTest : public WorldTest {
protected:
    static constexpr const char* kKey = "testkey8";
    JSONNode roundTrip(const std::string& envelopeText) {
        GameService service(*world, kKey);
        const std::string reply = service.handleBody(encodeRequestBody(envelopeText, kKey));
        std::optional<JSONNode> root = JSONNode::parse(urlUnescape(decodeResponseBody(reply, kKey)));
        EXPECT_TRUE(root.has_value());
        return root.value_or(JSONNode());
    }
    static std::string envelope(const std::string& act, const std::string& params = "null") {
        return R"({"act":")" + act + R"(","serverTime":0,"params":)" + params +
               R"(,"deviceInfo":{"uuid":"dev-1"},"appInfo":{"appName":"x","version":"1","type":1}})";
    }
};

// A body inflates to at most 8 MiB, twice the body limit: an envelope padded
// to inflate to 6.7 MiB is answered, one that would inflate to 9.3 MiB is
// refused as a broken body, though both are small on the wire.
TEST_F(GameServiceTest, ABodyInflatingPastTheLimitIsRefused) {
    GameService service(*world, kKey);
    const struct {
        size_t jsonBytes;
        long long retCode;
    } cases[] = {{5u << 20, 0}, {7u << 20, -1}};
    for (const auto& c : cases) {
        std::string text = envelope("user/login");
        text.resize(c.jsonBytes, ' ');
        const std::string body = encodeRequestBody(text, kKey);
        ASSERT_LT(body.size(), kMaxRequestBodyBytes / 4) << c.jsonBytes;
        const std::string reply = service.handleBody(body);
        const std::optional<JSONNode> root = JSONNode::parse(urlUnescape(decodeResponseBody(reply, kKey)));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->find("retCode").asInt(), c.retCode) << c.jsonBytes << " bytes of envelope";
    }
}

TEST_F(GameServiceTest, EnvelopeFaultsGetTheProtocolsReplyCodes) {
    std::string bomb(100000, '[');
    struct Case {
        std::string text;
        int retCode;
    };
    const Case cases[] = {
        {"", -1},
        {"not json at all", -1},
        {bomb, -1},
        {"[1,2,3]", -1},
        {R"({"serverTime":0,"deviceInfo":{"uuid":"a"},"appInfo":{}})", -3},
        {envelope("user/lo gin"), -3},
        {envelope("../../etc/passwd"), -3},
        {envelope("user/login'--"), -3},
        {envelope("task/none"), -3},
        {R"({"act":"user/login","deviceInfo":[],"appInfo":{}})", -4},
        {R"({"act":"user/login","deviceInfo":{"uuid":"a"}})", -5},
        {R"({"act":"user/login","deviceInfo":{"uuid":7},"appInfo":{}})", -6},
        {R"({"act":"user/login","deviceInfo":{"uuid":""},"appInfo":{}})", -6},
        // Zero bytes are no blanks, and texts are UTF-8: no player is made
        // for a uuid of other bytes.
        {std::string(4096, '\0') + envelope("user/login"), -1},
        {envelope("user/login") + std::string(8, '\0'), -1},
        {R"({"act":"user/login","deviceInfo":{"uuid":")"
         "\xff\xfe"
         R"("},"appInfo":{}})",
         -1},
        {R"({"act":"user/login","deviceInfo":{"uuid":"\ud800"},"appInfo":{}})", -1},
    };
    for (const Case& c : cases) {
        const JSONNode reply = roundTrip(c.text);
        EXPECT_EQ(reply.find("retCode").asInt(), c.retCode) << c.text.substr(0, 80);
        EXPECT_TRUE(reply.has("serverTime"));
    }
    // Bytes that do not decode at all.
    GameService service(*world, kKey);
    const std::string garbage = service.handleBody("@@ \x01\xff not base64 @@");
    EXPECT_EQ(JSONNode::parse(urlUnescape(decodeResponseBody(garbage, kKey)))->find("retCode").asInt(), -1);
    // Still serving.
    EXPECT_EQ(roundTrip(envelope("user/login")).find("retCode").asInt(), 0);
}

// A request past the budget of a request is refused as it is read: -1, and
// its act is never seen. The envelope holds nine values besides its params,
// here an object of one list.
TEST_F(GameServiceTest, ARequestPastItsBudgetIsAnsweredMinusOneAndNeverActedOn) {
    GameService service(*world, kKey);
    int acts = 0;
    service.setActObserver([&acts](const std::string&, const JSONNode&) { ++acts; });
    const size_t values = kRequestJSONBudget.values;
    const size_t depth = kRequestJSONBudget.depth;
    const auto params = [](const std::string& list) { return R"({"list":)" + list + "}"; };
    const struct {
        const char* name;
        std::string params;
        long long retCode;
    } cases[] = {
        {"every value of the budget", params(zeroList(values - 11)), 0},
        {"one value more", params(zeroList(values - 10)), -1},
        {"as deep as the budget", params(std::string(depth - 2, '[') + std::string(depth - 2, ']')), 0},
        {"deeper", params(std::string(depth - 1, '[') + std::string(depth - 1, ']')), -1},
        // A 28 KB body that inflates to just under the 8 MiB allowed.
        {"3.1 million zeros", params(zeroList(3100000)), -1},
    };
    int answered = 0;
    for (const auto& c : cases) {
        const std::string body = encodeRequestBody(envelope("user/login", c.params), kKey);
        ASSERT_LT(body.size(), kMaxRequestBodyBytes) << c.name;
        const std::optional<JSONNode> root =
            JSONNode::parse(urlUnescape(decodeResponseBody(service.handleBody(body), kKey)));
        ASSERT_TRUE(root) << c.name;
        EXPECT_EQ(root->find("retCode").asInt(), c.retCode) << c.name;
        answered += c.retCode == 0;
        EXPECT_EQ(acts, answered) << c.name;
    }
}

// An envelope whose top level holds names chosen so that std::hash puts them
// all in one place of the name index is answered as any other: the act is
// found among them and acted on once.
TEST_F(GameServiceTest, AnEnvelopeOfNamesChosenToCollideIsAnswered) {
    GameService service(*world, kKey);
    std::vector<std::string> acts;
    service.setActObserver([&acts](const std::string& act, const JSONNode&) { acts.push_back(act); });
    std::string text = "{";
    for (const std::string& name : collidingNames(4096, 5, 13, 8))
        text += "\"" + name + "\":0,";
    text += envelope("user/login").substr(1);
    const std::optional<JSONNode> root = JSONNode::parse(
        urlUnescape(decodeResponseBody(service.handleBody(encodeRequestBody(text, kKey)), kKey)));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->find("retCode").asInt(), 0);
    EXPECT_EQ(root->find("reqAct").asString(), "user/login");
    EXPECT_EQ(acts, std::vector<std::string>{"user/login"});
}

// A server that stops drops a body it is decoding or reading, unanswered and
// never acted on.
TEST_F(GameServiceTest, AStopDropsTheBodyInHand) {
    GameService service(*world, kKey);
    int acts = 0;
    service.setActObserver([&acts](const std::string&, const JSONNode&) { ++acts; });
    std::atomic<bool> stop{true};
    EXPECT_EQ(service.handleBody(encodeRequestBody(envelope("user/login"), kKey), nullptr, &stop), "");
    EXPECT_EQ(acts, 0);
    stop = false;
    EXPECT_NE(service.handleBody(encodeRequestBody(envelope("user/login"), kKey), nullptr, &stop), "");
    EXPECT_EQ(acts, 1);
}

// A body is read within a share of the requests' memory: one whose decoding
// or parsing could hold more than the share can have is dropped unanswered,
// never acted on, its share marked refused; a login, a small share, is
// answered beside large ones holding all they may. What a read share holds
// covers the body's decoded text.
TEST_F(GameServiceTest, ABodyIsReadWithinItsShareOfTheRequestsMemory) {
    GameService service(*world, kKey);
    int acts = 0;
    service.setActObserver([&acts](const std::string&, const JSONNode&) { ++acts; });
    RequestMemory memory(32u << 20);
    // Large shares hold all that is not kept for small ones.
    RequestMemory::Share others(&memory);
    ASSERT_TRUE(others.hold(memory.most() - RequestMemory::kKeptForSmall - (8u << 20)));
    std::string text = envelope("user/login");
    text.resize(5u << 20, ' ');
    const struct {
        const char* what;
        std::string body;
        bool answered;
    } cases[] = {
        {"a text inflating to 5 MiB", encodeRequestBody(text, kKey), false},
        {"a login", encodeRequestBody(envelope("user/login"), kKey), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RequestMemory::Share share(&memory);
        const std::string reply = service.handleBody(c.body, nullptr, nullptr, &share);
        EXPECT_EQ(reply.empty(), !c.answered);
        EXPECT_EQ(share.refused(), !c.answered);
        if (c.answered) {
            EXPECT_GT(share.held(), decodeResponseBody(c.body, kKey).size());
        }
    }
    EXPECT_EQ(acts, 1);
    EXPECT_LE(memory.mostHeld(), memory.most());
}

// An act the database fails is rolled back and answered with the code the
// game shows as the server's fault, not as a broken request.
TEST_F(GameServiceTest, AnActTheDatabaseFailsIsTheServersFault) {
    ASSERT_EQ(roundTrip(envelope("user/login")).find("retCode").asInt(), 0);
    db->exec("DROP TABLE playtime_log");
    const std::string before = snapshot(*db);
    const int code = roundTrip(envelope("log/playtime", R"({"time":20})")).find("retCode").asInt();
    EXPECT_EQ(code, -7);
    EXPECT_STREQ(getRetCodeText(code), "服务器维护中...");
    EXPECT_EQ(snapshot(*db), before);
    EXPECT_EQ(roundTrip(envelope("user/login")).find("retCode").asInt(), 0) << "still serving";
}

TEST_F(GameServiceTest, PercentSignsInTextsSurviveTheClientsUnescaping) {
    const JSONNode catalogue =
        roundTrip(envelope("user/login")).find("retData").find("config").find("allCardBaseInfo");
    const CardKind& dragon = *shippedContent().card(7);
    ASSERT_EQ(shippedContent().skills.at(dragon.skill).desc.find('%') != std::string::npos, true);
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue.at(i).find("card_id").asInt() == 7) {
            EXPECT_EQ(catalogue.at(i).find("cardData").find("skillDetail").find("skillDesc").asString(),
                      shippedContent().skills.at(dragon.skill).desc);
        }
}

} // namespace

namespace {

TEST_F(GameServiceTest, TheActObserverSeesTheActsThatPassTheEnvelopeChecksInOrder) {
    GameService service(*world, kKey);
    std::vector<std::string> seen;
    service.setActObserver(
        [&](const std::string& act, const JSONNode& params) { seen.push_back(act + " " + params.write()); });
    const std::string bodies[] = {envelope("user/login"), envelope("task/none"),
                                  R"({"act":"user/login","deviceInfo":{"uuid":""},"appInfo":{}})",
                                  envelope("user/setMissionIdx", R"({"id":1})")};
    for (const std::string& body : bodies)
        service.handleBody(encodeRequestBody(body, kKey));
    EXPECT_EQ(seen, (std::vector<std::string>{"user/login null", R"(user/setMissionIdx {"id":1})"}));

    service.setActObserver(nullptr);
    service.handleBody(encodeRequestBody(envelope("user/login"), kKey));
    EXPECT_EQ(seen.size(), 2u) << "no observer, nothing seen";
}

} // namespace

namespace {

// The largest login the game takes in: a full bag (Cardmanager::kMostCards,
// 2,000 cards) and a catalogue of Cardmanager::kMostCatalogueCards (5,000)
// card kinds, every one of them got. Its reply passes the transport and the
// budget of a reply whole.
TEST(LargestLoginTest, ItsReplyIsReadWhole) {
    using largestlogin::kBag;
    using largestlogin::kKinds;
    GameContent content = shippedContent();
    largestlogin::fillCatalogue(content);
    TempFolder folder;
    GameDatabase db(folder.path + "/game.db");
    GameWorld world(content, db, 16);
    GameService service(world, "testkey8");
    const auto login = [&] {
        const std::string body = encodeRequestBody(
            R"({"act":"user/login","serverTime":0,"params":null,"deviceInfo":{"uuid":"p1"},"appInfo":{}})",
            "testkey8");
        return service.handleBody(body);
    };
    login();
    largestlogin::fillBag(db, content);

    const std::string reply = login();
    ASSERT_LE(reply.size(), CurlHttp::configuredReplyLimit());
    const std::string text =
        urlUnescape(decodeResponseBody(reply, "testkey8", 2 * CurlHttp::configuredReplyLimit()));
    std::string error;
    const std::optional<JSONNode> root = JSONNode::parse(text, &error, kReplyJSONBudget);
    ASSERT_TRUE(root) << error;
    const JSONNode data = root->find("retData");
    EXPECT_GE(data.find("userCards").size(), static_cast<size_t>(kBag));
    EXPECT_EQ(data.find("config").find("allCardBaseInfo").size(), static_cast<size_t>(kKinds));
    EXPECT_EQ(data.find("userData").find("userBag_gotCards").size(), static_cast<size_t>(kKinds));
}

} // namespace
