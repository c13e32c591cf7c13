// Share rewards: the configuration by occasion, the reward text and the
// claim's reply applied to the kept player record and told to the requester.
#include "common/header/HLShareRewardManager.h"

#include <gtest/gtest.h>

#include "engine/support/CCWorldReset.h"
#include "net/session/TelCom.h"

namespace {

JSONNode parse(const char* text) {
    return *JSONNode::parse(text);
}

class Requester : public HLShareRewardManagerDelegate {
public:
    void onShareRewardDone() override { ++told; }
    int told = 0;
};

class HLShareRewardManagerTest : public ::testing::Test {
protected:
    void TearDown() override { ccResetWorld(); }
    HLShareRewardManager* manager = HLShareRewardManager::sharedManager();
};

TEST_F(HLShareRewardManagerTest, ConfigurationByOccasion) {
    JSONNode eleven = JSONNode::array();
    for (int i = 0; i < 12; ++i)
        eleven.push_back(parse(R"({"hasGift":true,"sharegift_type":2,"sharegift_val":7})"));
    manager->setConfig(eleven);
    EXPECT_TRUE(manager->hasGift(10));
    // A shorter configuration changes only its own occasions.
    manager->setConfig(parse(R"([{"hasGift":1,"sharegift_type":1,"sharegift_val":500},
                                 {"hasGift":false,"sharegift_type":3,"sharegift_val":"20"},
                                 {"hasGift":"true","sharegift_type":9,"sharegift_val":4}])"));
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

TEST_F(HLShareRewardManagerTest, ClaimReplyStoresBalancesAndTellsTheRequesterOnce) {
    TelCom::shared()->setUserInfo(parse(R"({"userInfo_Nick":"a","userInfo_Coins":10,"userInfo_Lv":3})"));
    Requester first, second;
    const struct {
        const char* reply;
        long long coins;
        long long gems; // -1: no member
        bool giftAfter;
    } cases[] = {
        {R"({"retCode":0,"retData":{"userData":{"userInfo_Coins":600,"userInfo_Gems":"5"},
             "shareGiftConfig":[{"hasGift":false}]}})",
         600, 5, false},
        {R"({"retCode":-12})", 600, 5, false}, // a failed claim: nothing applied
        {R"({"retCode":0,"retData":[]})", 600, 5, false},
    };
    manager->setConfig(parse(R"([{"hasGift":true,"sharegift_type":1,"sharegift_val":500}])"));
    for (const auto& c : cases) {
        Requester requester;
        // Stands in for requestShareGift without a server: the requester is
        // remembered the same way.
        manager->forgetRequester(nullptr);
        manager->requestShareGift(0, &requester);
        JSONNode root = parse(c.reply);
        manager->onReply(0, root);
        EXPECT_EQ(requester.told, 1) << c.reply;
        JSONNode record = TelCom::shared()->getUserInfo();
        EXPECT_EQ(record.find("userInfo_Coins").asInt(), c.coins) << c.reply;
        EXPECT_EQ(record.find("userInfo_Gems").asInt(), c.gems) << c.reply;
        EXPECT_EQ(record.find("userInfo_Lv").asInt(), 3);
        EXPECT_EQ(manager->hasGift(0), c.giftAfter);
        manager->onReply(0, root); // a second reply tells nobody
        EXPECT_EQ(requester.told, 1);
    }
    // A second claim replaces the requester; a forgotten one hears nothing.
    manager->requestShareGift(2, &first);
    manager->requestShareGift(2, &second);
    manager->forgetRequester(&second);
    JSONNode root = parse(R"({"retCode":0,"retData":{}})");
    manager->onReply(0, root);
    EXPECT_EQ(first.told + second.told, 0);
}

} // namespace
