/*
 * Plays the combining of material cards into a master card as one layer of timed actions.
 * buildIntro starts the opening, whose parts run on their own delays, and queues showExpStage,
 * which calls itself once per level gained; popTwinkle, showThunder and showResult then follow by
 * callback. m_stage and m_closeEnabled decide whether a touch skips to the finale, closes the
 * layer or is merely swallowed. m_oldMaster keeps the figures from before the combination, while
 * newMaster looks up the present ones.
 */
#include "cards/CardUpgradeAnimation.h"
#include "cards/AnimationPictures.h"
#include "cards/AnimationSteps.h"

#include <GLES/gl.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "cards/Cardupgrade.h"
#include "common/Cardmanager.h"
#include "common/GameRandom.h"
#include "common/ShownFigures.h"
#include "common/SoundManager.h"
#include "common/cards/CardPictures.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/Navigator.h"
#include "common/popups/DAlert.h"
#include "common/scene/LeftArtRelease.h"
#include "common/widgets/ParticleFirework.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/actions/CCAnimate.h"
#include "engine/actions/CCProgressTo.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "game/tutorial/Novice.h"
#include "net/json/ReplyList.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "services/PlatformServices.h"

namespace {

using namespace cardanim;

// The first two tags address children inside a card picture, so they must match the tags those
// pictures are built with; buildMaterial removes the first child and copies the texture of the
// second.
constexpr int kGlowTag = 350;
constexpr int kPictureTag = 9527;
constexpr int kMasterCardTag = 213;
constexpr unsigned int kOnlyMissionsTab = 61;

// Material i of n at kPlaces[n - 1][i] on the left half.
const float kPlaces[10][10][2] = {
    {{320, 240}},
    {{239, 240}, {394, 240}},
    {{160, 240}, {320, 240}, {480, 240}},
    {{239, 240}, {394, 240}, {88, 160}, {544, 160}},
    {{320, 93}, {320, 240}, {320, 390}, {88, 240}, {544, 240}},
    {{239, 240}, {394, 240}, {88, 160}, {88, 310}, {544, 160}, {544, 310}},
    {{160, 93}, {320, 93}, {480, 93}, {160, 240}, {320, 240}, {480, 240}, {320, 390}},
    {{240, 93}, {394, 93}, {240, 240}, {394, 240}, {240, 390}, {384, 390}, {88, 310}, {544, 310}},
    {{240, 93}, {394, 93}, {240, 240}, {394, 240}, {240, 390}, {384, 390}, {88, 310}, {544, 310}, {88, 160}},
    {{240, 93},
     {394, 93},
     {240, 240},
     {394, 240},
     {240, 390},
     {384, 390},
     {88, 310},
     {544, 310},
     {88, 160},
     {544, 160}},
};

// Move actions take points; the layer's numbers are design units.
CCFiniteTimeAction* moveBy(float seconds, float dx, float dy) {
    // At content scale 2 a shift of 640 units becomes 320 points.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    return CCMoveBy::actionWithDuration(seconds, CCPoint(dx / scale, dy / scale));
}
CCSprite* fileSprite(const char* name) {
    return cardanim::fileSprite(name, "combine animation");
}
CCSize sizeOf(CCNode* node) {
    return node ? node->getContentSizeInPixels() : CCSize();
}

// A missing attribute and text that is no number both count as 0.
double number(CardAttributes* card, const char* key) {
    CCString* value = cardAttribute(card, key);
    return value ? std::atof(value->getCString()) : 0.0;
}
float barPercent(CardAttributes* card) {
    return Cardupgrade::expPercent(number(card, "card_exp"), number(card, "STARTEXP"),
                                   number(card, "NEXTEXP"));
}

} // namespace

CCPoint CardUpgradeAnimation::materialPosition(int n, int i) {
    // The check keeps the table access in range and answers anything else with the centre of the
    // left half. Within range, n = 3 and i = 2 read kPlaces[2][2], which is (480, 240). Shorter
    // rows are padded with zeros, but i < n keeps those from being read.
    if (n < 1 || n > 10 || i < 0 || i >= n)
        return CCPoint(320, 240);
    return CCPoint(kPlaces[n - 1][i][0], kPlaces[n - 1][i][1]);
}

int CardUpgradeAnimation::levelUpsOf(const JSONNode& cardData) {
    if (!cardData.isArray() && !cardData.isObject())
        return -1;
    // The list holds one record more than there are level-ups, which is why the limit passed is
    // kMostLevelUps + 1: three records mean two levels gained. An empty list gives -1, like data
    // that is no list; showExpStage treats 0 and -1 alike and goes straight to the last bar
    // movement.
    return static_cast<int>(
               ReplyList(cardData, "bags/cardNormalCombine cardData", kMostLevelUps + 1).size()) -
           1;
}

CardUpgradeAnimation::~CardUpgradeAnimation() {
    CC_SAFE_RELEASE(m_oldMaster);
}

void CardUpgradeAnimation::setOldMaster(CardAttributes* snapshot) {
    // Retained first, so that passing the snapshot already held does not free it.
    CC_SAFE_RETAIN(snapshot);
    CC_SAFE_RELEASE(m_oldMaster);
    m_oldMaster = snapshot;
}

