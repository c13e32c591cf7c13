/*
 * Plays the card summon from a start button through a timed build-up to one reveal per card, then
 * optionally a summary of them all. onStart launches the light and bolt effects and schedules
 * revealCard, whose action sequence ends by adding the text and allowing taps. A tap or the arrow
 * runs showNext, which reveals the next card, schedules showSummary or goes back to the menus.
 * m_index picks the card out of m_cards, while m_ready, m_busy, m_touchHold, m_summaryShown and
 * m_leaving decide which input counts. The scheduler's time scale is global, so it must return to
 * 1 once the build-up has been skipped.
 */
#include "cards/LotteryAnimationBase.h"
#include "cards/AnimationPictures.h"
#include "cards/AnimationSteps.h"

#include <GLES/gl.h>

#include <cmath>

#include "net/json/ReplyList.h"
#include "services/PlatformServices.h"
#include "game/tutorial/Novice.h"
#include "net/resources/LocalizedFormat.h"
#include "common/scene/GameScene.h"
#include "common/scene/LeftArtRelease.h"
#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/GameRandom.h"
#include "common/ShownFigures.h"
#include "common/SoundManager.h"
#include "common/cards/CardPictures.h"
#include "common/header/ShareRewardClaim.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/CCSprite_Wave.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "common/widgets/TrimSprite.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCUserSettings.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {

using namespace cardanim;

constexpr float kPi = 3.14159265358979f;

// The row number is the kind, and lookOf has the bound 3 written into it, so a new row needs that
// bound raised as well. Rows 1 and 3 have both flags set, and only these two kinds can end in a
// summary.
const LotteryAnimationBase::KindLook kLooks[] = {
    {"lottery_normalbg.jpg", "lottery_normaldragon.png", "47.mp3", "59.mp3", 4, false, false},
    {"lottery_normalbg.jpg", "lottery_normaldragon_conter.png", "47.mp3", "59.mp3", 8, true, true},
    {"lottery_goldenbg.jpg", "lottery_goldendragon.png", "57.mp3", "58.mp3", 4, false, false},
    {"lottery_goldenbg.jpg", "lottery_goldendragon_conter.png", "6.mp3", "56.mp3", 8, true, true},
};

// Used in card order, so small summaries fill the first places: two cards stand at (240, 546) and
// (416, 546). Coordinates are pixels of the 640 by 960 layout.
const CCPoint kSummaryPlaces[LotteryAnimationBase::kSummaryPlaceCount] = {
    {240, 546}, {416, 546}, {320, 698}, {320, 356}, {134, 774}, {514, 774},
    {320, 860}, {150, 400}, {500, 400}, {76, 590},  {576, 590},
};

float contentScale() {
    return CC_CONTENT_SCALE_FACTOR();
}

CCSprite* fileSprite(const char* name) {
    return cardanim::fileSprite(name, "summon animation");
}

uint32_t randomBelow(uint32_t bound) {
    return randomLooksBelow(bound);
}

// Helpers for the action lists: every step is a fresh action.

// Node chores run by the action lists.
class NodeChores : public CCObject {
public:
    // The three methods share the signature CCCallFuncN expects, and the engine passes in the node
    // that runs the action. One object can therefore serve every sprite.
    void show(CCNode* node) { node->setIsVisible(true); }
    void hide(CCNode* node) { node->setIsVisible(false); }
    void remove(CCNode* node) { node->removeFromParentAndCleanup(true); }
};
NodeChores& chores() {
    // The instance is static because actions keep using it as their target long after the function
    // that built them has returned. Its own initial reference is never given up, so balanced
    // retains and releases by the actions do not delete it.
    static NodeChores instance;
    return instance;
}
CCFiniteTimeAction* showIt() {
    return CCCallFuncN::actionWithTarget(&chores(), callfuncN_selector(NodeChores::show));
}
CCFiniteTimeAction* hideIt() {
    return CCCallFuncN::actionWithTarget(&chores(), callfuncN_selector(NodeChores::hide));
}
CCFiniteTimeAction* removeIt() {
    // This belongs at the end of a sequence: removal with cleanup also stops the node's actions,
    // so a later step would not run.
    return CCCallFuncN::actionWithTarget(&chores(), callfuncN_selector(NodeChores::remove));
}

// The sparkle's appearance and disappearance on the card.
CCFiniteTimeAction* sparkleAppear() {
    // The three parts run at once, so in a quarter of a second the sparkle fades in, grows to full
    // size and makes 5400 / 360 = 15 turns.
    return together({CCFadeIn::actionWithDuration(0.25f), CCScaleTo::actionWithDuration(0.25f, 1.0f),
                     CCRotateBy::actionWithDuration(0.25f, 5400)});
}
CCFiniteTimeAction* sparkleVanish() {
    // Mirrors sparkleAppear and leaves the sprite at scale 0 and opacity 0, so the move that
    // follows it in the loop cannot be seen.
    return together({CCFadeOut::actionWithDuration(0.25f), CCScaleTo::actionWithDuration(0.25f, 0.f),
                     CCRotateBy::actionWithDuration(0.25f, 5400)});
}
CCFiniteTimeAction* sparkleMove(float seconds, float x, float y) {
    return CCMoveTo::actionWithDuration(seconds, points(x, y));
}

// Replaces the pixels underneath instead of mixing with them, which suits the full-screen
// backgrounds this is used for. On a picture with transparent areas, those areas would no longer
// show what lies behind. A null sprite is accepted.
void opaque(CCSprite* sprite) {
    if (sprite)
        sprite->setBlendFunc(ccBlendFunc{GL_ONE, GL_ZERO});
}

} // namespace

const LotteryAnimationBase::KindLook& LotteryAnimationBase::lookOf(int kind) {
    // An unknown kind falls back to row 0, so -1 or 4 gets the look of kind 0 instead of reading
    // outside the table.
    return kLooks[(kind >= 0 && kind <= 3) ? kind : 0];
}

