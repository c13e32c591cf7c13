/*
 * Builds and runs a message box that sits directly on the scene. show makes the box and calls
 * present, which builds the picture and buttons, stores the call-backs, adds the texts and joins
 * the scene, where onEnter turns touch input on. A touch then runs from ccTouchBegan to
 * ccTouchEnded; a tap is matched against the grown button rectangles and ends in onOk or onCancel.
 * Both run their call-back first and then the pop-out, whose last step takes the box off the
 * scene.
 */
#include "common/popups/DAlert.h"

#include "common/SoundManager.h"
#include "common/pages/SwallowTouchesLayer.h"
#include "common/popups/AlertTutorial.h"
#include "common/popups/PopupButtons.h"
#include "common/widgets/CCButton.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "net/resources/ResourceUpdate.h"

namespace {

constexpr float kPopSeconds = 0.15f;
constexpr int kBlockerPriority = -127;
// The box's picture in design units (the pixels of its "-hd" file). The box
// is laid out in these units, turned into the box's own points by unit().
const CCSize kDesignSize(540.f, 460.f);

bool hasText(const char* text) {
    return text && *text;
}

// A picture stands at half its design size in points at every content scale
// (the "-hd" file at scale 2, the half-size file at 1); the texts, the buttons
// and the missing picture's stand-in size follow it.
constexpr float kPointsPerDesignUnit = 0.5f;

CCPoint unit(float x, float y) {
    return CCPoint(x * kPointsPerDesignUnit, y * kPointsPerDesignUnit);
}

} // namespace

DAlert::~DAlert() {
    CC_SAFE_RELEASE(m_pOkCallback);
    CC_SAFE_RELEASE(m_pCancelCallback);
}

