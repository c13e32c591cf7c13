// Share rewards: the configuration by occasion, the reward text and the
// claim's reply applied to the kept player record and told to the requester.
#include "common/header/HLShareRewardManager.h"

#include <gtest/gtest.h>

#include "engine/support/CCWorldReset.h"
#include "net/session/TelCom.h"
#include "tests/net/support/NetTestSupport.h"

namespace {

JSONNode parse(const char* text) {
    // The result is dereferenced without a check, so the text has to be valid JSON.
    return *JSONNode::parse(text);
}

// Counts how often it is told. The manager keeps its pointer while a claim runs, so a requester
// must live until it is told or be forgotten first.
class Requester : public HLShareRewardManagerDelegate {
public:
    void onShareRewardDone() override { ++told; }
    int told = 0;
};

class HLShareRewardManagerTest : public ::testing::Test {
protected:
    // The manager is shared, so the reset keeps one test's configuration out of the next.
    void TearDown() override { ccResetWorld(); }
    HLShareRewardManager* manager = HLShareRewardManager::sharedManager();
};

TEST_F(HLShareRewardManagerTest, ConfigurationByOccasion) {
    // Twelve entries go in, but occasion 11 is expected to have no gift and no text below: the
    // table ends at occasion 10.
    JSONNode eleven = JSONNode::array();
    for (int i = 0; i < 12; ++i)
        eleven.push_back(parse(R"({"hasGift":true,"sharegift_type":2,"sharegift_val":7})"));
    manager->setConfig(eleven);
    EXPECT_TRUE(manager->hasGift(10));
    // A shorter configuration changes only its own occasions.
    manager->setConfig(parse(R"([{"hasGift":1,"sharegift_type":1,"sharegift_val":500},
                                 {"hasGift":false,"sharegift_type":3,"sharegift_val":"20"},
                                 {"hasGift":"true","sharegift_type":9,"sharegift_val":4}])"));
    // Occasions 0 to 2 come from the second list, while 3 and 10 keep the 7PT of the first. The
    // flag may be true, 1 or "true", and the value a number or a string. Type 9 has no unit, so
    // its text is the bare "4". The text does not depend on the flag: occasion 1 has no gift and
    // still reads "20Gems".
    const struct {
        int occasion;
        bool gift;
        const char* text;
    } cases[] = {{0, true, "500金币"}, {1, false, "20Gems"}, {2, true, "4"}, {3, true, "7PT"},
                 {10, true, "7PT"},    {11, false, ""},      {-1, false, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(manager->hasGift(c.occasion), c.gift) << c.occasion;
        EXPECT_EQ(manager->getRewardText(c.occasion), c.text) << c.occasion;
    }
    // Not a list: nothing changes.
    manager->setConfig(parse("5"));
    EXPECT_TRUE(manager->hasGift(0));
}

// Runs claims against the fixture server. The base is set up before this class's own step and torn
// down after it.
class HLShareRewardClaimTest : public nettest::FixtureServerTest {
protected:
    void SetUp() override {
        nettest::FixtureServerTest::SetUp();
        TelCom::shared()->resetSession();
    }
    void TearDown() override {
        // First, so that a claim still running when a test stopped early tells
        // none of its requesters, which were the test's own.
        ccResetWorld();
        nettest::FixtureServerTest::TearDown();
    }
};

TEST_F(HLShareRewardClaimTest, ClaimRepliesApplyWhatTheyHoldAndAlwaysTellTheRequester) {
    TelCom::shared()->setUserInfo(parse(R"({"userInfo_Coins":10,"userInfo_Gems":1,"userInfo_Lv":3})"));
    HLShareRewardManager* manager = HLShareRewardManager::sharedManager();
    manager->setConfig(parse(R"([{"hasGift":true,"sharegift_type":1,"sharegift_val":500}])"));
    const struct {
        const char* reply; // null: the connection drops
        long long coins;
        long long gems;
        bool giftAfter;
    } cases[] = {
        {R"({"retCode":0,"retData":{"userData":{"userInfo_Coins":600,"userInfo_Gems":"5"},
             "shareGiftConfig":[{"hasGift":false}]}})",
         600, 5, false},
        {nullptr, 600, 5, false},                         // a failed claim: nothing applied
        {R"({"retCode":0,"retData":[]})", 600, 5, false}, // an empty one neither
        // A refusal with balances in it: nothing applied either.
        {R"({"retCode":5,"retData":{"userData":{"userInfo_Coins":1}}})", 600, 5, false},
    };
    // The rounds share one player record: the first brings it to 600 coins and 5 gems, and the
    // later ones must leave those figures alone.
    for (const auto& c : cases) {
        if (c.reply) {
            // Ends the dropped connection of an earlier round; without this the round after the
            // null one would not get its reply.
            server.behave("user/shareGift");
            server.setReply("user/shareGift", parse(c.reply));
        } else {
            server.misbehave("user/shareGift", FixtureMisbehaviour::DropConnection);
        }
        Requester requester;
        manager->requestShareGift(0, &requester);
        ASSERT_TRUE(nettest::runMainLoopUntil([&] { return requester.told == 1; }))
            << (c.reply ? c.reply : "drop");
        // Being told does not have to mean that the request is over. The wait lets each round
        // start with no request running and keeps the requester alive until then.
        ASSERT_TRUE(nettest::waitForRequestsToEnd());
        JSONNode record = TelCom::shared()->getUserInfo();
        EXPECT_EQ(record.find("userInfo_Coins").asInt(), c.coins);
        // The first reply sends the gems as the string "5", which has to be read as a number.
        EXPECT_EQ(record.find("userInfo_Gems").asInt(), c.gems);
        // Only a claim that brought balances counts as granted.
        EXPECT_EQ(manager->lastClaimGranted(), &c == &cases[0]) << (c.reply ? c.reply : "drop");
        // No reply mentions the level, so the 3 shows that a reply is merged into the record and
        // does not replace it.
        EXPECT_EQ(record.find("userInfo_Lv").asInt(), 3);
        EXPECT_EQ(manager->hasGift(0), c.giftAfter);
    }
    server.behave("user/shareGift");
    // A forgotten requester hears nothing.
    Requester gone;
    manager->requestShareGift(2, &gone);
    manager->forgetRequester(&gone);
    ASSERT_TRUE(nettest::waitForRequestsToEnd());
    EXPECT_EQ(gone.told, 0);
    // With nobody left to tell, the occasion must still become free for another claim.
    EXPECT_FALSE(manager->isClaimPending(2));
}

