/*
 * Builds a modal box from a dim layer, a panel, texts and one or two buttons, and passes a press
 * on to a selector of the target. Every factory goes through makeBare, which enters the alert in a
 * list; the reference from new belongs to that list entry until finish or purgeOpenAlerts releases
 * it, so callers do not release it themselves. finish takes the view out of the display queue,
 * calls the selector and then lets the alert go. The free functions at the end localise texts and
 * turn reply codes into alerts.
 */
#include "common/popups/CPAlert.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "common/SoundManager.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "common/popups/PopupButtons.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/RetCodeText.h"

namespace {

// Alerts that still hold their own reference.
std::vector<CPAlert*>& openAlerts() {
    // A local static is built on first use, so the list exists however early the first alert is
    // made.
    static std::vector<CPAlert*> alerts;
    return alerts;
}

bool hasText(const char* text) {
    return text && *text;
}

// Layout of the 640 x 960 design, pixels.
constexpr float kDesignWidth = 640.f;
constexpr float kDesignHeight = 960.f;
const CCPoint kCentre(320.f, 480.f);
const CCPoint kTitlePosition(320.f, 680.f);
constexpr float kButtonY = 300.f;
constexpr float kButtonGap = 12.f;
const ccColor3B kTitleColour{255, 186, 0};

} // namespace

CPAlert::CPAlert() = default;

CPAlert::~CPAlert() {
    CC_SAFE_RELEASE(m_pTarget);
}

CPAlert* CPAlert::makeBare() {
    // Registered each time an alert is made, so one made after a world reset is covered as well.
    ccRegisterWorldPurge("CPAlert", kCCPurgeCommon, &CPAlert::purgeOpenAlerts);
    CPAlert* alert = new CPAlert();
    // The raw pointer stands for the reference from new. There is no autorelease, so the alert
    // outlives the function that made it without the caller retaining it.
    openAlerts().push_back(alert);
    // The view has to come first: addBackground returns without doing anything while m_pView is
    // null.
    alert->createView();
    alert->addBackground();
    return alert;
}

// Gives no texts and no buttons, so no press built here ends this alert; it stays listed until
// finish or the purge.
CPAlert* CPAlert::create() {
    return makeBare();
}

CPAlert* CPAlert::makeComplete(const char* message, const char* title, const ButtonLook* buttons, int count) {
    CPAlert* alert = makeBare();
    alert->addTexts(message, title);
    alert->addButtons(buttons, count);
    return alert;
}

CPAlert* CPAlert::create(const char* message, const char* title, int kind) {
    static const ButtonLook two[] = {{"btn_210X84_green.png", "OK"}, {"btn_210X84_red.png", "Cancel"}};
    static const ButtonLook one[] = {{"btn_300X84_green.png", "OK"}};
    // Any kind other than kTwoButtons gives the single wide button.
    return kind == kTwoButtons ? makeComplete(message, title, two, 2) : makeComplete(message, title, one, 1);
}

CPAlert* CPAlert::createWithRefuse(const char* message, const char* title) {
    static const ButtonLook two[] = {{"btn_210X84_green.png", "OK"}, {"btn_210X84_red.png", "拒绝"}};
    return makeComplete(message, title, two, 2);
}

CPAlert* CPAlert::createWithReconnect(const char* message, const char* title, int kind) {
    static const ButtonLook two[] = {{"btn_210X84_green.png", "重新连接"}, {"btn_210X84_red.png", "Cancel"}};
    static const ButtonLook one[] = {{"btn_300X84_green.png", "重新连接"}};
    return kind == kTwoButtons ? makeComplete(message, title, two, 2) : makeComplete(message, title, one, 1);
}

void CPAlert::setTarget(CCObject* target, SEL_MenuHandler firstSelector, SEL_MenuHandler secondSelector) {
    // Retaining first makes it harmless to set the same target again. The target is let go only by
    // the next setTarget or by the destructor, so it is still there when a button is pressed.
    CC_SAFE_RETAIN(target);
    CC_SAFE_RELEASE(m_pTarget);
    m_pTarget = target;
    m_pFirstSelector = firstSelector;
    m_pSecondSelector = secondSelector;
}

void CPAlert::createView() {
    // The layer comes back autoreleased; adding it to the view below is what keeps it.
    m_pExtraLayer = CCLayer::node();
    HLModelViewController::createView();
    if (m_pView && m_pExtraLayer)
        m_pView->addChild(m_pExtraLayer);
}