// Gives the pixel position of card i in a summary of count cards. Counts that fit take the fixed
// places, with i clamped to the table. Larger counts use a grid whose rows close up so that the
// last one stays at or above y = 300.
CCPoint LotteryAnimationBase::summaryPlace(int i, int count) {
    if (count <= kSummaryPlaceCount)
        return kSummaryPlaces[std::max(0, std::min(i, kSummaryPlaceCount - 1))];
    // More cards than places: rows of six from the top, above the text panel.
    const int rows = (count + 5) / 6;
    // Twelve cards make (12 + 5) / 6 = 2 rows, 120 apart, so card 7 lands at (170, 740). With 36
    // cards there are 6 rows and the step shrinks to 560 / 5 = 112, which puts the last card at
    // (570, 300). The max avoids dividing by zero for a single row.
    const float step = std::min(120.f, (860.f - 300.f) / float(std::max(1, rows - 1)));
    return CCPoint(70 + 100 * float(i % 6), 860 - step * float(i / 6));
}

LotteryAnimationBase::~LotteryAnimationBase() {
    // No timer is left here: the scheduler keeps its targets alive, and the
    // scene's cleanup unscheduled them before the last release.
    CC_SAFE_RELEASE(m_thumbnails);
    CC_SAFE_RELEASE(m_currentCard);
    m_cards = JSONNode();
}

// Returns null when the layer could not be made, for instance because no card can be revealed, so
// callers have to check before switching scenes. The returned scene is autoreleased and owns the
// layer through addChild.
CCScene* LotteryAnimationBase::scene(int kind, const JSONNode& cards) {
    LotteryAnimationBase* layer = create(kind, cards);
    if (!layer)
        return nullptr;
    CCScene* scene = CCScene::node();
    // Scaling works around the anchor point, so the corner anchor keeps the layout's origin at the
    // bottom left of the screen whatever scale initWith has set.
    layer->setAnchorPoint(CCPoint(0, 0));
    layer->setPosition(CCPoint(0, 0));
    scene->addChild(layer);
    return scene;
}

