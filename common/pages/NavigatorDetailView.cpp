/*
 * Builds a view over the menus out of hidden layers and plays its opening and closing as two
 * timelines side by side: a flash on the flash layer that switches the content at its darkest
 * point, and a timer on the view itself that reports the end. hide cancels whatever show still has
 * pending, so the two can overlap. Subclasses fill the view in buildContent and follow it through
 * the did and will hooks.
 */
#include "common/pages/NavigatorDetailView.h"

#include <GLES/gl.h>

#include "common/pages/NavigatorView.h"
#include "common/scene/LeftArtRelease.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

namespace {
constexpr int kTopLayerTag = 2;
// Marks the view's own timer, so hide can find and stop the one show started.
constexpr int kShowHideTag = 1;
} // namespace

NDetialViewTitleItem* NDetialViewTitleItem::create(NavigatorView* page, bool showBack) {
    auto* item = new NDetialViewTitleItem();
    // The page serves only for its width here: the empty setOwnerView keeps the bar out of the
    // page's fixed layer and leaves it without an owner.
    if (!item->initTitleBar(page, "", showBack)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

NavigatorDetailView* NavigatorDetailView::create(NavigatorView* page, bool showBack) {
    auto* view = new NavigatorDetailView();
    if (!view->initWithView(page, showBack)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Climbs from the page to its container, then to the root, and looks for the top layer there. When
// a step is missing the view is still built and returned, but has no parent to keep it alive past
// the autorelease.
bool NavigatorDetailView::initWithView(NavigatorView* page, bool showBack) {
    setOwnerView(page);
    m_showBack = showBack;
    CCNode* container = page ? page->getParent() : nullptr;
    CCNode* root = container ? container->getParent() : nullptr;
    CCNode* topLayer = root ? root->getChildByTag(kTopLayerTag) : nullptr;
    if (topLayer)
        topLayer->addChild(this);
    else
        CCLOGERROR("NavigatorDetailView: the page is not in the menu scene; the view has no place to show");
    // Must come before buildContent, which may call addContent and so needs the content node.
    build();
    buildContent();
    return true;
}

// Stacks the parts by z order: background -1, content 1, title 2, extra 3, flash 4. The flash
// covers all the others, so they can change unseen beneath it.
void NavigatorDetailView::build() {
    std::string path = getResourcePath(kBackgroundFile);
    m_background = CCSprite::spriteWithFile(path.c_str());
    if (m_background) {
        m_background->setBlendFunc(ccBlendFunc{GL_ONE, GL_ZERO}); // an opaque picture: no blending
        m_background->setAnchorPoint(CCPoint(0, 0));
        m_background->setIsVisible(false);
        addChild(m_background, -1);
    } else {
        CCLOGERROR("NavigatorDetailView: no background %s", kBackgroundFile);
    }
    m_contentNode = CCNode::node();
    m_contentNode->setIsVisible(false);
    addChild(m_contentNode, 1, 1);
    m_extraNode = CCNode::node();
    m_extraNode->setIsVisible(false);
    addChild(m_extraNode, 3);

    m_titleItem = NDetialViewTitleItem::create(m_ownerView, m_showBack);
    if (m_titleItem) {
        // No page to go back on: the back button closes this view.
        if (m_showBack)
            m_titleItem->setCallback(
                CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorDetailView::hide)));
        // Only the height lasts: slideIn works out x afresh from the bar's rest position and keeps
        // y.
        m_titleItem->setPositionInPixels(0, 827);
        addChild(m_titleItem, 2, 2);
    }
    m_flashLayer = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 0), 1000, 1000);
    addChild(m_flashLayer, 4, 4);
}

void NavigatorDetailView::addContent(CCNode* node) {
    if (node)
        m_contentNode->addChild(node);
}

void NavigatorDetailView::addToTitle(CCNode* node) {
    if (node && m_titleItem)
        m_titleItem->addChild(node);
}

// With a flash duration of 0.06 s the layer is black at 0.06, when the content is revealed, and
// clear at 0.12, when didShow runs.
void NavigatorDetailView::show() {
    if (m_titleItem)
        m_titleItem->slideIn(0.12f);
    m_flashLayer->stopAllActions();
    m_flashLayer->runAction(CCSequence::actions(
        CCFadeIn::actionWithDuration(kFlashDuration),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorDetailView::revealContent)),
        CCFadeOut::actionWithDuration(kFlashDuration), nullptr));
    CCAction* after = CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(2 * kFlashDuration),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorDetailView::didShow)));
    after->setTag(kShowHideTag);
    runAction(after);
}

void NavigatorDetailView::hide() {
    if (m_hiding)
        return;
    m_hiding = true;
    if (m_titleItem)
        m_titleItem->slideOut(0.12f);
    // Also drops a revealContent still waiting, so a view closed within the first 0.06 s never
    // shows its content.
    m_flashLayer->stopAllActions();
    m_flashLayer->runAction(CCSequence::actions(
        CCFadeIn::actionWithDuration(kFlashDuration),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorDetailView::concealContent)),
        CCFadeOut::actionWithDuration(kFlashDuration), nullptr));
    // A didShow still pending must not arrive after the view has begun to close.
    stopActionByTag(kShowHideTag);
    // removeSelf comes last, because it takes the view from its parent and may free it; didHide
    // still runs on a whole view.
    CCAction* after = CCSequence::actions(
        CCDelayTime::actionWithDuration(2 * kFlashDuration),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorDetailView::didHide)),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorDetailView::removeSelf)), nullptr);
    after->setTag(kShowHideTag);
    runAction(after);
}

void NavigatorDetailView::revealContent() {
    if (m_background)
        m_background->setIsVisible(true);
    m_contentNode->setIsVisible(true);
    m_extraNode->setIsVisible(true);
}

void NavigatorDetailView::concealContent() {
    if (m_background)
        m_background->setIsVisible(false);
    m_contentNode->setIsVisible(false);
    m_extraNode->setIsVisible(false);
}

void NavigatorDetailView::removeSelf() {
    removeFromParentAndCleanup(true);
}

void NavigatorDetailView::onEnter() {
    CCNode::onEnter();
}

void NavigatorDetailView::onExit() {
    // Called on every way off the stage, not only through hide, and before the children leave, so
    // a subclass can still reach its content.
    viewWillExit();
    // Its large background, and whatever else it showed, goes once nothing
    // shows it: another detail view beneath may still show the background.
    releaseUnusedArtOnNextTick();
    CCNode::onExit();
}
