/*
 * Makes each settings save fail through an injected disk error while a recording shell stands in
 * for the platform, and checks that repeated failures raise one alert with the system's reason.
 */
#include "services/SettingsSaveAlert.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/support/CCDurableFile.h"
#include "engine/support/CCUserSettings.h"
#include "services/PlatformShell.h"
#include "tests/engine/TestFiles.h"

namespace {

TEST(SettingsSaveAlertTest, AFullDiskIsToldOnceWithTheSystemsReason) {
    testfiles::GameFolders folders;
    RecordingPlatformShell shell;
    setPlatformShell(&shell);
    installSettingsSaveAlert();
    CCDurableFile::setStepFault([](CCDurableFile::Step step, const std::string&) {
        return step == CCDurableFile::Step::Create ? ENOSPC : 0;
    });
    // The wait lets each turn's write finish, and fail, before the next begins and before the
    // fault is lifted.
    for (int turn = 0; turn < 3; ++turn) {
        CCUserSettings::sharedUserSettings()->setIntegerForKey("turn", turn);
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
    }
    CCDurableFile::setStepFault(nullptr);
    setPlatformShell(nullptr);
    EXPECT_EQ(shell.requests, std::vector<std::string>{"showAlert 无法保存 | 存储空间不足,游戏进度无法保存\n"
                                                       "(create failed: No space left on device) | OK"});
}

} // namespace
