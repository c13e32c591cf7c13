// The evolution page against the local game server: the cost rule, the
// material slots using up the owned counts, the refusals before any request
// (below the top level: a box; too few coins: nothing), a success that stores
// cards and coins, plays the animation (which swallows every touch for
// n + 3.8 s), tells the delegate and pops the page, the server's refusal, and
// cards the page cannot be made for; frames of each state.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>

#include "cards/CardEvolutionAnimation.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"
#include "cards/Cardevolution.h"
#include "common/cards/Cardsprite.h"
#include "engine/director/CCDirector.h"
#include "net/records/PlayerRecord.h"
#include "common/popups/HLModelView.h"
#include "engine/menus/CCMenuItem.h"
#include "tests/cards/CardsFixture.h"
#include "tests/support/LostReplies.h"

namespace {

using cardscreen::CardsScreenTest;

class RecordingEvolutionDelegate : public CardevolutionDelegate {
public:
    void onCardEvolved(int newMasterIndex) override { told.push_back(newMasterIndex); }
    std::vector<int> told;
};

class CardevolutionGLTest : public CardsScreenTest {
protected:
    // The player owns the master card (card 5 -> 6 needs 1 and 2; card 8 ->
    // 9 needs 2, 3 and 3) at `level` and the given materials, with `coins`.
    Cardevolution* evolutionPage(int masterId, int level, std::vector<int> materials, long long coins) {
        makePlayer();
        sql("DELETE FROM cards WHERE card_id IN (1, 2, 3, 5, 6, 8, 9)");
        sql("DELETE FROM got_cards WHERE card_id IN (1, 2, 3, 5, 6, 8, 9)");
        master = addCard(masterId, level);
        for (int id : materials)
            addCard(id, 1);
        sql("UPDATE players SET coins = " + std::to_string(coins));
        takeLogin();
        NavigatorView* root = showMenus(kNavigatorTabCards);
        CCString* index = new CCString(std::to_string(master));
        index->autorelease();
        Cardevolution* page = Cardevolution::create(index, root->getGroup());
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->setDelegate(&delegate);
        page->push();
        EXPECT_TRUE(settleMenus());
        return page;
    }
    bool shows(CCNode* node, const std::string& text) {
        std::vector<std::string> texts = labelTexts(node);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    CardEvolutionAnimation* animation() {
        for (CCObject* child : *runningScene()->getChildren())
            if (auto* layer = dynamic_cast<CardEvolutionAnimation*>(child))
                return layer;
        return nullptr;
    }

    long long master = 0;
    RecordingEvolutionDelegate delegate;
};

TEST_F(CardevolutionGLTest, CompleteMaterialsAndCoinsEnableTheStart) {
    Cardevolution* page = evolutionPage(5, 10, {1, 2}, 5000);
    EXPECT_EQ(page->getEvolveCost(), 10 * 2 * 100);
    EXPECT_EQ(page->getEvolvedCardId(), 6);
    EXPECT_TRUE(page->areMaterialsComplete());
    EXPECT_TRUE(page->isStartEnabled());
    EXPECT_TRUE(shows(page->getSlot(0), "拥有1") && shows(page->getSlot(1), "拥有1"));
    EXPECT_EQ(page->getSlot(2)->getChildrenCount(), 0u) << "an empty slot";
    EXPECT_EQ(page->getCostLabel()->numberOfRunningActions(), 0u);
    EXPECT_TRUE(expectFrame("cards/evolution_complete"));
}

TEST_F(CardevolutionGLTest, AMaterialNeverMetLeavesItsSlotBlank) {
    Cardevolution* page = evolutionPage(8, 30, {2}, 20000);
    EXPECT_FALSE(page->areMaterialsComplete());
    EXPECT_FALSE(page->isStartEnabled());
    EXPECT_TRUE(labelTexts(page->getSlot(1)).empty()) << "no count on a card never met";
    EXPECT_TRUE(expectFrame("cards/evolution_material_never_met"));
}

TEST_F(CardevolutionGLTest, TwoSlotsOfOneKindUseUpTheOwnedCards) {
    Cardevolution* page = evolutionPage(8, 30, {2, 3}, 20000);
    EXPECT_TRUE(shows(page->getSlot(1), "拥有1"));
    EXPECT_TRUE(shows(page->getSlot(2), "拥有 0"));
    EXPECT_FALSE(page->isStartEnabled());
    EXPECT_TRUE(expectFrame("cards/evolution_duplicate_short"));
}

TEST_F(CardevolutionGLTest, ShortOfCoinsTheCostBlinksAndNothingIsSent) {
    Cardevolution* page = evolutionPage(5, 10, {1, 2}, 1999);
    EXPECT_EQ(page->getCostLabel()->numberOfRunningActions(), 1u);
    tap(findLabel("开始进化"));
    EXPECT_TRUE(settleMenus());
    EXPECT_TRUE(TelCom::shared()->describeRequests().empty());
    EXPECT_EQ(playerValue("coins"), 1999);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cards WHERE card_id = 5"), 1);
    advance(0.25);
    EXPECT_TRUE(expectFrame("cards/evolution_cost_blinking"));
}

TEST_F(CardevolutionGLTest, BelowTheTopLevelABoxSaysSoAndNothingIsSent) {
    evolutionPage(5, 9, {1, 2}, 5000);
    tap(findLabel("开始进化"));
    EXPECT_TRUE(settleMenus());
    EXPECT_NE(findLabel("不能进行进化！"), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cards WHERE card_id = 5"), 1);
    tap(findLabel("OK"));
    EXPECT_TRUE(settleMenus());
}

TEST_F(CardevolutionGLTest, SuccessStoresTheCardsAndCoinsAnimatesTellsAndPops) {
    Cardevolution* page = evolutionPage(5, 10, {1, 2}, 5000);
    page->retain();
    NavigatorViewGroup* group = page->getGroup();
    CCNode* start = findLabel("开始进化");
    tap(start);
    tap(start);
    // The reply: the animation starts at once and runs n + 3.8 s. Frames run
    // until the reply has started it (not until the request has left the
    // registry, which may come frames later on a loaded machine), so the frames
    // below count from the animation's start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!animation() && std::chrono::steady_clock::now() < deadline) {
        advance(kFrameSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(animation(), nullptr);
    EXPECT_EQ(delegate.told, std::vector<int>{int(master)});
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM cards WHERE card_id = 6 AND card_index = " + std::to_string(master)), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cards WHERE card_id IN (1, 2)"), 0);
    EXPECT_EQ(playerValue("coins"), 3000);
    EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), 3000);
    CCString* index = new CCString(std::to_string(master));
    index->autorelease();
    EXPECT_EQ(cardAttributeInt(findCardByIndex(index), "card_id"), 6);
    EXPECT_NE(std::find(sounds().begin(), sounds().end(), "effect 12.mp3"), sounds().end());
    EXPECT_NE(std::find(sounds().begin(), sounds().end(), "stop music"), sounds().end());

