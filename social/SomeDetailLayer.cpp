/*
 * Shows the details of the friend invitation: the player's ID with a copy button, a picture with a
 * button bar for each of five tiers, and a closing note. init builds the frame around a scroll
 * layer, lets addContent fill it and then sizes the scroll indicator by the content. While the
 * player scrolls, scrollRatioChanged passes the position on to that indicator. Nearly everything
 * hangs on the background sprite, which the layer retains along with the indicator. Sharing is set
 * up and taken down with each entering and leaving of the screen.
 */
#include "social/SomeDetailLayer.h"

#include <GLES/gl.h>

#include "services/PlatformServices.h"
#include "common/SoundManager.h"
#include "common/scene/LeftArtRelease.h"
#include "common/widgets/Borders.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/Indicator.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCUserSettings.h"
#include "net/resources/ResourceUpdate.h"
#include "social/DetailButtonsBar.h"

namespace {

// The player's ID as saved; the store is let go at once so the next read
// comes from the file.
std::string savedUid() {
    std::string uid = CCUserSettings::sharedUserSettings()->getStringForKey("uid", "");
    CCUserSettings::purgeSharedUserSettings();
    return uid;
}

// The result is null when the picture cannot be loaded, so each caller tests it; only the
// background is indispensable.
CCSprite* resourceSprite(const char* name) {
    return CCSprite::spriteWithFile(getResourcePath(name).c_str());
}

} // namespace

