#include "cards/LotteryView.h"

#include <climits>

#include "game/tutorial/Novice.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "services/PlatformServices.h"
#include "cards/Cardfull.h"
#include "cards/CardsHeaderTip.h"
#include "cards/LotteryAnimationBase.h"
#include "cards/LotteryManager.h"
#include "common/SendPaidAct.h"
#include "common/ShownFigures.h"
#include "common/pages/NewCardBadge.h"
#include "common/scene/GameScene.h"
#include "common/Cardmanager.h"
#include "common/SoundManager.h"
#include "common/pages/Navigator.h"
#include "common/scene/AutoNotice.h"
#include "common/pages/NavigatorMenu.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/PlayerFigures.h"
#include "common/popups/CPAlert.h"
#include "common/popups/LostReplyAlert.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/HLLabelTTF.h"
#include "common/widgets/QMSprite.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "engine/support/CCUserSettings.h"
#include "net/com/RequestClasses.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"

namespace {

bool isGoldType(int drawType) {
    return drawType >= 0 && drawType <= 6 && ((0x51 >> drawType) & 1);
}

bool tutorialAt(int main, int single) {
    return Novice::sharedNovice()->isStep(main, single);
}

LotteryView::TutorialAlertFactory& tutorialAlertFactory() {
    static LotteryView::TutorialAlertFactory factory;
    return factory;
}

} // namespace

// ---- LotteryItemView ----

LotteryItemView::~LotteryItemView() {
    // A draw still on its way must not reach a row that is gone.
}

int LotteryItemView::drawTypeForKind(int kind) {
    switch (kind) {
    case kLotteryItemGems:
        return 0;
    case kLotteryItemFree:
        return LotteryManager::sharedManager()->getFreeGachaType();
    case kLotteryItemElevenGems:
        return 4;
    case kLotteryItemTutorial:
        return 6;
    default:
        return -1;
    }
}

int LotteryItemView::animationKindForDrawType(int drawType) {
    if (drawType == 0 || drawType == 6)
        return 2;
    return drawType == 4 ? 3 : 0;
}

LotteryItemView* LotteryItemView::create(int kind, NavigatorView* page) {
    auto* row = new LotteryItemView();
    if (!row->init(kind, page)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool LotteryItemView::init(int kind, NavigatorView* page) {
    m_kind = kind;
    m_drawType = drawTypeForKind(kind);
    if (!initWithFile(page, getResourcePath("gold_summon_bg.png").c_str()))
        return false;
    const float w = page ? page->getPageSize().width : NavigatorView::kPageWidth;
    setSlide(1.5f * w, 1, CCPoint(0.5f, 1), CCPoint(w / 2, 0));
    setOwnerView(page);
    layout();
    return true;
}

void LotteryItemView::setRebuildHandler(CCObject* target, SEL_CallFuncO selector) {
    m_rebuildTarget = target;
    m_rebuildSelector = selector;
}

void LotteryItemView::addText(const std::string& text, const CCSize& box, int alignment,
                              const CCPoint& anchor, const CCPoint& position, const ccColor3B& colour) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* label = CCLabelTTF::labelWithString(
        text.c_str(), CCSize(box.width / scale, box.height / scale), alignment, "Helvetica", 22 / scale);
    if (!label)
        return;
    label->setColor(colour);
    label->setAnchorPoint(anchor);
    label->setPositionInPixels(position);
    addChild(label);
}

void LotteryItemView::layout() {
    removeAllChildrenWithCleanup(true);
    LotteryManager* lottery = LotteryManager::sharedManager();
    const CCSize size = getContentSizeInPixels();
    const float w = size.width, h = size.height;
    const bool gold = isGoldType(m_drawType);

    if (CCSpriteFrame* frame = getSpriteFrameWithPlist(
            gold ? "summon_goldbox_icon.png" : "summon_ptbox_icon.png", "HomePage.plist")) {
        CCSprite* box = CCSprite::spriteWithSpriteFrame(frame);
        box->setAnchorPoint(CCPoint(0, 1));
        box->setPositionInPixels(CCPoint(38, gold ? h - 70 : h - 90));
        addChild(box);
    }
    // The title's box is in points, as the draw's name is short.
    if (HLLabelTTF* title =
            HLLabelTTF::labelWithString(lottery->getTitle(m_drawType).c_str(), CCSize(122, 60),
                                        CCTextAlignmentCenter, "Helvetica", 22 / CC_CONTENT_SCALE_FACTOR())) {
        title->setColor(ccc3(255, 255, 0));
        title->setAnchorPoint(CCPoint(0.5f, 0.5f));
        title->setPositionInPixels(CCPoint(100, h - 220));
        addChild(title);
    }
    addText(lottery->getDesc(m_drawType) + " ", CCSize(420, 72), CCTextAlignmentLeft, CCPoint(0, 1),
            CCPoint(180, h - 82), ccc3(3, 183, 233));
    addText(lottery->getInfo(m_drawType), CCSize(420, 36), CCTextAlignmentLeft, CCPoint(0, 1),
            CCPoint(180, h - 174), ccc3(96, 238, 1));
    addText(lottery->getPriceText(m_drawType), CCSize(420, 36), CCTextAlignmentLeft, CCPoint(0, 1),
            CCPoint(180, h - 208), ccc3(255, 255, 0));

    const char* image = gold ? "btn_389X90_gold.png" : "btn_389X90_blue.png";
    const char* text = m_drawType == 4   ? "黄金11连续召唤"
                       : gold            ? "黄金召唤"
                       : m_drawType == 1 ? "友情PT召唤"
                                         : "免费召唤";
    if (CCMenuItemBT* button = CCMenuItemBT::createWithFile(
            getResourcePath(image).c_str(), getLocalizedString(text).c_str(), this,
            menu_selector(LotteryItemView::onSummonTapped), 30 / CC_CONTENT_SCALE_FACTOR(), -1, 1.f)) {
        button->setTag(m_drawType);
        button->setAnchorPoint(CCPoint(0.5f, 0.5f));
        button->setPositionInPixels(CCPoint(w / 2, h - 258 - button->getContentSizeInPixels().height / 2));
        CCMenu* menu = CCMenu::menuWithItem(button);
        menu->setPosition(CCPoint(0, 0));
        addChild(menu);
    }
    const char* titleImage = (m_drawType == 0 || m_drawType == 6) ? "summon_title_gold.png"
                             : m_drawType == 4                    ? "summon_title_gold11.png"
                                                                  : "summon_title_pt.png";
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist(titleImage, "HomePage.plist")) {
        CCSprite* plate = CCSprite::spriteWithSpriteFrame(frame);
        plate->setAnchorPoint(CCPoint(1, 1));
        plate->setPositionInPixels(CCPoint(622, h - 16));
        addChild(plate);
    }
}

