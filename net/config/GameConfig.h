#pragma once
// The game's build settings: server hosts, the codec key, platform ids and keys,
// the bundle's identity. Default values live in one file of the resources,
// resources/config/game.json (a flat JSON object of text values).
//
// A value is looked up, first to last:
//   1. an override set in code (tests, command line);
//   2. the environment variable QM_CONFIG_<KEY in upper case>, e.g.
//      QM_CONFIG_GAME_SERVER_HOST=127.0.0.1:40123;
//   3. the configuration file;
//   4. "" (a missing key is logged once by name).
// The file is the one named by QM_CONFIG_FILE, else resources/config/game.json
// beside the executable, else the one in the source tree.
//
// Several values are secrets (the codec key, platform and client keys): this
// class never logs a value, and callers must not either.
// The values the client cannot work without are checked when the configuration
// is first loaded (shared()): the codec key must be exactly 8 printable ASCII
// characters given as JSON text, and the game server's host must be set, as
// "host:port" or "http://host:port" (a URL's usual form; a last "/" allowed). Every
// problem is logged by the key's name; problems() lists them, and requests
// refuse to go out with a key they cannot encode with.
// Thread-safe: requests read it on worker threads.
#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class GameConfig {
public:
    static constexpr const char* kGameServerHost = "game_server_host";
    static constexpr const char* kNoticeServerHost = "notice_server_host";
    static constexpr const char* kCodecKey = "codec_key";
    static constexpr const char* kStoreAppId = "store_app_id";
    static constexpr const char* kStoreAppKey = "store_app_key";
    static constexpr const char* kAnalyticsKey = "analytics_key";
    static constexpr const char* kCrashReportKey = "crash_report_key";
    static constexpr const char* kWeiboAppKey = "weibo_app_key";
    static constexpr const char* kWeiboAppSecret = "weibo_app_secret";
    static constexpr const char* kBundleIdentifier = "bundle_identifier";
    static constexpr const char* kBundleVersion = "bundle_version";
    static constexpr const char* kBundleDisplayName = "bundle_display_name";
    // Limits, in bytes and milliseconds; each has a default in the code that
    // uses it, so the file need not name them.
    static constexpr const char* kReplyLimitBytes = "reply_limit_bytes";
    static constexpr const char* kDownloadLimitBytes = "download_limit_bytes";
    static constexpr const char* kResourceIndexTimeoutMs = "resource_index_timeout_ms";
    static constexpr const char* kNoticePageDeadlineMs = "notice_page_deadline_ms";

    // The game's configuration, loaded from the default file on first use.
    static GameConfig& shared();

    // An empty configuration (tests load a file of their own into it).
    GameConfig() = default;

    // Replaces the file values by those of the file at `path`. On a missing or
    // broken file logs why (one line), keeps no file values and answers false.
    bool loadFile(const std::string& path);
    // Why the last file could not be loaded (naming it); "" once one was.
    std::string fileProblem() const;
    // Where the configuration file is looked for (see above).
    static std::string defaultPath();

    std::string get(std::string_view key) const;
    // A whole number, or the fallback when the key has no value (not logged)
    // or no number (logged by name).
    long long getNumber(std::string_view key, long long fallback) const;

    // The game server's "host:port" as requests address it, from a value of
    // either form; "" when the value is missing or of neither form.
    std::string gameServerHost() const;
    // "host:port" from "host:port" or "http://host:port" (a last "/" allowed):
    // a host name, IPv4 address or bracketed IPv6 address and a port of 1 to
    // 65535. Nothing for any other text.
    static std::optional<std::string> serverHostOf(std::string_view value);
    // Why the game server's host is of neither form (naming the key and its
    // environment variable, never the value); "" when it is good or missing.
    std::string gameServerHostProblem() const;

    // What is wrong with the values the client needs, one line per problem,
    // each naming its key (never its value); empty when all is well.
    std::vector<std::string> problems() const;
    // Logs every problem (done once when shared() loads the file); without
    // its file the one line loadFile logged says all.
    void reportProblems() const;
    // Whether requests can be encoded with the configured codec key.
    bool hasUsableCodecKey() const;
    static bool isUsableCodecKey(std::string_view key);

    // Overrides win over the environment and the file until cleared.
    void setOverride(std::string_view key, std::string_view value);
    void clearOverride(std::string_view key);
    void clearOverrides();

    // Name of the environment variable that overrides a key.
    static std::string environmentName(std::string_view key);

private:
    // The value and whether it is there at all, without logging a missing key.
    std::optional<std::string> lookup(std::string_view key) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_file;
    std::map<std::string, std::string, std::less<>> m_overrides;
    std::set<std::string, std::less<>> m_nonText; // file members that are no JSON text
    std::string m_fileProblem;
    mutable std::set<std::string, std::less<>> m_reportedMissing;
};
