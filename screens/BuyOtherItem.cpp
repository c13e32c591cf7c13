/*
 * Builds the popup row in its five forms and carries one gem purchase from the tap on OK to its
 * reply. Every init goes through initFrame first, which makes the panel and the menu that addLabel
 * and addButton then fill. onConfirm stores the purchase in m_purchase and starts m_pending;
 * onReply ends that wait and then keeps the offer, asks about a lost reply, or stores the new
 * player record and leaves. m_kind decides which purchase is sent and what follows a success.
 */
#include "screens/BuyOtherItem.h"

#include <climits>
#include <string>

#include "common/Cardmanager.h"
#include "common/SendPaidAct.h"
#include "common/ShownFigures.h"
#include "common/SoundManager.h"
#include "common/pages/NavigatorView.h"
#include "common/popups/CPAlert.h"
#include "common/popups/LostReplyAlert.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCSprite.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "screens/BuyOtherScene.h"

namespace {
constexpr unsigned int kWhite = 0xFFFFFF;
constexpr unsigned int kGold = 0xFFBA00;  // (255, 186, 0)
constexpr unsigned int kGreen = 0x9AFF00; // (154, 255, 0)

std::string text(const char* key) {
    return getLocalizedString(key);
}
} // namespace

BuyOtherItem::~BuyOtherItem() {}

BuyOtherItem* BuyOtherItem::create() {
    auto* item = new BuyOtherItem();
    item->autorelease();
    return item;
}

// Sets m_background and m_menu only on the way to true, so after false neither addLabel nor
// addButton may run. The inits therefore return at once when this fails.
bool BuyOtherItem::initFrame(NavigatorView* page) {
    if (!initWithHeight(page, 500))
        return false;
    CCSprite* background = CCSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
    if (!background)
        return false;
    const CCSize& size = getContentSizeInPixels();
    // The point at 55% of the panel's height lies on the middle of the row, so the panel sits 5%
    // of its height lower: 20 pixels for a panel 400 high.
    background->setAnchorPoint(CCPoint(0.5f, 0.55f));
    background->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
    addChild(background);
    m_background = background;
    CCMenu* menu = CCMenu::menuWithItems(nullptr);
    // A cocos2d menu starts at the middle of the screen; at zero, the positions given to addButton
    // count from the panel's lower left corner.
    menu->setPosition(CCPointZero);
    background->addChild(menu);
    m_menu = menu;
    return true;
}