void CPAlert::layoutView() {
    CCDirector* director = CCDirector::sharedDirector();
    const float scale = director->getContentScaleFactor();
    m_pView->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pView->setScale(isPad() ? scale : scale * 0.5f);
    m_pView->setIsRelativeAnchorPoint(true);
    m_pView->setContentSizeInPixels(CCSize(kDesignWidth, kDesignHeight));
    CCSize window = director->getWinSizeInPixels();
    // The view is a fixed 640 by 960 canvas hung by its centre in the middle of the window. In a
    // window of 640 by 1136 pixels that centre lies at (320, 568).
    m_pView->setPositionInPixels(CCPoint(window.width * 0.5f, window.height * 0.5f));
}

void CPAlert::addBackground() {
    if (!m_pView)
        return;
    if (m_pBackground)
        m_pView->removeChild(m_pBackground, true);
    if (m_pContentLayer)
        m_pView->removeChild(m_pContentLayer, true);
    // The view may have held the last references, so the pointers are cleared before the steps
    // below, which can fail to replace them.
    m_pBackground = nullptr;
    m_pContentLayer = nullptr;

    const float scale = CC_CONTENT_SCALE_FACTOR();
    // Children of equal z draw in the order they are added, so the dim layer must be placed first,
    // then the panel, then the content layer. The texts use z 100 and 101 to stay above all three.
    auto place = [this](CCNode* node) {
        node->setAnchorPoint(CCPoint(0.5f, 0.5f));
        node->setPositionInPixels(kCentre);
        m_pView->addChild(node);
    };
    if (CCLayerColor* dim = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 150), kDesignWidth / scale,
                                                                    kDesignHeight / scale)) {
        // A layer ignores its anchor when positioned unless this is set; without it the dim layer
        // would start at the canvas centre with its lower left corner instead of covering the
        // canvas.
        dim->setIsRelativeAnchorPoint(true);
        dim->setTag(kHLModelViewDimLayerTag);
        place(dim);
    }
    m_pBackground = CCSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
    if (m_pBackground)
        place(m_pBackground);
    else
        CCLOGWARN("alert: panel \"bg_Main.png\" could not be loaded; the box shows without it");
    // Taken in points, not pixels, because that is what the layer's factory expects. Without a
    // panel picture the content layer is still made, with size 0 by 0.
    CCSize panel = m_pBackground ? m_pBackground->getContentSize() : CCSizeZero;
    m_pContentLayer = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 0), panel.width, panel.height);
    if (m_pContentLayer) {
        m_pContentLayer->setIsRelativeAnchorPoint(true);
        place(m_pContentLayer);
    }
}

void CPAlert::addTexts(const char* message, const char* title) {
    if (!m_pView)
        return;
    // Label boxes and font sizes are given in points: at content scale 2 the message box is 165 by
    // 80 with a font size of 12, while positions stay in design pixels.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    if (hasText(message)) {
        // Wrapped in the panel's text box; what does not fit is cut off.
        CCLabelTTF* label = CCLabelTTF::labelWithString(message, CCSize(330.f / scale, 160.f / scale),
                                                        CCTextAlignmentCenter, "Helvetica", 24.f / scale);
        if (label) {
            label->setColor(ccc3(255, 255, 255));
            label->setPositionInPixels(kCentre);
            m_pView->addChild(label, 100);
        }
    }
    if (hasText(title)) {
        CCLabelTTF* label = CCLabelTTF::labelWithString(title, "Helvetica-Bold", 30.f / scale);
        if (label) {
            label->setAnchorPoint(CCPoint(0.5f, 0.5f));
            label->setColor(kTitleColour);
            label->setPositionInPixels(kTitlePosition);
            m_pView->addChild(label, 101);
        }
    }
}

CCMenuItem* CPAlert::makeButton(const ButtonLook& shape, SEL_MenuHandler handler) {
    return createPopupMenuButton(shape.image, shape.labelKey, this, handler);
}

