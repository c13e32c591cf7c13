// The settings are written by their writer thread: no sync or rename on the
// thread that flushes, the newest of the snapshots waiting written alone,
// reads that see the newest values while the disk lags or fails, and a world
// reset that leaves the last save on disk.
#include "engine/support/CCSettingsWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/support/CCDurableFile.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

using Step = CCDurableFile::Step;

// Records the file steps and the thread of each; can hold the writer at its
// first step until released.
class StepRecorder {
public:
    explicit StepRecorder(bool holdFirstStep = false) : m_holding(holdFirstStep) {
        CCDurableFile::setStepObserver([this](Step step, const std::string& path) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_steps.push_back({step, path, std::this_thread::get_id()});
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_holding; });
        });
    }
    ~StepRecorder() {
        release();
        CCUserSettings::waitForWrites();
        CCDurableFile::setStepObserver(nullptr);
    }
    // Returns once the writer is held at its first step.
    void awaitHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_steps.empty(); });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    struct Taken {
        Step step;
        std::string path;
        std::thread::id thread;
    };
    std::vector<Taken> steps() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_steps;
    }
    int count(Step step, const std::string& path) {
        int n = 0;
        for (const Taken& taken : steps())
            n += taken.step == step && taken.path == path;
        return n;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Taken> m_steps;
    bool m_holding;
};

class CCSettingsWriterTest : public ::testing::Test {
protected:
    void SetUp() override { CCUserSettings::purgeSharedUserSettings(); }
    void TearDown() override {
        CCDurableFile::setStepFault(nullptr);
        CCUserSettings::purgeSharedUserSettings();
    }

    CCUserSettings* store() { return CCUserSettings::sharedUserSettings(); }
    std::string file() { return testfiles::readFile(folders.documents("UserDefault.xml")); }
    void save(const char* key, const std::string& value) {
        store()->setStringForKey(key, value);
        store()->flush();
    }

    testfiles::GameFolders folders;
};

TEST_F(CCSettingsWriterTest, NoSyncOrRenameOnTheThreadThatFlushes) {
    StepRecorder recorder;
    for (int turn = 0; turn < 5; ++turn)
        save("turn", std::to_string(turn));
    CCUserSettings::purgeSharedUserSettings();
    CCUserSettings::waitForWrites();
    EXPECT_NE(file().find("<turn>4</turn>"), std::string::npos);
    EXPECT_EQ(testfiles::readFile(folders.documents("UserDefault.xml.bak")), file());
    const std::vector<StepRecorder::Taken> steps = recorder.steps();
    EXPECT_GT(recorder.count(Step::SyncFile, folders.documents("UserDefault.xml.tmp")), 0);
    EXPECT_GT(recorder.count(Step::Rename, folders.documents("UserDefault.xml")), 0);
    for (const StepRecorder::Taken& taken : steps)
        EXPECT_NE(taken.thread, std::this_thread::get_id()) << CCDurableFile::stepName(taken.step);
}

TEST_F(CCSettingsWriterTest, OnlyTheNewestWaitingSnapshotIsWrittenAndReadsNeverWaitForIt) {
    store();
    CCUserSettings::waitForWrites(); // the new empty file
    StepRecorder recorder(/*holdFirstStep=*/true);
    save("turn", "1");
    recorder.awaitHeld(); // turn 1 is being written
    save("turn", "2");
    save("turn", "3");
    save("turn", "4");
    EXPECT_EQ(store()->getStringForKey("turn"), "4");
    // A store read again while the disk holds no turn yet.
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_EQ(file().find("<turn>"), std::string::npos);
    EXPECT_EQ(store()->getStringForKey("turn"), "4");

    recorder.release();
    CCUserSettings::waitForWrites();
    EXPECT_NE(file().find("<turn>4</turn>"), std::string::npos);
    EXPECT_EQ(recorder.count(Step::Rename, folders.documents("UserDefault.xml")), 2) << "turns 1 and 4";
}

TEST_F(CCSettingsWriterTest, AFailedWriteIsLoggedOnceKeptForReadsAndWrittenByTheNextFlush) {
    save("nick", "Ann");
    CCUserSettings::waitForWrites();
    // The disk refuses every new file: every write fails.
    CCDurableFile::setStepFault([](Step step, const std::string&) { return step == Step::Create ? EIO : 0; });
    LogCapture log;
    save("level", "30");
    CCUserSettings::waitForWrites();
    save("level", "31");
    CCUserSettings::waitForWrites();
    EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
    EXPECT_TRUE(log.contains("previous file is unchanged")) << log.text();
    EXPECT_EQ(file().find("<level>"), std::string::npos);
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_EQ(store()->getStringForKey("level"), "31");
    EXPECT_EQ(store()->getStringForKey("nick"), "Ann");

    CCDurableFile::setStepFault(nullptr);
    store()->flush(); // nothing new: the failed snapshot again
    CCUserSettings::waitForWrites();
    EXPECT_NE(file().find("<level>31</level>"), std::string::npos);
    EXPECT_TRUE(log.contains(CCLogLevel::Info, "saved to")) << log.text();
}

// A battle turn saves its mission and its board with flushes of their own;
// on disk they are one save.
TEST_F(CCSettingsWriterTest, FlushesInAGroupAreOneSnapshotHandedOverAtItsEnd) {
    store();
    CCUserSettings::waitForWrites(); // the new empty file
    StepRecorder recorder;
    {
        CCUserSettings::FlushGroup turn;
        save("mission", "turn 2");
        {
            CCUserSettings::FlushGroup board;
            save("board", "turn 2");
        }
        EXPECT_FALSE(CCSettingsWriter::shared()->hasUnwritten(folders.documents("UserDefault.xml")));
    }
    CCUserSettings::waitForWrites();
    EXPECT_NE(file().find("<mission>turn 2</mission><board>turn 2</board>"), std::string::npos);
    EXPECT_EQ(recorder.count(Step::Rename, folders.documents("UserDefault.xml")), 1);
}

TEST_F(CCSettingsWriterTest, TheWorldResetLeavesTheLastSaveOnDisk) {
    CCUserSettings::FlushGroup group;
    save("nick", "Ann");
    store()->setStringForKey("level", "30"); // handed over by the purge, group or not
    ccResetWorld();
    EXPECT_NE(file().find("<nick>Ann</nick><level>30</level>"), std::string::npos);
}

} // namespace
