#include "engine/platform/CCMessageBoxLayer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/support/CCWorldReset.h"

namespace {
constexpr float kPanelWidth = 260.f;
constexpr float kMargin = 14.f;
// The least room left between a widened panel and the window's sides.
constexpr float kWindowEdge = 8.f;
constexpr const char* kMessageFont = "Helvetica";
constexpr float kMessageSize = 16.f;
constexpr float kButtonWidth = 96.f;
constexpr float kButtonHeight = 34.f;
// A tap ends within this many points of where it began.
constexpr float kTapDistance = 20.f;
constexpr int kBoxZOrder = 1000;

std::vector<CCMessageBoxLayer*> s_shown; // held by the container node

// The width of the message's widest run of Latin letters, digits and signs
// without a blank: an address or a link, which the wrapping would otherwise
// cut in the middle (Chinese text breaks anywhere, so it never counts).
float widestUnbrokenRun(const char* message) {
    float widest = 0.f;
    std::string run;
    auto measure = [&] {
        if (run.empty())
            return;
        if (CCLabelTTF* label = CCLabelTTF::labelWithString(run.c_str(), kMessageFont, kMessageSize))
            widest = std::max(widest, label->getContentSize().width);
        run.clear();
    };
    for (const char* at = message; *at; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c > ' ' && c < 0x80)
            run += static_cast<char>(c);
        else
            measure();
    }
    measure();
    return widest;
}

// The node over every scene that holds the boxes: the director's notification
// node, made (and entered, since nothing else enters it) when there is none.
CCNode* container() {
    CCDirector* director = CCDirector::sharedDirector();
    if (!director->getNotificationNode()) {
        CCNode* node = CCNode::node();
        director->setNotificationNode(node);
        node->onEnter();
    }
    return director->getNotificationNode();
}
} // namespace

CCMessageBoxLayer* CCMessageBoxLayer::show(const char* message, const char* title) {
    if (!CCDirector::sharedDirector()->getOpenGLView())
        return nullptr;
    ccRegisterWorldPurge("CCMessageBoxLayer", kCCPurgeScenes, &CCMessageBoxLayer::dismissAll);
    auto* box = new CCMessageBoxLayer();
    if (!box->initWithMessage(message, title)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    CCNode* parent = container();
    // Over everything else the node holds (panels, pages, the guide arrow).
    parent->addChild(box, kBoxZOrder + static_cast<int>(s_shown.size())); // enters: takes the touches
    s_shown.push_back(box);
    return box;
}

unsigned int CCMessageBoxLayer::getShownCount() {
    return static_cast<unsigned int>(s_shown.size());
}

CCMessageBoxLayer* CCMessageBoxLayer::topBox() {
    return s_shown.empty() ? nullptr : s_shown.back();
}

bool CCMessageBoxLayer::initWithMessage(const char* message, const char* title) {
    if (!CCLayer::init())
        return false;
    m_message = message ? message : "";
    m_title = title ? title : "";
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 140)));

    // Wide enough for an address or a link to stay on one line, as far as
    // the window allows.
    const bool hasMessage = message && *message;
    const float unbroken = hasMessage ? widestUnbrokenRun(message) : 0.f;
    const float panelWidth =
        std::max(kPanelWidth, std::min(std::ceil(unbroken) + 2 + 2 * kMargin, win.width - 2 * kWindowEdge));
    float textWidth = panelWidth - 2 * kMargin;
    CCLabelTTF* titleLabel =
        title && *title ? CCLabelTTF::labelWithString(title, "Helvetica-Bold", 20, CCImage::kStyleGold)
                        : nullptr;
    CCLabelTTF* messageLabel =
        hasMessage ? CCLabelTTF::labelWithString(message, CCSize(textWidth, 0), CCTextAlignmentCenter,
                                                 kMessageFont, kMessageSize)
                   : nullptr;
    float titleHeight = titleLabel ? titleLabel->getContentSize().height + kMargin : 0.f;
    float messageHeight = messageLabel ? messageLabel->getContentSize().height + kMargin : 0.f;
    float panelHeight = kMargin + titleHeight + messageHeight + kButtonHeight + kMargin;
    CCPoint origin(std::max(0.f, (win.width - panelWidth) / 2),
                   std::max(0.f, (win.height - panelHeight) / 2));

    CCLayerColor* panel =
        CCLayerColor::layerWithColorWidthHeight(ccc4(40, 40, 52, 245), panelWidth, panelHeight);
    panel->setPosition(origin);
    addChild(panel);

    float top = origin.y + panelHeight - kMargin;
    float centreX = origin.x + panelWidth / 2;
    if (titleLabel) {
        titleLabel->setPosition(CCPoint(centreX, top - titleLabel->getContentSize().height / 2));
        addChild(titleLabel);
        top -= titleHeight;
    }
    if (messageLabel) {
        messageLabel->setPosition(CCPoint(centreX, top - messageLabel->getContentSize().height / 2));
        addChild(messageLabel);
    }

    m_okRect = CCRect(centreX - kButtonWidth / 2, origin.y + kMargin, kButtonWidth, kButtonHeight);
    CCLayerColor* button =
        CCLayerColor::layerWithColorWidthHeight(ccc4(90, 110, 160, 255), kButtonWidth, kButtonHeight);
    button->setPosition(m_okRect.origin);
    addChild(button);
    if (CCLabelTTF* ok = CCLabelTTF::labelWithString("OK", "Helvetica-Bold", 18)) {
        ok->setPosition(CCPoint(centreX, m_okRect.origin.y + kButtonHeight / 2));
        addChild(ok);
    }
    setIsTouchEnabled(true);
    return true;
}

void CCMessageBoxLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kCCMessageBoxTouchPriority, true);
}

bool CCMessageBoxLayer::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    // Only the box on top answers; every touch stops here while a box is up.
    m_touchStart = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    return true;
}

void CCMessageBoxLayer::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    CCPoint end = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    if (this != topBox() || ccpDistance(m_touchStart, end) > kTapDistance)
        return;
    if (CCRect::CCRectContainsPoint(m_okRect, m_touchStart) && CCRect::CCRectContainsPoint(m_okRect, end))
        dismiss();
}

void CCMessageBoxLayer::dismissAll() {
    while (!s_shown.empty())
        s_shown.back()->dismiss();
}

void CCMessageBoxLayer::dismiss() {
    auto it = std::find(s_shown.begin(), s_shown.end(), this);
    if (it == s_shown.end())
        return;
    s_shown.erase(it);
    removeFromParentAndCleanup(true); // exits: the touch registration goes
}