LotteryAnimationBase* LotteryAnimationBase::create(int kind, const JSONNode& cards) {
    // The new object carries one reference. On failure it is deleted directly; on success
    // autorelease hands that reference over, so a caller who wants to keep the layer must retain
    // it or add it to a parent.
    auto* layer = new LotteryAnimationBase();
    if (!layer->initWith(kind, cards)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

int LotteryAnimationBase::getCardCount() const {
    // Cut to the cards shown when the animation was made.
    return static_cast<int>(heldReplyEntries(m_cards));
}

// Turns the reply into a plain array of card records. An entry with its own cardData object is
// taken as it is; otherwise its card_index is looked up in the player's collection. Entries that
// give neither are reported and left out, so positions in the result can differ from those in the
// reply: if the second of three is dropped, the third becomes index 1.
JSONNode LotteryAnimationBase::cardsToReveal(const JSONNode& cards) {
    JSONNode shown = JSONNode::array();
    CardRecordFaults faults("gacha/get gotCard");
    const ReplyList drawn(cards, "gacha/get gotCard", kShownCards);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const JSONNode entry = drawn[i];
        if (entry.find("cardData").isObject()) {
            shown.push_back(entry);
            continue;
        }
        const JSONNode owned = Cardmanager::sharedCardmanager()->getCardJsonByIndex(
            entry.isObject() ? entry.find("card_index").asString() : std::string());
        if (owned.exists())
            shown.push_back(owned);
        else
            faults.add("entry " + std::to_string(i) +
                       " carries no card data nor names a card of the collection; "
                       "not revealed");
    }
    return shown;
}

bool LotteryAnimationBase::initWith(int kind, const JSONNode& cards) {
    if (!CCLayer::init())
        return false;
    // The kind and the cards must be stored before the checks below and before build, since
    // getCardCount reads m_cards and build takes its pictures from m_kind.
    m_kind = kind;
    m_cards = cardsToReveal(cards);
    if (getCardCount() == 0) {
        CCLOGERROR("summon animation: no card to reveal");
        return false;
    }
    // Even a kind that allows a summary skips it for a single card, which then behaves like an
    // ordinary summon with the share button on its own panel.
    m_manyCards = lookOf(kind).manyCards && getCardCount() > 1;
    setContentSizeInPixels(CCSize(640, 960));
    // The layout is written in pixels for a 640 by 960 screen. On a phone with content scale 1 the
    // layer is drawn at 0.5, giving 320 by 480; with content scale 2 the factor is 1 and the
    // layout maps one to one.
    setScale(isPad() ? contentScale() : contentScale() * 0.5f);
    setIsTouchEnabled(true);
    build();
    return true;
}

// Lays out the still scene and waits for the start button. Layers by z: background 0, top lights
// 1, bars 2, circle 3, dragons 4, ring light 5, ring 6, ball 7, bursts 8, menus 9, magic light 10,
// ring burst and twinkle 11, card 12, bolts 13, text 14, and the summary from 15 to 18. A new
// effect has to fit into this order.
void LotteryAnimationBase::build() {
    const KindLook& look = lookOf(m_kind);
    if (CCSprite* background = fileSprite(look.background)) {
        opaque(background);
        background->setPositionInPixels(CCPoint(320, 480));
        addChild(background, 0);
    }
    if (CCSprite* top = sheetSprite("synthesis_under.png")) {
        const float h = top->getContentSizeInPixels().height;
        // The bar's outer edge lies 13 pixels outside the screen, and the flipped copy does the
        // same at the bottom. For a bar 100 pixels high the centres are at 923 and 37.
        top->setPositionInPixels(CCPoint(320, 973 - h / 2));
        addChild(top, 2);
        CCSprite* bottom = sheetSprite("synthesis_under.png");
        bottom->setScaleY(-1);
        bottom->setPositionInPixels(CCPoint(320, h / 2 - 13));
        addChild(bottom, 2);
    }
    if (CCSprite* shine = fileSprite("lottery_topShine.png")) {
        shine->setPositionInPixels(CCPoint(320, 850));
        shine->runAction(
            forever(seq({CCFadeOut::actionWithDuration(0.7f), CCFadeIn::actionWithDuration(0.7f)})));
        addChild(shine, 1);
    }
    // Two mirrored copies fade in opposite phase, so one brightens while the other dims and the
    // light seems to sway.
    for (int i = 0; i < 2; ++i) {
        CCSprite* light = fileSprite("lottery_topLight.png");
        if (!light)
            break;
        light->setPositionInPixels(CCPoint(320, 850));
        light->setFlipX(i == 1);
        light->runAction(
            i == 0 ? forever(seq({CCFadeIn::actionWithDuration(0.7f), CCFadeOut::actionWithDuration(0.7f)}))
                   : forever(seq({CCFadeOut::actionWithDuration(0.7f), CCFadeIn::actionWithDuration(0.7f)})));
        addChild(light, 1);
    }
    if (CCSprite* circle = fileSprite("lottery_magic_bg.png")) {
        circle->setPositionInPixels(CCPoint(320, 336));
        addChild(circle, 3);
        // The circle, ring and ball are kept as plain pointers because the layer owns them as
        // children. Each stays unset if its picture is missing, so users check before running
        // actions on it.
        m_magicCircle = circle;
    }
    for (int i = 0; i < 2; ++i) {
        CCSprite* dragon = fileSprite(look.dragon);
        if (!dragon)
            break;
        dragon->setPositionInPixels(CCPoint(i == 0 ? 140 : 500, 598));
        dragon->setFlipX(i == 1);
        addChild(dragon, 4);
    }
    if (CCSprite* ring = fileSprite("lottery_goldenring.png")) {
        ring->setPositionInPixels(CCPoint(320, 558));
        ring->runAction(forever(CCRotateBy::actionWithDuration(2.0f, -360)));
        addChild(ring, 6);
        m_goldenRing = ring;
    }
    if (CCSprite* ball = fileSprite("lottery_centerball.png")) {
        ball->setPositionInPixels(CCPoint(320, 558));
        addChild(ball, 7);
        m_centerBall = ball;
    }
    CCMenuItemImage* start = CCMenuItemImage::itemFromNormalImage(
        "lottery_startbtn.png", nullptr, this, menu_selector(LotteryAnimationBase::onStart));
    if (!start) {
        CCLOGERROR("summon animation: no start button picture; the build-up starts at once");
        // Without a picture there is nothing to press, so the sequence starts by itself. The null
        // sender marks this call as not coming from the button and gets it past the check in
        // onStart.
        onStart(nullptr);
        return;
    }
    CCMenu* menu = CCMenu::menuWithItem(start);
    menu->setPositionInPixels(CCPoint(320, 558));
    addChild(menu, 9);
    m_startMenu = menu;
    if (Novice::sharedNovice()->isMainStep(7))
        showGuideArrowAtPoint(160, 289);
}

void LotteryAnimationBase::onStart(CCObject* sender) {
    // The menu is removed on the first press, so a further press that still arrives finds no menu
    // and is dropped. That keeps the effects and the reveal timer from being started twice.
    if (sender && !m_startMenu)
        return;
    if (Novice::sharedNovice()->isMainStep(7))
        hideGuideArrow();
    SoundManager::instance()->playEffect(lookOf(m_kind).startSound);
    if (m_startMenu) {
        m_startMenu->removeFromParentAndCleanup(true);
        m_startMenu = nullptr;
    }
    if (CCMenuItemImage* skip =
            CCMenuItemImage::itemFromNormalImage(getResourcePath("lottery_text_Skip.png").c_str(), nullptr,
                                                 this, menu_selector(LotteryAnimationBase::onSkip))) {
        CCMenu* menu = CCMenu::menuWithItem(skip);
        menu->setPositionInPixels(CCPoint(320, 120));
        // The skip button is offered for the first two seconds only, then its menu removes itself.
        menu->runAction(seq({delay(2.0f), removeIt()}));
        addChild(menu, 9);
    }
    addThunderRing(lookOf(m_kind).bolts);
    addFixedBolts();
    addBuildUpLights();
    addMagicBursts();
    // The burst starts at 2.2 seconds and is gone by 3.7, because its 1.5 second growth outlasts
    // the 1 second fade.
    addRingBurst(2.2f);
    // Scheduled selectors repeat, so revealCard has to unschedule itself. The wait is counted by
    // the same scheduler that drives the actions, which is why skipping speeds up the effects and
    // this timer together.
    schedule(schedule_selector(LotteryAnimationBase::revealCard), kBuildUpSeconds);
}

// Every effect starts now and carries its own delay, so the timing lives in the sequences. The
// circle pulses at 1.0 second, the ring light blinks from 1.2, the ball shrinks at 1.3, and the
// twinkle flares at 2.6 and is removed at 4.3. Changing one delay shifts that effect against all
// the others.
void LotteryAnimationBase::addBuildUpLights() {
    if (m_magicCircle)
        m_magicCircle->runAction(seq({delay(1.0f), CCScaleTo::actionWithDuration(0.2f, 1.1f),
                                      CCScaleTo::actionWithDuration(0.2f, 1.0f)}));
    if (CCSprite* light = fileSprite("lottery_magic_light.png")) {
        light->setPositionInPixels(CCPoint(320, 356));
        light->setOpacity(0);
        addChild(light, 10);
        m_magicLight = light;
        // Put back under the circle once it has risen and faded.
        CCFiniteTimeAction* back = CCMoveTo::actionWithDuration(0.f, points(320, 356));
        light->runAction(seq({CCFadeIn::actionWithDuration(0.2f), delay(0.4f),
                              together({CCMoveBy::actionWithDuration(0.5f, points(0, 600)),
                                        CCFadeOut::actionWithDuration(0.6f)}),
                              delay(0.1f), back, CCFadeIn::actionWithDuration(0.3f)}));
    }
    if (CCSprite* ringLight = fileSprite("lottery_goldenringlight.png")) {
        // Four blinks of 0.6 seconds follow the 1.2 second delay, so the last one fades out at 3.6
        // seconds.
        ringLight->setPositionInPixels(CCPoint(320, 558));
        addChild(ringLight, 5);
        ringLight->runAction(
            seq({delay(1.2f),
                 CCRepeat::actionWithAction(
                     seq({CCFadeIn::actionWithDuration(0.3f), CCFadeOut::actionWithDuration(0.3f)}), 4)}));
    }
    if (m_centerBall)
        m_centerBall->runAction(seq({delay(1.3f), CCScaleTo::actionWithDuration(0.4f, 0.2f),
                                     CCScaleTo::actionWithDuration(0.4f, 1.0f)}));
    if (CCSprite* twinkle = fileSprite("synthesis_light_twinkle.png")) {
        twinkle->setPositionInPixels(CCPoint(320, 558));
        twinkle->setScale(0.3f);
        twinkle->setOpacity(0);
        addChild(twinkle, 11);
        twinkle->runAction(
            seq({delay(2.6f),
                 together({CCFadeIn::actionWithDuration(0.2f), CCScaleTo::actionWithDuration(0.7f, 7.0f)}),
                 CCScaleTo::actionWithDuration(1.0f, 0.2f), removeIt()}));
    }
}

// Three copies of one picture overlap in time. The first spins until 2.7 seconds, the second grows
// from 2.1 until 5.5, and the third swells and shrinks from 2.5 until 3.8.
void LotteryAnimationBase::addMagicBursts() {
    CCSprite* bursts[3];
    for (int i = 0; i < 3; ++i) {
        bursts[i] = fileSprite("Magic.png");
        if (!bursts[i])
            return;
        bursts[i]->setPositionInPixels(CCPoint(320, 558));
        bursts[i]->setScale(0.28f);
        bursts[i]->setOpacity(0);
        // Only the first burst may be drawn at once; the other two stay hidden until showIt runs
        // after their delay.
        bursts[i]->setIsVisible(i == 0);
        addChild(bursts[i], 8);
    }
    bursts[0]->runAction(seq({CCFadeIn::actionWithDuration(0.4f), CCRotateBy::actionWithDuration(1.0f, 180),
                              CCRotateBy::actionWithDuration(0.4f, 90),
                              CCRotateBy::actionWithDuration(0.9f, 450), removeIt()}));
    bursts[1]->runAction(
        seq({delay(2.1f), showIt(), CCFadeIn::actionWithDuration(0.1f),
             CCScaleTo::actionWithDuration(3.1f, 2.3f), CCFadeOut::actionWithDuration(0.2f), removeIt()}));
    bursts[2]->runAction(seq({delay(2.5f), showIt(), CCFadeIn::actionWithDuration(0.1f),
                              CCScaleTo::actionWithDuration(0.5f, 1.2f),
                              CCScaleTo::actionWithDuration(0.7f, 0.28f), hideIt(), removeIt()}));
}

// Waits the given seconds, then sends an expanding ring out from the centre. The build-up uses it
// with 2.2, and showNext uses it with 0.1 to bridge the gap before the summary.
void LotteryAnimationBase::addRingBurst(float seconds) {
    CCSprite* ring = fileSprite("lottery_ringlight.png");
    if (!ring)
        return;
    ring->setPositionInPixels(CCPoint(320, 558));
    ring->setIsVisible(false);
    addChild(ring, 11);
    ring->runAction(
        seq({delay(seconds), showIt(),
             together({CCScaleTo::actionWithDuration(1.5f, 6.0f), CCFadeOut::actionWithDuration(1.0f)}),
             removeIt()}));
}

// Flies a bolt from start to end in the given duration, holds it for 0.1 seconds, pulls it back in
// 0.15 and removes it after the fade. Positions are layout pixels, and the rotation is in degrees.
void LotteryAnimationBase::createBolt(const CCPoint& start, const CCPoint& end, float rotation,
                                      float duration) {
    CCSprite* bolt = fileSprite("composite_thunder.png");
    if (!bolt)
        return;
    bolt->setPositionInPixels(start);
    bolt->setRotation(rotation);
    addChild(bolt, 13);
    const float twist = float(randomBelow(10)) * 3 * kPi / 180;
    bolt->runAction(seq({together({CCMoveTo::actionWithDuration(duration, points(end.x, end.y)),
                                   CCRotateBy::actionWithDuration(duration, twist)}),
                         delay(0.1f), CCMoveTo::actionWithDuration(0.15f, points(start.x, start.y)),
                         CCFadeOut::actionWithDuration(0.1f), removeIt()}));
}

// Sends bolts from a circle of radius 600 around (320, 480) towards the centre ball. Angle 0
// starts at (-280, 480) on the left and a quarter turn starts at (320, 1080), both off screen. The
// build-up takes the number from the kind's look, and every reveal asks for 6.
void LotteryAnimationBase::addThunderRing(int bolts) {
    const bool inner = lookOf(m_kind).innerBolts;
    auto nearCentre = [] {
        // Scatters the hits a little: x is 320, 325 or 330, and y runs from 558 to 573 in steps of
        // 5.
        return CCPoint(320 + 5 * float(randomBelow(1u << 30) % 3),
                       558 + 5 * float(randomBelow(1u << 30) & 3));
    };
    // The max keeps the step finite for a count of zero or less, which then yields a step of a
    // full turn.
    for (float a = 0; a < 2 * kPi; a += 2 * kPi / float(std::max(1, bolts))) {
        createBolt(CCPoint(320 - 600 * std::cos(a), 480 + 600 * std::sin(a)), nearCentre(),
                   float(int(a * 180 / kPi)), 0.5f);
        if (inner) {
            // The random 0 to 18 degrees are added to the loop variable itself, so they also shift
            // the outer bolts that follow. With 8 bolts the step varies between 45 and 63 degrees,
            // and the ring may close after fewer than 8 outer bolts.
            a += float(2 * randomBelow(10)) * kPi / 180;
            // The inner bolt starts at a radius of 500, 450, 400 or 350 and arrives in 0.2
            // seconds, against 0.5 for the outer one.
            const float r = 500 - 50 * float(randomBelow(1u << 30) & 3);
            createBolt(CCPoint(320 - r * std::cos(a), 480 + r * std::sin(a)), nearCentre(),
                       float(int(a * 180 / kPi)), 0.2f);
        }
    }
}

// Unlike createBolt, this one stays in place: after its delay it flashes for 0.2 seconds and is
// removed.
void LotteryAnimationBase::createFlashBolt(const CCPoint& place, float seconds) {
    CCSprite* bolt = fileSprite("composite_thunder.png");
    if (!bolt)
        return;
    bolt->setPositionInPixels(place);
    bolt->setRotation(90);
    bolt->setOpacity(0);
    addChild(bolt, 13);
    bolt->runAction(seq({delay(seconds), CCFadeIn::actionWithDuration(0.1f),
                         CCFadeOut::actionWithDuration(0.1f), removeIt()}));
}

void LotteryAnimationBase::addFixedBolts() {
    struct Group {
        float delay;
        std::vector<CCPoint> places;
    };
    // Three waves of 7, 5 and 5 flashes at fixed places, timed from the moment onStart runs.
    const Group groups[] = {
        {1.0f, {{100, 800}, {260, 740}, {300, 820}, {560, 840}, {200, 260}, {220, 270}, {380, 100}}},
        {1.3f, {{260, 800}, {280, 740}, {480, 820}, {90, 520}, {480, 510}}},
        {1.8f, {{160, 960}, {540, 860}, {530, 560}, {100, 190}, {400, 200}}},
    };
    for (const Group& group : groups)
        for (const CCPoint& place : group.places)
            createFlashBolt(place, group.delay);
}

// The pointer is borrowed. revealCard releases the old card when it moves on, so don't keep it
// across reveals.
CardAttributes* LotteryAnimationBase::currentCard() {
    return m_currentCard;
}

// Shows the card at m_index, called by the timer for the first card and directly by showNext for
// later ones. It needs m_index below getCardCount. The card frame grows in, and after 0.7 seconds
// its sequence calls decorateCard, showCardText and showNewLetters in turn; the second of these
// lets taps through again.
void LotteryAnimationBase::revealCard(float dt) {
    SoundManager::instance()->playEffect(lookOf(m_kind).revealSound);
    // When a tap led here, ccTouchesEnded has already taken this hold, and enableTap releases it
    // once for both.
    m_touchHold.take();
    // Ends the fast playback a skip may have started, so the reveal itself runs at normal speed.
    CCScheduler::sharedScheduler()->setTimeScale(1.0f);
    unschedule(schedule_selector(LotteryAnimationBase::revealCard));

    CardAttributes* card = createCardAttributeDictionary(m_cards.at(static_cast<size_t>(m_index)));
    // The new card is retained before the old one is released, so it survives even if both are the
    // same object.
    CC_SAFE_RETAIN(card);
    CC_SAFE_RELEASE(m_currentCard);
    m_currentCard = card;

    if (!m_cardFrame) {
        const float s = contentScale();
        m_cardFrame = CCLayerColor::layerWithColorWidthHeight(ccc4(255, 255, 255, 255), 500 / s, 500 / s);
        m_cardFrame->setAnchorPoint(CCPoint(0.5f, 0.5f));
        // Layers ignore their anchor point for positioning by default. With this set, the position
        // means the centre of the frame.
        m_cardFrame->setIsRelativeAnchorPoint(true);
        addChild(m_cardFrame, 12);
    }
    // The frame is reused from card to card. Old actions must stop so that no callback of the
    // previous card fires, and the position must be reset because the entrance ends with a
    // relative move of 40 pixels up.
    m_cardFrame->stopAllActions();
    m_cardFrame->setPositionInPixels(CCPoint(320, 558));
    m_cardFrame->removeAllChildrenWithCleanup(true);
    m_cardFrame->setScale(0.1f);
    m_cardFrame->setOpacity(0);
    m_cardFrame->runAction(
        seq({together({CCScaleTo::actionWithDuration(0.2f, 1.2f), CCFadeIn::actionWithDuration(0.2f)}),
             together({CCScaleTo::actionWithDuration(0.5f, 1.0f),
                       CCMoveBy::actionWithDuration(0.5f, points(0, 40))}),
             CCCallFunc::actionWithTarget(this, callfunc_selector(LotteryAnimationBase::decorateCard)),
             CCCallFunc::actionWithTarget(this, callfunc_selector(LotteryAnimationBase::showCardText)),
             CCCallFunc::actionWithTarget(this, callfunc_selector(LotteryAnimationBase::showNewLetters))}));
    if (Cardsprite* picture = Cardmanager::createCardSprite(card)) {
        const float width = picture->getContentSizeInPixels().width;
        // Fits the picture to the 500 pixel frame, so a width of 640 gives a scale of about 0.78.
        // A width of zero is left unscaled to avoid the division.
        if (width > 0)
            picture->setScale(500 / width);
        picture->setPositionInPixels(CCPoint(250, 250));
        picture->setOpacity(0);
        m_cardFrame->addChild(picture);
        picture->runAction(seq({delay(0.3f), CCFadeIn::actionWithDuration(0.6f)}));
    }
    addThunderRing(6);
}

void LotteryAnimationBase::decorateCard() {
    if (!m_cardFrame)
        return;
    CCTexture2D* texture =
        CCTextureCache::sharedTextureCache()->addImage(getResourcePath("public_main_bg_big.jpg").c_str());
    if (!texture) {
        CCLOGERROR("summon animation: no picture public_main_bg_big.jpg");
        return;
    }
    // Rectangles for sprite frames are in points, so 500 pixels are divided by the content scale:
    // 250 points at scale 2.
    const float s = contentScale();
    TrimSprite* container = TrimSprite::spriteWithSpriteFrame(
        CCSpriteFrame::frameWithTexture(texture, CCRect(0, 0, 500 / s, 500 / s)));
    if (!container)
        return;
    // The background picture itself stays invisible; the container serves to hold the sparkle and
    // the light band over the card.
    container->setOpacity(0);
    const CCSize frameSize = m_cardFrame->getContentSizeInPixels();
    container->setPositionInPixels(CCPoint(frameSize.width / 2, frameSize.height / 2));
    container->setScale(frameSize.width / 500);
    m_cardFrame->addChild(container, 111);
    const CCSize size = container->getContentSizeInPixels();

    if (CCSprite* sparkle = fileSprite("cardview_flashstarlight.png")) {
        sparkle->setPositionInPixels(CCPoint(200, 300));
        sparkle->setScale(0);
        sparkle->setOpacity(0);
        container->addChild(sparkle, 1);
        // Each move comes after a vanish, so the sparkle seems to jump between places. The loop
        // does not return to its first position: later rounds begin at (160, 240), where the last
        // move ends.
        sparkle->runAction(forever(
            seq({sparkleAppear(), sparkleVanish(), sparkleMove(0.25f, 400, 200), sparkleAppear(),
                 sparkleVanish(), sparkleMove(0.25f, 360, 344), sparkleAppear(), sparkleVanish(),
                 sparkleMove(0.25f, 96, 384), sparkleAppear(), sparkleVanish(), sparkleMove(0.5f, 48, 160),
                 sparkleAppear(), sparkleVanish(), sparkleMove(1.0f, 160, 240)})));
    }
    if (CCSprite* band = fileSprite("public_cardflashlight.png")) {
        band->setAnchorPoint(CCPoint(0, 0));
        band->setPositionInPixels(CCPoint(0, size.height));
        container->addChild(band, 3);
        // The band starts just above the container, and this distance takes it fully past the
        // bottom with 100 pixels to spare. For a height of 500 and a band of 80 it is 680. The way
        // back uses the same distance, so the loop does not drift.
        const float travel = size.height + band->getContentSizeInPixels().height + 100;
        band->runAction(forever(
            seq({CCMoveBy::actionWithDuration(0.5f, points(0, -travel)), CCFadeOut::actionWithDuration(0.1f),
                 CCMoveBy::actionWithDuration(0.1f, points(0, travel)), delay(3.0f),
                 CCFadeIn::actionWithDuration(0.1f)})));
    }
}

// Adds a bobbing arrow whose press calls the given handler: showNext on a card's panel,
// returnToMenus on the summary's.
void LotteryAnimationBase::addNextArrow(CCNode* panel, SEL_MenuHandler handler) {
    CCSprite* arrow = sheetSprite("composite_arrow.png");
    if (!arrow)
        return;
    CCMenuItemSprite* item = CCMenuItemSprite::itemFromNormalSprite(arrow, nullptr, this, handler);
    CCMenu* menu = CCMenu::menuWithItem(item);
    menu->setPositionInPixels(CCPoint(570, 40));
    panel->addChild(menu, 1000);
    item->runAction(forever(seq({CCMoveBy::actionWithDuration(0.5f, points(0, 10)),
                                 CCMoveBy::actionWithDuration(0.5f, points(0, -10))})));
}

void LotteryAnimationBase::addShareButton(CCNode* panel) {
    // The tutorial's summon goes on without detours.
    if (Novice::sharedNovice()->isActive())
        return;
    CCMenuItemBT* item = CCMenuItemBT::createWithFile(
        getResourcePath("btn_150X70_blue.png").c_str(), getLocalizedString("分享").c_str(), this,
        menu_selector(LotteryAnimationBase::onShare), 30 / contentScale(), -1, 1);
    if (!item)
        return;
    item->setAnchorPoint(CCPoint(1, 0));
    item->setPositionInPixels(CCPoint(530, 14));
    CCMenu* menu = CCMenu::menuWithItem(item);
    menu->setPosition(CCPoint(0, 0));
    panel->addChild(menu, 1000, kTagShareMenu);
}

// Builds the message from the number of cards once the summary is up, and before that from the
// name of the current card. Without a name, that part stays empty.
std::string LotteryAnimationBase::shareText() {
    std::string won;
    if (m_summaryShown) {
        won = formatString(localizedFormat("%d个幻兽").c_str(), getCardCount());
    } else if (CCString* name = cardAttribute(currentCard(), "cardName")) {
        won = name->getCString();
    }
    std::string text = getLocalizedString("我在【%s】召唤到了%s，快来和我一起冒险吧！");
    size_t from = 0;
    // The placeholders are filled in order, the app's display name first, so a translation has to
    // keep that order. One with fewer placeholders simply ends the loop early.
    for (const std::string& value : {getBundleDisplayName(), won}) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        // The search continues behind the inserted text, so a "%s" inside a name is not mistaken
        // for the next placeholder.
        from = at + value.size();
    }
    return text;
}

