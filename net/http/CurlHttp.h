#pragma once
// CurlHttp: one HTTP request of the game client over libcurl.
//
// Ownership: a request owns itself. Its sender creates it with new, sets it up
// and starts it (normally through TelCom::send) and never touches it again; the
// request deletes itself when it has ended. An owner (delegate) that can go
// away while a reply may still come must call cancel() first; the request keeps
// only a plain pointer to its delegate.
//
// With a delegate the transfer runs on one of the transfer pool's workers
// (TransferPool, as many as the gate has places, at normal priority) and
// request() returns at once. The worker also decodes and parses the reply; only
// the parsed document is handed to the main thread through CCMainThreadQueue,
// where the registry and then the delegate are told. A large document is let
// go of on a worker afterwards, so what no receiver kept is freed there. Without a delegate the
// whole request runs on the calling thread and request() returns the raw reply
// body.
//
// Replies are JSON objects with an integer "retCode". Transport failures and bad
// replies become the client codes:
//   -7  final HTTP status other than 200        registry, then delegate
//   -8  status 200 with an empty body             registry, then delegate
//   -9  body that does not decode to a JSON object registry, then delegate
//   -10 time-out                                  delegate only
//   -11 host name not resolved                    delegate only
//   -12 any other transport failure               delegate only
//       (a body past its size limit is one, logged as such; so is a request
//        that prepare() refused to send)
// The status judged is the last status line of any HTTP version: a complete
// "HTTP/1.0 200" reply is a success, and an interim 100 followed by an error
// status is that error, not a success.
//
// At most CurlHttp::globalLocker.getMax() (4) transfers run at once; a transfer
// takes its place on the worker before it starts and gives it back on the main
// thread once its reply has been handled (or at once when it was cancelled).
// A reply still waiting for the main thread when the world resets (which
// discards the main-thread queue) reaches nobody: its transfer ends as
// cancelled and gives its place back.
//
// Time-outs: 30 s to connect and 30 s for the whole transfer, unless changed
// (setTimeouts, or the request's own); a download has no total time-out but
// is given up when it stalls (setDownloadStallSeconds).
//
// Size limits: a reply body held in memory may be at most GameConfig
// "reply_limit_bytes" (default 4 MiB), a download into a file at most
// "download_limit_bytes" (default 32 MiB), unless the request sets its own
// maxBodyBytes. A body past its limit (announced or streamed) is cut off at
// once as a transport failure, -12.
//
// What a request takes from the configuration (and so from the environment)
// it reads when it is started, on the sending thread: its limit here, its
// codec key and the like in prepare(). Its worker reads neither, so the
// environment only ever changes under the thread that reads it.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <pthread.h>

#include "engine/support/CCObject.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/http/ZXLocker.h"
#include "net/json/JSONNode.h"

class ReplyPacer;

class CurlHttp : public CCObject {
public:
    using HeaderMap = std::map<std::string, std::string>;

    // An empty GET request without a delegate.
    CurlHttp();
    CurlHttp(const std::string& url, bool wantProgress, const std::string& method,
             const std::string& postData, const HeaderMap& headers, CurlHttpDelegate* delegate);
    ~CurlHttp() override;

    // Hooks for subclasses. prepare() runs first in request(), on the caller's
    // thread (sets url or postData, and reads whatever of the configuration
    // the worker's hooks need). decodeBody turns the raw reply body into
    // JSON text; encodeBody turns a request text into the body. Defaults: none
    // and unchanged.
    virtual void prepare() {}
    virtual std::string decodeBody(const std::string& body) { return body; }
    virtual std::string encodeBody(const std::string& text) { return text; }
    // Turns the decoded text into the reply document; nothing makes the reply
    // -9. Default: the text must be a JSON object within the budget of a reply
    // (kReplyJSONBudget, net/json/JSONBudget.h), which the parse counts as it
    // goes, so a reply past it is dropped having cost no more; the -9's log
    // line says why. Runs on the worker (on the caller's thread for a
    // synchronous request), like decodeBody: both must touch nothing but the
    // request and thread-safe services.
    virtual std::optional<JSONNode> parseReply(const std::string& text);

