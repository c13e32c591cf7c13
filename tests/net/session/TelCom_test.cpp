/*
 * Checks the session registry in two ways. The first fixture hands parsed replies straight to the
 * registry and sets the device clock by hand, which gives exact results for the clock, the notice
 * counters, the configuration, the player record and entering the game. The second sends real
 * requests to the fixture server and checks the order in which registry and delegate learn of a
 * reply, and that the request list empties. Both work on the one shared TelCom, so its session is
 * reset before each test.
 */
#include "net/session/TelCom.h"

#include <memory>

#include "net/com/RequestClasses.h"
#include "engine/support/CCUserSettings.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/net/support/NetTestSupport.h"

using namespace nettest;

namespace {

JSONNode parse(const char* text) {
    // Text that does not parse fails the test but still yields a default node, so the caller goes
    // on instead of reading an empty optional.
    std::optional<JSONNode> node = JSONNode::parse(text);
    EXPECT_TRUE(node.has_value()) << text;
    return node.value_or(JSONNode());
}

class TelComTest : public ::testing::Test {
protected:
    void SetUp() override {
        TelCom::shared()->resetSession();
        TelCom::shared()->setDeviceClock([this] { return deviceTime; });
    }
    void TearDown() override { TelCom::shared()->resetSession(); }
    // Takes the place of a finished request: the registry gets the parsed root directly, with tag
    // 0 and no network or worker thread involved.
    void reply(const char* text) {
        JSONNode root = parse(text);
        TelCom::shared()->onReply(0, root);
    }

    // Read by the clock at each call, so a test moves time on just by assigning it.
    long long deviceTime = 500;
};

TEST_F(TelComTest, ServerClockFollowsTheDeviceClockFromTheLastSync) {
    TelCom* registry = TelCom::shared();
    EXPECT_EQ(registry->getServerTime(), 0);
    // A reply without serverTime is no sync: the clock goes on reading 0.
    reply(R"({"retCode":0})");
    EXPECT_EQ(registry->getServerTime(), 0);

    reply(R"({"retCode":0,"serverTime":1000})");
    // Synced with 1000 at device time 500, so 30 later the server time is 1030.
    deviceTime = 530;
    EXPECT_EQ(registry->getServerTime(), 1030);

    // This sync replaces the first one and is taken at device time 530; at 540 the result is 2000
    // + 10 = 2010, with nothing left over from the earlier pair.
    reply(R"({"retCode":0,"serverTime":2000})");
    deviceTime = 540;
    EXPECT_EQ(registry->getServerTime(), 2010);

    // A time that cannot be read keeps the last sync, and says so.
    for (const char* tampered : {"null", "2000.7", "1e308", "\"abc\"", "-5"}) {
        // A fresh capture for each value, so the count of one error belongs to that value alone.
        LogCapture log;
        reply((std::string(R"({"retCode":0,"serverTime":)") + tampered + "}").c_str());
        EXPECT_EQ(registry->getServerTime(), 2010) << tampered;
        EXPECT_EQ(log.count(CCLogLevel::Error, "reply serverTime"), 1u) << tampered;
    }
}

TEST_F(TelComTest, NoticeCountersTakeOnlyWhatTheReplyCarries) {
    TelCom* registry = TelCom::shared();
    reply(R"({"retData":{"notice":{"userFriendInviterCount":1,"userGiftCount":2,"userNoteCount":3}}})");
    EXPECT_EQ(registry->getFriendInviterCount(), 1);
    EXPECT_EQ(registry->getGiftCount(), 2);
    EXPECT_EQ(registry->getNoteCount(), 3);

    // Covers each level at which the notice can be missing: retData null, empty, absent or an
    // array, and the notice itself null. The gift count must stay at 2 throughout.
    for (const char* unchanged : {R"({"retData":null})", R"({"retData":{}})", R"({"retCode":-7})",
                                  R"({"retData":{"notice":null}})", R"({"retData":[1,2]})"}) {
        reply(unchanged);
        EXPECT_EQ(registry->getGiftCount(), 2) << unchanged;
    }
    // A notice with one counter changes that one and leaves the others as they were, rather than
    // setting them to zero.
    reply(R"({"retData":{"notice":{"userGiftCount":9}}})");
    EXPECT_EQ(registry->getFriendInviterCount(), 1);
    EXPECT_EQ(registry->getGiftCount(), 9);
    EXPECT_EQ(registry->getNoteCount(), 3);
}

TEST_F(TelComTest, ConfigurationIsTakenKeyByKeyAndShared) {
    TelCom* registry = TelCom::shared();
    JSONNode catalogue;
    registry->setCardCatalogueHandler([&](const JSONNode& entries) { catalogue = entries; });
    // POWERTIMER is text here and a number in the second configuration below, and the two flags
    // come as 1 and as true: the registry must read either form.
    JSONNode config = parse(R"({"buy_item":[{"id":1}],"POWERTIMER":"300","spec_combine":{"a":1},
        "allCardBaseInfo":[{"card_id":"7"}],"welcome_head":"hi",
        "otherConfig":{"showResetData":1,"noShowNotice":true}})");
    registry->parseConfig(config);
    EXPECT_EQ(registry->getPowerTimer(), 300);
    EXPECT_TRUE(registry->getShowResetData());
    EXPECT_TRUE(registry->getNoShowNotice());
    EXPECT_EQ(catalogue.at(0).find("card_id").asString(), "7");
    EXPECT_EQ(registry->getWelcomeHead().asString(), "hi");
    // Shared, not copied: a change through the configuration shows in the registry.
    EXPECT_TRUE(registry->getBuyItem().sameNode(config.find("buy_item")));
    // The entry is added after parseConfig has returned, so the registry can only see it by
    // holding the same node.
    config.find("spec_combine").push_back("b", JSONNode(2));
    EXPECT_EQ(registry->getSpecCombine().find("b").asInt(), 2);