void LotteryAnimationBase::onShare(CCObject*) {
    if (m_leaving)
        return;
    SoundManager::instance()->playEffect4();
    // Made on the first share and kept, so later presses reuse the same claim object.
    if (!m_shareClaim)
        m_shareClaim = std::make_unique<ShareRewardClaim>(
            kShareOccasion, true,
            getLocalizedString("每天和好友分享一次召唤的幻兽，\n将有机会获得丰富奖励哦！"));
    m_shareClaim->share(shareText());
}

// Adds the panel with the card's name, rarity and figures, then lets the player go on. It counts
// on showNext having removed the previous panel; otherwise new labels would be added over the old
// ones.
void LotteryAnimationBase::showCardText() {
    if (!m_textPanel) {
        m_textPanel = fileSprite("composite_textbg.png");
        if (m_textPanel) {
            m_textPanel->setPositionInPixels(CCPoint(320, 190));
            addChild(m_textPanel, 14);
        }
    }
    if (m_textPanel) {
        CardAttributes* card = currentCard();
        auto text = [card](const char* key) {
            CCString* value = cardAttribute(card, key);
            return value ? std::string(value->getCString()) : std::string();
        };
        const std::string lines[] = {
            text("cardName") + text("rarity"),
            getLocalizedString("攻击:") + shownFigure(cardAttributeInt(card, "ATK"), FigureKind::CardStat),
            getLocalizedString("HP:") + shownFigure(cardAttributeInt(card, "HP"), FigureKind::CardStat),
            getLocalizedString("回复:") +
                shownFigure(cardAttributeInt(card, "RESTORE"), FigureKind::CardStat),
        };
        const float ys[] = {198, 148, 98, 48};
        for (int i = 0; i < 4; ++i) {
            CCLabelTTF* label =
                CCLabelTTF::labelWithString(lines[i].c_str(), "Helvetica", 32 / contentScale());
            if (!label)
                continue;
            label->setAnchorPoint(CCPoint(0, 0.5f));
            label->setPositionInPixels(CCPoint(20, ys[i]));
            m_textPanel->addChild(label);
        }
        addNextArrow(m_textPanel, menu_selector(LotteryAnimationBase::showNext));
        // The last card offers sharing only when no summary follows, since the summary panel has
        // its own button. With three cards and no summary that is index 2.
        if (!m_manyCards && m_index + 1 >= getCardCount())
            addShareButton(m_textPanel);
    }
    if (Novice::sharedNovice()->isMainStep(7))
        Novice::sharedNovice()->nextSingleStep();
    // Stands outside the panel check on purpose of flow: even when the panel picture is missing,
    // taps are allowed again and the player can move on.
    enableTap();
}

