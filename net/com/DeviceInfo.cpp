/*
 * Gathers the identity fields of the machine and joins them into one cached JSON object.
 * buildDeviceInfo() calls the getters once and then hands out the cached object until
 * resetDeviceInfo() empties it, so a language or UTC offset changed meanwhile shows only after a
 * reset. The getters for model, versions and interface address keep their own texts, which that
 * reset leaves alone. These caches have no lock and rely on use from one thread; the account
 * source is guarded by a mutex.
 */
#include "net/com/DeviceInfo.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "net/config/GameConfig.h"
#include "net/session/TelCom.h"

namespace {
JSONNode g_deviceInfo;
std::string g_model;
std::string g_systemVersion;
std::string g_osBuild;
std::string g_osVersionText;
std::string g_macAddress;

std::mutex g_accountMutex;
std::function<std::string()> g_accountSource;

std::string hexOfBytes(const unsigned char* bytes, int count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool isTwelveHexDigits(const std::string& text) {
    if (text.size() != 12)
        return false;
    // Without the cast a char above 127 could reach isxdigit as a negative value, for which its
    // behaviour is undefined.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The configured address, with any ':' or '-' separators dropped.
std::string configuredMacAddress() {
    std::string configured;
    for (char c : GameConfig::shared().get("device_mac_address"))
        if (c != ':' && c != '-')
            configured += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An unset address is normal and not logged. Either empty result sends getMacAddress() on to
    // the interfaces.
    if (configured.empty())
        return "";
    if (!isTwelveHexDigits(configured)) {
        CCLOGERROR("device_mac_address is not 12 hex digits; reading the network interfaces instead");
        return "";
    }
    return configured;
}

std::string interfaceMacAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        CCLOGERROR("Error: cannot list the network interfaces");
        return "";
    }
    std::string found;
    for (ifaddrs* entry = list; entry && found.empty(); entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        if (entry->ifa_flags & IFF_LOOPBACK)
            continue;
        auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // Six bytes give the same twelve digits that the configured form must have; links with
        // other address lengths are passed over.
        if (link->sll_halen != 6)
            continue;
        bool allZero = true;
        for (int i = 0; i < 6; ++i)
            if (link->sll_addr[i])
                allZero = false;
        if (!allZero)
            found = hexOfBytes(link->sll_addr, 6);
    }
    // found owns its text, so the list can go. The loop above must not return early, or the list
    // would leak.
    freeifaddrs(list);
    if (found.empty())
        CCLOGERROR("Error: no network interface with a hardware address");
    return found;
}

std::string languageOfLocale(std::string value) {
    // "zh_CN.UTF-8@euro" -> "zh-CN"
    value = value.substr(0, value.find_first_of(".@"));
    // "C.UTF-8" has been cut to "C" by now, so it counts as no language too.
    if (value.empty() || value == "C" || value == "POSIX")
        return "";
    for (char& c : value)
        if (c == '_')
            c = '-';
    return value;
}
} // namespace

JSONNode buildDeviceInfo() {
    if (!g_deviceInfo.empty())
        return g_deviceInfo;
    JSONNode info = JSONNode::object();
    info.push_back("uuid", JSONNode(TelCom::shared()->getUuid()));
    info.push_back("Device", JSONNode(getDeviceModel()));
    info.push_back("OS", JSONNode(getOSVersionText()));
    info.push_back("MacAddress", JSONNode(getMacAddress()));
    info.push_back("Lang", JSONNode(getPreferredLanguage()));
    info.push_back("z", JSONNode(getUTCOffset()));
    g_deviceInfo = info;
    // The object names the account logged in: the next world builds its own.
    ccRegisterWorldPurge("DeviceInfo", kCCPurgeNet, &resetDeviceInfo);
    return g_deviceInfo;
}

void resetDeviceInfo() {
    g_deviceInfo = JSONNode();
}

std::string getDeviceModel() {
    if (g_model.empty()) {
        utsname names{};
        if (uname(&names) == 0)
            g_model = names.machine;
    }
    return g_model;
}

std::string getSystemVersion() {
    if (g_systemVersion.empty()) {
        utsname names{};
        if (uname(&names) == 0)
            g_systemVersion = names.release;
    }
    return g_systemVersion;
}

// A failed read gives "unknown", which is not empty and so is kept for the life of the process.
std::string getOSBuild() {
    if (g_osBuild.empty())
        g_osBuild = getSysctlString("kernel.version");
    return g_osBuild;
}

std::string getOSVersionText() {
    if (g_osVersionText.empty())
        g_osVersionText = "Version " + getSystemVersion() + " (Build " + getOSBuild() + ")";
    return g_osVersionText;
}

// The configuration is read at each call and wins over an interface address already kept. A failed
// search leaves the cache empty, which is what makes the next call search again.
std::string getMacAddress() {
    const std::string configured = configuredMacAddress();
    if (!configured.empty())
        return configured;
    if (g_macAddress.empty())
        g_macAddress = interfaceMacAddress();
    return g_macAddress;
}

int getUTCOffset() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Includes daylight saving time when it is in force: two hours east of UTC gives 7200.
    return static_cast<int>(local.tm_gmtoff);
}

std::string getPreferredLanguage() {
    std::string language;
    // LANGUAGE is a list of preferences: its first entry wins.
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string first(list);
        // "de_DE:en" gives "de-DE". An entry of "C" gives an empty text and so leaves the choice
        // to the variables below.
        language = languageOfLocale(first.substr(0, first.find(':')));
    }
    // Otherwise the first locale variable that is set decides, "C" included.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!language.empty())
            break;
        const char* value = std::getenv(name);
        if (value && *value) {
            language = languageOfLocale(value);
            // Stops even when the result is empty: LC_ALL=C with LANG=zh_CN gives "en", not
            // "zh-CN".
            break;
        }
    }
    return language.empty() ? "en" : language;
}

std::string getSysctlString(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return "unknown"; // a name, never a path
    std::string path = "/proc/sys/";
    // Since each dot becomes a slash, ".." cannot survive as a step to the parent directory.
    for (char c : name)
        path += c == '.' ? '/' : c;
    std::ifstream in(path, std::ios::binary);
    std::string value;
    if (in)
        value.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value.empty() ? "unknown" : value;
}

void setPlatformAccountSource(std::function<std::string()> source) {
    // The source belongs to whoever installed it, which the world reset ends.
    ccRegisterWorldPurge("DeviceInfo account source", kCCPurgeNet, [] { setPlatformAccountSource(nullptr); });
    std::lock_guard<std::mutex> lock(g_accountMutex);
    g_accountSource = std::move(source);
}

std::string getPlatformAccountText() {
    std::function<std::string()> source;
    {
        std::lock_guard<std::mutex> lock(g_accountMutex);
        // Copied under the lock but called after it is released, so a source that runs long or
        // installs another one does not hold up or deadlock on this mutex.
        source = g_accountSource;
    }
    return source ? source() : "";
}
