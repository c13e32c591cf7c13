// Card pictures: file names from "cardImage", level and number marks, glows
// on the manual clock, rarity stars, the card sprite's touches and the
// sprite-frame look-up.
#include "common/cards/CardPictures.h"

#include <GLES/gl.h>

#include <climits>
#include <string>
#include <vector>

#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/cards/RarityStars.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/support/CardFixtures.h"
#include "tests/common/widgets/WidgetTestKit.h"
#include "tests/support/LogCapture.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"

namespace {

using widgettest::WidgetGLTest;

// A card with cardImage, rarityNo, LEVEL and maxLevel as given.
CardAttributes* card(const std::string& image, int rarity, int level, int maxLevel, int index = 1) {
    // The image goes in as quoted text and the other values as bare numbers, so a test can pass an
    // image that is no number at all.
    return createCardAttributeDictionary(cardtest::parse(cardtest::cardText(
        index, 7, 1, 100, "",
        ",\"cardImage\":\"" + image + "\",\"rarityNo\":" + std::to_string(rarity) +
            ",\"LEVEL\":" + std::to_string(level) + ",\"maxLevel\":" + std::to_string(maxLevel))));
}

// The two names treat a value outside 1 to 246 differently. The thumbnail falls back to picture 1
// at both ends, so 247 gives "1_1.pvr". The large picture takes the nearest end, so 247 gives
// "246.pvr" and -5 gives "1.pvr".
TEST(CardPictureNamesTest, NamesComeFromTheIntegerValueAroundTheCap) {
    const struct {
        int image;
        const char* thumbnail;
        const char* large;
    } cases[] = {{7, "1_7.pvr", "7.pvr"},     {246, "1_246.pvr", "246.pvr"}, {247, "1_1.pvr", "246.pvr"},
                 {300, "1_1.pvr", "246.pvr"}, {0, "1_1.pvr", "1.pvr"},       {-5, "1_1.pvr", "1.pvr"}};
    for (const auto& c : cases) {
        EXPECT_EQ(cardThumbnailFileName(c.image), c.thumbnail) << c.image;
        EXPECT_EQ(cardLargePictureFileName(c.image), c.large) << c.image;
    }
}

class CardPicturesGLTest : public WidgetGLTest {
protected:
    // The names of a mark's parts, in order (picture files by their texture's key).
    static int partCount(CCNode* mark) { return mark ? int(mark->getChildrenCount()) : -1; }
};

TEST_F(CardPicturesGLTest, TextThatIsNoPlainNumberNeverReachesAFileName) {
    ASSERT_TRUE(startView(320, 480, 2.f));
    // Only the integer read from the text reaches the name: "7/../../x" yields its leading 7, and
    // the rest of the path is dropped. "../etc" starts with no digit and ends up at the fallback,
    // picture 1.
    EXPECT_EQ(cardThumbnailFileName(cardAttributeInt(card("7/../../x", 3, 5, 30), "cardImage")), "1_7.pvr");
    EXPECT_EQ(cardThumbnailFileName(cardAttributeInt(card("../etc", 3, 5, 30), "cardImage")), "1_1.pvr");
}

TEST_F(CardPicturesGLTest, LevelValueAndMarks) {
    ASSERT_TRUE(startView(320, 480, 2.f));
    // A card at its maximum level reports 213 in place of its level, and its mark is one picture
    // 84 wide. Otherwise the mark is a picture followed by the digits: 9 has two parts and is 60
    // wide, 10 has three and is 76 wide, so a further digit adds 16.
    const struct {
        int level, maxLevel;
        int value;
        int parts; // of the mark: picture and digits
        float width;
    } cases[] = {{20, 20, 213, 1, 84}, {9, 30, 9, 2, 60}, {10, 30, 10, 3, 76}, {99, 120, 99, 3, 76}};
    for (const auto& c : cases) {
        CardAttributes* attributes = card("7", 3, c.level, c.maxLevel);
        EXPECT_EQ(cardThumbnailLevel(attributes), c.value) << c.level;
        Cardsprite* thumbnail = createCardPicture(attributes, true);
        ASSERT_NE(thumbnail, nullptr);
        CCNode* mark = nullptr;
        // The mark is found by its z-order of 6. A change of that order in the card picture would
        // make this loop miss it, and would also empty the check for noLevel below of its meaning.
        for (CCObject* child : *thumbnail->getChildren())
            if (static_cast<CCNode*>(child)->getZOrder() == 6)
                mark = static_cast<CCNode*>(child);
        ASSERT_NE(mark, nullptr) << c.level;
        EXPECT_EQ(partCount(mark), c.parts) << c.level;
        EXPECT_FLOAT_EQ(mark->getContentSizeInPixels().width, c.width) << c.level;
        EXPECT_FLOAT_EQ(mark->getPositionInPixels().x, 55);
        EXPECT_FLOAT_EQ(mark->getPositionInPixels().y, 13);
    }
    // The second argument alone decides about the mark: this card has LEVEL 9, which gave a mark
    // in the loop above.
    Cardsprite* noLevel = createCardPicture(card("7", 3, 9, 30), false);
    for (CCObject* child : *noLevel->getChildren())
        EXPECT_NE(static_cast<CCNode*>(child)->getZOrder(), 6) << "no level mark without level";
}

TEST_F(CardPicturesGLTest, DigitMarksAndTheirRanges) {
    ASSERT_TRUE(startView(320, 480, 2.f));
    // The parts are one picture plus the digits. Zero still shows one digit, and 5000 has four
    // parts like 999, so a view number shows at most three digits.
    const struct {
        int number;
        int parts;
    } views[] = {{5, 2}, {45, 3}, {105, 4}, {0, 2}, {999, 4}, {5000, 4}};
    for (const auto& c : views)
        EXPECT_EQ(partCount(Cardmanager::createViewNumberMark(c.number)), c.parts) << c.number;
    // Out of range below means no mark at all, and callers must expect null. The two marks start
    // at different values: a view number of 0 is drawn, while a level of 0 is not.
    EXPECT_EQ(Cardmanager::createViewNumberMark(-1), nullptr);
    EXPECT_EQ(Cardmanager::createLevelMark(0), nullptr);
    EXPECT_EQ(partCount(Cardmanager::createLevelMark(150)), 3) << "clamped to 99";
    // 105 reads "1", "0", "5": the digits' textures are the files of those names.
    CCNode* mark = Cardmanager::createViewNumberMark(105);
    // Entry 0 is the picture that leads the mark, so the digits of 105 sit at entries 1 to 3.
    std::vector<CCTexture2D*> digits;
    for (CCObject* child : *mark->getChildren())
        digits.push_back(static_cast<CCSprite*>(child)->getTexture());
    // The checks compare texture pointers. This works because the texture cache hands out the same
    // texture for a file that is already loaded.
    auto digitTexture = [&](int d) {
        return CCSprite::spriteWithFile(
                   getResourcePath("cardview_status_num" + std::to_string(d) + ".png").c_str())
            ->getTexture();
    };
    EXPECT_EQ(digits[1], digitTexture(1));
    EXPECT_EQ(digits[2], digitTexture(0));
    EXPECT_EQ(digits[3], digitTexture(5));
}

TEST_F(CardPicturesGLTest, GlowsAppearAfterTheirRaritysDelayAndCycle) {
    ASSERT_TRUE(startView(320, 480, 2.f));
    EXPECT_EQ(Cardmanager::createRarityGlow(2), nullptr);
    CCSprite* four = Cardmanager::createRarityGlow(4);
    CCSprite* five = Cardmanager::createRarityGlow(5);
    CCSprite* seven = Cardmanager::createRarityGlow(7);
    ASSERT_TRUE(four && five && seven);
    EXPECT_EQ(four->getChildrenCount(), 0u) << "rarity 4 has no effect";
    ASSERT_EQ(five->getChildrenCount(), 1u);
    ASSERT_EQ(seven->getChildrenCount(), 1u);
    auto* highEffect = static_cast<CCSprite*>(seven->getChildren()->objectAtIndex(0));
    EXPECT_EQ(highEffect->getTag(), 7);
    CCNode* all = CCNode::node();
    // The glows join one parent and go on screen together, so their delays count from the same
    // moment.
    for (CCSprite* glow : {four, five, seven})
        all->addChild(glow);
    show(all);
    advance(5.9);
    EXPECT_EQ(four->getOpacity(), 0);
    advance(0.5);
    EXPECT_GT(four->getOpacity(), 0) << "rarity 4 glows from 6 s on";
    EXPECT_EQ(five->getOpacity(), 0) << "rarity 5 waits 8.5 s";
    // Written as a difference so that the clock stands at 14.0 s, half a second after rarity 7's
    // effect begins to turn.
    advance(14.0 - 6.4);
    EXPECT_NE(highEffect->getRotation(), 0) << "rarity 7's effect turns from 13.5 s on";
    EXPECT_EQ(four->getOpacity(), 0) << "dark between its blinks";
    advance(16.4 - 14.0); // rarity 4's cycle: it shows again 10 s after its first start
    EXPECT_GT(four->getOpacity(), 0);
}

// Six to a row: the first row left to right at the bottom, each row above it
// right to left; a count past three rows, however large, draws three and says
// so once.
TEST_F(CardPicturesGLTest, RarityStarsLieSixToARowUpToThreeRows) {
    ASSERT_TRUE(startView(320, 480, 2.f));
    const std::vector<float> rightward = {0, 48, 96, 144, 192, 240};
    const std::vector<float> leftward = {240, 192, 144, 96, 48, 0};
    // A star takes 48 across and 49 up. Seven stars fill one row and begin a second, so the size
    // is 6 * 48 = 288 by 2 * 49 = 98. With no stars the width is 0, but the height of one row
    // stays. INT_MAX is here because the cap has to come before any sum that rounds the count up
    // to full rows: adding 5 to it would overflow.
    const struct {
        int count;
        float width, height;
        std::vector<std::vector<float>> rows; // the stars' x, row by row from the bottom
        size_t warnings;
    } cases[] = {
        {0, 0, 49, {}, 0},
        {-2, 0, 49, {}, 0},
        {5, 240, 49, {{0, 48, 96, 144, 192}}, 0},
        {6, 288, 49, {rightward}, 0},
        {7, 288, 98, {rightward, {240}}, 0},
        {12, 288, 98, {rightward, leftward}, 0},
        {13, 288, 147, {rightward, leftward, {240}}, 0},
        {18, 288, 147, {rightward, leftward, leftward}, 0},
        {19, 288, 147, {rightward, leftward, leftward}, 1},
        {10000, 288, 147, {rightward, leftward, leftward}, 1},
        {INT_MAX, 288, 147, {rightward, leftward, leftward}, 1},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so one case's warning is not counted again in the next.
        LogCapture log;
        CCNode* stars = createRarityStars(c.count, 0);
        EXPECT_FLOAT_EQ(stars->getContentSizeInPixels().width, c.width) << c.count;
        EXPECT_FLOAT_EQ(stars->getContentSizeInPixels().height, c.height) << c.count;
        size_t star = 0;
        for (size_t row = 0; row < c.rows.size(); ++row)
            for (float x : c.rows[row]) {
                // Ends the test before objectAtIndex could be asked for a star past the last one.
                ASSERT_LT(star, stars->getChildrenCount()) << c.count;
                const CCPoint at =
                    static_cast<CCNode*>(stars->getChildren()->objectAtIndex(star++))->getPositionInPixels();
                EXPECT_FLOAT_EQ(at.x, x) << c.count << " star " << star;
                EXPECT_FLOAT_EQ(at.y, 49.f * row) << c.count << " star " << star;
            }
        // By now star has counted each expected position, so this catches extra stars: 19 must
        // leave 18 children, not 19.
        EXPECT_EQ(stars->getChildrenCount(), star) << c.count;
        EXPECT_EQ(log.count(CCLogLevel::Warning, "rarity"), c.warnings) << c.count;
    }
}

TEST_F(CardPicturesGLTest, TeamPicturesAndMissingCards) {
    ASSERT_TRUE(startView(320, 480, 2.f));
    // Slots 0 and 2 are filled and slot 1 is left empty, so the calls below meet a leader, a plain
    // member and a gap.
    Cardmanager::sharedCardmanager()->setCards(
        cardtest::parse("[" + cardtest::cardText(11, 7, 1, 100, ",\"teamIdx\":0") + "," +
                        cardtest::cardText(12, 120, 1, 100, ",\"teamIdx\":2") + "]"));
    CCNode* leader = Cardmanager::createTeamCardPicture(0);
    ASSERT_NE(leader, nullptr);
    // The leader's picture is scaled to a drawn width of 250, so the check multiplies size by
    // scale and does not depend on the size of the file.
    EXPECT_FLOAT_EQ(leader->getContentSizeInPixels().width * leader->getScale(), 250);
    Cardsprite* second = static_cast<Cardsprite*>(Cardmanager::createTeamCardPicture(2));
    ASSERT_NE(second, nullptr);
    // The child tagged 9527 is what tells a real card's picture from the empty card here. Both are
    // non-null, so a null check cannot separate them.
    EXPECT_NE(second->getChildByTag(9527), nullptr);
    Cardsprite* empty = static_cast<Cardsprite*>(Cardmanager::createTeamCardPicture(1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildByTag(9527), nullptr) << "the empty slot";
    // An empty slot gives the empty card, but slot 5 gives null; callers have to handle both
    // results.
    EXPECT_EQ(Cardmanager::createTeamCardPicture(5), nullptr);
    // The team holds its entries as text, and "-1" marks a slot without a card.
    Cardmanager::sharedCardmanager()->getTeam()->replaceObjectAtIndex(0, CCString::stringWithString("-1"));
    auto* noLeader = dynamic_cast<Cardsprite*>(Cardmanager::createTeamCardPicture(0));
    ASSERT_NE(noLeader, nullptr) << "an empty leader slot shows the empty card";
    EXPECT_EQ(noLeader->getChildByTag(9527), nullptr);
    // Run while the leader slot is empty, so the preload has to cope with an entry that names no
    // card.
    Cardmanager::preloadTeamImages();
    EXPECT_EQ(Cardmanager::createCatalogueCardPicture("9999")->getChildByTag(9527), nullptr);

    // The plain and the "-hd" file both have to go, or the other one could still supply the frame.
    // The cache is emptied as well, because a texture loaded earlier would be used without a look
    // at the disk.
    std::filesystem::remove(folders.bundle("public_card_shadow.png"));
    std::filesystem::remove(folders.bundle("public_card_shadow-hd.png"));
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    EXPECT_EQ(Cardmanager::createCardThumbnail("1_7.pvr", 3, 5), nullptr) << "no frame: no thumbnail";
}

TEST_F(CardPicturesGLTest, ThumbnailsAcrossRaritiesGolden) {
    ASSERT_TRUE(start(300, 76, 2.f, 0x141820FF));
    CCScene* scene = CCScene::node();
    // The rows also cover special cases: image 300 is over the cap and draws picture 1, and level
    // 40 of 40 shows the maximum mark. Cards 55 wide at steps of 58 put the last one at 7 + 4 * 58
    // = 239, ending at 294 within the 300 of the view.
    const struct {
        const char* image;
        int rarity, level, maxLevel;
    } cards[] = {{"7", 2, 1, 30}, {"7", 3, 9, 30}, {"1", 4, 25, 40}, {"120", 5, 40, 40}, {"300", 6, 99, 120}};
    float x = 7;
    for (const auto& c : cards) {
        Cardsprite* thumbnail = createCardPicture(card(c.image, c.rarity, c.level, c.maxLevel), true);
        ASSERT_NE(thumbnail, nullptr);
        thumbnail->setAnchorPoint(CCPoint(0, 0));
        thumbnail->setPosition(CCPoint(x, 12));
        scene->addChild(thumbnail);
        x += 58;
    }
    // The first frame puts the scene on screen so that the glows' delays begin to run; advancing
    // the clock before it would not move them.
    drawFrame(scene);
    advance(14.2); // every glow has started (rarity 6 after 11 s)
    EXPECT_TRUE(golden::matches(drawFrame(), "cards/thumbnails_rarities"));
}

TEST_F(CardPicturesGLTest, LargePictureGolden) {
    ASSERT_TRUE(start(140, 140, 2.f, 0x141820FF));
    Cardsprite* large = Cardmanager::createCardSprite(card("7", 6, 10, 30));
    ASSERT_NE(large, nullptr);
    // The middle of the 140 x 140 view.
    large->setPosition(CCPoint(70, 70));
    CCScene* scene = CCScene::node();
    scene->addChild(large);
    EXPECT_TRUE(golden::matches(drawFrame(scene), "cards/large_picture"));
}

// ---- the card sprite's touches ----

class Page : public CCObject {
public:
    void tapped(CCObject* sprite) { taps.push_back(sprite); }
    // Senders as plain pointers, kept for counting and for comparing with the sprite.
    std::vector<CCObject*> taps;
};

class CardspriteGLTest : public WidgetGLTest {
protected:
    // A 55 x 55 card (110 x 110 pixels) at GL (100, 200): view x 100-155, y 225-280.
    Cardsprite* runningCard(bool withSelector = true) {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a sprite.
        EXPECT_TRUE(startView(320, 480, 2.f));
        Cardsprite* sprite = Cardsprite::create(getResourcePath("public_card_shadow.png").c_str());
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setPosition(CCPoint(100, 200));
        // Without a selector the target is still set, so the test of the silent tap depends on the
        // missing selector alone.
        sprite->setTapHandler(&page, withSelector ? callfuncO_selector(Page::tapped) : nullptr);
        show(sprite);
        return sprite;
    }
    Page page;
};

TEST_F(CardspriteGLTest, TapCallsTheTargetAndPlaysItsSound) {
    Cardsprite* sprite = runningCard();
    // The limit is inclusive here: a release exactly 20 points away still taps and 21 does not.
    // CCButton differs, since a release 20 away calls nothing there. The sound follows the tap, so
    // a rejected release is silent.
    const struct {
        const char* name;
        float moveX;
        bool tap;
    } cases[] = {{"still", 0, true}, {"20 away", 20, true}, {"21 away", 21, false}};
    for (const auto& c : cases) {
        page.taps.clear();
        sound.effects.clear();
        touchDown(120, 250);
        if (c.moveX != 0)
            touchMove(120 + c.moveX, 250);
        touchUp(120 + c.moveX, 250);
        EXPECT_EQ(page.taps.size(), c.tap ? 1u : 0u) << c.name;
        EXPECT_EQ(sound.effects, c.tap ? std::vector<std::string>{"4.mp3"} : std::vector<std::string>{})
            << c.name;
    }
    EXPECT_EQ(page.taps.empty() ? nullptr : page.taps[0], nullptr);
    // The last row left the list empty, so one more tap supplies the sender to compare.
    touchDown(120, 250);
    touchUp(120, 250);
    ASSERT_EQ(page.taps.size(), 1u);
    EXPECT_EQ(page.taps[0], sprite);
}

TEST_F(CardspriteGLTest, AMoveOrACancelledTouchIsNoLongPressAndOnlyAShortReleaseTaps) {
    Cardsprite* sprite = runningCard();
    std::vector<std::string> opened;
    Cardsprite::setDetailViewOpener([&](CCString* index, CardAttributes*, CCObject*, bool) {
        opened.push_back(index ? index->str() : "card");
    });
    // A numeric index is enough for a long press to open the detail view, so an empty list below
    // means that no long press happened, not that there was nothing to open.
    sprite->setCardIndex(CCString::stringWithString("12"));
    const struct {
        const char* name;
        bool cancelled; // else moved a point, then lifted
        size_t taps;
    } cases[] = {{"moved", false, 1}, {"taken away", true, 0}};
    for (const auto& c : cases) {
        opened.clear();
        page.taps.clear();
        // The touch is held for 0.3 + 0.5 = 0.8 s, longer than the 0.7 s that opens the view in
        // the next test. The single point of movement is what stops the long press, yet it is well
        // inside the 20 points of a tap, so lifting still counts as one.
        touchDown(120, 250);
        advance(0.3);
        if (c.cancelled)
            touchCancel(120, 250);
        else
            touchMove(121, 250);
        advance(0.5);
        EXPECT_TRUE(opened.empty()) << c.name << ": no long press";
        if (!c.cancelled)
            touchUp(121, 250);
        EXPECT_EQ(page.taps.size(), c.taps) << c.name;
    }
}

TEST_F(CardspriteGLTest, LongPressReachesTheDetailHookAndItsReleaseIsNoTap) {
    Cardsprite* sprite = runningCard();
    touchDown(120, 250);
    // Holding still for 0.7 s sets the flag even with no opener. The release then uses up the
    // flag: it clears it and gives neither tap nor sound.
    advance(0.7);
    EXPECT_TRUE(sprite->getIsLongPressed()) << "no hook yet: nothing opens";
    touchUp(120, 250);
    EXPECT_TRUE(page.taps.empty());
    EXPECT_TRUE(sound.effects.empty());
    EXPECT_FALSE(sprite->getIsLongPressed());

    struct Opened {
        std::string index;
        CardAttributes* card;
        CCObject* page;
        bool showExp;
    };
    std::vector<Opened> opened;
    Cardsprite::setDetailViewOpener(
        [&](CCString* index, CardAttributes* card, CCObject* target, bool showExp) {
            opened.push_back({index ? index->str() : "", card, target, showExp});
        });
    // An index made of digits opens by index. If it is no number or is null, the card's own values
    // are used, provided the sprite was told to take its detail from the card; otherwise nothing
    // opens. "12a" must not pass as 12, so the whole text has to be digits.
    const struct {
        const char* index;
        bool fromCard;
        const char* opensBy;                                       // "index", "card" or "" (nothing)
    } cases[] = {{"12", false, "index"}, {"1234", false, "index"}, // every index the store can hold
                 {"玩家", true, "card"}, {"玩家", false, ""},      // a nickname names no card
                 {"12a", false, ""},     {"", false, ""},          {nullptr, true, "card"}};
    CardAttributes* attributes = card("7", 3, 5, 30);
    // The sprite holds a card in each case, so the rows that open nothing show that having values
    // is not enough without setIsDetailFromCard.
    sprite->setCardAttributes(attributes);
    for (const auto& c : cases) {
        opened.clear();
        sprite->setCardIndex(c.index ? CCString::stringWithString(c.index) : nullptr);
        sprite->setIsDetailFromCard(c.fromCard);
        touchDown(120, 250);
        advance(0.7);
        touchUp(120, 250);
        const std::string by = c.opensBy;
        ASSERT_EQ(opened.size(), by.empty() ? 0u : 1u) << (c.index ? c.index : "null");
        if (by == "index") {
            EXPECT_EQ(opened[0].index, c.index);
        }
        if (by == "card") {
            EXPECT_EQ(opened[0].card, attributes);
        }
        if (!by.empty()) {
            EXPECT_EQ(opened[0].page, &page);
            EXPECT_TRUE(opened[0].showExp) << "by index or by its values: with the experience bar";
        }
    }
    // Covers each release in the loop, including those where the long press opened nothing: a held
    // touch does not fall back to a tap.
    EXPECT_TRUE(page.taps.empty());
}

TEST_F(CardspriteGLTest, NoSoundWithoutASelectorAndOpaqueJpegs) {
    runningCard(false);
    tap(120, 250);
    EXPECT_TRUE(sound.effects.empty());
    EXPECT_TRUE(page.taps.empty());
    tap(20, 20); // outside: not claimed
    // A ".jpg" anywhere in the name draws opaque; other names keep the sprite's blend.
    sheetfiles::Picture(8, 8, {10, 20, 30, 255}).writePNG(folders.bundle("x.jpg.png"));
    Cardsprite* jpg = Cardsprite::create(getResourcePath("x.jpg.png").c_str());
    ASSERT_NE(jpg, nullptr);
    // GL_ONE with GL_ZERO writes the source over what is there, with no blending.
    EXPECT_EQ(jpg->getBlendFunc().src, unsigned(GL_ONE));
    EXPECT_EQ(jpg->getBlendFunc().dst, unsigned(GL_ZERO));
    // The match is case-sensitive: ".JPG" does not turn the blend off.
    sheetfiles::Picture(8, 8, {10, 20, 30, 255}).writePNG(folders.bundle("x.JPG.png"));
    EXPECT_NE(Cardsprite::create(getResourcePath("x.JPG.png").c_str())->getBlendFunc().dst,
              unsigned(GL_ZERO));
    EXPECT_EQ(Cardsprite::create(getResourcePath("nowhere.png").c_str()), nullptr);
}

TEST_F(CardspriteGLTest, OverviewHooksBuildOnceAndShowOnEveryTap) {
    int built = 0;
    std::vector<CCObject*> shown;
    runningCard();
    Cardsprite* sprite =
        static_cast<Cardsprite*>(director->getRunningScene()->getChildren()->objectAtIndex(0));
    // Without hooks this call builds nothing and leaves the tap handler in place, so the sprite
    // still works as a plain button.
    sprite->setOverviewOnTap(&page, cardtest::parse(cardtest::cardText(1, 7, 1, 100)), nullptr, "OK");
    EXPECT_EQ(sprite->getOverview(), nullptr) << "no overview in this build";
    tap(120, 250);
    EXPECT_EQ(page.taps.size(), 1u) << "the tap handler stays as it was";

    // The hooks are set on the class, not on this sprite. The first builds an overview and the
    // second shows it; both deal in CCObject, so a string will do as the overview here.
    Cardsprite::setOverviewHooks(
        [&](CCObject*, const JSONNode&, CCCallFunc0*, const std::string&) -> CCObject* {
            ++built;
            return CCString::stringWithString("overview");
        },
        [&](CCObject* overview) { shown.push_back(overview); });
    sprite->setOverviewOnTap(nullptr, cardtest::parse(cardtest::cardText(1, 7, 1, 100)), nullptr, "OK");
    EXPECT_EQ(built, 0) << "no page: nothing built";
    // Two taps have to share one overview: the builder runs once, and the shower gets the object
    // that getOverview returns.
    sprite->setOverviewOnTap(&page, cardtest::parse(cardtest::cardText(1, 7, 1, 100)), nullptr, "OK");
    tap(120, 250);
    tap(120, 250);
    EXPECT_EQ(built, 1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], sprite->getOverview());
}

// ---- sprite frames by sheet ----

TEST_F(CardPicturesGLTest, SpriteFramesLoadTheirSheetOnlyWhenMissing) {
    ASSERT_TRUE(startView(320, 480, 2.f));
    using namespace sheetfiles;
    // Builds a sheet with a single 8 x 8 frame at the given x. That x later tells which sheet a
    // frame was read from.
    auto sheetWith = [](const std::string& frame, int x) {
        return sheet({{frame, dict({{"frame", str("{{" + std::to_string(x) + ",0},{8,8}}")},
                                    {"offset", str("{0,0}")},
                                    {"rotated", boolean(false)},
                                    {"sourceSize", str("{8,8}")}})}},
                     2);
    };
    Picture(32, 8, {255, 255, 255, 255}).writePNG(folders.bundle("a.png"));
    testfiles::writeFile(folders.bundle("a.plist"), sheetWith("shared.png", 0));
    Picture(32, 8, {255, 255, 255, 255}).writePNG(folders.bundle("b.png"));
    testfiles::writeFile(folders.bundle("b.plist"), sheetWith("shared.png", 16));
    CCSpriteFrame* first = getSpriteFrameWithPlist("shared.png", "a.plist");
    ASSERT_NE(first, nullptr);
    // The frame is looked up by its name before any sheet is read, so b.plist has no effect
    // although its "shared.png" lies at x 16. Frame names must therefore be unique across sheets.
    EXPECT_EQ(getSpriteFrameWithPlist("shared.png", "b.plist"), first)
        << "cached from another sheet: b not read";
    // A sheet that lacks the frame and a sheet that does not exist both give null.
    EXPECT_EQ(getSpriteFrameWithPlist("absent.png", "a.plist"), nullptr);
    EXPECT_EQ(getSpriteFrameWithPlist("absent.png", "nowhere.plist"), nullptr);

    // A downloaded sheet wins over the bundle's.
    testfiles::writeFile(folders.bundle("c.plist"), sheetWith("fresh.png", 0));
    // The frame needs a new name here, since "shared.png" would come from the cache with no sheet
    // read. The two versions differ in x, 0 in the bundle and 24 in the download, and 24 + 8 = 32
    // just fits the picture's width.
    Picture(32, 8, {255, 255, 255, 255}).writePNG(folders.bundle("c.png"));
    testfiles::writeFile(getDownloadPath("c.plist"), sheetWith("fresh.png", 24));
    Picture(32, 8, {255, 255, 255, 255}).writePNG(getDownloadPath("c.png"));
    CCSpriteFrame* fresh = getSpriteFrameWithPlist("fresh.png", "c.plist");
    ASSERT_NE(fresh, nullptr);
    EXPECT_FLOAT_EQ(fresh->getRectInPixels().origin.x, 24);
}

} // namespace
