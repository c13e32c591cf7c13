/*
 * Gives list pages their common request and row handling. A page asks for its list, passes the
 * reply through takeReply, and goes on to addRows or the placeholder when that returns false. A
 * failure shows a box whose closing takes the page back. A second request is ignored while one is
 * running.
 */
#include "social/FriendListPage.h"

#include <set>
#include <string>

#include "common/popups/CPAlert.h"
#include "engine/support/CCMutableArray.h"
#include "game/social/FriendRequests.h"
#include "net/json/ReplyList.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"
#include "net/resources/LocalizedStrings.h"
#include "social/FriendListItemView.h"
#include "social/NoDataItem.h"

void FriendListPage::askForList(const char* act) {
    if (m_request.isRunning())
        return;
    m_request.start([&] { return sendFriendList(act, this); });
}

bool FriendListPage::takeReply(JSONNode& root) {
    m_request.ended();
    return showReplyFailure(root, this, menu_selector(FriendListPage::onFailureClosed));
}

void FriendListPage::onFailureClosed(CCObject*) {
    goBack();
}

int FriendListPage::addRows(const JSONNode& list, int mode, const char* field) {
    const size_t count = shownReplyEntries(list, field, kShownPlayers);
    if (count == 0)
        return 0;
    // Starts with the players already on the page, so a later call adds just the new ones.
    std::set<std::string> shown;
    CCMutableArray<CCObject*>* items = getItems();
    for (unsigned int i = 0; items && i < items->count(); ++i)
        if (auto* row = dynamic_cast<FriendListItemView*>(items->getObjectAtIndex(i)))
            shown.insert(getUserUID(row->getRecord()->record));
    int added = 0;
    for (size_t i = 0; i < count; ++i) {
        const JSONNode entry = list.at(i);
        // The UID is recorded in the same step that tests it: for UIDs 7, 9, 7 the third entry is
        // skipped and 2 is returned on an empty page.
        if (!entry.isObject() || !shown.insert(getUserUID(entry)).second)
            continue;
        if (FriendListItemView* row = FriendListItemView::createWithJson(mode, entry, this)) {
            addItem(row);
            ++added;
        }
    }
    return added;
}

void FriendListPage::addPlaceholder(const char* text, float offset) {
    if (NoDataItem* placeholder =
            NoDataItem::create()->initWithText(this, getLocalizedString(text).c_str(), offset))
        addItem(placeholder);
}
