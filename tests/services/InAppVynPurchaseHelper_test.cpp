/*
 * Tests the store login from the version check through to the account id, app id and logout
 * callback that the game sees. The helper starts the check when it is first created, and answers
 * arrive through the main thread queue, so each test prepares the account service and settings
 * first, then creates the helper, then drains the queue. The helper, service, settings and
 * configuration are shared singletons, which is why they are purged between tests and between the
 * cases of a loop. Account ids are also checked on disk, in the settings file and its backup.
 */
#include "services/InAppVynPurchaseHelper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCUserSettings.h"
#include "net/com/DeviceInfo.h"
#include "net/config/GameConfig.h"
#include "tests/engine/TestFiles.h"

namespace {

// Repeats until a pass runs nothing, since a callback may queue another one, as when the version
// check's answer leads on to the login.
void drain() {
    while (CCMainThreadQueue::sharedQueue()->drain() > 0) {
    }
}

class StoreLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        VynAccountService::purge();
        GameConfig::shared().setOverride(GameConfig::kStoreAppId, "100232");
    }
    void TearDown() override {
        // The helper goes first, while the service it works with still exists.
        InAppVynPurchaseHelper::purgeSharedHelper();
        VynAccountService::purge();
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::setAccountKey("", nullptr);
        CCNotificationCenter::purgeNotificationCenter();
        GameConfig::shared().clearOverrides();
    }
    // The helper set up and its version check answered with `result`.
    InAppVynPurchaseHelper* startWithVersionCheck(int result) {
        // Must come before sharedHelper(), whose first call starts the check that uses this
        // result.
        VynAccountService::shared()->setVersionCheckResult(result);
        InAppVynPurchaseHelper* helper = InAppVynPurchaseHelper::sharedHelper();
        drain();
        return helper;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the settings are
    // purged while the test's folders still exist.
    testfiles::GameFolders folders;
};

