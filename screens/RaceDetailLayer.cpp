/*
 * Takes a new player's element from the tap on OK to the start of the game. confirm shows the
 * waiting indicator and sends the class, onReply sorts the answer, acceptReply stores the data and
 * asks the mission manager for the task list, and onTaskListLoaded enters the game. m_bWaiting
 * goes with the first request and with the reference the layer holds on itself;
 * m_bAwaitingTaskList goes with the layer's place as the mission manager's delegate.
 */
#include "screens/RaceDetailLayer.h"

#include <climits>

#include "common/Cardmanager.h"
#include "common/SoundManager.h"
#include "common/popups/CPAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenu.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "screens/StartupFrame.h"

namespace {

enum { kStatusAlreadyChosen = -2 };
// OK and Cancel stand at 0.27 and 0.73 of the width: at full size the two
// 300-unit buttons would touch.
constexpr float kButtonScale = 0.95f;

// Any class other than 2 or 3 gets the picture of class 1; the class itself is still sent
// unchanged.
const char* confirmationPicture(int elementClass) {
    switch (elementClass) {
    case 2:
        return "elenment_w_bg.png";
    case 3:
        return "elenment_t_bg.png";
    default:
        return "elenment_f_bg.png";
    }
}

} // namespace

CCScene* RaceDetailLayer::scene(int elementClass) {
    CCScene* scene = CCScene::node();
    if (RaceDetailLayer* layer = create(elementClass))
        scene->addChild(layer);
    return scene;
}

