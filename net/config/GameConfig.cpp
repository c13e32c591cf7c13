/*
 * Finds the game's settings by key and checks the ones requests depend on. Values loaded from a
 * JSON file sit beneath environment variables, which in turn sit beneath overrides set in code;
 * every read walks these layers from the top down. The public checks build on lookup(), which
 * tells a missing key from an empty value, while get() returns "" for both and logs the missing
 * one. One mutex guards the maps, and it is not recursive, so a method must let go of it before
 * calling another that takes it.
 */
#include "net/config/GameConfig.h"

#include "engine/platform/CCExecutablePath.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "net/json/JSONFile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#ifndef QM_SOURCE_CONFIG_FILE
#define QM_SOURCE_CONFIG_FILE ""
#endif

namespace {

constexpr const char* kRelativePath = "resources/config/game.json";

// Asks for read permission, not mere existence: an unreadable file counts as absent and
// defaultPath() moves on.
bool fileExists(const std::string& path) {
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

} // namespace

GameConfig& GameConfig::shared() {
    // The language runs this initialiser once, and other threads calling in wait until it ends.
    // The steps inside use `made`, because calling shared() here would re-enter the unfinished
    // initialiser. The object is never deleted, so it outlives any thread still reading it at
    // exit.
    static GameConfig* config = [] {
        auto* made = new GameConfig();
        made->loadFile(defaultPath());
        made->reportProblems();
        // Overrides a test set (the local server's host) end with the test.
        ccRegisterWorldPurge("GameConfig", kCCPurgeNet + 50, [] { shared().clearOverrides(); });
        return made;
    }();
    return *config;
}

std::string GameConfig::defaultPath() {
    // An empty variable counts as unset. A named file is taken without a look at the disk, so a
    // wrong path ends in loadFile()'s error instead of a quiet fallback.
    if (const char* chosen = std::getenv("QM_CONFIG_FILE"); chosen && *chosen)
        return chosen;
    const std::string beside = ccExecutableFolder() + "/" + kRelativePath;
    if (fileExists(beside))
        return beside;
    return QM_SOURCE_CONFIG_FILE;
}

// Reads and parses into locals and locks only for the exchange, so readers see the old set or the
// new one, never a mixture. After a failure the locals are empty, which is what drops the old file
// values.
bool GameConfig::loadFile(const std::string& path) {
    std::map<std::string, std::string, std::less<>> values;
    std::set<std::string, std::less<>> nonText;
    bool loaded = false;
    std::string error;
    std::optional<JSONNode> root = readJSONFile(path, &error);
    if (!root) {
        CCLOGERROR("GameConfig: %s", error.c_str());
    } else {
        for (const auto& member : root->members()) {
            // Members of other types are kept as text too, so getNumber() can parse them; their
            // names are noted for hasUsableCodecKey().
            values[member.name] = member.value.asString();
            if (member.value.type() != JSONType::String)
                nonText.insert(member.name);
        }
        loaded = true;
    }
    std::lock_guard<std::mutex> hold(m_mutex);
    m_file = std::move(values);
    m_nonText = std::move(nonText);
    m_fileProblem = loaded ? "" : error;
    // A key still missing after a new load is logged once more.
    m_reportedMissing.clear();
    return loaded;
}

std::string GameConfig::environmentName(std::string_view key) {
    std::string name = "QM_CONFIG_";
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (const char c : key)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string GameConfig::get(std::string_view key) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (auto it = m_overrides.find(key); it != m_overrides.end())
        return it->second;
    // A variable set to nothing still counts as a value: it hides the file's and gives "".
    if (const char* fromEnvironment = std::getenv(environmentName(key).c_str()))
        return fromEnvironment;
    if (auto it = m_file.find(key); it != m_file.end())
        return it->second;
    // insert() reports true only the first time, which limits the log to one line per key.
    if (m_reportedMissing.insert(std::string(key)).second)
        CCLOGERROR("GameConfig: no value for \"%.*s\"", static_cast<int>(key.size()), key.data());
    return {};
}

std::optional<std::string> GameConfig::lookup(std::string_view key) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (auto it = m_overrides.find(key); it != m_overrides.end())
        return it->second;
    if (const char* fromEnvironment = std::getenv(environmentName(key).c_str()))
        return std::string(fromEnvironment);
    if (auto it = m_file.find(key); it != m_file.end())
        return it->second;
    return std::nullopt;
}

