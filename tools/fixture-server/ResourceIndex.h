#pragma once
// The resource index of one folder, as the servers answer "meta.json": a JSON
// object of every offered file's name and the MD5 digest of its bytes (32
// lower-case hex digits), in the order of the names.
//
// It is made again only when the folder changes: each call lists the folder
// (calls at once share one listing) and looks at each file's size, times and
// identity, and reads (in pieces, never whole) only the files that are new or
// changed since the listing before; an unchanged folder gives the text made
// before, shared, not copied. A listing lists and reads one folder, the one
// the name led to when it began, even when the name is a link switched to
// another folder meanwhile. Thread-safe.
//
// Only stored files are offered (StoredFile.h), each with the digest of its
// bytes read whole: one that changes while it is read, or whose length is not
// what reading it gives, is left out until a listing reads it whole. A file larger than the index's inline
// size (64 MiB unless made otherwise) is read once, by a thread of the index's own, never by the listing,
// which leaves it out until its digest is known: an index request never waits for a file of many gigabytes to
// be read.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Whether a file name of the folder is offered: every name the game's
// resource update can take (no "..", "/" or "\", at most 243 bytes:
// isSafeResourceName) but hidden ones (starting with "."), names with a
// control byte, names that are not UTF-8, and "meta.json" (the index's own
// name, which no file can be served under).
bool isOfferedResourceName(const std::string& name);

class ResourceIndex {
public:
    static constexpr off_t kInlineDigestBytes = 64 << 20;
    // Large files queued for the index's thread at once (besides the one it
    // reads), each holding a descriptor of its folder until read: the rest
    // are given by the listings after, as their digests come.
    static constexpr size_t kMostWaitingDigests = 4;

    // Reads the MD5 digest of the file `name` of the open folder `dir`;
    // nothing when it cannot be read whole (no stored file, or one that
    // changed while it was read), or when `stopped` is set before it is read
    // to its end.
    using DigestReader = std::function<std::optional<std::string>(int dir, const std::string& name,
                                                                  const std::atomic<bool>& stopped)>;

    // `readDigest`: what reads the files (null: their bytes, in pieces);
    // files past `inlineDigestBytes` are read by the index's own thread.
    explicit ResourceIndex(std::string folder, DigestReader readDigest = nullptr,
                           off_t inlineDigestBytes = kInlineDigestBytes);
    // Stops (see stop()) and waits for the digests' thread.
    ~ResourceIndex();
    ResourceIndex(const ResourceIndex&) = delete;
    ResourceIndex& operator=(const ResourceIndex&) = delete;

    // The index of the folder as it is now ("{}" for a missing folder). A
    // listing that fails (memory running out) throws, here and to no other
    // call: the calls waiting for it go on with one of their own.
    std::shared_ptr<const std::string> json();
    // For a server that is stopping: from now on no file is read, so a
    // listing under way ends at once (its index leaves out the files it had
    // yet to read) and so does every later one, and so does a large file's
    // digest. A file of many gigabytes would otherwise hold the stop until it
    // was read to its end.
    void stop();

private:
    // What tells a file's change without reading it.
    struct Look {
        off_t size = 0;
        long long modified = 0; // ns
        long long changed = 0;  // ns
        ino_t inode = 0;
        dev_t device = 0;
        bool operator==(const Look& other) const {
            return size == other.size && modified == other.modified && changed == other.changed &&
                   inode == other.inode && device == other.device;
        }
    };
    struct Entry {
        Look look;
        std::string digest;
    };
    using Listing = std::vector<std::pair<std::string, Look>>;
    // A large file whose digest the index's thread works out.
    struct Job {
        int dir = -1; // the listing's folder, open for the job
        std::string name;
        Look look;
    };
    // The files of the open folder `dir` (none when it is not open).
    Listing list(int dir) const;
    // The folder listed and its index made (see update()), through one
    // open folder, closed on every path.
    std::shared_ptr<const std::string> listAndUpdate();
    // The index of the listed files of `dir`, reading those new or changed;
    // nothing when the listing is the one before and no large file's digest
    // came since. Called by one listing at a time.
    std::shared_ptr<const std::string> update(int dir, Listing listed);
    // The digest of a large file as its listing looked at it: known (nothing
    // when it could not be read whole), or nothing yet, the file then given
    // to the thread unless it has it already.
    std::optional<std::optional<std::string>> largeDigest(int dir, const std::string& name, const Look& look);
    void digestLargeFiles();

    const std::string m_folder;
    const DigestReader m_readDigest;
    const off_t m_inlineBytes;
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::condition_variable m_listed;
    bool m_listing = false;
    unsigned long long m_begun = 0;    // listings begun
    unsigned long long m_finished = 0; // the number of the last one finished
    std::shared_ptr<const std::string> m_json;
    // The listing's own, touched only while it runs.
    Listing m_lastListing;
    std::map<std::string, Entry> m_entries;
    // The large files' digests: those asked for, and those worked out (an
    // empty digest: the file did not read whole as it was looked at).
    std::mutex m_largeMutex;
    std::condition_variable m_largeAsked;
    std::deque<Job> m_jobs;
    std::map<std::string, Look> m_pending;
    std::map<std::string, Entry> m_worked;
    bool m_workedSinceListing = false;
    std::thread m_digester;
};