    // Starts the request. With a delegate: returns "" at once. Without: runs it
    // all and returns the raw, undecoded reply body (whatever the status); the
    // request is already deleted then. Start a request once.
    std::string request();

    // A request made of these values (tag 0) and started at once.
    static std::string reqestRawData(const std::string& url, bool wantProgress, const std::string& method,
                                     const std::string& data, CurlHttpDelegate* delegate, int tag,
                                     const HeaderMap& headers);

    // Marks the request cancelled. When its reply has not been handled yet it
    // also forgets the delegate and aborts the transfer (cooperatively: the
    // transfer notices within about a second; a request still queued for a
    // worker or at the gate leaves the queue at once, and one that never
    // reached a worker ends on the main thread) and gives its gate place back. Returns
    // whether the request was still unfinished. After a cancel no reply, error,
    // file or progress notice reaches anybody; the registry is still told that
    // the request ended so that it leaves the registry's list.
    bool cancel();

    // The gate of concurrent transfers (max 4).
    static ZXTimesLocker globalLocker;

    // Transfer time-outs in milliseconds (connect, and the whole transfer); 30 s
    // each unless changed. Any thread; used by transfers that start afterwards.
    static void setTimeouts(long connectMs, long totalMs);
    static long getConnectTimeoutMs();
    static long getTotalTimeoutMs();
    // A download (a request with a downloadPath and no total time-out of its
    // own) has no total time-out: a large file on a slow link takes as long
    // as it takes, and one whose network drops for a while goes on. It is
    // given up (-10) once fewer than kDownloadLeastRate bytes a second have
    // come for this many seconds (60 unless changed). Any thread, as above.
    static void setDownloadStallSeconds(long seconds);
    static long getDownloadStallSeconds();
    static constexpr long kDownloadLeastRate = 1024;

    // Body size limits of the game's configuration (see above).
    static size_t configuredReplyLimit();
    static size_t configuredDownloadLimit();

    // Requests alive in the process (made and not yet deleted). Lets a test or
    // the shutdown wait for the workers to end.
    static int getLiveCount();
    // Whether every transfer place is held by a transfer whose reply waits
    // for the main thread: no other transfer can start or end until the main
    // thread takes a reply. Any thread.
    static bool placesAwaitMainThread();
    // A fast run's pacing of replies (see ReplyPacer); null: replies are
    // handled as soon as they come. Not owned; main thread.
    static void setReplyPacer(ReplyPacer* pacer);

    // The final HTTP status of a header text holding every status line that
    // arrived (interim 1xx lines included): the code of the last "HTTP/x[.y] NNN"
    // line, 0 when there is none.
    static int finalStatus(const std::string& headerText);
    // The client code of a failed transfer's libcurl result (CURLcode, not 0):
    // -10 time-out, -11 host name not resolved, -12 anything else (a refused
    // connection included).
    static int clientCodeOfTransportFailure(int curlCode);

    // Request data. Set by the sender before the request starts.
    std::string url;
    std::string method;   // "GET" or "POST" (any case)
    std::string postData; // the body of a POST
    HeaderMap headers;    // each sent as "Name:value"
    // When not empty, a successful reply body is stored in this file: it is
    // written into a temporary file beside it (its name with
    // kDownloadFileSuffix) and moved into place only after a complete transfer
    // with status 200, so a failure keeps the earlier copy.
    std::string downloadPath;
    static constexpr char kDownloadFileSuffix[] = ".part-XXXXXX";
    std::string act; // the game-server act served; named in error reports
    bool wantProgress = false;
    // 0: the configured limit of the request's kind (see above).
    size_t maxBodyBytes = 0;
    // Time-outs of this request in milliseconds; 0: the process-wide ones.
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;
    std::atomic<CurlHttpDelegate*> delegate{nullptr};
    std::atomic<CurlSharedDelegate*> registry{nullptr};
    int tag = 0;

