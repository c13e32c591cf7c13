/*
 * Runs the start screen: it checks for resource updates, shows their progress, then offers a start
 * button that logs the player in and leads on to the next scene. onEnter starts the update, whose
 * callbacks count files until showTapToStart builds the menu; a tap sends the login, and
 * onLoginReply picks the route. The layer retains itself once for a running update and once for a
 * running login, each marked by a flag, so callbacks find it alive. onExit cancels what still runs
 * and gives those holds back.
 */
#include "app/shell/UpdateSourceLayer.h"

#include <algorithm>
#include <climits>
#include <string>

#include "net/json/ReplyNumber.h"
#include "services/PlatformServices.h"
#include "app/shell/GameEntry.h"
#include "app/shell/LoginReply.h"
#include "app/shell/StartRoutes.h"
#include "common/SoundManager.h"
#include "common/popups/CPAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCProgressTo.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCTransitionMoveIn.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/support/CCDownloadedResources.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCUserSettings.h"
#include "net/com/DeviceInfo.h"
#include "net/com/RequestClasses.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "social/SomeDetailLayer.h"

namespace {

constexpr const char* kSheet = "startPage.plist";
constexpr const char* kLaunchPicture = "Default@2x.png";
// The version label's distance from the left and top edges, in design units.
constexpr float kVersionInsetX = 16.f;
constexpr float kVersionInsetY = 12.f;
// A reply without "retCode" counts as this client code.
constexpr int kMissingRetCode = -7;

// Returns null when the sheet lacks the frame, so callers must check: frameItem puts an empty node
// in its place, while the progress bar and the button's backing are left out.
CCSprite* frameSprite(const char* frame) {
    CCSpriteFrame* spriteFrame = getSpriteFrameWithPlist(frame, kSheet);
    return spriteFrame ? CCSprite::spriteWithSpriteFrame(spriteFrame) : nullptr;
}

// A menu item of a frame of the start sheet; a missing frame is logged by the
// lookup and leaves an empty item the player can still tap.
CCMenuItemSprite* frameItem(const char* frame, CCObject* target, SEL_MenuHandler selector) {
    CCNode* normal = frameSprite(frame);
    if (!normal)
        normal = CCNode::node();
    return CCMenuItemSprite::itemFromNormalSprite(normal, nullptr, target, selector);
}

// The layer is laid out on the launch picture's size and scaled as a whole by this factor. With a
// content scale of 2 it is 2 when the idiom is 1, and 1 otherwise.
float layerScale() {
    float contentScale = CC_CONTENT_SCALE_FACTOR();
    return getUserInterfaceIdiom() == 1 ? contentScale : contentScale * 0.5f;
}

// The launch picture: the screen is laid out on its size, so a downloaded
// copy of another size than the bundle's is set aside for the bundle's (with
// no bundle's picture to compare, the download is taken as it is).
CCSprite* launchPicture() {
    const std::string bundled = getBundleDir() + kLaunchPicture;
    std::string path = getResourcePath(kLaunchPicture);
    if (path != bundled) {
        CCTextureCache* cache = CCTextureCache::sharedTextureCache();
        CCTexture2D* download = cache->addImage(path.c_str());
        CCTexture2D* bundle = download ? cache->addImage(bundled.c_str()) : nullptr;
        // Both paths giving one texture object means the download already resolves to the bundle's
        // picture, so there is no size to compare.
        if (download && bundle && download != bundle) {
            const CCSize got = download->getContentSizeInPixels();
            const CCSize want = bundle->getContentSizeInPixels();
            if (got.width != want.width || got.height != want.height) {
                // The cache is keyed by path, so the rejected texture has to go too, or a later
                // request for this path would get the wrong size again.
                cache->removeTextureForKey(path.c_str());
                const std::string why = "is " + std::to_string(int(got.width)) + " x " +
                                        std::to_string(int(got.height)) + " pixels, not the bundle's " +
                                        std::to_string(int(want.width)) + " x " +
                                        std::to_string(int(want.height));
                CCDownloadedResources::setAside(path, why.c_str());
                path = bundled;
            }
        }
    }
    return CCSprite::spriteWithFile(path.c_str());
}

} // namespace

