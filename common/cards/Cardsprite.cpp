/*
 * Turns the touches on a card picture into a tap, sent to the tap target's selector, or a long
 * press, sent to the detail hook. A touch that begins inside the picture starts a tagged delay
 * action; moving, lifting or a cancel stops it. If the delay runs out first, onLongPress raises a
 * flag that makes the lift skip the tap. The detail view and the overview are reached through one
 * set of function objects shared by all sprites, which the static setters fill and a world purge
 * empties.
 */
#include "common/cards/Cardsprite.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "common/SoundManager.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCWorldReset.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace {

// The action that opens the detail when the finger stays down.
constexpr int kLongPressTag = 0x10C9;

// An empty function means the hook is not set. Callers test for that first, since calling an empty
// std::function throws.
struct Hooks {
    Cardsprite::DetailViewOpener detail;
    Cardsprite::OverviewMaker makeOverview;
    Cardsprite::OverviewPresenter showOverview;
};

Hooks& hooks() {
    static Hooks installed;
    return installed;
}

void purgeHooks() {
    hooks() = Hooks();
}

// The empty text is refused by hand because all_of is true for an empty range. "105" passes; "-1"
// and "12a" do not. Nothing is converted to a number, so a long index cannot overflow. The
// unsigned char matters for nicknames: isdigit is undefined for the negative values that bytes
// above 127 can have as plain char.
bool isCardIndexText(CCString* text) {
    if (!text || text->str().empty())
        return false;
    const std::string& digits = text->str();
    return std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
}

void registerPurge() {
    ccRegisterWorldPurge("Cardsprite hooks", kCCPurgeScreens, purgeHooks);
}

} // namespace

void Cardsprite::setDetailViewOpener(DetailViewOpener opener) {
    registerPurge();
    hooks().detail = std::move(opener);
}

void Cardsprite::setOverviewHooks(OverviewMaker maker, OverviewPresenter presenter) {
    registerPurge();
    hooks().makeOverview = std::move(maker);
    hooks().showOverview = std::move(presenter);
}

bool Cardsprite::openDetailView(CCString* cardIndex, CardAttributes* card, CCObject* page, bool showExp) {
    if (!hooks().detail)
        return false;
    hooks().detail(cardIndex, card, page, showExp);
    return true;
}

bool Cardsprite::openOverview(CCObject* page, const JSONNode& card, CCCallFunc0* closeCallback,
                              const std::string& buttonText) {
    // Both hooks are needed here because the overview is shown at once. setOverviewOnTap asks for
    // the maker alone, as showOverview tests the presenter at the tap.
    if (!hooks().makeOverview || !hooks().showOverview)
        return false;
    CCObject* overview = hooks().makeOverview(page, card, closeCallback, buttonText);
    if (!overview)
        return false;
    hooks().showOverview(overview);
    return true;
}

Cardsprite::~Cardsprite() {
    CC_SAFE_RELEASE(m_overview);
    CC_SAFE_RELEASE(m_cardIndex);
    CC_SAFE_RELEASE(m_cardAttributes);
    m_tapTarget = nullptr;
}

Cardsprite* Cardsprite::create(const char* file, bool isHighPriority) {
    // A null file name makes the initializer return false, so it ends in the same warning and null
    // result as a picture that fails to load.
    Cardsprite* sprite =
        makeAutoreleased<Cardsprite>([&](Cardsprite* s) { return file && s->initWithFile(file); });
    if (!sprite) {
        CCLOGWARN("card picture: cannot load %s", file ? file : "(null)");
        return nullptr;
    }
    if (std::strstr(file, ".jpg"))
        sprite->setBlendFunc({GL_ONE, GL_ZERO});
    sprite->m_isHighPriority = isHighPriority;
    return sprite;
}

void Cardsprite::setTapHandler(CCObject* target, SEL_CallFuncO selector) {
    setTapTarget(target);
    m_tapSelector = selector;
}

void Cardsprite::setOverviewOnTap(CCObject* page, const JSONNode& card, CCCallFunc0* closeCallback,
                                  const std::string& buttonText) {
    if (!page)
        return;
    if (!hooks().makeOverview) {
        CCLOGWARN("card picture: no card overview in this build; the tap opens nothing");
        return;
    }
    CCObject* overview = hooks().makeOverview(page, card, closeCallback, buttonText);
    // The sprite becomes its own tap target, replacing any handler set before, so an overview tap
    // runs through the ordinary tap path in ccTouchEnded. If the maker returned null, showOverview
    // finds nothing to show.
    setTapHandler(this, callfuncO_selector(Cardsprite::showOverview));
    setOverview(overview);
}