CardUpgradeAnimation* CardUpgradeAnimation::create(CardAttributes* oldMaster,
                                                   const std::vector<std::string>& materialIds,
                                                   int bigSuccess, const JSONNode& cardData) {
    auto* layer = new CardUpgradeAnimation();
    if (!layer->initWithColor(ccc4(0, 0, 0, 255))) {
        delete layer;
        return nullptr;
    }
    layer->setContentSizeInPixels(CCSize(640, 960));
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // Children are placed in a 640 by 960 pixel space. Off the iPad the layer is 320 points wide
    // either way: at content scale 2 it has 320 points times 1, at scale 1 it has 640 times 0.5.
    // On the iPad it is 640 points wide at both scales.
    layer->setScale(isPad() ? scale : scale * 0.5f);
    layer->m_bigSuccess = bigSuccess;
    // The snapshot and m_bigSuccess must be set before buildIntro, because buildMaster draws the
    // master card and picks the banner from them.
    layer->setOldMaster(oldMaster);
    layer->setCardData(cardData);
    layer->buildIntro(materialIds);
    layer->autorelease();
    return layer;
}

CardAttributes* CardUpgradeAnimation::newMaster() {
    CardAttributes* card = findCardByIndex(cardAttribute(m_oldMaster, "card_index"));
    // If the player's cards no longer contain that index, the snapshot stands in, and the result
    // panel shows equal figures on both sides of its arrows.
    return card ? card : m_oldMaster;
}

// ---- the intro ----

CCSprite* CardUpgradeAnimation::strip(bool flipped) {
    // Cuts a band 640 by 485 out of the full background, starting 167 from its top. The texture
    // rectangle is in points, hence the divisions.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCSprite* sprite = nullptr;
    if (CCTexture2D* texture =
            CCTextureCache::sharedTextureCache()->addImage(getResourcePath("carddetail_fullBG.jpg").c_str()))
        sprite = CCSprite::spriteWithSpriteFrame(
            CCSpriteFrame::frameWithTexture(texture, CCRect(0, 167 / scale, 640 / scale, 485 / scale)));
    // An empty sprite of the same size replaces a missing background. buildIntro uses the result
    // without a null test, and buildMaster centres the circle by its size.
    if (!sprite) {
        CCLOGERROR("combine animation: no background carddetail_fullBG.jpg");
        sprite = new CCSprite();
        sprite->init();
        sprite->autorelease();
        sprite->setContentSizeInPixels(CCSize(640, 485));
    }
    sprite->setFlipX(flipped);
    sprite->setAnchorPoint(CCPoint(0, 0));
    return sprite;
}

void CardUpgradeAnimation::buildStreaks() {
    // Two bands of two sprites each scroll 640 units per 0.5 s for ever.
    for (int band = 0; band < 2; ++band) {
        const float d = band == 0 ? 640 : -640;
        for (int k = 0; k < 2; ++k) {
            CCSprite* streak = fileSprite("composite_streamer.jpg");
            // All four streaks use the same picture, so one failure ends the whole effect.
            if (!streak)
                return;
            if (band == 0) {
                streak->setAnchorPoint(CCPoint(1, 0.55f));
                streak->setPositionInPixels(CCPoint(k == 0 ? 640 : 0, 960));
            } else {
                streak->setAnchorPoint(CCPoint(0, 0));
                streak->setPositionInPixels(CCPoint(k == 0 ? 0 : 640, 0));
            }
            addChild(streak, 0);
            // Each cycle moves by d, -2d and d, so it ends where it began. In band 0 the first
            // sprite runs from 640 to 1280, jumps back to 0 while faded out, and runs to 640
            // again; the second goes from 0 to 1280 before its jump. Both orders take 1.06 s,
            // which keeps the pair in step; a changed duration in one has to be made up in the
            // other.
            CCFiniteTimeAction* body =
                k == 0
                    ? seq({moveBy(0.5f, d, 0), CCFadeOut::actionWithDuration(0.01f), moveBy(0.01f, -2 * d, 0),
                           CCFadeIn::actionWithDuration(0.01f), moveBy(0.5f, d, 0), delay(0.03f)})
                    : seq({moveBy(0.5f, d, 0), delay(0.03f), moveBy(0.5f, d, 0),
                           CCFadeOut::actionWithDuration(0.01f), moveBy(0.01f, -2 * d, 0),
                           CCFadeIn::actionWithDuration(0.01f)});
            streak->runAction(forever(body));
        }
    }
}

