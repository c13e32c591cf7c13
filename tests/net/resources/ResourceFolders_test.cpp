// The resource update's folders in the caches (the downloads, the ones set
// aside, the ones on their way) are used only as folders of their own: a
// link there (to a folder outside, or to /dev/zero), a FIFO, a device or a
// file is moved out of the way with one error line and a real folder made,
// so nothing is ever written, made or moved outside the caches; and what an
// earlier run left half-downloaded is removed at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCCacheFolder.h"
#include "engine/support/CCDownloadedResources.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/engine/TestFiles.h"
#include "tests/net/support/NetTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace nettest;

namespace {

namespace fs = std::filesystem;

// Follows one update to its end: the index handled and every download
// finished, kept or not.
class UpdateWatcher : public ResourceUpdateDelegate {
public:
    void onResourceIndexChecked(int total) override { totals.push_back(total); }
    void onReply(int, JSONNode&) override { ++ended; }
    void onFileDownloaded(int, const std::string&) override { ++ended; }
    bool runToTheEnd() {
        checkResourceUpdates(this);
        return runMainLoopUntil([&] { return !totals.empty() && ended >= totals.back(); });
    }
    std::vector<int> totals;
    int ended = 0;
};

class ResourceFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        testfiles::writeFile(content + "/res/good.png", "good bytes");
        ASSERT_TRUE(server.start());
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, server.host());
    }
    void TearDown() override {
        cancelResourceUpdates();
        EXPECT_TRUE(waitForRequestsToEnd());
        GameConfig::shared().clearOverride(GameConfig::kGameServerHost);
    }
    std::string caches(const std::string& name = "") const { return CCFileRoots::cachesDir() + name; }

    testfiles::GameFolders folders;
    const std::string content = folders.root + "/server";
    FixtureServer server{content};
};

TEST_F(ResourceFoldersTest, WhatIsNoFolderAtAFolderNameIsMovedAsideAndAFolderMade) {
    using testfiles::Intruder;
    const std::string outside = folders.root + "/outside";
    for (const char* folder :
         {CCCacheFolder::kDownloads, CCCacheFolder::kSetAside, CCCacheFolder::kIncoming}) {
        for (Intruder intruder : {Intruder::LinkOutside, Intruder::LinkToDevZero, Intruder::Fifo,
                                  Intruder::Device, Intruder::PlainFile}) {
            SCOPED_TRACE(std::string(testfiles::intruderName(intruder)) + " at " + folder);
            cancelResourceUpdates();
            ASSERT_TRUE(waitForRequestsToEnd());
            fs::remove_all(caches());
            fs::create_directories(caches());
            fs::remove_all(outside);
            fs::create_directories(outside);
            if (!testfiles::plantIntruder(intruder, caches(folder), outside))
                continue;

            LogCapture log;
            UpdateWatcher update;
            ASSERT_TRUE(update.runToTheEnd());
            EXPECT_EQ(update.totals, std::vector<int>{1});
            EXPECT_EQ(getResourcePath("good.png"), caches("Resource/good.png"));
            EXPECT_EQ(testfiles::readFile(caches("Resource/good.png")), "good bytes");
            testfiles::writeFile(caches("Resource/broken.json"), "{");
            CCDownloadedResources::setAside(caches("Resource/broken.json"), "is broken");
            EXPECT_EQ(testfiles::readFile(caches("ResourceDamaged/broken.json")), "{");

            EXPECT_TRUE(fs::is_empty(outside)) << "something reached the folder outside";
            EXPECT_EQ(fs::symlink_status(caches(folder)).type(), fs::file_type::directory);
            EXPECT_EQ(fs::symlink_status(caches(std::string(folder) + ".bad")).type(),
                      testfiles::intruderType(intruder));
            EXPECT_EQ(log.count(CCLogLevel::Error, "caches folder"), 1u) << log.text();
            EXPECT_EQ(log.count(CCLogLevel::Error, caches(folder) + " "), 1u) << log.text();
        }
    }
}

// A game ended during an update leaves its unfinished downloads (and a
// finished one whose digest was not looked at yet) in the incoming folder:
// the next start removes them, as names (a link there is not followed).
TEST_F(ResourceFoldersTest, WhatAnEarlierRunLeftOnItsWayIsRemovedAtStart) {
    const std::string incoming = caches("ResourceIncoming/");
    fs::create_directories(incoming);
    const std::string outside = folders.root + "/outside.png";
    testfiles::writeFile(outside, "the player's own file");
    testfiles::writeFile(incoming + "good.png.part-a1B2c3", "");
    testfiles::writeFile(incoming + "tips.json.part-Zz9yX8", "{\"half\":");
    testfiles::writeFile(incoming + "card.png", "whole, never checked");
    fs::create_symlink(outside, incoming + "link.png.part-000000");
    ASSERT_TRUE(testfiles::plantIntruder(testfiles::Intruder::Fifo, incoming + "fifo.part-111111"));

    UpdateWatcher update;
    ASSERT_TRUE(update.runToTheEnd());
    EXPECT_TRUE(fs::is_empty(incoming));
    EXPECT_EQ(testfiles::readFile(outside), "the player's own file");
    EXPECT_EQ(testfiles::readFile(caches("Resource/good.png")), "good bytes");
}

} // namespace
