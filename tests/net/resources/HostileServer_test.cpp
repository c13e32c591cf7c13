// One table of what a hostile game server can do, against every kind of
// request: a game-server reply, the resource index and a resource download.
// Each case must end in its client code, keep the player's settings, and write
// nothing outside the download folder. Peak memory of the same cases is
// measured by the hostile_memory_probe program, not here.
#include <filesystem>

#include "engine/support/CCUserSettings.h"
#include "net/com/RequestClasses.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "tests/engine/TestFiles.h"
#include "tests/net/support/NetTestSupport.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

class IndexOutcome : public ResourceUpdateDelegate {
public:
    void onResourceIndexChecked(int total) override { totals.push_back(total); }
    void onReply(int, JSONNode& root) override {
        codes.push_back(static_cast<int>(root.find("retCode").asInt()));
    }
    void onFileDownloaded(int, const std::string&) override { ++files; }
    std::vector<int> totals;
    std::vector<int> codes;
    int files = 0;
};

enum class Target { Reply, Index, Download };

struct HostileCase {
    const char* name;
    Target target;
    FixtureMisbehaviour how;
    long long amount;
    int expected; // client code; for the index: downloads started
};

class HostileServerTest : public FixtureServerTest {
protected:
    void SetUp() override {
        FixtureServerTest::SetUp();
        CCUserSettings::sharedUserSettings()->setStringForKey("nick", "Ann");
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        settingsBefore = testfiles::readFile(folders.documents("UserDefault.xml"));
        // Short limits keep the slow cases short; what they cut is the same.
        CurlHttp::setTimeouts(2000, 2000);
        CurlHttp::setDownloadStallSeconds(2);
        GameConfig::shared().setOverride(GameConfig::kResourceIndexTimeoutMs, "2000");
        GameConfig::shared().setOverride(GameConfig::kDownloadLimitBytes, "1048576");
    }
    void TearDown() override {
        cancelResourceUpdates();
        GameConfig::shared().clearOverride(GameConfig::kResourceIndexTimeoutMs);
        GameConfig::shared().clearOverride(GameConfig::kDownloadLimitBytes);
        CCUserSettings::purgeSharedUserSettings();
        FixtureServerTest::TearDown();
    }

    // The reply code of "task/all" as its owner sees it.
    int replyCode() {
        RecordingDelegate& taskOwner = *keepDelegate();
        MissionCom* request = new MissionCom();
        request->act = "task/all";
        request->delegate = &taskOwner;
        TelCom::shared()->send(request);
        EXPECT_TRUE(runMainLoopUntil([&] { return taskOwner.replyCount() > 0; }));
        EXPECT_TRUE(waitForRequestsToEnd());
        return taskOwner.replies.empty() ? 1 : static_cast<int>(taskOwner.replies[0].find("retCode").asInt());
    }

    // Downloads started by an update (-1 when the index never came); for a
    // failing download, its code.
    IndexOutcome update() {
        IndexOutcome outcome;
        checkResourceUpdates(&outcome);
        EXPECT_TRUE(runMainLoopUntil([&] { return !outcome.totals.empty(); }));
        const int started = outcome.totals.empty() ? 0 : outcome.totals[0];
        EXPECT_TRUE(runMainLoopUntil(
            [&] { return outcome.files + static_cast<int>(outcome.codes.size()) >= started; }));
        EXPECT_TRUE(waitForRequestsToEnd());
        return outcome;
    }

    // Every file under the game's folders is the settings (and their backup),
    // a bundle file, or a file of the download folder.
    void expectNothingWrittenOutside() {
        const fs::path downloads = fs::path(getResourceCacheDir()).lexically_normal();
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folders.root)) {
            if (!entry.is_regular_file())
                continue;
            const fs::path path = entry.path().lexically_normal();
            const bool settings = path.parent_path() == fs::path(folders.documents()).parent_path();
            const bool downloaded = path.parent_path() == downloads.parent_path();
            EXPECT_TRUE(settings || downloaded) << path;
        }
    }

    testfiles::GameFolders folders;
    std::string settingsBefore;
};