// Puts the N, E and W pictures over the card as a wave that starts after half a second. A letter
// whose picture is missing is left out. No condition is tested here, so each revealed card gets
// them.
void LotteryAnimationBase::showNewLetters() {
    if (!m_cardFrame)
        return;
    CCArray* letters = CCArray::array();
    for (const char* name : {"lottery_text_N.png", "lottery_text_E.png", "lottery_text_W.png"}) {
        CCSprite* letter = fileSprite(name);
        if (!letter)
            continue;
        letter->runAction(forever(
            seq({CCFadeIn::actionWithDuration(0.5f), delay(1.2f), CCFadeOut::actionWithDuration(0.6f)})));
        letters->addObject(letter);
    }
    CCSprite_Wave* wave = CCSprite_Wave::create(letters);
    if (!wave)
        return;
    wave->peakScale = 1.0f;
    wave->jumpHeight = 50;
    wave->step = 0.2f;
    wave->pulse = 1.0f;
    wave->pause = 1.0f;
    wave->setPositionInPixels(CCPoint(360, 450));
    m_cardFrame->addChild(wave, 2000);
    wave->runAction(
        seq({delay(0.5f), CCCallFunc::actionWithTarget(wave, callfunc_selector(CCSprite_Wave::startWave))}));
}

// Ends the pause between steps by undoing what ccTouchesEnded and revealCard set. It is called
// with each card's text and half a second after the summary has been built.
void LotteryAnimationBase::enableTap() {
    m_ready = true;
    m_busy = false;
    m_touchHold.release();
}

