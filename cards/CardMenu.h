#pragma once
// CardMenu: the cards tab's root page, "幻兽管理": five rows that open the
// team editor, the warehouse to pick a combine master, a card to evolve and
// cards to sell, and the warehouse itself. The warehouse row carries the tab
// bar's new-card count.
//
// The tutorial: at main step 2 only the team row works, at main step 4 only
// the combine row, and the guide arrow points at it; on every second
// appearance (the first, third, ...) the step's alert page is pushed instead.
// Evolve, sell and warehouse do nothing while the tutorial runs.
//
// A team whose COST is over the player's limit sends the player to the team
// editor as soon as the page has appeared. The combine row opens the
// warehouse's master pick, which leads to the combine screen.
//
// Ownership: the tab group's root page; its rows are its own. Main thread only.
#include <functional>

#include "common/pages/NavigatorView.h"

class NavigatorItem;
class QMSprite;

class CardMenu : public NavigatorView {
public:
    // A new autoreleased page on group (also tab 2's root page factory).
    static CardMenu* create(NavigatorViewGroup* group);
    static NavigatorView* createRootView(NavigatorViewGroup* group);

    // The tutorial's alert page of a step type (1 team, 2 combine).
    using TutorialAlertFactory = std::function<NavigatorView*(NavigatorViewGroup* group, int type)>;
    static void setTutorialAlertFactory(TutorialAlertFactory factory);

    void buildContent() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    void openTeamEditor();
    void onCombine();
    void onEvolve();
    void onSell();
    void onWarehouse();

    // The process's count of appearances (the tutorial's alternation).
    static int getAppearances();
    static void resetAppearances();

    QMSprite* getBadge() const { return m_badge; }
    NavigatorItem* getTeamItem() const { return m_teamItem; }
    NavigatorItem* getCombineItem() const { return m_combineItem; }
    NavigatorItem* getItemAt(int row) const;
    CCNode* getTutorialTarget() const { return m_tutorialTarget; }

private:
    CardMenu() = default;
    void onItem(void* action);
    static bool teamOverCostLimit();

    QMSprite* m_badge = nullptr;
    NavigatorItem* m_teamItem = nullptr;
    NavigatorItem* m_combineItem = nullptr;
    CCNode* m_tutorialTarget = nullptr;
};