void CardUpgradeAnimation::buildIntro(const std::vector<std::string>& all) {
    buildStreaks();
    std::vector<std::string> materials = all;
    // kPlaces has rows for at most ten materials. Without the cut, materialPosition would put
    // every card of a longer list on the centre.
    if (materials.size() > 10) {
        CCLOGERROR("combine animation: %zu materials; the first ten are shown", materials.size());
        materials.resize(10);
    }

    // Both halves side by side: the materials on the left, the master on the right.
    auto* container = new CCNode();
    container->autorelease();
    container->setContentSizeInPixels(CCSize(1280, 960));
    container->setPositionInPixels(CCPoint(0, 0));
    addChild(container, 0, kContainerTag);
    m_materialsBackground = strip(true);
    m_materialsBackground->setPositionInPixels(CCPoint(0, 308));
    container->addChild(m_materialsBackground, 0);
    // The right half is laid twice at the same place. m_shaker is the visible picture that
    // buildMaster shakes; m_masterBackground above it is transparent and carries the circle and
    // the card, which therefore stay still during the shake.
    m_shaker = strip(false);
    m_shaker->setPositionInPixels(CCPoint(640, 308));
    container->addChild(m_shaker, 0);
    m_masterBackground = strip(false);
    m_masterBackground->setPositionInPixels(CCPoint(640, 308));
    m_masterBackground->setOpacity(0);
    container->addChild(m_masterBackground, 1);
    CCSprite* cover = strip(false);
    cover->setPositionInPixels(CCPoint(0, 308));
    cover->setOpacity(0);
    addChild(cover, 4, kStripTag);

    m_frameTop = sheetSprite("synthesis_up.png");
    if (m_frameTop) {
        m_frameTop->setAnchorPoint(CCPoint(0, 0));
        m_frameTop->setPositionInPixels(CCPoint(0, 750));
        addChild(m_frameTop, 3);
        // The lower frame hangs on the upper one, so showResult removes both at once. Its top edge
        // lies at 750 - 412 = 338 in the layer.
        if (CCSprite* under = sheetSprite("synthesis_under.png")) {
            under->setAnchorPoint(CCPoint(0, 1));
            under->setPositionInPixels(CCPoint(0, -412));
            m_frameTop->addChild(under);
        }
    }
    m_meteor = sheetSprite("composite_meteorite.png");
    if (m_meteor) {
        m_meteor->setScale(0.8f);
        m_meteor->setAnchorPoint(CCPoint(0.5f, 0));
        // The bottom edge starts on the layer's top edge, so the meteor is out of sight until
        // buildMaster's fall begins.
        m_meteor->setPositionInPixels(CCPoint(320, 960));
        addChild(m_meteor, 5);
    }
    const int n = static_cast<int>(materials.size());
    for (int i = 0; i < n; ++i)
        buildMaterial(materials[static_cast<size_t>(i)], materialPosition(n, i));
    buildMaster();
    // The intro's parts do not call one another: each waits its own delay from this common start.
    // Lengthening one means checking the delays after it and kExpStageStart, which alone decides
    // when the EXP stage takes over.
    runAction(seq({delay(kExpStageStart), CCCallFunc::actionWithTarget(
                                              this, callfunc_selector(CardUpgradeAnimation::showExpStage))}));
}

void CardUpgradeAnimation::buildMaterial(const std::string& cardId, const CCPoint& at) {
    Cardsprite* picture =
        createCardPicture(Cardmanager::sharedCardmanager()->getCatalogueCard(cardId), false);
    // A card that cannot be drawn leaves its place empty, without swirl, light or beam.
    if (!picture)
        return;
    picture->removeChildByTag(kGlowTag, true);
    picture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    picture->setPositionInPixels(at);
    m_materialsBackground->addChild(picture, 4);
    if (auto* image = dynamic_cast<CCSprite*>(picture->getChildByTag(kPictureTag)))
        if (CCSprite* glow = CCSprite::spriteWithTexture(image->getTexture())) {
            // The glow is a second copy of the picture blended over it, and gives one flash: in
            // from 0.1 s to 0.35 s, out by 0.6 s, just when fadeMaterial starts.
            glow->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_DST_ALPHA});
            glow->setAnchorPoint(CCPoint(0, 0));
            glow->setPosition(CCPoint(0, 0));
            glow->setOpacity(0);
            image->addChild(glow);
            glow->runAction(seq(
                {delay(0.1f), CCFadeIn::actionWithDuration(0.25f), CCFadeOut::actionWithDuration(0.25f)}));
        }
    // The layer runs this sequence, not the picture, so removing the picture does not cut off the
    // action that is removing it. The fade starts at 0.6 s and the removal follows at 1.4 s.
    runAction(seq(
        {delay(0.6f),
         CCCallFuncO::actionWithTarget(this, callfuncO_selector(CardUpgradeAnimation::fadeMaterial), picture),
         delay(0.8f),
         CCCallFuncO::actionWithTarget(this, callfuncO_selector(CardUpgradeAnimation::removeMaterial),
                                       picture)}));

    const float width = sizeOf(picture).width;
    if (CCSprite* swirl = sheetSprite("synthesis_light_Swirl.png")) {
        // Dividing by the sprite's own width turns wanted widths into scales, and the minimum of 1
        // prevents division by zero. A swirl 200 wide on a card 100 wide starts at 0.5 and shrinks
        // to 0.08, which is 16 units. It fades in while the card fades out, then makes 50 turns in
        // half a second and is gone at about 1.9 s, when the light below flashes.
        const float own = std::max(1.f, sizeOf(swirl).width);
        swirl->setPositionInPixels(at);
        swirl->setScale(width / own);
        swirl->setOpacity(0);
        m_materialsBackground->addChild(swirl, 5);
        swirl->runAction(seq({delay(0.6f), CCFadeIn::actionWithDuration(0.8f),
                              together(CCRotateBy::actionWithDuration(0.5f, -18000),
                                       CCScaleTo::actionWithDuration(0.5f, 16 / own)),
                              CCFadeOut::actionWithDuration(0.01f)}));
    }
    if (CCSprite* light = sheetSprite("composite_shootlight1.png")) {
        light->setPositionInPixels(at);
        light->setOpacity(0);
        m_materialsBackground->addChild(light, 6);
        light->runAction(
            seq({delay(1.9f), CCFadeIn::actionWithDuration(0.1f), CCFadeOut::actionWithDuration(0.01f)}));
    }
    if (CCSprite* beam = sheetSprite("composite_shootlight2.png")) {
        beam->setAnchorPoint(CCPoint(0.5f, 0));
        beam->setPositionInPixels(CCPoint(at.x, at.y + 5));
        beam->setOpacity(0);
        m_materialsBackground->addChild(beam, 7);
        // The beam rises from 2.01 s to 2.31 s, the moment buildMaster starts to slide the
        // container to the master's half.
        beam->runAction(seq({delay(2.0f), CCFadeIn::actionWithDuration(0.01f), moveBy(0.3f, 0, 200)}));
    }
}