CCScene* UpdateSourceLayer::scene(int clearUid) {
    CCScene* scene = CCScene::node();
    if (UpdateSourceLayer* layer = create(clearUid))
        scene->addChild(layer);
    return scene;
}

// Returns an autoreleased layer, or null when init fails; scene() then hands back an empty scene.
UpdateSourceLayer* UpdateSourceLayer::create(int clearUid) {
    auto* layer = new UpdateSourceLayer();
    if (!layer->init(clearUid)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

UpdateSourceLayer::~UpdateSourceLayer() {
    setBackground(nullptr);
    setStartItem(nullptr);
    setBannerItem(nullptr);
}

bool UpdateSourceLayer::init(int clearUid) {
    if (!CCLayer::init())
        return false;
    installGameEntry();
    // A nonzero clearUid erases the saved uid and flushes the settings at once. showTapToStart
    // reads the same key later, so the banner stays hidden after this until a uid is saved again.
    if (clearUid) {
        CCUserSettings* settings = CCUserSettings::sharedUserSettings();
        settings->setStringForKey("uid", "");
        settings->flush();
    }
    m_bStarted = false;

    // A damaged downloaded picture gives way to the bundle's in the texture
    // cache; with neither, the screen still comes over a bare background of
    // the view's size, so the player can start (and the update can repair).
    CCSprite* background = launchPicture();
    if (!background) {
        CCLOGERROR("start screen: the launch picture \"Default@2x.png\" cannot be loaded; the screen "
                   "shows without it");
        background = new CCSprite();
        background->init();
        background->autorelease();
        const CCSize view = CCDirector::sharedDirector()->getWinSize();
        // The size is divided by the scale that the layer gets at the end of init, so the bare
        // background covers the view exactly. A view 320 wide at scale 0.5 gives 640 here, which
        // shows as 320.
        background->setContentSize(CCSize(view.width / layerScale(), view.height / layerScale()));
    }
    background->setAnchorPoint(CCPointZero);
    background->setPosition(CCPointZero);
    addChild(background);
    setBackground(background);
    const CCSize size = background->getContentSize();
    // Dividing by the content scale keeps the text at the same pixel size: at a scale of 2 the
    // font size is 15.
    const float fontSize = 30.f / CC_CONTENT_SCALE_FACTOR();

    CCSprite* barBackground = frameSprite("download_bar_bg.png");
    CCSpriteFrame* barFrame = getSpriteFrameWithPlist("download_bar.png", kSheet);
    // The bar is built only when both frames are there. Without it progressTimer() returns null
    // and moveBar does nothing, while files are still counted and the start button still comes.
    if (barBackground && barFrame) {
        CCProgressTimer* timer = CCProgressTimer::progressWithSpriteFrame(barFrame);
        timer->setType(kCCProgressTimerTypeHorizontalBarLR);
        const CCSize timerSize = timer->getContentSize();
        CCLabelTTF* label = CCLabelTTF::labelWithString(getLocalizedString("正在下载更新...").c_str(),
                                                        "Helvetica-Bold", fontSize, 2);
        label->setColor(ccc3(255, 255, 255));
        label->setAnchorPoint(ccp(0.5f, 0.4f));
        label->setPosition(ccp(timerSize.width / 2, timerSize.height / 2));
        timer->addChild(label);
        const CCSize barSize = barBackground->getContentSize();
        timer->setAnchorPoint(ccp(0.5f, 0.55f));
        timer->setPosition(ccp(barSize.width / 2, barSize.height / 2));
        timer->setPercentage(0);
        // progressTimer() finds the timer by these two tags, the bar under the layer and the timer
        // under the bar, so both must stay as they are nested here.
        barBackground->addChild(timer, 0, kTagProgressTimer);
        barBackground->setAnchorPoint(ccp(0.5f, 0.5f));
        barBackground->setPosition(ccp(size.width * 0.5f, size.height * 0.25f));
        barBackground->setIsVisible(false);
        addChild(barBackground, 0, kTagProgressBar);
    }

    setAnchorPoint(CCPointZero);
    setPosition(CCPointZero);

    // In the top left corner, clear of the screen's edges.
    std::string version = "Ver " + getBundleVersion();
    CCLabelTTF* versionLabel = CCLabelTTF::labelWithString(version.c_str(), "Helvetica-Bold", fontSize, 0);
    versionLabel->setAnchorPoint(ccp(0, 1));
    // The anchor is the label's top left corner, so the insets are measured from the picture's top
    // left. For a picture 480 high and a content scale of 2 the label goes to (8, 474).
    versionLabel->setPosition(ccp(kVersionInsetX / CC_CONTENT_SCALE_FACTOR(),
                                  size.height - kVersionInsetY / CC_CONTENT_SCALE_FACTOR()));
    background->addChild(versionLabel);

    setScale(layerScale());
    SoundManager::instance()->playMainMusic();
    return true;
}

// The new object is retained before the old one is released, so passing the sprite already held
// cannot destroy it in between. Null just lets go of the old one, as the destructor does.
void UpdateSourceLayer::setBackground(CCSprite* background) {
    if (background)
        background->retain();
    if (m_pBackground)
        m_pBackground->release();
    m_pBackground = background;
}

// Retains and releases in the same order as setBackground. A set start item also tells
// showTapToStart that the menu has been built, so clearing it early would let a second menu be
// added.
void UpdateSourceLayer::setStartItem(CCMenuItem* item) {
    if (item)
        item->retain();
    if (m_pStartItem)
        m_pStartItem->release();
    m_pStartItem = item;
}

void UpdateSourceLayer::setBannerItem(CCMenuItem* item) {
    if (item)
        item->retain();
    if (m_pBannerItem)
        m_pBannerItem->release();
    m_pBannerItem = item;
}

// ---- the update ----

void UpdateSourceLayer::onEnter() {
    CCLayer::onEnter();
    if (m_bStarted)
        return; // back from a pushed scene: nothing restarts
    m_bStarted = true;
    // The hold and its flag come before the check, so a callback made from within
    // checkResourceUpdates finds a hold to release.
    retain();
    m_bUpdateHeld = true;
    checkResourceUpdates(this);
    // The menu is there at this point only if showTapToStart has already run, since nothing else
    // builds it.
    if (CCNode* menu = m_pBackground ? m_pBackground->getChildByTag(kTagMenu) : nullptr)
        if (auto* start = dynamic_cast<CCMenuItem*>(menu->getChildByTag(kTagStartItem)))
            start->setIsEnabled(true);
}

void UpdateSourceLayer::onExit() {
    CCLayer::onExit();
    // The screen is only pushed over when neither the update nor the login
    // runs (player creation, the daily reward, the invitations); whatever still
    // runs here means it is left for good.
    if (m_bUpdateHeld) {
        if (CCProgressTimer* timer = progressTimer())
            timer->stopAllActions(); // its move calls back into this screen
        m_bBarMoving = false;
        cancelResourceUpdates();
        releaseUpdateHold();
    }
    // The request is removed only if TelCom still has it, and the pointer is then dropped. The HUD
    // must be hidden here because the reply that would hide it is no longer coming.
    if (m_bLoginHeld) {
        TelCom* registry = TelCom::shared();
        if (m_pLoginRequest && registry->hasRequest(m_pLoginRequest))
            registry->removeRequest(m_pLoginRequest);
        m_pLoginRequest = nullptr;
        HLProgressHUD::shared()->hide();
        releaseLoginHold();
    }
    // The task list request outlives this screen, so MissionManager must forget the layer before
    // it is gone.
    if (m_bAwaitingTaskList) {
        m_bAwaitingTaskList = false;
        MissionManager::sharedManager()->forgetDelegate(this);
    }
}

// A positive total reveals the bar and leaves the button to the last file's callback. With nothing
// to fetch no such callback comes, so the button is shown straight away.
void UpdateSourceLayer::onResourceIndexChecked(int total) {
    if (total > 0) {
        if (CCNode* bar = getChildByTag(kTagProgressBar))
            bar->setIsVisible(true);
    } else {
        showTapToStart();
    }
}

// Counts a finished file, whether it arrived or failed, since onDownloadFailed ends here too. With
// a total of 3, two downloads and one failure bring the count to 3 and show the button.
void UpdateSourceLayer::onFileDownloaded(int, const std::string&) {
    addResourceUpdateDone();
    moveBar();
    if (getResourceUpdateDone() >= getResourceUpdateTotal())
        showTapToStart();
}

CCProgressTimer* UpdateSourceLayer::progressTimer() {
    CCNode* bar = getChildByTag(kTagProgressBar);
    return bar ? dynamic_cast<CCProgressTimer*>(bar->getChildByTag(kTagProgressTimer)) : nullptr;
}

// The bar makes one 0.5 s move at a time, to the share of files done when the
// move starts, and the next when it ends. A move started per file would begin
// again from where the bar stands in every frame a file arrives, so during a
// long download (many files a frame) the bar would never leave 0.
void UpdateSourceLayer::moveBar() {
    CCProgressTimer* timer = progressTimer();
    if (!timer || m_bBarMoving)
        return;
    const int total = getResourceUpdateTotal();
    const int done = std::min(getResourceUpdateDone(), total);
    // Integer division gives whole percents: 2 of 3 files is 66. The count is capped at the total
    // so the goal stays within 100, and a total of 0 counts as complete rather than dividing by
    // zero.
    const float goal = total > 0 ? float(done * 100 / total) : 100.f;
    // Ends the chain of moves that onBarMoved keeps going: once the bar stands at the current
    // share, nothing starts until another file is counted.
    if (timer->getPercentage() == goal)
        return;
    m_bBarMoving = true;
    timer->runAction(CCSequence::actions(
        CCProgressTo::actionWithDuration(0.5f, goal),
        CCCallFunc::actionWithTarget(this, callfunc_selector(UpdateSourceLayer::onBarMoved)), nullptr));
}

void UpdateSourceLayer::onBarMoved() {
    m_bBarMoving = false;
    moveBar();
}

void UpdateSourceLayer::onDownloadFailed(int code) {
    // The bundle's copy of the file stays in use: the file counts as finished,
    // so the player still reaches the tap-to-start button. One alert per
    // update however many files fail.
    if (!m_bDownloadAlertShown) {
        m_bDownloadAlertShown = true;
        CPAlert* alert = CPAlert::create(getLocalizedString(getRetCodeText(code)).c_str(),
                                         getLocalizedString("服务器请求错误").c_str(), CPAlert::kOneButton);
        alert->show();
    }
    onFileDownloaded(0, std::string());
}

// Builds the menu once; a later call just gives back the update hold if it is still taken. It uses
// m_pBackground unchecked, which init has always set before the layer is handed out.
void UpdateSourceLayer::showTapToStart() {
    if (m_pStartItem) {
        releaseUpdateHold();
        return; // shown already
    }
    if (CCNode* bar = getChildByTag(kTagProgressBar))
        bar->setIsVisible(false);
    if (CCProgressTimer* timer = progressTimer()) {
        // The last file's moveBar may have just started a move. Stopping it also drops its closing
        // onBarMoved call, so m_bBarMoving has to be cleared by hand below.
        timer->stopAllActions();
        timer->setPercentage(100.f);
    }
    m_bBarMoving = false;
    const CCSize size = m_pBackground->getContentSize();

    CCMenuItemSprite* start =
        frameItem("text_taptostart.png", this, menu_selector(UpdateSourceLayer::onTapToStart));
    // onEnter looks the item up by this tag inside the menu tagged kTagMenu.
    start->setTag(kTagStartItem);
    setStartItem(start);
    CCMenuItemSprite* banner =
        frameItem("Default_Banner.png", this, menu_selector(UpdateSourceLayer::onBanner));
    setBannerItem(banner);

    CCMenu* menu = CCMenu::menuWithItems(banner, start, nullptr);
    menu->setTag(kTagMenu);
    menu->setAnchorPoint(CCPointZero);
    menu->setPosition(CCPointZero);
    CCSprite* startBackground = frameSprite("text_taptostart_bg.png");
    // Added before the menu so that it is drawn beneath the start text, which is centred on the
    // same point.
    if (startBackground) {
        startBackground->setAnchorPoint(ccp(0.5f, 0.5f));
        startBackground->setPosition(ccp(size.width * 0.5f, size.height * 0.35f));
        m_pBackground->addChild(startBackground);
    }
    m_pBackground->addChild(menu);

    // One pulse takes three seconds: a second down to opacity 100, a second back to 255 and a
    // second's rest.
    start->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
        CCSequence::actions(CCFadeTo::actionWithDuration(1.f, 100), CCFadeTo::actionWithDuration(1.f, 255),
                            CCDelayTime::actionWithDuration(1.f), nullptr))));

    banner->setAnchorPoint(ccp(0.5f, 0));
    banner->setPosition(ccp(size.width * 0.5f, 0));
    const std::string uid = CCUserSettings::sharedUserSettings()->getStringForKey("uid", "");
    banner->setIsVisible(!uid.empty());
    start->setAnchorPoint(ccp(0.5f, 0.5f));
    start->setPosition(ccp(size.width * 0.5f, size.height * 0.35f));
    releaseUpdateHold();
}

