#pragma once
// The owners a request reports to. Every call reaches them on the main thread.
#include <string>

class CurlHttp;
class JSONNode;

// Base of every request owner and of the session registry.
class CurlSharedDelegate {
public:
    virtual ~CurlSharedDelegate() = default;
    // A reply document (an object holding at least "retCode"), with the tag the
    // sender gave the request. The root is only lent for the call: copy the
    // handle to keep it.
    virtual void onReply(int tag, JSONNode& root) = 0;
    // The request has ended and is about to delete itself.
    virtual void onRequestEnd(CurlHttp* request) {}
    // A reply with a non-zero "retCode" (told to the registry only).
    virtual void onError(const std::string& act, const std::string& code) {}
};

// What screens and managers implement to send requests. Only onReply is required.
class CurlHttpDelegate : public CurlSharedDelegate {
public:
    // A download finished and its file is in place at `path`.
    virtual void onFileDownloaded(int tag, const std::string& path) {}
    // Download progress; read request->dlTotal and request->dlNow.
    virtual void onProgress(int tag, CurlHttp* request) {}
};
