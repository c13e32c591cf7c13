#include "net/resources/ResourceUpdate.h"

#include <nettle/md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCLog.h"
#include "net/config/GameConfig.h"
#include "net/http/ZXLocker.h"
#include "net/json/JSONNode.h"
#include "net/session/TelCom.h"

namespace {

// The update counters and their lock live for the process.
ZXLocker& counterLock() {
    static ZXLocker* lock = new ZXLocker();
    return *lock;
}
int s_total = 0;
int s_done = 0;

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string makeFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        CCLOGERROR("resources: cannot create %s: %s", folder.c_str(), std::strerror(errno));
    return folder;
}

// Downloads land here first, beside (not inside) the download folder, and take
// the resource's place only once their digest is right.
std::string incomingPath(const std::string& name) {
    return makeFolder(CCFileRoots::cachesDir() + "ResourceIncoming/") + name;
}

// A resource name as a URL path segment.
std::string urlSegment(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

UpgradeSourceCom::UpgradeSourceCom(const std::string& name, const std::string& digest,
                                   CurlHttpDelegate* updateDelegate)
    : CurlHttp(getResourceServerUrl() + urlSegment(name), false, "GET", "", {}, nullptr), m_name(name),
      m_digest(digest), m_updateDelegate(updateDelegate) {
    downloadPath = incomingPath(name);
    delegate = static_cast<CurlHttpDelegate*>(this);
}

void UpgradeSourceCom::onReply(int replyTag, JSONNode& root) {
    CCLOGERROR("resources: %s was not downloaded (code %s)", m_name.c_str(),
               root.find("retCode").asString().c_str());
    if (m_updateDelegate)
        m_updateDelegate->onReply(replyTag, root);
}

void UpgradeSourceCom::onFileDownloaded(int replyTag, const std::string& path) {
    const std::string local = getDownloadPath(m_name);
    const std::string digest = getFileMD5(path);
    if (digest == m_digest) {
        if (std::rename(path.c_str(), local.c_str()) != 0)
            CCLOGERROR("resources: cannot move %s into place: %s", m_name.c_str(), std::strerror(errno));
    } else {
        CCLOGERROR("resources: %s arrived with digest %s instead of %s; not kept", m_name.c_str(),
                   digest.empty() ? "(none)" : digest.c_str(), m_digest.c_str());
        std::remove(path.c_str());
    }
    // The start screen counts every finished download, kept or not.
    if (m_updateDelegate)
        m_updateDelegate->onFileDownloaded(0, local);
}

int checkResourceUpdates(CurlHttpDelegate* delegate) {
    {
        std::lock_guard<ZXLocker> lock(counterLock());
        s_total = 0;
        s_done = 0;
    }
    const std::string body =
        CurlHttp::reqestRawData(getResourceServerUrl() + "meta.json", false, "GET", "", nullptr, 0, {});
    if (body.empty())
        return 0;

    std::string error;
    std::optional<JSONNode> index = JSONNode::parse(body, &error);
    if (!index || !index->isObject()) {
        CCLOGERROR("resources: the resource index is not a JSON object (%s); nothing is updated",
                   error.empty() ? "other JSON" : error.c_str());
        return 0;
    }
    int total = 0;
    for (const JSONMember& member : index->members()) {
        if (!isSafeResourceName(member.name)) {
            CCLOGERROR("resources: the index names \"%s\", which is no plain file name; skipped",
                       member.name.c_str());
            continue;
        }
        const std::string digest = member.value.asString();
        if (getFileMD5(getDownloadPath(member.name)) == digest)
            continue;
        UpgradeSourceCom* download = new UpgradeSourceCom(member.name, digest, delegate);
        {
            std::lock_guard<ZXLocker> lock(counterLock());
            total = ++s_total;
        }
        TelCom::shared()->send(download);
    }
    return total;
}

int getResourceUpdateTotal() {
    std::lock_guard<ZXLocker> lock(counterLock());
    return s_total;
}

int getResourceUpdateDone() {
    std::lock_guard<ZXLocker> lock(counterLock());
    return s_done;
}

int addResourceUpdateDone() {
    std::lock_guard<ZXLocker> lock(counterLock());
    return ++s_done;
}

std::string getResourceServerUrl() {
    return "http://" + GameConfig::shared().get(GameConfig::kGameServerHost) + "/dlcVyn/res/";
}

bool isSafeResourceName(const std::string& name) {
    return !name.empty() && name != "." && name.find("..") == std::string::npos &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string getResourcePath(const std::string& name) {
    if (isSafeResourceName(name)) {
        const std::string downloaded = getDownloadPath(name);
        if (fileExists(downloaded))
            return downloaded;
    }
    return getBundleDir() + name;
}

std::string getDownloadPath(const std::string& name) {
    return getResourceCacheDir() + name;
}

std::string getResourceCacheDir() {
    return makeFolder(CCFileRoots::cachesDir() + "Resource/");
}

std::string getBundleDir() {
    return CCFileRoots::bundleDir();
}

std::string getExecutablePath() {
    if (const char* exec = std::getenv("exec"); exec && *exec)
        return exec;
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string getFileMD5(const std::string& path) {
    if (!fileExists(path))
        return "";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return "";
    unsigned char digest[16];
    MY_md5(digest, bytes.data(), bytes.size());
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

void MY_md5(unsigned char out[16], const void* data, size_t length) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, length, static_cast<const uint8_t*>(data));
    md5_digest(&context, MD5_DIGEST_SIZE, out);
}
