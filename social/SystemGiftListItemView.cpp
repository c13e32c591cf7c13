#include "social/SystemGiftListItemView.h"

#include <climits>
#include <optional>
#include <string>

#include "common/CardPictureFile.h"
#include "common/Cardmanager.h"
#include "common/GiftPictureFile.h"
#include "common/SendPaidAct.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorView.h"
#include "common/pages/NewCardBadge.h"
#include "common/PlayerFigures.h"
#include "common/popups/CPAlert.h"
#include "common/popups/LostReplyAlert.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "game/ScreenSeams.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "social/SystemGiftView.h"

namespace {
constexpr const char* kUserDataChanged = "kkNotificaitonNameUserDataChanged";
// The kind of a gift collected already: it gives nothing more.
constexpr const char* kNothingGiven = "none";

// The reward kinds the server names and the art's name for their picture.
std::string pictureKind(const std::string& giftType) {
    if (giftType == "coins")
        return "coin";
    if (giftType == "gems")
        return "gem";
    if (giftType == "exp" || giftType == "pt")
        return giftType;
    return std::string(); // not a reward kind: the placeholder
}

// A card id as the server writes it: digits only, short enough for an int.
bool isCardId(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A member shown or sent as text: a text as it is, a whole number in its
// digits, anything else (said when it is a number of no whole value) empty.
std::string textOf(const JSONNode& record, const char* key) {
    const JSONNode node = record.find(key);
    if (node.isString())
        return node.asString();
    if (!node.isNumber())
        return std::string();
    const std::optional<long long> number =
        readReplyInt(node, std::string("gift/getMyGifts ") + key, LLONG_MIN, LLONG_MAX);
    return number ? std::to_string(*number) : std::string();
}

CCLabelTTF* addRowLabel(CCNode* parent, const std::string& text, const char* font, const CCSize& box,
                        const CCPoint& anchor, const CCPoint& position) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* label =
        box.width > 0
            ? CCLabelTTF::labelWithString(text.c_str(), CCSize(box.width / scale, box.height / scale),
                                          CCTextAlignmentLeft, font, 24 / scale)
            : CCLabelTTF::labelWithString(text.c_str(), font, 24 / scale);
    if (!label)
        return nullptr;
    label->setAnchorPoint(anchor);
    label->setPositionInPixels(position);
    parent->addChild(label);
    return label;
}

// The kept record's member name += amount (from 0 when missing); the new
// value, or nothing (the record as it was) when the sum leaves an int.
std::optional<long long> addToRecord(const char* name, long long amount) {
    JSONNode user = TelCom::shared()->getUserInfo();
    const JSONNode old = user.find(name);
    const long long held = old.exists() ? replyInt(old, std::string("user info ") + name, 0, 0, INT_MAX) : 0;
    const std::optional<long long> value =
        checkedReplySum(held, amount, std::string("gift/awardMyGifts ") + name, 0, INT_MAX);
    if (!value)
        return std::nullopt;
    user.erase(name);
    user.push_back(name, JSONNode(*value));
    return value;
}
} // namespace

SystemGiftListItemView::~SystemGiftListItemView() {}

SystemGiftListItemView* SystemGiftListItemView::create(const JSONNode& gift, NavigatorView* page) {
    auto* row = new SystemGiftListItemView();
    row->autorelease();
    return row->build(gift, page) ? row : nullptr;
}

std::string SystemGiftListItemView::pictureFile(const JSONNode& gift) {
    const std::string type = textOf(gift, "giftType");
    if (type == "card") {
        const std::string id = textOf(gift, "giftQuanty");
        return isCardId(id) ? cardThumbnailFile(id) : "1_unknown.pvr";
    }
    return giftPictureFile(pictureKind(type));
}

bool SystemGiftListItemView::build(const JSONNode& gift, NavigatorView* page) {
    if (!initWithFileTopAnchored(page, getResourcePath("gift_bg.png").c_str()))
        return false;
    m_gift = gift;
    const CCSize size = getContentSizeInPixels();

    if (CCSprite* icon = CCSprite::spriteWithFile(getResourcePath(pictureFile(gift)).c_str())) {
        const float width = icon->getContentSizeInPixels().width;
        if (width > 0)
            icon->setScale(100 / width * icon->getScale());
        icon->setAnchorPoint(CCPoint(0.5f, 0.5f));
        icon->setPositionInPixels(CCPoint(65, size.height / 2));
        addChild(icon);
    }
    addRowLabel(this, textOf(gift, "title"), "Helvetica-Bold", CCSize(280, 34), CCPoint(0, 0.5f),
                CCPoint(130, 100));
    addRowLabel(this, textOf(gift, "giftWords"), "Helvetica", CCSize(280, 56), CCPoint(0, 0),
                CCPoint(130, 15));
    const JSONNode time = gift.find("createTime");
    const long long now = static_cast<long long>(TelCom::shared()->getServerTime());
    const long long when =
        time.exists() ? replyInt(time, "gift/getMyGifts createTime", now, 0, LLONG_MAX) : now;
    if (CCLabelTTF* age = addRowLabel(this, formatTimeAgo(when), "Helvetica", CCSize(), CCPoint(0.5f, 0.5f),
                                      CCPoint(483, 96)))
        age->setColor(ccc3(255, 255, 0));
    CCMenuItemBT* receive = CCMenuItemBT::createWithFile(
        getResourcePath("btn_150X70_green.png").c_str(), getLocalizedString("收取").c_str(), this,
        menu_selector(SystemGiftListItemView::onReceive), 30 / CC_CONTENT_SCALE_FACTOR(), -1, 1.f);
    if (receive) {
        CCMenu* menu = CCMenu::menuWithItems(receive, nullptr);
        menu->setPositionInPixels(CCPoint(483, 45));
        addChild(menu);
    }
    return true;
}

