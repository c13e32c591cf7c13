/*
 * Builds a dimmed layer and a panel of labels and buttons, shows them on the running scene and
 * takes them off after a closing animation. create leaves the panel outside the node tree, held by
 * the box's own reference, and show joins the two. Both button handlers end in close, which marks
 * the box as closing and leads to onClosed, after the animation or at once when there is nothing
 * to animate.
 */
#include "common/popups/CCPopBox.h"

#include "common/SoundManager.h"
#include "common/popups/PopupButtons.h"
#include "common/widgets/CCButton.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "net/resources/ResourceUpdate.h"

namespace {

// The panel's size in design pixels when "bg_Main.png" is missing, so the
// texts and buttons still stand where they would.
const CCSize kFallbackPanelSize(622.f, 560.f);
// Cancels the resting scale of 0.83 that show gives a box that is not large: 0.83 x 1.205 is about
// 1, so the text ends up at its own size.
constexpr float kTextScale = 1.205f;

bool hasText(const char* text) {
    return text && *text;
}

} // namespace

CCPopBox::~CCPopBox() {
    CC_SAFE_RELEASE(m_pOkCallback);
    CC_SAFE_RELEASE(m_pPanel);
}

CCPopBox* CCPopBox::create(const char* title, const char* message, const char*, const char* secondButtonText,
                           int kind, CCTextAlignment messageAlignment) {
    CCPopBox* box = new CCPopBox();
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // The layer's size is given in points: at content scale 2 the 640 by 960 design becomes 320 by
    // 480.
    if (!box->initWithColor(ccc4(0, 0, 0, 150), 640.f / scale, 960.f / scale)) {
        delete box;
        return nullptr;
    }
    // At content scale 2 this gives 2 on a pad and 1 elsewhere.
    box->setScale(isPad() ? scale : scale * 0.5f);
    box->initPanel(title, message, secondButtonText, kind, messageAlignment);
    box->autorelease();
    return box;
}

void CCPopBox::setOkCallback(CCCallFunc* callback) {
    // Retain comes before release, so that setting the call-back already held cannot free it in
    // between.
    CC_SAFE_RETAIN(callback);
    CC_SAFE_RELEASE(m_pOkCallback);
    m_pOkCallback = callback;
}

void CCPopBox::setPanel(CCSprite* panel) {
    CC_SAFE_RETAIN(panel);
    CC_SAFE_RELEASE(m_pPanel);
    m_pPanel = panel;
}

bool CCPopBox::initPanel(const char* title, const char* message, const char* secondButtonText, int kind,
                         CCTextAlignment messageAlignment) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCSprite* panel = CCSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
    if (!panel) {
        CCLOGWARN("pop box: panel \"bg_Main.png\" could not be loaded; the box shows without it");
        panel = new CCSprite();
        panel->init();
        panel->autorelease();
        panel->setContentSizeInPixels(kFallbackPanelSize);
    }
    panel->setAnchorPoint(CCPoint(0.5f, 0.5f));
    panel->setPositionInPixels(CCPoint(320.f, 480.f));
    const CCSize size = panel->getContentSizeInPixels();

    CCPoint titlePosition(size.width * 0.5f, size.height - 60.f);
    // Stays 0 without a title, which lets the message move up. On a panel 560 high the title's top
    // is at 500, so the message centre is at 500 - 0 - 175 = 325; a title 36 high lowers it to
    // 289.
    float titleHeight = 0.f;
    if (hasText(title)) {
        if (CCLabelTTF* label = CCLabelTTF::labelWithString(title, "Helvetica", 30.f / scale)) {
            label->setColor(ccc3(255, 186, 0));
            label->setAnchorPoint(CCPoint(0.5f, 1.f));
            label->setPositionInPixels(titlePosition);
            if (!m_bLarge)
                label->setScale(kTextScale);
            titleHeight = label->getContentSizeInPixels().height;
            panel->addChild(label);
        }
    }
    if (hasText(message)) {
        // Wrapped in the panel's text area; what does not fit is cut off.
        if (CCLabelTTF* label =
                CCLabelTTF::labelWithString(message, CCSize(330.f / scale, 250.f / scale), messageAlignment,
                                            "Helvetica-Bold", 24.f / scale)) {
            label->setColor(ccc3(255, 255, 255));
            label->setAnchorPoint(CCPoint(0.5f, 0.5f));
            label->setPositionInPixels(CCPoint(titlePosition.x, titlePosition.y - titleHeight - 175.f));
            if (!m_bLarge)
                label->setScale(kTextScale);
            panel->addChild(label);
        }
    }

    // Every button is placed at the middle of the panel's width, and its anchor decides the side:
    // x 0.5 centres it, 1 puts it left of the middle and 0 right of it. The two buttons of a pair
    // therefore meet at the middle without overlapping.
    auto addButton = [&](const char* image, const char* labelKey, SEL_MenuHandler handler, CCPoint anchor) {
        CCButton* button = createPopupButton(image, labelKey);
        button->target = this;
        button->selector = handler;
        button->setIsTouchEnabled(true);
        button->setAnchorPoint(anchor);
        button->setPositionInPixels(CCPoint(size.width * 0.5f, 50.f));
        panel->addChild(button);
    };
    if (!hasText(secondButtonText)) {
        addButton("btn_300X84_green.png", "OK", menu_selector(CCPopBox::onOk), CCPoint(0.5f, 0.f));
    } else {
        if (kind == kShare)
            addButton("btn_210X84_blue.png", "分享", menu_selector(CCPopBox::onOk), CCPoint(1.f, 0.f));
        else
            addButton("btn_210X84_green.png", "OK", menu_selector(CCPopBox::onOk), CCPoint(1.f, 0.f));
        addButton("btn_210X84_red.png", "Cancel", menu_selector(CCPopBox::onCancel), CCPoint(0.f, 0.f));
    }
    // The panel is autoreleased and has no parent until show, so this reference is what keeps it
    // alive in the meantime.
    setPanel(panel);
    return true;
}

