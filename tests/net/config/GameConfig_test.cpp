/*
 * Checks how settings are looked up, judged and reported. A value can come from a JSON file, from
 * an environment variable or from an override, and the tests load small temporary files and then
 * lay the other sources over them. Most work on a GameConfig of their own; the shared one is
 * touched only where the codec takes its key from it. Further tests pin the exact problem texts,
 * the accepted forms of the server's host, and that secrets stay off the log.
 */
#include "net/config/GameConfig.h"

#include "net/codec/RequestCodec.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Owns the temporary files of a test and keeps the two host variables out of its environment,
// since either would hide the value that the file gives.
class GameConfigTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& path : m_files)
            std::remove(path.c_str());
    }

    // Puts the text in a new file and returns its path. The process id keeps test processes
    // running side by side apart, and the count of files written so far keeps apart those of one
    // test: the first ends in _0.json, the second in _1.json.
    std::string writeFile(const std::string& text) {
        std::string path = testing::TempDir() + "qm_config_" + std::to_string(getpid()) + "_" +
                           std::to_string(m_files.size()) + ".json";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        m_files.push_back(path);
        return path;
    }

    std::vector<std::string> m_files;
    // Unset while a test runs, whatever the shell had.
    ScopedEnv m_noticeHost{"QM_CONFIG_NOTICE_SERVER_HOST", nullptr};
    ScopedEnv m_gameHost{"QM_CONFIG_GAME_SERVER_HOST", nullptr};
};

