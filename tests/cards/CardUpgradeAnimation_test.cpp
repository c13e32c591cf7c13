// The combine animation on its own: its stages in time (taps that do nothing,
// the skip to the thunder, the close that tells the page), one level-up flash
// and sound per level gained, the big success's banner, a master at its top
// level, the fireworks placed by the looks stream, the materials' layout;
// frames at the fly-in, a level-up, the big success, the success and the
// result page.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cards/CardUpgradeAnimation.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"
#include "common/GameRandom.h"
#include "common/widgets/ParticleFirework.h"
#include "engine/misc/CCProgressTimer.h"
#include "tests/cards/CardsFixture.h"

namespace {

using cardscreen::CardsScreenTest;

class RecordingFinish : public CardUpgradeFinished {
public:
    void onUpgradeFinished() override { ++closes; }
    int closes = 0;
};

class CardUpgradeAnimationGLTest : public CardsScreenTest {
protected:
    // The player's master (kind 6, level 3) as the page snapshots it, its
    // card_index the one the reply names.
    CardAttributes* snapshot(bool topLevel = false) {
        makePlayer();
        sql("DELETE FROM cards");
        const long long index = addCard(6, 3, 0);
        sql("UPDATE cards SET exp = 40");
        takeLogin();
        CCString* text = new CCString(std::to_string(index));
        text->autorelease();
        CardAttributes* card = findCardByIndex(text);
        EXPECT_NE(card, nullptr);
        if (card && topLevel) {
            CCString* start = cardAttribute(card, "STARTEXP");
            for (const char* key : {"NEXTEXP", "card_exp"}) {
                card->removeObjectForKey(key);
                card->setObject(start, key);
            }
        }
        return card;
    }
    CardUpgradeAnimation* play(int bigSuccess, int members, int materials = 3, bool topLevel = false) {
        CardAttributes* master = snapshot(topLevel);
        show(CCScene::node());
        // The same fireworks every run: their places from the looks stream,
        // their sparks from rand().
        GameRandom::shared()->seed(7);
        std::srand(7);
        JSONNode data = JSONNode::array();
        for (int i = 0; i < members; ++i)
            data.push_back(JSONNode::object());
        std::vector<std::string> ids;
        for (int i = 0; i < materials; ++i)
            ids.push_back(std::to_string(1 + 24 * (i % 5)));
        CardUpgradeAnimation* layer = CardUpgradeAnimation::create(master, ids, bigSuccess, data);
        EXPECT_NE(layer, nullptr);
        if (!layer)
            return nullptr;
        layer->setDelegate(&finish);
        layer->show();
        return layer;
    }
    int fireworks(CCNode* layer) {
        int n = 0;
        for (CCObject* child : *layer->getChildren())
            n += dynamic_cast<ParticleFirework*>(child) != nullptr;
        return n;
    }
    CardUpgradeAnimation* onStage() { return findNodeOfType<CardUpgradeAnimation>(runningScene()); }
    RecordingFinish finish;
};

TEST_F(CardUpgradeAnimationGLTest, MaterialsStandWhereTheirCountPutsThem) {
    struct Case {
        int n, i;
        float x, y;
    } cases[] = {{1, 0, 320, 240}, {3, 2, 480, 240}, {5, 0, 320, 93}, {9, 8, 88, 160}, {10, 9, 544, 160}};
    for (const Case& c : cases) {
        const CCPoint at = CardUpgradeAnimation::materialPosition(c.n, c.i);
        EXPECT_EQ(at.x, c.x) << c.n << "/" << c.i;
        EXPECT_EQ(at.y, c.y) << c.n << "/" << c.i;
    }
    EXPECT_EQ(CardUpgradeAnimation::levelUpsOf(*JSONNode::parse("[1,2,3]")), 2);
    EXPECT_EQ(CardUpgradeAnimation::levelUpsOf(*JSONNode::parse(R"({"a":1})")), 0)
        << "an object counts its members";
    EXPECT_EQ(CardUpgradeAnimation::levelUpsOf(JSONNode()), -1);
}

// Without a skip: taps in the intro do nothing, two level-ups flash with
// their sound, the thunder, the result page; a tap closes it once.
TEST_F(CardUpgradeAnimationGLTest, TwoLevelUpsThenTheResultPageThatATapCloses) {
    CardUpgradeAnimation* layer = play(1, 3, 10);
    ASSERT_NE(layer, nullptr);
    advance(1.0);
    EXPECT_TRUE(expectFrame("cards/combine_anim_flyin"));
    tap(CCPoint(160, 240));
    EXPECT_EQ(layer->getStage(), CardUpgradeAnimation::kIntro) << "a tap in the intro does nothing";
    advance(CardUpgradeAnimation::kExpStageStart - 1.0 + 0.05);
    EXPECT_TRUE(expectFrame("cards/combine_anim_big_success"));
    advance(0.35);
    EXPECT_EQ(layer->getStage(), CardUpgradeAnimation::kExpBar);
    EXPECT_TRUE(expectFrame("cards/combine_anim_levelup"));
    advance(2 * CardUpgradeAnimation::kLevelUpSeconds + 0.8);
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), "effect 11.mp3"), 2);
    EXPECT_EQ(layer->getLevelUpsShown(), 3) << "two level-ups and the final fill";
    advance(0.7);
    ASSERT_TRUE(layer->isCloseEnabled());
    advance(1.0);
    EXPECT_TRUE(expectFrame("cards/combine_anim_result"));
    EXPECT_EQ(finish.closes, 0);
    tap(CCPoint(160, 240));
    tap(CCPoint(160, 240));
    advance(0.1);
    EXPECT_EQ(finish.closes, 1);
    EXPECT_EQ(onStage(), nullptr);
    EXPECT_EQ(sounds().back().rfind("music", 0), 0u) << "the music is back";
    advance(kFrameSeconds);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(getResourcePath("CardUpgrade.png").c_str()),
              nullptr)
        << "the animation's sheet goes with it";
}

