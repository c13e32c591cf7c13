#include "net/http/CurlHttp.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unistd.h>

#include <curl/curl.h>

#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCMainThreadQueue.h"
#include "net/config/GameConfig.h"
#include "net/http/ReplyPacer.h"
#include "net/http/TransferPool.h"
#include "net/json/JSONBudget.h"
#include "net/json/JSONNode.h"
#include "net/json/ReplyNumber.h"

static_assert(std::is_same_v<curl_off_t, std::int64_t>, "progress callback takes 64-bit counts");

namespace {
// Static objects are built on the main thread before main() runs.
const std::thread::id g_mainThread = std::this_thread::get_id();

bool onMainThread() {
    return std::this_thread::get_id() == g_mainThread;
}

std::atomic<long> g_connectTimeoutMs{30000};
std::atomic<long> g_totalTimeoutMs{30000};
std::atomic<long> g_downloadStallSeconds{60};
std::atomic<int> g_liveCount{0};
// Transfers holding a place whose worker waits for the main thread to take
// their reply.
std::atomic<int> g_handedOver{0};
std::atomic<ReplyPacer*> g_replyPacer{nullptr};

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

JSONNode codeReply(int code) {
    JSONNode reply = JSONNode::object();
    reply.push_back("retCode", JSONNode(code));
    return reply;
}

constexpr size_t kDefaultReplyLimit = 4u * 1024u * 1024u;
// A parsed reply from this much text up is freed on a worker: tens of
// thousands of nodes would hold the main thread for several frames.
constexpr size_t kReleaseOnWorkerBytes = 256u * 1024u;

// Lets go of the main thread's handle of a reply on a transfer worker. What a
// receiver kept of it stays alive (the counts are shared between threads);
// only a tree nobody holds is freed there. Freed here when no worker is had.
void releaseOnWorker(JSONNode&& reply) {
    TransferPool::shared().submit(nullptr, [tree = std::move(reply)]() mutable { tree = JSONNode(); });
}
constexpr size_t kDefaultDownloadLimit = 32u * 1024u * 1024u;

size_t configuredLimit(const char* key, size_t fallback) {
    const long long value = GameConfig::shared().getNumber(key, static_cast<long long>(fallback));
    return value > 0 ? static_cast<size_t>(value) : fallback;
}

} // namespace

int CurlHttp::clientCodeOfTransportFailure(int curlCode) {
    if (curlCode == CURLE_COULDNT_RESOLVE_HOST)
        return -11;
    if (curlCode == CURLE_OPERATION_TIMEDOUT)
        return -10;
    return -12;
}

ZXTimesLocker CurlHttp::globalLocker(4);

// Progress reports are handed to the main thread; a report still queued when
// its request has gone must find out instead of touching a deleted request.
struct CurlHttp::ProgressLink {
    std::mutex mutex;
    CurlHttp* request = nullptr; // null once the request is gone
    std::atomic<bool> queued{false};
};

CurlHttp::CurlHttp() : CurlHttp("", false, "GET", "", HeaderMap(), nullptr) {}

CurlHttp::CurlHttp(const std::string& url_, bool wantProgress_, const std::string& method_,
                   const std::string& postData_, const HeaderMap& headers_, CurlHttpDelegate* delegate_)
    : url(url_), method(method_), postData(postData_), headers(headers_), wantProgress(wantProgress_),
      delegate(delegate_), m_progress(std::make_shared<ProgressLink>()) {
    m_progress->request = this;
    ++g_liveCount;
}

CurlHttp::~CurlHttp() {
    {
        std::lock_guard<std::mutex> lock(m_progress->mutex);
        m_progress->request = nullptr;
    }
    discardDownloadFile();
    --g_liveCount;
}

void CurlHttp::setTimeouts(long connectMs, long totalMs) {
    g_connectTimeoutMs = connectMs > 0 ? connectMs : 1;
    g_totalTimeoutMs = totalMs > 0 ? totalMs : 1;
}
long CurlHttp::getConnectTimeoutMs() {
    return g_connectTimeoutMs;
}
long CurlHttp::getTotalTimeoutMs() {
    return g_totalTimeoutMs;
}
void CurlHttp::setDownloadStallSeconds(long seconds) {
    g_downloadStallSeconds = seconds > 0 ? seconds : 1;
}
long CurlHttp::getDownloadStallSeconds() {
    return g_downloadStallSeconds;
}
size_t CurlHttp::configuredReplyLimit() {
    return configuredLimit(GameConfig::kReplyLimitBytes, kDefaultReplyLimit);
}
size_t CurlHttp::configuredDownloadLimit() {
    return configuredLimit(GameConfig::kDownloadLimitBytes, kDefaultDownloadLimit);
}

