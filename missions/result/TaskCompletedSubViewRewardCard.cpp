/*
 * Deals the mission's dropped cards face down and turns them over tap by tap. layoutCards fills
 * two arrays in step, m_cardPictures and the m_cardBacks that cover them, and resets m_nextIndex,
 * the next card to turn. A tap sends revealNext through the cards until it meets a new one; there
 * it stops, and onNewCardFlipped moves the index on and has the delegate show that card. Once the
 * index has passed the last back, the following tap stores the result's cards and ends the state.
 * The busy flag keeps taps out while a run of cards is turning.
 */
#include "missions/result/TaskCompletedSubViewRewardCard.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "common/pages/NewCardBadge.h"
#include "common/Cardmanager.h"
#include "common/SoundManager.h"
#include "common/CardAttributes.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorMenu.h"
#include "common/widgets/QMSprite.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCScheduler.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCString.h"
#include "engine/support/CCUserSettings.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionResultInfo.h"
#include "missions/result/TaskCompletedSubViewStateDelegate.h"
#include "net/json/ReplyList.h"
#include "net/resources/ResourceUpdate.h"

namespace {

constexpr const char* kSheet = "taskCompleted.plist";
constexpr int kColumns = 5;
constexpr float kColumnStep = 112.f;
constexpr float kTopRowY = 246.f;
constexpr float kBottomRowY = 131.f;
constexpr float kBackScale = 1.045f;
constexpr float kFadeSeconds = 0.1f;
constexpr float kBannerX = 320.f;
constexpr float kBannerY = 350.f;

bool hasMembers(const JSONNode& node) {
    return (node.isObject() || node.isArray()) && !node.empty();
}

// The card kind of a drop record; 0 when it names none.
int cardIdOf(const JSONNode& card) {
    // A missing "card_id" gives 0, and so does text without a leading number; isNewRewardCard then
    // takes the card as not new.
    CCString* id = cardAttribute(createCardAttributeDictionary(card), "card_id");
    return id ? std::atoi(id->getCString()) : 0;
}

CCSprite* addFrameSprite(CCNode* parent, const char* frame, const CCPoint& position) {
    CCSpriteFrame* spriteFrame = getSpriteFrameWithPlist(frame, kSheet);
    CCSprite* sprite = spriteFrame ? CCSprite::spriteWithSpriteFrame(spriteFrame) : nullptr;
    if (!sprite)
        return nullptr;
    sprite->setPositionInPixels(position);
    parent->addChild(sprite);
    return sprite;
}

} // namespace

const char* cardBackImageName(int rarity) {
    // Rarities 5 and 6 share a back. 1 and unlisted values, such as the 0 that atoi gives for text
    // without a number, get the first one.
    switch (rarity) {
    case 2:
        return "unknow_card_bg2.png";
    case 3:
        return "unknow_card_bg3.png";
    case 4:
        return "unknow_card_bg4.png";
    case 5:
    case 6:
        return "unknow_card_bg5.png";
    default:
        return "unknow_card_bg1.png";
    }
}

// Not a plain query: a card found new is marked as got in the same call, so revealNext asks just
// when it is about to turn the card.
bool isNewRewardCard(int cardId) {
    if (cardId <= 0)
        return false;
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    if (cards->getCardGotState(cardId) == 2)
        return false;
    cards->markCardGot(cardId);
    return true;
}

void applyRewardCards(MissionResultInfo* result) {
    if (!result)
        return;
    JSONNode cards = result->getCards();
    // A result without cards leaves the player's collection as it is instead of emptying it.
    if (hasMembers(cards))
        Cardmanager::sharedCardmanager()->setCards(cards);
}

TaskCompletedSubViewRewardCard::TaskCompletedSubViewRewardCard(MissionResultInfo* result, CCNode* parent,
                                                               TaskCompletedSubViewStateDelegate* delegate)
    : TaskCompletedSubViewState(result, parent, delegate) {
    // CCArray::array returns an autoreleased array; the setter's retain keeps it beyond this call.
    setCardBacks(CCArray::array());
    setCardPictures(CCArray::array());
}

TaskCompletedSubViewRewardCard::~TaskCompletedSubViewRewardCard() {
    // (A state with timers pending is still held by the scheduler, so there
    // are none left here.) A turning back calls this state for its sound.
    if (m_cardBacks)
        for (CCObject* back : *m_cardBacks)
            static_cast<CCNode*>(back)->stopAllActions();
    setCardBacks(nullptr);
    setCardPictures(nullptr);
}

