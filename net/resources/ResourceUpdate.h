#pragma once
// Resource update and resource paths. Art and data files can be replaced after
// release: the game server publishes a resource folder ("/dlcVyn/res/" on the
// game server's host) with an index, "meta.json", of file names and their MD5
// digests (32 lower-case hex digits). The start screen compares the index with
// the copies already downloaded and fetches every file whose digest differs
// into the download folder; every lookup of a resource name then takes the
// downloaded copy when there is one, else the bundle's.
//
// Safety: the index comes from outside. A name that is empty, absolute, or
// holds "..", a path separator or a zero byte is refused (logged), so nothing
// is ever written outside the download folder. A downloaded file is kept only
// when its digest matches the index; otherwise it is thrown away (logged) and
// the bundle's copy stays in use.
//
// Main thread, except the downloads, which run as delegated requests and are
// handed back to the main thread.
#include <cstddef>
#include <string>

#include "net/http/CurlHttp.h"

// One resource download: a GET of the file into the download folder, registered
// with the session registry. Made by checkResourceUpdates; owns itself like
// every request. It receives its own transfer's outcome to check the file's
// digest before the file takes the resource's place, then tells the update's
// delegate.
class UpgradeSourceCom : public CurlHttp, private CurlHttpDelegate {
public:
    // name: the resource's file name; digest: its MD5 from the index.
    UpgradeSourceCom(const std::string& name, const std::string& digest, CurlHttpDelegate* updateDelegate);

private:
    void onReply(int tag, JSONNode& root) override;
    void onFileDownloaded(int tag, const std::string& path) override;

    std::string m_name;
    std::string m_digest;
    CurlHttpDelegate* m_updateDelegate;
};

// Fetches the index synchronously and starts a download for every listed file
// whose downloaded copy's digest differs. Returns the number of downloads
// started (total); 0 when the server cannot be reached or the index is no JSON
// object. The delegate is told onFileDownloaded (tag 0, the resource's download
// path) once per finished download, kept or refused (a refused file is not at
// that path); a download that fails at the transport level reaches it through
// onReply with a client code instead.
int checkResourceUpdates(CurlHttpDelegate* delegate);

// The update's counters: downloads started by the current update and downloads
// finished (counted by the start screen). Any thread.
int getResourceUpdateTotal();
int getResourceUpdateDone();
// Counts one more finished download; returns the new done.
int addResourceUpdateDone();

// The resource folder on the game server, "http://<host>/dlcVyn/res/".
std::string getResourceServerUrl();
// Whether a name from the index may become a file in the download folder.
bool isSafeResourceName(const std::string& name);

// The full path of a resource: the download folder's copy when that file
// exists, else the bundle's path (not checked).
std::string getResourcePath(const std::string& name);
// The download folder + name, whether or not the file exists.
std::string getDownloadPath(const std::string& name);
// The download folder: "Resource/" in the game's caches folder, created when
// first asked for.
std::string getResourceCacheDir();
// The bundle folder (the resources beside the executable), with a "/".
std::string getBundleDir();
// The executable's path: the environment variable "exec" when the process entry
// set it, else the running program's own path.
std::string getExecutablePath();

// The MD5 digest of a file's bytes as 32 lower-case hex digits; "" when the
// file does not exist, cannot be read or is empty.
std::string getFileMD5(const std::string& path);
// The MD5 digest (RFC 1321) of a byte buffer.
void MY_md5(unsigned char out[16], const void* data, size_t length);
