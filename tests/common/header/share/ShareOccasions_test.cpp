// The share occasions against the local game server, with the desktop's
// microblog stand-in posting: the level-up share on the result screen claims
// occasion 0, the summon share occasion 1; the first share of the day pays
// what the server's configuration says, a second one of the same occasion
// nothing more.
#include <algorithm>

#include "app/shell/DesktopShell.h"
#include "cards/LotteryAnimationBase.h"
#include "common/GameRandom.h"
#include "common/header/HLShareRewardManager.h"
#include "common/popups/CCPopBox.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCSprite.h"
#include "net/records/PlayerRecord.h"
#include "game/missions/MissionResultInfo.h"
#include "missions/result/TaskCompletedSubViewLevelupShare.h"
#include "missions/result/TaskCompletedSubViewStateDelegate.h"
#include "tests/cards/CardsFixture.h"

namespace {

using cardscreen::CardsScreenTest;

// Takes the result screen's place as the state's delegate: it counts how often the state reports
// its end and ignores new cards.
class StateEnds : public TaskCompletedSubViewStateDelegate {
public:
    void onStateViewFinished() override { ++ended; }
    void showNewCard(int, int) override {}
    int ended = 0;
};

class ShareOccasionsGLTest : public CardsScreenTest {
protected:
    void SetUp() override {
        CardsScreenTest::SetUp();
        // A fatal failure in the base only returns from the base's SetUp, so it has to be checked
        // here before going on.
        if (HasFatalFailure())
            return;
        DesktopShell::install();
    }
    void logIn() {
        const JSONNode data = takeLogin();
        // Hands the login reply's configuration to the manager. The player must exist by then, and
        // whatever should affect the configuration has to happen before the login.
        HLShareRewardManager::sharedManager()->setConfig(data.find("shareGiftConfig"));
    }
    // The box on top of the running scene, or null.
    CCPopBox* box() { return findNodeOfType<CCPopBox>(runningScene()); }
    // Finds the part anywhere in any label of the box. It is also false when no box is open, so a
    // false alone does not prove that a box with other text is showing.
    bool boxSays(const std::string& part) {
        CCPopBox* shown = box();
        if (!shown)
            return false;
        for (const std::string& text : labelTexts(shown))
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    void closeBox() {
        ASSERT_NE(box(), nullptr);
        box()->onOk(nullptr);
        advance(1);
    }
    int posts() {
        int n = 0;
        std::error_code error;
        // Counts one .txt file for each post. With the error code passed in, a folder that does
        // not exist yet gives an empty range, so the count is 0 before the first share instead of
        // an exception.
        for (const auto& entry : std::filesystem::directory_iterator(documentsDir() + "shares", error))
            n += entry.path().extension() == ".txt";
        return n;
    }
};

TEST_F(ShareOccasionsGLTest, TheLevelUpSharePaysOnceADay) {
    makePlayer();
    logIn();
    show(CCScene::node());
    const long long gems = playerValue("gems");
    // The amount is taken from the shipped content, so the checks follow it when it changes; only
    // the type is fixed, because the texts and balances checked below depend on it.
    const LoginSpec::ShareGift gift = gametest::shippedContent().login.shareGifts.at(0);
    ASSERT_EQ(gift.type, 3) << "the shipped level-up share pays gems";

    // Both rounds use the same player on the same day: round 0 is paid, round 1 posts again and
    // must leave the gems at the figure round 0 reached.
    for (int round = 0; round < 2; ++round) {
        CCLayerColor* parent = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 0));
        runningScene()->addChild(parent);
        MissionResultInfo* result = MissionResultInfo::create(JSONNode::object());
        result->setHasLevelUp(*JSONNode::parse(R"([{"exp":0},{"exp":40}])"));
        StateEnds ends;
        // The test owns the reference that new gives and returns it with release at the end of the
        // round. The delegate is declared first and so outlives the state.
        auto* state = new TaskCompletedSubViewLevelupShare(result, parent, &ends);
        state->start();
        advance(1);
        ASSERT_NE(state->getPrompt(), nullptr) << "round " << round;
        // In round 1 the gift is already claimed, so the prompt must no longer promise a reward.
        EXPECT_EQ(boxSays("分享可获得"), round == 0) << "the reward is named while it waits";
        state->getPrompt()->onOk(nullptr); // "分享"
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(posts(), round + 1);
        if (round == 0) {
            EXPECT_TRUE(boxSays("恭喜您获得" + std::to_string(gift.val))) << "round 0";
            EXPECT_EQ(getUserGems(TelCom::shared()->getUserInfo()), gems + gift.val);
        } else {
            EXPECT_FALSE(boxSays("恭喜您获得")) << "a second share the same day pays nothing";
            EXPECT_TRUE(boxSays("分享成功"));
        }
        EXPECT_EQ(playerValue("gems"), gems + gift.val);
        EXPECT_EQ(ends.ended, 1) << "the state ends with the share";
        closeBox();
        state->release();
        parent->removeFromParentAndCleanup(true);
    }
}