int CurlHttp::getLiveCount() {
    return g_liveCount;
}

bool CurlHttp::placesAwaitMainThread() {
    const int handedOver = g_handedOver.load();
    return handedOver > 0 && handedOver >= globalLocker.getMax();
}

void CurlHttp::setReplyPacer(ReplyPacer* pacer) {
    g_replyPacer = pacer;
}

void CurlHttp::forgetPacing() {
    const std::uint64_t ticket = m_paceTicket.exchange(0);
    if (ReplyPacer* pacer = g_replyPacer.load(); pacer && ticket != 0)
        pacer->forget(ticket);
}

int CurlHttp::finalStatus(const std::string& headerText) {
    int status = 0;
    size_t pos = 0;
    while (pos < headerText.size()) {
        size_t eol = headerText.find('\n', pos);
        if (eol == std::string::npos)
            eol = headerText.size();
        std::string_view line(headerText.data() + pos, eol - pos);
        pos = eol + 1;
        if (line.substr(0, 5) != "HTTP/")
            continue;
        size_t i = 5;
        // The version: digits with an optional ".digits".
        size_t versionStart = i;
        while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.'))
            ++i;
        if (i == versionStart || i >= line.size() || line[i] != ' ')
            continue;
        ++i;
        if (i + 3 > line.size())
            continue;
        int code = 0;
        bool digits = true;
        for (size_t k = i; k < i + 3; ++k) {
            if (!std::isdigit(static_cast<unsigned char>(line[k])))
                digits = false;
            code = code * 10 + (line[k] - '0');
        }
        if (i + 3 < line.size() && line[i + 3] != ' ' && line[i + 3] != '\r')
            digits = false;
        if (digits)
            status = code;
    }
    return status;
}

std::string CurlHttp::request() {
    initCurlOnce();
    prepare();
    m_bodyLimit = maxBodyBytes > 0
                      ? maxBodyBytes
                      : (downloadPath.empty() ? configuredReplyLimit() : configuredDownloadLimit());
    if (!delegate.load()) {
        urlRequestThreadHandler();
        std::string body = responseBody;
        threadClean(this);
        return body;
    }
    if (ReplyPacer* pacer = g_replyPacer.load(); pacer && onMainThread())
        m_paceTicket = pacer->admit();
    if (!startWorker()) {
        forgetPacing();
        // No worker could be made: the owner still hears of the failure, on the
        // main thread like every reply, and the request ends as usual.
        CCLOGERROR("CurlHttp: no worker thread for %s", act.c_str());
        curlCode = CURLE_FAILED_INIT;
        m_replyKind = ReplyKind::DelegateCode;
        m_replyCode = -12;
        CCMainThreadQueue::sharedQueue()->post(
            [this] {
                toMainThread();
                threadClean(this);
            },
            [this] { endDropped(); });
    }
    return "";
}

void CurlHttp::refuseToSend(const std::string& reason) {
    m_refusal = reason;
}

std::string CurlHttp::reqestRawData(const std::string& url, bool wantProgress, const std::string& method,
                                    const std::string& data, CurlHttpDelegate* delegate, int tag,
                                    const HeaderMap& headers) {
    (void)tag; // the request's tag stays 0
    CurlHttp* request = new CurlHttp(url, wantProgress, method, data, headers, delegate);
    return request->request();
}

bool CurlHttp::cancel() {
    const bool unfinished = !finished.load();
    cancelled = true;
    if (unfinished) {
        delegate = nullptr;
        // Nobody hears of its reply now: a paced clock need not wait for it.
        if (onMainThread())
            forgetPacing();
        // A request no worker has taken yet leaves the queue now and ends on the
        // main thread: the caller may hold the registry's lock, which the end
        // takes.
        if (TransferPool::shared().withdraw(this)) {
            CCMainThreadQueue::sharedQueue()->post(
                [this] {
                    endCancelled();
                    threadClean(this);
                },
                [this] { endDropped(); });
        } else {
            // A request queued at the gate leaves the queue now.
            globalLocker.wake(&cancelled);
        }
    }
    return unfinished;
}