void Cardsprite::showOverview(CCObject*) {
    if (m_overview && hooks().showOverview)
        hooks().showOverview(m_overview);
}

void Cardsprite::setCardIndex(CCString* index) {
    // The new object is retained before the old one is released. In the other order, setting the
    // same object again could free it when this sprite held the last reference. Null just clears
    // the field. The two setters below work the same way.
    CC_SAFE_RETAIN(index);
    CC_SAFE_RELEASE(m_cardIndex);
    m_cardIndex = index;
}

void Cardsprite::setCardAttributes(CardAttributes* card) {
    CC_SAFE_RETAIN(card);
    CC_SAFE_RELEASE(m_cardAttributes);
    m_cardAttributes = card;
}

void Cardsprite::setOverview(CCObject* overview) {
    CC_SAFE_RETAIN(overview);
    CC_SAFE_RELEASE(m_overview);
    m_overview = overview;
}

// The priority flag is read only here, for both the priority and the swallowing, so a later change
// waits for the next registration. onExit undoes the registration, so the dispatcher does not keep
// a sprite that has left the screen.
void Cardsprite::onEnter() {
    CCSprite::onEnter();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(
        this, m_isHighPriority ? kHighTouchPriority : kTouchPriority, m_isHighPriority);
}

void Cardsprite::onExit() {
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    CCSprite::onExit();
}

bool Cardsprite::ccTouchBegan(CCTouch* touch, CCEvent*) {
    m_touchDownOnScreen = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    // The node-space point serves the hit test against the unscaled content size. The screen point
    // is kept as well, because ccTouchEnded converts it again with the card's position at that
    // time.
    m_touchStart = convertToNodeSpace(m_touchDownOnScreen);
    const CCSize& size = getContentSize();
    // The edges count as inside. Returning false declines the touch, so the dispatcher sends this
    // sprite no move or end for it.
    if (m_touchStart.x < 0 || m_touchStart.y < 0 || m_touchStart.x > size.width ||
        m_touchStart.y > size.height)
        return false;
    CCAction* longPress = CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(kLongPressSeconds),
        CCCallFunc::actionWithTarget(this, callfunc_selector(Cardsprite::onLongPress)));
    // The tag lets ccTouchCancelled stop this action alone, while a move or a lift stops every
    // action on the sprite.
    longPress->setTag(kLongPressTag);
    runAction(longPress);
    return true;
}

void Cardsprite::ccTouchCancelled(CCTouch*, CCEvent*) {
    stopActionByTag(kLongPressTag);
}

void Cardsprite::ccTouchMoved(CCTouch*, CCEvent*) {
    // Any movement, however small, is no long press.
    stopAllActions();
}

void Cardsprite::ccTouchEnded(CCTouch* touch, CCEvent*) {
    stopAllActions();
    // The finger's travel on the screen, in the card's units: both points go
    // through the card's present place, so a card that a scrolling list carried
    // along under the finger does not take the drag for a tap.
    CCPoint liftedOnScreen = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    // The distance is in the card's own units, so its scale counts: on a card drawn at half size,
    // 10 points of screen travel are 20 units and still tap, while 12 points are 24 and do not.
    if (ccpDistance(convertToNodeSpace(liftedOnScreen), convertToNodeSpace(m_touchDownOnScreen)) > kTapSlop)
        return;
    if (!m_tapTarget)
        return;
    // The long press has already answered this touch, so the flag is used up here and the selector
    // is not called.
    if (m_isLongPressed) {
        m_isLongPressed = false;
        return;
    }
    if (!m_tapSelector)
        return;
    (m_tapTarget->*m_tapSelector)(this);
    SoundManager::instance()->playEffect4();
}

void Cardsprite::onLongPress() {
    // Raised before the checks below, so the lift does not tap even when the long press finds no
    // card to open.
    m_isLongPressed = true;
    if (!m_tapTarget)
        return;
    // Only digits name a card: a nickname kept here must not open card 0, and
    // every index the store can hold opens, however many digits it has.
    CCString* byIndex = isCardIndexText(m_cardIndex) ? m_cardIndex : nullptr;
    // A usable index wins over the attributes, so the hook gets exactly one of the two. With index
    // "105" byCard stays null; with a nickname and the flag set, the attributes are passed
    // instead.
    CardAttributes* byCard = !byIndex && m_isDetailFromCard ? m_cardAttributes : nullptr;
    if (!byIndex && !byCard)
        return;
    if (!hooks().detail) {
        CCLOGWARN("card picture: no card detail view in this build; the long press opens nothing");
        return;
    }
    hooks().detail(byIndex, byCard, m_tapTarget, true);
}