// Adds the master's half and the timed effects around it, all counted from the same start. The
// container slides from 2.31 s to 2.81 s, then the circle brightens; the meteor falls from 3.4 s
// to 3.65 s, the flashes strike at 3.7 s and 3.8 s, the twinkle grows and shrinks from 4.0 s to
// 5.0 s, the shake starts at 5.0 s and the banner lands between 5.5 s and 6.0 s.
void CardUpgradeAnimation::buildMaster() {
    const CCSize half = sizeOf(m_masterBackground);
    if (CCSprite* circle = fileSprite("Magic.png")) {
        circle->setPositionInPixels(CCPoint(half.width / 2, half.height / 2));
        circle->setOpacity(80);
        m_masterBackground->addChild(circle, 1);
        circle->runAction(seq({delay(2.81f), CCFadeTo::actionWithDuration(0.15f, 255),
                               CCFadeTo::actionWithDuration(0.15f, 80)}));
    }
    Cardsprite* card = Cardmanager::createCardSprite(m_oldMaster);
    float cardHeight = 0;
    // Without a card sprite the strike flashes are left out and cardHeight stays 0; the slide,
    // meteor, shake and banner still run.
    if (card) {
        card->setAnchorPoint(CCPoint(0.5f, 0.5f));
        card->setPositionInPixels(CCPoint(320, 272));
        m_masterBackground->addChild(card, 2, kMasterCardTag);
        const CCSize size = sizeOf(card);
        cardHeight = size.height;
        // The strike: two flashes at the card's foot.
        if (CCSprite* flash = sheetSprite("synthesis_light_flash.png")) {
            flash->setAnchorPoint(CCPoint(0.5f, 0));
            flash->setPositionInPixels(CCPoint(size.width / 2, 0));
            flash->setOpacity(0);
            card->addChild(flash, 2);
            if (CCSprite* twin = sheetSprite("synthesis_light_flash.png")) {
                // The mirrored twin is a child of the flash and centred on its width. It needs its
                // own fades with the same times, because a cocos2d sprite does not pass its
                // opacity on to children.
                twin->setFlipX(true);
                twin->setAnchorPoint(CCPoint(0.5f, 0));
                twin->setPositionInPixels(CCPoint(sizeOf(flash).width / 2, 0));
                twin->setOpacity(0);
                flash->addChild(twin);
                twin->runAction(seq({delay(3.7f), CCFadeIn::actionWithDuration(0.01f), delay(0.1f),
                                     CCFadeOut::actionWithDuration(0.01f)}));
            }
            flash->runAction(seq({delay(3.7f), CCFadeIn::actionWithDuration(0.01f), delay(0.1f),
                                  CCFadeOut::actionWithDuration(0.01f)}));
        }
        if (CCSprite* flash = sheetSprite("composite_flash.png")) {
            flash->setAnchorPoint(CCPoint(0.5f, 0));
            flash->setPositionInPixels(CCPoint(size.width / 2 + 20, 0));
            flash->setOpacity(0);
            card->addChild(flash, 3);
            flash->runAction(
                seq({delay(3.8f), CCFadeIn::actionWithDuration(0.1f), CCFadeOut::actionWithDuration(0.3f)}));
        }
    }
    // Moving the container by -640 brings its right half onto the layer and takes the materials
    // out on the left.
    if (CCNode* container = getChildByTag(kContainerTag))
        container->runAction(seq({delay(2.31f), moveBy(0.5f, -640, 0)}));
    // The fall depends on the card's height. For a card 400 high it is 572 - 200 = 372, so the
    // meteor's lower edge goes from 960 to 588, close to the card's centre at 308 + 272 = 580.
    if (m_meteor)
        m_meteor->runAction(seq({delay(3.4f), moveBy(0.25f, 0, -(272 + 300 - cardHeight / 2)),
                                 CCFadeOut::actionWithDuration(0.2f)}));
    m_twinkle = fileSprite("synthesis_light_twinkle.png");
    if (m_twinkle) {
        m_twinkle->setPositionInPixels(CCPoint(320, 610));
        // Scaled to 0 the sprite is invisible but stays in the layer, and popTwinkle uses it again
        // after the EXP bar.
        m_twinkle->setScale(0);
        addChild(m_twinkle, 713);
        m_twinkle->runAction(seq(
            {delay(4.0f), CCScaleTo::actionWithDuration(0.5f, 6), CCScaleTo::actionWithDuration(0.5f, 0)}));
    }
    if (m_shaker) {
        // Neighbouring steps cancel each other, such as (-6, 6) and (6, -6), so after ten steps of
        // 0.1 s the strip is back at its place. New steps should keep the sum at zero.
        const float shakes[10][2] = {{-6, 6}, {6, -6}, {-6, 0}, {6, 0},  {-6, 6},
                                     {6, -6}, {-6, 0}, {6, 0},  {-6, 6}, {6, -6}};
        CCFiniteTimeAction* shake = seq({delay(5.0f), CCFadeTo::actionWithDuration(0.01f, 255)});
        for (const auto& step : shakes)
            shake = CCSequence::actionOneTwo(shake, moveBy(0.1f, step[0], step[1]));
        m_shaker->runAction(shake);
    }
    if (CCSprite* banner =
            sheetSprite(m_bigSuccess == 1 ? "composite_bigsuccess.png" : "composite_success.png")) {
        banner->setPositionInPixels(CCPoint(320, 700));
        banner->setOpacity(0);
        banner->setScale(6);
        addChild(banner, 213, kBannerTag);
        banner->runAction(seq({delay(5.5f), together(CCScaleTo::actionWithDuration(0.5f, 1),
                                                     CCFadeIn::actionWithDuration(0.5f))}));
    }
}