TEST_F(HLShareRewardClaimTest, OneClaimPerOccasionAtATimeAndEveryRequesterToldOnce) {
    TelCom::shared()->setUserInfo(parse(R"({"userInfo_Coins":10})"));
    HLShareRewardManager* manager = HLShareRewardManager::sharedManager();
    server.setReply("user/shareGift",
                    parse(R"({"retCode":0,"retData":{"status":0,"userData":{"userInfo_Coins":510}}})"));
    Requester first, second, other;
    // No configuration is set in this test, yet the claims go out: sending one does not depend on
    // a known gift.
    manager->requestShareGift(1, &first);
    manager->requestShareGift(1, &second); // waits for the first claim's reply
    manager->requestShareGift(1, &second); // asked twice, told once
    manager->requestShareGift(2, &other);  // another occasion runs beside it
    EXPECT_TRUE(manager->isClaimPending(1));
    // The sum alone could reach 3 by telling one requester twice, so each count is checked again
    // after all requests have ended.
    ASSERT_TRUE(nettest::runMainLoopUntil([&] { return first.told + second.told + other.told == 3; }));
    ASSERT_TRUE(nettest::waitForRequestsToEnd());
    EXPECT_EQ(first.told, 1);
    EXPECT_EQ(second.told, 1);
    EXPECT_EQ(other.told, 1);
    // Four calls make two requests, because both calls for the second requester join the claim
    // already running for occasion 1.
    int claims = 0;
    for (const auto& record : server.records())
        claims += record.act == "user/shareGift";
    EXPECT_EQ(claims, 2) << "one claim for occasion 1, one for occasion 2";
    EXPECT_FALSE(manager->isClaimPending(1));

    // An occasion the table has not got sends nothing and answers at once.
    Requester stray;
    manager->requestShareGift(11, &stray);
    // Told before the main loop runs again, so a requester must be ready to be called from inside
    // requestShareGift.
    EXPECT_EQ(stray.told, 1);
    // The claims before this one brought balances, so the false shows that a claim which is never
    // sent also clears the last result.
    EXPECT_FALSE(manager->lastClaimGranted());
}

