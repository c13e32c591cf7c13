#pragma once
// NavigatorDetailView: a full-screen view over the menus (card details, task
// results), placed in the menu scene's top layer (the child with tag 2 of the
// root that holds the pages' container). It has its own title bar and opens
// and closes behind a short black flash: its content shows only from the
// flash's midpoint, and it removes itself once closed. The large background
// picture leaves the texture cache when the view leaves the stage.
//
// NDetialViewTitleItem is its title bar: it belongs to no page, so its back
// button closes the detail view.
//
// Ownership: the owner page is not retained; the top layer holds the view.
// Main thread only.
#include "common/pages/NavigatorItem.h"
#include "engine/nodes/CCNode.h"
#include "engine/touch/CCTouchDelegate.h"

class CCLayerColor;
class CCSprite;
class NavigatorView;

class NDetialViewTitleItem : public NavigatorItem {
public:
    // A title bar with empty text; null when it cannot be made.
    static NDetialViewTitleItem* create(NavigatorView* page, bool showBack);
    // Neither joins a page's fixed layer nor keeps an owner page.
    void setOwnerView(NavigatorView* page) override {}
};

class NavigatorDetailView : public CCNode, public CCTouchDelegate {
public:
    static constexpr const char* kBackgroundFile = "carddetail_fullBG.jpg";
    static constexpr float kFlashDuration = 0.06f;

    // A new autoreleased view over the page, in the top layer, not shown yet.
    static NavigatorDetailView* create(NavigatorView* page, bool showBack);

    virtual NavigatorView* getOwnerView() { return m_ownerView; }
    virtual void setOwnerView(NavigatorView* page) { m_ownerView = page; }
    virtual void buildContent() {}
    virtual void viewWillExit() {}
    virtual void didShow() {}
    virtual void didHide() {}
    // The title slides in; the content shows at the flash's midpoint; didShow
    // after 0.12 s.
    virtual void show();

    // Remembers page and flag, joins the top layer, builds, then buildContent.
    bool initWithView(NavigatorView* page, bool showBack);
    void addContent(CCNode* node);
    void addToTitle(CCNode* node);
    // The title slides out; the content hides at the flash's midpoint; didHide
    // and removal after 0.12 s. A second call does nothing.
    void hide();

    void onEnter() override;
    void onExit() override;

    CCNode* getContentNode() const { return m_contentNode; }
    CCNode* getExtraNode() const { return m_extraNode; }
    NDetialViewTitleItem* getTitleItem() const { return m_titleItem; }
    CCSprite* getBackground() const { return m_background; }
    CCLayerColor* getFlashLayer() const { return m_flashLayer; }

protected:
    void build();
    void revealContent();
    void concealContent();
    void removeSelf();

    NavigatorView* m_ownerView = nullptr;
    CCNode* m_extraNode = nullptr;
    NDetialViewTitleItem* m_titleItem = nullptr;
    CCNode* m_contentNode = nullptr;
    CCSprite* m_background = nullptr;
    CCLayerColor* m_flashLayer = nullptr;
    bool m_showBack = false;
    bool m_hiding = false;
};