// buttons must hold at least count entries, and never fewer than one, since the first is read
// unchecked.
void CPAlert::addButtons(const ButtonLook* buttons, int count) {
    CCMenuItem* first = makeButton(buttons[0], menu_selector(CPAlert::onFirstButton));
    CCMenuItem* second = count > 1 ? makeButton(buttons[1], menu_selector(CPAlert::onSecondButton)) : nullptr;
    if (!second) {
        first->setPositionInPixels(CCPoint(kCentre.x, kButtonY));
    } else {
        // For two buttons 210 wide the centres are 320 - 6 - 105 = 209 and 320 + 6 + 105 = 431.
        // The inner edges then lie at 314 and 326, which leaves the gap of 12. The widths are read
        // from the items, so buttons of unequal width keep the same gap.
        const float gapHalf = kButtonGap * 0.5f;
        first->setPositionInPixels(
            CCPoint(kCentre.x - gapHalf - first->getContentSizeInPixels().width * 0.5f, kButtonY));
        second->setPositionInPixels(
            CCPoint(kCentre.x + gapHalf + second->getContentSizeInPixels().width * 0.5f, kButtonY));
    }
    addMenuItem(first);
    addMenuItem(second);
}

void CPAlert::onFirstButton(CCObject*) {
    finish(m_pFirstSelector, true);
}

void CPAlert::onSecondButton(CCObject*) {
    finish(m_pSecondSelector, false);
}

void CPAlert::finish(SEL_MenuHandler selector, bool first) {
    // The first press wins: a later press on either button stops here, so it runs no second
    // selector and drops no second reference.
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (first)
        SoundManager::instance()->playEffect4();
    else
        SoundManager::instance()->playEffect5();
    // The box on screen is this one; an alert ended before its turn only
    // leaves the queue.
    HLModelViewDisplayManager::sharedManager()->removeModelView(m_pView);
    // The view has left the queue by now, so the selector can show another alert. It receives this
    // alert as the sender, which is still valid because the release comes last.
    if (m_pTarget && selector)
        (m_pTarget->*selector)(this);
    auto& alerts = openAlerts();
    // The entry goes before the release, so that a later purge does not find a pointer to a freed
    // alert.
    alerts.erase(std::remove(alerts.begin(), alerts.end(), this), alerts.end());
    release();
}

void CPAlert::purgeOpenAlerts() {
    std::vector<CPAlert*> alerts;
    // The list is emptied before any release, so code run by a destructor sees no old entries and
    // cannot change the vector being walked.
    alerts.swap(openAlerts());
    for (CPAlert* alert : alerts) {
        // Marks the alert as ended without calling its selector. If something else still retains
        // it, a later press does nothing and cannot release it twice.
        alert->m_bEnded = true;
        alert->release();
    }
}

unsigned int CPAlert::openAlertCount() {
    return static_cast<unsigned int>(openAlerts().size());
}

void showAlert(const std::string& message, const std::string& title, CCObject* target,
               SEL_MenuHandler selector) {
    // These locals keep the characters behind the c_str() pointers alive while create builds the
    // labels.
    const std::string localizedMessage = getLocalizedString(message);
    // An empty title is not looked up; it stays empty, and addTexts then leaves the title label
    // out.
    const std::string localizedTitle = title.empty() ? std::string() : getLocalizedString(title);
    CPAlert* alert = CPAlert::create(localizedMessage.c_str(), localizedTitle.c_str(), CPAlert::kOneButton);
    // Without both a target and a selector the button only closes the alert. The second selector
    // can be null because this alert has one button.
    if (target && selector)
        alert->setTarget(target, selector, nullptr);
    alert->show();
}

void showAlert(const char* message, const char* title, CCObject* target, SEL_MenuHandler selector) {
    // A std::string must not be built from a null pointer, so null becomes empty text. The
    // explicit strings also pick the other overload, so this one does not call itself.
    showAlert(std::string(message ? message : ""), std::string(title ? title : ""), target, selector);
}

void showReplyCodeFailure(int retCode, CCObject* target, SEL_MenuHandler selector) {
    showAlert(getRetCodeText(retCode), "网络错误", target, selector);
}

bool showReplyFailure(const JSONNode& root, CCObject* target, SEL_MenuHandler selector) {
    // A root that is not an object counts as -1, so a malformed reply is reported as a failure
    // rather than passing for success.
    const int retCode =
        root.isObject()
            ? static_cast<int>(replyInt(root.find("retCode"), "reply retCode", 0, INT_MIN, INT_MAX))
            : -1;
    // Code 0 shows nothing and returns false, so the caller can go on with the reply; any other
    // code shows the alert and returns true.
    if (retCode == 0)
        return false;
    showReplyCodeFailure(retCode, target, selector);
    return true;
}