// The flag pairs the one retain in onEnter with one autorelease, whichever of showTapToStart and
// onExit comes first. Without it a second call would take away a reference that belongs to the
// scene.
void UpdateSourceLayer::releaseUpdateHold() {
    if (!m_bUpdateHeld)
        return;
    m_bUpdateHeld = false;
    autorelease(); // the caller may still be running on this layer
}

// ---- the login ----

void UpdateSourceLayer::onTapToStart(CCObject*) {
    startLogin();
    // Both buttons go dead while the login runs, so a second tap cannot send another. A reply with
    // an error code enables them again for a retry.
    setButtonsEnabled(false, false);
    SoundManager::instance()->playEffect4();
}

void UpdateSourceLayer::onBanner(CCObject*) {
    CCScene* scene = CCScene::node();
    if (SomeDetailLayer* details = SomeDetailLayer::create())
        scene->addChild(details);
    // Pushed rather than replaced, so this layer stays alive beneath the details and its menu is
    // still there on return.
    CCDirector::sharedDirector()->pushScene(CCTransitionMoveInR::transitionWithDuration(0.03f, scene));
    SoundManager::instance()->playEffect4();
}

// Takes the login hold at most once, then keeps the request's pointer so that onExit can withdraw
// it. sendLogin fills m_login, which onLoginReply closes after a good reply.
void UpdateSourceLayer::startLogin() {
    HLProgressHUD::shared()->show();
    if (!m_bLoginHeld) {
        retain();
        m_bLoginHeld = true;
    }
    m_pLoginRequest = sendLogin(this, &m_login);
}

