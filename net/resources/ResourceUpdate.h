#pragma once
// Resource update and resource paths. Art and data files can be replaced after
// release: the game server publishes a resource folder ("/dlcVyn/res/" on the
// game server's host) with an index, "meta.json", of file names and their MD5
// digests (32 lower-case hex digits). The start screen compares the index with
// the copies already downloaded and fetches every file whose digest differs
// into the download folder; every lookup of a resource name then takes the
// downloaded copy when there is one, else the bundle's.
//
// Safety: the index comes from outside. It is used only when it arrived whole
// with status 200 within its own short time-out (GameConfig
// "resource_index_timeout_ms", default 10 s) and within the reply size limit.
// A name that is empty, absolute, or holds "..", a path separator or a zero
// byte is refused (logged), so nothing is ever written outside the download
// folder. A downloaded file is kept only when its digest, computed while it
// streams in, matches the index; otherwise it is thrown away (logged) and the
// bundle's copy stays in use.
//
// Threads: the update is started and reports on the main thread. The index is
// fetched, parsed and compared with the local copies on a transfer worker, so
// the main loop keeps running (the start screen shows its progress meanwhile);
// the downloads wait in a list and start kResourceDownloadsAtOnce at a time,
// each as one ends, so
// a long index never fills the transfer pool (and the game's own requests
// always find a worker); each is handed back to the main thread.
//
// An index listing more than kMaxResourceIndexEntries files (the game has
// under 1,500) is refused with one error line: nothing is fetched and the
// files on disk are used. An index names each file once: a name listed again
// is skipped, its first listing counting, with one error line for the index;
// so are the names that can be no file there (isSafeResourceName), with one
// line for them all.
//
// Files: the update works in three folders of the caches (download,
// set-aside, incoming; engine/support/CCCacheFolder.h), each used only as a
// real folder; its files are opened as CCRegularFile opens the game's files
// (no link followed, no FIFO or device waited on or read) and moved between
// the folders through their descriptors; each update checks all three
// alike first. Whatever is no file at a download's name in any of them (a
// folder, a link) is set aside before a file takes that name
// (CCDownloadedResources::clearName), so it never blocks one. A copy on disk
// larger than a download may be is stale without being read, and the check
// reads at most kMaxResourceCheckBytes of copies in all, so it never holds
// the start screen for long. What an earlier run left in the incoming folder
// is removed at the process's first update.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/com/RequestClasses.h"

// The owner of an update (the start screen). Every call comes on the main
// thread: first onResourceIndexChecked once, then, per download started,
// onFileDownloaded (tag 0, the resource's download path) when it finished, kept
// or refused (a refused file is not at that path), or onReply with a client
// code when it failed at the transport level.
class ResourceUpdateDelegate : public CurlHttpDelegate {
public:
    // The index has been handled: `total` downloads were started; 0 when all
    // copies are current or the index could not be had (no network, a bad
    // status, a time-out, no JSON object).
    virtual void onResourceIndexChecked(int total) = 0;
};

// One resource download: a GET of the file into a folder beside the download
// folder, registered with the session registry, moved into the download folder
// only when its digest matches. Made by the update; owns itself like every
// request.
class ResourceDownloadCom : public UpgradeSourceCom, private CurlHttpDelegate {
public:
    // name: the resource's file name; digest: its MD5 from the index;
    // update: the update it belongs to (see checkResourceUpdates).
    ResourceDownloadCom(const std::string& name, const std::string& digest, unsigned update);

private:
    // Finds (or makes) the incoming folder; refuses to send without one.
    void prepare() override;
    void bodyBytesReceived(const char* data, size_t size) override;
    void onReply(int tag, JSONNode& root) override;
    void onFileDownloaded(int tag, const std::string& path) override;

    std::string m_name;
    std::string m_digest;
    unsigned m_update;
    struct Md5;
    std::shared_ptr<Md5> m_md5; // the digest of the bytes so far
};

