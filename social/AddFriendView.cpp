/*
 * Runs a friend-finding page that cycles through recommended players, search by ID and search by
 * nickname. m_mode picks the row of kModes that supplies the texts, keyboard and request key.
 * Recommendations and searches share m_request, so one runs at a time, and onReply() sorts the
 * answers by tag. Recommended rows are built once per reply and cached, so that they survive mode
 * changes; search results live only as long as they are on the page.
 */
#include "social/AddFriendView.h"

#include <cmath>
#include <set>

#include "common/SoundManager.h"
#include "common/header/Userinfo.h"
#include "common/popups/CPAlert.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCArray.h"
#include "engine/support/Utf8Text.h"
#include "game/social/FriendRequests.h"
#include "net/json/ReplyList.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "social/FLItemWithInput.h"
#include "social/NoDataItem.h"

namespace {

struct ModeLook {
    const char* name;
    const char* tip;
    const char* placeholder;
    int keyboard;
    const char* key;
};

// Indexed by m_mode, so the order matters. The first row has no placeholder or key and must stay
// the recommended mode, because the search code passes both on unchecked.
constexpr ModeLook kModes[] = {
    {"推荐玩家", "按自己意愿搜索并添加其他玩家作为自己的好友。", nullptr, 0, nullptr},
    {"ID搜索", "请正确输入想要查询的玩家ID进行精确的查找", "请输入玩家ID......", 2, "UID"},
    {"昵称搜索", "请正确输入想要查询的玩家昵称进行精确的查找", "请输入玩家昵称......", 0, "nick"},
};

std::string text(const char* key) {
    return getLocalizedString(key);
}

// Takes an object as well as an array as a list; an empty one of either kind counts as nothing.
bool hasMembers(const JSONNode& list) {
    return (list.isArray() || list.isObject()) && !list.empty();
}

} // namespace

