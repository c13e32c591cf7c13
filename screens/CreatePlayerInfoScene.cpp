/*
 * Shows the screen where a new player picks a nickname and sends it to the server. init builds the
 * panel, the text field and the OK button; the button and the keyboard's Done key both end in
 * onOk, which locks the screen and sends user/setNick. onReply unlocks it and either stores the
 * player record and moves on to the race choice or shows why it failed. m_bWaiting marks the time
 * between the two, during which the layer holds a reference to itself.
 */
#include "screens/CreatePlayerInfoScene.h"

#include <climits>

#include "common/SoundManager.h"
#include "common/popups/CPAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/panels/HLTextField.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "net/com/RequestClasses.h"
#include "engine/support/Utf8Text.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "screens/RaceSelecterLayer.h"
#include "screens/StartupFrame.h"

namespace {

// The platform keyboard's Done key.
constexpr int kReturnKeyDone = 9;
// A reply without a status, and the status whose text says "unknown error".
constexpr int kNoStatus = 1;
constexpr int kUnknownError = -4;

} // namespace

CCScene* CreatePlayerInfoScene::scene() {
    CCScene* scene = CCScene::node();
    // If the layer cannot be made, the caller still gets a scene, but an empty one.
    if (CreatePlayerInfoScene* layer = create())
        scene->addChild(layer);
    return scene;
}