PaidAct LotteryItemView::drawAct(int drawType) {
    JSONNode params = JSONNode::object();
    params.push_back("type", JSONNode(drawType));
    return PaidAct("gacha/get", params);
}

CurlHttp* LotteryItemView::sendGachaGet(const PaidAct& draw, int drawType, CurlHttpDelegate* delegate) {
    return sendPaidAct<LuckDrawCom>(draw, delegate, drawType);
}

void LotteryItemView::onSummonTapped(CCObject* sender) {
    // One draw at a time: a second tap before the reply does nothing.
    if (m_pending.isRunning())
        return;
    SoundManager::instance()->playEffect4();
    auto* button = dynamic_cast<CCNode*>(sender);
    const int drawType = button ? button->getTag() : m_drawType;
    const int price = LotteryManager::sharedManager()->getPriceForType(drawType);
    JSONNode player = TelCom::shared()->getUserInfo();
    const PaidAct draw = drawAct(drawType);
    // A draw whose reply was lost may be paid for already: the server knows.
    const bool paidBefore = draw.isOpen();
    if (paidBefore) {
        CCLOGINFO("summon: the draw of type %d whose reply was lost is asked for again", drawType);
    } else if (m_kind == kLotteryItemFree) {
        const int points = getUserPtVal(player);
        if (points < price) {
            const std::string message = getLocalizedString("当前友情PT:") +
                                        shownFigure(points, FigureKind::FriendPoints) +
                                        getLocalizedString("\n 不能继续抽奖");
            CPAlert::create(message.c_str(), getLocalizedString("友情PT不足").c_str(), CPAlert::kOneButton)
                ->show();
            return;
        }
    } else {
        const int gems = getUserGems(player);
        if (gems < price) {
            const std::string message = getLocalizedString("当前gems:") +
                                        shownFigure(gems, FigureKind::Gems) +
                                        getLocalizedString("\n 立即购买！");
            CPAlert::create(message.c_str(), getLocalizedString("GEMS不足！").c_str(), CPAlert::kOneButton)
                ->show();
            return;
        }
    }
    m_draw = draw;
    m_sentType = drawType;
    m_pending.start([&] { return sendGachaGet(m_draw, drawType, this); });
}

void LotteryItemView::onRetry(CCObject*) {
    if (m_pending.isRunning() || m_sentType < 0)
        return;
    m_pending.start([&] { return sendGachaGet(m_draw, m_sentType, this); });
}

