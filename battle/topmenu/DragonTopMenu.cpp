/*
 * Draws the battle's top bar and turns a tap on its stop button into a pause request. build
 * assembles the children once; a label or chest that could not be made stays null, and later calls
 * skip it. refresh sets absolute figures from the mission, while addCoins and addBoxes add to what
 * the labels show, so refresh belongs before them. A tap goes through onStop, which asks canPause
 * at that moment.
 */
#include "battle/topmenu/DragonTopMenu.h"

#include <cstdlib>

#include "battle/Dragon.h"
#include "battle/DragonViewHost.h"
#include "battle/board/DItemLogicManager.h"
#include "common/SaturateToInt.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/topmenu/DCardBox.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/support/CCLog.h"
#include "game/missions/MissionInfo.h"
#include "net/json/ReplyFigures.h"

namespace {
constexpr float kCountSeconds = 0.675f;

DValueLabel_Atlas* yellowLabel(const CCPoint& at) {
    DValueLabel_Atlas* label = DValueLabel_Atlas::create();
    if (!label)
        return nullptr;
    label->setColor(ccc3(255, 255, 0));
    label->setAnchorPoint(CCPoint(0, 0));
    label->setPositionInPixels(at);
    label->setScale(0.7f);
    label->setValue(0);
    return label;
}
} // namespace

DragonTopMenu* DragonTopMenu::create() {
    return makeAutoreleased<DragonTopMenu>([](DragonTopMenu* bar) { return bar->build(); });
}

// Going through the setter drops the reference taken in build.
DragonTopMenu::~DragonTopMenu() {
    setStopItem(nullptr);
}

// Retaining first keeps the item alive when the same one is set again.
void DragonTopMenu::setStopItem(CCMenuItemSprite* item) {
    if (item)
        item->retain();
    if (m_stopItem)
        m_stopItem->release();
    m_stopItem = item;
}

bool DragonTopMenu::build() {
    CCSpriteFrame* background = getSpriteFrameWithPlist("battle_topbar_bg.png", "DragonItems.plist");
    if (!background || !initWithSpriteFrame(background))
        return false;
    // Hung from the top edge: its bottom-left corner a bar's height below it.
    setAnchorPoint(CCPoint(0, 0));
    setIsRelativeAnchorPoint(true);
    setPositionInPixels(CCPoint(0, 960.f - getContentSizeInPixels().height));

    m_coinLabel = yellowLabel(CCPoint(70, 10));
    if (m_coinLabel)
        addChild(m_coinLabel);

    m_cardBox = DCardBox::create();
    if (m_cardBox) {
        m_cardBox->setPositionInPixels(CCPoint(440, 2));
        addChild(m_cardBox);
    }
    m_boxLabel = yellowLabel(CCPoint(480, 10));
    if (m_boxLabel)
        addChild(m_boxLabel);

    if (CCSpriteFrame* stopFrame = getSpriteFrameWithPlist("stop_icon.png", "DragonItems.plist")) {
        CCMenuItemSprite* stop = CCMenuItemSprite::itemFromNormalSprite(
            CCSprite::spriteWithSpriteFrame(stopFrame), nullptr, this, menu_selector(DragonTopMenu::onStop));
        // Anchored by its top-right corner, so the button extends left and down from the menu's
        // point (620, 34).
        stop->setAnchorPoint(CCPoint(1, 1));
        CCMenu* menu = CCMenu::menuWithItem(stop);
        menu->setAnchorPoint(CCPoint(0, 0));
        menu->setPositionInPixels(CCPoint(620, 34));
        addChild(menu);
        setStopItem(stop);
    }
    return true;
}

// Starts the chest when there are boxes but never stops it, so a later refresh to 0 leaves it
// jiggling.
void DragonTopMenu::refresh(MissionInfo* mission) {
    const int coins = mission ? mission->getEarnedCoin() : 0;
    const int boxes = mission ? getRewardCardCount(mission) : 0;
    if (m_coinLabel)
        m_coinLabel->setValue(coins);
    if (m_boxLabel)
        m_boxLabel->setValue(boxes);
    if (boxes > 0 && m_cardBox)
        m_cardBox->startJiggle();
}

void DragonTopMenu::addCoins(int amount) {
    if (!m_coinLabel)
        return;
    float duration = kCountSeconds;
    m_coinLabel->countBy(amount, &duration, nullptr, nullptr);
}

void DragonTopMenu::addBoxes(int amount) {
    if (!m_boxLabel)
        return;
    // The label is the count's only keeper: read it back and add.
    const int sum = saturateToInt(
        addFigures(std::strtoll(m_boxLabel->getString(), nullptr, 10), static_cast<long long>(amount)));
    // With "3" on the label, an amount of 1 gives 4. The sum is made from 64-bit values and
    // saturated to int, so a huge count sticks at the limit instead of wrapping.
    m_boxLabel->setValue(sum);
    if (sum > 0 && m_cardBox)
        m_cardBox->startJiggle();
}

// The order matters: noInstance is tested before sharedDragon is called, and hasInstance before
// sharedManager, so asking does not create either one.
bool DragonTopMenu::canPause() {
    DragonViewHost* host = DragonViewHost::current();
    if (!host || Dragon::noInstance() || !host->isPauseMenuClosed())
        return false;
    if (!DragonNovice::shared()->isPauseAllowed())
        return false;
    DPlayerTroopManager* team = Dragon::sharedDragon() ? Dragon::sharedDragon()->getTeam() : nullptr;
    if (!team || !team->hasControl())
        return false;
    // The team keeps control while a finger drags a gem: a second finger on
    // the stop button must not pause the drag half-way.
    if (DItemLogicManager::hasInstance() && DItemLogicManager::sharedManager()->getDragDisplay())
        return false;
    return true;
}

void DragonTopMenu::onStop(CCObject*) {
    if (!canPause())
        return;
    // current() is used unchecked because canPause has just found it non-null on the same thread.
    DragonViewHost::current()->openPauseMenu();
}
