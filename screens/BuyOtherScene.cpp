/*
 * Reads gem offers from the login configuration and builds the page that shows one. Callers can
 * fetch an entry with configuredOffer and test it with hasOffer; create tests it again, then
 * compares the player's figures to pick the row that offers the purchase or the one that says it
 * is not needed or not possible. price and growth are the shared readers of the entry, so the tip
 * and the row name the same figures.
 */
#include "screens/BuyOtherScene.h"

#include <climits>
#include <string>

#include "common/header/Userinfo.h"
#include "engine/support/CCLog.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedFormat.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"
#include "screens/BuyOtherItem.h"

bool BuyOtherScene::hasOffer(int kind, const JSONNode& offer) {
    if (!offer.isObject())
        return false;
    if (kind == kStaminaRefill)
        return true;
    // The storage grows by "val": without a whole number there is nothing to sell.
    return kind == kStorageExpansion && offer.find("val").isNumber();
}

JSONNode BuyOtherScene::configuredOffer(int kind) {
    const JSONNode list = TelCom::shared()->getBuyItem();
    // The entry is found by its place in the list: 0 for the refill, 1 for the storage. A list
    // with one entry therefore has no storage offer, as 1 <= 1 gives the null node.
    const unsigned int entry = kind == kStorageExpansion ? 1 : 0;
    if (!list.isArray() || heldReplyEntries(list) <= entry)
        return JSONNode();
    return list.at(entry);
}

long long BuyOtherScene::price(const JSONNode& offer) {
    return replyInt(offer.find("gems"), "config buy_item gems", 0, 0, INT_MAX);
}

long long BuyOtherScene::growth(const JSONNode& offer) {
    return replyInt(offer.find("val"), "config buy_item val", 0, 0, INT_MAX);
}

BuyOtherScene* BuyOtherScene::create(NavigatorViewGroup* group, int kind, const JSONNode& offer) {
    if (!hasOffer(kind, offer)) {
        CCLOGERROR("gem offer %d: the login configuration holds no such offer", kind);
        return nullptr;
    }
    auto* page = new BuyOtherScene();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->m_kind = kind;
    page->m_offer = offer;
    page->autorelease();

    const JSONNode user = TelCom::shared()->getUserInfo();
    BuyOtherItem* item = BuyOtherItem::create();
    bool built = false;
    if (kind == kStaminaRefill) {
        // The tips name what the configured offer costs and gives.
        const std::string tip =
            formatString(localizedFormat("花费1个Gems可以瞬间将体力全部恢复。", "lld").c_str(), price(offer));
        showHeaderTip(tip.c_str(), 0);
        page->setTitle(getLocalizedString("恢复体力").c_str(), kDefaultTitleColour);
        const long long power =
            replyInt(user.find("userInfo_Power"), "user info userInfo_Power", 0, 0, INT_MAX);
        const long long powerMax =
            replyInt(user.find("userInfo_powerMax"), "user info userInfo_powerMax", 0, 0, INT_MAX);
        // Equal figures count as full. When both are missing they read as 0, and 0 >= 0 also shows
        // the note without a purchase.
        built = power >= powerMax ? item->initStaminaFull(page) : item->initStaminaOffer(page, offer);
    } else {
        const std::string tip =
            formatString(localizedFormat("每使用1个Gems仓库容量上限就往上扩大5个。", "lldlld").c_str(),
                         price(offer), growth(offer));
        showHeaderTip(tip.c_str(), 0);
        page->setTitle(getLocalizedString("扩大仓库容量").c_str(), kDefaultTitleColour);
        const long long size =
            replyInt(user.find("userBag_cardMaxSize"), "user info userBag_cardMaxSize", 0, 0, INT_MAX);
        // At exactly the limit the note appears; one place below it the offer is still made.
        built =
            size < getCardMaxBuySize(user) ? item->initStorageOffer(page, offer) : item->initStorageMax(page);
    }
    // If the init fails, the page is still returned, with its title and tip but no row.
    if (built)
        page->addItem(item);
    page->setScrollEnabled(false);
    return page;
}