AddFriendView* AddFriendView::create(NavigatorViewGroup* group) {
    auto* page = new AddFriendView();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

AddFriendView::~AddFriendView() {
    setRowCache(nullptr);
    m_recommendations.clear();
}

void AddFriendView::setRowCache(CCArray* rows) {
    // Retained before the old array is released, so passing the array already held cannot free it
    // in between.
    if (rows)
        rows->retain();
    if (m_rowCache)
        m_rowCache->release();
    m_rowCache = rows;
}

void AddFriendView::buildContent() {
    setTitle(text("添加好友").c_str(), kDefaultTitleColour);
    // Divided by the scale factor to keep the same pixel size: 22 at scale 1, 11 at scale 2.
    const float fontSize = 22 / CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* criteria = CCLabelTTF::labelWithString(text("条件搜索").c_str(), "Helvetica-Bold", fontSize);
    m_modeLabel = CCLabelTTF::labelWithString(text(kModes[0].name).c_str(), "Helvetica-Bold", fontSize);
    if (criteria && m_modeLabel && getTitleItem()) {
        m_modeLabel->setColor(ccc3(0, 200, 0));
        const CCSize top = criteria->getContentSizeInPixels();
        const CCSize bottom = m_modeLabel->getContentSizeInPixels();
        CCNode* node = CCNode::node();
        // Stacks the two labels, each centred in the wider one's width. With heights of 30 and 26
        // the node is 56 high, the upper label's centre is at 56 - 15 = 41 and the lower one's at
        // 13.
        const CCSize size(std::floor(std::max(top.width, bottom.width)),
                          std::floor(top.height + bottom.height));
        node->setContentSizeInPixels(size);
        criteria->setPositionInPixels(CCPoint(size.width / 2, size.height - top.height / 2));
        m_modeLabel->setPositionInPixels(CCPoint(size.width / 2, bottom.height / 2));
        node->addChild(criteria);
        node->addChild(m_modeLabel);
        node->setAnchorPoint(CCPoint(1, 0.5f));
        getTitleItem()->addAccessoryNode(node);
    }
    NavigatorItem* button = NavigatorItem::create();
    if (button->initSearchCriteriaButton(this)) {
        button->setClickCallback(
            CCCallFunc::actionWithTarget(this, callfunc_selector(AddFriendView::onCriteriaTap)));
        addItem(button);
    }
    showMode();
}

// Asks for new recommendations on each appearance, unless a request is still running. Until the
// first reply with players comes, the recommended mode shows no rows.
void AddFriendView::viewDidAppear() {
    if (m_request.isRunning())
        return;
    m_request.start([&] { return sendFriendRandom(1, this, kTagRandom); });
}

void AddFriendView::onCriteriaTap() {
    removeAllItems();
    // The row has just left the page; a null pointer also tells onSearchResults() and
    // onFriendRowDone() that no search is open.
    m_inputRow = nullptr;
    m_mode = (m_mode + 1) % 3;
    updateModeLabel();
    showMode();
}

void AddFriendView::updateModeLabel() {
    if (m_modeLabel)
        m_modeLabel->setString(text(kModes[m_mode].name).c_str());
    showHeaderTip(text(kModes[m_mode].tip).c_str(), 0);
}

void AddFriendView::showMode() {
    scrollBy(-(1 << 20)); // back to the top
    if (m_mode == AddFriendMode::Recommended)
        showRecommendations();
    else
        showSearch();
}

void AddFriendView::showRecommendations() {
    if (!hasMembers(m_recommendations))
        return;
    // The cache is tested for null and not for emptiness: once the player has dealt with all the
    // rows, the page stays empty and the old list is not built again.
    if (m_rowCache) {
        for (unsigned int i = 0; i < m_rowCache->count(); ++i)
            addItem(static_cast<NavigatorItem*>(m_rowCache->objectAtIndex(i)));
        return;
    }
    setRowCache(CCArray::array());
    std::set<std::string> shown;
    for (JSONNode entry : ReplyList(m_recommendations, "friend/random lst", kShownPlayers)) {
        // insert() reports false for a UID already seen, so UIDs 5, 7, 5 give two rows.
        if (!entry.isObject() || !shown.insert(getUserUID(entry)).second)
            continue;
        if (FriendListItemView* row = FriendListItemView::createWithJson(FriendRowMode::Add, entry, this)) {
            row->setDelegate(this);
            addItem(row);
            m_rowCache->addObject(row);
        }
    }
}

void AddFriendView::showSearch() {
    m_inputRow = FLItemWithInput::create(this);
    if (!m_inputRow)
        return;
    const ModeLook& look = kModes[m_mode];
    m_inputRow->setPlaceHolder(text(look.placeholder).c_str());
    addItem(m_inputRow);
    m_inputRow->setTarget(this, static_cast<FLItemWithInput::SubmitAction>(&AddFriendView::onSearchSubmit));
    m_inputRow->setKeyboardType(look.keyboard);
    // The input row is already on the page, so the prompt lands behind it. The input row must stay
    // first, since removeItemsAfterFirst() spares only that one.
    addSearchPrompt(itemCount());
}

void AddFriendView::addSearchPrompt(int index) {
    if (NoDataItem* prompt = NoDataItem::create()->initWithText(this, text(kModes[m_mode].tip).c_str(), 60))
        insertItem(prompt, index);
}

// Checks the text before the running request, so unusable text gets its alert even while a reply
// is awaited; usable text is then ignored without a message. Length counts characters and not
// bytes: three Chinese characters count 3, though they take 9 bytes in UTF-8.
void AddFriendView::onSearchSubmit(const std::string& typed) {
    if (m_mode == AddFriendMode::Recommended)
        return;
    // Nothing longer than an ID or a nickname can be found: not worth asking.
    if (typed.empty() || utf8CharacterCount(typed) > kMaxSearchText) {
        CPAlert::create(text("没有符合搜索条件的玩家！").c_str(), text("搜索失败！").c_str(),
                        CPAlert::kOneButton)
            ->show();
        return;
    }
    if (m_request.isRunning())
        return;
    JSONNode params = JSONNode::object();
    // The mode decides the key: an ID search for 123456 sends UID "123456" and num 10, a nickname
    // search sends nick instead. The lambda below borrows params, so it must run before this
    // method returns.
    params.push_back(kModes[m_mode].key, JSONNode(typed));
    params.push_back("num", JSONNode(10));
    m_request.start([&] { return sendFriendSearch(params, this, kTagSearch); });
}

void AddFriendView::onReply(int tag, JSONNode& root) {
    // Comes before the failure check, so a failed reply also frees m_request for the next one.
    m_request.ended();
    if (showReplyFailure(root, this, menu_selector(AddFriendView::onFailureClosed)))
        return;
    const JSONNode list = root.find("retData").find("lst");
    if (tag == kTagRandom)
        onRecommendations(list);
    else if (tag == kTagSearch)
        onSearchResults(list);
}

// Closing the failure alert leaves the page, for a failed search as well as for failed
// recommendations.
void AddFriendView::onFailureClosed(CCObject*) {
    goBack();
}

void AddFriendView::onRecommendations(const JSONNode& list) {
    // Kept for the recommended mode even when it came during a search.
    m_recommendations = firstReplyEntries(list, "friend/random lst", kShownPlayers);
    // The cached rows belong to the previous list. Dropping them makes showRecommendations() build
    // new ones, now or when the player returns to that mode.
    setRowCache(nullptr);
    if (m_mode != AddFriendMode::Recommended)
        return;
    removeAllItems();
    showRecommendations();
}

void AddFriendView::onSearchResults(const JSONNode& list) {
    if (m_mode == AddFriendMode::Recommended || !m_inputRow)
        return; // the search it answers is over
    removeItemsAfterFirst();
    std::set<std::string> shown;
    // The limit applies to entries before repeats are skipped, so fewer rows than that may appear.
    const size_t count = hasMembers(list) ? shownReplyEntries(list, "friend/search lst", kShownPlayers) : 0;
    for (size_t i = 0; i < count; ++i) {
        const JSONNode entry = list.at(i);
        if (!entry.isObject() || !shown.insert(getUserUID(entry)).second)
            continue;
        if (FriendListItemView* row = FriendListItemView::createWithJson(FriendRowMode::Add, entry, this)) {
            row->setDelegate(this);
            addItem(row);
        }
    }
    if (!shown.empty())
        return;
    CPAlert::create(text("搜索失败！没有符合搜索条件的玩家！").c_str(), "", CPAlert::kOneButton)->show();
    SoundManager::instance()->playEffect14();
}

// Takes the row out of the cache too, or it would come back with the next change to the
// recommended mode. During a search it also clears the input, and when only the input row is left
// (a count of 1) the prompt returns at index 1, right below it.
void AddFriendView::onFriendRowDone(FriendListItemView* row) {
    removeItem(row);
    if (m_rowCache)
        m_rowCache->removeObject(row);
    if (!m_inputRow)
        return;
    m_inputRow->setText("");
    if (itemCount() == 1)
        addSearchPrompt(1);
}
