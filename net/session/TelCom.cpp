/*
 * Keeps the list of running requests and the session state that replies fill. A request enters the
 * list in send, and leaves it through removeRequest, whether it ended or was cancelled. Replies
 * pass through onReply, which updates the server clock and the notice counters. The lock covers
 * the list and the registry links; the clock, records and handlers have no lock and rely on the
 * main thread.
 */
#include "net/session/TelCom.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <mutex>
#include <optional>

#include "engine/support/CCUserSettings.h"
#include "net/com/DeviceInfo.h"
#include "engine/support/CCWorldReset.h"
#include "net/json/ReplyNumber.h"

TelCom* TelCom::shared() {
    // Kept for the life of the process: worker threads may still report to it
    // while the process ends.
    static TelCom* s_shared = [] {
        // Inside the initializer, so the purge is registered once, at first use. A purge empties
        // the instance but never deletes it, so pointers to it stay good.
        ccRegisterWorldPurge("TelCom", kCCPurgeNet, &TelCom::purgeShared);
        return new TelCom();
    }();
    return s_shared;
}

void TelCom::purgeShared() {
    TelCom* registry = shared();
    registry->cancelAllRequests();
    registry->resetSession();
}

void TelCom::cancelAllRequests() {
    // Works on a copy because removeRequest takes the lock itself and erases from m_requests. A
    // request that ended in between is no longer listed, and removeRequest skips it.
    std::vector<CurlHttp*> requests;
    {
        std::lock_guard<std::mutex> lock(m_lock.mutex());
        requests = m_requests;
    }
    for (CurlHttp* request : requests)
        removeRequest(request);
}

std::vector<std::string> TelCom::describeRequests() {
    // Held while the names are read, since a request must leave the list under this lock before it
    // ends.
    std::lock_guard<std::mutex> lock(m_lock.mutex());
    std::vector<std::string> names;
    for (CurlHttp* request : m_requests)
        names.push_back(request->act.empty() ? request->url : request->act);
    return names;
}

TelCom::TelCom() = default;

void TelCom::send(CurlHttp* request) {
    if (!request)
        return;
    m_lock.lock();
    request->registry = this;
    m_requests.push_back(request);
    if (!request->delegate.load()) {
        // Runs to its end now; its end takes the lock itself.
        m_lock.unlock();
        request->request();
        return;
    }
    // The envelope is built and the worker started under the lock.
    request->request();
    // A worker that finishes early waits for this in removeRequest, so its request stays listed
    // until request() has returned here.
    m_lock.unlock();
}

void TelCom::removeRequest(CurlHttp* request) {
    std::lock_guard<std::mutex> lock(m_lock.mutex());
    auto it = std::find(m_requests.begin(), m_requests.end(), request);
    // An end that follows a cancel finds nothing here, so the second call does no harm.
    if (it == m_requests.end())
        return;
    request->cancel();
    // Cleared last: a worker that sees no registry deletes its request at once.
    request->registry = nullptr;
    m_requests.erase(it);
}

void TelCom::onRequestEnd(CurlHttp* request) {
    removeRequest(request);
}

void TelCom::onError(const std::string&, const std::string&) {}

void TelCom::onReply(int, JSONNode& root) {
    // A server time that cannot be read keeps the last sync; the bound keeps
    // the clock's sums far from overflowing.
    if (root.has("serverTime"))
        if (const std::optional<long long> now =
                readReplyInt(root.find("serverTime"), "reply serverTime", 0, 1LL << 40)) {
            // The two times are stored as a pair; getServerTime needs both from the same moment.
            m_serverTimeAtSync = *now;
            m_localTimeAtSync = deviceNow();
        }
    JSONNode retData = root.find("retData");
    if (!retData.exists() || retData.isNull() || !retData.has("notice"))
        return;
    JSONNode notice = retData.find("notice");
    // A counter the notice does not name keeps its value. The INT_MAX bound lets the number fit
    // the int.
    if (notice.has("userFriendInviterCount"))
        m_friendInviterCount = static_cast<int>(replyInt(
            notice.find("userFriendInviterCount"), "reply notice userFriendInviterCount", 0, 0, INT_MAX));
    if (notice.has("userGiftCount"))
        m_giftCount = static_cast<int>(
            replyInt(notice.find("userGiftCount"), "reply notice userGiftCount", 0, 0, INT_MAX));
    if (notice.has("userNoteCount"))
        m_noteCount = static_cast<int>(
            replyInt(notice.find("userNoteCount"), "reply notice userNoteCount", 0, 0, INT_MAX));
}