long long GameConfig::getNumber(std::string_view key, long long fallback) const {
    std::optional<std::string> text = lookup(key);
    if (!text)
        return fallback;
    // strtoll sets errno on overflow but never clears it, so an older error would look like a bad
    // number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    // Empty text needs its own test, since strtoll stops at its terminator as if all was read.
    // "12ms" stops at 'm' and gives the fallback; "-5" passes, so callers check the range.
    if (text->empty() || errno != 0 || *end != '\0') {
        CCLOGWARN("GameConfig: \"%.*s\" is no whole number; using %lld", static_cast<int>(key.size()),
                  key.data(), fallback);
        return fallback;
    }
    return value;
}

bool GameConfig::isUsableCodecKey(std::string_view key) {
    if (key.size() != 8)
        return false;
    // The range leaves out the space (0x20). Bytes from 0x80 up fail whether char is signed or
    // not.
    for (const char c : key)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

bool GameConfig::hasUsableCodecKey() const {
    std::optional<std::string> key = lookup(kCodecKey);
    if (!key || !isUsableCodecKey(*key))
        return false;
    // Locked only now, because lookup() above takes the same mutex.
    std::lock_guard<std::mutex> hold(m_mutex);
    // A number or other JSON value in the file is a mistake even when its text
    // happens to have 8 characters; overrides and the environment are text.
    const bool fromFile = !m_overrides.count(kCodecKey) && !std::getenv(environmentName(kCodecKey).c_str());
    return !(fromFile && m_nonText.count(kCodecKey));
}

std::optional<std::string> GameConfig::serverHostOf(std::string_view value) {
    constexpr std::string_view kScheme = "http://";
    if (value.substr(0, kScheme.size()) == kScheme) {
        value.remove_prefix(kScheme.size());
        if (!value.empty() && value.back() == '/')
            value.remove_suffix(1);
    }
    // The last colon splits, so "[::1]:8080" gives "[::1]" and "8080". Refusing a colon at 0 keeps
    // the host non-empty for front() below.
    const size_t colon = value.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const std::string_view host = value.substr(0, colon), port = value.substr(colon + 1);
    // Five digits at most keep the sum below within 99999, so it cannot overflow.
    if (port.empty() || port.size() > 5)
        return std::nullopt;
    long number = 0;
    for (const char c : port) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 65535)
        return std::nullopt;
    if (host.front() == '[') {
        // An IPv6 address: hexadecimal digits, colons and dots inside brackets.
        if (host.size() < 3 || host.back() != ']')
            return std::nullopt;
        for (const char c : host.substr(1, host.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return std::nullopt;
    } else {
        // Colons are refused here, so an IPv6 address without brackets, as in "::1:80", is no
        // host.
        for (const char c : host)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
                return std::nullopt;
    }
    return std::string(value);
}

std::string GameConfig::gameServerHost() const {
    std::optional<std::string> value = lookup(kGameServerHost);
    if (!value) {
        get(kGameServerHost); // logs the missing key once
        return {};
    }
    return serverHostOf(*value).value_or(std::string());
}

std::string GameConfig::gameServerHostProblem() const {
    std::optional<std::string> value = lookup(kGameServerHost);
    // A missing or empty host is left to problems(), which reports it as missing.
    if (!value || value->empty() || serverHostOf(*value))
        return {};
    return std::string("the game server's host (\"") + kGameServerHost + "\", " +
           environmentName(kGameServerHost) + ") must be host:port or http://host:port";
}

// An empty codec key is present, so it is reported for its form; an empty host is reported as
// missing.
std::vector<std::string> GameConfig::problems() const {
    std::vector<std::string> found;
    if (!lookup(kCodecKey))
        found.push_back(std::string("\"") + kCodecKey + "\" is missing");
    else if (!hasUsableCodecKey())
        found.push_back(std::string("\"") + kCodecKey +
                        "\" must be text of exactly 8 printable ASCII characters");
    std::optional<std::string> host = lookup(kGameServerHost);
    if (!host || host->empty())
        found.push_back(std::string("\"") + kGameServerHost + "\" is missing");
    else if (std::string problem = gameServerHostProblem(); !problem.empty())
        found.push_back(problem);
    return found;
}

std::string GameConfig::fileProblem() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_fileProblem;
}

void GameConfig::reportProblems() const {
    if (!fileProblem().empty())
        return;
    for (const std::string& problem : problems())
        CCLOGERROR("GameConfig: %s; the game cannot talk to its server", problem.c_str());
}

void GameConfig::setOverride(std::string_view key, std::string_view value) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_overrides[std::string(key)] = std::string(value);
}

void GameConfig::clearOverride(std::string_view key) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Erases through the iterator because find() accepts a string_view by way of std::less<>. A
    // key without an override is left alone.
    if (auto it = m_overrides.find(key); it != m_overrides.end())
        m_overrides.erase(it);
}

void GameConfig::clearOverrides() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_overrides.clear();
}
