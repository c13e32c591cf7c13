/*
 * Keeps one page group per tab and moves between them with two chained slides: the old group's top
 * page goes out, then the new group's top page comes in. A busy flag spans both slides and refuses
 * other switches, and the page sliding in is remembered so that its early removal can end the
 * switch too. setup builds the groups and makes the first switch, so the view container must be
 * set before it.
 */
#include "common/pages/Navigator.h"
#include "common/GameLayerHooks.h"

#include "services/PlatformServices.h"
#include "common/Cardmanager.h"
#include "common/pages/NavigatorView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"

namespace {
Navigator* s_navigator = nullptr;
}

Navigator* Navigator::shared() {
    if (!s_navigator) {
        s_navigator = new Navigator();
        ccRegisterWorldPurge("Navigator", kCCPurgeCommon, &Navigator::purge);
    }
    return s_navigator;
}

void Navigator::purge() {
    Navigator* navigator = s_navigator;
    // Cleared before the release, so a pageLeftStack call made while the groups are torn down
    // finds no navigator and does nothing.
    s_navigator = nullptr;
    CC_SAFE_RELEASE(navigator);
}

bool Navigator::exists() {
    return s_navigator != nullptr;
}

Navigator::Navigator() {
    m_groups = new CCArray();
}

Navigator::~Navigator() {
    m_groups->removeAllObjects();
    m_groups->release();
}

void Navigator::setup() {
    m_groups->removeAllObjects();
    // With no current group, switchTo below sees index -1 and has nothing to slide out, so the
    // first tab slides in at once.
    m_currentGroup = nullptr;
    for (int tab = 0; tab < kNavigatorTabCount; ++tab) {
        NavigatorViewGroup* group = NavigatorViewGroup::create(m_viewContainer);
        group->setType(tab);
        m_groups->addObject(group);
    }
    switchTo(initialTab());
}

NavigatorViewGroup* Navigator::groupAt(int tab) const {
    if (tab < 0 || tab >= int(m_groups->count()))
        return nullptr;
    return static_cast<NavigatorViewGroup*>(m_groups->objectAtIndex(tab));
}

int Navigator::currentTabIndex() const {
    if (!m_currentGroup)
        return -1;
    // A group given through setCurrentGroup need not be in the array; it then counts as no tab,
    // and a tap on any enabled tab is a real switch.
    unsigned int index = m_groups->indexOfObject(m_currentGroup);
    return index == CCArray::kNotFound ? -1 : int(index);
}

bool Navigator::isTabDisabled(int tab) const {
    if (tab < 0 || tab >= kNavigatorTabCount)
        return true;
    return (m_disabledTabs >> tab) & 1u;
}

void Navigator::enableOnlyTab(int tab) {
    if (tab < 0 || tab >= 32) {
        m_disabledTabs = ~0u;
        return;
    }
    // For tab 3 only bit 3 stays clear, and the arrow points at x = 3 * 50 + 40 = 190.
    m_disabledTabs = ~(1u << tab);
    showGuideArrowAtPoint(float(tab * 50 + 40), 40.f);
}

bool Navigator::switchTo(int tab, NavigatorView* page) {
    if (isTabDisabled(tab) || !groupAt(tab))
        return false;
    int current = currentTabIndex();
    if (m_busy)
        return false; // a tap while the tabs slide would cut the running switch short
    if (tab != current || page) {
        if (tab == current) {
            CCLOGERROR("Navigator: a page for the tab already shown is not pushed");
            return false;
        }
        m_busy = true;
        NavigatorViewGroup* group = groupAt(tab);
        // The target group is brought to its root before the optional page goes on top, so a tab
        // left on a deeper page opens at its root.
        group->ensureRootView();
        group->popToRoot();
        if (page)
            group->pushView(page);
        NavigatorViewGroup* oldGroup = m_currentGroup;
        m_currentGroup = group;
        // The old group is only hidden here; onPreviousGroupHidden cuts it back to its root once
        // it is off the screen.
        m_switchPage = group->topView();
        if (oldGroup && oldGroup->hasViews())
            oldGroup->hideTopView(CCCallFuncO::actionWithTarget(
                this, callfuncO_selector(Navigator::onPreviousGroupHidden), oldGroup));
        else
            group->showTopView(
                CCCallFunc::actionWithTarget(this, callfunc_selector(Navigator::onSwitchDone)));
        return true;
    }
    NavigatorViewGroup* group = m_currentGroup;
    if (!group || group->viewCount() < 2)
        return false;
    group->popToRootAnimated();
    return true;
}

// Runs between the two slides. The current group and its top page are read again, because either
// may have changed while the old page slid out; with no page left to show, the switch ends here.
void Navigator::onPreviousGroupHidden(CCObject* oldGroup) {
    NavigatorViewGroup* group = m_currentGroup;
    if (group && group->hasViews()) {
        m_switchPage = group->topView();
        group->showTopView(CCCallFunc::actionWithTarget(this, callfunc_selector(Navigator::onSwitchDone)));
    } else {
        onSwitchDone();
    }
    if (oldGroup != group)
        static_cast<NavigatorViewGroup*>(oldGroup)->popToRoot();
}

void Navigator::onSwitchDone() {
    m_busy = false;
    m_switchPage = nullptr;
}

// Pages other than the one sliding in leave the running switch alone.
void Navigator::pageLeftStack(NavigatorView* page) {
    // The page carried the call-back that ends the switch: end it here.
    if (s_navigator && s_navigator->m_busy && page == s_navigator->m_switchPage)
        s_navigator->onSwitchDone();
}

// The first match wins: tutorial step or saved battle, then a team over its cost limit, then the
// lottery. An earlier return leaves the "JumpToLottery" flag set for a later call.
int Navigator::initialTab() {
    const int mainStep = gameTutorialMainStep();
    const int battleState = gameSavedBattleState();
    if (mainStep == 1 || mainStep == 3 || mainStep == 5 || mainStep == 6 || battleState == 2 ||
        battleState == 1)
        return kNavigatorTabTasks;
    if (mainStep == 2 || mainStep == 4)
        return kNavigatorTabCards;
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    CardTeamStats team = cards->getTeamStats();
    if (team["spend"] > cards->getCostLimit())
        return kNavigatorTabCards;
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    if (mainStep == 7 || settings->getBoolForKey("JumpToLottery", false)) {
        settings->setBoolForKey("JumpToLottery", false);
        settings->flush();
        CCUserSettings::purgeSharedUserSettings();
        return kNavigatorTabSummons;
    }
    return kNavigatorTabHome;
}
