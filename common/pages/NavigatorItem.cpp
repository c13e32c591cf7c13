/*
 * Sets up the rows, fixed buttons and title bars of a page, and gives them their slides and touch
 * answers. Each init method makes the sprite's picture or box, then ends in finishRow or
 * buildTitleBar, which set the type, park the item transparent beside its rest position and hand
 * it to its page. slideIn and slideOut move it between those two places, and an item takes touches
 * only when it is fully opaque and at rest. A click runs the stored call-back, then plays a sound
 * chosen by type.
 */
#include "common/pages/NavigatorItem.h"

#include <cmath>

#include "common/SoundManager.h"
#include "common/pages/NavigatorView.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "common/widgets/MirrorSprite.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCLog.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace {

constexpr const char* kItemFont = "Helvetica-Bold";
// Part of a title bar's width, from the left, that answers touches: 192 of 640.
constexpr float kTitleTouchShare = 0.3f;

// Turns pixels into points by division; font sizes and move distances need it, while the InPixels
// setters do not. At a factor of 2, a 32 pixel font is asked for as 16.
float scale() {
    return CC_CONTENT_SCALE_FACTOR();
}

} // namespace

NavigatorItem::~NavigatorItem() {
    CC_SAFE_RELEASE(m_callback);
}

// The item has no picture, size or slide yet; an init method has to follow.
NavigatorItem* NavigatorItem::create() {
    auto* item = new NavigatorItem();
    item->autorelease();
    return item;
}

float NavigatorItem::pageWidth(NavigatorView* page) {
    return page ? page->getPageSize().width : 640.f;
}

// On a 640 wide page a fixed item rests at x = 615 and waits at 615 + 640 = 1255; a normal row
// rests at 320 and waits at 320 + 960 = 1280. Both come in from the right. The type is set before
// setOwnerView, which reads it.
bool NavigatorItem::finishRow(NavigatorView* page, int type, const CCPoint& anchor) {
    float w = pageWidth(page);
    m_type = type;
    if (type == kNavigatorItemFixed)
        setSlide(std::trunc(w), 1, anchor, CCPoint(w - 25, 0));
    else
        setSlide(std::trunc(1.5f * w), 1, anchor, CCPoint(w / 2, 0));
    setOwnerView(page);
    return true;
}

bool NavigatorItem::initWithSize(NavigatorView* page, const CCSize& size) {
    if (!CCSprite::init())
        return false;
    setContentSizeInPixels(size);
    return finishRow(page, kNavigatorItemNormal, CCPoint(0.5f, 1.f));
}

bool NavigatorItem::initWithHeight(NavigatorView* page, float height) {
    // The row is 80 pixels narrower than the page: 560 on a 640 wide one.
    return initWithSize(page, CCSize(pageWidth(page) - 80, height));
}

bool NavigatorItem::initWithMirrorSprite(NavigatorView* page, CCNode* mirrorSprite) {
    if (!mirrorSprite) {
        CCLOGERROR("NavigatorItem: no background picture; the row is left empty");
        // A row of height 0 still slides and belongs to its page, so the caller gets a usable item
        // instead of a failure.
        return initWithHeight(page, 0);
    }
    if (!CCSprite::init())
        return false;
    // Cut to whole pixels; the row takes its height from the picture but its width from the page.
    float height = std::trunc(mirrorSprite->getContentSizeInPixels().height);
    setContentSizeInPixels(CCSize(pageWidth(page) - 80, height));
    // Anchored at the bottom middle, so the picture fills the row upwards from its lower edge.
    mirrorSprite->setAnchorPoint(CCPoint(0.5f, 0.f));
    mirrorSprite->setPositionInPixels(getContentSizeInPixels().width / 2, 0);
    addChild(mirrorSprite);
    return finishRow(page, kNavigatorItemNormal, CCPoint(0.5f, 1.f));
}

bool NavigatorItem::initWithDefaultBackground(NavigatorView* page) {
    CCSpriteFrame* frame = getSpriteFrameWithPlist("normal_tasklist_bg.png", "HomePage.plist");
    return initWithMirrorSprite(page, frame ? MirrorSprite::create(frame) : nullptr);
}

bool NavigatorItem::initWithFile(NavigatorView* page, const char* path) {
    if (!CCSprite::initWithFile(path)) {
        CCLOGERROR("NavigatorItem: cannot load %s", path ? path : "(null)");
        return false;
    }
    // Centred on its position, unlike initWithFileTopAnchored, where the row hangs down from it.
    return finishRow(page, kNavigatorItemNormal, CCPoint(0.5f, 0.5f));
}

