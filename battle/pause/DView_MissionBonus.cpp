/*
 * Shows what the mission has yielded so far, as a snapshot taken when the page is built. The
 * mission is handed to the page just before initWithGroup and taken away right after it, so
 * buildContent and its helpers must read all they need during that call. buildContent first makes
 * the alert row; addCardBoxes and addEarnings then measure it and hang the chests and figures on
 * it.
 */
#include "battle/pause/DView_MissionBonus.h"

#include <cstdlib>
#include <string>

#include "battle/Dragon.h"
#include "battle/enemies/DBonusCardBox.h"
#include "common/ShownFigures.h"
#include "common/popups/NavigatorItem_Alert.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCString.h"
#include "game/missions/MissionInfo.h"
#include "net/json/ReplyList.h"
#include "net/resources/LocalizedStrings.h"

DView_MissionBonus* DView_MissionBonus::create(NavigatorViewGroup* group) {
    MissionInfo* mission = Dragon::sharedDragon() ? Dragon::sharedDragon()->getMission() : nullptr;
    return createForMission(group, mission);
}

// The mission must be set before initWithGroup, because the content is built inside that call. It
// is cleared afterwards, so the page keeps no pointer to an object it does not retain.
DView_MissionBonus* DView_MissionBonus::createForMission(NavigatorViewGroup* group, MissionInfo* mission) {
    auto* page = new DView_MissionBonus();
    page->m_mission = mission;
    const bool made = page->initWithGroup(group);
    page->m_mission = nullptr;
    if (!made) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void DView_MissionBonus::buildContent() {
    m_bottomMargin = 0;
    setTitle(getLocalizedString("当前任务奖励查看").c_str(), kDefaultTitleColour);
    // There is nothing to cancel here, so the second call-back is null and OK simply goes back.
    m_alert = NavigatorItem_Alert::create(
        this, CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorView::goBack)), nullptr);
    if (!m_alert)
        return;
    addItem(m_alert);
    addCardBoxes();
    addEarnings();
}

void DView_MissionBonus::addCardBoxes() {
    // Without a mission this is an empty array: the loop below does not run, but m_boxes is still
    // made.
    CCArray* rarities =
        m_mission
            ? getRewardCardRarities(m_mission, shownReplyEntries(m_mission->getDroppedCards(),
                                                                 "the mission's dropped cards", kShownBoxes))
            : CCArray::array();
    // The node's x is the centre of the first chest. With w = 640, three chests give (640 - 240) /
    // 2 + 40 = 240, so they stand at 240, 320 and 400 around the middle. Seven give (640 - 320) /
    // 2 = 160, so a full row runs from 160 to 480.
    const int n = static_cast<int>(rarities->count());
    const float w = m_alert->getContentSizeInPixels().width;
    m_boxes = CCNode::node();
    // Up to five chests make one centred row; more fill rows of five downwards.
    const float x =
        n < 6 ? (w - kBoxPitch * n) * 0.5f + kBoxPitch * 0.5f : (w - (kBoxesPerRow - 1) * kBoxPitch) * 0.5f;
    m_boxes->setPositionInPixels(CCPoint(x, 210));
    m_alert->addChild(m_boxes);
    for (int i = 0; i < n; ++i) {
        // A rarity the chests do not know (missing, out of range) still shows
        // a chest, the one its drop showed, so the count on the page is right.
        const char* text = static_cast<CCString*>(rarities->objectAtIndex(i))->getCString();
        // atoi turns text that is not a number into 0, and the clamp then gives a rarity for which
        // a picture name can be built.
        const int rarity = DBonusCardBox::clampRarity(std::atoi(text));
        const std::string name = "card_box" + std::to_string(rarity) + ".png";
        CCSpriteFrame* frame = getSpriteFrameWithPlist(name.c_str(), "DragonPics.plist");
        if (!frame)
            continue; // logged by the lookup; the other chests keep their places
        CCSprite* box = CCSprite::spriteWithSpriteFrame(frame);
        // Chests 0 to 4 lie one pitch above the node's origin, at height 290 in the alert, and 5
        // to 9 on it, at 210. Chest 7, for example, gets (2 * 80, 0). An eleventh would drop
        // below, to 130.
        box->setPositionInPixels(CCPoint((i % kBoxesPerRow) * kBoxPitch, (1 - i / kBoxesPerRow) * kBoxPitch));
        m_boxes->addChild(box);
    }
}

void DView_MissionBonus::addEarnings() {
    const float w = m_alert->getContentSizeInPixels().width;
    const int coins = m_mission ? m_mission->getEarnedCoin() : 0;
    const int exp = m_mission ? m_mission->getEarnedExp() : 0;
    const ccColor3B white = ccc3(255, 255, 255);
    const ccColor3B green = ccc3(154, 255, 0);
    // Captions and figures share this helper; a label that cannot be made is skipped and the rest
    // still appear.
    auto add = [this](const std::string& text, const CCPoint& at, const ccColor3B& colour) {
        if (CCLabelTTF* label = createLabel(text.c_str(), "Helvetica-Bold", 30, CCPoint(0, 0), at, colour))
            m_alert->addChild(label);
    };
    // A caption and its figure share a height: with w = 640 they are placed at x 190 and 380. Both
    // lines, at 430 and 380, lie above the upper chest row at 290.
    add(getLocalizedString("获得金币："), CCPoint(w * 0.5f - 130, 430), white);
    // append rather than " " + a temporary: GCC 12 at -O2 warns of a false overlap there.
    add(std::string(" ").append(shownFigure(coins, FigureKind::Coins)), CCPoint(w * 0.5f + 60, 430), green);
    add(getLocalizedString("获得Exp："), CCPoint(w * 0.5f - 130, 380), white);
    add(std::string(" ").append(std::to_string(exp)), CCPoint(w * 0.5f + 60, 380), green);
}
