/*
 * Builds the menu tab's root page as a list of rows and carries out what they stand for. A row
 * made by addMenuItem has a tag and hands itself to onMenuItemTap, which either pushes a new page
 * or acts at once. onReply serves two requests: the reset of the game data, which this page sends
 * itself, and the referrer's ID, whose page is given this one on creation. The reset passes two
 * alerts before it is sent, and the device's data is cleared only after the server answers with
 * status 0.
 */
#include "screens/SceneMenu_4.h"

#include <climits>

#include "common/Cardmanager.h"
#include "common/GameLayerHooks.h"
#include "common/cards/Cardsprite.h"
#include "common/header/Userinfo.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/CPAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/scene/GameScene.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCUserSettings.h"
#include "game/ScreenSeams.h"
#include "game/missions/MissionManager.h"
#include "game/tutorial/Novice.h"
#include "net/com/RequestClasses.h"
#include "net/config/GameConfig.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/GameLogs.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "screens/HelpTitleList.h"
#include "screens/PersonDetial.h"
#include "screens/SettingsLayer.h"
#include "screens/SysNotification.h"
#include "screens/StoreScene.h"
#include "services/PlatformServices.h"

namespace {

constexpr const char* kRowSheet = "HomePage.plist";
constexpr float kCommunityIconWidth = 114.f;
// The card pictured in the referrer's reward alert. The alert's text names the reward separately,
// so the two have to be changed together.
constexpr int kRewardCardId = 244;

const ccColor3B kRowLabelColour = {255, 228, 113};

// Gives null when the sheet has no such frame; the row is then built with a null icon.
CCSprite* frameIcon(const char* frame) {
    CCSpriteFrame* found = getSpriteFrameWithPlist(frame, kRowSheet);
    return found ? CCSprite::spriteWithSpriteFrame(found) : nullptr;
}

} // namespace

