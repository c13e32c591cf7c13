/*
 * Keeps a started flag and a key for each of two clients and runs both through one start routine.
 */
#include "app/platform/ThirdPartyClients.h"

#include "engine/support/CCLog.h"

namespace {

struct Client {
    bool started = false;
    std::string key; // never logged
};

Client s_analytics;
Client s_crashReports;

bool start(Client& client, const char* name, const std::string& key) {
    // Checked before the key, so a repeated start answers true even with an empty key, and the
    // first key stays.
    if (client.started)
        return true;
    if (key.empty()) {
        CCLOGWARN("%s client: no key configured; not started", name);
        return false;
    }
    client.key = key;
    client.started = true;
    CCLOGDEBUG("%s client started (local stand-in: nothing is recorded or sent)", name);
    return true;
}

} // namespace

bool startAnalyticsClient(const std::string& key) {
    return start(s_analytics, "analytics", key);
}

bool startCrashReportClient(const std::string& key, bool automaticEnvironment) {
    // The environment flag changes only the name used in the log.
    return start(s_crashReports,
                 automaticEnvironment ? "crash-report (automatic environment)" : "crash-report", key);
}

bool isAnalyticsClientStarted() {
    return s_analytics.started;
}

bool isCrashReportClientStarted() {
    return s_crashReports.started;
}