std::optional<JSONNode> CurlHttp::parseReply(const std::string& text) {
    m_replyFault.clear();
    std::optional<JSONNode> parsed = JSONNode::parse(text, &m_replyFault, kReplyJSONBudget);
    if (parsed && parsed->isObject())
        return parsed;
    if (parsed)
        m_replyFault = "no JSON object";
    return std::nullopt;
}

bool CurlHttp::startWorker() {
    // Workers run at the normal priority: a transfer waits on the network, and
    // real-time workers would only starve drawing and each other.
    return TransferPool::shared().submit(this, [this] { runOnWorker(this); });
}

void CurlHttp::runOnWorker(CurlHttp* request) {
    request->thread = pthread_self();
    request->urlRequestThreadHandler();
    threadClean(request);
}

void CurlHttp::threadClean(void* self) {
    CurlHttp* request = static_cast<CurlHttp*>(self);
    request->forgetPacing();
    if (CurlSharedDelegate* registry = request->registry.load())
        registry->onRequestEnd(request);
    request->release();
}

void CurlHttp::urlRequestThreadHandler() {
    if (!m_refusal.empty()) {
        CCLOGERROR("CurlHttp: %s not sent: %s", act.empty() ? url.c_str() : act.c_str(), m_refusal.c_str());
        curlCode = CURLE_FAILED_INIT;
        m_replyKind = ReplyKind::DelegateCode;
        m_replyCode = -12;
        handOver();
        return;
    }
    // A synchronous request on the main thread takes no gate place: the
    // transfers holding the places give them back on the main thread, which
    // would be stuck here waiting for them.
    if (!onMainThread()) {
        if (!globalLocker.wait(&cancelled)) {
            endCancelled();
            return;
        }
        m_holdsPlace = true;
    }
    if (cancelled) {
        endCancelled();
        return;
    }
    performTransfer();
    if (cancelled) {
        endCancelled();
        return;
    }
    buildReply();
    if (cancelled) {
        endCancelled();
        return;
    }
    handOver();
}

void CurlHttp::endCancelled() {
    discardDownloadFile();
    markFinished();
}

void CurlHttp::markFinished() {
    finished = true;
    if (m_holdsPlace) {
        m_holdsPlace = false;
        globalLocker.leave();
    }
}

void CurlHttp::endDropped() {
    delegate = nullptr;
    cancelled = true;
    endCancelled();
    threadClean(this);
}

void CurlHttp::handOver() {
    if (onMainThread()) {
        toMainThread();
        return;
    }
    struct Waiting {
        std::mutex mutex;
        std::condition_variable handled;
        bool done = false;
        bool dropped = false;
    };
    auto waiting = std::make_shared<Waiting>();
    // Read before the main thread can take the reply and give the place back.
    const bool holdsPlace = m_holdsPlace;
    if (holdsPlace)
        ++g_handedOver;
    // The count drops as the main thread takes the reply (and gives the place
    // back), not when this worker wakes later.
    auto finish = [waiting, holdsPlace](bool dropped) {
        if (holdsPlace)
            --g_handedOver;
        std::lock_guard<std::mutex> lock(waiting->mutex);
        waiting->done = true;
        waiting->dropped = dropped;
        waiting->handled.notify_one();
    };
    postPacedReply(
        [this, finish] {
            toMainThread();
            finish(false);
        },
        [finish] { finish(true); });
    ReplyPacer* pacer = g_replyPacer.load();
    if (const std::uint64_t ticket = m_paceTicket.load(); pacer && ticket != 0)
        pacer->arrived(ticket);
    std::unique_lock<std::mutex> lock(waiting->mutex);
    waiting->handled.wait(lock, [&] { return waiting->done; });
    if (!waiting->dropped)
        return;
    // The world was reset before the reply could be handled: whoever waited
    // for it is gone, so nobody hears of it, and the gate place is given back.
    delegate = nullptr;
    cancelled = true;
    endCancelled();
}

void CurlHttp::postPacedReply(std::function<void()> work, std::function<void()> dropped) {
    CCMainThreadQueue::sharedQueue()->post(
        [this, work, dropped] {
            // Early for a paced clock: handed on at a later frame.
            ReplyPacer* pacer = g_replyPacer.load();
            const std::uint64_t ticket = m_paceTicket.load();
            if (pacer && ticket != 0 && !pacer->isDue(ticket)) {
                postPacedReply(work, dropped);
                return;
            }
            work();
        },
        dropped);
}