SceneMenu_4* SceneMenu_4::create(NavigatorViewGroup* group) {
    auto* page = new SceneMenu_4();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

NavigatorView* SceneMenu_4::createRootPage(NavigatorViewGroup* group) {
    return create(group);
}

void SceneMenu_4::registerRootPage() {
    NavigatorViewGroup::setRootViewFactory(kNavigatorTabMenu, &SceneMenu_4::createRootPage);
}

SceneMenu_4::~SceneMenu_4() = default;

// Returns null when the row cannot be set up, and then nothing is added to the page. The callback
// carries the row itself as its data, so one handler can serve all rows by their tags.
NavigatorItem* SceneMenu_4::addMenuItem(CCNode* icon, const char* labelKey, int tag) {
    NavigatorItem* row = NavigatorItem::create();
    if (!row->initWithDefaultBackground(this))
        return nullptr;
    row->addIconAndLabel(icon, getLocalizedString(labelKey).c_str(), kRowLabelColour, 36);
    row->setTag(tag);
    row->setClickCallback(
        CCCallFunc0::actionWithTarget(this, callfunc0_selector(SceneMenu_4::onMenuItemTap), row));
    addItem(row);
    return row;
}

void SceneMenu_4::buildContent() {
    setTitle(getLocalizedString("菜单").c_str(), kDefaultTitleColour);
    const JSONNode record = TelCom::shared()->getUserInfo();
    // Offered only while the record has neither a referrer's ID nor a gift number of 1 or more.
    // m_referrerRow is kept so that onReferrerReply can take the row away without a rebuild.
    if (getRegGiftUid(record).empty() && getRegGiftNum(record) < 1)
        m_referrerRow = addMenuItem(frameIcon("button_friendID.png"), "推荐人ID", kTagReferrer);
    addMenuItem(frameIcon("button_helpall.png"), "游戏攻略", kTagGuide);
    CCSprite* community = CCSprite::spriteWithFile(getResourcePath("lefttopIcon.png").c_str());
    // This picture is a file of its own, not a frame of the row sheet, so it is brought to a fixed
    // width: 228 wide gives a scale of 0.5. The width check avoids a division by zero.
    if (community && community->getContentSizeInPixels().width > 0)
        community->setScale(kCommunityIconWidth / community->getContentSizeInPixels().width);
    addMenuItem(community, "Vyn社区", kTagCommunity);
    addMenuItem(frameIcon("button_userinfo.png"), "个人信息", kTagProfile);
    addMenuItem(frameIcon("button_shop.png"), "商店", kTagStore);
    addMenuItem(frameIcon("button_cardmanual-.png"), "幻兽图鉴", kTagCatalogue);
    addMenuItem(frameIcon("button_helpinfo.png"), "帮助", kTagHelp);
    addMenuItem(frameIcon("button_setting.png"), "系统设置", kTagSettings);
    addMenuItem(frameIcon("button_backtomenu.png"), "返回主菜单", kTagStartScreen);
    addMenuItem(frameIcon("button_systemnotifi.png"), "系统通知", kTagNotices);
    addMenuItem(frameIcon("button_feedback.png"), "信息反馈", kTagFeedback);
    // The session decides whether the reset is offered at all; the choice is made once, when the
    // page is built.
    if (TelCom::shared()->getShowResetData())
        addMenuItem(frameIcon("button_delete.png"), "重置游戏数据", kTagReset);
}

void SceneMenu_4::viewWillAppear() {
    showHeaderTip(getLocalizedString("查看个人详细信息，幻兽图鉴，游戏设定，最新消息等确认。").c_str(), 0);
}

// Returns the first normal row with the tag. Rows of other types are passed over even if their tag
// is the same, and before the list exists the answer is null.
NavigatorItem* SceneMenu_4::rowWithTag(int tag) const {
    if (!getItems())
        return nullptr;
    for (CCObject* object : *getItems())
        if (auto* row = dynamic_cast<NavigatorItem*>(object);
            row && row->getType() == kNavigatorItemNormal && row->getTag() == tag)
            return row;
    return nullptr;
}

// The data must be the NavigatorItem pointer that addMenuItem put into the callback, since the
// cast from void* checks nothing. Cases that end in break leave a page to be pushed at the end;
// those that return have done their work. A page that could not be made is simply not pushed.
void SceneMenu_4::onMenuItemTap(void* data) {
    auto* row = static_cast<NavigatorItem*>(data);
    if (!row)
        return;
    NavigatorView* page = nullptr;
    switch (row->getTag()) {
    case kTagCommunity:
        enterPlatformCenter();
        return;
    case kTagProfile:
        page = PersonDetial::create(getGroup());
        break;
    case kTagStore:
        page = StoreScene::create(getGroup());
        break;
    case kTagCatalogue:
        page = seamCardCataloguePage(getGroup());
        break;
    case kTagHelp:
        page = HelpTitleList::create(getGroup(), HelpTitleList::readHelpFile());
        break;
    case kTagSettings:
        page = SettingsLayer::create(getGroup());
        break;
    case kTagStartScreen:
        backToStartScreen();
        return;
    case kTagNotices:
        SysNotification::showOverGame(true);
        return;
    case kTagFeedback:
        showFeedbackMail();
        return;
    case kTagGuide:
        openUrl(GameConfig::shared().get("game_guide_link"));
        return;
    case kTagReferrer:
        // Passing this page along is what brings the reply for the referrer's ID to onReply here.
        page = seamReferrerPage(getGroup(), this);
        break;
    case kTagReset: {
        CPAlert* alert =
            CPAlert::create(getLocalizedString("如果执行了重置游戏数据，\n那么您当前的钻石，金币，\n幻兽等所"
                                               "有的数据都将置零！\n确定要重置游戏数据吗？")
                                .c_str(),
                            getLocalizedString("重置游戏数据").c_str(), CPAlert::kTwoButtons);
        // Nothing is sent yet: this alert leads to onResetAsked, whose own alert leads to
        // onResetConfirmed.
        alert->setTarget(this, menu_selector(SceneMenu_4::onResetAsked));
        alert->show();
        return;
    }
    default:
        return;
    }
    if (page)
        page->push();
}

void SceneMenu_4::backToStartScreen() {
    // The new scene is made before the game is left; in the other order a failure would leave the
    // player without the menus and with nothing to replace them.
    CCScene* start = seamStartScreenScene();
    if (!start)
        return; // logged by the seam; the menus stay
    GameScene::leave();
    CCDirector::sharedDirector()->replaceScene(start);
}

void SceneMenu_4::onResetAsked(CCObject*) {
    // Nothing can bring the data back: the player says so twice.
    CPAlert* alert =
        CPAlert::create(getLocalizedString("重置后数据将无法恢复，\n请再次确认是否重置游戏数据。").c_str(),
                        getLocalizedString("重置游戏数据").c_str(), CPAlert::kTwoButtons);
    alert->setTarget(this, menu_selector(SceneMenu_4::onResetConfirmed));
    alert->show();
}

void SceneMenu_4::onResetConfirmed(CCObject*) {
    // The reset is already on its way; another pass would send a second request and take a second
    // reference.
    if (m_deleting)
        return;
    HLProgressHUD::shared()->show();
    sendDeleteUser();
}

// The flag and the reference belong together: both are set here and both are given back in
// onDeleteReply, so the page outlives the request even if the player leaves the menu.
void SceneMenu_4::sendDeleteUser() {
    m_deleting = true;
    retain();
    auto* request = new UserCom();
    request->delegate = this;
    request->act = "user/delete";
    request->tag = kTagReset; // a failed transfer's reply names no act
    TelCom::shared()->send(request);
}

void SceneMenu_4::onReply(int tag, JSONNode& root) {
    HLProgressHUD::shared()->hide();
    const JSONNode act = root.find("reqAct");
    // The reset's reply is picked out before the general failure check. If that check came first,
    // a failed reset would return early, with m_deleting still set and the page's own reference
    // never given back.
    if (tag == kTagReset || (act.isString() && act.asString() == "user/delete")) {
        onDeleteReply(root);
        return;
    }
    if (showReplyFailure(root))
        return;
    onReferrerReply(root);
}

void SceneMenu_4::onDeleteReply(JSONNode& root) {
    if (m_deleting) {
        m_deleting = false;
        autorelease(); // the hold goes with the frame's pool, after this handler
    }
    if (showReplyFailure(root))
        return;
    const JSONNode status = root.find("retData").find("status");
    // A missing status is read with -1 as its default, so it counts as a refusal and not as a
    // success.
    if (replyInt(status, "user/delete status", -1, INT_MIN, INT_MAX) != 0) {
        // Not confirmed: the device keeps everything.
        CCLOGWARN("user/delete: the server did not confirm the reset; nothing cleared");
        showAlert(getLocalizedString("游戏数据重置失败，请稍后再试。"), getLocalizedString("重置游戏数据"));
        return;
    }
    // From here on the server's data is gone, so what the device still holds of the old player
    // goes too: the saved battle, the saved mission, the tutorial's state and the kkHasRate
    // setting.
    gameDiscardSavedBattle();
    MissionManager::clearSavedMission();
    Novice::sharedNovice()->clearLocal();
    Novice::purge();
    resetHasRate();
    CCLOGINFO("menu: the game data was reset");
    CPAlert* alert =
        CPAlert::create(getLocalizedString("游戏数据已成功置零，\n请完全退出后再进入游戏！").c_str(),
                        getLocalizedString("数据删除成功").c_str(), CPAlert::kOneButton);
    // The restart waits for the alert's button, so the player can read the message first.
    alert->setTarget(this, menu_selector(SceneMenu_4::onResetDone));
    alert->show();
}

void SceneMenu_4::onResetDone(CCObject*) {
    // The start screen forgets the removed player's ID and logs in a new one.
    restartAtStartScreen();
}

void SceneMenu_4::onReferrerReply(JSONNode& root) {
    const JSONNode status = root.find("retData").find("status");
    // A reply without a status ends silently: no alert, and the record and the row stay as they
    // are.
    if (!status.exists())
        return;
    if (replyInt(status, "user/setGiftUid status", -1, INT_MIN, INT_MAX) != 0) {
        showAlert(getLocalizedString("推荐人ID不存在，请正确填写推荐人ID"), getLocalizedString("ID不存在"));
        return;
    }
    // The record now names the referrer: a menu built again has no such row.
    const JSONNode userData = root.find("retData").find("userData");
    if (userData.isObject()) {
        // The new record is stored before the refresh is asked for, so the refresh does not work
        // from the old one.
        TelCom::shared()->setUserInfo(userData);
        TelCom::shared()->refreshUserinfo(0);
    }
    if (m_referrerRow) {
        // The pointer is cleared along with the removal, so a later reply cannot remove the same
        // row twice.
        removeItem(m_referrerRow);
        m_referrerRow = nullptr;
    }
    // The alert gets a title but no message, because the reward's text and card are placed on its
    // box by hand. Without a box it still opens, with the title alone.
    CPAlert* alert =
        CPAlert::create(nullptr, getLocalizedString("成功填入推荐人").c_str(), CPAlert::kOneButton);
    if (CCSprite* box = alert->getBackground()) {
        const float scale = CC_CONTENT_SCALE_FACTOR();
        const CCSize size = box->getContentSizeInPixels();
        const std::string reward =
            getLocalizedString("获得以下奖励:") + "'" + getLocalizedString("暗之金币卡Lv1") + "'";
        if (CCLabelTTF* label = CCLabelTTF::labelWithString(reward.c_str(), "Helvetica-Bold", 26 / scale)) {
            label->setColor(ccc3(154, 255, 0));
            label->setAnchorPoint(CCPoint(0, 1));
            // Positions are shares of the box's size: in a box of 500 by 400 the text's upper left
            // corner is at (100, 312) and the card's centre at (250, 192).
            label->setPositionInPixels(CCPoint(0.2f * size.width, 0.78f * size.height));
            box->addChild(label, 5);
        }
        if (Cardsprite* card = Cardmanager::createCardSprite(
                Cardmanager::sharedCardmanager()->getCatalogueCardById(kRewardCardId))) {
            // The card is scaled to 230 wide, so one of 460 gets 0.5; a width of 0 is left
            // unscaled to avoid a division by zero.
            const float width = card->getContentSizeInPixels().width;
            if (width > 0)
                card->setScale(230.f / width);
            card->setAnchorPoint(CCPoint(0.5f, 0.5f));
            card->setPositionInPixels(CCPoint(0.5f * size.width, 0.48f * size.height));
            box->addChild(card, 5);
        }
    }
    alert->setTarget(this, menu_selector(SceneMenu_4::onReferrerDone));
    alert->show();
}

// Closes the page that stands over the menu, normally the one where the ID was entered. If the
// menu itself is on top, nothing happens, so the tab's root page is not asked to go back.
void SceneMenu_4::onReferrerDone(CCObject*) {
    NavigatorViewGroup* group = getGroup();
    NavigatorView* top = group ? group->topView() : nullptr;
    if (top && top != this)
        top->goBack();
}

// Puts the kkHasRate setting to -1 as part of the reset. The flush stores it at once, which
// matters because onDeleteReply goes on to tell the player to quit the game completely.
void resetHasRate() {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setIntegerForKey("kkHasRate", -1);
    settings->flush();
}