// A tap in the EXP stage skips to the thunder at once: the fireworks stop
// coming, taps during the bolts do nothing, then one closes.
TEST_F(CardUpgradeAnimationGLTest, ATapInTheExpStageSkipsToTheThunder) {
    CardUpgradeAnimation* layer = play(0, 6);
    ASSERT_NE(layer, nullptr);
    advance(CardUpgradeAnimation::kExpStageStart + 1.0);
    ASSERT_EQ(layer->getStage(), CardUpgradeAnimation::kExpBar);
    tap(CCPoint(160, 240));
    EXPECT_EQ(layer->getStage(), CardUpgradeAnimation::kFinale);
    const int burning = fireworks(layer);
    tap(CCPoint(160, 240));
    EXPECT_FALSE(layer->isCloseEnabled()) << "the bolts still run";
    advance(2.0);
    EXPECT_LE(fireworks(layer), burning) << "no new firework after the skip";
    ASSERT_TRUE(layer->isCloseEnabled());
    EXPECT_EQ(finish.closes, 0);
    tap(CCPoint(160, 240));
    advance(0.1);
    EXPECT_EQ(finish.closes, 1);
}

TEST_F(CardUpgradeAnimationGLTest, AMasterAtItsTopLevelShowsAFullBar) {
    CardUpgradeAnimation* layer = play(0, 1, 1, /*topLevel=*/true);
    ASSERT_NE(layer, nullptr);
    advance(CardUpgradeAnimation::kExpStageStart + 0.45);   // the final fill done
    EXPECT_TRUE(expectFrame("cards/combine_anim_success")); // the words between the stars
    ASSERT_NE(layer->getExpBar(), nullptr);
    EXPECT_FLOAT_EQ(layer->getExpBar()->getPercentage(), 100);
    layer->close();
    advance(0.1);
}

TEST_F(CardUpgradeAnimationGLTest, FireworksArePlacedByTheLooksStream) {
    CardUpgradeAnimation* layer = play(0, 1);
    ASSERT_NE(layer, nullptr);
    advance(CardUpgradeAnimation::kExpStageStart - 0.2);
    GameRandom::shared()->seed(RandomStream::Looks, 77);
    GameRandomStream expected(77);
    const float x = static_cast<float>(expected.below(640));
    const float y = static_cast<float>(expected.below(485) + 308);
    advance(0.3);
    ParticleFirework* first = findNodeOfType<ParticleFirework>(layer);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPositionInPixels().x, x);
    EXPECT_EQ(first->getPositionInPixels().y, y);
    layer->close();
    advance(0.1);
}

} // namespace