void UpdateSourceLayer::setButtonsEnabled(bool banner, bool start) {
    if (m_pBannerItem)
        m_pBannerItem->setIsEnabled(banner);
    if (m_pStartItem)
        m_pStartItem->setIsEnabled(start);
}

void UpdateSourceLayer::onReply(int tag, JSONNode& root) {
    if (tag != kTagLogin) {
        // A resource download that failed at the transport level.
        const JSONNode code = root.find("retCode");
        onDownloadFailed(code.exists() ? static_cast<int>(replyInt(code, "download retCode", kMissingRetCode,
                                                                   INT_MIN, INT_MAX))
                                       : kMissingRetCode);
        return;
    }
    // Cleared before the reply is handled, as the request has been answered and onExit must not
    // try to remove it. The hold is released last because the steps before it still use this
    // layer.
    m_pLoginRequest = nullptr;
    onLoginReply(root);
    HLProgressHUD::shared()->hide();
    releaseLoginHold();
}

// Ends in one of three ways: a deleted user gets a notice, any nonzero code gets an alert and live
// buttons, and the rest goes on to a route.
void UpdateSourceLayer::onLoginReply(JSONNode& root) {
    const JSONNode retCode = root.find("retCode");
    int code =
        retCode.exists()
            ? static_cast<int>(replyInt(retCode, "user/login retCode", kMissingRetCode, INT_MIN, INT_MAX))
            : kMissingRetCode;
    LoginRoute route = LoginRoute::TaskList;
    if (code == 0) {
        if (root.find("reqAct").asString() == "user/delete") {
            // "{}" is the value sendLogin takes to mean that there is no saved error to send.
            CCUserSettings::sharedUserSettings()->setStringForKey("errorStrings", "{}");
            showAlert("删除用户成功");
            return;
        }
        // A reply that says 0 but cannot be applied takes code -7 and so falls into the error
        // branch below. m_login is marked done only after the reply has been applied.
        if (applyLoginReply(root, &route)) {
            m_login.done();
            // The world just read shows what became of the acts left open.
            PaidAct::giveUpLeftOpen(MissionManager::battleInPlay());
        } else
            code = kMissingRetCode;
    }
    if (code != 0) {
        CPAlert* alert = CPAlert::create(getLocalizedString(getRetCodeText(code)).c_str(),
                                         getLocalizedString("服务器请求错误").c_str(), CPAlert::kOneButton);
        alert->show();
        setButtonsEnabled(true, true);
        return;
    }

    CCDirector* director = CCDirector::sharedDirector();
    // Player creation and the daily reward are pushed, so this screen waits beneath them. The
    // element choice replaces it, which ends it for good.
    switch (route) {
    case LoginRoute::CreatePlayer:
        director->pushScene(createPlayerScene());
        break;
    case LoginRoute::ChooseElement:
        director->replaceScene(elementChoiceScene(0));
        break;
    case LoginRoute::DailyReward:
        director->pushScene(dailyRewardScene(root.find("retData").find("loginGift")));
        break;
    case LoginRoute::TaskList: {
        MissionManager* missions = MissionManager::sharedManager();
        // The menu item and the delegate are set before the request goes out, so the answer finds
        // both in place. The flag tells onExit that there is a delegate to withdraw.
        missions->setPendingMenuItem(m_pStartItem);
        missions->setDelegate(this);
        m_bAwaitingTaskList = true;
        sendTaskAll(missions);
        if (m_pBannerItem)
            m_pBannerItem->setIsEnabled(true);
        break;
    }
    }
}

