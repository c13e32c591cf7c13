/*
 * Builds the nickname form and runs one rename at a time. onOk checks the typed text, takes a
 * reference on the page and sends the request; onReply drops that reference and then sorts the
 * answer into a failed transfer, a refusal or a success. The last two continue in the callback of
 * a box's OK button, which either brings the form back or leaves the page. m_waiting ties the
 * reference to the request, so the two must change together. The form and the field stay null when
 * they could not be made, so code that runs after building tests them first.
 */
#include "screens/EditNickName.h"

#include <climits>

#include "common/SoundManager.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorItem.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/CPAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/panels/HLTextField.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "screens/CreatePlayerInfoScene.h"

namespace {
// The platform keyboard's Done key.
constexpr int kReturnKeyDone = 9;
// The status shown for a reply without one (an unknown error).
constexpr int kUnknownError = -4;

// The title is a localization key and is looked up here, while the message is shown as given, so
// callers localize it themselves. Without a callback the box gets no OK action from this page.
void showBox(const char* titleKey, const std::string& message, CCCallFunc* okCallback, bool large) {
    CCPopBox* box =
        CCPopBox::create(getLocalizedString(titleKey).c_str(), message.c_str(),
                         getResourcePath("btn_180X70_green.png").c_str(), nullptr, CCPopBox::kPlain);
    if (!box)
        return;
    if (okCallback)
        box->setOkCallback(okCallback);
    box->setLarge(large);
    box->show();
}
} // namespace