    registry->parseConfig(parse(R"({"POWERTIMER":5})"));
    EXPECT_EQ(registry->getPowerTimer(), 5);
    EXPECT_TRUE(registry->getShowResetData()); // absent keys change nothing
}

TEST_F(TelComTest, CatalogueThatCameBeforeTheCardCollectionReachesItLater) {
    TelCom* registry = TelCom::shared();
    // No handler is set yet, so the registry has to keep the catalogue until one is.
    registry->parseConfig(parse(R"({"allCardBaseInfo":[{"card_id":"9"}]})"));
    int deliveries = 0;
    JSONNode catalogue;
    registry->setCardCatalogueHandler([&](const JSONNode& entries) {
        ++deliveries;
        catalogue = entries;
    });
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(catalogue.at(0).find("card_id").asString(), "9");
    // A second handler gets nothing on being set, because the waiting catalogue went to the first;
    // the count would be 2 otherwise.
    registry->setCardCatalogueHandler([&](const JSONNode&) { ++deliveries; });
    EXPECT_EQ(deliveries, 1); // handed over once
}

TEST_F(TelComTest, PlayerRecordSavesItsUidOnlyWhenItHasOne) {
    testfiles::GameFolders folders;
    TelCom* registry = TelCom::shared();
    registry->setUserInfo(parse(R"({"UID":"10001","userInfo_Nick":"a"})"));
    // Written out: the file itself holds it.
    CCUserSettings::waitForWrites();
    EXPECT_NE(testfiles::readFile(folders.documents("UserDefault.xml")).find("<uid>10001</uid>"),
              std::string::npos);
    // A record without a UID still replaces the player record, as the nick "b" shows below, but
    // leaves the saved uid alone.
    registry->setUserInfo(parse(R"({"userInfo_Nick":"b"})"));
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid"), "10001");
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_EQ(registry->getUserInfo().find("userInfo_Nick").asString(), "b");
}

TEST_F(TelComTest, EnterGameNotesTheSessionStartAndHeaderRefreshes) {
    TelCom* registry = TelCom::shared();
    struct Header : SessionHeaderBar {
        void refresh(int withPower) override { calls.push_back(withPower); }
        std::vector<int> calls;
    } header;
    registry->refreshUserinfo(1); // no header yet: nothing
    registry->setHeaderBar(&header);
    registry->refreshUserinfo(0);
    registry->refreshUserinfo(1);
    EXPECT_EQ(header.calls, (std::vector<int>{0, 1}));

    int entered = 0;
    // Reads the session start from inside the handler, which proves that it is noted before the
    // handler runs; set afterwards, entered would not be 1020.
    registry->setEnterGameHandler([&] { entered = registry->getSessionStart(); });
    reply(R"({"serverTime":1000})");
    // The sync was at device time 500, so entering at 520 gives 1000 + 20 = 1020.
    deviceTime = 520;
    registry->enterGame();
    EXPECT_EQ(registry->getSessionStart(), 1020);
    EXPECT_EQ(entered, 1020);
}