TEST_F(HLShareRewardClaimTest, OnlyAnAcceptedReplyChangesTheConfiguration) {
    HLShareRewardManager* manager = HLShareRewardManager::sharedManager();
    TelCom::shared()->setUserInfo(parse(R"({"userInfo_Coins":10})"));
    const struct {
        const char* reply;
        bool giftAfter;
        long long coins;
    } cases[] = {
        // A failed request's code: nothing read, whatever it holds.
        {R"({"retCode":-3,"retData":{"shareGiftConfig":[{"hasGift":false}],"userData":{"userInfo_Coins":1}}})",
         true, 10},
        // Refused for today: the server's configuration, no balances.
        {R"({"retCode":0,"retData":{"status":-1,"shareGiftConfig":[{"hasGift":false}],
             "userData":{"userInfo_Coins":2}}})",
         false, 10},
    };
    for (const auto& c : cases) {
        // Switches the gift on again each round, so that hasGift(0) afterwards shows what this
        // round's reply did.
        manager->setConfig(parse(R"([{"hasGift":true,"sharegift_type":1,"sharegift_val":500}])"));
        server.setReply("user/shareGift", parse(c.reply));
        Requester requester;
        manager->requestShareGift(0, &requester);
        ASSERT_TRUE(nettest::runMainLoopUntil([&] { return requester.told == 1; })) << c.reply;
        ASSERT_TRUE(nettest::waitForRequestsToEnd());
        EXPECT_FALSE(manager->lastClaimGranted()) << c.reply;
        EXPECT_EQ(manager->hasGift(0), c.giftAfter) << c.reply;
        // The replies carry 1 and 2 coins, neither of them the 10 in the record, so a balance
        // applied by mistake would show.
        EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Coins").asInt(), c.coins) << c.reply;
    }
}

TEST_F(HLShareRewardClaimTest, ClaimAgainstTheServerSendsTheOccasionAndAppliesTheReply) {
    TelCom::shared()->setUserInfo(parse(R"({"userInfo_Coins":10,"userInfo_Gems":1})"));
    HLShareRewardManager* manager = HLShareRewardManager::sharedManager();
    Requester requester;
    // No reply is set in this test, so the figures below come from the fixture server's own
    // answer.
    manager->requestShareGift(2, &requester);
    ASSERT_TRUE(nettest::runMainLoopUntil([&] { return requester.told == 1; }));
    const auto records = server.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().act, "user/shareGift");
    EXPECT_EQ(records.back().envelope.find("params").find("type").asInt(), 2);
    JSONNode record = TelCom::shared()->getUserInfo();
    // Balances in a reply are new totals and not amounts to add: 10 coins become 13500. The PT
    // value was not in the record before and is added to it.
    EXPECT_EQ(record.find("userInfo_Coins").asInt(), 13500);
    EXPECT_EQ(record.find("userInfo_ptVal").asInt(), 230);
    EXPECT_TRUE(manager->hasGift(1));
    EXPECT_FALSE(manager->hasGift(2));
}

} // namespace