EditNickName* EditNickName::create(NavigatorViewGroup* group) {
    auto* page = new EditNickName();
    // The page has not been autoreleased yet at this point, so a failed one is deleted directly.
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

EditNickName::~EditNickName() = default;

void EditNickName::buildContent() {
    setTitle(getLocalizedString("更改昵称").c_str(), kDefaultTitleColour);
    NavigatorItem* item = NavigatorItem::create();
    if (!item->initWithSize(this, CCSize(640, 450)))
        return;
    // The row joins the page before the panel picture is loaded; if the picture is missing, the
    // page keeps its title and an empty row, and m_form stays null.
    addItem(item);
    m_form = CCSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
    if (!m_form) {
        CCLOGERROR("nickname change: no panel picture bg_Main.png");
        return;
    }
    // Font sizes and the hint's box are divided by the scale, because they are given in points: at
    // a scale of 2 the title's 30 pixels are 15 points. Positions go through the InPixels setters
    // and need no division.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    m_form->setAnchorPoint(CCPoint(0.5f, 0));
    // 320 is the middle of the row's 640 pixels; the negative y lets the panel's lower edge hang
    // 80 pixels below the row.
    m_form->setPositionInPixels(CCPoint(320, -80));

    if (CCLabelTTF* title = CCLabelTTF::labelWithString(getLocalizedString("更改昵称").c_str(),
                                                        "Helvetica-Bold", 30 / scale)) {
        title->setColor(ccc3(255, 186, 0));
        title->setAnchorPoint(CCPoint(0.5f, 1));
        title->setPositionInPixels(CCPoint(311, 500));
        m_form->addChild(title);
    }
    m_field = HLTextField::createWithBackground(getResourcePath("popUp_lab_ChangeName.png").c_str(),
                                                kMaxNicknameChars);
    // Each part of the form is optional: one that cannot be made is left out and the rest is still
    // built.
    if (m_field) {
        m_field->setReturnKeyType(kReturnKeyDone);
        m_field->setAnchorPoint(CCPoint(0.5f, 1));
        m_field->setPositionInPixels(CCPoint(311, 400));
        if (CCTextFieldTTF* text = m_field->getTextField())
            text->setPlaceHolder(getLocalizedString("请输入1-12个字符以内").c_str());
        m_form->addChild(m_field, 1);
    }
    if (CCLabelTTF* hint = CCLabelTTF::labelWithString(
            getLocalizedString("昵称发生变化,您的ID不会因此而改变").c_str(), CCSize(400 / scale, 300 / scale),
            CCTextAlignmentCenter, "Helvetica-Bold", 22 / scale)) {
        hint->setAnchorPoint(CCPoint(0.5f, 1));
        hint->setPositionInPixels(CCPoint(311, 300));
        m_form->addChild(hint);
    }
    if (CCMenuItemBT* ok = CCMenuItemBT::createWithFile(
            getResourcePath("btn_300X84_green.png").c_str(), getLocalizedString("OK").c_str(), this,
            menu_selector(EditNickName::onOk), 30 / scale, -1, 1)) {
        ok->setAnchorPoint(CCPoint(0.5f, 0));
        ok->setPositionInPixels(CCPoint(311, 50));
        CCMenu* menu = CCMenu::menuWithItem(ok);
        // A CCMenu starts out at the middle of the screen; at the origin, the button's position
        // counts from the panel's corner like those of its neighbours.
        menu->setPosition(CCPointZero);
        m_form->addChild(menu, 2);
    }
    item->addChild(m_form);
}

void EditNickName::viewWillAppear() {
    showHeaderTip(getLocalizedString("输入新昵称替换旧昵称，昵称由1-12个字符组成。").c_str(), 0);
}

// A missing field or a null text reads as an empty name, which onOk answers with the short-name
// box.
std::string EditNickName::getTypedName() const {
    if (!m_field || !m_field->getTextField())
        return std::string();
    const char* text = m_field->getTextField()->getString();
    return text ? std::string(text) : std::string();
}

void EditNickName::onOk(CCObject*) {
    SoundManager::instance()->playEffect4();
    // This test has to come before retain: a second tap would take a second reference, and onReply
    // gives back only one.
    if (m_waiting)
        return;
    if (m_field)
        m_field->setEditing(false);
    const std::string name = getTypedName();
    // Only a wholly empty name stops here; one made of spaces passes this test.
    if (name.empty()) {
        showBox("修改失败", getLocalizedString("昵称过短,请输入1-12个字符以内!"), nullptr, true);
        return;
    }
    HLProgressHUD::shared()->show();
    // The flag and the reference are set before sending, so that they are in place however soon
    // the reply arrives.
    m_waiting = true;
    retain();
    sendSetNick(name, std::string(), this);
}

void EditNickName::onReply(int, JSONNode& root) {
    // The indicator goes down first, so each way out of this handler leaves the screen usable.
    HLProgressHUD::shared()->hide();
    // The reference is given back only if onOk took one; without the test, a reply with no request
    // running would release a reference the page does not own.
    if (m_waiting) {
        m_waiting = false;
        autorelease(); // the hold goes with the frame's pool, after this handler
    }
    // This way out leaves the form visible and the typed text untouched.
    if (showReplyFailure(root))
        return;
    const JSONNode retData = root.find("retData");
    const JSONNode status = retData.find("status");
    const JSONNode userData = retData.find("userData");
    // A reply without a status becomes -4 and is treated as a refusal. The range is that of int,
    // so the cast loses nothing.
    int code = static_cast<int>(replyInt(status, "user/setNick status", kUnknownError, INT_MIN, INT_MAX));
    if (code == 0 && !userData.isObject()) {
        // Nothing to store: the old name stays and the player may try again.
        CCLOGWARN("user/setNick: an accepted reply without a player record; nothing stored");
        code = kUnknownError;
    }
    // The form is hidden while either box is up. After a refusal restoreForm shows it again; after
    // a success the page is left instead.
    if (m_form)
        m_form->setIsVisible(false);
    if (code != 0) {
        showBox("修改失败", getLocalizedString(getNickRetCodeText(code)),
                CCCallFunc::actionWithTarget(this, callfunc_selector(EditNickName::restoreForm)), false);
        return;
    }
    TelCom::shared()->setUserInfo(userData);
    // The header takes the name from the server's record, not from the field, so it shows what was
    // stored.
    Userinfo::sharedUserinfo()->setNick(getUserNick(userData).c_str());
    showBox("更改昵称成功", getLocalizedString("更改昵称后,别忘了告诉你的好友"),
            CCCallFunc::actionWithTarget(this, callfunc_selector(EditNickName::onSuccessClosed)), false);
}

void EditNickName::onSuccessClosed() {
    goBack();
}

void EditNickName::restoreForm() {
    if (m_form)
        m_form->setIsVisible(true);
    // The name comes from the stored player record, which a refusal has not changed. A placeholder
    // shows only while the field is empty, so typed text stays in view.
    if (m_field && m_field->getTextField())
        m_field->getTextField()->setPlaceHolder(getUserNick(TelCom::shared()->getUserInfo()).c_str());
}