CurlHttp* SystemGiftListItemView::sendAwardMyGift(const PaidAct& collection, CurlHttpDelegate* delegate) {
    return sendPaidAct<SysGiftsCom>(collection, delegate);
}

void SystemGiftListItemView::onReceive(CCObject*) {
    if (m_pending.isRunning())
        return; // one collection at a time
    const JSONNode id = m_gift.find("id");
    const std::optional<long long> giftId = readReplyInt(id, "gift/getMyGifts id", 0, LLONG_MAX);
    if (!giftId)
        return; // the reader said why
    JSONNode params = JSONNode::object();
    params.push_back("giftid", JSONNode(*giftId));
    m_collection = PaidAct("gift/awardMyGifts", params);
    m_pending.start([&] { return sendAwardMyGift(m_collection, this); });
}

void SystemGiftListItemView::onRetry(CCObject*) {
    if (m_pending.isRunning() || m_collection.act().empty())
        return;
    m_pending.start([&] { return sendAwardMyGift(m_collection, this); });
}

void SystemGiftListItemView::onReply(int, JSONNode& root) {
    m_pending.ended();
    const JSONNode data = root.find("retData");
    const PaidAct::Outcome outcome = PaidAct::outcomeOf(root, "gift/awardMyGifts");
    if (outcome == PaidAct::Outcome::Lost) {
        m_collection.lost();
        showLostReplyAlert(root, m_collection, this, menu_selector(SystemGiftListItemView::onRetry),
                           menu_selector(SystemGiftListItemView::onLostCancel));
        return;
    }
    if (outcome != PaidAct::Outcome::Done) {
        // A retry's first send may have given the gift: the box is read
        // again once the figures are.
        if (m_collection.refused())
            PlayerFigures::whenRead(this, callfunc_selector(SystemGiftListItemView::readBoxAgain));
        if (showReplyFailure(root))
            return;
        // The box reads any refusal as no room for the gift in the warehouse.
        NavigatorView* page = getOwnerView();
        if (NavigatorView* full = page ? seamWarehouseFullPage(page->getGroup()) : nullptr)
            full->push();
        return;
    }
    // A retry's answer is the first one: what it gave is in the figures read
    // again. A gift given already (by a collection whose reply was lost, or
    // elsewhere) the server's figures tell too.
    const bool figuresReadAgain = m_collection.done();
    if (figuresReadAgain)
        CCLOGDEBUG("gift/awardMyGifts: the answer of a retry; the figures read again bring the gift");
    else if (textOf(data.find("other"), "gifttype") == kNothingGiven)
        PlayerFigures::readAgain();
    else
        applyReward(data);
    leavePage();
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kUserDataChanged);
}

void SystemGiftListItemView::onLostCancel(CCObject*) {
    PlayerFigures::whenRead(this, callfunc_selector(SystemGiftListItemView::readBoxAgain));
}

void SystemGiftListItemView::readBoxAgain() {
    // The gifts the server holds now: one given by the lost reply is gone.
    if (auto* box = dynamic_cast<SystemGiftView*>(getOwnerView()); box && getParent())
        box->readGiftsAgain(); // ends this row
}

void SystemGiftListItemView::applyReward(const JSONNode& data) {
    const JSONNode other = data.find("other");
    const std::string type = textOf(other, "gifttype");
    auto amount = [&](const char* key) {
        return replyInt(other.find(key), std::string("gift/awardMyGifts ") + key, 0, 0, INT_MAX);
    };
    const bool header = Userinfo::hasSharedUserinfo();
    if (type == "coins") {
        const std::optional<long long> coins = addToRecord("userInfo_Coins", amount("add_icons"));
        if (header && coins)
            Userinfo::sharedUserinfo()->setCoins(static_cast<int>(*coins));
    } else if (type == "gems") {
        const std::optional<long long> gems = addToRecord("userInfo_Gems", amount("add_gems"));
        if (header && gems)
            Userinfo::sharedUserinfo()->setGems(static_cast<int>(*gems));
    } else if (type == "exp") {
        if (header)
            Userinfo::sharedUserinfo()->addExp(static_cast<int>(amount("add_exp")));
        else
            addToRecord("userInfo_Exp", amount("add_exp"));
    } else if (type == "pt") {
        addToRecord("userInfo_ptVal", amount("add_pt"));
    } else if (type == "card") {
        const JSONNode bag = data.find("bagsData");
        if (!bag.isArray() || bag.empty()) {
            // The card is the server's now; an empty store here would lose the rest.
            CCLOGERROR("gift/awardMyGifts: a card reply without the card list; the card store is kept");
            return;
        }
        Cardmanager::sharedCardmanager()->setCards(bag);
        const std::string id = textOf(m_gift, "giftQuanty");
        if (isCardId(id))
            Cardmanager::sharedCardmanager()->markCardGot(std::stoi(id));
        raiseNewCardBadge(1);
    } else {
        CCLOGWARN("gift/awardMyGifts: unknown gift kind \"%s\"", type.c_str());
    }
}

void SystemGiftListItemView::leavePage() {
    NavigatorView* page = getOwnerView();
    if (!page)
        return;
    retain(); // removing the row must not end it while this runs
    if (auto* box = dynamic_cast<SystemGiftView*>(page); box && box->itemCount() == 1)
        box->insertNoDataItem(0);
    page->removeItem(this);
    autorelease();
}
