// The screens of lists against replies of 100,000 entries, as many as fit in
// a reply: each row reads the reply's text as the game does and hands it to
// its screen, which shows what it can (build_ms is the time to the screen,
// peak_mb the memory on the way). The pages' own requests find an empty
// world; the long reply is the one the screen is measured on.
#include <string>

#include "bench/scenes/SceneBench.h"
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

// retData holding `prefix` + the entries + `suffix`, parsed as a reply is.
template <class Entry> JSONNode longReply(const std::string& prefix, const std::string& suffix, Entry entry) {
    std::string text = R"({"retCode":0,"retData":)" + prefix + "[";
    for (int i = 0; i < kEntries; ++i)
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

template <class Page> void feed(SceneBenchStage& stage, Page* page, JSONNode reply) {
    if (!page)
        return;
    page->push();
    stage.advance(0.5);
    page->onReply(0, reply);
    stage.advance(0.5);
}

} // namespace

QM_SCENE_BENCH(longNotes, "lists/notes-100000") {
    stage.showMenus(kNavigatorTabShop);
    feed(stage, LeaveNoteView::create(stage.currentGroup()),
         longReply(R"({"notesData":{"result_data":)", "}}", note));
}

QM_SCENE_BENCH(longGifts, "lists/gifts-100000") {
    stage.showMenus(kNavigatorTabShop);
    feed(stage, SystemGiftView::create(stage.currentGroup()),
         longReply(R"({"giftsData":{"result_data":)", "}}", gift));
}

QM_SCENE_BENCH(longFriends, "lists/friends-100000") {
    stage.showMenus(kNavigatorTabShop);
    feed(stage, FriendListView::create(stage.currentGroup()), longReply(R"({"userFriends":)", "}", player));
}

QM_SCENE_BENCH(longInviters, "lists/friend-requests-100000") {
    stage.showMenus(kNavigatorTabShop);
    feed(stage, ReceivedRequestListView::create(stage.currentGroup()), longReply(R"({"lst":)", "}", player));
}

QM_SCENE_BENCH(longInvitees, "lists/sent-requests-100000") {
    stage.showMenus(kNavigatorTabShop);
    feed(stage, SentRequestListView::create(stage.currentGroup()), longReply(R"({"lst":)", "}", player));
}

QM_SCENE_BENCH(longRewardDays, "lists/reward-days-100000") {
    JSONNode reply = longReply(R"({"loginGift":{"loginGift_round":1,"loginGift_count":3,"giftData":{"giftData":)",
                               "}}}", [](int i) { return R"({"type":"coin","val":)" + std::to_string(i + 1) + "}"; });
    stage.show(TodayAwardLayer::scene(reply.find("retData").find("loginGift")));
    stage.advance(0.5);
}

QM_SCENE_BENCH(longSummon, "lists/summon-100000") {
    stage.showMenus(kNavigatorTabSummons);
    NavigatorView* page = stage.currentGroup()->topView();
    auto* row = page && page->itemCount() > 0
                    ? dynamic_cast<LotteryItemView*>(page->getItems()->getObjectAtIndex(0))
                    : nullptr;
    if (!row)
        return;
    JSONNode reply = longReply(R"({"status":0,"gotCard":)", "}", [](int i) {
        return R"({"card_index":")" + std::to_string(i + 1) + R"(","card_id":5,"cardData":{"cardImage":"5","rarityNo":3}})";
    });
    row->onReply(4, reply);
    stage.advance(0.5);
}