// These also run under ThreadSanitizer: the list is changed by the main thread
// (send, removeRequest) and by workers (a request's end) at once.
class TelComRequestListTest : public FixtureServerTest {
protected:
    void SetUp() override {
        // The base comes first: it starts the server and points the game's settings at it, which
        // the requests of these tests rely on.
        FixtureServerTest::SetUp();
        TelCom::shared()->resetSession();
    }
};

TEST_F(TelComRequestListTest, RegistrySeesEachReplyBeforeTheDelegate) {
    server.setServerTime(1234567);
    TelCom* registry = TelCom::shared();
    RecordingDelegate& owner = *keepDelegate();
    // Shared with the hook, which may outlive this test when it stops early.
    auto sawRegistryState = std::make_shared<bool>(false);
    owner.onReplyHook = [registry, sawRegistryState](int, JSONNode&) {
        *sawRegistryState = registry->getServerTime() >= 1234567 && registry->getFriendInviterCount() == 1 &&
                            registry->getGiftCount() == 2 && registry->getNoteCount() == 3;
    };
    UserCom* request = new UserCom();
    request->delegate = &owner;
    registry->send(request);
    EXPECT_TRUE(registry->hasRequest(request)); // its reply waits for this thread
    // Draining the queue on this thread is what delivers the reply to the delegate.
    ASSERT_TRUE(runMainLoopUntil([&] { return owner.replyCount() == 1; }));
    EXPECT_TRUE(*sawRegistryState);
    // The request ends on its worker, possibly after the reply was delivered, so the list is only
    // sure to be empty after this wait.
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(registry->getRequestCount(), 0u);
}

TEST_F(TelComRequestListTest, SynchronousRequestIsOverWhenSendReturns) {
    server.setServerTime(777777);
    TelCom* registry = TelCom::shared();
    LogCom* request = new LogCom();
    request->act = "log/share";
    // With no delegate set, the request has ended and deleted itself by the time send returns, so
    // the pointer must not be used after this.
    registry->send(request);
    EXPECT_EQ(registry->getRequestCount(), 0u);
    EXPECT_EQ(CurlHttp::getLiveCount(), 0);
    EXPECT_EQ(server.records().size(), 1u);
    EXPECT_GE(registry->getServerTime(), 777777); // only the registry saw the reply
}

TEST_F(TelComRequestListTest, ListStaysRightWhileWorkersEndRequests) {
    // The delay keeps earlier requests running while the loop sends and removes others, so that
    // their ends overlap with its changes to the list.
    server.misbehave("task/all", FixtureMisbehaviour::Delay, 50);
    TelCom* registry = TelCom::shared();
    std::vector<RecordingDelegate*> owners;
    std::vector<CurlHttp*> removed;
    for (int i = 0; i < 12; ++i) {
        owners.push_back(keepDelegate());
        MissionCom* request = new MissionCom();
        request->act = "task/all";
        request->delegate = owners.back();
        registry->send(request);
        // Picks i = 2, 5, 8 and 11, four of the twelve requests.
        if (i % 3 == 2) {
            registry->removeRequest(request); // the owner gives up on it
            removed.push_back(request);
        }
        // Delivers replies that are already waiting, so deliveries also fall between the sends.
        CCMainThreadQueue::sharedQueue()->drain();
    }
    // Twelve sent less four removed leaves at most 8; it may be fewer, as some can have ended by
    // now.
    EXPECT_EQ(registry->getRequestCount() <= 8, true);
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(registry->getRequestCount(), 0u);
    // Checked only after all requests have ended, when no late reply can come: owners 2, 5, 8 and
    // 11 heard nothing, the others exactly one reply.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(owners[i]->replyCount(), i % 3 == 2 ? 0u : 1u) << i;
    EXPECT_EQ(CurlHttp::globalLocker.getCount(), 0);
}

} // namespace
