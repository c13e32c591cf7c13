#pragma once
// Navigator: the six tabs of the menu side (0 home, 1 tasks, 2 cards, 3 shop,
// 4 summons, 5 menu). It owns one page stack per tab, knows the tab on screen,
// switches tabs with short slides, can disable tabs for the tutorial and picks
// the tab shown first.
//
// A switch runs: busy set -> the old tab's top slides out (0.12 s) -> the new
// tab's top slides in (0.12 s) -> busy cleared. Tab taps that arrive while busy
// are ignored, and busy is cleared however the switch ends (also when the page
// sliding in leaves its stack first), so the bar can never stay dead.
//
// Lifetime: made by the first shared() (the menu scene's set-up) and released
// by purge() (when the menus are left, and by the world reset); the next
// shared() makes a new, empty navigator. The menu scene hands it the node its
// pages live in (setViewContainer) before setup. Main thread only.
#include "engine/support/CCObject.h"

class CCArray;
class CCNode;
class NavigatorMenu;
class NavigatorView;
class NavigatorViewGroup;

enum NavigatorTab {
    kNavigatorTabHome = 0,
    kNavigatorTabTasks = 1,
    kNavigatorTabCards = 2,
    kNavigatorTabShop = 3,
    kNavigatorTabSummons = 4,
    kNavigatorTabMenu = 5,
    kNavigatorTabCount = 6,
};

class Navigator : public CCObject {
public:
    static Navigator* shared();
    static void purge();
    // Whether a navigator exists (shared() would not make one).
    static bool exists();
    ~Navigator() override;

    // The menu scene (not retained) and the node that holds every tab's pages.
    void setGameScene(CCNode* scene) { m_gameScene = scene; }
    CCNode* getGameScene() const { return m_gameScene; }
    void setViewContainer(CCNode* container) { m_viewContainer = container; }
    CCNode* getViewContainer() const { return m_viewContainer; }

    // Makes the six groups on the view container and shows the first tab.
    void setup();
    // Shows the tab; with a page (only for a tab other than the current one) the
    // page is pushed on that tab's root. The current tab again goes back to its
    // root when it shows a deeper page. False when nothing happened: a disabled
    // tab, a switch still running, the current tab at its root, or a page for
    // the current tab.
    bool switchTo(int tab, NavigatorView* page = nullptr);
    // The first tab: from the tutorial step, the saved battle state, the team's
    // cost and the "JumpToLottery" flag (which it clears once used).
    static int initialTab();

    // Tabs outside 0..5 count as disabled.
    bool isTabDisabled(int tab) const;
    // Bit n set disables tab n; 0 enables all.
    void setDisabledTabs(unsigned int mask) { m_disabledTabs = mask; }
    unsigned int getDisabledTabs() const { return m_disabledTabs; }
    // Disables every tab but this one (all of them for a tab outside 0..31)
    // and points the tutorial arrow at it.
    void enableOnlyTab(int tab);

    // Index of the current group among the tabs; -1 for none (or the battle's).
    int currentTabIndex() const;
    NavigatorViewGroup* currentGroup() const { return m_currentGroup; }
    // Makes a group current without a switch: the battle's pause pages take
    // touches only while their group is current.
    void setCurrentGroup(NavigatorViewGroup* group) { m_currentGroup = group; }
    // Null outside 0..5.
    NavigatorViewGroup* groupAt(int tab) const;
    bool isBusy() const { return m_busy; }

    // The tab bar (not retained; it tells the navigator when it goes).
    NavigatorMenu* getMenu() const { return m_menu; }
    void setMenu(NavigatorMenu* menu) { m_menu = menu; }

    // A group took a page off its stack (any navigator, if one exists).
    static void pageLeftStack(NavigatorView* page);

private:
    Navigator();
    void onPreviousGroupHidden(CCObject* oldGroup);
    void onSwitchDone();

    CCNode* m_gameScene = nullptr;
    NavigatorViewGroup* m_currentGroup = nullptr;
    unsigned int m_disabledTabs = 0;
    bool m_busy = false;
    CCArray* m_groups = nullptr;
    CCNode* m_viewContainer = nullptr;
    NavigatorMenu* m_menu = nullptr;
    // The page whose slide-in ends the running switch.
    NavigatorView* m_switchPage = nullptr;
};