void UpdateSourceLayer::releaseLoginHold() {
    if (!m_bLoginHeld)
        return;
    m_bLoginHeld = false;
    autorelease();
}

void UpdateSourceLayer::onTaskListLoaded() {
    // Cleared before entering the game, so that leaving this screen does not make onExit withdraw
    // a delegate whose call has already come.
    m_bAwaitingTaskList = false;
    TelCom::shared()->enterGame();
}

PaidAct loginAct(const JSONNode& params) {
    // Known by its name: the error log it carries may change between tries.
    return PaidAct("user/login", params, "user/login");
}

// Builds and sends the login and returns the request, which the caller may use to cancel it. A
// saved error log goes along as "lastError" if it parses; one that does not is logged and left
// out, and the login is sent all the same.
CurlHttp* sendLogin(CurlHttpDelegate* delegate, PaidAct* sent) {
    auto* request = new UserCom();
    request->delegate = delegate;
    request->tag = UpdateSourceLayer::kTagLogin;
    JSONNode params = JSONNode::object();
    const std::string saved = CCUserSettings::sharedUserSettings()->getStringForKey("errorStrings", "{}");
    if (saved != "{}") {
        if (std::optional<JSONNode> lastError = JSONNode::parse(saved))
            params.push_back("lastError", *lastError);
        else
            CCLOGWARN("login: the saved error log is no JSON; not sent");
    }
    const PaidAct login = loginAct(params);
    // The request takes its parameters from the act, not from the local params, so what is sent
    // matches what the act holds.
    request->setParams(login.params());
    // Copied out before sending, so the caller's act is already filled in when a reply arrives. A
    // null sent skips the copy.
    if (sent)
        *sent = login;
    TelCom::shared()->send(request);
    return request;
}