bool NavigatorItem::initWithFileTopAnchored(NavigatorView* page, const char* path) {
    if (!CCSprite::initWithFile(path)) {
        CCLOGERROR("NavigatorItem: cannot load %s", path ? path : "(null)");
        return false;
    }
    return finishRow(page, kNavigatorItemNormal, CCPoint(0.5f, 1.f));
}

bool NavigatorItem::initWithSpriteFrame(NavigatorView* page, CCSpriteFrame* frame) {
    if (!frame || !CCSprite::initWithSpriteFrame(frame)) {
        CCLOGERROR("NavigatorItem: no sprite frame for the row");
        return false;
    }
    return finishRow(page, kNavigatorItemNormal, CCPoint(0.5f, 0.5f));
}

bool NavigatorItem::initFixedWithSpriteFrame(NavigatorView* page, CCSpriteFrame* frame) {
    if (!frame || !CCSprite::initWithSpriteFrame(frame)) {
        CCLOGERROR("NavigatorItem: no sprite frame for the fixed item");
        return false;
    }
    // The top right corner is the anchor, so the item ends 25 pixels before the page's right edge
    // whatever its width.
    return finishRow(page, kNavigatorItemFixed, CCPoint(1.f, 1.f));
}

bool NavigatorItem::initFixedWithFile(NavigatorView* page, const char* path) {
    if (!CCSprite::initWithFile(path)) {
        CCLOGERROR("NavigatorItem: cannot load %s", path ? path : "(null)");
        return false;
    }
    return finishRow(page, kNavigatorItemFixed, CCPoint(1.f, 1.f));
}

bool NavigatorItem::initSearchCriteriaButton(NavigatorView* page) {
    return initFixedWithSpriteFrame(
        page, getSpriteFrameWithPlist("public_searchcriteria_button.png", "pfxbg.plist"));
}

bool NavigatorItem::initTitleBar(NavigatorView* page, const char* text, bool showBack) {
    return initTitleBarWithFrame(page, getSpriteFrameWithPlist("public_title_bg.png", "HomePage.plist"), text,
                                 showBack);
}

bool NavigatorItem::initTitleBarWithFrame(NavigatorView* page, CCSpriteFrame* background, const char* text,
                                          bool showBack) {
    CCLabelTTF* label = CCLabelTTF::labelWithString(text ? text : "", kItemFont, 32 / scale());
    if (!label)
        return false;
    label->setColor(ccc3(255, 255, 0));
    // buildTitleBar tells a label from an image by this tag.
    label->setTag(kTitleLabelTag);
    return buildTitleBar(page, background, label, showBack);
}

bool NavigatorItem::initTitleBarWithImage(NavigatorView* page, CCSpriteFrame* image, bool showBack) {
    CCSprite* picture = image ? CCSprite::spriteWithSpriteFrame(image) : nullptr;
    if (!picture)
        CCLOGERROR("NavigatorItem: no title image; the title bar shows none");
    else
        picture->setTag(kTitleImageTag);
    // A null picture is allowed: the bar then has its background and back button only.
    return buildTitleBar(page, getSpriteFrameWithPlist("public_title_bg.png", "HomePage.plist"), picture,
                         showBack);
}