SomeDetailLayer* SomeDetailLayer::create() {
    auto* layer = new SomeDetailLayer();
    // A layer whose init fails partway is deleted here, so the destructor has to cope with members
    // that were not set yet.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The order matters: the retained background is let go and the children are removed first, so that
// their pictures are no longer in use when the unused art is released at the end.
SomeDetailLayer::~SomeDetailLayer() {
    setBackground(nullptr);
    removeAllChildrenWithCleanup(true);
    setIndicator(nullptr);
    // What the page showed is not kept.
    releaseUnusedArt();
}

bool SomeDetailLayer::init() {
    if (!CCLayer::init())
        return false;
    const float scale = CC_CONTENT_SCALE_FACTOR(); // design units per point
    setAnchorPoint(CCPointZero);
    setPosition(CCPointZero);

    CCSprite* background = resourceSprite("public_main_bg_big.jpg");
    if (!background)
        return false;
    // Source factor one and destination factor zero overwrite what lies beneath without blending,
    // which suits an opaque picture that fills the page.
    background->setBlendFunc({GL_ONE, GL_ZERO});
    addChild(background);
    setBackground(background);
    // This size is in points, while the scroll layer, the borders and the indicator take design
    // units, hence the multiplications by scale below.
    const CCSize size = background->getContentSize();

    // The view is 100 units shorter than the background, leaving room at the top for the title
    // bar: 480 points at scale 2 give 960 - 100 = 860.
    m_pScroll = Ui::VScrollLayer::create(CCSizeMake(size.width * scale, size.height * scale - 100));
    if (!m_pScroll)
        return false;
    // The scroll layer may report from here on, before the indicator exists; scrollRatioChanged
    // tests for that.
    m_pScroll->delegate = this;
    m_pScroll->setAnchorPoint(CCPointZero);
    m_pScroll->setPosition(CCPointZero);
    background->addChild(m_pScroll, 0, kTagScroll);

    if (Borders* borders = Borders::create(size.width * scale, size.height * scale)) {
        borders->setAnchorPoint(CCPointZero);
        borders->setPosition(CCPointZero);
        background->addChild(borders);
    }

    if (CCSprite* bar = resourceSprite("public_title_bg_full.png")) {
        bar->setAnchorPoint(ccp(0.5f, 1));
        bar->setPosition(ccp(size.width / 2, size.height));
        // Drawn at order 1, above the scroll layer's 0, so scrolled content passes beneath the
        // bar. The indicator is added at 2.
        background->addChild(bar, 1, kTagTitleBar);
        const CCSize barSize = bar->getContentSize();
        CCLabelTTF* title =
            CCLabelTTF::labelWithString(getLocalizedString("推荐好友详情").c_str(), "Helvetica", 40 / scale);
        title->setAnchorPoint(ccp(0.5f, 0.36f));
        title->setPosition(ccp(barSize.width / 2, barSize.height / 2));
        bar->addChild(title);
        CCMenuItemImage* close =
            CCMenuItemImage::itemFromNormalImage(getResourcePath("delete_icon.png").c_str(), nullptr, this,
                                                 menu_selector(SomeDetailLayer::onClose));
        if (close) {
            const CCSize closeSize = close->getContentSize();
            close->setAnchorPoint(ccp(0.5f, 0.5f));
            // Half the button's size is taken off both edges, which puts it flush in the upper
            // right corner: on a bar 320 wide a button 30 wide is centred at 305.
            close->setPosition(
                ccp(barSize.width - closeSize.width / 2, barSize.height - closeSize.height / 2));
            CCMenu* menu = CCMenu::menuWithItem(close);
            menu->setPosition(CCPointZero);
            bar->addChild(menu, 0, kTagCloseMenu);
        }
    }
    background->setAnchorPoint(CCPointZero);
    background->setPosition(CCPointZero);

    // Has to run before the indicator is sized, because the knob's length depends on the height of
    // the finished content.
    addContent();

    Indicator* indicator = Indicator::create();
    setIndicator(indicator);
    indicator->setAnchorPoint(ccp(1, 0));
    indicator->setPosition(ccp(size.width * 0.98f, 15 / scale));
    background->addChild(indicator, 2);
    const float length = size.height * scale * 0.88f;
    indicator->setBarLength(length);
    const float content = m_pScroll->getContentSizeInPixels().height;
    const float view = m_pScroll->getViewSize().height;
    // The knob takes the share of the bar that the view takes of the content: a bar of 800, a view
    // of 860 and content of 1720 give 400. Empty content gets a full-length knob instead of a
    // division by zero.
    indicator->setKnobLength(content > 0 ? length * view / content : length);

    // Scales the finished layer as a whole, so all the positions above are worked out without this
    // factor. At a content scale of 2 the result is 2 or 1.
    setScale(getUserInterfaceIdiom() == 1 ? scale : scale * 0.5f);
    return true;
}

// Items go in one after another, and each is left out on its own if its picture is missing, so one
// missing file does not stop the rest.
void SomeDetailLayer::addContent() {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    if (CCSprite* panel = resourceSprite("invit_info_bg.png")) {
        const CCSize size = panel->getContentSize();
        CCLabelTTF* id = CCLabelTTF::labelWithString(savedUid().c_str(), "Helvetica", 24 / scale);
        id->setColor(ccc3(255, 255, 0));
        id->setAnchorPoint(ccp(0.3f, 0.5f));
        id->setPosition(ccp(size.width / 2, size.height * 0.63f));
        panel->addChild(id, 0, kTagIdLabel);
        CCMenuItemBT* copy = CCMenuItemBT::createWithFile(
            getResourcePath("btn_150X70_blue.png").c_str(), getLocalizedString("复制").c_str(), this,
            menu_selector(SomeDetailLayer::onCopyUid), 30 / scale, -1, 1);
        if (copy) {
            copy->setAnchorPoint(ccp(1, 0.5f));
            // The button shares the ID label's height on the panel, so moving the label moves
            // both. Its right edge stays 50 pixels inside the panel.
            copy->setPosition(ccp(size.width - 50 / scale, id->getPosition().y));
            CCMenu* menu = CCMenu::menuWithItem(copy);
            menu->setPosition(CCPointZero);
            panel->addChild(menu, 0, kTagCopyMenu);
        }
        m_pScroll->addItem(panel);
    }
    // The number is part of the file name, so 5 loads invite_5_img.png; a new tier needs a picture
    // named the same way. The button bar is added even if the picture is missing.
    for (int tier : {1, 5, 10, 15, 20}) {
        const std::string picture = "invite_" + std::to_string(tier) + "_img.png";
        if (CCSprite* sprite = resourceSprite(picture.c_str()))
            m_pScroll->addItem(sprite);
        if (DetailButtonsBar* bar = DetailButtonsBar::create())
            m_pScroll->addItem(bar);
    }
    if (CCSprite* note = resourceSprite("invite_note_img.png"))
        m_pScroll->addItem(note);
}

// Retaining the new sprite before releasing the old one makes it harmless to set the same sprite
// twice. Null just lets go, as the destructor does.
void SomeDetailLayer::setBackground(CCSprite* background) {
    if (background)
        background->retain();
    if (m_pBackground)
        m_pBackground->release();
    m_pBackground = background;
}

// Works like setBackground; the reference held here keeps the indicator valid for
// scrollRatioChanged even after the background is gone.
void SomeDetailLayer::setIndicator(Indicator* indicator) {
    if (indicator)
        indicator->retain();
    if (m_pIndicator)
        m_pIndicator->release();
    m_pIndicator = indicator;
}

// onEnter runs again whenever the scene comes back to the front, so each set-up here needs its
// counterpart in onExit.
void SomeDetailLayer::onEnter() {
    CCLayer::onEnter();
    initSinaShare();
    initTencentShare();
}

void SomeDetailLayer::onExit() {
    CCLayer::onExit();
    uninitSinaShare();
    uninitTencentShare();
}

void SomeDetailLayer::scrollRatioChanged(double ratio) {
    if (m_pIndicator)
        m_pIndicator->setRatio(static_cast<float>(ratio));
}

void SomeDetailLayer::onCopyUid(CCObject*) {
    SoundManager::instance()->playEffect4();
    // The ID is read from the settings again rather than from the label, so copying does not
    // depend on the panel's text.
    copyTextToPasteboard(savedUid());
}

void SomeDetailLayer::onClose(CCObject*) {
    SoundManager::instance()->playEffect4();
    // Returns to the scene below, so the page has to be shown in a scene that was pushed on top of
    // another.
    CCDirector::sharedDirector()->popScene();
}
