#pragma once
// TelCom: the session registry. Every game request starts here (send), is listed
// under the registry's lock until it ends, and its decoded reply is seen here
// before its own delegate (server clock, notice counters). The registry also
// keeps the session's player record, the login configuration and the counters
// the screens show as badges. One instance for the process (shared()).
//
// Threads: send, removeRequest and onRequestEnd may run on any thread and take
// the lock; everything else (replies, clock, records, configuration) is main
// thread only.
#include <functional>
#include <string>
#include <vector>

#include "net/http/CurlHttp.h"
#include "net/http/ZXLocker.h"
#include "net/json/JSONNode.h"

// What the registry needs of the player header bar: the header registers itself
// (setHeaderBar) when it is made and clears the link when it goes.
class SessionHeaderBar {
public:
    virtual ~SessionHeaderBar() = default;
    // Shows the kept player record again; withPower 1 also catches the stamina up.
    virtual void refresh(int withPower) = 0;
};

class TelCom : public CurlSharedDelegate {
public:
    static TelCom* shared();

    // Registers the request and starts it. A request without a delegate runs to
    // its end (and is deleted) before send returns. A request is started once.
    void send(CurlHttp* request);
    // Takes a request out of the list and cancels it (a finished one only gets
    // its cancelled mark). Unknown requests are ignored.
    void removeRequest(CurlHttp* request);

    // CurlSharedDelegate: every reply of a registered request passes here first.
    void onReply(int tag, JSONNode& root) override;
    void onRequestEnd(CurlHttp* request) override;
    void onError(const std::string& act, const std::string& code) override;

    // Kept values. JSON getters hand out the kept value itself (shared), setters
    // share the given value.
    virtual JSONNode getBuyItem() { return m_buyItem; }
    virtual void setBuyItem(const JSONNode& value) { m_buyItem = value; }
    virtual JSONNode getUserInfo() { return m_userInfo; }
    // Keeps the player record; its "UID" is saved as the setting "uid".
    virtual void setUserInfo(const JSONNode& record);
    virtual JSONNode getHelperPT() { return m_helperPT; }
    virtual void setHelperPT(const JSONNode& value) { m_helperPT = value; }
    virtual JSONNode getSpecCombine() { return m_specCombine; }
    virtual void setSpecCombine(const JSONNode& value) { m_specCombine = value; }
    virtual int getPowerTimer() { return m_powerTimer; }
    virtual void setPowerTimer(int value) { m_powerTimer = value; }
    virtual int getGiftCount() { return m_giftCount; }
    virtual void setGiftCount(int value) { m_giftCount = value; }
    virtual int getFriendInviterCount() { return m_friendInviterCount; }
    virtual void setFriendInviterCount(int value) { m_friendInviterCount = value; }
    virtual int getNoteCount() { return m_noteCount; }
    virtual void setNoteCount(int value) { m_noteCount = value; }
    virtual bool getNoShowNotice() { return m_noShowNotice; }
    virtual void setNoShowNotice(bool value) { m_noShowNotice = value; }
    virtual bool getShowResetData() { return m_showResetData; }
    virtual void setShowResetData(bool value) { m_showResetData = value; }
    JSONNode getWelcomeHead() { return m_welcomeHead; }

    // Whole seconds of the server clock now; 0 before a reply carried "serverTime".
    double getServerTime();
    // Server time when the game was entered after login; 0 before.
    int getSessionStart() const { return m_sessionStart; }

    // Takes the login configuration ("buy_item", "POWERTIMER", "spec_combine",
    // "allCardBaseInfo", "welcome_head", "otherConfig"), each when present.
    void parseConfig(const JSONNode& config);
    // Refreshes the registered header bar, if any.
    void refreshUserinfo(int withPower);
    void setHeaderBar(SessionHeaderBar* headerBar) { m_headerBar = headerBar; }
    SessionHeaderBar* getHeaderBar() const { return m_headerBar; }
    // After login: notes the session start on the server clock and goes to the
    // game's first scene (through the handler the game installs).
    void enterGame();

    // The device identity's "uuid": the platform account text, kept here too.
    std::string getUuid();

    // Seams filled by the layers above: where "allCardBaseInfo" goes, and how
    // the game enters its first scene (preload, fade into it, purge textures).
    // A catalogue that came before its handler was set is handed over when the
    // handler is set.
    void setCardCatalogueHandler(std::function<void(const JSONNode&)> handler);
    void setEnterGameHandler(std::function<void()> handler);
    // The device clock in seconds since the epoch (tests step it).
    void setDeviceClock(std::function<long long()> clock);
    long long getDeviceTime() const { return deviceNow(); }

    // The running requests (for tests and diagnostics).
    size_t getRequestCount();
    bool hasRequest(CurlHttp* request);

    // The act (or, without one, the URL) of each running request.
    std::vector<std::string> describeRequests();
    // Cancels every running request (each still ends on its own thread).
    void cancelAllRequests();

    // Forgets the session (clock, records, configuration, counters, seams); the
    // request list is left alone. For tests.
    void resetSession();
    // The world reset: every request cancelled, then the session forgotten.
    // Seams installed by the layers above go too; those layers purge first and
    // install them again when they are made again.
    static void purgeShared();

private:
    TelCom();
    long long deviceNow() const;
    void deliverCatalogue();

    int m_sessionStart = 0;
    ZXLocker m_lock; // guards m_requests and the requests' registry links
    long long m_serverTimeAtSync = 0;
    long long m_localTimeAtSync = 0;
    std::vector<CurlHttp*> m_requests;
    std::string m_uuid;
    JSONNode m_buyItem;
    JSONNode m_userInfo = JSONNode::object();
    JSONNode m_helperPT;
    JSONNode m_specCombine;
    int m_powerTimer = 0;
    int m_giftCount = 0;
    int m_friendInviterCount = 0;
    int m_noteCount = 0;
    bool m_noShowNotice = false;
    bool m_showResetData = false;
    JSONNode m_welcomeHead;
    SessionHeaderBar* m_headerBar = nullptr;
    std::function<void(const JSONNode&)> m_cardCatalogueHandler;
    JSONNode m_pendingCatalogue; // "allCardBaseInfo" not yet handed over
    std::function<void()> m_enterGameHandler;
    std::function<long long()> m_deviceClock;
};
