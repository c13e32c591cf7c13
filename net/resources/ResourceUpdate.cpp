#include "net/resources/ResourceUpdate.h"

#include <dirent.h>
#include <fcntl.h>
#include <nettle/md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "engine/platform/CCExecutablePath.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCCacheFolder.h"
#include "engine/support/CCDownloadedResources.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCRegularFile.h"
#include "engine/support/CCWorldReset.h"
#include "net/config/GameConfig.h"
#include "net/http/CurlHttp.h"
#include "net/http/ZXLocker.h"
#include "net/json/JSONNode.h"
#include "net/session/TelCom.h"

namespace {

constexpr long kDefaultIndexTimeoutMs = 10000;
constexpr long kIndexConnectTimeoutMs = 5000;

// The update counters and their lock live for the process.
ZXLocker& counterLock() {
    static ZXLocker* lock = new ZXLocker();
    return *lock;
}
int s_total = 0;
int s_done = 0;

// The running update (main thread): downloads and the index fetch report to
// the delegate only while their update is still the current one.
unsigned s_update = 0;
ResourceUpdateDelegate* s_delegate = nullptr;

ResourceUpdateDelegate* delegateOf(unsigned update) {
    return update == s_update ? s_delegate : nullptr;
}

// The downloads of the current update not started yet (main thread). They
// start a few at a time, each as one ends, so a long index is plain data here
// rather than a request object per file, and the transfer workers stay free
// for the game's own requests.
std::deque<ResourceIndexEntry>& waitingDownloads() {
    static auto* waiting = new std::deque<ResourceIndexEntry>();
    return *waiting;
}

void startNextDownload(unsigned update) {
    if (update != s_update || waitingDownloads().empty())
        return;
    ResourceIndexEntry entry = std::move(waitingDownloads().front());
    waitingDownloads().pop_front();
    TelCom::shared()->send(new ResourceDownloadCom(entry.name, entry.digest, update));
}

// The most entries of the incoming folder looked at for leftovers at a start:
// a run leaves at most one file per download it was running when it ended.
constexpr int kMaxLeftoversLookedAt = 1000;

// Every file in the incoming folder was left by an earlier run (a game ended
// during an update leaves its half-written downloads there): removed at the
// first update of each caches folder in a process, before any download
// starts. Links and FIFOs are removed as names, never followed or opened.
void removeLeftoverDownloads() {
    static std::string cleaned;
    const std::string caches = CCFileRoots::cachesDir();
    if (cleaned == caches)
        return;
    cleaned = caches;
    const int opened = CCCacheFolder::open(CCCacheFolder::kIncoming, CCCacheFolder::Missing::Left);
    if (opened < 0)
        return;
    // The listing owns the folder's descriptor from here, and closes it.
    DIR* listing = ::fdopendir(opened);
    if (!listing) {
        ::close(opened);
        return;
    }
    const int incoming = ::dirfd(listing);
    int lookedAt = 0;
    int removed = 0;
    for (struct dirent* entry; (entry = ::readdir(listing));) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (++lookedAt > kMaxLeftoversLookedAt) {
            CCLOGWARN("more than %d entries in %s; the rest are left for a later start",
                      kMaxLeftoversLookedAt, CCCacheFolder::kIncoming);
            break;
        }
        struct stat info;
        if (::fstatat(incoming, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode) &&
            ::unlinkat(incoming, name.c_str(), 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    if (removed > 0)
        CCLOGINFO("removed %d unfinished downloads an earlier run left", removed);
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

std::string hexDigest(const uint8_t digest[MD5_DIGEST_SIZE]) {
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < MD5_DIGEST_SIZE; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// The digest of an open file's bytes, read in pieces; "" when it is not
// open, is empty or cannot be read whole within its bound. *read (when given)
// counts the bytes read.
std::string digestOf(CCRegularFile& file, uint64_t* read) {
    if (!file.isOpen())
        return "";
    md5_ctx context;
    md5_init(&context);
    uint64_t length = 0;
    const bool whole = file.readPieces([&](const char* data, size_t size) {
        md5_update(&context, size, reinterpret_cast<const uint8_t*>(data));
        length += size;
        return true;
    });
    if (read)
        *read = length;
    if (!whole || length == 0)
        return "";
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, MD5_DIGEST_SIZE, digest);
    return hexDigest(digest);
}

long indexTimeoutMs() {
    const long long value =
        GameConfig::shared().getNumber(GameConfig::kResourceIndexTimeoutMs, kDefaultIndexTimeoutMs);
    return value > 0 ? static_cast<long>(std::min<long long>(value, 600000)) : kDefaultIndexTimeoutMs;
}

// The index fetch. Its worker parses the index and compares it with the local
// copies; only the list of files to fetch crosses to the main thread, as
// {"stale": [[name, digest], ...]}.
class ResourceIndexCom : public CurlHttp, private CurlHttpDelegate {
public:
    ResourceIndexCom(std::string cacheDir, unsigned update)
        : CurlHttp(getResourceServerUrl() + "meta.json", false, "GET", "", {}, nullptr),
          m_cacheDir(std::move(cacheDir)), m_update(update) {
        act = "meta.json";
        totalTimeoutMs = indexTimeoutMs();
        connectTimeoutMs = std::min(totalTimeoutMs, kIndexConnectTimeoutMs);
        delegate = static_cast<CurlHttpDelegate*>(this);
    }

private:
    // Read as it is sent, for the worker that checks the copies.
    void prepare() override { m_downloadLimit = configuredDownloadLimit(); }

    std::optional<JSONNode> parseReply(const std::string& text) override {
        std::optional<std::vector<ResourceIndexEntry>> stale =
            readResourceIndex(text, m_cacheDir, m_downloadLimit);
        if (!stale)
            return std::nullopt;
        JSONNode entries = JSONNode::array();
        for (const ResourceIndexEntry& entry : *stale) {
            JSONNode pair = JSONNode::array();
            pair.push_back(JSONNode(entry.name));
            pair.push_back(JSONNode(entry.digest));
            entries.push_back(pair);
        }
        JSONNode result = JSONNode::object();
        result.push_back("stale", entries);
        return result;
    }

    void onReply(int, JSONNode& root) override {
        int total = 0;
        if (!replyIsServerDocument()) {
            CCLOGERROR("the resource index could not be had (code %s); nothing is updated",
                       root.find("retCode").asString().c_str());
        } else if (delegateOf(m_update)) {
            const JSONNode stale = root.find("stale");
            waitingDownloads().clear();
            for (size_t i = 0; i < stale.size(); ++i) {
                const JSONNode entry = stale.at(i);
                waitingDownloads().push_back(
                    ResourceIndexEntry{entry.at(0).asString(), entry.at(1).asString()});
            }
            total = static_cast<int>(waitingDownloads().size());
            {
                std::lock_guard<ZXLocker> lock(counterLock());
                s_total = total;
            }
            for (int i = 0; i < kResourceDownloadsAtOnce; ++i)
                startNextDownload(m_update);
        }
        if (ResourceUpdateDelegate* owner = delegateOf(m_update))
            owner->onResourceIndexChecked(total);
    }

    std::string m_cacheDir;
    unsigned m_update;
    uint64_t m_downloadLimit = 0;
};

// The members of a JSON text's top-level object (its colons outside strings
// at depth one), counted up to `enough`; malformed text counts as whatever it
// holds, the parse judges it.
size_t membersAtTopLevel(std::string_view text, size_t enough) {
    size_t members = 0;
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size() && members < enough; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ':' && depth == 1) {
            ++members;
        }
    }
    return members;
}

} // namespace

struct ResourceDownloadCom::Md5 {
    md5_ctx context;
};

ResourceDownloadCom::ResourceDownloadCom(const std::string& name, const std::string& digest, unsigned update)
    : m_name(name), m_digest(digest), m_update(update), m_md5(std::make_shared<Md5>()) {
    url = getResourceServerUrl() + urlSegment(name);
    delegate = static_cast<CurlHttpDelegate*>(this);
    md5_init(&m_md5->context);
}

void ResourceDownloadCom::prepare() {
    // Downloads land in the incoming folder first, beside (not inside) the
    // download folder, and take the resource's place only once their digest
    // is right.
    const std::string incoming = CCCacheFolder::path(CCCacheFolder::kIncoming, CCCacheFolder::Missing::Made);
    if (incoming.empty())
        refuseToSend("the caches folder has no folder of its own for downloads on their way");
    else if (!CCDownloadedResources::clearName(CCCacheFolder::kIncoming, m_name))
        refuseToSend("something that is no file stands at the download's name on its way");
    else
        downloadPath = incoming + m_name;
}

void ResourceDownloadCom::bodyBytesReceived(const char* data, size_t size) {
    md5_update(&m_md5->context, size, reinterpret_cast<const uint8_t*>(data));
}

void ResourceDownloadCom::onReply(int replyTag, JSONNode& root) {
    CCLOGERROR("%s was not downloaded (code %s)", ccLogText(m_name).c_str(),
               root.find("retCode").asString().c_str());
    startNextDownload(m_update);
    if (ResourceUpdateDelegate* owner = delegateOf(m_update))
        owner->onReply(replyTag, root);
}

void ResourceDownloadCom::onFileDownloaded(int, const std::string&) {
    const std::string local = getDownloadPath(m_name);
    uint8_t bytes[MD5_DIGEST_SIZE];
    md5_digest(&m_md5->context, MD5_DIGEST_SIZE, bytes);
    // The file is moved between the two folders by name, each opened as a
    // folder of the caches, never through a link.
    const int incoming = CCCacheFolder::open(CCCacheFolder::kIncoming, CCCacheFolder::Missing::Left);
    // An empty (or absent) file has no digest, as getFileMD5 says.
    struct stat info;
    const bool empty = incoming < 0 || ::fstatat(incoming, m_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                       !S_ISREG(info.st_mode) || info.st_size == 0;
    const std::string digest = empty ? "" : hexDigest(bytes);
    if (!empty && digest == m_digest) {
        const int downloads = CCCacheFolder::open(CCCacheFolder::kDownloads, CCCacheFolder::Missing::Made);
        // A folder at the name would refuse the file for good: it goes aside.
        CCDownloadedResources::clearName(CCCacheFolder::kDownloads, m_name);
        if (downloads < 0 || ::renameat(incoming, m_name.c_str(), downloads, m_name.c_str()) != 0) {
            CCLOGERROR("cannot move %s into place: %s", ccLogText(m_name).c_str(),
                       std::strerror(downloads < 0 ? ENOTDIR : errno));
        }
        if (downloads >= 0)
            ::close(downloads);
    } else {
        CCLOGERROR("%s arrived with digest %s instead of %s; not kept", ccLogText(m_name).c_str(),
                   empty ? "(none)" : digest.c_str(), ccLogText(m_digest).c_str());
        if (incoming >= 0)
            ::unlinkat(incoming, m_name.c_str(), 0);
    }
    if (incoming >= 0)
        ::close(incoming);
    startNextDownload(m_update);
    // The start screen counts every finished download, kept or not.
    if (ResourceUpdateDelegate* owner = delegateOf(m_update))
        owner->onFileDownloaded(0, local);
}

void checkResourceUpdates(ResourceUpdateDelegate* delegate) {
    // A reset of the world forgets the owner, whose screen is gone with it.
    ccRegisterWorldPurge("ResourceUpdate", kCCPurgeNet, &cancelResourceUpdates);
    {
        std::lock_guard<ZXLocker> lock(counterLock());
        s_total = 0;
        s_done = 0;
    }
    ++s_update;
    s_delegate = delegate;
    waitingDownloads().clear();
    // The three folders are checked alike at every update: whatever is no
    // folder at one's name is moved out of the way now, not only once a file
    // is first put there.
    for (const char* folder : {CCCacheFolder::kDownloads, CCCacheFolder::kSetAside, CCCacheFolder::kIncoming})
        CCCacheFolder::path(folder, CCCacheFolder::Missing::Left);
    removeLeftoverDownloads();
    // Folders are found on the main thread; the worker only reads files there.
    auto* index = new ResourceIndexCom(getResourceCacheDir(), s_update);
    index->request();
}

void cancelResourceUpdates() {
    ++s_update;
    s_delegate = nullptr;
    waitingDownloads().clear();
}

std::optional<std::vector<ResourceIndexEntry>> readResourceIndex(std::string_view text,
                                                                 const std::string& cacheDir) {
    return readResourceIndex(text, cacheDir, CurlHttp::configuredDownloadLimit());
}

std::optional<std::vector<ResourceIndexEntry>>
readResourceIndex(std::string_view text, const std::string& cacheDir, uint64_t downloadLimit) {
    std::vector<ResourceIndexEntry> stale;
    // Counted before the parse, which would build every entry first.
    if (const size_t listed = membersAtTopLevel(text, kMaxResourceIndexEntries + 1);
        listed > kMaxResourceIndexEntries) {
        CCLOGERROR("the resource index lists more than the %zu files an index may list; "
                   "nothing is updated and the files on disk are used",
                   kMaxResourceIndexEntries);
        return stale;
    }
    std::string error;
    std::optional<JSONNode> index = JSONNode::parse(text, &error);
    if (!index || !index->isObject()) {
        CCLOGERROR("the resource index is not a JSON object (%s); nothing is updated",
                   error.empty() ? "other JSON" : error.c_str());
        return std::nullopt;
    }
    // The copies are opened in the download folder's descriptor, never
    // through a link; without the folder every listed file is stale.
    const int folder = CCCacheFolder::openPath(cacheDir);
    // No download is larger than the download limit: a copy that is cannot
    // be current, and is not read. Nor is any copy once kMaxResourceCheckBytes
    // were read.
    uint64_t unread = kMaxResourceCheckBytes;
    bool toldSpent = false;
    // A file is named once: a name listed again is skipped (its first
    // listing counts), told in one line for the whole index.
    std::unordered_set<std::string> named;
    size_t repeated = 0;
    std::string firstRepeated;
    // So is a name that can be no file of the download folder.
    size_t unsafe = 0;
    std::string firstUnsafe;
    for (const JSONMember& member : index->members()) {
        if (!isSafeResourceName(member.name)) {
            if (unsafe++ == 0)
                firstUnsafe = member.name;
            continue;
        }
        if (!named.insert(member.name).second) {
            if (repeated++ == 0)
                firstRepeated = member.name;
            continue;
        }
        const std::string digest = member.value.asString();
        const uint64_t bound = std::min(downloadLimit, unread);
        CCRegularFile copy = CCRegularFile::openAt(folder, member.name, bound);
        uint64_t read = 0;
        const std::string local = digestOf(copy, &read);
        unread -= read;
        if (copy.refusal() == CCRegularFile::Refusal::TooLarge && copy.size() <= downloadLimit &&
            !toldSpent) {
            toldSpent = true;
            CCLOGWARN("%llu MiB of the copies on disk were read to check them; the rest are "
                      "fetched again unread",
                      static_cast<unsigned long long>(kMaxResourceCheckBytes >> 20));
        }
        if (local == digest)
            continue;
        stale.push_back(ResourceIndexEntry{member.name, digest});
    }
    if (folder >= 0)
        ::close(folder);
    if (unsafe > 0)
        CCLOGERROR("the index names \"%s\", which is no plain file name%s; skipped",
                   ccLogText(firstUnsafe).c_str(),
                   unsafe == 1 ? "" : (", and " + std::to_string(unsafe - 1) + " more such names").c_str());
    if (repeated > 0)
        CCLOGERROR("the index names files more than once (%zu times again, \"%s\" first); each "
                   "is fetched once, as its first listing says",
                   repeated, ccLogText(firstRepeated).c_str());
    return stale;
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
    return "http://" + GameConfig::shared().gameServerHost() + "/dlcVyn/res/";
}

bool isSafeResourceName(const std::string& name) {
    // A longer name's file on its way fits no folder: it could never be kept.
    const size_t longest = NAME_MAX - (sizeof CurlHttp::kDownloadFileSuffix - 1);
    return !name.empty() && name.size() <= longest && name != "." && name.find("..") == std::string::npos &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string getResourcePath(const std::string& name) {
    if (isSafeResourceName(name)) {
        // Only looks: every picture a screen builds passes here, and a lookup
        // need not create the download folder.
        // A link or a FIFO at the name is set aside, not given out: a caller
        // may open what it is given by its path.
        const std::string downloaded = CCDownloadedResources::folder() + name;
        if (CCDownloadedResources::isRegularDownload(downloaded))
            return downloaded;
    }
    return getBundleDir() + name;
}

std::string getDownloadPath(const std::string& name) {
    return getResourceCacheDir() + name;
}

std::string getResourceCacheDir() {
    // Made when missing, and anything else at its name moved out of the way
    // first; the files in it are opened and moved through its descriptor.
    CCCacheFolder::path(CCCacheFolder::kDownloads, CCCacheFolder::Missing::Made);
    return CCDownloadedResources::folder();
}

std::string getBundleDir() {
    return CCFileRoots::bundleDir();
}

std::string getExecutablePath() {
    if (const char* exec = std::getenv("exec"); exec && *exec)
        return exec;
    return ccExecutablePath();
}

std::string getFileMD5(const std::string& path, uint64_t maxBytes) {
    CCRegularFile file = CCRegularFile::open(path, maxBytes);
    return digestOf(file, nullptr);
}

void MY_md5(unsigned char out[16], const void* data, size_t length) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, length, static_cast<const uint8_t*>(data));
    md5_digest(&context, MD5_DIGEST_SIZE, out);
}
