/*
 * Keeps a stack of pages and moves between them by chaining slides: the outgoing page gets a
 * call-back that runs when its slide-out ends, and that call-back changes the stack or slides the
 * next page in. The stack can therefore change between the start of a slide and its call-back,
 * which is why showPage and popIfTop check it again. Additions go through pushView and removals
 * through removePage, which keep the stack and the container's children in step. Root pages are
 * built from a table of factories shared by the groups and indexed by tab number.
 */
#include "common/pages/NavigatorViewGroup.h"

#include <array>

#include "common/pages/Navigator.h"
#include "common/pages/NavigatorView.h"
#include "common/scene/LeftArtRelease.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/nodes/CCNode.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {

constexpr int kTabs = 6;
std::array<NavigatorViewGroup::RootViewFactory, kTabs> s_rootFactories{};

// Runs a call-back that has no page to run on.
void runDetached(CCFiniteTimeAction* callback) {
    // A null or an action that is not a CCCallFunc fails the cast and is dropped without running.
    if (auto* call = dynamic_cast<CCCallFunc*>(callback))
        call->execute();
}

} // namespace

void NavigatorViewGroup::setRootViewFactory(int tab, RootViewFactory factory) {
    if (tab < 0 || tab >= kTabs) {
        CCLOGERROR("NavigatorViewGroup: no tab %d for a root page", tab);
        return;
    }
    // The world reset forgets them; the game registers them again when it starts again.
    ccRegisterWorldPurge("NavigatorViewGroup root pages", kCCPurgeCommon, [] { s_rootFactories = {}; });
    s_rootFactories[tab] = factory;
}

NavigatorViewGroup::RootViewFactory NavigatorViewGroup::getRootViewFactory(int tab) {
    return tab >= 0 && tab < kTabs ? s_rootFactories[tab] : nullptr;
}

NavigatorViewGroup::NavigatorViewGroup() {
    m_stack = new CCArray();
}

NavigatorViewGroup::~NavigatorViewGroup() {
    // Stopped before the stack lets go: the container may still hold these pages as children, so
    // they can outlive the group while their actions name it.
    for (CCObject* object : *m_stack)
        static_cast<NavigatorView*>(object)->stopAllActions();
    m_stack->removeAllObjects();
    m_stack->release();
    CC_SAFE_RELEASE(m_container);
}

NavigatorViewGroup* NavigatorViewGroup::create(CCNode* container) {
    auto* group = new NavigatorViewGroup();
    CC_SAFE_RETAIN(container);
    group->m_container = container;
    group->autorelease();
    return group;
}

NavigatorView* NavigatorViewGroup::topView() const {
    return static_cast<NavigatorView*>(m_stack->lastObject());
}

int NavigatorViewGroup::viewCount() const {
    return int(m_stack->count());
}

void NavigatorViewGroup::pushView(NavigatorView* page) {
    if (!page)
        return;
    m_stack->addObject(page);
    if (m_container)
        m_container->addChild(page);
    page->closeOverlays();
    page->layoutItems();
}

void NavigatorViewGroup::pushViewAnimated(NavigatorView* page) {
    if (!page)
        return;
    // Read before pushView, after which topView would return the new page. With A on the stack and
    // B pushed, A slides out for 0.12 s, then showPage slides B in for another 0.12 s.
    NavigatorView* oldTop = topView();
    pushView(page);
    if (oldTop)
        oldTop->hideAnimated(
            CCCallFuncO::actionWithTarget(this, callfuncO_selector(NavigatorViewGroup::showPage), page),
            NavigatorView::kSlideDuration);
    else
        page->showAnimated(nullptr, NavigatorView::kSlideDuration);
}

void NavigatorViewGroup::showPage(CCObject* page) {
    // The page may have left the stack while the old top slid out.
    if (m_stack->containsObject(page))
        static_cast<NavigatorView*>(page)->showAnimated(nullptr, NavigatorView::kSlideDuration);
}

void NavigatorViewGroup::popViewAnimated(NavigatorView* page) {
    if (!page)
        return;
    page->hideAnimated(
        CCCallFuncO::actionWithTarget(this, callfuncO_selector(NavigatorViewGroup::popIfTop), page),
        NavigatorView::kSlideDuration);
}

void NavigatorViewGroup::popIfTop(CCObject* page) {
    // A second pop of the same page finds another top and does nothing, so it cannot take the page
    // below as well.
    if (page == topView())
        popView();
}

void NavigatorViewGroup::popView() {
    NavigatorView* top = topView();
    if (!top)
        return;
    removePage(top);
    if (NavigatorView* newTop = topView())
        newTop->showAnimated(nullptr, NavigatorView::kSlideDuration);
}

int NavigatorViewGroup::popToRoot() {
    // With three pages the third goes, then the second, and 1 is returned; an empty stack gives 0.
    while (m_stack->count() > 1)
        removePage(topView());
    return viewCount();
}

void NavigatorViewGroup::popToRootAnimated() {
    NavigatorView* top = topView();
    if (!top)
        return;
    top->hideAnimated(
        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorViewGroup::popToRootAndShow)),
        NavigatorView::kSlideDuration);
}

void NavigatorViewGroup::popToRootAndShow() {
    popToRoot();
    if (NavigatorView* root = topView())
        root->showAnimated(nullptr, NavigatorView::kSlideDuration);
}

void NavigatorViewGroup::showTopView(CCFiniteTimeAction* callback) {
    if (NavigatorView* top = topView())
        top->showAnimated(callback, NavigatorView::kSlideDuration);
    else
        runDetached(callback);
}

void NavigatorViewGroup::hideTopView(CCFiniteTimeAction* callback) {
    // The page stays on the stack, so showTopView can bring it back.
    if (NavigatorView* top = topView())
        top->hideAnimated(callback, NavigatorView::kSlideDuration);
    else
        runDetached(callback);
}

void NavigatorViewGroup::removePage(NavigatorView* page) {
    // The stack and the container may hold the last references; this one keeps the page alive
    // until pageLeftStack has used it.
    page->retain();
    if (page->getParent())
        page->removeFromParentAndCleanup(true);
    m_stack->removeObject(page);
    Navigator::pageLeftStack(page);
    page->release();
    // The art only the page showed goes once it is gone.
    releaseUnusedArtOnNextTick();
}

void NavigatorViewGroup::ensureRootView() {
    if (m_stack->count() == 0)
        createRootView();
}

void NavigatorViewGroup::createRootView() {
    // The type starts at -1, so setType must come before this call for a root to be made.
    if (m_type < 0 || m_type >= kTabs)
        return;
    NavigatorView* root = nullptr;
    if (RootViewFactory factory = s_rootFactories[m_type]) {
        root = factory(this);
        if (!root)
            CCLOGERROR(
                "NavigatorViewGroup: the root page of tab %d could not be made; an empty page stands in",
                m_type);
    }
    // Reached both without a factory and after one failed. If this is null too, pushView ignores
    // it and the stack stays empty, so the next ensureRootView tries again.
    if (!root)
        root = NavigatorView::create(this);
    pushView(root);
}
