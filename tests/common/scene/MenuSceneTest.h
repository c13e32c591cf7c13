#pragma once
// The menu side on the screen harness: the session holds the fixture server's
// login record (the player "Tester"), the game layer's hooks are the test's own
// (none installed unless a test sets one; the test's hooks are put back
// afterwards), and the server clock is synced to a device clock the test
// steps by hand. TearDown ends the header and the navigator, which the menus
// leave behind on purpose (they outlive any one scene).
#include <string>

#include "common/GameLayerHooks.h"
#include "common/header/Userinfo.h"
#include "common/pages/Navigator.h"
#include "net/session/TelCom.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/ScreenTest.h"

class MenuSceneTest : public ScreenTest {
protected:
    static constexpr long long kServerStart = 1'700'000'000;

    void SetUp() override {
        ScreenTest::SetUp();
        m_savedHooks = gameLayerHooks();
        gameLayerHooks() = GameLayerHooks{};
        TelCom::shared()->setUserInfo(loginRecord());
        TelCom::shared()->setDeviceClock([this] { return m_deviceSeconds; });
        JSONNode sync = JSONNode::object();
        sync.push_back("serverTime", JSONNode(kServerStart));
        TelCom::shared()->onReply(0, sync);
    }
    void TearDown() override {
        Userinfo::purgeUserinfo();
        Navigator::purge();
        gameLayerHooks() = m_savedHooks;
        ScreenTest::TearDown();
    }

    // The player record of the fixture server's login reply.
    JSONNode loginRecord() const {
        const std::string text = testfiles::readFile(contentDir() + "/acts/user/login.json");
        return JSONNode::parse(text)->find("retData").find("userData").duplicate();
    }
    JSONNode record() const { return TelCom::shared()->getUserInfo(); }
    static JSONNode parse(const char* text) { return *JSONNode::parse(text); }
    // Replaces (or adds) a member of the kept record.
    static void setMember(const char* name, const JSONNode& value) {
        JSONNode kept = TelCom::shared()->getUserInfo();
        kept.erase(name);
        kept.push_back(name, value);
    }

    // Seconds pass on the device (and so on the server clock).
    void stepDeviceClock(long long seconds) { m_deviceSeconds += seconds; }
    long long serverNow() const { return static_cast<long long>(TelCom::shared()->getServerTime()); }

private:
    GameLayerHooks m_savedHooks;
    long long m_deviceSeconds = 5'000;
};
