#include "net/config/GameConfig.h"

#include "net/codec/RequestCodec.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class GameConfigTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& path : m_files)
            std::remove(path.c_str());
        unsetenv("QM_CONFIG_NOTICE_SERVER_HOST");
    }

    std::string writeFile(const std::string& text) {
        std::string path = testing::TempDir() + "qm_config_" + std::to_string(getpid()) + "_" +
                           std::to_string(m_files.size()) + ".json";
        std::ofstream(path, std::ios::binary) << text;
        m_files.push_back(path);
        return path;
    }

    std::vector<std::string> m_files;
};

TEST_F(GameConfigTest, OverrideBeatsEnvironmentBeatsFile) {
    GameConfig config;
    ASSERT_TRUE(config.loadFile(writeFile(
        R"({"game_server_host":"file.example:80","notice_server_host":"notice.file","store_app_id":100232})")));
    EXPECT_EQ(config.get(GameConfig::kGameServerHost), "file.example:80");
    EXPECT_EQ(config.get(GameConfig::kStoreAppId), "100232");
    EXPECT_EQ(config.get("no_such_key"), "");

    EXPECT_EQ(GameConfig::environmentName(GameConfig::kNoticeServerHost), "QM_CONFIG_NOTICE_SERVER_HOST");
    setenv("QM_CONFIG_NOTICE_SERVER_HOST", "notice.env", 1);
    EXPECT_EQ(config.get(GameConfig::kNoticeServerHost), "notice.env");
    config.setOverride(GameConfig::kNoticeServerHost, "notice.override");
    EXPECT_EQ(config.get(GameConfig::kNoticeServerHost), "notice.override");
    config.clearOverrides();
    EXPECT_EQ(config.get(GameConfig::kNoticeServerHost), "notice.env");
    unsetenv("QM_CONFIG_NOTICE_SERVER_HOST");
    EXPECT_EQ(config.get(GameConfig::kNoticeServerHost), "notice.file");
}

TEST_F(GameConfigTest, BadFilesLeaveNoValues) {
    for (const char* text : {"", "{\"game_server_host\":", "[\"game_server_host\"]", "\x01\x02"}) {
        GameConfig config;
        ASSERT_TRUE(config.loadFile(writeFile(R"({"game_server_host":"a"})")));
        EXPECT_FALSE(config.loadFile(writeFile(text))) << text;
        EXPECT_EQ(config.get(GameConfig::kGameServerHost), "") << text;
    }
    GameConfig config;
    EXPECT_FALSE(config.loadFile(testing::TempDir() + "qm_no_such_config.json"));
}

// The shipped file has a value for every setting, and the codec key is the
// 8 characters the server expects.
TEST_F(GameConfigTest, ShippedFileHasEverySetting) {
    GameConfig config;
    ASSERT_TRUE(config.loadFile(GameConfig::defaultPath()));
    for (const char* key :
         {GameConfig::kGameServerHost, GameConfig::kNoticeServerHost, GameConfig::kCodecKey,
          GameConfig::kStoreAppId, GameConfig::kStoreAppKey, GameConfig::kAnalyticsKey,
          GameConfig::kCrashReportKey, GameConfig::kWeiboAppKey, GameConfig::kWeiboAppSecret,
          GameConfig::kBundleIdentifier, GameConfig::kBundleVersion, GameConfig::kBundleDisplayName}) {
        EXPECT_FALSE(config.get(key).empty()) << key;
    }
    EXPECT_EQ(config.get(GameConfig::kCodecKey).size(), 8u);
}

// Loading, missing keys and the codec's work never put a secret on the log.
TEST_F(GameConfigTest, SecretsAreNeverLogged) {
    const std::string secret = "Zx9Secr7";
    LogCapture capture;
    GameConfig config;
    config.loadFile(writeFile("{\"codec_key\":\"" + secret + "\",\"store_app_key\":\"" + secret + "k\""));
    config.loadFile(writeFile("{\"codec_key\":\"" + secret + "\",\"store_app_key\":\"" + secret + "k\"}"));
    config.get("missing_key");
    GameConfig::shared().setOverride(GameConfig::kCodecKey, secret);
    decodeResponseBody(encodeRequestBody("{}"));
    decodeResponseBody("garbage%%");
    rawInflate(rawDeflate(std::string(kRawInflateLimit + 1, 'a')));
    GameConfig::shared().clearOverride(GameConfig::kCodecKey);
    const std::string log = capture.text();
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
    EXPECT_NE(log.find("missing_key"), std::string::npos) << log;
}

} // namespace
