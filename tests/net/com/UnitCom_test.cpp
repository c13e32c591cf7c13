/*
 * Checks what requests put on the wire and what their owners hear back, by sending them through
 * the shared TelCom to a fixture server. A test gives a request a delegate, runs the main loop
 * until a reply is counted, then reads the envelope the server recorded. The session clock, the
 * device identity, the account source and the configuration are shared state, so tests set them up
 * and put them back. Further tests take the device values on their own and a page of notices that
 * arrives as plain JSON.
 */
#include "net/com/UnitCom.h"

#include <memory>
#include <regex>

#include "engine/support/CCWorldReset.h"
#include "net/com/DeviceInfo.h"
#include "net/com/RequestClasses.h"
#include "net/com/SysNotificationCom.h"
#include "net/session/TelCom.h"
#include "tests/net/support/NetTestSupport.h"
#include "tests/support/ScopedEnv.h"

using namespace nettest;

namespace {

// Keeps the order in which the object holds its members, so comparing the result with a list finds
// a missing, extra or misplaced member in one check.
std::vector<std::string> memberNames(const JSONNode& object) {
    std::vector<std::string> names;
    for (size_t i = 0; i < object.size(); ++i)
        names.push_back(object.nameAt(i));
    return names;
}

class UnitComTest : public FixtureServerTest {
protected:
    void SetUp() override {
        FixtureServerTest::SetUp();
        TelCom::shared()->resetSession(); // no earlier reply has set the clock
        // The lambda reads the fixture's member at each call, so a test switches accounts by
        // assigning to it. It holds this, which is why TearDown has to take the source out before
        // the fixture goes away.
        setPlatformAccountSource([this] { return account; });
    }
    void TearDown() override {
        setPlatformAccountSource(nullptr);
        // Without this the identity built for this test's account would be carried into the next
        // test's requests.
        resetDeviceInfo();
        FixtureServerTest::TearDown();
    }
    // Sends one request and returns once its owner has heard something new, be it a server's reply
    // or a local failure. A failed ASSERT leaves this helper but not the calling test, which goes
    // on with its own checks.
    void sendAndWait(UnitCom* request, RecordingDelegate& owner) {
        request->delegate = &owner;
        // Counted before the send, so a reply that arrives early still counts as new, and one
        // owner can serve several requests in a row.
        const size_t before = owner.replyCount();
        TelCom::shared()->send(request);
        ASSERT_TRUE(runMainLoopUntil([&] { return owner.replyCount() > before; }));
    }