void LotteryAnimationBase::removeTextPanel() {
    if (m_textPanel) {
        m_textPanel->removeFromParentAndCleanup(true);
        // The pointer must be cleared with the removal, because showCardText creates a panel only
        // when it is null.
        m_textPanel = nullptr;
    }
}

void LotteryAnimationBase::removeCardFrame() {
    if (m_cardFrame) {
        m_cardFrame->removeFromParentAndCleanup(true);
        m_cardFrame = nullptr;
    }
}

// Reached from the arrow and from a tap anywhere. With three cards, m_index goes to 1 and 2 for
// further reveals; at 3 the cards are used up, and the call leads to the summary or back to the
// menus.
void LotteryAnimationBase::showNext(CCObject* sender) {
    if (m_leaving || m_summaryShown)
        return;
    ++m_index;
    if (m_index < getCardCount()) {
        removeTextPanel();
        revealCard(0);
        return;
    }
    if (m_manyCards) {
        removeTextPanel();
        removeCardFrame();
        addRingBurst(0.1f);
        // One second leaves room for the ring burst, which starts after 0.1 seconds, before the
        // summary covers the scene.
        schedule(schedule_selector(LotteryAnimationBase::showSummary), 1.0f);
        return;
    }
    returnToMenus(nullptr);
}