void LotteryItemView::applyPlayerData(const JSONNode& data, bool withConfiguration) {
    // What the reply holds is applied; a member it lacks leaves that part alone.
    JSONNode user = data.find("userData");
    if (user.isObject()) {
        TelCom::shared()->setUserInfo(user);
        TelCom::shared()->refreshUserinfo(0);
    }
    JSONNode cards = data.find("userCards");
    if (cards.isArray() || cards.isObject())
        Cardmanager::sharedCardmanager()->setCards(cards);
    JSONNode config = data.find("userGacha");
    if (withConfiguration && config.isObject())
        LotteryManager::sharedManager()->setGachaConfig(config);
}

void LotteryItemView::rebuild() {
    if (m_kind != kLotteryItemFree && m_drawType != 0)
        return;
    layout();
    // The page may replace (and so destroy) this row: nothing of it is read after.
    if (m_rebuildTarget && m_rebuildSelector)
        (m_rebuildTarget->*m_rebuildSelector)(this);
}

void LotteryItemView::onReply(int tag, JSONNode& root) {
    m_pending.ended();
    JSONNode data = root.find("retData");
    JSONNode got = data.find("gotCard");
    const int count = static_cast<int>(heldReplyEntries(got));
    const PaidAct::Outcome outcome = PaidAct::outcomeOf(root, "gacha/get");
    if (outcome == PaidAct::Outcome::Lost || (outcome == PaidAct::Outcome::Done && count == 0)) {
        // The server may have drawn and charged: the true figures, and the
        // same draw again, which shows the card it gave.
        if (outcome == PaidAct::Outcome::Done)
            CCLOGERROR("gacha/get: a successful draw without cards");
        m_draw.lost();
        showLostReplyAlert(root, m_draw, this, menu_selector(LotteryItemView::onRetry),
                           menu_selector(LotteryItemView::onLostCancel));
        return;
    }
    if (outcome == PaidAct::Outcome::Refused) {
        // Whatever the server's status says, nothing was drawn: the record
        // and the cards it carries are the player's, without a word; the
        // rows stay as they are.
        m_draw.refused();
        if (showReplyFailure(root))
            return;
        applyPlayerData(data, false);
        return;
    }
    m_draw.done();
    if (Novice::sharedNovice()->isMainStep(7))
        Novice::sharedNovice()->reportProgress();
    applyPlayerData(data, true);
    // Without the player data the header's figures are the server's to tell.
    if (!data.find("userData").isObject())
        PlayerFigures::readAgain();
    // Every card drawn is the player's and counts as new; the animation
    // shows the first ones (it makes the cut), each as the reply or else the
    // collection has it. The list is held here, not by the row the rebuild
    // below may destroy.
    raiseNewCardBadge(count);
    const JSONNode shown = LotteryAnimationBase::cardsToReveal(got);
    if (heldReplyEntries(shown) == 0) {
        // The animation needs a card to show: stay on the page, the cards
        // drawn in the warehouse.
        CCLOGERROR("gacha/get: a successful draw without a card to reveal");
        rebuild();
        showAlert("无数据返回");
        return;
    }
    reveal(m_drawType, shown);
}

void LotteryItemView::reveal(int drawType, const JSONNode& shown) {
    // The row and its page are brought up to date while the menus still stand;
    // the page may replace (and so destroy) this row, so nothing below reads it.
    const int animationKind = animationKindForDrawType(drawType);
    rebuild();
    GameScene::leave();
    if (CCScene* animation = LotteryAnimationBase::scene(animationKind, shown))
        CCDirector::sharedDirector()->replaceScene(animation);
    else
        LotteryAnimationBase::returnToSummons(); // never an empty scene that takes no tap
}

void LotteryItemView::onLostCancel(CCObject*) {
    // What the server did shows once its figures are read.
    PlayerFigures::whenRead(this, callfunc_selector(LotteryItemView::showWhatWasDrawn));
}

void LotteryItemView::showWhatWasDrawn() {
    // The read came after the player left the page, or brought nothing: the
    // page shows what it holds, the next tap is the draw's retry.
    if (!getParent() || !PlayerFigures::lastReadApplied())
        return;
    // The configuration the server holds now (the price of the next draw,
    // the free draws taken), when its read brought it.
    const JSONNode config = PlayerFigures::lastReadData().find("userGacha");
    if (config.isObject())
        LotteryManager::sharedManager()->setGachaConfig(config);
    // The cards the read brought that the collection lacked are the draw's:
    // shown as any draw's are. Without them nothing was drawn.
    const JSONNode shown = LotteryAnimationBase::cardsToReveal(PlayerFigures::lastReadNewCards());
    if (heldReplyEntries(shown) > 0) {
        reveal(m_sentType, shown);
        return;
    }
    if (LotteryView* page = dynamic_cast<LotteryView*>(getOwnerView()))
        page->rebuildItems(); // may destroy this row
}