// The 0.8 s equals the wait before removeMaterial in buildMaterial's sequence; a longer fade would
// be cut off.
void CardUpgradeAnimation::fadeMaterial(CCObject* picture) {
    fadeOutParts(picture, 0.8f);
}

void CardUpgradeAnimation::removeMaterial(CCObject* object) {
    if (auto* picture = dynamic_cast<CCNode*>(object))
        picture->removeFromParentAndCleanup(true);
}

// ---- the EXP bar ----

void CardUpgradeAnimation::showExpStage() {
    // Entered once from the intro and again after each level shown. With two levels gained, the
    // calls with m_levelUpsShown at 0 and 1 fill the bar and play the flash; the third finds 2 and
    // moves on to popTwinkle. Setting the stage is also what lets a touch skip ahead.
    m_stage = kExpBar;
    // m_levelUpSprite marks whether the stage has been built, so repeated calls do not add a
    // second bar or a second firework loop.
    if (!m_levelUpSprite) {
        // The loop runs on the layer itself, so the stopAllActions in ccTouchBegan ends it.
        runAction(forever(
            seq({CCCallFunc::actionWithTarget(this, callfunc_selector(CardUpgradeAnimation::spawnFirework)),
                 delay(0.9f)})));
        m_levelUpSprite = sheetSprite("composite_levelup3.png");
        // The sprite must exist even without its picture: the steps below run on it and carry the
        // callbacks to the next stage, and a null would also make the next call build everything
        // again.
        if (!m_levelUpSprite) {
            m_levelUpSprite = new CCSprite();
            m_levelUpSprite->init();
            m_levelUpSprite->autorelease();
        }
        m_levelUpSprite->setAnchorPoint(CCPoint(0.5f, 0));
        m_levelUpSprite->setPositionInPixels(CCPoint(320, 360));
        m_levelUpSprite->setOpacity(0);
        addChild(m_levelUpSprite, 512);
        m_expBackground = sheetSprite("composite_expbg.png");
        if (m_expBackground) {
            m_expBackground->setAnchorPoint(CCPoint(0.5f, 1));
            m_expBackground->setPositionInPixels(CCPoint(320, 370));
            addChild(m_expBackground, 512);
            if (CCSpriteFrame* frame = getSpriteFrameWithPlist("composite_expbar.png", kAnimationSheet))
                m_expBar = CCProgressTimer::progressWithSpriteFrame(frame);
            // The bar is optional. Every later use tests it, and the stage keeps its pace without
            // it, since the timing hangs on m_levelUpSprite.
            if (m_expBar) {
                m_expBar->setType(kCCProgressTimerTypeHorizontalBarLR);
                const CCSize outer = sizeOf(m_expBackground);
                const CCSize inner = sizeOf(m_expBar);
                m_expBar->setAnchorPoint(CCPoint(0, 0));
                // Half of the difference in size centres the bar on its background: 400 over 380
                // leaves 10 on either side.
                m_expBar->setPositionInPixels(
                    CCPoint((outer.width - inner.width) / 2, (outer.height - inner.height) / 2));
                m_expBar->setPercentage(barPercent(m_oldMaster));
                m_expBackground->addChild(m_expBar);
            }
        }
    }
    if (m_levelUpsShown < levelUpsOf(m_cardData)) {
        // A level gained: the bar fills, the flash plays, and again.
        if (m_expBar)
            m_expBar->runAction(CCProgressTo::actionWithDuration(0.3f, 100));
        SoundManager::instance()->playEffect11();
        auto* frames = new CCMutableArray<CCSpriteFrame*>();
        frames->autorelease();
        for (const char* name :
             {"composite_levelup1.png", "composite_levelup2.png", "composite_levelup3.png"})
            if (CCSpriteFrame* frame = getSpriteFrameWithPlist(name, kAnimationSheet))
                frames->addObject(frame);
        // The flash waits 0.3 s for the bar, fades in, shows the frames and fades out, about 0.66
        // s per level, and its last step calls this method again.
        m_levelUpSprite->runAction(
            seq({delay(0.3f), CCFadeIn::actionWithDuration(0.01f),
                 CCAnimate::actionWithDuration(0.3f, CCAnimation::animationWithFrames(frames, 0.1f), false),
                 CCFadeTo::actionWithDuration(0.05f, 0),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(CardUpgradeAnimation::showExpStage))}));
    } else {
        // The last movement ends at the master's present share of EXP, read from the player's
        // cards and not from the snapshot.
        if (m_expBar)
            m_expBar->runAction(CCProgressTo::actionWithDuration(0.3f, barPercent(newMaster())));
        m_levelUpSprite->runAction(
            seq({delay(0.3f),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(CardUpgradeAnimation::popTwinkle))}));
    }
    // Counted after the comparison, so the first call compares 0. The closing call counts too;
    // onExit sets the counter back.
    ++m_levelUpsShown;
}