    // Outcome, written by the transfer and read after the hand-over.
    std::string responseHeader; // every header line received, status lines included
    std::string responseBody;   // the body when it was not stored in a file
    FILE* file = nullptr;       // the temporary download file while it is written
    int curlCode = 0;
    std::atomic<double> dlTotal{0.0};
    std::atomic<double> dlNow{0.0};

    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    pthread_t thread{}; // the worker running the transfer, once one does

    // Whether the reply handed over is the server's own document (a complete
    // status 200 reply that decoded and parsed), not a client code. Valid in
    // the receivers' calls.
    bool replyIsServerDocument() const { return m_replyKind == ReplyKind::Document; }

protected:
    // Worker: each piece of the body as it arrives (after the size limit has
    // let it through), whether it goes to the file or to responseBody. Lets a
    // download compute its digest while it streams.
    virtual void bodyBytesReceived(const char* data, size_t size) {}

    // Called from prepare(): the request is not sent; it ends with -12 for its
    // delegate and the reason logged (never a secret).
    void refuseToSend(const std::string& reason);

    // The transfer (worker thread, or the caller's for a synchronous request).
    void urlRequestThreadHandler();
    // Main thread: turns the outcome into a reply and tells the receivers.
    void toMainThread();
    void dealWithFile();
    void dealWithData();
    void tellReceivers(JSONNode& reply);
    void toData(CurlSharedDelegate* receiver, int tag, JSONNode& root);
    void statError(CurlSharedDelegate* registry, JSONNode& root);

private:
    struct ProgressLink;
    enum class ReplyKind { None, DelegateCode, File, Document, ServerCode };

    static void runOnWorker(CurlHttp* request);
    static void threadClean(void* self);
    static size_t write_callback(char* data, size_t size, size_t count, void* self);
    static size_t writeHeaderCallback(char* data, size_t size, size_t count, void* self);
    static int progress_callback(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulTotal,
                                 std::int64_t ulNow);

    bool startWorker();
    void performTransfer();
    // Worker: turns the transfer's outcome into the reply handed over.
    void buildReply();
    bool acceptBodyBytes(size_t bytes);
    void handOver();
    // Posts the reply's hand-over to the main thread, where a paced clock
    // holds it until it is due.
    void postPacedReply(std::function<void()> work, std::function<void()> dropped);
    // Tells the pacer, if any, that nobody waits for this reply any more.
    void forgetPacing();
    void endCancelled();
    // Main thread: the queue dropped this request's end (the world reset); it
    // ends as cancelled and deletes itself.
    void endDropped();
    // Sets finished and gives the gate place back, if one is held.
    void markFinished();
    void replyToDelegateOnly(int retCode);
    bool openDownloadFile();
    bool finishDownloadFile();
    void discardDownloadFile();

    bool m_holdsPlace = false;                  // a gate place taken by this request
    std::atomic<std::uint64_t> m_paceTicket{0}; // the pacer's ticket; 0: not paced
    std::string m_tempPath;                     // the temporary download file
    bool m_downloadInPlace = false;             // the file reached downloadPath
    bool m_downloadToMemory = false;            // no file could be written: the body went to responseBody
    std::shared_ptr<ProgressLink> m_progress;
    std::string m_refusal;  // why prepare() refused to send, if it did
    size_t m_bodyLimit = 0; // the limit of this transfer, read when it is started
    size_t m_bodyBytes = 0; // body bytes received so far
    bool m_bodyCut = false; // the body passed its limit
    ReplyKind m_replyKind = ReplyKind::None;
    int m_replyCode = 0;             // the client code of a code reply
    size_t m_replyTextBytes = 0;     // the decoded reply's length
    std::optional<JSONNode> m_reply; // the parsed document, until handed over
    std::string m_replyFault;        // why the default parseReply refused the text
};
