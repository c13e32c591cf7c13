#pragma once
// NavigatorItem: a row or widget of a menu page (NavigatorView). It knows its
// page, slides in and out with it, and runs a click call-back. Three kinds:
//  - title bar (type 0): lives in the page's fixed layer (z 2, tag 2), takes
//    its own touches at priority -133 and answers only in the left 30 % of its
//    width, where the back button is; plays the back sound;
//  - normal row (type 1): lives in the page's scrolling panel and gets its
//    taps from the page; grows a little while pressed; plays the button sound;
//  - fixed item (type 3): lives in the page's fixed layer and takes its own
//    touches at priority -133; plays the button sound.
//
// Every initialiser leaves the item hidden (opacity 0, off its rest position)
// until the page slides it in. An item ignores touches while it slides, while
// it is not fully opaque, and while it has no click call-back.
//
// Ownership: the item retains its call-back; the owner page is not retained
// (the page holds its items). Positions and sizes are design units (pixels of
// the 640 x 960 design). Main thread only.
#include "common/pages/CCSprite_BaseTouch.h"
#include "engine/support/ccTypes.h"

class CCCallFunc;
class CCLabelTTF;
class NavigatorView;

enum NavigatorItemType {
    kNavigatorItemTitleBar = 0,
    kNavigatorItemNormal = 1,
    kNavigatorItemFixed = 3,
};

// Priority of title bars and fixed items: before the tab bar and the menus.
inline constexpr int kNavigatorItemTouchPriority = -133;
// The tag of the slide actions; an item that runs one ignores touches.
inline constexpr int kNavigatorItemSlideTag = 1;
// Tags of a title bar's text label and of its image.
inline constexpr int kTitleLabelTag = 10;
inline constexpr int kTitleImageTag = 9;
// The tag of a title bar's back button picture.
inline constexpr int kTitleBackButtonTag = 11;

class NavigatorItem : public CCSprite_BaseTouch {
public:
    NavigatorItem() = default;
    ~NavigatorItem() override;

    // An empty item, autoreleased; one of the initialisers makes it usable.
    static NavigatorItem* create();

    // Normal rows (w = the page's width): anchor (0.5, 1) unless said, resting
    // at x w/2, sliding 1.5 w in from the right.
    bool initWithSize(NavigatorView* page, const CCSize& size);
    bool initWithHeight(NavigatorView* page, float height);               // (w - 80, height)
    bool initWithMirrorSprite(NavigatorView* page, CCNode* mirrorSprite); // (w - 80, its height)
    bool initWithDefaultBackground(NavigatorView* page);                  // "normal_tasklist_bg.png" mirrored
    bool initWithFile(NavigatorView* page, const char* path);             // anchor (0.5, 0.5)
    bool initWithFileTopAnchored(NavigatorView* page, const char* path);
    bool initWithSpriteFrame(NavigatorView* page, CCSpriteFrame* frame); // anchor (0.5, 0.5)
    using CCSprite_BaseTouch::initWithFile;
    using CCSprite_BaseTouch::initWithSpriteFrame;

    // Title bars: anchor (0, 1), resting at x 0 (-10 with a back button),
    // sliding 1.5 w in from the left. The back button goes back on the owner page.
    bool initTitleBar(NavigatorView* page, const char* text, bool showBack);
    bool initTitleBarWithFrame(NavigatorView* page, CCSpriteFrame* background, const char* text,
                               bool showBack);
    bool initTitleBarWithImage(NavigatorView* page, CCSpriteFrame* image, bool showBack);

    // Fixed items: anchor (1, 1), resting at x w - 25, sliding w in from the right.
    bool initFixedWithSpriteFrame(NavigatorView* page, CCSpriteFrame* frame);
    bool initFixedWithFile(NavigatorView* page, const char* path);
    bool initSearchCriteriaButton(NavigatorView* page);

    // Stores the slide and rest position, sets the anchor and a top spacing of
    // 20, and hides the item off its rest position (opacity 0).
    void setSlide(float distance, int direction, const CCPoint& anchor, const CCPoint& restPosition);
    // Fades in while moving onto the rest x over d seconds (action tag 1).
    void slideIn(float d);
    // Fades out over d/2 while moving off over d (action tag 1).
    void slideOut(float d);

    // Remembers the page; a title bar also joins the page's fixed layer.
    virtual void setOwnerView(NavigatorView* page);
    virtual void setClickCallback(CCCallFunc* callback) { setCallback(callback); }
    virtual CCCallFunc* getCallback() const { return m_callback; }
    // Retains the new call-back, releases the old one.
    virtual void setCallback(CCCallFunc* callback);

    // A bold 36 label centred vertically: alignment 0 left (x 30), 1 centred in
    // gold, 2 right (x w - 30); any other value adds it unplaced.
    CCLabelTTF* addLabel(const char* text, int alignment);
    // An icon at the left edge and a label of that colour and size, centred.
    CCLabelTTF* addIconAndLabel(CCNode* icon, const char* text, const ccColor3B& colour, int fontSize);
    // Places the node at (w - 50, h/2) and adds it.
    void addAccessoryNode(CCNode* node);

    void onEnter() override;
    void onExit() override;
    bool isTouchForMe(CCTouch* touch) override;
    void onPressed() override;
    void onClick() override;
    void onReleased() override;
    bool containsTouch(CCTouch* touch) override;

    // The owner page's goBack; nothing without an owner.
    void goBackToOwner();

    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }
    NavigatorView* getOwnerView() const { return m_ownerView; }
    const CCPoint& getRestPosition() const { return m_restPosition; }
    float getSlideDistance() const { return m_slideDistance; }
    int getSlideDirection() const { return m_slideDirection; }
    int getTopSpacing() const { return m_topSpacing; }
    void setTopSpacing(int spacing) { m_topSpacing = spacing; }
    CCLabelTTF* getLabel() const { return m_label; }

protected:
    // The width items are laid out against: the page's, 640 without a page.
    static float pageWidth(NavigatorView* page);
    // The common tail of the normal-row and fixed initialisers.
    bool finishRow(NavigatorView* page, int type, const CCPoint& anchor);
    bool buildTitleBar(NavigatorView* page, CCSpriteFrame* background, CCNode* content, bool showBack);

    CCPoint m_restPosition;
    float m_slideDistance = 0.f;
    int m_slideDirection = 1;
    int m_type = kNavigatorItemNormal;
    NavigatorView* m_ownerView = nullptr;
    int m_topSpacing = 20;
    CCCallFunc* m_callback = nullptr;
    CCLabelTTF* m_label = nullptr;
};
