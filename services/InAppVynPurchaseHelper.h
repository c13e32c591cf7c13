#pragma once
// The game's one object over the store platform's account service: it sets the
// service up with the game's app id and key (GameConfig "store_app_id",
// "store_app_key"), lets it check for a newer version, starts the login when
// that check allows it (results 0 and 7), keeps the logged-in account id, and
// runs the game's logout handling when the service reports a logout.
// Its account id and app id also form the device identity of every game
// request (getPlatformAccountString).
//
// The service's answers arrive on the main thread; the helper takes no locks.
#include <functional>
#include <string>

#include "services/VynAccountService.h"
#include "engine/support/CCObject.h"

class InAppVynPurchaseHelper : public CCObject, public VynVersionUpdateDelegate {
public:
    // The one helper, made on first use with the configured app id and key;
    // it also becomes the source of the requests' account text.
    static InAppVynPurchaseHelper* sharedHelper();
    // Drops the helper (tests; the game keeps it for the process).
    static void purgeSharedHelper();

    InAppVynPurchaseHelper() = default;
    ~InAppVynPurchaseHelper() override;

    // Observes the login notification, configures the service, starts its
    // version check. The key is a secret: it is kept, never logged.
    bool initWithAppid(int appId, const std::string& appKey);

    // The service's version check ended: 0 and 7 start the login; any other
    // result leaves the player at the login blocker.
    void appVersionUpdateDidFinish(int result) override;
    // The login notification (its object is the user info).
    void SNSLoginResult(CCObject* userInfo);

    bool isLogined();
    void reLogin();
    void enterVynSNS();
    void setDevelopmentMode();

    // The logged-in account id; "" until a login succeeds.
    const std::string& getPfVynid() const { return PfVynid; }
    void setPfVynid(const std::string& id) { PfVynid = id; }
    // The app id as the service reports it after a login.
    int getAppid() const { return appid; }
    void setAppid(int id) { appid = id; }
    const std::string& getAppkey() const { return appkey; }
    void setAppkey(const std::string& key) { appkey = key; }
    // The game's logout handling (back to the start screen, login blocker up).
    void setLoginoutblack(std::function<void()> block) { Loginoutblack = std::move(block); }

private:
    std::string PfVynid;
    int appid = 0;
    std::string appkey;
    std::function<void()> Loginoutblack;
    bool m_observing = false;
};

// "<account id>-<app id>" of the helper: the requests' device "uuid".
std::string getPlatformAccountString();