void TaskCompletedSubViewRewardCard::setCardBacks(CCArray* backs) {
    // The retain comes before the release, so that passing the array already held cannot free it.
    CC_SAFE_RETAIN(backs);
    CC_SAFE_RELEASE(m_cardBacks);
    m_cardBacks = backs;
}

void TaskCompletedSubViewRewardCard::setCardPictures(CCArray* pictures) {
    CC_SAFE_RETAIN(pictures);
    CC_SAFE_RELEASE(m_cardPictures);
    m_cardPictures = pictures;
}

bool TaskCompletedSubViewRewardCard::hasData() {
    MissionResultInfo* result = getResult();
    return result && getRewardCardCount(result->getMission()) > 0;
}

void TaskCompletedSubViewRewardCard::start() {
    if (!hasData()) {
        finish();
        return;
    }
    showBanner();
    layoutCards();
}

void TaskCompletedSubViewRewardCard::showBanner() {
    CCLayerColor* layer = getLayer();
    if (!layer)
        return;
    // The two sprites lie on the same spot and cross-fade: the title comes up in the same 0.1 s in
    // which the shadow goes.
    if (CCSprite* banner = addFrameSprite(layer, "T_GetCard.png", CCPoint(kBannerX, kBannerY))) {
        banner->setOpacity(0);
        banner->runAction(CCFadeIn::actionWithDuration(kFadeSeconds));
    }
    if (CCSprite* shadow = addFrameSprite(layer, "T_GetCard_Shadow.png", CCPoint(kBannerX, kBannerY))) {
        shadow->setOpacity(255);
        shadow->runAction(CCFadeOut::actionWithDuration(kFadeSeconds));
    }
}

void TaskCompletedSubViewRewardCard::layoutCards() {
    // Index 0 opens the way for onTouch, which turns taps away while the index is negative.
    m_nextIndex = 0;
    MissionInfo* mission = getResult()->getMission();
    JSONNode cards = mission->getDroppedCards();
    // Every dropped card counts on the badge; the two rows show the first ones.
    raiseNewCardBadge(static_cast<int>(std::min<size_t>(heldReplyEntries(cards), INT_MAX)));
    const size_t shown = shownReplyEntries(cards, "the mission's dropped cards", kShownCards);
    CCArray* rarities = getRewardCardRarities(mission, shown);
    const int n = static_cast<int>(rarities->count());

    CCLayerColor* layer = getLayer();
    const int columns = std::min(n, kColumns);
    // Centres the top row on x 320: five cards give (652 - 560) / 2 = 46 and card centres from 96
    // to 544, one card gives 270 and a centre at 320. The bottom row starts at the same left edge,
    // so with seven cards card 5 stands under card 0.
    const float left = static_cast<float>((652 - static_cast<int>(kColumnStep) * columns) / 2);
    for (int i = 0; i < n; ++i) {
        // Cards from index columns on go to the bottom row, which gives ten places in all; a
        // kShownCards above ten would put card 10 on top of card 5.
        const CCPoint position{left + kColumnStep * static_cast<float>(i % columns) + 50.f,
                               i < columns ? kTopRowY : kBottomRowY};
        // The picture lies under its back until the back fades away.
        if (Cardsprite* picture =
                Cardmanager::createCardPictureFromJson(cards.at(static_cast<size_t>(i)), nullptr)) {
            picture->setPositionInPixels(position);
            // Hidden for now because the back itself starts transparent and would let the picture
            // show through while it fades in.
            picture->setIsVisible(false);
            if (layer)
                layer->addChild(picture);
            m_cardPictures->addObject(picture);
        } else {
            // Keeps pictures and backs in step; the card turns over nothing.
            m_cardPictures->addObject(CCNode::node());
        }
        const int rarity = std::atoi(static_cast<CCString*>(rarities->objectAtIndex(i))->getCString());
        // Without a picture an empty node takes the back's place, so m_cardBacks keeps one entry
        // per card, as the indexes in onTouch and flipCard require.
        CCNode* back = CCSprite::spriteWithFile(getResourcePath(cardBackImageName(rarity)).c_str());
        if (CCSprite* sprite = dynamic_cast<CCSprite*>(back))
            sprite->setOpacity(0);
        else
            back = CCNode::node(); // the loader logged the missing picture
        back->setScale(kBackScale);
        back->setPositionInPixels(CCPoint{position.x - 0.5f, position.y - 0.5f});
        back->runAction(CCFadeIn::actionWithDuration(kFadeSeconds));
        if (layer)
            layer->addChild(back);
        m_cardBacks->addObject(back);
    }
    // Taps count from here on; the fade-in of the backs is not waited for.
    setBusy(false);
}

