#include "tools/fixture-server/ResourceIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <nettle/md5.h>

#include "engine/support/Utf8Text.h"
#include "tools/fixture-server/StoredFile.h"

namespace {

constexpr size_t kReadPiece = 64u << 10;

// What tells a file's change while it is read.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_ino == b.st_ino && a.st_dev == b.st_dev &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The MD5 digest of the bytes of the file `name` of the folder `dir`, read in
// pieces; nothing when it is no stored file, when it does not read whole as
// long as it says or changes meanwhile, or when `stopped` is set before it is
// read to its end.
std::optional<std::string> fileDigest(int dir, const std::string& name, const std::atomic<bool>& stopped) {
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat before {
    }, after{};
    bool read = isStoredFile(fd, before);
    md5_ctx context;
    md5_init(&context);
    std::vector<uint8_t> piece(kReadPiece);
    off_t total = 0;
    while (read) {
        if (stopped) {
            read = false;
            break;
        }
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            read = got == 0;
            break;
        }
        total += got;
        md5_update(&context, static_cast<size_t>(got), piece.data());
    }
    read = read && total == before.st_size && ::fstat(fd, &after) == 0 && sameFile(before, after);
    ::close(fd);
    if (!read)
        return std::nullopt;
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, MD5_DIGEST_SIZE, digest);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// A name as a JSON string (offered names hold no control byte).
void appendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

} // namespace

bool isOfferedResourceName(const std::string& name) {
    // 243 bytes: the game writes a download beside its name with 12 more.
    return !name.empty() && name.size() <= 243 && name.front() != '.' && name != "meta.json" &&
           name.find("..") == std::string::npos && name.find_first_of("/\\") == std::string::npos &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }) &&
           isWellFormedUtf8(name);
}

ResourceIndex::ResourceIndex(std::string folder, DigestReader readDigest, off_t inlineDigestBytes)
    : m_folder(std::move(folder)),
      m_readDigest(readDigest ? std::move(readDigest) : DigestReader(fileDigest)),
      m_inlineBytes(inlineDigestBytes) {}

ResourceIndex::~ResourceIndex() {
    stop();
    if (m_digester.joinable())
        m_digester.join();
    for (const Job& job : m_jobs)
        ::close(job.dir);
}

void ResourceIndex::stop() {
    std::lock_guard<std::mutex> lock(m_largeMutex);
    m_stopped = true;
    m_largeAsked.notify_all();
}

ResourceIndex::Listing ResourceIndex::list(int folder) const {
    Listing listed;
    const int walked = folder < 0 ? -1 : ::dup(folder);
    DIR* dir = walked < 0 ? nullptr : ::fdopendir(walked);
    if (!dir) {
        if (walked >= 0)
            ::close(walked);
        return listed;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        // A link is offered as the file it names, as the reply sends it.
        if (!isOfferedResourceName(name) || ::fstatat(folder, name.c_str(), &info, 0) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        Look look;
        look.size = info.st_size;
        look.modified = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
        look.changed = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
        look.inode = info.st_ino;
        look.device = info.st_dev;
        listed.emplace_back(name, look);
    }
    ::closedir(dir);
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return listed;
}

std::shared_ptr<const std::string> ResourceIndex::json() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A listing begun before this call may have missed a change made just
    // before it: the answer comes from one begun after. Calls at once share
    // one listing.
    const unsigned long long wanted = m_begun + 1;
    while (m_finished < wanted) {
        if (m_listing) {
            m_listed.wait(lock);
            continue;
        }
        m_listing = true;
        const unsigned long long number = ++m_begun;
        lock.unlock();
        std::shared_ptr<const std::string> made;
        try {
            made = listAndUpdate();
        } catch (...) {
            // Given up on every path, or every later call would wait for good.
            lock.lock();
            m_listing = false;
            m_listed.notify_all();
            throw;
        }
        lock.lock();
        if (made)
            m_json = std::move(made);
        m_finished = number;
        m_listing = false;
        m_listed.notify_all();
    }
    return m_json;
}

