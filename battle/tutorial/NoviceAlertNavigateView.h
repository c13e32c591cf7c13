#pragma once
// NoviceAlertNavigateView: the tutorial's page that sends the player to another
// tab or says what comes next. One of five fixed texts on an alert panel, no
// title and no back button, optionally one OK button (menu tag 111) that calls
// back the page that opened it. When it has appeared it restricts the tab bar
// and points the tutorial arrow at the tab to use:
//   1, 2  team editing / fusion: only the cards tab (2), arrow at it
//   3     gems explained: every tab off, arrow at the OK button
//   4     the gold summon: only the summons tab (4), arrow at it
//   5     the tutorial is over: nothing (its OK gives the tabs back)
// The page never moves the tutorial step itself: its openers do.
//
// Ownership: an ordinary page of its tab's stack; the OK target is not
// retained (the opener is the page below this one on the stack). Main thread
// only.
#include "common/pages/NavigatorView.h"

class NoviceAlertNavigateView : public NavigatorView {
public:
    static constexpr int kOkMenuTag = 111;

    // A new autoreleased page of type (1 to 5; any other shows no text) built
    // in group; the opener pushes it.
    static NoviceAlertNavigateView* create(NavigatorViewGroup* group, int type);
    // The text of a type, not localized; "" outside 1 to 5.
    static const char* textOfType(int type);
    // The summon page's tutorial page of a type with its OK call-back (none
    // when selector is null): the factory the summon page is given at launch.
    static NavigatorView* createForSummons(NavigatorViewGroup* group, int type, CCObject* okTarget,
                                           SEL_CallFunc okSelector);

    // Stores the OK call-back and shows the button (once, whatever the calls).
    void setOkCallback(CCObject* target, SEL_CallFunc selector);
    // The OK button when a call-back is set; nothing otherwise.
    void showOkButton();

    void buildContent() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    int getType() const { return m_type; }

private:
    NoviceAlertNavigateView() = default;
    void buildBackground();
    void addStepText();
    void pointAtTab();
    void onOk(CCObject* sender);

    int m_type = 0;
    CCObject* m_okTarget = nullptr;
    SEL_CallFunc m_okSelector = nullptr;
};
