// The screens of lists against replies of 100,000 entries, as many as fit in
// a reply (the series page against 12,000 series), beside the same screens
// against replies of as many entries as they show: each row reads the reply's
// text as the game does and hands it to its screen, which shows what it can
// (build_ms is the time to the screen, reply read included; peak_mb the memory
// on the way). The pages' own requests find an empty world; the reply made
// here is the one the screen is measured on.
#include <string>

#include "bench/scenes/FirstSeriesTasks.h"
#include "bench/scenes/SceneBench.h"
#include "cards/LotteryAnimationBase.h"
#include "cards/LotteryView.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/nodes/CCScene.h"
#include "game/missions/MissionManager.h"
#include "missions/pages/Taskgroup.h"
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

// ---- the task list ----

constexpr int kSeries = 12000;
constexpr int kSeriesCopies = 5000;

// A member set in a copy of a record.
JSONNode withMember(const JSONNode& record, const char* name, const JSONNode& value) {
    JSONNode copy = record.duplicate();
    if (!copy.replace(name, value))
        copy.push_back(name, value);
    return copy;
}

// The text of a group of `n` series made from the world's own last normal
// series, each its header and `tasks` tasks (all complete but the last
// series', unless `allComplete`): under codes of their own, or all under the
// real one's (`copies`).
std::string seriesGroup(int n, int tasks, bool copies, bool allComplete = false) {
    const JSONNode list = MissionManager::sharedManager()->getTaskList();
    const JSONNode group = list.at(0);
    JSONNode real;
    for (size_t i = 0; group.at(i).exists(); ++i)
        real = group.at(i);
    const JSONNode header = real.find("tsks").at(0), task = real.find("tsks").at(1);
    const int code = static_cast<int>(header.find("codenum").asInt());
    std::string text = "[";
    for (int s = 0; s < n; ++s) {
        const int c0 = copies ? code : 100000 + 10000 * s;
        // Appended piece by piece: GCC 12 at -O2 warns of a false overlap on "," + a temporary.
        (text += s ? "," : "") += R"({"tsks":[)";
        withMember(header, "codenum", JSONNode(c0)).writeTo(text);
        for (int t = 1; t <= tasks; ++t) {
            JSONNode entry = withMember(task, "codenum", JSONNode(c0 + t));
            text += ",";
            withMember(entry, "done", JSONNode(allComplete || s + 1 < n ? 2 : t == 1 ? 0 : -1)).writeTo(text);
        }
        text += "]}";
    }
    return text + "]";
}

// The series page after a task list of `n` series came in the reply `tag`
// (task/all, or a won task's task/portend result); with a negative n the
// reply of -n series is only read.
void seriesPage(SceneBenchStage& stage, int n, int tag, bool copies = false) {
    const std::string group = seriesGroup(n < 0 ? -n : n, 2, copies);
    const std::string data = tag == MissionManager::kTagTaskAll
                                 ? R"({"lst":[)" + group + "]}"
                                 : R"({"status":0,"return":{"tasks":[)" + group +
                                       R"(],"cards":[],"exp":0,"coin":0},"userData":{}})";
    JSONNode reply = JSONNode::parse(R"({"retCode":0,"retData":)" + data + "}").value_or(JSONNode());
    if (n < 0)
        return;
    MissionManager::sharedManager()->onReply(tag, reply);
    reply = JSONNode();
    stage.showMenus(Taskgroup::kMissionsTab);
}

// The task page of one series of `n` tasks, all complete: a page of every
// task the series keeps.
void longSeriesTasks(SceneBenchStage& stage, int n) {
    const std::string group = seriesGroup(1, n, false, true);
    JSONNode reply =
        JSONNode::parse(R"({"retCode":0,"retData":{"lst":[)" + group + "]}}").value_or(JSONNode());
    MissionManager::sharedManager()->onReply(MissionManager::kTagTaskAll, reply);
    reply = JSONNode();
    pushFirstSeriesTasks(stage);
}

} // namespace

// The series page against 12,000 series (and as many as it keeps), in a
// task/all reply and in a won task's result, and 5,000 copies of one series.
QM_SCENE_BENCH(seriesLong, "lists/series-12000") {
    seriesPage(stage, kSeries, MissionManager::kTagTaskAll);
}
QM_SCENE_BENCH(seriesShown, "lists/series-shown") {
    seriesPage(stage, static_cast<int>(MissionManager::kMostSeries), MissionManager::kTagTaskAll);
}
QM_SCENE_BENCH(seriesRead, "lists/series-12000-reply-only") {
    seriesPage(stage, -kSeries, MissionManager::kTagTaskAll);
}
QM_SCENE_BENCH(seriesInResult, "lists/series-12000-in-result") {
    seriesPage(stage, kSeries, MissionManager::kTagTaskPortEnd);
}
QM_SCENE_BENCH(seriesCopies, "lists/series-5000-copies") {
    seriesPage(stage, kSeriesCopies, MissionManager::kTagTaskAll, true);
}
// The task page of one series of 100,000 tasks, and of as many as it keeps.
QM_SCENE_BENCH(tasksLong, "lists/tasks-100000") {
    longSeriesTasks(stage, kEntries);
}
QM_SCENE_BENCH(tasksShown, "lists/tasks-shown") {
    longSeriesTasks(stage, static_cast<int>(MissionManager::kMostTasks));
}

QM_LIST_ROWS(notes, "notes", notes)
QM_LIST_ROWS(gifts, "gifts", gifts)
QM_LIST_ROWS(friends, "friends", friends)
QM_LIST_ROWS(inviters, "friend-requests", inviters)
QM_LIST_ROWS(invitees, "sent-requests", invitees)
QM_LIST_ROWS(rewardDays, "reward-days", rewardDays)
QM_LIST_ROWS(summon, "summon", summon)