// Lays the sources over each other and takes them off again, so each step shows which one lies
// beneath. The variable is set after the file was loaded and still counts: the environment is
// consulted at lookup, not at load.
TEST_F(GameConfigTest, OverrideBeatsEnvironmentBeatsFile) {
    GameConfig config;
    ASSERT_TRUE(config.loadFile(writeFile(
        R"({"game_server_host":"file.example:80","notice_server_host":"notice.file","store_app_id":100232})")));
    EXPECT_EQ(config.get(GameConfig::kGameServerHost), "file.example:80");
    // The file holds a JSON number here, yet get gives it as text.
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

// A bad file leaves no values and is the one problem told: what it lacks
// follows from it.
TEST_F(GameConfigTest, BadFilesLeaveNoValues) {
    // An empty file, JSON cut short, valid JSON that is an array instead of an object, and bytes
    // that are no JSON.
    for (const char* text : {"", "{\"game_server_host\":", "[\"game_server_host\"]", "\x01\x02"}) {
        GameConfig config;
        // A good file goes first, so the check below also shows that a failed load drops the
        // values of the earlier one.
        ASSERT_TRUE(config.loadFile(writeFile(R"({"game_server_host":"a"})")));
        EXPECT_EQ(config.fileProblem(), "");
        EXPECT_FALSE(config.loadFile(writeFile(text))) << text;
        EXPECT_NE(config.fileProblem(), "") << text;
        EXPECT_EQ(config.get(GameConfig::kGameServerHost), "") << text;
    }
    GameConfig config;
    const std::string missing = testing::TempDir() + "qm_no_such_config.json";
    LogCapture log;
    EXPECT_FALSE(config.loadFile(missing));
    EXPECT_NE(config.fileProblem().find(missing), std::string::npos) << config.fileProblem();
    config.reportProblems();
    // The codec key and the host are missing as well, but a single record is expected: the file's
    // problem stands for them.
    EXPECT_EQ(log.records().size(), 1u) << log.text();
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

// The values the client cannot work without: each problem names its key,
// never its value.
TEST_F(GameConfigTest, MissingShortOrNonTextCodecKeyAndMissingHostAreNamed) {
    // A valid host, put into the key cases so that the key is the only thing that can be wrong
    // there.
    const std::string host = R"("game_server_host":"127.0.0.1:1")";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> problems;
    };
    const std::string badKey = "\"codec_key\" must be text of exactly 8 printable ASCII characters";
    // The number 12345678 has eight digits and is still refused, because the key must be text; "ab
    // cd ef" has the right length but contains blanks. With nothing set, both problems are
    // expected, the key's before the host's.
    const Case cases[] = {
        {"all well", "{" + host + R"(,"codec_key":"Ab3dEf7h"})", {}},
        {"no key", "{" + host + "}", {"\"codec_key\" is missing"}},
        {"short key", "{" + host + R"(,"codec_key":"Sh0rt"})", {badKey}},
        {"long key", "{" + host + R"(,"codec_key":"L0ngerKey"})", {badKey}},
        {"empty key", "{" + host + R"(,"codec_key":""})", {badKey}},
        {"key with a blank", "{" + host + R"(,"codec_key":"ab cd ef"})", {badKey}},
        {"key as a number", "{" + host + R"(,"codec_key":12345678})", {badKey}},
        {"key as an object", "{" + host + R"(,"codec_key":{"a":"12345678"}})", {badKey}},
        {"no host", R"({"codec_key":"Ab3dEf7h"})", {"\"game_server_host\" is missing"}},
        {"nothing", "{}", {"\"codec_key\" is missing", "\"game_server_host\" is missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameConfig config;
        ASSERT_TRUE(config.loadFile(writeFile(c.file)));
        EXPECT_EQ(config.problems(), c.problems);
        // The key's problem comes first whenever there is one, so looking at the first entry is
        // enough. For "no host" that entry names the host, and the key counts as usable.
        EXPECT_EQ(config.hasUsableCodecKey(),
                  c.problems.empty() || c.problems[0].find("codec") == std::string::npos);
        // Capturing starts after the load, so the text holds what reportProblems writes and
        // nothing from reading the file.
        testing::internal::CaptureStderr();
        config.reportProblems();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("Sh0rt"), std::string::npos);
        EXPECT_EQ(log.find("12345678"), std::string::npos);
        // A sound configuration must report nothing at all, and a faulty one must report
        // something.
        EXPECT_EQ(log.empty(), c.problems.empty()) << log;
    }
    // An override is text: it mends a key the file gave as a number.
    GameConfig config;
    ASSERT_TRUE(config.loadFile(writeFile("{" + host + R"(,"codec_key":12345678})")));
    config.setOverride(GameConfig::kCodecKey, "Ab3dEf7h");
    EXPECT_TRUE(config.problems().empty());
}

// The game server's host as requests address it, whichever way the file, the
// environment or an override writes it; anything else is named as a problem.
TEST_F(GameConfigTest, ServerHostIsTakenAsHostPortOrAsAUrl) {
    struct Case {
        const char* value;
        const char* host; // "" when refused
    };
    // A port is required even in a URL, and 0 and 65536 lie just outside its range. "+80" and "80
    // " would pass a lenient number parser. One closing slash is dropped, but a path, a user name,
    // an unclosed bracket or an upper-case scheme is refused.
    const Case cases[] = {
        {"127.0.0.1:18080", "127.0.0.1:18080"},
        {"http://127.0.0.1:18080", "127.0.0.1:18080"},
        {"http://127.0.0.1:18080/", "127.0.0.1:18080"},
        {"game.example:80", "game.example:80"},
        {"http://[::1]:8080", "[::1]:8080"},
        {"127.0.0.1", ""},
        {"http://127.0.0.1", ""},
        {"https://127.0.0.1:443", ""},
        {"ftp://127.0.0.1:21", ""},
        {"127.0.0.1:0", ""},
        {"127.0.0.1:65536", ""},
        {"127.0.0.1:+80", ""},
        {"127.0.0.1:80 ", ""},
        {" 127.0.0.1:80", ""},
        {":80", ""},
        {"http://", ""},
        {"http://127.0.0.1:80/path", ""},
        {"user@127.0.0.1:80", ""},
        {"[::1:80", ""},
        {"HTTP://127.0.0.1:80", ""},
    };
    // One text serves every source, so it names both the file's key and the environment variable.
    const std::string problem =
        "the game server's host (\"game_server_host\", QM_CONFIG_GAME_SERVER_HOST) must be host:port or "
        "http://host:port";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const bool good = *c.host != '\0';
        GameConfig config;
        ASSERT_TRUE(config.loadFile(
            writeFile(std::string(R"({"codec_key":"Ab3dEf7h","game_server_host":")") + c.value + "\"}")));
        EXPECT_EQ(config.gameServerHost(), c.host);
        EXPECT_EQ(config.problems(), good ? std::vector<std::string>{} : std::vector<std::string>{problem});
        EXPECT_EQ(config.gameServerHostProblem(), good ? "" : problem);
        // The environment's and an override's text are read the same way.
        setenv("QM_CONFIG_GAME_SERVER_HOST", c.value, 1);
        // No file is loaded here or for the override below: either source is enough by itself.
        GameConfig fromEnvironment;
        EXPECT_EQ(fromEnvironment.gameServerHost(), c.host);
        unsetenv("QM_CONFIG_GAME_SERVER_HOST");
        GameConfig overridden;
        overridden.setOverride(GameConfig::kGameServerHost, c.value);
        EXPECT_EQ(overridden.gameServerHost(), c.host);
        EXPECT_EQ(overridden.gameServerHostProblem(), good ? "" : problem);
    }
    // A missing host is not of a wrong form: it is reported as missing.
    GameConfig empty;
    // An empty problem text therefore does not prove that there is a host; the empty
    // gameServerHost below does.
    EXPECT_EQ(empty.gameServerHostProblem(), "");
    EXPECT_EQ(empty.gameServerHost(), "");
}

TEST_F(GameConfigTest, NumbersFallBackWhenMissingOrNotNumbers) {
    GameConfig config;
    // "4096" counts as a number although it is quoted. "4k" must give the fallback 1, not the 4 a
    // parser would get by stopping at the letter. The empty text falls back too, while -3 shows
    // that a negative value is kept.
    ASSERT_TRUE(config.loadFile(writeFile(R"({"a":"4096","b":"4k","c":"","d":-3})")));
    EXPECT_EQ(config.getNumber("a", 1), 4096);
    EXPECT_EQ(config.getNumber("b", 1), 1);
    EXPECT_EQ(config.getNumber("c", 1), 1);
    EXPECT_EQ(config.getNumber("d", 1), -3);
    EXPECT_EQ(config.getNumber("none", 7), 7);
}

// Loading, missing keys and the codec's work never put a secret on the log.
TEST_F(GameConfigTest, SecretsAreNeverLogged) {
    const std::string secret = "Zx9Secr7";
    LogCapture capture;
    GameConfig config;
    // The closing brace is left out, so this load goes down the error path with the secret in the
    // text being parsed. The next line loads the same settings whole. The app key contains the
    // secret too, so one search covers both.
    config.loadFile(writeFile("{\"codec_key\":\"" + secret + "\",\"store_app_key\":\"" + secret + "k\""));
    config.loadFile(writeFile("{\"codec_key\":\"" + secret + "\",\"store_app_key\":\"" + secret + "k\"}"));
    config.get("missing_key");
    // The codec calls below pass no key and so take it from the shared configuration.
    GameConfig::shared().setOverride(GameConfig::kCodecKey, secret);
    decodeResponseBody(encodeRequestBody("{}"));
    decodeResponseBody("garbage%%");
    // One byte above the limit, so the inflating is refused and whatever that logs is captured as
    // well.
    rawInflate(rawDeflate(std::string(kRawInflateLimit + 1, 'a')));
    GameConfig::shared().clearOverride(GameConfig::kCodecKey);
    const std::string log = capture.text();
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
    // Finding the missing key's name proves that the capture was working; without it, an empty log
    // would pass the check above.
    EXPECT_NE(log.find("missing_key"), std::string::npos) << log;
}

} // namespace