void CardUpgradeAnimation::spawnFirework() {
    ParticleFirework* firework = ParticleFirework::create(50);
    if (!firework)
        return;
    GameRandomStream& looks = GameRandom::shared()->looks();
    const float x = static_cast<float>(looks.below(640));
    // Adding 308 keeps the fireworks in the height of the background strip, which begins at 308
    // and is 485 high.
    const float y = static_cast<float>(looks.below(485) + 308);
    firework->setPositionInPixels(CCPoint(x, y));
    addChild(firework, 1024);
    // Life plus its variance is the longest a particle can last, so the node goes when its sparks
    // are out. The action runs on the firework, so a touch that stops the layer's actions does not
    // leave it behind.
    firework->runAction(
        seq({delay(firework->getLife() + firework->getLifeVar()),
             CCCallFuncN::actionWithTarget(this, callfuncN_selector(CardUpgradeAnimation::removeSpent))}));
}

void CardUpgradeAnimation::removeSpent(CCNode* node) {
    if (node)
        node->removeFromParentAndCleanup(true);
}

void CardUpgradeAnimation::popTwinkle() {
    // The twinkle carries the callback to the finale; without it the finale is called directly, so
    // the sequence does not stall.
    if (!m_twinkle) {
        showThunder();
        return;
    }
    // showThunder starts after 0.5 s, when the twinkle is at its largest; the shrinking then goes
    // on under way with the bolts.
    m_twinkle->runAction(
        seq({CCScaleTo::actionWithDuration(0.15f, 1.8f), CCScaleTo::actionWithDuration(0.35f, 6),
             CCCallFunc::actionWithTarget(this, callfunc_selector(CardUpgradeAnimation::showThunder)),
             CCScaleTo::actionWithDuration(0.5f, 0)}));
}

// ---- the finale ----

void CardUpgradeAnimation::showThunder() {
    // The finale can be asked for twice: a touch starts it at once, but stopping the layer's
    // actions does not stop popTwinkle's sequence on m_twinkle, which still calls here later.
    if (m_stage == kFinale)
        return;
    m_stage = kFinale;
    // Removal with cleanup also stops the actions on these sprites. A pending step of
    // m_levelUpSprite would otherwise call showExpStage again and set the stage back.
    for (CCSprite** sprite : {&m_levelUpSprite, &m_expBackground})
        if (*sprite) {
            (*sprite)->removeFromParentAndCleanup(true);
            *sprite = nullptr;
        }
    // The bar was a child of m_expBackground and left with it, so the pointer must not be used any
    // more.
    m_expBar = nullptr;
    removeChildByTag(kBannerTag, true);
    struct Bolt {
        CCPoint anchor, start;
        float rotation, dx, dy;
        bool last;
    };
    bool waiting = false;
    for (int b = 0; b < 4; ++b) {
        CCSprite* bolt = fileSprite("composite_thunder.png");
        if (!bolt)
            continue;
        // Only the fourth bolt carries the call to showResult, so the others do not count as
        // something to wait for.
        waiting = waiting || b == 3;
        const CCSize size = sizeOf(bolt);
        // The table is built inside the loop because the last row needs the bolt's size. The first
        // three cross the strip diagonally, for instance from (0, 306) to (640, 786). The fourth,
        // anchored at its right edge, travels half its width and height further than 640 and 480.
        const Bolt bolts[4] = {
            {CCPoint(0.5f, 0.5f), CCPoint(0, 306), -37, 640, 480, false},
            {CCPoint(0.5f, 0.5f), CCPoint(640, 790), -37, -640, -480, false},
            {CCPoint(0.5f, 0.5f), CCPoint(640, 306), 37, -640, 480, false},
            {CCPoint(1, 0.5f), CCPoint(0, 790), 37, 640 + size.width / 2, -480 - size.height / 2, true},
        };
        const Bolt& it = bolts[b];
        bolt->setAnchorPoint(it.anchor);
        bolt->setPositionInPixels(it.start);
        bolt->setRotation(it.rotation);
        addChild(bolt, 600);
        CCFiniteTimeAction* run = seq({moveBy(0.5f, it.dx, it.dy), CCFadeOut::actionWithDuration(0.05f)});
        // The callback comes after the bolt's move and fade, so the result appears 0.55 s after
        // the bolts start.
        if (it.last)
            run = CCSequence::actionOneTwo(
                run, CCCallFunc::actionWithTarget(this, callfunc_selector(CardUpgradeAnimation::showResult)));
        bolt->runAction(run);
    }
    if (!waiting)
        showResult(); // no last bolt to wait for
}

