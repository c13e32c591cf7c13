/*
 * Fills the gift box from one server request and refills it on demand. buildContent and
 * readGiftsAgain start the same request through m_pending, and onReply turns its entries into rows
 * or puts in the placeholder. Rows call back into the page: for a fresh list after a lost or
 * refused collection, and for the placeholder when the last of them is collected.
 */
#include "social/SystemGiftView.h"

#include "common/header/Userinfo.h"
#include "common/popups/CPAlert.h"
#include "engine/support/CCLog.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyList.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"
#include "social/NoDataItem.h"
#include "social/SystemGiftListItemView.h"

SystemGiftView::~SystemGiftView() {}

SystemGiftView* SystemGiftView::create(NavigatorViewGroup* group) {
    auto* page = new SystemGiftView();
    // Not yet autoreleased here, so a failed page is deleted directly.
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void SystemGiftView::buildContent() {
    setTitle(getLocalizedString("礼物BOX").c_str(), kDefaultTitleColour);
    m_pending.start([&] { return sendGetMyGifts(this); });
}

void SystemGiftView::viewDidAppear() {
    NavigatorView::viewDidAppear();
    showHeaderTip(getLocalizedString("所有礼包都会发送至此，常来逛逛确保及时收取珍贵礼包。").c_str(), 0);
}

CurlHttp* SystemGiftView::sendGetMyGifts(CurlHttpDelegate* delegate) {
    auto* request = new SysGiftsCom();
    request->act = "gift/getMyGifts";
    JSONNode params = JSONNode::object();
    params.push_back("pagenum", JSONNode(1));
    params.push_back("pagelength", JSONNode(10000));
    request->setParams(params);
    request->delegate = delegate;
    TelCom::shared()->send(request);
    return request;
}

void SystemGiftView::insertNoDataItem(int index) {
    NoDataItem* item = NoDataItem::create();
    if (!item->initWithText(this, getLocalizedString("你还未收到任何系统礼物！"), kNoDataOffset))
        return;
    // onReply passes -1 to append; a last row about to leave passes 0, which puts the placeholder
    // ahead of it.
    if (index < 0)
        addItem(item);
    else
        insertItem(item, index);
}

void SystemGiftView::readGiftsAgain() {
    if (m_pending.isRunning())
        return;
    // onReply only appends, so rows left here would show twice beside the new list. The row that
    // asked for this goes too.
    removeAllItems();
    m_pending.start([&] { return sendGetMyGifts(this); });
}

void SystemGiftView::onListFailed(CCObject*) {
    goBack();
}

void SystemGiftView::onReply(int, JSONNode& root) {
    m_pending.ended();
    if (showReplyFailure(root, this, menu_selector(SystemGiftView::onListFailed)))
        return;
    const JSONNode list = root.find("retData").find("giftsData").find("result_data");
    if (!list.isArray() && !list.isObject())
        CCLOGERROR("gift/getMyGifts: a reply without its list; shown as an empty box");
    const size_t count = shownReplyEntries(list, "giftsData result_data", kShownGifts);
    unsigned int shown = 0;
    for (size_t i = 0; i < count; ++i) {
        const JSONNode gift = list.at(i);
        if (!gift.isObject())
            continue;
        if (SystemGiftListItemView* row = SystemGiftListItemView::create(gift, this)) {
            addItem(row);
            ++shown;
        }
    }
    // Counts rows made, not entries received: a list of 3 entries, none of them an object, still
    // gets the placeholder and sets the counter to 0.
    if (shown == 0)
        insertNoDataItem(-1);
    TelCom::shared()->setGiftCount(static_cast<int>(shown));
}