TEST_F(StoreLoginTest, VersionCheckResultsZeroAndSevenStartTheLogin) {
    struct Case {
        int result;
        bool loggedIn;
    } cases[] = {{0, true}, {7, true}, {1, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        InAppVynPurchaseHelper* helper = startWithVersionCheck(c.result);
        EXPECT_EQ(helper->isLogined(), c.loggedIn);
        EXPECT_EQ(helper->getPfVynid().empty(), !c.loggedIn);
        // Without both purges the next case would get this case's helper, with its login state
        // already decided.
        InAppVynPurchaseHelper::purgeSharedHelper();
        VynAccountService::purge();
    }
}

TEST_F(StoreLoginTest, LoginUsesTheLocalAccountIdAndFormsTheRequestsUuid) {
    CCUserSettings::sharedUserSettings()->setStringForKey(VynAccountService::kAccountIdKey, "424242");
    // Drops the settings object in memory, so the login has to read the id back from the stored
    // file.
    CCUserSettings::purgeSharedUserSettings();
    InAppVynPurchaseHelper* helper = startWithVersionCheck(0);
    EXPECT_EQ(helper->getPfVynid(), "424242");
    EXPECT_EQ(helper->getAppid(), 100232);
    EXPECT_EQ(getPlatformAccountString(), "424242-100232");
    EXPECT_EQ(getPlatformAccountText(), "424242-100232"); // what the requests send
}

TEST_F(StoreLoginTest, FirstLoginOfAMachineMakesAnAccountIdThatIsKept) {
    InAppVynPurchaseHelper* helper = startWithVersionCheck(0);
    const std::string first = helper->getPfVynid();
    EXPECT_EQ(first.size(), 9u);
    // The settings are written in the background; reading the file earlier could miss the new id.
    CCUserSettings::waitForWrites();
    EXPECT_NE(testfiles::readFile(folders.documents("UserDefault.xml")).find(first), std::string::npos);

    VynAccountService::shared()->logout();
    drain();
    helper->reLogin();
    drain();
    EXPECT_EQ(helper->getPfVynid(), first);
}

TEST_F(StoreLoginTest, OnlyALogoutAfterALoginRunsTheLogoutHandling) {
    VynAccountService* service = VynAccountService::shared();
    service->setVersionCheckResult(0);
    // Applies to one login only, so the later reLogin() succeeds without any reset.
    service->failNextLogin(-12);
    InAppVynPurchaseHelper* helper = InAppVynPurchaseHelper::sharedHelper();
    int logouts = 0;
    // Set before the first drain, so a callback wrongly run by the failed login would be counted.
    helper->setLoginoutblack([&] { ++logouts; });
    drain();
    EXPECT_FALSE(helper->isLogined());
    EXPECT_EQ(logouts, 0); // a failed first login keeps the player at the blocker

    helper->reLogin();
    drain();
    ASSERT_TRUE(helper->isLogined());
    service->failNextLogin(-3);
    helper->reLogin();
    drain();
    EXPECT_EQ(logouts, 0); // another failure changes nothing

    service->logout();
    drain();
    EXPECT_EQ(logouts, 1);
    // There is no login between the two logouts, yet the callback runs again.
    service->logout();
    drain();
    EXPECT_EQ(logouts, 2); // once per notification
}

// The login's account id comes from the settings only whole and in the
// service's form; a whole copy of another id is kept aside, never written
// over.
TEST_F(StoreLoginTest, TheLoginTakesOnlyAWholeAccountIdAndKeepsEveryWholeOne) {
    VynAccountService::guardAccountIdInSettings();
    auto settings = [](const std::string& id) {
        return "<?xml version=\"1.0\"?>\n<userDefaultRoot><VynLocalAccountId>" + id +
               "</VynLocalAccountId></userDefaultRoot>\n";
    };
    const std::string player = settings("123456789");
    struct Case {
        const char* name;
        std::string file, backup; // "": missing
        const char* login;        // null: a new account
        const char* keptBackup;   // where the backup is kept aside, if it is
    };
    // The first file stops after "123", with its closing tags gone, so a new account is made. The
    // second holds ten digits, so the nine-digit backup is used. The third is well formed though
    // it differs from its backup: the file wins, and the backup survives under another name.
    const Case cases[] = {
        {"the file cut inside the id, no backup", player.substr(0, player.find("123456789") + 3), "", nullptr,
         nullptr},
        {"an id of another form, a whole backup", settings("1234567890"), player, "123456789", nullptr},
        {"one digit of the file's id flipped", settings("123456788"), player, "123456788",
         "UserDefault.xml.bak.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCUserSettings::purgeSharedUserSettings();
        // A save still pending could otherwise overwrite the files planted below.
        CCUserSettings::waitForWrites();
        for (const auto& [name, bytes] :
             {std::pair{"UserDefault.xml", c.file}, std::pair{"UserDefault.xml.bak", c.backup}}) {
            std::filesystem::remove(folders.documents(name));
            if (!bytes.empty())
                testfiles::writeFile(folders.documents(name), bytes);
        }
        const std::string id = startWithVersionCheck(0)->getPfVynid();
        EXPECT_TRUE(VynAccountService::isAccountId(id)) << id; // never the "112" cut short
        if (c.login) {
            EXPECT_EQ(id, c.login);
        }
        CCUserSettings::waitForWrites();
        // The angle brackets make this match the whole element, not part of a longer number.
        EXPECT_NE(testfiles::readFile(folders.documents("UserDefault.xml")).find(">" + id + "<"),
                  std::string::npos);
        if (c.keptBackup) {
            EXPECT_EQ(testfiles::readFile(folders.documents(c.keptBackup)), player);
        }
        InAppVynPurchaseHelper::purgeSharedHelper();
        VynAccountService::purge();
    }
}

TEST(VynAccountIdTest, TheServicesFormIsNineDigitsNotStartingWithZero) {
    for (const char* id : {"123456789", "100000000", "999999999"})
        EXPECT_TRUE(VynAccountService::isAccountId(id)) << id;
    // The last three are nine characters long, so a length check alone would accept them.
    for (const char* id :
         {"", "112", "12345678", "1234567890", "023456789", "12345678x", " 12345678", "-12345678"})
        EXPECT_FALSE(VynAccountService::isAccountId(id)) << id;
}

TEST_F(StoreLoginTest, AppIdAndKeyComeFromTheSettings) {
    GameConfig::shared().setOverride(GameConfig::kStoreAppKey,
                                     "0123456789abcdef0123456789abcdef0123456789abcdef");
    InAppVynPurchaseHelper* helper = startWithVersionCheck(0);
    EXPECT_EQ(helper->getAppkey(), "0123456789abcdef0123456789abcdef0123456789abcdef");
    EXPECT_EQ(VynAccountService::shared()->appId(), 100232);
}

} // namespace