TEST_F(HostileServerTest, EveryHostileReplyEndsInItsCodeAndLosesNothing) {
    using M = FixtureMisbehaviour;
    const HostileCase cases[] = {
        {"reply: 200 MB with its length", Target::Reply, M::HugeBody, 200ll << 20, -12},
        {"reply: 1 GB without a length", Target::Reply, M::HugeUnsized, 1ll << 30, -12},
        {"reply: a byte a second", Target::Reply, M::Trickle, 0, -10},
        {"reply: a lying length", Target::Reply, M::LyingLength, 0, -12},
        {"reply: a deflate bomb", Target::Reply, M::DeflateBomb, 32ll << 20, -9},
        {"reply: status 503", Target::Reply, M::Status503, 0, -7},
        {"index: status 404 with a JSON body", Target::Index, M::BadStatus, 404, 0},
        {"index: status 500 with a JSON body", Target::Index, M::BadStatus, 500, 0},
        {"index: 200 MB with its length", Target::Index, M::HugeBody, 200ll << 20, 0},
        {"index: 1 GB without a length", Target::Index, M::HugeUnsized, 1ll << 30, 0},
        {"index: a byte a second", Target::Index, M::Trickle, 0, 0},
        {"index: a lying length", Target::Index, M::LyingLength, 0, 0},
        {"download: 200 MB with its length", Target::Download, M::HugeBody, 200ll << 20, -12},
        {"download: 1 GB without a length", Target::Download, M::HugeUnsized, 1ll << 30, -12},
        {"download: a lying length", Target::Download, M::LyingLength, 0, -12},
        {"download: a byte a second", Target::Download, M::Trickle, 0, -10},
        {"download: status 500", Target::Download, M::BadStatus, 500, -7},
    };
    const std::string earlier = getDownloadPath("fixture-sample.txt");
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.behaveAll();
        testfiles::writeFile(earlier, "the earlier copy");
        switch (c.target) {
        case Target::Reply:
            server.misbehave("task/all", c.how, c.amount);
            EXPECT_EQ(replyCode(), c.expected);
            break;
        case Target::Index: {
            server.misbehave("/dlcVyn/res/meta.json", c.how, c.amount);
            IndexOutcome outcome = update();
            EXPECT_EQ(outcome.totals, std::vector<int>{c.expected});
            EXPECT_EQ(outcome.files, 0);
            break;
        }
        case Target::Download: {
            server.misbehave("/dlcVyn/res/fixture-sample.txt", c.how, c.amount);
            IndexOutcome outcome = update();
            EXPECT_EQ(outcome.totals, std::vector<int>{1});
            EXPECT_EQ(outcome.codes, std::vector<int>{c.expected});
            break;
        }
        }
        EXPECT_EQ(testfiles::readFile(earlier), "the earlier copy");
        CCUserSettings::waitForWrites();
        EXPECT_EQ(testfiles::readFile(folders.documents("UserDefault.xml")), settingsBefore);
        expectNothingWrittenOutside();
    }
    // The same server, behaving again, is served in full.
    server.behaveAll();
    EXPECT_EQ(replyCode(), 0);
    IndexOutcome outcome = update();
    EXPECT_EQ(outcome.totals, std::vector<int>{1});
    EXPECT_EQ(outcome.files, 1);
    EXPECT_NE(testfiles::readFile(earlier), "the earlier copy");
}

// A download has no time-out for the whole transfer: one whose network
// stalls for longer than a transfer may take goes on and is kept whole, and
// only a stall past the download's own limit gives it up, as a time-out.
TEST_F(HostileServerTest, ADownloadThatStallsGoesOnUntilItsStallLimit) {
    const struct {
        const char* what;
        long stallMs;
        long stallLimitSeconds;
        bool kept;
    } cases[] = {
        {"a stall longer than a transfer's time-out", 1000, 60, true},
        {"a stall past the download's limit", 30000, 1, false},
    };
    const std::string earlier = getDownloadPath("fixture-sample.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::writeFile(earlier, "the earlier copy");
        CurlHttp::setTimeouts(2000, 300);
        CurlHttp::setDownloadStallSeconds(c.stallLimitSeconds);
        server.misbehave("/dlcVyn/res/fixture-sample.txt", FixtureMisbehaviour::Stall, c.stallMs);
        IndexOutcome outcome = update();
        EXPECT_EQ(outcome.totals, std::vector<int>{1});
        EXPECT_EQ(outcome.files, c.kept ? 1 : 0);
        EXPECT_EQ(outcome.codes, c.kept ? std::vector<int>{} : std::vector<int>{-10});
        EXPECT_EQ(testfiles::readFile(earlier) == "the earlier copy", !c.kept);
        server.behaveAll();
    }
}

} // namespace
