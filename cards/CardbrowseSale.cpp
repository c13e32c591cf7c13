// The warehouse's sale (mode 6): price, confirmations, bags/cardSale and its reply.
#include "cards/Cardbrowse.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "common/Cardmanager.h"
#include "common/PlayerFigures.h"
#include "common/SendPaidAct.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorItem.h"
#include "common/popups/CPAlert.h"
#include "common/popups/LostReplyAlert.h"
#include "common/SoundManager.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCLog.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyFigures.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"

long long Cardbrowse::getSalePrice(CCMutableArray<CCString*>* cards) {
    long long price = 0;
    if (cards)
        for (CCString* index : *cards)
            if (CardAttributes* card = findCardByIndex(index))
                price = addFigures(price, multiplyFigures(cardAttributeInt(card, "sellingPrice"),
                                                          cardAttributeInt(card, "LEVEL")));
    return price;
}

void Cardbrowse::showBox(CCPopBox* box) {
    if (!box)
        return;
    box->setDelegate(this);
    box->retain();
    if (m_openBox) {
        m_openBox->setDelegate(nullptr);
        m_openBox->release();
    }
    m_openBox = box;
    box->show();
}

void Cardbrowse::onPopBoxClosed(CCPopBox* box) {
    // The warning's box closes after it has opened the confirmation: only
    // the box still open ends the confirming.
    if (box != m_openBox)
        return;
    m_openBox->release();
    m_openBox = nullptr;
}

void Cardbrowse::confirmSale(CCObject* sender) {
    // One box, one request: a second tap while either is up does nothing.
    if (!m_selection || m_selection->count() == 0 || m_openBox || m_saleRequest.isRunning())
        return;
    for (CCString* index : *m_selection) {
        CardAttributes* card =
            Cardmanager::sharedCardmanager()->getCardDictionary()->objectForKey(index->str());
        if (card && cardRarity(card) > 2) {
            CCPopBox* box = CCPopBox::create(
                getLocalizedString("** 警告！**").c_str(),
                getLocalizedString("所选中包含了稀有度为3或者以上的幻兽，确定要卖掉已选择的幻兽吗？").c_str(),
                getResourcePath("bt_OK.png").c_str(), getResourcePath("bt_Cancel.png").c_str(),
                CCPopBox::kPlain);
            if (box)
                box->setOkCallback(
                    CCCallFunc::actionWithTarget(this, callfunc_selector(Cardbrowse::confirmRareSale)));
            showBox(box);
            return;
        }
    }
    confirmRareSale();
}

void Cardbrowse::confirmRareSale() {
    CCPopBox* box = CCPopBox::create(
        getLocalizedString("确认要卖吗？").c_str(), getLocalizedString("确定要卖掉已选择的幻兽吗？").c_str(),
        getResourcePath("bt_OK.png").c_str(), getResourcePath("bt_Cancel.png").c_str(), CCPopBox::kPlain);
    if (box)
        box->setOkCallback(CCCallFunc::actionWithTarget(this, callfunc_selector(Cardbrowse::startSale)));
    showBox(box);
}

void Cardbrowse::startSale() {
    if (m_saleRequest.isRunning() || !m_selection || m_selection->count() == 0)
        return;
    m_sale = PaidAct("bags/cardSale", saleParams(m_selection));
    m_saleRequest.start([&] { return sendSaleRequest(m_sale, this); });
}

void Cardbrowse::onSaleRetry(CCObject*) {
    if (m_saleRequest.isRunning() || m_sale.act().empty())
        return;
    m_saleRequest.start([&] { return sendSaleRequest(m_sale, this); });
}

void Cardbrowse::onFiguresAfterSale() {
    // The figures came after the player left the page: nothing to show.
    if (!getParent())
        return;
    // Built again, the grid drops the chosen cards the server sold, and the
    // panel shows what is still chosen.
    rebuildAfterSale();
    refreshPanel();
}

JSONNode Cardbrowse::saleParams(CCMutableArray<CCString*>* cards) {
    JSONNode indexes = JSONNode::array();
    if (cards)
        for (CCString* index : *cards)
            indexes.push_back(JSONNode(static_cast<long long>(index->toInt())));
    JSONNode params = JSONNode::object();
    params.push_back("card_idx", indexes);
    return params;
}

CurlHttp* Cardbrowse::sendSaleRequest(const PaidAct& sale, CurlHttpDelegate* delegate) {
    return sendPaidAct<CardCom>(sale, delegate);
}

void Cardbrowse::onReply(int tag, JSONNode& root) {
    m_saleRequest.ended();
    JSONNode data = root.find("retData");
    JSONNode bag = data.find("bagsData");
    PaidAct::Outcome outcome = PaidAct::outcomeOf(root, "bags/cardSale");
    outcome = PaidAct::doneOnlyWith(outcome, bag.isArray() || bag.isObject(), "bags/cardSale", "a card list");
    if (outcome == PaidAct::Outcome::Lost) {
        m_sale.lost(this, callfunc_selector(Cardbrowse::onFiguresAfterSale));
        showLostReplyAlert(root, m_sale, this, menu_selector(Cardbrowse::onSaleRetry));
        return;
    }
    if (outcome == PaidAct::Outcome::Refused) {
        // Whatever the server's status says, nothing was sold: the selection
        // stays for another try, without a word. A retry's first send may
        // have sold: the grid shows what the figures read bring.
        if (m_sale.refused())
            PlayerFigures::whenRead(this, callfunc_selector(Cardbrowse::onFiguresAfterSale));
        showReplyFailure(root);
        return;
    }
    // A retry's answer is the first one: the coins it adds are in the figures read.
    const bool figuresReadAgain = m_sale.done();
    Cardmanager::sharedCardmanager()->setCards(bag);
    resizeGrid(cellCountFor(static_cast<int>(std::min(heldReplyEntries(bag), Cardmanager::kMostCards))));

    // The coins shown are an int: what the sale brings is checked, and so is
    // the sum, before anything is stored; a refused figure leaves the coins as
    // they were (the next record from the server brings the true ones).
    JSONNode player = TelCom::shared()->getUserInfo();
    const std::optional<long long> gained =
        readReplyInt(data.find("update_coins"), "bags/cardSale update_coins", INT_MIN, INT_MAX);
    const std::optional<long long> held =
        readReplyInt(player.find("userInfo_Coins"), "userInfo_Coins", 0, INT_MAX, ReplyOutOfRange::Clamp);
    const std::optional<long long> coins =
        gained && held ? checkedReplySum(*held, *gained, "bags/cardSale update_coins", 0, INT_MAX)
                       : std::nullopt;
    if (coins && !figuresReadAgain) {
        player.erase("userInfo_Coins");
        player.push_back("userInfo_Coins", JSONNode(*coins));
        TelCom::shared()->setUserInfo(player);
        if (Userinfo::hasSharedUserinfo())
            Userinfo::sharedUserinfo()->setCoins(static_cast<int>(*coins));
    }
    SoundManager::instance()->playEffect8();

    if (m_selection)
        m_selection->removeAllObjects();
    setPanelEnabled(false);
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(0.5f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(Cardbrowse::rebuildAfterSale))));
    zeroPanelLabels();
    updateCountLabel();
}

void Cardbrowse::rebuildAfterSale() {
    viewWillDisappear();
    viewWillAppear();
}

void Cardbrowse::onPanelOk(CCObject* sender) {
    goBack();
}
