#pragma once
// NavigatorViewGroup: the page stack of one tab (or of the battle's pause
// menu). Pages are added to the group's container when pushed and removed
// (with cleanup) when popped; the top page is the one on screen.
//
// Root pages come from per-tab factories that the subsystem owning each tab
// registers (setRootViewFactory); the world reset forgets them. A tab without
// one, or whose factory fails, gets an empty base page, so the menus always run.
//
// Ownership: the stack retains its pages and the group retains its container.
// Pending show and hide call-backs name the group: destroying it stops the
// actions of its pages, so none is called on a dead group. Main thread only.
#include "engine/support/CCObject.h"

class CCArray;
class CCFiniteTimeAction;
class CCNode;
class NavigatorView;

class NavigatorViewGroup : public CCObject {
public:
    // Makes the root page of a tab's group; null when it cannot.
    typedef NavigatorView* (*RootViewFactory)(NavigatorViewGroup* group);
    // The factory of a tab's root page (0 to 5); null removes it.
    static void setRootViewFactory(int tab, RootViewFactory factory);
    static RootViewFactory getRootViewFactory(int tab);

    // A new autoreleased group with an empty stack, adding its pages to container.
    static NavigatorViewGroup* create(CCNode* container);
    ~NavigatorViewGroup() override;

    // The tab number (0 to 5); -1 for a group that is no tab's.
    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }
    CCNode* getContainer() const { return m_container; }

    // Appends the page, adds it to the container, closes its overlays and lays
    // it out; no animation.
    void pushView(NavigatorView* page);
    // pushView, then the old top (if any) slides out and the new one slides in.
    void pushViewAnimated(NavigatorView* page);
    // The page slides out, then comes off the stack (if it is still the top).
    void popViewAnimated(NavigatorView* page);
    // Removes the top page; the new top (if any) slides in.
    void popView();
    // Removes every page above the first, the last first; the number left.
    int popToRoot();
    // The top slides out, then the stack goes back to its root, which slides in.
    void popToRootAnimated();
    // Slides the top page in / out, then runs the call-back (null for none).
    // With no page the call-back runs at once.
    void showTopView(CCFiniteTimeAction* callback);
    void hideTopView(CCFiniteTimeAction* callback);

    NavigatorView* topView() const;
    int viewCount() const;
    bool hasViews() const { return viewCount() > 0; }

    // createRootView when the stack is empty.
    void ensureRootView();
    // Pushes the root page of the group's tab, without animation; nothing for a
    // group that is no tab's.
    virtual void createRootView();

private:
    NavigatorViewGroup();
    // Takes the page out of the container and the stack.
    void removePage(NavigatorView* page);
    void showPage(CCObject* page);
    void popIfTop(CCObject* page);
    void popToRootAndShow();

    int m_type = -1;
    CCArray* m_stack = nullptr;
    CCNode* m_container = nullptr;
};
