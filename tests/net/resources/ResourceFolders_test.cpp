// The resource update's folders in the caches (the downloads, the ones set
// aside, the ones on their way) are used only as folders of their own: a
// link there (to a folder outside, or to /dev/zero), a FIFO, a device or a
// file is moved out of the way with one error line and a real folder made,
// so nothing is ever written, made or moved outside the caches; and what an
// earlier run left half-downloaded is removed at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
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

// At every update the three folders are checked alike, before anything is
// put in them: a file, a FIFO and a link, one at each name, are all moved
// aside, though no download is ever set aside in this update.
TEST_F(ResourceFoldersTest, TheThreeFoldersAreCheckedAlikeAtEachUpdate) {
    using testfiles::Intruder;
    const std::string outside = folders.root + "/outside";
    fs::create_directories(outside);
    fs::create_directories(caches());
    const std::pair<const char*, Intruder> planted[] = {{CCCacheFolder::kDownloads, Intruder::PlainFile},
                                                        {CCCacheFolder::kIncoming, Intruder::Fifo},
                                                        {CCCacheFolder::kSetAside, Intruder::LinkOutside}};
    for (const auto& [folder, intruder] : planted)
        ASSERT_TRUE(testfiles::plantIntruder(intruder, caches(folder), outside));

    LogCapture log;
    UpdateWatcher update;
    ASSERT_TRUE(update.runToTheEnd());
    for (const auto& [folder, intruder] : planted) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(fs::symlink_status(caches(std::string(folder) + ".bad")).type(),
                  testfiles::intruderType(intruder));
        EXPECT_EQ(log.count(CCLogLevel::Error, caches(folder) + " "), 1u) << log.text();
    }
    EXPECT_EQ(log.count(CCLogLevel::Error), 3u) << log.text();
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(testfiles::readFile(caches("Resource/good.png")), "good bytes");
}

// Whatever is no file at a download's name (a folder, empty or not, a link,
// a FIFO), in the downloads or on their way, would refuse the file for good:
// it is set aside once, as it stands, with one line, and the download takes
// the name. The next update finds the file current and says nothing.
TEST_F(ResourceFoldersTest, WhatIsNoFileAtADownloadsNameIsSetAsideOnceAndTheDownloadTakesIt) {
    using testfiles::Intruder;
    const std::string outside = folders.root + "/outside";
    for (const char* folder : {CCCacheFolder::kDownloads, CCCacheFolder::kIncoming}) {
        for (Intruder intruder :
             {Intruder::EmptyFolder, Intruder::FullFolder, Intruder::LinkOutside, Intruder::Fifo}) {
            SCOPED_TRACE(std::string(testfiles::intruderName(intruder)) + " in " + folder);
            cancelResourceUpdates();
            ASSERT_TRUE(waitForRequestsToEnd());
            fs::remove_all(caches());
            fs::create_directories(caches(folder));
            fs::remove_all(outside);
            fs::create_directories(outside);
            const std::string at = caches(std::string(folder) + "/good.png");
            ASSERT_TRUE(testfiles::plantIntruder(intruder, at, outside));

            LogCapture log;
            UpdateWatcher update;
            ASSERT_TRUE(update.runToTheEnd());
            EXPECT_EQ(update.totals, std::vector<int>{1});
            EXPECT_EQ(fs::symlink_status(caches("Resource/good.png")).type(), fs::file_type::regular);
            EXPECT_EQ(testfiles::readFile(caches("Resource/good.png")), "good bytes");
            EXPECT_EQ(getResourcePath("good.png"), caches("Resource/good.png"));
            // Set aside as it stood, what it held kept.
            EXPECT_EQ(fs::symlink_status(caches("ResourceDamaged/good.png")).type(),
                      testfiles::intruderType(intruder));
            if (intruder == Intruder::FullFolder) {
                EXPECT_EQ(testfiles::readFile(caches("ResourceDamaged/good.png/kept.txt")),
                          "a file of someone else's");
            }
            EXPECT_TRUE(fs::is_empty(outside));
            EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
            EXPECT_EQ(log.count(CCLogLevel::Error, std::string(folder) + "/good.png, a download's name, was"),
                      1u)
                << log.text();

            UpdateWatcher again;
            ASSERT_TRUE(again.runToTheEnd());
            EXPECT_EQ(again.totals, std::vector<int>{0});
            EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
        }
    }
}

// A copy set aside takes its name in the set-aside folder: whatever is no
// file there is moved to the next free name first, once, and the copy goes
// in; whatever is no file in the downloads is set aside beside what is kept.
TEST_F(ResourceFoldersTest, WhatIsNoFileAtASetAsideNameMakesWayForTheCopy) {
    using testfiles::Intruder;
    const std::string outside = folders.root + "/outside";
    for (Intruder intruder : {Intruder::EmptyFolder, Intruder::FullFolder, Intruder::LinkOutside}) {
        SCOPED_TRACE(testfiles::intruderName(intruder));
        fs::remove_all(caches());
        fs::create_directories(caches("ResourceDamaged"));
        fs::remove_all(outside);
        fs::create_directories(outside);
        ASSERT_TRUE(testfiles::plantIntruder(intruder, caches("ResourceDamaged/broken.json"), outside));
        testfiles::writeFile(caches("Resource/broken.json"), "{");

        LogCapture log;
        CCDownloadedResources::setAside(caches("Resource/broken.json"), "is broken");
        EXPECT_EQ(testfiles::readFile(caches("ResourceDamaged/broken.json")), "{");
        EXPECT_EQ(fs::symlink_status(caches("ResourceDamaged/broken.json.1")).type(),
                  testfiles::intruderType(intruder));
        EXPECT_FALSE(fs::exists(caches("Resource/broken.json")));
        EXPECT_EQ(log.count(CCLogLevel::Error, "broken.json, a download's name, was"), 1u) << log.text();
        EXPECT_EQ(log.count(CCLogLevel::Error, "broken.json is broken"), 1u) << log.text();
        EXPECT_EQ(log.count(CCLogLevel::Error), 2u) << log.text();

        // A folder found in the downloads at a lookup goes beside the copies
        // kept, under a free name of its own.
        ASSERT_TRUE(testfiles::plantIntruder(Intruder::FullFolder, caches("Resource/broken.json")));
        EXPECT_EQ(getResourcePath("broken.json"), folders.bundle("broken.json"));
        EXPECT_EQ(testfiles::readFile(caches("ResourceDamaged/broken.json.2/kept.txt")),
                  "a file of someone else's");
        EXPECT_EQ(testfiles::readFile(caches("ResourceDamaged/broken.json")), "{");
        EXPECT_TRUE(fs::is_empty(outside));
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