void TaskCompletedSubViewRewardCard::onTouch() {
    if (isBusy() || m_nextIndex < 0)
        return;
    if (m_nextIndex < static_cast<int>(m_cardBacks->count())) {
        revealNext();
        return;
    }
    // Reached by the tap after the last card has turned, not by the one that turns it. The cards
    // are stored before the base ends the state.
    applyRewardCards(getResult());
    TaskCompletedSubViewState::onTouch();
}

void TaskCompletedSubViewRewardCard::revealNext() {
    const int pictures = static_cast<int>(m_cardPictures->count());
    if (m_nextIndex < 0 || m_nextIndex >= pictures)
        return;
    setBusy(true);
    JSONNode cards = getResult()->getMission()->getDroppedCards();
    // The smaller count bounds the loop, so neither the drop list nor the picture array is read
    // past its end.
    const int count = static_cast<int>(std::min(heldReplyEntries(cards), static_cast<size_t>(pictures)));
    float delay = 0.f;
    // With five cards of which card 2 is new, the first tap turns 0, 1 and 2 and stops, the second
    // turns 3 and 4, and the third ends the state. The second tap's first card waits 3 *
    // kFlipInterval.
    while (m_nextIndex < count) {
        // Each card keeps its own place in the rhythm, counted from this tap.
        delay = static_cast<float>(m_nextIndex) * kFlipInterval;
        if (isNewRewardCard(cardIdOf(cards.at(static_cast<size_t>(m_nextIndex))))) {
            CCScheduler::sharedScheduler()->scheduleSelector(
                schedule_selector(TaskCompletedSubViewRewardCard::onNewCardFlipped), this, delay, false);
            flipCard(m_nextIndex, delay);
            // m_nextIndex stays on the new card, because onNewCardFlipped still has to read it and
            // moves it on itself.
            break;
        }
        flipCard(m_nextIndex, delay);
        ++m_nextIndex;
    }
    // delay now holds the wait of the last card in this run, so taps open as that card starts to
    // turn.
    scheduleUnlock(delay, delay);
}

void TaskCompletedSubViewRewardCard::flipCard(int index, float delay) {
    if (m_nextIndex < 0 || index < 0 || index >= static_cast<int>(m_cardPictures->count()))
        return;
    // The picture can be made visible before the delay is over, since the back lies over it until
    // the fade.
    static_cast<CCNode*>(m_cardPictures->objectAtIndex(index))->setIsVisible(true);
    auto* back = static_cast<CCNode*>(m_cardBacks->objectAtIndex(index));
    // The order matters: wait, sound, then fade, so that the sound falls on the turn. The sound
    // call targets this state, which is why the destructor stops the backs' actions. The closing
    // nullptr ends the argument list.
    back->runAction(
        CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                            CCCallFunc::actionWithTarget(
                                this, callfunc_selector(TaskCompletedSubViewRewardCard::playRevealSound)),
                            CCFadeOut::actionWithDuration(kFadeSeconds), nullptr));
}

void TaskCompletedSubViewRewardCard::playRevealSound() {
    SoundManager::instance()->playEffect40();
}

void TaskCompletedSubViewRewardCard::onNewCardFlipped(float) {
    // The timer repeats until it is taken off; a second firing would move m_nextIndex past a card
    // that has not turned.
    CCScheduler::sharedScheduler()->unscheduleSelector(
        schedule_selector(TaskCompletedSubViewRewardCard::onNewCardFlipped), this);
    // Copied before the increment: the delegate gets the new card's own index, while m_nextIndex
    // already names the next card when showNewCard runs.
    const int index = m_nextIndex;
    JSONNode cards = getResult()->getMission()->getDroppedCards();
    const int cardId = cardIdOf(cards.at(static_cast<size_t>(index)));
    ++m_nextIndex;
    if (TaskCompletedSubViewStateDelegate* delegate = getDelegate())
        delegate->showNewCard(cardId, index);
}
