/*
 * Shows the helper panel and turns its buttons into the end of the state. start either ends at
 * once or calls build, which fills the layer and settles m_asks, and then popIn, which grows the
 * panel and sets the unlock. A button leads to onOk, which ends the state, or to onAddFriend,
 * whose controller reports back through onAddFriendDone. m_ended is set before the state is ended,
 * so a late button or callback cannot end it twice. The buttons' paths end it through the base's
 * onTouch, because this class's own onTouch is empty.
 */
#include "missions/result/TaskCompletedSubViewFriendsHelpReword.h"

#include <climits>
#include <string>

#include "game/tutorial/Novice.h"
#include "common/ShownFigures.h"
#include "common/SoundManager.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"
#include "missions/pages/HelperFriendsItemView.h"
#include "game/missions/MissionResultInfo.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"

namespace {

const ccColor3B kTitleColour = {255, 186, 0};
const ccColor3B kPointsColour = {154, 255, 0};
const ccColor3B kWhite = {255, 255, 255};
constexpr float kPopSeconds = 0.3f;
constexpr float kUnlockSeconds = 0.4f;

float contentScale() {
    return CCDirector::sharedDirector()->getContentScaleFactor();
}

// An empty object or array counts as no helper, just like a missing member.
bool hasMembers(const JSONNode& node) {
    return (node.isObject() || node.isArray()) && !node.empty();
}

CCLabelTTF* addLabel(CCNode* parent, const std::string& text, int fontSize, const ccColor3B& colour,
                     const CCPoint& anchor, const CCPoint& position) {
    CCLabelTTF* label = createLabel(text.c_str(), "Helvetica", fontSize, anchor, position, colour);
    if (label && parent)
        parent->addChild(label);
    return label;
}

} // namespace

JSONNode getResultHelper(MissionResultInfo* result) {
    return result ? result->getResult().find("helper") : JSONNode();
}

int getResultHelperPoints(MissionResultInfo* result) {
    // Asks for a value from 0 to INT_MAX with 0 as the fallback, a span that the cast to int can
    // hold.
    return result ? static_cast<int>(replyInt(result->getResult().find("otherReward").find("helppt"),
                                              "task/portend otherReward helppt", 0, 0, INT_MAX))
                  : 0;
}

bool isResultHelperFriend(MissionResultInfo* result) {
    return isFriend(getResultHelper(result)) != 0;
}

bool isResultHelperRequested(MissionResultInfo* result) {
    // A missing member answers no before replyInt is asked; a number other than 0 answers yes.
    const JSONNode requested = getResultHelper(result).find("isfrdreq");
    return requested.exists() &&
           replyInt(requested, "task/portend helper isfrdreq", 0, INT_MIN, INT_MAX) != 0;
}

TaskCompletedSubViewFriendsHelpReword::TaskCompletedSubViewFriendsHelpReword(
    MissionResultInfo* result, CCNode* parent, TaskCompletedSubViewStateDelegate* delegate)
    : TaskCompletedSubViewState(result, parent, delegate) {}

TaskCompletedSubViewFriendsHelpReword::~TaskCompletedSubViewFriendsHelpReword() {
    // Passing null both cuts the delegate link and releases the controller, so an outcome box that
    // is still open cannot call a destroyed state.
    setAddFriendController(nullptr);
}

void TaskCompletedSubViewFriendsHelpReword::setAddFriendController(AddFriendController* controller) {
    // Retained before the old one is released, so that setting the controller already held cannot
    // free it in between.
    CC_SAFE_RETAIN(controller);
    // The outcome box keeps the old controller alive: it must not call back here.
    if (m_controller && m_controller != controller && m_controller->getDelegate() == this)
        m_controller->setDelegate(nullptr);
    CC_SAFE_RELEASE(m_controller);
    m_controller = controller;
}

void TaskCompletedSubViewFriendsHelpReword::start() {
    if (Novice::sharedNovice()->isMainStep(0) || !hasMembers(getResultHelper(getResult()))) {
        m_ended = true;
        finish();
        return;
    }
    build();
    popIn();
}

