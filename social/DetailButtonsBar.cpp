/*
 * Builds a picture strip holding a menu of invitation buttons and a title, and turns each tap into
 * a click sound followed by the matching invite call. The factory loads the background through the
 * initialiser, which must succeed at the sprite level first, because the buttons are placed from
 * the strip's own width. A missing button picture leaves that button out, while a missing
 * background makes the factory return null.
 */
#include "social/DetailButtonsBar.h"

#include "services/PlatformServices.h"
#include "common/SoundManager.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/support/CCPointExtension.h"
#include "net/resources/ResourceUpdate.h"

DetailButtonsBar* DetailButtonsBar::create() {
    auto* bar = new DetailButtonsBar();
    if (!bar->initWithFile(getResourcePath("public_invite_way_bg.png").c_str())) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool DetailButtonsBar::initWithFile(const char* file) {
    if (!CCSprite::initWithFile(file))
        return false;
    const float scale = CC_CONTENT_SCALE_FACTOR(); // design units per point
    CCMenuItemImage* mail =
        CCMenuItemImage::itemFromNormalImage(getResourcePath("public_invite_mail_icon.png").c_str(), nullptr,
                                             this, menu_selector(DetailButtonsBar::onMail));
    CCMenuItemImage* sms =
        CCMenuItemImage::itemFromNormalImage(getResourcePath("public_invite_sms_icon.png").c_str(), nullptr,
                                             this, menu_selector(DetailButtonsBar::onSms));
    CCMenu* menu = CCMenu::node();
    menu->setAnchorPoint(CCPointZero);
    menu->setPosition(CCPointZero);
    addChild(menu, 0, kTagMenu);
    const float width = getContentSize().width;
    if (mail) {
        const float a = mail->getContentSize().width;
        // The space between the two icons. With a strip 480 wide and icons 90 wide the gap is (480
        // - 180) / 3 = 100, so mail starts at 90 and SMS at 2 * 90 + 100 = 280.
        const float gap = (width - 2 * a) / 3;
        mail->setAnchorPoint(CCPointZero);
        mail->setPosition(ccp(a, 10 / scale));
        menu->addChild(mail, 0, kTagMail);
        if (sms) {
            sms->setAnchorPoint(CCPointZero);
            sms->setPosition(ccp(2 * a + gap, 10 / scale));
            // Hidden rather than left out, so the menu still holds a child tagged kTagSms on a
            // device that cannot send texts.
            sms->setIsVisible(canSendSms());
            menu->addChild(sms, 0, kTagSms);
        }
    }
    if (CCLabelTTF* label = createLabel(getLocalizedString("邀请好友").c_str(), "Helvetica-Bold", 22,
                                        CCPointZero, ccp(19, 112), ccc3(255, 255, 0)))
        addChild(label);
    return true;
}

void DetailButtonsBar::onMail(CCObject*) {
    SoundManager::instance()->playEffect4();
    showInviteMail();
}

void DetailButtonsBar::onSms(CCObject*) {
    SoundManager::instance()->playEffect4();
    showInviteSms();
}