void CCPopBox::show() {
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    // The box is not added to anything here, so unless someone else retains it, it goes away with
    // its autorelease pool, and the delegate hears nothing.
    if (!scene) {
        CCLOGWARN("pop box: no running scene to show on");
        return;
    }
    m_pPanel->setScale(0.f);
    setAnchorPoint(CCPointZero);
    setPosition(CCPointZero);
    scene->getSceneAfterTransition()->addChild(this);
    addChild(m_pPanel);
    // The panel overshoots and then settles: 0 to 0.93 to 0.83, or 0 to 1.1 to 1.0 for a large
    // box.
    m_pPanel->runAction(
        CCSequence::actionOneTwo(CCScaleTo::actionWithDuration(0.19f, m_bLarge ? 1.1f : 0.93f),
                                 CCScaleTo::actionWithDuration(0.1f, m_bLarge ? 1.0f : 0.83f)));
}

void CCPopBox::onEnter() {
    CCLayerColor::onEnter();
    // Lower values are asked first. kTouchPriority is one above the lowest int, so only a handler
    // at that lowest value, or at the same one, can be asked before the box.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void CCPopBox::onExit() {
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    CCLayerColor::onExit();
}

bool CCPopBox::ccTouchBegan(CCTouch*, CCEvent*) {
    return true;
}

void CCPopBox::onOk(CCObject*) {
    if (m_bClosing)
        return;
    SoundManager::instance()->playEffect4();
    retain(); // the call-back may take the box off the scene
    if (m_pOkCallback)
        m_pOkCallback->execute();
    // Returns at once if the call-back has already closed the box.
    close();
    release();
}

void CCPopBox::onCancel(CCObject*) {
    if (m_bClosing)
        return;
    SoundManager::instance()->playEffect4();
    // Keeps the box alive through the delegate's call, which may drop the last other reference,
    // and through close.
    retain();
    if (m_pDelegate)
        m_pDelegate->onPopBoxCancel(this);
    close();
    release();
}

void CCPopBox::close() {
    if (m_bClosing)
        return;
    // Set before the animation starts, so presses during its 0.1 seconds are ignored.
    m_bClosing = true;
    // A box that was never shown, or was already taken off, has no running animation to wait for,
    // so it finishes directly and the delegate is still told.
    if (!m_pPanel || !getParent())
        return onClosed();
    // The scaling and the fade run side by side, and onClosed stands after them in the sequence,
    // so the box stays on the scene until both are over.
    m_pPanel->runAction(
        CCSequence::actionOneTwo(CCSpawn::actionOneTwo(CCScaleBy::actionWithDuration(0.1f, -0.13f),
                                                       CCFadeTo::actionWithDuration(0.1f, 160)),
                                 CCCallFunc::actionWithTarget(this, callfunc_selector(CCPopBox::onClosed))));
}

void CCPopBox::onClosed() {
    // Leaving the parent may drop the last reference, so the box holds itself until the function
    // is done with its members.
    retain();
    if (m_pDelegate)
        m_pDelegate->onPopBoxClosed(this);
    removeFromParentAndCleanup(true);
    release();
}