void CurlHttp::performTransfer() {
    if (!downloadPath.empty())
        openDownloadFile();

    CURL* handle = curl_easy_init();
    if (!handle) {
        CCLOGERROR("CurlHttp: no transfer handle for %s", act.c_str());
        curlCode = CURLE_FAILED_INIT;
        discardDownloadFile();
        return;
    }
    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : headers)
        headerList = curl_slist_append(headerList, (name + ":" + value).c_str());

    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    if (headerList)
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     connectTimeoutMs > 0 ? connectTimeoutMs : g_connectTimeoutMs.load());
    if (!downloadPath.empty() && totalTimeoutMs <= 0) {
        // A download that moves goes on however long it takes; one that
        // stalls past the limit is given up as a time-out.
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kDownloadLeastRate);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, g_downloadStallSeconds.load());
    } else {
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                         totalTimeoutMs > 0 ? totalTimeoutMs : g_totalTimeoutMs.load());
    }
    // Worker threads must not let libcurl use signals for its time-outs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The game talks to its servers directly, whatever proxy the desktop names.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
    // A body announced larger than the limit is refused before it is read.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_bodyLimit));
    for (char& c : method)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // Always give the body, even an empty one: without it libcurl would read
        // the body from standard input.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(postData.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, postData.c_str());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlHttp::write_callback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CurlHttp::writeHeaderCallback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    // The progress callback always runs: it is where a cancel stops the transfer.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CurlHttp::progress_callback);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);

    curlCode = curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    curl_slist_free_all(headerList);
    if (curlCode == CURLE_FILESIZE_EXCEEDED || m_bodyCut) {
        CCLOGERROR("CurlHttp: the reply to %s is larger than %zu bytes; cut off",
                   act.empty() ? url.c_str() : act.c_str(), m_bodyLimit);
        std::string().swap(responseBody); // what came is no reply
    }

    if (file)
        m_downloadInPlace = finishDownloadFile();
}

size_t CurlHttp::write_callback(char* data, size_t size, size_t count, void* self) {
    CurlHttp* request = static_cast<CurlHttp*>(self);
    const size_t bytes = size * count;
    if (request->cancelled)
        return 0; // stops the transfer
    if (!request->acceptBodyBytes(bytes))
        return 0; // past the limit: stops the transfer
    request->bodyBytesReceived(data, bytes);
    if (request->file)
        return std::fwrite(data, 1, bytes, request->file);
    request->responseBody.append(data, bytes);
    return bytes;
}

bool CurlHttp::acceptBodyBytes(size_t bytes) {
    // A body sent without a length (or with a false one) is stopped here.
    if (bytes > m_bodyLimit - std::min(m_bodyBytes, m_bodyLimit)) {
        m_bodyCut = true;
        return false;
    }
    m_bodyBytes += bytes;
    return true;
}

size_t CurlHttp::writeHeaderCallback(char* data, size_t size, size_t count, void* self) {
    CurlHttp* request = static_cast<CurlHttp*>(self);
    request->responseHeader.append(data, size * count);
    return size * count;
}

int CurlHttp::progress_callback(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t,
                                std::int64_t) {
    CurlHttp* request = static_cast<CurlHttp*>(self);
    if (request->cancelled)
        return 1; // aborts the transfer
    if (!request->wantProgress || !request->delegate.load())
        return 0;
    const double now = static_cast<double>(dlNow);
    if (now == request->dlNow.load())
        return 0;
    request->dlTotal = static_cast<double>(dlTotal);
    request->dlNow = now;
    // One report at a time waits for the main thread; it reads the latest totals.
    std::shared_ptr<ProgressLink> link = request->m_progress;
    if (link->queued.exchange(true))
        return 0;
    CCMainThreadQueue::sharedQueue()->post([link] {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->queued = false;
        CurlHttp* r = link->request;
        if (!r || r->cancelled)
            return;
        if (CurlHttpDelegate* owner = r->delegate.load())
            owner->onProgress(r->tag, r);
    });
    return 0;
}

bool CurlHttp::openDownloadFile() {
    std::string pattern = downloadPath + kDownloadFileSuffix;
    int fd = mkstemp(pattern.data());
    if (fd >= 0) {
        file = fdopen(fd, "wb");
        if (!file)
            ::close(fd);
    }
    if (!file) {
        if (fd >= 0)
            ::unlink(pattern.c_str());
        CCLOGERROR("CurlHttp: cannot write a download beside %s; keeping the body in memory",
                   ccLogText(downloadPath).c_str());
        m_downloadToMemory = true;
        return false;
    }
    m_tempPath = pattern;
    return true;
}

