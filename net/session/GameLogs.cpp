/*
 * Wraps one number under one name as a log request and hands it to the session registry; the
 * restart runs the installed screen handler first.
 */
#include "net/session/GameLogs.h"

#include "net/com/DeviceInfo.h"
#include "net/com/RequestClasses.h"
#include "net/session/TelCom.h"

namespace {
std::function<void()> g_restartHandler;

void sendLog(const char* act, const char* name, long long value, CurlHttpDelegate* delegate) {
    LogCom* request = new LogCom();
    JSONNode params = JSONNode::object();
    params.push_back(name, JSONNode(value));
    request->act = act;
    request->setParams(params);
    // Set before send, which chooses by it between running the request now and starting a worker.
    request->delegate = delegate;
    TelCom::shared()->send(request);
}
} // namespace

void sendPlayTimeLog(CurlHttpDelegate* delegate) {
    TelCom* registry = TelCom::shared();
    const long long start = registry->getSessionStart();
    const long long now = static_cast<long long>(registry->getServerTime());
    // Entered at server second 1000 and reported at 1090, the value sent is 90.
    sendLog("log/playtime", "time", now - start, delegate);
}

void sendShareLog(int type, CurlHttpDelegate* delegate) {
    sendLog("log/share", "type", type, delegate);
}

void restartAtStartScreen() {
    if (g_restartHandler)
        g_restartHandler();
    resetDeviceInfo();
}

void setRestartAtStartScreenHandler(std::function<void()> handler) {
    g_restartHandler = std::move(handler);
}