// Shared end of the title bar methods. content is a label or an image tagged kTitleImageTag; any
// other tag is treated as a label and cast to one.
bool NavigatorItem::buildTitleBar(NavigatorView* page, CCSpriteFrame* background, CCNode* content,
                                  bool showBack) {
    if (background) {
        if (!CCSprite::initWithSpriteFrame(background))
            return false;
    } else {
        // Without its picture the bar still needs its box: the back button
        // answers inside it.
        CCLOGERROR("NavigatorItem: no title bar background; the bar is drawn without it");
        if (!CCSprite::init())
            return false;
        setContentSizeInPixels(CCSize(pageWidth(page), 90));
    }
    m_type = kNavigatorItemTitleBar;
    // Direction -1 parks the bar to the left: on a 640 wide page it waits at x = -960 and rests at
    // 0.
    setSlide(std::trunc(1.5f * pageWidth(page)), -1, CCPoint(0.f, 1.f), CCPoint(0, 0));

    float contentX = 35;
    if (showBack) {
        CCSpriteFrame* backFrame = getSpriteFrameWithPlist("public_back_button.png", "HomePage.plist");
        CCSprite* back = backFrame ? CCSprite::spriteWithSpriteFrame(backFrame) : nullptr;
        float backWidth = 0;
        if (back) {
            back->setAnchorPoint(CCPoint(0.f, 0.5f));
            back->setPositionInPixels(35, 55);
            addChild(back, 0, kTitleBackButtonTag);
            backWidth = back->getContentSizeInPixels().width;
        }
        // Set even when the button picture is missing, so the left part of the bar still goes
        // back. A later setCallback replaces it, as the detail view does.
        setCallback(CCCallFunc::actionWithTarget(this, callfunc_selector(NavigatorItem::goBackToOwner)));
        // A button 60 wide puts the title at x = 110; without its picture the title starts at 50.
        contentX = std::trunc(backWidth + 50);
        // The rest position and the current one move together, which keeps the parked bar exactly
        // one slide distance from its rest.
        m_restPosition.x -= 10;
        CCPoint p = getPositionInPixels();
        setPositionInPixels(p.x - 10, p.y);
    }
    if (content) {
        bool isImage = content->getTag() == kTitleImageTag;
        content->setAnchorPoint(CCPoint(0.f, 0.5f));
        content->setPositionInPixels(contentX, isImage ? 52 : 55);
        addChild(content, 0, isImage ? kTitleImageTag : kTitleLabelTag);
        if (!isImage)
            m_label = static_cast<CCLabelTTF*>(content);
    }
    // Last, because for a title bar with a page this also adds it to the page's fixed layer; the
    // type must already be set.
    setOwnerView(page);
    return true;
}

// direction is 1 for waiting on the right and -1 for the left. The item is left at the waiting
// place with opacity 0, so it neither shows nor takes touches until slideIn has finished.
void NavigatorItem::setSlide(float distance, int direction, const CCPoint& anchor,
                             const CCPoint& restPosition) {
    m_slideDistance = distance;
    m_slideDirection = direction;
    setAnchorPoint(anchor);
    m_restPosition = restPosition;
    m_topSpacing = 20;
    setPositionInPixels(restPosition.x + distance * direction, restPosition.y);
    setOpacity(0);
}

// Starts from the waiting place wherever the item was, and leaves y alone, so a row keeps the
// height it was given. The distance is in pixels but CCMoveBy counts points: at a factor of 2, an
// offset of -960 becomes a move of +480 points.
void NavigatorItem::slideIn(float d) {
    // A slide still running (a hide cut short) would add its own move to this one.
    stopActionByTag(kNavigatorItemSlideTag);
    float offset = m_slideDistance * m_slideDirection;
    setPositionInPixels(m_restPosition.x + offset, getPositionInPixels().y);
    CCAction* slide = CCSpawn::actionOneTwo(CCFadeIn::actionWithDuration(d),
                                            CCMoveBy::actionWithDuration(d, CCPoint(-offset / scale(), 0)));
    slide->setTag(kNavigatorItemSlideTag);
    runAction(slide);
}

// Starts from the rest position, so a slide-in cut short jumps there first. The fade takes half
// the time: with d = 0.12 the item is invisible after 0.06 s, while it still moves.
void NavigatorItem::slideOut(float d) {
    stopActionByTag(kNavigatorItemSlideTag);
    float offset = m_slideDistance * m_slideDirection;
    setPositionInPixels(m_restPosition.x, getPositionInPixels().y);
    CCAction* slide = CCSpawn::actionOneTwo(CCFadeOut::actionWithDuration(d / 2),
                                            CCMoveBy::actionWithDuration(d, CCPoint(offset / scale(), 0)));
    slide->setTag(kNavigatorItemSlideTag);
    runAction(slide);
}

// Title bars move into the page's fixed layer, where they hold z order and tag 2; other types only
// remember the page. Removal without cleanup keeps the bar's running actions. A null page clears
// the owner but leaves the bar where it is.
void NavigatorItem::setOwnerView(NavigatorView* page) {
    m_ownerView = page;
    if (page && m_type == kNavigatorItemTitleBar && getParent() != page->getFixedLayer()) {
        if (getParent())
            removeFromParentAndCleanup(false);
        page->getFixedLayer()->addChild(this, 2, 2);
    }
}

void NavigatorItem::setCallback(CCCallFunc* callback) {
    // Retained before the old one is released, so setting the same call-back again does not free
    // it.
    CC_SAFE_RETAIN(callback);
    CC_SAFE_RELEASE(m_callback);
    m_callback = callback;
}