    // A touch during the animation reaches nothing: not even the tab bar.
    advance(3.0);
    tap(CCPoint(30, 40)); // the home tab
    advance(0.5);
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabCards);
    EXPECT_EQ(group->viewCount(), 1) << "the page has popped itself";
    advance(CardEvolutionAnimation::lifetime(2) - 3.5f - kFrameSeconds - 0.2);
    EXPECT_NE(animation(), nullptr);
    advance(0.4);
    EXPECT_EQ(animation(), nullptr);
    EXPECT_EQ(sounds().back().rfind("music", 0), 0u) << "the music is back";
    advance(kFrameSeconds);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(
                  getResourcePath("synthesis_light_magic.png").c_str()),
              nullptr)
        << "the animation's pictures go with it";
    page->release();
}

// An evolution the world made, its reply lost on the way back (a 502, a
// connection closed): the box offers "重新连接", the header shows the world's
// coins meanwhile; the retry, under the same id, is answered with the
// evolution made (its animation, the delegate told), and Cancel reads the
// figures again and tells the delegate of the card the world evolved. The
// coins go once either way.
TEST_F(CardevolutionGLTest, AnEvolutionWhoseReplyWasLostIsToldOnTheRetryOrOnCancelAndPaidOnce) {
    makePlayer();
    sql("DELETE FROM cards WHERE card_id IN (1, 2, 5, 6)");
    sql("UPDATE players SET coins = 100000");
    NavigatorView* root = nullptr;
    for (const lostreplies::Shape& shape : lostreplies::transportShapes())
        for (const bool retry : {true, false}) {
            SCOPED_TRACE(std::string(shape.name) + (retry ? ", retried" : ", cancelled"));
            delegate.told.clear();
            master = addCard(5, 10);
            addCard(1, 1);
            addCard(2, 1);
            takeLogin();
            if (!root)
                root = showMenus(kNavigatorTabCards);
            CCString* index = new CCString(std::to_string(master));
            index->autorelease();
            Cardevolution* page = Cardevolution::create(index, root->getGroup());
            ASSERT_NE(page, nullptr);
            page->setDelegate(&delegate);
            page->push();
            ASSERT_TRUE(settleMenus());
            const long long coins = playerValue("coins");
            http->misbehave("bags/cardSpecialCombine", shape.how, shape.amount, 1);
            tap(findLabel("开始进化"));
            ASSERT_TRUE(settleMenus());
            const std::vector<std::string> box = queuedAlertTexts();
            ASSERT_NE(std::find(box.begin(), box.end(), "重新连接"), box.end())
                << testing::PrintToString(box);
            EXPECT_EQ(count("SELECT card_id FROM cards WHERE card_index = " + std::to_string(master)), 6)
                << "the world evolved it";
            EXPECT_EQ(playerValue("coins"), coins - 2000);
            EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), coins - 2000);

            static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(retry ? 0 : 1))->activate();
            ASSERT_TRUE(settleMenus());
            EXPECT_EQ(delegate.told, std::vector<int>{int(master)});
            EXPECT_EQ(animation() != nullptr, retry) << "the evolution made, shown on the retry";
            for (int i = 0; i < 600 && animation(); ++i)
                advance(kFrameSeconds);
            ASSERT_TRUE(settleMenus());
            EXPECT_EQ(playerValue("coins"), coins - 2000) << "paid once";
            EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), coins - 2000);
        }
}