long long TelCom::deviceNow() const {
    return m_deviceClock ? m_deviceClock() : static_cast<long long>(std::time(nullptr));
}

double TelCom::getServerTime() {
    // Zero means no sync yet, so a reply whose server time is 0 also counts as none.
    if (m_serverTimeAtSync <= 0)
        return 0;
    // Synced at server 1000 with the device at 400, a device time of 460 gives 460 + 1000 - 400 =
    // 1060.
    return static_cast<double>(deviceNow() + m_serverTimeAtSync - m_localTimeAtSync);
}

void TelCom::setUserInfo(const JSONNode& record) {
    m_userInfo = record;
    // A record without a UID is still kept, but the saved setting stays as it was.
    if (!record.has("UID"))
        return;
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setStringForKey("uid", record.find("UID").asString());
    settings->flush();
    CCUserSettings::purgeSharedUserSettings();
}

void TelCom::parseConfig(const JSONNode& config) {
    if (config.has("buy_item"))
        setBuyItem(config.find("buy_item"));
    if (config.has("POWERTIMER"))
        setPowerTimer(
            static_cast<int>(replyInt(config.find("POWERTIMER"), "config POWERTIMER", 0, 0, INT_MAX)));
    if (config.has("spec_combine"))
        setSpecCombine(config.find("spec_combine"));
    if (config.has("allCardBaseInfo")) {
        // The card collection may not exist yet (it installs the handler when it
        // is first made); it gets the catalogue then.
        m_pendingCatalogue = config.find("allCardBaseInfo");
        deliverCatalogue();
    }
    if (config.has("welcome_head"))
        m_welcomeHead = config.find("welcome_head");
    JSONNode other = config.find("otherConfig");
    if (other.has("showResetData"))
        setShowResetData(other.find("showResetData").asBool());
    if (other.has("noShowNotice"))
        setNoShowNotice(other.find("noShowNotice").asBool());
}

void TelCom::refreshUserinfo(int withPower) {
    if (m_headerBar)
        m_headerBar->refresh(withPower);
}

void TelCom::enterGame() {
    // Noted before the handler runs, so the first scene already sees the new start.
    m_sessionStart = static_cast<int>(getServerTime());
    if (m_enterGameHandler)
        m_enterGameHandler();
}

std::string TelCom::getUuid() {
    // Asked for again on each call; m_uuid only holds the latest answer.
    m_uuid = getPlatformAccountText();
    return m_uuid;
}

void TelCom::setCardCatalogueHandler(std::function<void(const JSONNode&)> handler) {
    m_cardCatalogueHandler = std::move(handler);
    deliverCatalogue();
}

void TelCom::deliverCatalogue() {
    if (!m_cardCatalogueHandler || !m_pendingCatalogue.exists())
        return;
    JSONNode entries = m_pendingCatalogue;
    // Emptied before the call, so each catalogue is delivered once, even if the handler leads back
    // here. A newer catalogue arriving before any handler is set replaces the waiting one.
    m_pendingCatalogue = JSONNode();
    m_cardCatalogueHandler(entries);
}

void TelCom::setEnterGameHandler(std::function<void()> handler) {
    m_enterGameHandler = std::move(handler);
}

void TelCom::setDeviceClock(std::function<long long()> clock) {
    m_deviceClock = std::move(clock);
}

size_t TelCom::getRequestCount() {
    std::lock_guard<std::mutex> lock(m_lock.mutex());
    return m_requests.size();
}

bool TelCom::hasRequest(CurlHttp* request) {
    std::lock_guard<std::mutex> lock(m_lock.mutex());
    // Compares addresses without following the pointer, so a request that has already been deleted
    // can be asked about.
    return std::find(m_requests.begin(), m_requests.end(), request) != m_requests.end();
}

void TelCom::resetSession() {
    m_sessionStart = 0;
    m_serverTimeAtSync = 0;
    m_localTimeAtSync = 0;
    m_uuid.clear();
    m_buyItem = JSONNode();
    // An empty object, as at construction, not the empty node the other records get.
    m_userInfo = JSONNode::object();
    m_helperPT = JSONNode();
    m_specCombine = JSONNode();
    m_powerTimer = 0;
    m_giftCount = m_friendInviterCount = m_noteCount = 0;
    m_noShowNotice = m_showResetData = false;
    m_welcomeHead = JSONNode();
    m_headerBar = nullptr;
    m_cardCatalogueHandler = nullptr;
    m_pendingCatalogue = JSONNode();
    m_enterGameHandler = nullptr;
    // Without an installed clock, deviceNow reads the system time again.
    m_deviceClock = nullptr;
}