void LotteryAnimationBase::showSummary(float dt) {
    unschedule(schedule_selector(LotteryAnimationBase::showSummary));
    removeTextPanel();
    removeCardFrame();
    if (CCSprite* background = fileSprite("carddetail_fullBG.jpg")) {
        // At z 15 this covers the whole animation, whose highest layer is 14. The magic picture
        // below shares that z and is drawn over it because it is added later.
        opaque(background);
        background->setPositionInPixels(CCPoint(320, 480));
        addChild(background, 15);
    }
    if (CCSprite* magic = fileSprite("Magic.png")) {
        magic->setPositionInPixels(CCPoint(320, 606));
        addChild(magic, 15);
    }
    CC_SAFE_RELEASE(m_thumbnails);
    m_thumbnails = CCArray::array();
    // The array comes autoreleased, and bounceRandomCard reads it long after this call, so the
    // layer takes its own reference and gives it up in the destructor.
    m_thumbnails->retain();
    const int count = getCardCount();
    for (int i = 0; i < count; ++i) {
        Cardsprite* thumbnail =
            createCardPicture(createCardAttributeDictionary(m_cards.at(size_t(i))), false);
        if (!thumbnail)
            continue;
        // The place depends on i and not on the number of pictures made, so a card without a
        // picture leaves a gap and the others keep their places.
        thumbnail->setPositionInPixels(summaryPlace(i, count));
        addChild(thumbnail, 16);
        m_thumbnails->addObject(thumbnail);
    }
    m_textPanel = fileSprite("composite_textbg.png");
    if (m_textPanel) {
        m_textPanel->setPositionInPixels(CCPoint(320, 126));
        addChild(m_textPanel, 17);
        const std::string text = formatString(localizedFormat("恭喜您获得%d个超稀有幻兽").c_str(), count);
        if (CCLabelTTF* label = CCLabelTTF::labelWithString(text.c_str(), "Helvetica", 32 / contentScale())) {
            label->setAnchorPoint(CCPoint(0, 0.5f));
            label->setPositionInPixels(CCPoint(48, 164));
            m_textPanel->addChild(label);
        }
        addNextArrow(m_textPanel, menu_selector(LotteryAnimationBase::returnToMenus));
        addShareButton(m_textPanel);
    }
    runAction(seq({delay(0.5f),
                   CCCallFunc::actionWithTarget(this, callfunc_selector(LotteryAnimationBase::enableTap))}));
    // From here on a touch leaves for the menus and showNext does nothing, so the arrow and the
    // tap can't step past the last card.
    m_summaryShown = true;
    for (int i = 0; i < 5; ++i) {
        CCSprite* twinkle = fileSprite("cardview_flashstarlight.png");
        if (!twinkle)
            break;
        twinkle->setPositionInPixels(CCPoint(float(randomBelow(640)), float(randomBelow(960))));
        twinkle->setScale(0.8f);
        twinkle->setOpacity(0);
        addChild(twinkle, 18);
        // Each twinkle draws its own wait of 0 to 0.9 seconds once and repeats with it, which
        // keeps the five from blinking in step.
        twinkle->runAction(
            forever(seq({delay(float(randomBelow(10)) / 10), CCFadeIn::actionWithDuration(0.8f),
                         CCFadeOut::actionWithDuration(0.8f)})));
    }
    schedule(schedule_selector(LotteryAnimationBase::bounceRandomCard), 2.0f);
}