// Starts an update and returns at once: total and done are reset to 0, the
// index is fetched, and the delegate is told as above. Starting another update
// (or cancelResourceUpdates) forgets the delegate of the one before: its
// downloads still finish, quietly.
void checkResourceUpdates(ResourceUpdateDelegate* delegate);
// Forgets the delegate of the running update (an owner that goes away must
// call this first).
void cancelResourceUpdates();

// The most files an index may list.
constexpr size_t kMaxResourceIndexEntries = 20000;
// Downloads running at once: fewer than the transfer workers, so a request of
// the game always finds one free.
constexpr int kResourceDownloadsAtOnce = 2;
// The most bytes of the copies on disk an update's check reads (about three
// times the game's whole art); every copy past them is stale unread.
constexpr uint64_t kMaxResourceCheckBytes = 256ull * 1024 * 1024;

// One file of the index to fetch.
struct ResourceIndexEntry {
    std::string name;
    std::string digest;
};
// Reads an index text: the entries with a safe name whose copy in cacheDir
// (the download folder, with its "/") differs from the listed digest, in the
// index's order; nothing when the text is no JSON object, and an empty list
// when it lists more than kMaxResourceIndexEntries files (both logged). Unsafe
// names are skipped, and so is a name listed again (one line for the index
// for each kind). A copy is read only as a regular file in
// cacheDir (itself opened without following a link) and only when it holds
// at most `downloadLimit` and fits in what is left of kMaxResourceCheckBytes;
// any other copy is stale. Any thread: it only reads files.
std::optional<std::vector<ResourceIndexEntry>>
readResourceIndex(std::string_view text, const std::string& cacheDir, uint64_t downloadLimit);
// The same with the configured download limit
// (CurlHttp::configuredDownloadLimit), read on the calling thread.
std::optional<std::vector<ResourceIndexEntry>> readResourceIndex(std::string_view text,
                                                                 const std::string& cacheDir);

// The update's counters: downloads started by the current update and downloads
// finished (counted by the start screen). Any thread.
int getResourceUpdateTotal();
int getResourceUpdateDone();
// Counts one more finished download; returns the new done.
int addResourceUpdateDone();

// The resource folder on the game server, "http://<host>/dlcVyn/res/".
std::string getResourceServerUrl();
// Whether a name from the index may become a file in the download folder: a
// plain name short enough for its file on the way to fit a folder (NAME_MAX
// bytes with CurlHttp::kDownloadFileSuffix: 243), no "..", "/", "\\" or NUL
// in it.
bool isSafeResourceName(const std::string& name);

// The full path of a resource: the download folder's copy when it is a regular
// file, else the bundle's path (not checked). A link or a FIFO at the name is
// set aside (engine/support/CCDownloadedResources.h, one error line), never
// given out; a downloaded copy that fails to load is set aside by its loader,
// so the lookup and the next update find it missing.
std::string getResourcePath(const std::string& name);
// The download folder + name, whether or not the file exists.
std::string getDownloadPath(const std::string& name);
// The download folder: "Resource/" in the game's caches folder, created when
// first asked for (anything at its name that is no folder, a link included,
// moved out of the way first).
std::string getResourceCacheDir();
// The bundle folder (the resources beside the executable), with a "/".
std::string getBundleDir();
// The executable's path: the environment variable "exec" when the process entry
// set it, else the running program's own path.
std::string getExecutablePath();

// The MD5 digest of a file's bytes as 32 lower-case hex digits; "" when the
// file does not exist, is no regular file (a link is not followed, a FIFO or
// a device never opened for reading), cannot be read, is empty or holds more
// than maxBytes. Reads the file in fixed-size pieces, never whole. Any thread.
std::string getFileMD5(const std::string& path, uint64_t maxBytes = UINT64_MAX);
// The MD5 digest (RFC 1321) of a byte buffer.
void MY_md5(unsigned char out[16], const void* data, size_t length);