// alignment is 0 for left, 1 for centred in gold and 2 for right, with 30 pixels of margin at the
// sides. Any other value adds the label without placing it. The item's size must be set first,
// since the place is worked out only once.
CCLabelTTF* NavigatorItem::addLabel(const char* text, int alignment) {
    CCLabelTTF* label = CCLabelTTF::labelWithString(text ? text : "", kItemFont, 36 / scale());
    if (!label)
        return nullptr;
    const CCSize& size = getContentSizeInPixels();
    float y = size.height / 2;
    switch (alignment) {
    case 0:
        label->setAnchorPoint(CCPoint(0.f, 0.5f));
        label->setPositionInPixels(30, y);
        break;
    case 1:
        label->setPositionInPixels(size.width / 2, y);
        label->setColor(ccc3(255, 210, 100));
        break;
    case 2:
        label->setAnchorPoint(CCPoint(1.f, 0.5f));
        label->setPositionInPixels(size.width - 30, y);
        break;
    default:
        break;
    }
    addChild(label);
    m_label = label;
    return label;
}

CCLabelTTF* NavigatorItem::addIconAndLabel(CCNode* icon, const char* text, const ccColor3B& colour,
                                           int fontSize) {
    const CCSize& size = getContentSizeInPixels();
    if (icon) {
        icon->setAnchorPoint(CCPoint(0.f, 0.5f));
        // Five pixels past the row's left edge, so the icon overhangs it slightly.
        icon->setPositionInPixels(-5, size.height / 2);
        addChild(icon);
    }
    CCLabelTTF* label = CCLabelTTF::labelWithString(text ? text : "", kItemFont, fontSize / scale());
    // The icon stays on the row even when the label cannot be made.
    if (!label)
        return nullptr;
    label->setColor(colour);
    label->setPositionInPixels(size.width / 2, size.height / 2);
    addChild(label);
    m_label = label;
    return label;
}

void NavigatorItem::addAccessoryNode(CCNode* node) {
    if (!node)
        return;
    const CCSize& size = getContentSizeInPixels();
    // On a row 560 wide the node is placed at x = 510, halfway up.
    node->setPositionInPixels(size.width - 50, size.height / 2);
    addChild(node);
}

void NavigatorItem::onEnter() {
    CCSprite_BaseTouch::onEnter();
    // Normal rows do not register, so they hear a touch only when something else passes it to
    // them. The last argument makes a claimed touch stop here instead of reaching delegates of
    // later priority. The base class's onExit undoes the registration.
    if (m_type == kNavigatorItemTitleBar || m_type == kNavigatorItemFixed)
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kNavigatorItemTouchPriority, true);
}

void NavigatorItem::onExit() {
    CCSprite_BaseTouch::onExit();
}

bool NavigatorItem::isTouchForMe(CCTouch* touch) {
    // An item without a call-back lets the touch through. The opacity and slide tests keep a
    // half-shown item from being clicked during a page change.
    return getIsVisible() && getOpacity() == 255 && !getActionByTag(kNavigatorItemSlideTag) && m_callback &&
           containsTouch(touch);
}

bool NavigatorItem::containsTouch(CCTouch* touch) {
    CCPoint p = convertTouchToNodeSpace(touch);
    CCSize size = getContentSize();
    if (m_type == kNavigatorItemTitleBar)
        size.width *= kTitleTouchShare;
    return CCRect::CCRectContainsPoint(CCRect(0, 0, size.width, size.height), p);
}

void NavigatorItem::onPressed() {
    // Only normal rows grow under the finger; onReleased brings them back to exactly 1.0, also
    // after a cancelled touch.
    if (m_type == kNavigatorItemNormal)
        runAction(CCScaleTo::actionWithDuration(0.08f, 1.07f));
}

void NavigatorItem::onReleased() {
    if (m_type == kNavigatorItemNormal)
        runAction(CCScaleTo::actionWithDuration(0.2f, 1.0f));
}

void NavigatorItem::onClick() {
    // The call-back may take the item's page off the stage.
    retain();
    if (m_callback)
        m_callback->execute();
    // The type is read after the call-back has run, so the retain above has to last until here.
    if (m_type == kNavigatorItemTitleBar)
        SoundManager::instance()->playEffect5();
    else
        SoundManager::instance()->playEffect4();
    release();
}

// Does nothing without an owner, as in a detail view's title bar, which never stores its page.
void NavigatorItem::goBackToOwner() {
    if (m_ownerView)
        m_ownerView->goBack();
}