DAlert* DAlert::create() {
    DAlert* box = new DAlert();
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

DAlert* DAlert::show(const char* title, const char* message, CCCallFunc* okCallback,
                     CCCallFunc* cancelCallback, bool withCancel, int placement) {
    DAlert* box = create();
    if (!box)
        return nullptr;
    // Stored before present, because build reads it once to position the box; a later setPlacement
    // does not move it.
    box->m_nPlacement = placement;
    box->present(title, message, okCallback, cancelCallback, withCancel);
    return box;
}

void DAlert::setOkCallback(CCCallFunc* callback) {
    // Retained before the old one is released, so setting the call-back already held cannot
    // destroy it in between; null just clears it.
    CC_SAFE_RETAIN(callback);
    CC_SAFE_RELEASE(m_pOkCallback);
    m_pOkCallback = callback;
}

void DAlert::setCancelCallback(CCCallFunc* callback) {
    CC_SAFE_RETAIN(callback);
    CC_SAFE_RELEASE(m_pCancelCallback);
    m_pCancelCallback = callback;
}

// build comes first because useSingleButton changes buttons that exist only after it. Call this
// once per box, since each build adds another set of children.
void DAlert::present(const char* title, const char* message, CCCallFunc* okCallback,
                     CCCallFunc* cancelCallback, bool withCancel) {
    build();
    setOkCallback(okCallback);
    setCancelCallback(cancelCallback);
    if (!withCancel)
        useSingleButton();
    addTexts(title, message);
    // The scene's reference keeps the box alive. Without a running scene nothing here holds it, so
    // it lasts only until the autorelease pool is drained, unless the caller retains it.
    if (CCScene* scene = CCDirector::sharedDirector()->getRunningScene())
        scene->getSceneAfterTransition()->addChild(this, kZOrder);
    else
        CCLOGWARN("alert box: no running scene to show on");
}

CCPoint DAlert::placementPosition(int placement) {
    CCSize window = CCDirector::sharedDirector()->getWinSize();
    const bool pad = isPad();
    switch (placement) {
    case kMiddle:
        return CCPoint(window.width / 2, window.height / 2);
    case kLow:
        return CCPoint(window.width / 2, pad ? 270.f : 135.f);
    case kHigh:
        // The height less 112 is cut to whole points before a pad takes off 112 more: a 480-point
        // window gives 368, a 1024-point pad window 800.
        return CCPoint(window.width / 2, float(int(window.height - 112.f)) - (pad ? 112.f : 0.f));
    default:
        return CCPoint(window.width, window.height);
    }
}

void DAlert::build() {
    CCTexture2D* picture =
        CCTextureCache::sharedTextureCache()->addImage(getResourcePath("Alert_Bg_Small.png").c_str());
    if (picture) {
        setTexture(picture);
        CCRect rect;
        rect.size = picture->getContentSize();
        // setTexture alone leaves a sprite's rectangle as it was, so the picture's full size is
        // set here.
        setTextureRect(rect);
    } else {
        CCLOGWARN("alert box: picture \"Alert_Bg_Small.png\" could not be loaded; the box shows without it");
        setContentSize(
            CCSize(kDesignSize.width * kPointsPerDesignUnit, kDesignSize.height * kPointsPerDesignUnit));
    }
    setPosition(placementPosition(m_nPlacement));
    // The pop-in grows the box from nothing. It is started before the box is on a scene, so it
    // waits paused until the box enters one.
    setScale(0.f);
    runPopAction(true);

    SwallowTouchesLayer* blocker = SwallowTouchesLayer::create();
    blocker->setPriority(kBlockerPriority);
    addChild(blocker);

    m_pButtonNode = CCNode::node();
    addChild(m_pButtonNode);
    // Laid out in the picture's design units: the same box at every content
    // scale, whichever of its files was loaded.
    const float boxWidth = kDesignSize.width;
    m_pOkButton = createPopupButton("btn_180X70_green.png", "OK");
    m_pOkButton->setAnchorPoint(CCPointZero);
    // The width comes in points and is turned into design units to match boxWidth. A 90-point
    // button gives 180, so OK starts at 135 - 90 + 30 = 75 and Cancel at 405 - 90 - 30 = 285,
    // which leaves 30 units between them.
    const float okWidth = m_pOkButton->getContentSize().width / kPointsPerDesignUnit;
    m_pOkButton->setPosition(unit(boxWidth * 0.25f - okWidth * 0.5f + 30.f, 85.f));
    m_pButtonNode->addChild(m_pOkButton);
    m_pCancelButton = createPopupButton("btn_180X70_red.png", "Cancel");
    m_pCancelButton->setAnchorPoint(CCPointZero);
    const float cancelWidth = m_pCancelButton->getContentSize().width / kPointsPerDesignUnit;
    m_pCancelButton->setPosition(unit(boxWidth * 0.75f - cancelWidth * 0.5f - 30.f, 85.f));
    m_pButtonNode->addChild(m_pCancelButton);
}

void DAlert::useSingleButton() {
    m_pCancelButton->setIsVisible(false);
    // With the anchor at the button's middle, x = 270 design units (135 points) centres it
    // whatever its width. hitRect reads the anchor too, so the tap area moves along.
    m_pOkButton->setAnchorPoint(CCPoint(0.5f, 0.f));
    m_pOkButton->setPosition(unit(kDesignSize.width * 0.5f, 85.f));
}

void DAlert::addTexts(const char* title, const char* message) {
    const CCSize box = kDesignSize;
    if (hasText(title)) {
        if (CCLabelTTF* label =
                CCLabelTTF::labelWithString(title, "Helvetica-Bold", 36.f * kPointsPerDesignUnit)) {
            label->setColor(ccc3(255, 186, 0));
            label->setPosition(unit(box.width * 0.5f, box.height - 105.f));
            addChild(label);
        }
    }
    if (hasText(message)) {
        // Wrapped in the box's text area; what does not fit is cut off.
        const CCPoint area = unit(460.f, 170.f);
        if (CCLabelTTF* label = CCLabelTTF::labelWithString(
                message, CCSize(area.x, area.y), CCTextAlignmentLeft, "Arial", 24.f * kPointsPerDesignUnit)) {
            label->setAnchorPoint(CCPoint(0.5f, 1.f));
            label->setPosition(unit(box.width * 0.5f, box.height - 135.f));
            label->setColor(ccc3(255, 255, 255));
            addChild(label);
        }
    }
}

void DAlert::runPopAction(bool in) {
    if (in) {
        // The picture already stands at its phone size in points; a pad
        // shows it at the content scale.
        runAction(CCScaleTo::actionWithDuration(kPopSeconds, isPad() ? CC_CONTENT_SCALE_FACTOR() : 1.f));
        return;
    }
    // The box leaves its parent only after the shrink ends; until then the running action makes
    // ccTouchEnded ignore further taps.
    runAction(CCSequence::actionOneTwo(
        CCScaleTo::actionWithDuration(kPopSeconds, 0.f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DAlert::removeFromParent))));
}