CreatePlayerInfoScene* CreatePlayerInfoScene::create() {
    auto* layer = new CreatePlayerInfoScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CreatePlayerInfoScene::~CreatePlayerInfoScene() {
    setOkButton(nullptr);
}

bool CreatePlayerInfoScene::init() {
    if (!CCLayer::init())
        return false;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    StartupFrame frame = addStartupBackground(this);
    if (frame.background) {
        const CCSize size = frame.background->getContentSize();
        if (CCSprite* panel =
                CCSprite::spriteWithFile(getResourcePath("registered_nickname_bg.png").c_str())) {
            panel->setAnchorPoint(ccp(0.5f, 0.5f));
            panel->setPosition(ccp(size.width / 2, size.height * 0.7f));
            frame.background->addChild(panel, 0, kTagPanel);
            const CCSize panelSize = panel->getContentSize();
            const CCSize panelPixels = panel->getContentSizeInPixels();

            CCLabelTTF* hint = CCLabelTTF::labelWithString(
                getLocalizedString("请给自己取一个昵称,方便好友快速找到你！").c_str(), "Helvetica-Bold",
                24 / scale);
            hint->setColor(ccc3(1, 162, 227));
            hint->setAnchorPoint(ccp(0, 0.5f));
            hint->setPosition(ccp(25 / scale, panelSize.height * 0.82f));
            panel->addChild(hint, 0, kTagHint);

            CCMenuItemBT* ok = CCMenuItemBT::createWithFile(
                getResourcePath("btn_300X84_green.png").c_str(), getLocalizedString("OK").c_str(), this,
                menu_selector(CreatePlayerInfoScene::onOk), 30 / scale, -1, 1);
            if (ok) {
                setOkButton(ok);
                ok->setAnchorPoint(ccp(0.5f, 0));
                ok->setPosition(ccp(panelSize.width / 2, panelSize.height * 0.08f));
                CCMenu* menu = CCMenu::menuWithItem(ok);
                menu->setAnchorPoint(CCPointZero);
                menu->setPosition(CCPointZero);
                panel->addChild(menu, 0, kTagMenu);
            }

            // Worked out from the panel's size in pixels, unlike the positions above, which are in
            // points: a panel of 600 by 400 puts the box at (290, 215), 530 wide and 48 high.
            const CCRect box(panelPixels.width / 2 - 10, panelPixels.height / 2 + 15, 530, 48);
            if (HLTextField* field = HLTextField::create(box, kMaxNicknameChars)) {
                field->getTextField()->setPlaceHolder(getLocalizedString("昵称由1-12个字符组成…").c_str());
                field->getTextField()->setKeyboardType(0);
                field->setReturnKeyType(kReturnKeyDone);
                field->returnTarget = this;
                field->returnSelector = callfuncO_selector(CreatePlayerInfoScene::onNicknameReturn);
                panel->addChild(field, 1, kTagField);
                // Not retained here: the field lives as a child of the panel. It stays null when
                // the background, panel or field could not be made, so every use checks it.
                m_pField = field;
            }
        }
    }
    addStartupTitle(frame, "注册昵称", 0.3f);
    scaleStartupRoot(this);
    return true;
}

void CreatePlayerInfoScene::setOkButton(CCMenuItem* button) {
    // Retained before the old one is released, so setting the same button again cannot destroy it
    // in between. Null just lets go of the old button, as the destructor does.
    if (button)
        button->retain();
    if (m_pOkButton)
        m_pOkButton->release();
    m_pOkButton = button;
}

void CreatePlayerInfoScene::onEnter() {
    CCLayer::onEnter();
    if (m_pField)
        m_pField->setReturnKeyType(kReturnKeyDone);
}

void CreatePlayerInfoScene::onExit() {
    if (m_pField)
        m_pField->setEditing(false);
    CCLayer::onExit();
}

std::string CreatePlayerInfoScene::getNickname() const {
    if (!m_pField || !m_pField->getTextField())
        return std::string();
    const char* text = m_pField->getTextField()->getString();
    return text ? std::string(text) : std::string();
}

void CreatePlayerInfoScene::onNicknameReturn(CCObject*) {
    onOk(nullptr);
}

void CreatePlayerInfoScene::onOk(CCObject*) {
    if (m_pField)
        m_pField->setEditing(false);
    // Disabling the button stops taps only; the Done key still gets here, and this check keeps it
    // from sending a second request.
    if (m_bWaiting)
        return; // the Done key while the request runs
    const std::string nickname = getNickname();
    SoundManager::instance()->playEffect4();
    if (m_pOkButton)
        m_pOkButton->setIsEnabled(false);
    HLProgressHUD::shared()->show();
    m_bWaiting = true;
    // Keeps the layer alive as the request's delegate even if its scene goes away first.
    // finishWaiting gives this reference back, so the flag and the retain belong together.
    retain();
    sendSetNick(nickname, std::string(), this);
}

// The flag makes this run once per request; a second call without it would give back a reference
// that was never taken.
void CreatePlayerInfoScene::finishWaiting() {
    if (!m_bWaiting)
        return;
    m_bWaiting = false;
    autorelease();
}

void CreatePlayerInfoScene::onReply(int, JSONNode& root) {
    HLProgressHUD::shared()->hide();
    // The hold goes with the frame's pool, after this handler.
    finishWaiting();
    // The button comes back on each path that stays on this screen, otherwise the player could not
    // try again with it.
    if (showReplyFailure(root)) {
        if (m_pOkButton)
            m_pOkButton->setIsEnabled(true);
        return;
    }
    const JSONNode retData = root.find("retData");
    const JSONNode status = retData.find("status");
    const JSONNode userData = retData.find("userData");
    // Status 0 with a player record is the only success. A missing status reads as 1, and both
    // that and a 0 without a record become -4 below; any other status keeps its value and picks
    // its own text.
    int code = static_cast<int>(replyInt(status, "user/setNick status", kNoStatus, INT_MIN, INT_MAX));
    if (code == 0 && userData.isObject()) {
        // The record is stored before the next scene is made, so that scene starts with the new
        // player data in the session.
        TelCom::shared()->setUserInfo(userData);
        CCDirector::sharedDirector()->replaceScene(RaceSelecterLayer::scene());
        return;
    }
    if (code == kNoStatus || code == 0) {
        // Nothing can be stored from it: the player may send again.
        CCLOGWARN("user/setNick: the reply has no status or no player record; nothing stored");
        code = kUnknownError;
    }
    CPAlert* alert = CPAlert::create(getLocalizedString(getNickRetCodeText(code)).c_str(),
                                     getLocalizedString("注册失败").c_str(), CPAlert::kOneButton);
    alert->show();
    if (m_pOkButton)
        m_pOkButton->setIsEnabled(true);
}

void sendSetNick(const std::string& nickname, const std::string& referrerId, CurlHttpDelegate* delegate) {
    auto* request = new UserCom();
    request->delegate = delegate;
    request->act = "user/setNick";
    JSONNode params = JSONNode::object();
    // An empty nickname is not stopped on the device: the request goes out without "nick". The cut
    // here is by bytes, while the text field limits characters, and in UTF-8 one Chinese character
    // usually takes three bytes.
    if (!nickname.empty())
        params.push_back("nick", JSONNode(std::string(utf8Prefix(nickname, kMaxNicknameBytes))));
    if (!referrerId.empty())
        params.push_back("giftUid", JSONNode(referrerId));
    request->setParams(params);
    TelCom::shared()->send(request);
}