RaceDetailLayer* RaceDetailLayer::create(int elementClass) {
    auto* layer = new RaceDetailLayer();
    if (!layer->initWithClass(elementClass)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool RaceDetailLayer::initWithClass(int elementClass) {
    if (!CCLayer::init())
        return false;
    m_class = elementClass;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    StartupFrame frame = addStartupBackground(this);
    if (frame.background) {
        const CCSize size = frame.background->getContentSize();
        // The height at which the buttons hang by their top edge, in the background's coordinates.
        // A background 960 high with a picture 600 high gives 480 - 300 = 180; without a picture
        // it stays at the middle, 480.
        float lowerEdge = size.height / 2;
        if (CCSprite* picture =
                CCSprite::spriteWithFile(getResourcePath(confirmationPicture(m_class)).c_str())) {
            picture->setAnchorPoint(ccp(0.5f, 0.5f));
            picture->setPosition(ccp(size.width / 2, size.height / 2));
            frame.background->addChild(picture, 0, kTagPicture);
            lowerEdge -= picture->getContentSize().height / 2;
        }
        CCMenu* menu = CCMenu::node();
        menu->setPosition(CCPointZero);
        struct Button {
            const char* image;
            const char* label;
            int tag;
            float x;
            // The member that receives the item; it stays null when the item cannot be made, which
            // acceptReply checks for OK.
            CCMenuItem** keep;
        };
        const Button buttons[] = {
            {"btn_300X84_red.png", "Cancel", kTagCancel, 0.73f, &m_pCancel},
            {"btn_300X84_green.png", "OK", kTagOk, 0.27f, &m_pOk},
        };
        for (const Button& b : buttons) {
            CCMenuItemBT* item = CCMenuItemBT::createWithFile(
                getResourcePath(b.image).c_str(), getLocalizedString(b.label).c_str(), this,
                menu_selector(RaceDetailLayer::onButton), 30 / scale, -1, kButtonScale);
            if (!item)
                continue;
            item->setTag(b.tag);
            item->setAnchorPoint(ccp(0.5f, 1));
            // On a background 640 wide the centres stand 0.46 * 640 = 294.4 apart; a button scaled
            // to 285 leaves 9.4 between the two.
            item->setPosition(ccp(size.width * b.x, lowerEdge));
            menu->addChild(item);
            *b.keep = item;
        }
        frame.background->addChild(menu, 1, kTagMenu);
    }
    addStartupTitle(frame, "属性确认", 0.3f);
    scaleStartupRoot(this);
    return true;
}

void RaceDetailLayer::onExit() {
    // Keeps the mission manager from calling a layer that has left the screen. A plain Cancel does
    // not get in here, since the flag is set only once the layer has become the delegate.
    if (m_bAwaitingTaskList) {
        m_bAwaitingTaskList = false;
        MissionManager::sharedManager()->forgetDelegate(this);
    }
    CCLayer::onExit();
}

void RaceDetailLayer::onButton(CCObject* sender) {
    auto* item = dynamic_cast<CCNode*>(sender);
    if (item && item->getTag() == kTagOk) {
        confirm(); // with its own sound
        return;
    }
    SoundManager::instance()->playEffect5();
    CCDirector::sharedDirector()->popScene();
}

void RaceDetailLayer::confirm() {
    // A second tap during the request would take another reference, while onReply gives back only
    // one.
    if (m_bWaiting)
        return;
    SoundManager::instance()->playEffect4();
    HLProgressHUD::shared()->show();
    m_bWaiting = true;
    // Keeps the layer alive as the request's delegate until the reply, even if its scene is popped
    // first.
    retain();
    sendSetClass(m_class, this);
}

void RaceDetailLayer::sendSetClass(int elementClass, CurlHttpDelegate* delegate) {
    auto* request = new UserCom();
    request->delegate = delegate;
    request->act = "user/setClass";
    JSONNode params = JSONNode::object();
    params.push_back("class", JSONNode(elementClass));
    request->setParams(params);
    TelCom::shared()->send(request);
}

void RaceDetailLayer::onReply(int, JSONNode& root) {
    HLProgressHUD::shared()->hide();
    // Done before the reply is checked, so a failure also releases the layer and lets OK send
    // again.
    if (m_bWaiting) {
        m_bWaiting = false;
        autorelease(); // the hold goes with the frame's pool, after this handler
    }
    if (showReplyFailure(root))
        return;
    const JSONNode retData = root.find("retData");
    const JSONNode status = retData.find("status");
    // A missing status must not pass for 0, which means accepted, so it is read as an optional
    // without a default.
    const std::optional<long long> read = readReplyInt(status, "user/setClass status", INT_MIN, INT_MAX);
    if (!read) {
        showAlert(getClassRetCodeText(1)); // the unknown error; nothing stored
        return;
    }
    const int code = static_cast<int>(*read);
    // Status -2 shows its text and still goes on below; -1 shows its text and stops.
    if (code != 0)
        showAlert(getClassRetCodeText(code));
    // Only an accepted element, or one chosen before, leads on.
    if (code != 0 && code != kStatusAlreadyChosen)
        return;
    acceptReply(retData);
}

void RaceDetailLayer::acceptReply(const JSONNode& retData) {
    TelCom* registry = TelCom::shared();
    const JSONNode userData = retData.find("userData");
    if (userData.isObject())
        registry->setUserInfo(userData);
    else
        CCLOGWARN("user/setClass: the reply has no player record; the old one is kept");
    const JSONNode gifts = retData.find("userGiftsCount");
    if (gifts.exists())
        registry->setGiftCount(
            static_cast<int>(replyInt(gifts, "user/setClass userGiftsCount", 0, 0, INT_MAX)));
    const JSONNode cards = retData.find("userCards");
    // Cards and team are replaced together or not at all: without a card list the team in userData
    // is left aside too, so it is not set against older cards.
    if (cards.isArray()) {
        Cardmanager* cardStore = Cardmanager::sharedCardmanager();
        cardStore->setCards(cards);
        cardStore->setTeamJson(userData.find("userInfo_Team"));
    } else {
        CCLOGWARN("user/setClass: the reply has no card list; the cards and team are kept");
    }

    MissionManager* missions = MissionManager::sharedManager();
    // m_bWaiting is already false here, so the disabled button is what stops a second tap from
    // sending the class again.
    if (m_pOk) {
        m_pOk->setIsEnabled(false);
        missions->setPendingMenuItem(m_pOk);
    }
    // Delegate and flag are set before the request goes out, so the answer finds its receiver and
    // leaving the screen can withdraw it.
    missions->setDelegate(this);
    m_bAwaitingTaskList = true;
    sendTaskAll(missions);
}

void RaceDetailLayer::onTaskListLoaded() {
    // Cleared first, so an onExit that follows from entering the game has nothing left to
    // withdraw.
    m_bAwaitingTaskList = false;
    TelCom::shared()->enterGame();
}