void DAlert::onEnter() {
    CCSprite_BaseTouch::onEnter();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void DAlert::onExit() {
    // Pairs with the registration in onEnter, so the dispatcher stops sending touches however the
    // box leaves the scene.
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    CCSprite_BaseTouch::onExit();
}

bool DAlert::ccTouchBegan(CCTouch* touch, CCEvent*) {
    m_touchStart = convertTouchToNodeSpace(touch);
    return true;
}

void DAlert::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (numberOfRunningActions() > 0)
        return; // popping in or out
    onReleased();
    m_pressed = 0;
    // Both points are in the box's own space, so on a pad that shows the box enlarged the allowed
    // movement on screen grows with it.
    if (ccpDistance(convertTouchToNodeSpace(touch), m_touchStart) < kTapSlop)
        hitButtons(touch);
}

CCRect DAlert::hitRect(CCButton* button) {
    const CCSize& size = button->getContentSize();
    const CCPoint& position = button->getPosition();
    const CCPoint& anchor = button->getAnchorPoint();
    // In box points, like the button's place and size.
    const float margin = kButtonMargin * kPointsPerDesignUnit;
    // The button node stays at the box's origin, unscaled, so a button's position is already in
    // box space. A 90 by 35 point button at (37.5, 42.5) with a zero anchor gives a 100 by 45
    // rectangle from (32.5, 37.5).
    return CCRect(position.x - margin - anchor.x * size.width, position.y - margin - anchor.y * size.height,
                  size.width + 2 * margin, size.height + 2 * margin);
}

std::vector<CCNode*> DAlert::touchTargets() {
    std::vector<CCNode*> shown;
    // A hidden Cancel drops out here, so a tap where it stood does nothing in a single-button box.
    for (CCButton* button : {m_pOkButton, m_pCancelButton})
        if (button && button->getIsVisible())
            shown.push_back(button);
    return shown;
}

CCNode* DAlert::touchTargetFor(CCTouch* touch) {
    CCPoint point = convertTouchToNodeSpace(touch);
    for (CCNode* button : touchTargets())
        if (hitRect(static_cast<CCButton*>(button)).containsPoint(point))
            return button;
    return nullptr;
}

void DAlert::hitButtons(CCTouch* touch) {
    CCNode* button = touchTargetFor(touch);
    if (button && button == m_pOkButton)
        onOk();
    else if (button)
        onCancel();
}

void DAlert::onOk() {
    retain(); // the call-back may take the box off the scene
    SoundManager::instance()->playEffect4();
    if (m_pOkCallback)
        m_pOkCallback->execute();
    runPopAction(false);
    release();
}

void DAlert::onCancel() {
    // Keeps the box valid through the call-back and the tutorial's handler, even if one of them
    // takes it off the scene.
    retain();
    SoundManager::instance()->playEffect5();
    if (m_pCancelCallback)
        m_pCancelCallback->execute();
    runPopAction(false);
    if (AlertTutorial* tutorial = getAlertTutorial())
        tutorial->onAlertCancelled();
    release();
}