void CardUpgradeAnimation::showResult() {
    if (m_frameTop) {
        m_frameTop->removeFromParentAndCleanup(true);
        m_frameTop = nullptr;
    }
    // This drops the pointer alone; the sprite stays a child of the layer.
    m_meteor = nullptr;
    removeChildByTag(kStripTag, true);
    removeChildByTag(kContainerTag, true);
    // All three strips were children of the container just removed, so their pointers are cleared
    // together.
    m_materialsBackground = m_masterBackground = m_shaker = nullptr;

    CardAttributes* now = newMaster();
    CCSprite* panel = fileSprite("composite_textbg.png");
    // Without the panel no figures are shown, but the card below is still built and closing is
    // still enabled.
    if (panel) {
        panel->setAnchorPoint(CCPoint(0, 0));
        panel->setPositionInPixels(CCPoint(0, 0));
        panel->setOpacity(0);
        addChild(panel, 5);
        panel->runAction(CCFadeIn::actionWithDuration(1.0f));
        const float h = sizeOf(panel).height;
        // Each line reads caption, old figure, arrow, new figure. The labels start transparent and
        // fade in by themselves, because the panel's fade does not reach its children.
        auto line = [&](const char* captionKey, const char* key, FigureKind kind, float x, float y) {
            const std::string text = getLocalizedString(captionKey) +
                                     shownCardFigure(m_oldMaster, key, kind) + getLocalizedString(" →") +
                                     shownCardFigure(now, key, kind);
            if (CCLabelTTF* label = createLabel(text.c_str(), "Helvetica", 30, CCPoint(0, 0.5f),
                                                CCPoint(x, y), ccc3(255, 255, 255))) {
                label->setOpacity(0);
                panel->addChild(label);
                label->runAction(CCFadeIn::actionWithDuration(1.0f));
            }
        };
        // The level line is written out because its caption stands before both figures: a rise
        // from 5 to 7 reads like LV.5 → LV.7, where the helper would write the caption once.
        const std::string lv = getLocalizedString("LV.");
        if (CCLabelTTF* label = createLabel(
                (lv + shownCardFigure(m_oldMaster, "LEVEL", FigureKind::CardLevel) +
                 getLocalizedString(" →") + lv + shownCardFigure(now, "LEVEL", FigureKind::CardLevel))
                    .c_str(),
                "Helvetica", 30, CCPoint(0, 0.5f), CCPoint(50, 0.75f * h), ccc3(255, 255, 255))) {
            label->setOpacity(0);
            panel->addChild(label);
            label->runAction(CCFadeIn::actionWithDuration(1.0f));
        }
        // The present card decides whether there is a skill line; without a skill its place in the
        // left column stays empty.
        if (cardAttributeInt(now, "skill") > 0)
            line("技能LV:", "card_SkillLevel", FigureKind::CardLevel, 50, 0.5f * h);
        line("HP:", "HP", FigureKind::CardStat, 50, 0.25f * h);
        line("攻击:", "ATK", FigureKind::CardStat, 370, 0.75f * h);
        line("回复:", "RESTORE", FigureKind::CardStat, 370, 0.5f * h);
        if (CCSprite* arrow = sheetSprite("composite_arrow.png")) {
            arrow->setPositionInPixels(CCPoint(570, 40));
            panel->addChild(arrow, 1000);
            arrow->runAction(forever(seq({moveBy(0.5f, 0, 10), moveBy(0.5f, 0, -10)})));
        }
    }

    if (Cardsprite* card = Cardmanager::createCardSprite(m_oldMaster)) {
        card->setAnchorPoint(CCPoint(0.5f, 0.5f));
        // This is the spot the card had in the intro, 308 + 272 = 580, so it takes over from the
        // one removed with the container.
        card->setPositionInPixels(CCPoint(320, 580));
        const CCSize size = sizeOf(card);
        // The card is enlarged to 600 units wide; the test avoids dividing by a width of 0.
        if (size.width > 0)
            card->setScale(600 / size.width);
        addChild(card, 5);
        const float scale = CC_CONTENT_SCALE_FACTOR();
        CCSprite* frame = nullptr;
        if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(
                getResourcePath("public_main_bg_big.jpg").c_str()))
            frame = CCSprite::spriteWithSpriteFrame(
                CCSpriteFrame::frameWithTexture(texture, CCRect(0, 0, 600 / scale, 600 / scale)));
        if (frame) {
            // The frame stays transparent and gives the star and the sweep a space 600 units wide.
            // Its scale undoes the card's: for a card 300 wide the card is scaled by 2 and the
            // frame by 0.5, so frame units equal layer units.
            frame->setOpacity(0);
            frame->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
            frame->setScale(size.width / 600);
            card->addChild(frame, 111);
            if (CCSprite* star = fileSprite("cardview_flashstarlight.png")) {
                star->setPositionInPixels(CCPoint(200, 300));
                star->setScale(0);
                star->setOpacity(0);
                frame->addChild(star, 1);
                // One hop shows the star for half a second with 30 turns, then moves it to the
                // next point while it is invisible, so seconds is the dark pause between two
                // places. The loop ends at (160, 240), so the first point (200, 300) is used once.
                auto hop = [](float x, float y, float seconds) {
                    const float s = CC_CONTENT_SCALE_FACTOR();
                    return seq({together(together(CCFadeIn::actionWithDuration(0.25f),
                                                  CCScaleTo::actionWithDuration(0.25f, 1)),
                                         CCRotateBy::actionWithDuration(0.25f, 5400)),
                                together(together(CCFadeOut::actionWithDuration(0.25f),
                                                  CCScaleTo::actionWithDuration(0.25f, 0)),
                                         CCRotateBy::actionWithDuration(0.25f, 5400)),
                                CCMoveTo::actionWithDuration(seconds, CCPoint(x / s, y / s))});
                };
                star->runAction(forever(seq({hop(400, 200, 0.25f), hop(360, 344, 0.25f), hop(96, 384, 0.25f),
                                             hop(48, 160, 0.5f), hop(160, 240, 1.0f)})));
            }
            if (CCSprite* sweep = fileSprite("public_cardflashlight.png")) {
                sweep->setAnchorPoint(CCPoint(0, 0));
                sweep->setPositionInPixels(CCPoint(0, 600));
                frame->addChild(sweep, 3);
                // The way is long enough to take the sweep from the frame's top to 100 below its
                // bottom, height included. It then returns by the same distance while faded out,
                // so every round starts from the same place.
                const float run = 600 + sizeOf(sweep).height + 100;
                sweep->runAction(
                    forever(seq({moveBy(0.5f, 0, -run), CCFadeOut::actionWithDuration(0.1f),
                                 moveBy(0.1f, 0, run), delay(3.0f), CCFadeIn::actionWithDuration(0.1f)})));
            }
        }
    }
    // Set last, when the whole result has been built, so a touch cannot close the layer during the
    // finale.
    m_closeEnabled = true;
    if (isNoviceActive())
        DAlert::show("",
                     getLocalizedString(
                         "恭喜您合成成功，完成合成之后主幻兽的经验值将会增加！有不需要的幻兽就多作为素材"
                         "幻兽进行合成吧！带领实力大大增强后的幻兽来进行下一个任务吧！")
                         .c_str(),
                     nullptr, nullptr, false, DAlert::kLow);
}