std::shared_ptr<const std::string> ResourceIndex::listAndUpdate() {
    // Listed and read through one open folder: a link at the folder's name
    // switched meanwhile never mixes the files of two folders.
    struct OpenFolder {
        const int fd;
        ~OpenFolder() {
            if (fd >= 0)
                ::close(fd);
        }
    } dir{::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    return update(dir.fd, list(dir.fd));
}

std::shared_ptr<const std::string> ResourceIndex::update(int dir, Listing listed) {
    {
        std::lock_guard<std::mutex> lock(m_largeMutex);
        const bool worked = std::exchange(m_workedSinceListing, false);
        if (m_json && listed == m_lastListing && !worked)
            return nullptr;
    }
    std::map<std::string, Entry> entries;
    auto text = std::make_shared<std::string>("{");
    for (const auto& [name, look] : listed) {
        auto known = m_entries.find(name);
        Entry entry;
        if (known != m_entries.end() && known->second.look == look) {
            entry = std::move(known->second);
        } else {
            std::optional<std::string> digest;
            if (look.size <= m_inlineBytes) {
                digest = m_readDigest(dir, name, m_stopped);
            } else if (std::optional<std::optional<std::string>> large = largeDigest(dir, name, look)) {
                digest = std::move(*large);
            }
            if (!digest)
                continue; // unreadable, or not read yet: not offered
            entry = Entry{look, std::move(*digest)};
        }
        if (text->size() > 1)
            *text += ',';
        appendQuoted(*text, name);
        *text += ':';
        appendQuoted(*text, entry.digest);
        entries.emplace(name, std::move(entry));
    }
    *text += '}';
    // An index a stop cut short is not taken for the folder's whole one.
    if (!m_stopped) {
        m_entries = std::move(entries);
        m_lastListing = std::move(listed);
        // A large file's digest is kept while the file is listed as it was.
        std::lock_guard<std::mutex> lock(m_largeMutex);
        std::erase_if(m_worked, [this](const auto& worked) {
            const auto at =
                std::lower_bound(m_lastListing.begin(), m_lastListing.end(), worked.first,
                                 [](const auto& file, const std::string& name) { return file.first < name; });
            return at == m_lastListing.end() || at->first != worked.first ||
                   !(at->second == worked.second.look);
        });
    }
    return text;
}

std::optional<std::optional<std::string>> ResourceIndex::largeDigest(int dir, const std::string& name,
                                                                     const Look& look) {
    std::lock_guard<std::mutex> lock(m_largeMutex);
    if (auto worked = m_worked.find(name); worked != m_worked.end() && worked->second.look == look) {
        if (worked->second.digest.empty())
            return std::optional<std::string>();
        return std::optional<std::string>(worked->second.digest);
    }
    auto pending = m_pending.find(name);
    if (m_stopped || (pending != m_pending.end() && pending->second == look) ||
        m_jobs.size() >= kMostWaitingDigests)
        return std::nullopt;
    const int held = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (held < 0)
        return std::nullopt;
    m_pending[name] = look;
    m_jobs.push_back(Job{held, name, look});
    if (!m_digester.joinable())
        m_digester = std::thread([this] { digestLargeFiles(); });
    m_largeAsked.notify_one();
    return std::nullopt;
}

void ResourceIndex::digestLargeFiles() {
    std::unique_lock<std::mutex> lock(m_largeMutex);
    while (true) {
        m_largeAsked.wait(lock, [this] { return m_stopped || !m_jobs.empty(); });
        if (m_stopped)
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        std::optional<std::string> digest;
        bool read = true;
        try {
            digest = m_readDigest(job.dir, job.name, m_stopped);
        } catch (...) {
            read = false;
        }
        ::close(job.dir);
        lock.lock();
        if (m_stopped)
            return;
        // Kept only while the file is the one asked for: a change meanwhile
        // has a job of its own.
        auto pending = m_pending.find(job.name);
        if (pending == m_pending.end() || !(pending->second == job.look))
            continue;
        m_pending.erase(pending);
        if (!read)
            continue; // asked for again by the next listing
        m_worked[job.name] = Entry{job.look, digest ? std::move(*digest) : std::string()};
        m_workedSinceListing = true;
    }
}