// Positions are in pixels, while font size and box width are divided by the scale to get points:
// size 30 at scale 2 is 15 points. A boxWidth above 0 wraps and centres the text, 0 leaves it
// unboxed. Without a parent the label goes on the panel. Null means no label was made, and callers
// that stack rows then use a fixed height.
CCNode* BuyOtherItem::addLabel(const std::string& label, float size, const CCPoint& anchor,
                               const CCPoint& position, unsigned int rgb, float boxWidth, CCNode* parent) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* node =
        boxWidth > 0 ? CCLabelTTF::labelWithString(label.c_str(), CCSize(boxWidth / scale, 100),
                                                   CCTextAlignmentCenter, "Helvetica-Bold", size / scale)
                     : CCLabelTTF::labelWithString(label.c_str(), "Helvetica-Bold", size / scale);
    if (!node)
        return nullptr;
    // The shifts bind tighter than the mask: 0xFFBA00 gives 0xFF = 255, then 0xFFBA cut to 0xBA =
    // 186, then 0.
    node->setColor(ccc3(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
    node->setAnchorPoint(anchor);
    node->setPositionInPixels(position);
    (parent ? parent : m_background)->addChild(node);
    return node;
}

CCNode* BuyOtherItem::addButton(const char* image, const char* key, SEL_MenuHandler handler,
                                const CCPoint& anchor, const CCPoint& position) {
    CCMenuItemBT* button =
        CCMenuItemBT::createWithFile(getResourcePath(image).c_str(), text(key).c_str(), this, handler,
                                     30 / CC_CONTENT_SCALE_FACTOR(), -1, 1.f);
    if (!button)
        return nullptr;
    button->setAnchorPoint(anchor);
    button->setPositionInPixels(position);
    m_menu->addChild(button);
    return button;
}

// Leaves m_kind at 0, which onConfirm would not send; the one button goes to onCancel. The text
// box leaves 130 pixels free on each side of the panel.
bool BuyOtherItem::initStaminaFull(NavigatorView* page) {
    if (!initFrame(page))
        return false;
    const CCSize& bg = m_background->getContentSizeInPixels();
    addLabel(text("当前体力已经是满的状态，不需花费Gmes恢复！"), 30, CCPoint(0.5f, 0.5f),
             CCPoint(bg.width / 2, bg.height / 2), kWhite, bg.width - 260);
    addButton("btn_210X84_green.png", "OK", menu_selector(BuyOtherItem::onCancel), CCPoint(0.5f, 0),
              CCPoint(bg.width / 2, 50));
    return true;
}

bool BuyOtherItem::initStaminaOffer(NavigatorView* page, const JSONNode& offer) {
    if (!initFrame(page))
        return false;
    m_kind = BuyOtherScene::kStaminaRefill;
    const CCSize& bg = m_background->getContentSizeInPixels();
    const long long price = BuyOtherScene::price(offer);
    addLabel(text("恢复体力"), 30, CCPoint(0.5f, 1), CCPoint(bg.width / 2, bg.height - 60), kGold);
    addLabel(text("使用") + shownFigure(price, FigureKind::Gems) +
                 text("个Gems可以使体力瞬间全部恢复！确定要马上恢复体力吗？"),
             24, CCPoint(0.5f, 0.5f), CCPoint(bg.width / 2, bg.height / 2), kWhite, bg.width - 260);
    // The anchors 0.4 and 0.6 mirror each other: each button's centre lies a tenth of its width
    // nearer the middle than the 30% and 70% points.
    addButton("btn_210X84_green.png", "OK", menu_selector(BuyOtherItem::onConfirm), CCPoint(0.4f, 0),
              CCPoint(bg.width * 0.3f, 50));
    addButton("btn_210X84_red.png", "Cancel", menu_selector(BuyOtherItem::onCancel), CCPoint(0.6f, 0),
              CCPoint(bg.width * 0.7f, 50));
    return true;
}

bool BuyOtherItem::initStorageOffer(NavigatorView* page, const JSONNode& offer) {
    if (!initFrame(page))
        return false;
    m_kind = BuyOtherScene::kStorageExpansion;
    const CCSize& bg = m_background->getContentSizeInPixels();
    const long long price = BuyOtherScene::price(offer);
    const long long growth = BuyOtherScene::growth(offer);
    const long long current = Cardmanager::sharedCardmanager()->getCardMaxSize();
    // A growth of 5 on a capacity of 50 shows 55. This is only a forecast for the offer; after the
    // purchase the row shows the maximum from the reply.
    const long long after = growth + current;
    // The cast to int drops the fraction, so a panel 555 wide has its columns at 166 and 388.
    // Buttons, captions and figures share these two columns.
    const float left = static_cast<float>(static_cast<int>(bg.width * 0.3f));
    const float right = static_cast<float>(static_cast<int>(bg.width * 0.7f));
    CCNode* ok = addButton("btn_210X84_green.png", "OK", menu_selector(BuyOtherItem::onConfirm),
                           CCPoint(0.4f, 0), CCPoint(left, 50));
    addButton("btn_210X84_red.png", "Cancel", menu_selector(BuyOtherItem::onCancel), CCPoint(0.6f, 0),
              CCPoint(right, 50));
    // Each row starts above the measured height of the one below it, so the order of these steps
    // is the layout. With all the fallback heights, y runs 50 + 84 + 20 = 154, then 154 + 30 + 20
    // = 204, 204 + 30 = 234 and 234 + 100 + 30 = 364.
    float y = 50 + (ok ? ok->getContentSizeInPixels().height : 84) + 20;
    // Rows from the bottom up: after, current, the message, the title.
    CCNode* afterCaption = addLabel(text("扩大以后: "), 24, CCPoint(0.4f, 0), CCPoint(left, y), kWhite);
    addLabel(shownFigure(after, FigureKind::Cards) + text("个"), 24, CCPoint(0.6f, 0), CCPoint(right, y),
             kGreen);
    y += (afterCaption ? afterCaption->getContentSizeInPixels().height : 30) + 20;
    CCNode* currentCaption = addLabel(text("当前容量上限:"), 24, CCPoint(0.4f, 0), CCPoint(left, y), kWhite);
    addLabel(shownFigure(current, FigureKind::Cards) + text("个"), 24, CCPoint(0.6f, 0), CCPoint(right, y),
             kGreen);
    y += currentCaption ? currentCaption->getContentSizeInPixels().height : 30;
    CCNode* message = addLabel(text("使用") + shownFigure(price, FigureKind::Gems) +
                                   text("个Gems可以可以使仓库容量上限：") + "+" +
                                   shownFigure(growth, FigureKind::Cards) + "\n",
                               24, CCPoint(0.5f, 0), CCPoint(bg.width / 2, y), kWhite, bg.width - 260);
    y += (message ? message->getContentSizeInPixels().height : 100) + 30;
    addLabel(text("扩大仓库容量"), 30, CCPoint(0.5f, 0), CCPoint(bg.width / 2, y), kGold);
    return true;
}

bool BuyOtherItem::initStorageMax(NavigatorView* page) {
    if (!initFrame(page))
        return false;
    m_kind = kStorageAtMaximum;
    const CCSize& bg = m_background->getContentSizeInPixels();
    addLabel(text("扩大仓库容量"), 30, CCPoint(0.5f, 1), CCPoint(bg.width / 2, bg.height * 0.9f), kGold);
    // Red on the navy box reads only over a shadow.
    const CCSize& row = getContentSizeInPixels();
    // This label is a child of the row, not of the panel, so its position is worked out from the
    // row's size. Added after the panel, it is drawn over it.
    if (CCLabelTTF* message = createShadowedLabel(text("仓库容量已经达到最大").c_str(), "Helvetica-Bold", 30,
                                                  CCPoint(0.5f, 0.5f),
                                                  CCPoint(row.width * 0.5f, row.height / 2), ccc3(255, 0, 0)))
        addChild(message);
    addButton("btn_210X84_green.png", "OK", menu_selector(BuyOtherItem::onCancel), CCPoint(0.5f, 0),
              CCPoint(bg.width / 2, 50));
    return true;
}

bool BuyOtherItem::initStorageExpanded(NavigatorView* page, long long newMaximum) {
    if (!initFrame(page))
        return false;
    m_kind = kStorageExpanded;
    const CCSize& bg = m_background->getContentSizeInPixels();
    addLabel(text("扩大仓库成功"), 30, CCPoint(0.5f, 1), CCPoint(bg.width / 2, bg.height * 0.9f), kGold);
    addLabel(text("当前容量上限:"), 30, CCPoint(0, 0.5f), CCPoint(bg.width * 0.2f, bg.height / 2), kWhite);
    addLabel(shownFigure(newMaximum, FigureKind::Cards) + text("个"), 30, CCPoint(1, 0.5f),
             CCPoint(bg.width * 0.7f, bg.height / 2), kGreen);
    addButton("btn_210X84_green.png", "OK", menu_selector(BuyOtherItem::onCancel), CCPoint(0.5f, 0),
              CCPoint(bg.width / 2, 50));
    return true;
}

// Serves both as Cancel of the offers and as OK of the notes. While a purchase is running the tap
// does nothing, so the row is not left this way before the reply.
void BuyOtherItem::onCancel(CCObject* sender) {
    if (m_pending.isRunning())
        return;
    SoundManager::instance()->playEffect5();
    goBackToOwner();
}

void BuyOtherItem::onConfirm(CCObject* sender) {
    // One purchase at a time: a second tap before the reply sends nothing.
    if (m_pending.isRunning())
        return;
    SoundManager::instance()->playEffect4();
    if (m_kind != BuyOtherScene::kStaminaRefill && m_kind != BuyOtherScene::kStorageExpansion)
        return;
    // The check above lets only the two offer kinds through; without it any other kind would be
    // sent as "0", the stamina refill.
    const PaidAct purchase = buyAct(m_kind == BuyOtherScene::kStorageExpansion ? "1" : "0");
    // A purchase whose reply was lost may be paid for already: the server knows.
    if (!purchase.isOpen() && getUserGems(TelCom::shared()->getUserInfo()) <= 0) {
        showAlert("", text("GEMS不足！"));
        return;
    }
    // Stored only after the gem check, so a tap turned away there leaves the earlier purchase in
    // place. It must be set before the start, because the member is what gets sent and what
    // onReply and onRetry work on later.
    m_purchase = purchase;
    m_pending.start([&] { return sendBuyItem(m_purchase, this); });
}

// Sends m_purchase as it stands instead of building a new one, which keeps it the same purchase.
// Gems are not checked here: the first send may have spent the last of them.
void BuyOtherItem::onRetry(CCObject*) {
    if (m_pending.isRunning() || m_purchase.act().empty())
        return;
    m_pending.start([&] { return sendBuyItem(m_purchase, this); });
}

void BuyOtherItem::onLostCancel(CCObject*) {
    goBackToOwner();
}

PaidAct BuyOtherItem::buyAct(const char* id) {
    JSONNode params = JSONNode::object();
    params.push_back("id", JSONNode(std::string(id)));
    return PaidAct("buy/item", params);
}

CurlHttp* BuyOtherItem::sendBuyItem(const PaidAct& purchase, CurlHttpDelegate* delegate) {
    return sendPaidAct<BuyCom>(purchase, delegate);
}

// The new row is built first, so when there is no page or the init fails, this row stays untouched
// and the unused one goes with the autorelease pool.
bool BuyOtherItem::replaceWith(const std::function<bool(BuyOtherItem*, NavigatorView*)>& init) {
    NavigatorView* page = getOwnerView();
    BuyOtherItem* row = BuyOtherItem::create();
    if (!page || !init(row, page))
        return false;
    retain(); // removing the row must not end it while this runs
    page->insertItem(row, 0);
    page->removeItem(this);
    // Gives back the hold taken above, but only when the pool drains: a plain release could
    // destroy the row while onReply, the caller, is still running on it.
    autorelease();
    return true;
}

void BuyOtherItem::onReply(int tag, JSONNode& root) {
    // Comes before the outcome is handled, since onRetry, onConfirm and onCancel all do nothing
    // while m_pending is running.
    m_pending.ended();
    const JSONNode data = root.find("retData");
    const JSONNode user = data.find("userData");
    PaidAct::Outcome outcome = PaidAct::outcomeOf(root, "buy/item");
    // A reply that looks successful but has no "userData" object does not count as done: it is
    // treated as lost, so nothing is stored and the player can ask again.
    outcome = PaidAct::doneOnlyWith(outcome, user.isObject(), "buy/item", "userData");
    switch (outcome) {
    case PaidAct::Outcome::Lost:
        m_purchase.lost();
        showLostReplyAlert(root, m_purchase, this, menu_selector(BuyOtherItem::onRetry),
                           menu_selector(BuyOtherItem::onLostCancel));
        return;
    case PaidAct::Outcome::Refused:
        // Whatever the server's status says, nothing was bought: the offer stays.
        m_purchase.refused();
        if (!showReplyFailure(root))
            showAlert(text("购买失败"));
        return;
    case PaidAct::Outcome::Done:
        break;
    }
    m_purchase.done();
    TelCom::shared()->setUserInfo(user);
    TelCom::shared()->refreshUserinfo(m_kind == BuyOtherScene::kStaminaRefill ? 1 : 0);
    if (m_kind == BuyOtherScene::kStorageExpansion) {
        // The maximum comes from the record in this reply, and is 0 when the field is missing. It
        // is captured by value for the init that shows it.
        const long long maximum =
            replyInt(user.find("userBag_cardMaxSize"), "buy/item userBag_cardMaxSize", 0, 0, INT_MAX);
        if (replaceWith([maximum](BuyOtherItem* row, NavigatorView* page) {
                return row->initStorageExpanded(page, maximum);
            }))
            return;
    }
    // Reached after a refill, and after an expansion whose result row could not be made. The
    // purchase is complete in both cases, so the offer must not stay open.
    goBackToOwner();
}