bool CurlHttp::finishDownloadFile() {
    const bool flushed = std::fclose(file) == 0;
    file = nullptr;
    const bool complete = curlCode == CURLE_OK && finalStatus(responseHeader) == 200;
    if (complete && flushed && std::rename(m_tempPath.c_str(), downloadPath.c_str()) == 0) {
        m_tempPath.clear();
        return true;
    }
    if (complete)
        CCLOGERROR("CurlHttp: cannot put the download in place at %s", ccLogText(downloadPath).c_str());
    discardDownloadFile();
    return false;
}

void CurlHttp::discardDownloadFile() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

void CurlHttp::buildReply() {
    if (curlCode != CURLE_OK) {
        m_replyKind = ReplyKind::DelegateCode;
        m_replyCode = clientCodeOfTransportFailure(curlCode);
        return;
    }
    const int status = finalStatus(responseHeader);
    if (!downloadPath.empty() && status == 200) {
        // The file is in place, or its bytes stayed in responseBody because no
        // file could be written there; a file that could not be moved into
        // place is a failure, not a download.
        if (m_downloadInPlace || m_downloadToMemory) {
            m_replyKind = ReplyKind::File;
        } else {
            m_replyKind = ReplyKind::DelegateCode;
            m_replyCode = -12;
        }
        return;
    }
    m_replyKind = ReplyKind::ServerCode;
    if (status != 200) {
        m_replyCode = -7;
    } else if (responseBody.empty()) {
        m_replyCode = -8;
    } else {
        const std::string text = decodeBody(responseBody);
        m_replyTextBytes = text.size();
        if (!text.empty())
            m_reply = parseReply(text);
        if (m_reply) {
            m_replyKind = ReplyKind::Document;
        } else {
            if (!text.empty())
                CCLOGERROR("CurlHttp: the reply to %s is not what it should be%s", act.c_str(),
                           m_replyFault.empty() ? "" : (" (" + m_replyFault + ")").c_str());
            m_replyCode = -9;
        }
    }
    // Only the parsed document goes on; the raw bytes are not needed any more
    // (a synchronous request still returns them).
    if (delegate.load())
        std::string().swap(responseBody);
}

void CurlHttp::toMainThread() {
    if (cancelled) {
        discardDownloadFile();
    } else if (m_replyKind == ReplyKind::DelegateCode) {
        replyToDelegateOnly(m_replyCode);
    } else if (m_replyKind == ReplyKind::File) {
        dealWithFile();
    } else {
        dealWithData();
    }
    markFinished();
}

void CurlHttp::dealWithFile() {
    if (CurlHttpDelegate* owner = delegate.load())
        owner->onFileDownloaded(tag, downloadPath);
}

void CurlHttp::dealWithData() {
    // The document leaves the request here, on the main thread: the worker
    // never touches its handles again.
    JSONNode reply = m_replyKind == ReplyKind::Document && m_reply ? *m_reply : codeReply(m_replyCode);
    m_reply.reset();
    tellReceivers(reply);
    if (m_replyTextBytes >= kReleaseOnWorkerBytes)
        releaseOnWorker(std::move(reply));
}

void CurlHttp::tellReceivers(JSONNode& reply) {
    if (cancelled)
        return;
    if (CurlSharedDelegate* r = registry.load())
        toData(r, tag, reply);
    if (cancelled)
        return;
    if (CurlHttpDelegate* owner = delegate.load())
        toData(owner, tag, reply);
}

void CurlHttp::replyToDelegateOnly(int retCode) {
    JSONNode reply = codeReply(retCode);
    if (CurlHttpDelegate* owner = delegate.load())
        toData(owner, tag, reply);
}

void CurlHttp::toData(CurlSharedDelegate* receiver, int tag_, JSONNode& root) {
    if (!receiver)
        return;
    statError(registry.load(), root);
    receiver->onReply(tag_, root);
}

void CurlHttp::statError(CurlSharedDelegate* registry_, JSONNode& root) {
    if (!registry_ || !root.has("retCode"))
        return;
    JSONNode code = root.find("retCode");
    if (replyInt(code, "reply retCode", 0, INT_MIN, INT_MAX) != 0)
        registry_->onError(act, code.asString());
}
