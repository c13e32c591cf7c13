#pragma once
// HomeLayer: the home tab's root page. It holds one HomeItem (the team totals,
// the leader and team pictures, the notice bar and the menu buttons) and
// answers its buttons: the missions, summon and cards tabs, the social hub and
// the gift box (through the screen seams), and the system notices.
//
// Its build decides what it shows:
//  - a new player's first start (the tutorial's step (0,0)): nothing, and the
//    tutorial advances 1.6 s later;
//  - a helper record from the login (outside the tutorial): the record alone
//    (HelperRecordItem), every tab locked until its OK gives the home item
//    back; the system notices may then open by themselves at the next onEnter;
//  - otherwise the home item.
// The team pictures are rebuilt whenever the player's data change
// (kUserDataChangedNotification); totals and the gift message follow at the
// next slide-in, the social badge at every one.
//
// The system notices (SysNotification) open over the game screen: by the
// notices button, or by themselves as the page enters after the helper
// record when the login configuration lets them ("noShowNotice" true) and the
// game allows it (common/scene/AutoNotice.h).
//
// Ownership: an ordinary page of the home tab's stack; it retains its home
// item also while the record stands in its place. Main thread only.
#include "common/pages/NavigatorView.h"
#include "screens/HomeItemDelegate.h"

class HomeItem;

class HomeLayer : public NavigatorView, public HomeItemDelegate {
public:
    static constexpr float kTutorialStartDelay = 1.6f;

    ~HomeLayer() override;

    // A new autoreleased page on the group; null when init fails.
    static HomeLayer* create(NavigatorViewGroup* group);
    static NavigatorView* createRootPage(NavigatorViewGroup* group);
    // Installs the page as the home tab's root.
    static void registerRootPage();
    // The home sheet's frames and the team's pictures into their caches.
    static void preloadResources();

    void buildContent() override;
    void onEnter() override;
    void viewDidAppear() override;
    void onHomeItemClicked(int tag) override;

    // Opens the system notices over the menu scene; unless forced, only when
    // the login configuration lets them open by themselves.
    void showSystemNotice(bool forced);
    void onUserDataChanged(CCObject* object);

    HomeItem* getHomeItem() const { return m_homeItem; }
    void setHomeItem(HomeItem* item);
    bool isNoticePending() const { return m_isNoticePending; }

private:
    HomeLayer();

    bool m_isFirstAppearance = true;
    bool m_isNoticePending = false;
    HomeItem* m_homeItem = nullptr;
};
