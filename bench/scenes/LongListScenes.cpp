// The screens of lists against replies of 100,000 entries, as many as fit in
// a reply, beside the same screens against replies of as many entries as they
// show: each row reads the reply's text as the game does and hands it to its
// screen, which shows what it can (build_ms is the time to the screen, reply
// read included; peak_mb the memory on the way). The pages' own requests find
// an empty world; the reply made here is the one the screen is measured on.
#include <string>

#include "bench/scenes/SceneBench.h"
#include "cards/LotteryAnimationBase.h"
#include "cards/LotteryView.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/nodes/CCScene.h"
#include "screens/TodayAwardLayer.h"
#include "social/FriendListView.h"
#include "social/FriendRequestListViews.h"
#include "social/LeaveNoteView.h"
#include "social/SystemGiftView.h"

namespace {

constexpr int kEntries = 100000;

// retData holding `prefix` + n entries + `suffix`, parsed as a reply is.
template <class Entry>
JSONNode listReply(int n, const std::string& prefix, const std::string& suffix, Entry entry) {
    std::string text = R"({"retCode":0,"retData":)" + prefix + "[";
    for (int i = 0; i < n; ++i)
        (text += i ? "," : "") += entry(i);
    text += "]" + suffix + "}";
    return JSONNode::parse(text).value_or(JSONNode());
}

std::string note(int i) {
    return R"({"id":")" + std::to_string(i + 1) + R"(","createTime":1700000000,"body":"一条留言 )" +
           std::to_string(i) + R"("})";
}
std::string gift(int i) {
    return R"({"id":)" + std::to_string(i + 1) +
           R"(,"giftType":"coins","val":100,"title":"每日礼物","text":"每天都有一份系统礼物","time":1700000000})";
}
std::string player(int i) {
    return R"({"UID":")" + std::to_string(200000 + i) + R"(","userInfo_Nick":"玩家)" + std::to_string(i) +
           R"(","userInfo_Lv":12,"lastLogin_Time":1700000000})";
}

template <class Page> void feed(Page* page, JSONNode reply) {
    if (!page)
        return;
    page->push();
    page->onReply(0, reply);
}

std::string rewardDay(int i) {
    return R"({"type":"coin","val":)" + std::to_string(i + 1) + "}";
}
std::string summonedCard(int i) {
    return R"({"card_index":")" + std::to_string(i + 1) +
           R"(","card_id":5,"cardData":{"cardImage":"5","rarityNo":3}})";
}

// The rows of one list: its screen against a reply of 100,000 entries and of
// as many as it shows, and the reading of the long reply alone (what the game
// spends on the reply before any screen has it).
#define QM_LIST_ROWS(id, name, rows)                                                                         \
    QM_SCENE_BENCH(id##Long, "lists/" name "-100000") {                                                      \
        rows(stage, kEntries);                                                                               \
    }                                                                                                        \
    QM_SCENE_BENCH(id##Shown, "lists/" name "-shown") {                                                      \
        rows(stage, 0);                                                                                      \
    }                                                                                                        \
    QM_SCENE_BENCH(id##Read, "lists/" name "-100000-reply-only") {                                           \
        rows(stage, -kEntries);                                                                              \
    }

// The reply of `n` entries (of `shown` when n is 0); with a negative n the
// reply of -n entries is only read, for no screen (null comes back).
template <class Entry>
bool replyFor(int n, int shown, const std::string& prefix, const std::string& suffix, Entry entry,
              JSONNode* reply) {
    *reply = listReply(n == 0 ? shown : n < 0 ? -n : n, prefix, suffix, entry);
    return n >= 0;
}

void notes(SceneBenchStage& stage, int n) {
    JSONNode reply;
    if (!replyFor(n, LeaveNoteView::kPageLength, R"({"notesData":{"result_data":)", "}}", note, &reply))
        return;
    stage.showMenus(kNavigatorTabShop);
    feed(LeaveNoteView::create(stage.currentGroup()), reply);
}
void gifts(SceneBenchStage& stage, int n) {
    JSONNode reply;
    if (!replyFor(n, SystemGiftView::kShownGifts, R"({"giftsData":{"result_data":)", "}}", gift, &reply))
        return;
    stage.showMenus(kNavigatorTabShop);
    feed(SystemGiftView::create(stage.currentGroup()), reply);
}
void friends(SceneBenchStage& stage, int n) {
    JSONNode reply;
    if (!replyFor(n, FriendListPage::kShownPlayers, R"({"userFriends":)", "}", player, &reply))
        return;
    stage.showMenus(kNavigatorTabShop);
    feed(FriendListView::create(stage.currentGroup()), reply);
}
void inviters(SceneBenchStage& stage, int n) {
    JSONNode reply;
    if (!replyFor(n, FriendListPage::kShownPlayers, R"({"lst":)", "}", player, &reply))
        return;
    stage.showMenus(kNavigatorTabShop);
    feed(ReceivedRequestListView::create(stage.currentGroup()), reply);
}
void invitees(SceneBenchStage& stage, int n) {
    JSONNode reply;
    if (!replyFor(n, FriendListPage::kShownPlayers, R"({"lst":)", "}", player, &reply))
        return;
    stage.showMenus(kNavigatorTabShop);
    feed(SentRequestListView::create(stage.currentGroup()), reply);
}
void rewardDays(SceneBenchStage& stage, int n) {
    JSONNode reply;
    if (!replyFor(n, kDailyRewardShownDays,
                  R"({"loginGift":{"loginGift_round":1,"loginGift_count":3,"giftData":{"giftData":)", "}}}",
                  rewardDay, &reply))
        return;
    stage.show(TodayAwardLayer::scene(reply.find("retData").find("loginGift")));
}
void summon(SceneBenchStage& stage, int n) {
    JSONNode reply;
    if (!replyFor(n, LotteryAnimationBase::kShownCards, R"({"status":0,"gotCard":)", "}", summonedCard,
                  &reply))
        return;
    stage.showMenus(kNavigatorTabSummons);
    NavigatorView* page = stage.currentGroup()->topView();
    auto* row = page && page->itemCount() > 0
                    ? dynamic_cast<LotteryItemView*>(page->getItems()->getObjectAtIndex(0))
                    : nullptr;
    if (row)
        row->onReply(4, reply);
}

} // namespace

QM_LIST_ROWS(notes, "notes", notes)
QM_LIST_ROWS(gifts, "gifts", gifts)
QM_LIST_ROWS(friends, "friends", friends)
QM_LIST_ROWS(inviters, "friend-requests", inviters)
QM_LIST_ROWS(invitees, "sent-requests", invitees)
QM_LIST_ROWS(rewardDays, "reward-days", rewardDays)
QM_LIST_ROWS(summon, "summon", summon)