TEST_F(CardevolutionGLTest, AMaterialInTheTeamIsRefusedByTheServer) {
    makePlayer();
    // The only card 1 stands in the team.
    Cardevolution* page = nullptr;
    sql("DELETE FROM cards WHERE card_id IN (1, 2)");
    sql("UPDATE cards SET team_idx = NULL WHERE team_idx = 4");
    master = addCard(5, 10);
    addCard(1, 1, 4);
    addCard(2, 1);
    sql("UPDATE players SET coins = 5000");
    takeLogin();
    NavigatorView* root = showMenus(kNavigatorTabCards);
    CCString* index = new CCString(std::to_string(master));
    index->autorelease();
    page = Cardevolution::create(index, root->getGroup());
    ASSERT_NE(page, nullptr);
    page->push();
    ASSERT_TRUE(settleMenus());
    tap(findLabel("开始进化"));
    ASSERT_TRUE(settleMenus());
    EXPECT_NE(findLabel("所需的素材幻兽在战队中使用，请从战队中移出以后再进行进化！"), nullptr);
    EXPECT_EQ(animation(), nullptr);
    EXPECT_EQ(playerValue("coins"), 5000);
    tap(findLabel("OK"));
    ASSERT_TRUE(settleMenus());
}

// Whatever status the server refuses an evolution with (a code of its own or
// another server's), the page's one refusal box says it, the page stays and
// nothing changes. A retry refused so, its first send evolved by the world
// with the reply lost, goes as after an evolution once the figures read show
// the card evolved, paid once.
TEST_F(CardevolutionGLTest, AnyRefusalShowsTheRefusalBoxAndChangesNothing) {
    Cardevolution* page = evolutionPage(5, 10, {1, 2}, 5000);
    ASSERT_NE(page, nullptr);
    for (const long long status : lostreplies::refusalStatuses()) {
        SCOPED_TRACE(status);
        http->misbehave("bags/cardSpecialCombine", FixtureMisbehaviour::Refusal, status, 1);
        tap(findLabel("开始进化"));
        ASSERT_TRUE(settleMenus());
        EXPECT_NE(findLabel("不能进行进化！"), nullptr);
        EXPECT_NE(findLabel("所需的素材幻兽在战队中使用，请从战队中移出以后再进行进化！"), nullptr);
        EXPECT_EQ(queuedAlert(), nullptr) << testing::PrintToString(queuedAlertTexts());
        EXPECT_EQ(animation(), nullptr);
        EXPECT_EQ(playerValue("coins"), 5000);
        EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), 5000);
        EXPECT_EQ(count("SELECT card_id FROM cards WHERE card_index = " + std::to_string(master)), 5);
        EXPECT_EQ(topPage(), page) << "the page stays";
        EXPECT_TRUE(delegate.told.empty());
        tap(findLabel("OK"));
        ASSERT_TRUE(settleMenus());
    }

    http->misbehave("bags/cardSpecialCombine", FixtureMisbehaviour::CutBody, 0, 1);
    tap(findLabel("开始进化"));
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(queuedAlertButton("重新连接"), nullptr) << testing::PrintToString(queuedAlertTexts());
    ASSERT_EQ(playerValue("coins"), 3000) << "the world evolved it";
    http->misbehave("bags/cardSpecialCombine", FixtureMisbehaviour::Refusal, 1, 1);
    tap(queuedAlertButton("重新连接"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(delegate.told, std::vector<int>{int(master)}) << "told once the figures came";
    EXPECT_EQ(playerValue("coins"), 3000) << "paid once";
    EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), 3000);
    if (CCNode* ok = findLabel("OK"))
        tap(ok);
    ASSERT_TRUE(settleMenus());
}

TEST_F(CardevolutionGLTest, CardsThePageCannotBeMadeForAreRefused) {
    makePlayer();
    const long long plain = addCard(1, 1);   // card 1 evolves into nothing
    const long long greedy = addCard(5, 10); // its entry is given six materials below
    takeLogin();
    JSONNode table = TelCom::shared()->getSpecCombine().duplicate();
    table.erase("5");
    table.push_back("5", *JSONNode::parse("[1,1,2,2,3,3,6]"));
    TelCom::shared()->setSpecCombine(table);
    NavigatorView* root = showMenus(kNavigatorTabCards);
    for (long long index : {plain, greedy, 424242LL}) {
        CCString* text = new CCString(std::to_string(index));
        text->autorelease();
        EXPECT_EQ(Cardevolution::create(text, root->getGroup()), nullptr) << index;
    }
    EXPECT_EQ(Cardevolution::create(nullptr, root->getGroup()), nullptr);
    // The animation shows five of six materials.
    CardEvolutionAnimation* layer = CardEvolutionAnimation::create("5", {"1", "1", "2", "2", "3", "3"});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(CardEvolutionAnimation::materialX(5, 4), 570);
}

} // namespace
