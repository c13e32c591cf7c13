/*
 * Shows the team that will fight a task, with the helper in a slot of its own, the leader skills
 * of both sides and the names of series and task. create sets the task before it calls build,
 * since everything build lays out is read from it. build makes the panel first, then the start
 * button, the team block and the names on top of it. The page changes nothing in the task; its
 * button only passes the task on to the start callback.
 */
#include "missions/pages/FriendsHelpTeamView.h"

#include "game/tutorial/Novice.h"
#include "common/cards/CardPictures.h"
#include "common/cards/Cardsprite.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorItem.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "game/missions/SoldierCardAttributes.h"
#include "game/missions/SoldierInfo.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {

constexpr const char* kHeaderTip = "选择其他玩家协助自己，任务完成后你和对方都有机会获得友情PT。";
constexpr const char* kLeadSkill = "LEADSKILL:";
// The six slots, 97 apart and 90 wide, centred on the 600-wide panel: the row
// from 70 ran from 25 to 600 and the helper's card over the panel's right rim.
constexpr float kFirstSlotX = 58;

// Pixels per point. Font and box sizes are given in points and therefore divided by it, while
// positions are set in pixels: at a factor of 2 a 24 pixel font is asked for as 12.
float contentScale() {
    return CCDirector::sharedDirector()->getContentScaleFactor();
}

// A "Helvetica" label of the block's size placed in pixels; null when it
// cannot be made.
CCLabelTTF* addLabel(CCNode* parent, const std::string& text, const ccColor3B& colour, const CCPoint& anchor,
                     const CCPoint& position) {
    CCLabelTTF* label = CCLabelTTF::labelWithString(text.c_str(), "Helvetica", 24 / contentScale());
    if (!label)
        return nullptr;
    label->setColor(colour);
    label->setAnchorPoint(anchor);
    label->setPositionInPixels(position);
    parent->addChild(label);
    return label;
}

// A skill description in its 568 x 60 box.
void addDescription(CCNode* parent, const std::string& text, int alignment, const CCPoint& anchor,
                    const CCPoint& position) {
    // Alignment 0 sets the text to the left and 2 to the right; callers pair it with a left or
    // right anchor, so that the box and its text keep to the same rim.
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(text.c_str(), CCSize(568 / contentScale(), 60 / contentScale()),
                                    alignment, "Helvetica", 24 / contentScale());
    if (!label)
        return;
    label->setAnchorPoint(anchor);
    label->setPositionInPixels(position);
    parent->addChild(label);
}

float widthOf(CCLabelTTF* label) {
    // A label that could not be made counts as 0 wide, so its neighbour moves up to the rim
    // instead of reading a null pointer.
    return label ? label->getContentSizeInPixels().width : 0.f;
}

bool isHelper(SoldierInfo* soldier) {
    // Strangers count as helpers as well: they fill the helper slot, even though their leader
    // skill does not work.
    return soldier->getBelongTyped() == SoldierInfo::kFriendHelper ||
           soldier->getBelongTyped() == SoldierInfo::kStrangerHelper;
}

} // namespace

FriendsHelpTeamView* FriendsHelpTeamView::create(MissionInfo* mission, NavigatorViewGroup* group) {
    auto* page = new FriendsHelpTeamView();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    // Must come before build, which reads the fighters, skills and names from the task.
    page->setMissionInfo(mission);
    page->build();
    page->setScrollEnabled(false);
    page->autorelease();
    return page;
}

FriendsHelpTeamView::~FriendsHelpTeamView() {
    CC_SAFE_RELEASE(m_mission);
}

void FriendsHelpTeamView::setMissionInfo(MissionInfo* mission) {
    // Retain before release, so that setting the same task again cannot free it.
    CC_SAFE_RETAIN(mission);
    CC_SAFE_RELEASE(m_mission);
    m_mission = mission;
}

void FriendsHelpTeamView::setStartCallback(CCObject* target, SEL_CallFuncO selector) {
    m_startTarget = target;
    m_startSelector = selector;
}

void FriendsHelpTeamView::buildContent() {
    const std::string title = getLocalizedString("合作战队详情");
    if (Novice::sharedNovice()->isActive())
        setTitle(title.c_str(), false, kDefaultTitleColour);
    else
        setTitle(title.c_str());
}

void FriendsHelpTeamView::viewDidAppear() {
    NavigatorView::viewDidAppear();
    showHeaderTip(getLocalizedString(kHeaderTip).c_str(), 0);
}

void FriendsHelpTeamView::build() {
    m_panel = NavigatorItem::create();
    if (!m_panel->initWithSize(this, CCSize(610, 560))) {
        // Without a panel the page stays without content. The return is needed because the steps
        // below use m_panel unchecked.
        m_panel = nullptr;
        return;
    }
    addItem(m_panel);
    if (CCMenuItemBT* button = CCMenuItemBT::createWithFile(
            getResourcePath("btn_300X84_green.png").c_str(), getLocalizedString("开始任务").c_str(), this,
            menu_selector(FriendsHelpTeamView::onStart), 30 / contentScale(), -1, 1.f)) {
        CCMenu* menu = CCMenu::menuWithItem(button);
        menu->setAnchorPoint(CCPoint(0.5f, 0.5f));
        // 305 is the middle of the 610 wide panel. The button sits at the menu's origin, so moving
        // the menu moves the button.
        menu->setPositionInPixels(305, 60);
        button->setPosition(CCPoint(0, 0));
        m_panel->addChild(menu);
    }
    addTeamBlock();
    addNames();
}