TEST_F(ShareOccasionsGLTest, DecliningTheLevelUpShareEndsTheStateWithoutAPost) {
    makePlayer();
    logIn();
    show(CCScene::node());
    MissionResultInfo* result = MissionResultInfo::create(JSONNode::object());
    StateEnds ends;
    // No level gained: nothing asked.
    auto* quiet = new TaskCompletedSubViewLevelupShare(result, runningScene(), &ends);
    quiet->start();
    // The state ends inside start itself, with no frame drawn and no prompt made.
    EXPECT_EQ(ends.ended, 1);
    EXPECT_EQ(quiet->getPrompt(), nullptr);
    quiet->release();

    result->setHasLevelUp(*JSONNode::parse(R"([{"exp":0},{"exp":40}])"));
    auto* state = new TaskCompletedSubViewLevelupShare(result, runningScene(), &ends);
    state->start();
    advance(1);
    ASSERT_NE(state->getPrompt(), nullptr);
    state->getPrompt()->onCancel(nullptr);
    advance(1);
    // One counter serves both states: the quiet one brought it to 1, so declining has to make it
    // 2.
    EXPECT_EQ(ends.ended, 2);
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(box(), nullptr);
    state->release();
}

TEST_F(ShareOccasionsGLTest, TheSummonSharePaysWhileTheServerHasARewardWaiting) {
    makePlayer();
    sql("UPDATE players SET gems = 100, bag_max = 200");
    // The draw is made directly on the server, and the card from its reply feeds the animation
    // below, so the draw has to succeed.
    const ActReply draw = act("gacha/get", R"({"type":0})");
    ASSERT_EQ(draw.retData.find("status").asInt(), 0);
    logIn();
    // Read after the draw, so that any change the draw makes to the PT is not taken for part of
    // the reward.
    const long long pt = playerValue("pt");
    const LoginSpec::ShareGift gift = gametest::shippedContent().login.shareGifts.at(1);
    ASSERT_EQ(gift.type, 2) << "the shipped summon share pays PT";
    ASSERT_TRUE(HLShareRewardManager::sharedManager()->hasGift(1));

    // A fixed seed keeps the random choices the same on each run, which the frame comparison below
    // needs.
    GameRandom::shared()->seed(7);
    show(LotteryAnimationBase::scene(0, draw.retData.find("gotCard")));
    auto* layer = dynamic_cast<LotteryAnimationBase*>(runningScene()->getChildren()->objectAtIndex(0));
    ASSERT_NE(layer, nullptr);
    tap(CCPoint(160, 279)); // start
    advance(4.2);
    // Waits up to 300 more frames for the layer to be idle with its text panel up. The limit turns
    // a stuck animation into a failed assertion below instead of an endless loop.
    for (int i = 0; i < 300 && (layer->isBusy() || !layer->getTextPanel()); ++i)
        advance(kFrameSeconds);
    ASSERT_NE(layer->getTextPanel(), nullptr);
    auto* menu =
        dynamic_cast<CCMenu*>(layer->getTextPanel()->getChildByTag(LotteryAnimationBase::kTagShareMenu));
    ASSERT_NE(menu, nullptr) << "the one card drawn is the last: it can be shared";
    CCNode* share = static_cast<CCNode*>(menu->getChildren()->objectAtIndex(0));
    EXPECT_TRUE(expectFrame("cards/summon_share_button"));

    tap(share);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(posts(), 1);
    EXPECT_TRUE(boxSays("恭喜您获得" + std::to_string(gift.val) + "PT"));
    EXPECT_EQ(playerValue("pt"), pt + gift.val);
    // The balance is checked in two places, the player's stored value and the record kept by the
    // client, since a reward could reach one and not the other.
    EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_ptVal").asInt(), pt + gift.val);
    EXPECT_FALSE(HLShareRewardManager::sharedManager()->hasGift(1)) << "the reply's configuration";
    closeBox();

    // The second share of the day asks for nothing.
    tap(share);
    ASSERT_TRUE(settleMenus());
    // The post goes out although no reward is left: sharing does not depend on a gift, only the
    // text of the box does.
    EXPECT_EQ(posts(), 2);
    EXPECT_TRUE(boxSays("分享成功"));
    EXPECT_FALSE(boxSays("恭喜您获得"));
    // Still one reward above the starting figure, so the second share added nothing.
    EXPECT_EQ(playerValue("pt"), pt + gift.val);
    closeBox();
}

} // namespace
