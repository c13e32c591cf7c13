// What the player sees when a mission request fails: which failures bring the
// "网络错误" alert, which close the waiting indicator, and which only reach the
// page that asked (it explains them itself).
#include <algorithm>
#include <functional>

#include "common/popups/CPAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "game/missions/MissionInfo.h"
#include "net/config/GameConfig.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/RetCodeText.h"
#include "tests/common/popups/PopupTestKit.h"
#include "tests/missions/support/MissionFixtures.h"
#include "tests/net/support/NetTestSupport.h"

using namespace missiontest;

namespace {

// Turns each call into a text that carries its code, so one comparison of the list shows which
// call came, with what code, and that no second one followed.
class Page : public MissionManagerDelegate {
public:
    void onTaskListLoaded() override { events.push_back("list loaded"); }
    void onTaskBegun(MissionInfo*) override { events.push_back("begun"); }
    void onTaskBeginFailed(int code) override { events.push_back("begin failed " + std::to_string(code)); }
    void onTaskEnded(MissionResultInfo*) override { events.push_back("ended"); }
    void onTaskEndFailed(int code) override { events.push_back("end failed " + std::to_string(code)); }
    std::vector<std::string> events;
};

struct FailureCase {
    const char* name;
    const char* act;
    const char* reply; // null: the server answers 503 (code -7)
    // Used to look up the alert's text; the code the page hears is written out again in pageHears.
    int code;
    const char* pageHears; // null: nothing
    bool alert;
    bool indicatorHidden;
    bool raw = false; // the reply exactly as given, nothing added by the server
};

// The rows differ by act. A failed list closes the indicator, brings the alert and tells the page
// nothing. A failed begin leaves the indicator up and alerts for a reply code or a dead transport,
// but not for a status or for missing data. A failed end is left wholly to the page. The rows
// marked raw need the reply untouched, since an empty object (-8) and a retCode 0 without data
// (-20) are told apart.
const FailureCase kCases[] = {
    {"TaskListReplyCode", "task/all", R"({"retCode":3})", 3, nullptr, true, true},
    {"TaskListTransport", "task/all", nullptr, -7, nullptr, true, true},
    {"TaskBeginReplyCode", "task/begin", R"({"retCode":3})", 3, "begin failed 3", true, false},
    {"TaskBeginTransport", "task/begin", nullptr, -7, "begin failed -7", true, false},
    {"TaskBeginStatus", "task/begin", R"({"retCode":0,"retData":{"status":-5}})", -5, "begin failed -5",
     false, false},
    {"TaskEndReplyCode", "task/portend", R"({"retCode":-2})", -2, "end failed -2", false, false},
    {"TaskEndStatus", "task/portend", R"({"retCode":0,"retData":{"status":4}})", 4, "end failed 4", false,
     false},
    // A reply that says nothing at all fails as one without data: the list
    // gets its box, and the page that waits for a begin or an end hears so.
    {"TaskBeginEmptyObject", "task/begin", "{}", -8, "begin failed -8", true, false, true},
    {"TaskEndEmptyObject", "task/portend", "{}", -8, "end failed -8", false, false, true},
    {"TaskListEmptyObject", "task/all", "{}", -8, nullptr, true, true, true},
    {"TaskBeginUnknownCode", "task/begin", R"({"retCode":12345})", 12345, "begin failed 12345", true, false},
    {"TaskBeginNoData", "task/begin", R"({"retCode":0})", -20, "begin failed -20", false, false, true},
};

// Walks the tree depth first and adds each label's text before those of its own children. The node
// passed in is not looked at itself, and a null or childless node ends the walk.
void collectLabels(CCNode* node, std::vector<std::string>& out) {
    if (!node || !node->getChildren())
        return;
    for (CCObject* child : *node->getChildren()) {
        if (auto* label = dynamic_cast<CCLabelTTF*>(child))
            out.push_back(label->getString());
        collectLabels(static_cast<CCNode*>(child), out);
    }
}

class MissionManagerFailureGLTest : public popuptest::PopupGLTest,
                                    public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        PopupGLTest::SetUp();
        // The host is asked for only once the server has started, and a server that fails to start
        // ends the set-up here.
        ASSERT_TRUE(server.start());
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, server.host());
        TelCom::shared()->resetSession();
        // Past the tutorial, so that the end of a task has no tutorial progress to report beside
        // the request under test.
        playerAtTutorialStep(Novice::kFinishedMainStep);
    }
    void TearDown() override {
        // Requests are waited for before the server stops and the host override goes, so none is
        // cut off halfway or sent to another host.
        EXPECT_TRUE(nettest::waitForRequestsToEnd());
        server.stop();
        GameConfig::shared().clearOverride(GameConfig::kGameServerHost);
        TelCom::shared()->resetSession();
        PopupGLTest::TearDown();
    }

    FixtureServer server;
};

TEST_P(MissionManagerFailureGLTest, ReachesPageAlertAndIndicatorAsTheRequestNeeds) {
    const FailureCase& c = GetParam();
    // Three ways to fail: the reply byte for byte as given, the reply as the server completes it,
    // or no usable reply at all when the row has none.
    if (c.reply && c.raw)
        server.setRawReply(c.act, parse(c.reply));
    else if (c.reply)
        server.setReply(c.act, parse(c.reply));
    else
        server.misbehave(c.act, FixtureMisbehaviour::Status503);

    MissionManager* manager = MissionManager::sharedManager();
    Page page;
    // Built by hand, so the begin and end rows need no task list loaded first.
    MissionInfo* mission = MissionInfo::createWithJson(parse(R"({"codenum":10003,"type":1,"ports":3})"));
    HLProgressHUD::shared()->show(); // as the page does before it asks
    // Alerts are counted as a difference, so one left open earlier does not disturb the row.
    const unsigned int alertsBefore = CPAlert::openAlertCount();
    const std::string act = c.act;
    if (act == "task/all") {
        // The list request takes no page of its own, so the delegate has to be in place before it
        // is sent; begin and end are handed theirs.
        manager->setDelegate(&page);
        sendTaskAll(manager);
    } else if (act == "task/begin") {
        manager->beginTask(mission, &page);
    } else {
        manager->endTask(mission, &page);
    }
    ASSERT_TRUE(nettest::waitForRequestsToEnd());
    advance(2.0); // past the indicator's first second and its shrink

    // The whole list is compared: a null pageHears demands that the page heard nothing, and any
    // other value that it heard exactly that one text.
    EXPECT_EQ(page.events, c.pageHears ? std::vector<std::string>{c.pageHears} : std::vector<std::string>{});
    EXPECT_EQ(CPAlert::openAlertCount() - alertsBefore, c.alert ? 1u : 0u);
    EXPECT_EQ(HLProgressHUD::shared()->isUp(), !c.indicatorHidden);
    std::vector<std::string> texts;
    collectLabels(director->getRunningScene(), texts);
    // An alert counts as shown only when both texts are in the scene, the title and the localized
    // text of the row's code. For code 3 that is the title together with the text getRetCodeText
    // gives for 3.
    const bool alertShown =
        std::find(texts.begin(), texts.end(), getLocalizedString("网络错误")) != texts.end() &&
        std::find(texts.begin(), texts.end(), getLocalizedString(getRetCodeText(c.code))) != texts.end();
    EXPECT_EQ(alertShown, c.alert) << testing::PrintToString(texts);
}

// Each row's name becomes part of its test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(MissionRequests, MissionManagerFailureGLTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

} // namespace