void FriendsHelpTeamView::addTeamBlock() {
    CCSprite* block = CCSprite::spriteWithFile(getResourcePath("attackselect_bg.png").c_str());
    // Without the background there are no slots or skill texts, but build still adds the names.
    if (!block)
        return;
    block->setPositionInPixels(305, 294);
    m_panel->addChild(block);
    m_block = block;

    CCArray* fighters = m_mission ? m_mission->getPlayerSoldiers() : nullptr;
    const int count = fighters ? static_cast<int>(fighters->count()) : 0;
    // The helper is known by two things together: it is the last fighter and its side is a
    // helper's. If the last one is an own card, there is no helper and it counts as a team member.
    SoldierInfo* helper = count > 0 ? static_cast<SoldierInfo*>(fighters->lastObject()) : nullptr;
    if (helper && !isHelper(helper))
        helper = nullptr;
    // With four own cards and a helper, count is 5 and teamCount 4: the slots 0 to 3 take the
    // cards.
    const int teamCount = helper ? count - 1 : count;
    for (int slot = 0; slot < kSlots; ++slot) {
        SoldierInfo* fighter = nullptr;
        if (slot < teamCount && slot < kHelperSlot)
            fighter = static_cast<SoldierInfo*>(fighters->objectAtIndex(static_cast<unsigned int>(slot)));
        else if (slot == kHelperSlot)
            fighter = helper;
        CardAttributes* card = fighter ? getCardAttributeDictionary(fighter) : nullptr;
        // Empty slots ask for a picture too, with a null card and false, so the call tells them
        // from a fighter whose card was not found.
        Cardsprite* picture = createCardPicture(card, fighter != nullptr);
        if (!picture)
            continue;
        if (fighter) {
            picture->setCardAttributes(card);
            // No callback is passed: here the summary is only for looking, unlike on the choice
            // page, where it confirms a helper.
            picture->setOverviewOnTap(this, fighter->getCardInfo(), nullptr, "");
        }
        picture->setScale(0.9f);
        // Slot 0 is centred at 58 and the sixth at 58 + 97 * 5 = 543; at 90 wide the row runs from
        // 13 to 588.
        picture->setPositionInPixels(kFirstSlotX + 97 * slot, 184);
        // The tag makes a slot's picture findable later: slot 3 has kSlotTag + 3.
        block->addChild(picture, 0, kSlotTag + slot);
    }

    const ccColor3B yellow = ccc3(255, 255, 0), green = ccc3(0, 255, 0);
    CCLabelTTF* lead = addLabel(block, kLeadSkill, yellow, CCPoint(0, 0), CCPoint(26, 320));
    // The skill name follows its heading at a gap of 10: a heading 150 wide puts it at 26 + 150 +
    // 10 = 186.
    addLabel(block, getLeaderSkillName(m_mission), green, CCPoint(0, 0),
             CCPoint(26 + widthOf(lead) + 10, 320));
    addDescription(block, getLeaderSkillDesc(m_mission), 0, CCPoint(0, 0), CCPoint(26, 254));

    if (isHelperFriend(m_mission)) {
        // The helper's side is laid out from the right, so the name is made first and its width
        // places the heading: a name 200 wide lets the heading end at 584 - 200 - 10 = 374.
        CCLabelTTF* name =
            addLabel(block, getHelperLeaderSkillName(m_mission), green, CCPoint(1, 0), CCPoint(584, 90));
        addLabel(block, kLeadSkill, yellow, CCPoint(1, 0), CCPoint(584 - widthOf(name) - 10, 90));
        addDescription(block, getHelperLeaderSkillDesc(m_mission), 2, CCPoint(1, 0), CCPoint(584, 24));
    } else {
        // A stranger's leader skill does not work, so one notice takes the place of name and
        // description, about midway between their heights of 90 and 24.
        addLabel(block, getLocalizedString("陌生人不能发动其队长技能"), ccc3(0, 200, 255), CCPoint(1, 0),
                 CCPoint(584, 56));
    }
}

void FriendsHelpTeamView::addNames() {
    if (!m_mission)
        return;
    const float size = 30 / contentScale();
    const std::string series = MissionManager::sharedManager()->getSeriesNameOfTask(m_mission->getCodenum());
    const std::string task = m_mission->getName();
    // The entries hold references to the two strings, so series and task must outlive the loop.
    // The names keep equal margins on the 610 wide panel: the series starts at 24, and the task
    // ends at 586, 24 from the right rim.
    const struct {
        const std::string& text;
        CCPoint anchor;
        CCPoint position;
    } names[] = {{series, CCPoint(0, 0), CCPoint(24, 520)}, {task, CCPoint(1, 0), CCPoint(586, 480)}};
    for (const auto& name : names) {
        CCLabelTTF* label = CCLabelTTF::labelWithString(name.text.c_str(), "Helvetica-Bold", size);
        // One name that cannot be drawn does not keep the other from showing.
        if (!label)
            continue;
        label->setColor(ccc3(0, 255, 0));
        label->setAnchorPoint(name.anchor);
        label->setPositionInPixels(name.position);
        m_panel->addChild(label);
    }
}

void FriendsHelpTeamView::onStart(CCObject*) {
    // The menu sender is ignored and the task is passed instead; without a callback the button
    // does nothing. When the choice page opened this one, the call lands in its onTeamConfirmed.
    if (m_startTarget && m_startSelector)
        (m_startTarget->*m_startSelector)(m_mission);
}