// ---- the player ----

void CardUpgradeAnimation::show() {
    if (!showOverRunningScene(this, "combine animation"))
        return;
    // The layer is already built and its sprites hold their textures, so this frees others that
    // nothing uses any more.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    SoundManager::instance()->playEffect9();
}

void CardUpgradeAnimation::onEnter() {
    CCLayerColor::onEnter();
    SoundManager::instance()->stopMusic();
    // Low numbers are served first, and the last argument makes the layer swallow touches. As
    // ccTouchBegan returns true in every case, nothing below it reacts while it is up.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, INT_MIN + 2, true);
    hideGuideArrow();
}

void CardUpgradeAnimation::onExit() {
    m_levelUpsShown = 0;
    // The dispatcher keeps a delegate until it is removed, so this must pair with the registration
    // in onEnter.
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    SoundManager::instance()->resumeMusic();
    CCLayerColor::onExit();
    // The frames leave the cache now, but the textures wait for the next tick: close keeps the
    // layer alive to the end of the frame, and until then its sprites still hold them.
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(
        getResourcePath(kAnimationSheet).c_str());
    // The animation's sheet and pictures go with it.
    releaseUnusedArtOnNextTick();
    if (isNoviceActive()) {
        DAlert::show("",
                     getLocalizedString(
                         "选择素材幻兽时，点击【批量选择】按钮可同时选择多张素材幻兽。现在请继续做任务！")
                         .c_str(),
                     nullptr, nullptr, false, DAlert::kMiddle);
        // The tab limit needs an existing navigator; the guide arrow is shown either way.
        if (Navigator::exists())
            Navigator::shared()->setDisabledTabs(kOnlyMissionsTab);
        showGuideArrowAtPoint(94.5f, 40);
    }
}

bool CardUpgradeAnimation::ccTouchBegan(CCTouch*, CCEvent*) {
    if (m_stage == kExpBar) {
        // This stops the actions on the layer, not those on its children; showThunder deals with
        // the EXP sprites' own.
        stopAllActions();
        showThunder();
    } else if (m_closeEnabled) {
        stopAllActions();
        // Cleared before closing, so a second touch cannot tell the delegate twice.
        m_closeEnabled = false;
        close();
    }
    return true;
}

void CardUpgradeAnimation::close() {
    // The delegate lets go of the layer; it lives to the end of the frame.
    retain();
    autorelease();
    if (m_delegate)
        m_delegate->onUpgradeFinished();
    // Taking the layer out of the scene runs onExit, which brings back the music and gives up the
    // touches, and the cleanup ends the actions that repeat for ever.
    removeFromParentAndCleanup(true);
}