void LotteryAnimationBase::bounceRandomCard(float dt) {
    // An empty array has no index to draw, so nothing happens when no thumbnail could be made.
    if (!m_thumbnails || m_thumbnails->count() == 0)
        return;
    auto* card = static_cast<CCNode*>(m_thumbnails->objectAtIndex(randomBelow(m_thumbnails->count())));
    // Both scalings aim at absolute sizes, so each bounce ends at scale 1 with no error adding up.
    // It lasts 0.6 seconds, well inside the 2 second timer.
    card->runAction(seq({CCScaleTo::actionWithDuration(0.2f, 1.1f),
                         CCEaseBackOut::actionWithAction(CCScaleTo::actionWithDuration(0.4f, 1.0f))}));
}

void LotteryAnimationBase::ccTouchesEnded(CCSet* touches, CCEvent* event) {
    Novice* novice = Novice::sharedNovice();
    // While the tutorial runs, touches on the scene count only at step 7, 5.
    if (novice->isActive() && !novice->isStep(7, 5))
        return;
    if (m_summaryShown) {
        returnToMenus(nullptr);
        return;
    }
    // m_ready stays false until the first card's text is up, so taps during the build-up do
    // nothing. m_busy then blocks further taps until enableTap, so one tap advances one card.
    if (m_ready && !m_busy) {
        m_touchHold.take();
        m_busy = true;
        showNext(nullptr);
    }
}

void LotteryAnimationBase::onSkip(CCObject* sender) {
    // The scheduler also drives the actions, so the build-up and the timer for revealCard run
    // faster together. The scale stays until revealCard or onExit resets it.
    CCScheduler::sharedScheduler()->setTimeScale(kSkipTimeScale);
    SoundManager::instance()->stopAllEffects();
}

void LotteryAnimationBase::returnToMenus(CCObject* sender) {
    // The arrow and a touch can both ask to leave, and the flag makes sure the scene change is
    // started only once. It also turns off showNext and onShare.
    if (m_leaving)
        return;
    m_leaving = true;
    m_touchHold.release();
    returnToSummons();
}

void LotteryAnimationBase::returnToSummons() {
    // The new menu scene opens the summons tab.
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    // The setting must be stored before the menu scene is created at the end of this method,
    // because that scene reads it to choose its tab.
    settings->setBoolForKey("JumpToLottery", true);
    settings->flush();
    // The animation's frames go before the menus are made, so its sheet goes
    // with its last sprite (the menus let go of whatever nothing shows).
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(kAnimationSheet);
    GameScene::returnToMenus();
}

void LotteryAnimationBase::onEnterTransitionDidFinish() {
    CCLayer::onEnterTransitionDidFinish();
    releaseUnusedArtOnNextTick();
}

void LotteryAnimationBase::onExit() {
    // Whatever ends the scene, the game must not stay deaf or fast.
    m_touchHold.release();
    CCScheduler::sharedScheduler()->setTimeScale(1.0f);
    CCLayer::onExit();
}