// ---- LotteryView ----

LotteryView* LotteryView::create(NavigatorViewGroup* group) {
    auto* page = new LotteryView();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

NavigatorView* LotteryView::createRootView(NavigatorViewGroup* group) {
    return create(group);
}

void LotteryView::setTutorialAlertFactory(TutorialAlertFactory factory) {
    ccRegisterWorldPurge("LotteryView tutorial alert", kCCPurgeScreens,
                         [] { tutorialAlertFactory() = nullptr; });
    tutorialAlertFactory() = std::move(factory);
}

void LotteryView::buildContent() {
    setTitle(getLocalizedString("召唤").c_str(), kDefaultTitleColour);
    rebuildItems();
}

void LotteryView::rebuildItems() {
    removeAllItems();
    if (tutorialAt(7, 0)) {
        setScrollEnabled(false);
        if (LotteryItemView* row = LotteryItemView::create(kLotteryItemTutorial, this)) {
            row->setTopSpacing(-6);
            addItem(row);
        }
        return;
    }
    setScrollEnabled(true);
    const int kinds[] = {kLotteryItemElevenGems, kLotteryItemGems, kLotteryItemFree};
    const int spacings[] = {-6, -20, -20};
    for (int i = 0; i < 3; ++i) {
        LotteryItemView* row = LotteryItemView::create(kinds[i], this);
        if (!row)
            continue;
        row->setTopSpacing(spacings[i]);
        if (kinds[i] == kLotteryItemFree)
            row->setRebuildHandler(this, callfuncO_selector(LotteryView::replaceItem));
        addItem(row);
    }
}

void LotteryView::replaceItem(CCObject* object) {
    auto* row = dynamic_cast<LotteryItemView*>(object);
    if (!row)
        return;
    const int kind = row->getKind();
    const int spacing = row->getTopSpacing();
    removeItem(row);
    if (LotteryItemView* fresh = LotteryItemView::create(kind, this)) {
        fresh->setTopSpacing(spacing);
        fresh->setRebuildHandler(this, callfuncO_selector(LotteryView::replaceItem));
        addItem(fresh);
    }
}

void LotteryView::viewWillAppear() {
    NavigatorView::viewWillAppear();
    showCardsHeaderTip(
        "召唤是获得超珍贵幻兽最直接、最快的方式。每日免费召唤1次、特定时间段也将限时免费1次哦。");
    if (!Cardfull::isWarehouseFull() && !tutorialAt(7, 0) && !tutorialAt(7, 5)) {
        LotteryManager* lottery = LotteryManager::sharedManager();
        if (lottery->isConfigChanged()) {
            rebuildItems();
            lottery->setConfigChanged(false);
        }
        return;
    }
    setSkipAnimation(true);
}

void LotteryView::pushTutorialAlert(int type, SEL_CallFunc okSelector) {
    if (!tutorialAlertFactory())
        return;
    if (NavigatorView* alert = tutorialAlertFactory()(m_group, type, this, okSelector))
        alert->push();
}

void LotteryView::viewDidAppear() {
    NavigatorView::viewDidAppear();
    Novice* novice = Novice::sharedNovice();
    if (isSkippingAnimation()) {
        if (tutorialAt(7, 0)) {
            pushTutorialAlert(3, callfunc_selector(LotteryView::onTutorialAlert3Ok));
            novice->nextSingleStep();
        } else if (Cardfull::isWarehouseFull()) {
            if (Cardfull* full = Cardfull::create(m_group))
                full->push();
        } else if (tutorialAt(7, 5)) {
            pushTutorialAlert(5, callfunc_selector(LotteryView::onTutorialAlert5Ok));
            if (Navigator::exists())
                Navigator::shared()->setDisabledTabs(255);
            novice->nextSingleStep();
        }
        return;
    }
    if (novice->isMainStep(7)) {
        showGuideArrowAtPoint(156, 220);
        novice->nextSingleStep();
        if (Navigator::exists())
            Navigator::shared()->setDisabledTabs(255);
    }
}

void LotteryView::viewDidDisappear() {
    // The next appearance shows the rows of the tutorial's new step.
    if (Novice::sharedNovice()->isActive())
        rebuildItems();
    NavigatorView::viewDidDisappear();
}

void LotteryView::onTutorialAlert3Ok() {
    pushTutorialAlert(4, nullptr);
    Novice::sharedNovice()->nextSingleStep();
}

void LotteryView::onTutorialAlert5Ok() {
    if (!Navigator::exists())
        return;
    Navigator::shared()->setDisabledTabs(0);
    setAutoNoticeAllowed(false);
    Navigator::shared()->switchTo(kNavigatorTabTasks);
}