void TaskCompletedSubViewFriendsHelpReword::build() {
    CCLayerColor* layer = getLayer();
    if (!layer)
        return;
    // Emptying the layer first lets build run again without stacking a second panel on the first.
    layer->removeAllChildrenWithCleanup(true);
    MissionResultInfo* result = getResult();
    JSONNode helper = getResultHelper(result);
    const bool isFriendHelper = isResultHelperFriend(result);
    // The session's record, not the result's: the total and the friend counts below rely on the
    // experience state having put the new record there.
    JSONNode player = TelCom::shared()->getUserInfo();

    if (CCSprite* background = CCSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str())) {
        background->setPositionInPixels(CCPoint(320.f, 380.f));
        layer->addChild(background);
    }
    addLabel(layer, getLocalizedString(isFriendHelper ? "友情PT结算" : "选择的相助玩家"), 30, kTitleColour,
             CCPoint(0.5f, 0.5f), CCPoint(320.f, 568.f));
    SocialDataItem item(helper);
    if (HelperFriendsItemView* row = HelperFriendsItemView::create(&item, getOwnerPage())) {
        // With the relative anchor on, the position names the row's centre, and the scale of 0.7
        // shrinks it about that point.
        row->setIsRelativeAnchorPoint(true);
        row->setAnchorPoint(CCPoint(0.5f, 0.5f));
        row->setPositionInPixels(CCPoint(320.f, 460.f));
        row->setScale(0.7f);
        layer->addChild(row);
    }
    addPointLine("获得友情PT:", getResultHelperPoints(result), 370.f);
    addPointLine("当前友情PT:", getUserPtVal(player), 330.f);

    // Three conditions must hold: a stranger, no request still open, and room in the list. With
    // room for 50, a player with 49 friends is asked; with 50 the panel has the single OK.
    m_asks = !isFriendHelper && !isResultHelperRequested(result) &&
             getUserFriendsCount(player) < getUserFriendsCountMax(player);
    if (m_asks)
        addLabel(layer, getLocalizedString("马上将他加为好友？"), 24, kTitleColour, CCPoint(0.5f, 0.5f),
                 CCPoint(320.f, 280.f));

    const float fontSize = 30 / contentScale();
    // Buttons go to the base's addButton rather than straight into the layer, since taps reach
    // them through the result view's hit test.
    auto addButtonAt = [&](const char* image, const char* text, SEL_MenuHandler action, float x) {
        CCMenuItemBT* button =
            CCMenuItemBT::createWithFile(getResourcePath(image).c_str(), getLocalizedString(text).c_str(),
                                         this, action, fontSize, -1, 1.f);
        if (!button)
            return;
        button->setPositionInPixels(CCPoint(x, 200.f));
        addButton(button);
    };
    if (!m_asks) {
        addButtonAt("btn_210X84_green.png", "OK", menu_selector(TaskCompletedSubViewFriendsHelpReword::onOk),
                    320.f);
        return;
    }
    addButtonAt("btn_210X84_green.png", "OK",
                menu_selector(TaskCompletedSubViewFriendsHelpReword::onAddFriend), 213.f);
    // Cancel shares onOk with the single OK button: both end the state without sending a request.
    addButtonAt("btn_210X84_red.png", "Cancel", menu_selector(TaskCompletedSubViewFriendsHelpReword::onOk),
                430.f);
}

void TaskCompletedSubViewFriendsHelpReword::addPointLine(const char* caption, int points, float y) {
    // The caption ends at x 368 and the value begins at 388, so both lines keep the same 20 pixel
    // gap whatever the length of their texts.
    CCLayerColor* layer = getLayer();
    addLabel(layer, getLocalizedString(caption), 30, kWhite, CCPoint(1.f, 0.5f), CCPoint(368.f, y));
    addLabel(layer, shownFigure(points, FigureKind::FriendPoints) + getLocalizedString("点"), 30,
             kPointsColour, CCPoint(0.f, 0.5f), CCPoint(388.f, y));
}

void TaskCompletedSubViewFriendsHelpReword::popIn() {
    CCLayerColor* layer = getLayer();
    if (layer) {
        layer->setAnchorPoint(CCPoint(0.5f, 0.5f));
        layer->setPositionInPixels(CCPoint(320.f, 280.f));
        // The layer's present scale is the target: from 1 it drops to 0.5 and grows back to 1,
        // with the ease running a little past the target before it settles.
        const float scale = layer->getScale();
        layer->setScale(scale / 2);
        layer->runAction(CCEaseBackOut::actionWithAction(CCScaleTo::actionWithDuration(kPopSeconds, scale)));
    }
    // Taps open 0.1 s after the 0.3 s pop has ended. This is set without a layer too.
    scheduleUnlock(kUnlockSeconds, kUnlockSeconds);
}

// Also the way out after a failed request: once no request is running, the tap ends the state even
// though a controller is still held.
void TaskCompletedSubViewFriendsHelpReword::onOk(CCObject*) {
    // While the friend request runs the waiting indicator holds every tap.
    if (m_ended || (m_controller && m_controller->getRunningRequest()))
        return;
    m_ended = true;
    TaskCompletedSubViewState::onTouch();
}

void TaskCompletedSubViewFriendsHelpReword::onAddFriend(CCObject*) {
    if (m_ended || (m_controller && m_controller->getRunningRequest()))
        return;
    SoundManager::instance()->playEffect4();
    SocialDataItem item(getResultHelper(getResult()));
    // A repeated OK after a failure makes a new controller; setAddFriendController then lets go of
    // the earlier one and cuts its link to this state.
    AddFriendController* controller = AddFriendController::create(&item);
    if (!controller)
        return;
    // The delegate and the retain come before showConfirm, so that the outcome finds this state
    // and the controller outlives this call.
    controller->setDelegate(this);
    setAddFriendController(controller);
    controller->showConfirm(false);
}

void TaskCompletedSubViewFriendsHelpReword::onAddFriendDone() {
    // A call that comes after the state has ended is dropped, so the sound and the end happen
    // once.
    if (m_ended)
        return;
    m_ended = true;
    SoundManager::instance()->playEffect5();
    TaskCompletedSubViewState::onTouch();
}