    std::string account = "4711-100232";
    RecordingDelegate owner;
};

TEST_F(UnitComTest, LoginEnvelopeHasTheMembersInOrderWithoutWhiteSpace) {
    sendAndWait(new UserCom(), owner);
    ASSERT_EQ(server.records().size(), 1u);
    const FixtureRecord record = server.records()[0];
    EXPECT_EQ(record.act, "user/login");

    const JSONNode& envelope = record.envelope;
    EXPECT_EQ(memberNames(envelope),
              (std::vector<std::string>{"act", "serverTime", "params", "deviceInfo", "appInfo"}));
    EXPECT_EQ(envelope.find("serverTime").asString(), "0"); // no reply had set the clock yet
    // A null value and an absent member are different envelopes: the pair of checks demands that
    // the name is written even when a request has no params.
    EXPECT_TRUE(envelope.find("params").isNull());
    EXPECT_TRUE(envelope.find("params").exists());

    const JSONNode device = envelope.find("deviceInfo");
    EXPECT_EQ(memberNames(device),
              (std::vector<std::string>{"uuid", "Device", "OS", "MacAddress", "Lang", "z"}));
    EXPECT_EQ(device.find("uuid").asString(), "4711-100232");
    EXPECT_EQ(device.find("Device").asString(), getDeviceModel());
    EXPECT_TRUE(std::regex_match(device.find("OS").asString(), std::regex(R"(Version \S+ \(Build .+\))")))
        << device.find("OS").asString();
    // Twelve upper-case hex digits with no colons between them.
    EXPECT_TRUE(std::regex_match(device.find("MacAddress").asString(), std::regex("[0-9A-F]{12}")))
        << device.find("MacAddress").asString();
    EXPECT_FALSE(device.find("Lang").asString().empty());
    EXPECT_TRUE(device.find("z").isNumber());

    const JSONNode app = envelope.find("appInfo");
    EXPECT_EQ(memberNames(app), (std::vector<std::string>{"appName", "version", "type"}));
    EXPECT_EQ(app.find("appName").asString(), GameConfig::shared().get(GameConfig::kBundleDisplayName));
    EXPECT_EQ(app.find("version").asString(), GameConfig::shared().get(GameConfig::kBundleVersion));
    EXPECT_EQ(app.find("type").asString(), "1");

    // Compact: the text is exactly what the writer makes of the parsed envelope.
    EXPECT_EQ(record.envelopeText, envelope.write());
    // rfind with position 0 can match only at the very start, so this is a prefix test. The slash
    // in the act is expected in its escaped form.
    EXPECT_EQ(record.envelopeText.rfind(
                  "{\"act\":\"user\\/login\",\"serverTime\":0,\"params\":null,\"deviceInfo\":{", 0),
              0u);
}

TEST_F(UnitComTest, LaterRequestsCarryTheServerClockAndTheirParams) {
    // Set before the first request, whose reply brings this time to the client; the second request
    // is the one that can show it.
    server.setServerTime(1700000000);
    sendAndWait(new UserCom(), owner);

    MissionCom* request = new MissionCom();
    request->act = "task/all";
    JSONNode params = JSONNode::object();
    // Characters of two, three and four UTF-8 bytes, then a blank and a percent sign, which must
    // come through the encoding and the transport unchanged.
    params.push_back("text", JSONNode("é中😀 100%"));
    request->setParams(params);
    sendAndWait(request, owner);

    ASSERT_EQ(server.records().size(), 2u);
    const JSONNode second = server.records()[1].envelope;
    EXPECT_EQ(second.find("act").asString(), "task/all");
    // The clock may move on between the reply and the next request, so a few seconds of difference
    // are allowed.
    EXPECT_NEAR(static_cast<double>(second.find("serverTime").asInt()), 1700000000.0, 5.0);
    EXPECT_EQ(second.find("params").find("text").asString(), "é中😀 100%");
}

// Three requests, with the account changed after the first: the second still carries 4711-100232
// because the built identity is reused, and the third carries 5000-100232 because the reset forced
// a new one.
TEST_F(UnitComTest, DeviceIdentityIsKeptUntilResetThenCarriesTheNewAccount) {
    sendAndWait(new UserCom(), owner);
    account = "5000-100232";
    sendAndWait(new UserCom(), owner);
    resetDeviceInfo();
    sendAndWait(new UserCom(), owner);

    const std::vector<FixtureRecord> records = server.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].envelope.find("deviceInfo").find("uuid").asString(), "4711-100232");
    EXPECT_EQ(records[1].envelope.find("deviceInfo").find("uuid").asString(), "4711-100232");
    EXPECT_EQ(records[2].envelope.find("deviceInfo").find("uuid").asString(), "5000-100232");
    EXPECT_EQ(TelCom::shared()->getUuid(), "5000-100232");
}

// A request the game cannot encode is never sent: its owner hears -12 and the
// server sees nothing.
TEST_F(UnitComTest, RequestsWithoutAUsableCodecKeyOrHostAreNotSent) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"short key", GameConfig::kCodecKey, "short"},
        {"empty key", GameConfig::kCodecKey, ""},
        {"no host", GameConfig::kGameServerHost, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameConfig::shared().setOverride(c.key, c.value);
        MissionCom* request = new MissionCom();
        request->act = "task/all";
        sendAndWait(request, owner);
        EXPECT_EQ(owner.replies.back().find("retCode").asInt(), -12);
        // The wait comes before the setting is put back, so a request still under way cannot pick
        // up the good value.
        EXPECT_TRUE(waitForRequestsToEnd());
        // Compared as std::string, since == on two char pointers would compare addresses. The key
        // override can simply be cleared, but the host has to point at the fixture's server again.
        if (std::string(c.key) == GameConfig::kCodecKey)
            GameConfig::shared().clearOverride(c.key);
        else
            useHost(server.host());
    }
    EXPECT_TRUE(server.records().empty());
    // A synchronous request returns nothing.
    GameConfig::shared().setOverride(GameConfig::kCodecKey, "short");
    MissionCom* request = new MissionCom();
    request->act = "task/all";
    EXPECT_EQ(request->request(), "");
    GameConfig::shared().clearOverride(GameConfig::kCodecKey);
    EXPECT_TRUE(server.records().empty());
}

