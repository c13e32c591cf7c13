#pragma once
// Taskgroup: the page that lists task series. The missions tab's root page is
// the normal series page; its title button pushes a second Taskgroup for the
// limited-time series, whose own button goes back. Each row is one series: its
// name, a "new" or "complete" mark and, when the series carries a rule, the
// rule's description and the time left. A tap opens the series' task list.
//
// The rows are rebuilt each time the page is about to appear, so coming back
// from a task list or a battle shows fresh done states. While the tutorial is
// at certain steps the page locks the tabs and shows the guide arrow; when the
// player holds more cards than the warehouse allows it opens the
// warehouse-full page instead of staying.
//
// Ownership: the page retains its series list; the title button is one of its
// fixed items. Main thread only.
#include "common/pages/NavigatorView.h"

class CCArray;
class MissionInfo;
class NavigatorItem;

class Taskgroup : public NavigatorView {
public:
    // Tags of the decorations: a row's done mark, the title button's "new"
    // mark and its glow.
    static constexpr int kDoneMarkTag = 40;
    static constexpr int kNewLimitedMarkTag = 41;
    static constexpr int kGlowTag = 42;

    // The tab of the mission pages.
    static constexpr int kMissionsTab = 1;

    // An autoreleased page of the group: normal series, or limited-time ones.
    static Taskgroup* create(NavigatorViewGroup* group, bool limited);
    // The missions tab's root page (the normal series).
    static NavigatorView* createRootPage(NavigatorViewGroup* group);
    // Makes createRootPage the root-page factory of the missions tab.
    static void registerRootPage();

    Taskgroup() = default;
    ~Taskgroup() override;

    void buildContent() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    // The series headers shown (MissionInfo); null before the first appearance
    // or when the task list holds none.
    virtual CCArray* getSeriesList() { return m_seriesList; }
    virtual void setSeriesList(CCArray* list);
    virtual bool isLimited() { return m_limited; }
    virtual void setLimited(bool limited) { m_limited = limited; }

    // Pushes the limited-time series page; nothing while the tutorial runs.
    void openLimitedSeries();
    // A row was tapped (the row's index in the series list, as text).
    void onSeriesTapped(CCObject* row);

    NavigatorItem* getTitleButton() const { return m_titleButton; }

private:
    void lockForTutorial();
    void decorateTitleButton(bool hasNewLimited);
    void addSeriesRow(int index, MissionInfo* series);
    void advanceTutorial();

    NavigatorItem* m_titleButton = nullptr;
    CCArray* m_seriesList = nullptr;
    bool m_limited = false;
};

// The "new" mark (blinking) or the "complete" mark of a done state, anchored
// (0, 0.5) at (15, 3/4 of the row height) on row; nothing for other states.
void addDoneStateMark(CCNode* row, int doneState);
