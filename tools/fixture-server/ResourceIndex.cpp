#include "tools/fixture-server/ResourceIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <nettle/md5.h>

#include "engine/support/Utf8Text.h"

namespace {

constexpr size_t kReadPiece = 64u << 10;

// The MD5 digest of the bytes of the file `name` of the folder `dir`, read in
// pieces; nothing when it cannot be read, or when `stopped` is set before it
// is read to its end.
std::optional<std::string> fileDigest(int dir, const std::string& name, const std::atomic<bool>& stopped) {
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    md5_ctx context;
    md5_init(&context);
    std::vector<uint8_t> piece(kReadPiece);
    struct stat info {};
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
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
        md5_update(&context, static_cast<size_t>(got), piece.data());
    }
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

ResourceIndex::ResourceIndex(std::string folder, DigestReader readDigest)
    : m_folder(std::move(folder)),
      m_readDigest(readDigest ? std::move(readDigest) : DigestReader(fileDigest)) {}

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
    if (m_json && listed == m_lastListing)
        return nullptr;
    std::map<std::string, Entry> entries;
    auto text = std::make_shared<std::string>("{");
    for (const auto& [name, look] : listed) {
        auto known = m_entries.find(name);
        Entry entry;
        if (known != m_entries.end() && known->second.look == look) {
            entry = std::move(known->second);
        } else {
            std::optional<std::string> digest = m_readDigest(dir, name, m_stopped);
            if (!digest)
                continue; // unreadable: not offered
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
    }
    return text;
}