TEST(DeviceInfoTest, KernelVariablesAndConfiguredAddress) {
    EXPECT_EQ(getSysctlString("kernel.no_such_variable"), "unknown");
    // A name with slashes and parent steps gets the same answer as a variable that does not exist.
    EXPECT_EQ(getSysctlString("../../etc/hostname"), "unknown");
    EXPECT_EQ(getSysctlString("kernel.ostype"), "Linux");
    EXPECT_EQ(getOSVersionText(), "Version " + getSystemVersion() + " (Build " + getOSBuild() + ")");

    GameConfig::shared().setOverride("device_mac_address", "0a:1b:2c:3d:4e:5f");
    // A configured address is brought to the envelope's form: colons dropped, letters in upper
    // case.
    EXPECT_EQ(getMacAddress(), "0A1B2C3D4E5F");
    GameConfig::shared().setOverride("device_mac_address", "not-an-address");
    // An unusable setting is not passed through. The pattern accepts an empty result as well as
    // twelve digits, since the outcome may depend on the machine.
    EXPECT_TRUE(std::regex_match(getMacAddress(), std::regex("([0-9A-F]{12})?")));
    GameConfig::shared().clearOverride("device_mac_address");
}

// The identity names the account of the world that built it, and the source
// belongs to whoever installed it: neither outlives the world.
TEST(DeviceInfoTest, TheWorldResetForgetsTheIdentityAndTheAccountSource) {
    auto account = std::make_unique<std::string>("4711-100232");
    setPlatformAccountSource([&account] { return *account; });
    EXPECT_EQ(buildDeviceInfo().find("uuid").asString(), "4711-100232");
    ccResetWorld();
    account.reset(); // a source still installed would read freed memory
    EXPECT_EQ(getPlatformAccountText(), "");
    EXPECT_EQ(buildDeviceInfo().find("uuid").asString(), "");
}

TEST(DeviceInfoTest, LanguageComesFromTheLocale) {
    {
        ScopedEnv language("LANGUAGE", "zh_CN.UTF-8:en");
        // The first entry of the colon-separated list wins; its encoding is dropped and the
        // underscore becomes a hyphen. The inner block ends this setting before the next case
        // begins.
        EXPECT_EQ(getPreferredLanguage(), "zh-CN");
    }
    ScopedEnv noLanguage("LANGUAGE", nullptr);
    ScopedEnv locale("LC_ALL", "C");
    // The C locale names no language, so English is the fallback.
    EXPECT_EQ(getPreferredLanguage(), "en");
}

class SysNotificationComTest : public FixtureServerTest {};

TEST_F(SysNotificationComTest, FetchesAPageOfNoticesAsPlainJson) {
    EXPECT_EQ(SysNotificationCom::buildQuery(2), "?lang=zh_CN&app=Kestrow&page=2");
    // The login member is added only on demand, and page 0 is written out like any other page.
    EXPECT_EQ(SysNotificationCom::buildQuery(0, true), "?lang=zh_CN&app=Kestrow&page=0&login=1");

    RecordingDelegate& owner = *keepDelegate();
    ASSERT_NE(SysNotificationCom::create(1, &owner), nullptr);
    ASSERT_TRUE(runMainLoopUntil([&] { return owner.replyCount() == 1; }));
    const JSONNode& page = owner.replies[0];
    EXPECT_EQ(page.find("pages").asInt(), 2);
    EXPECT_EQ(page.find("page").asInt(), 1);
    // Asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ(page.find("results").size(), 1u);
    EXPECT_EQ(page.find("results").at(0).asString(), "<p>An older notice.</p>");
}

} // namespace
