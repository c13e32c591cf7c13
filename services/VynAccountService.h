#pragma once
// A local stand-in for the store platform's account service (its SDK), with
// only what the game relies on: configuration with the app id and key, a
// version-update check that answers with a result code, login with the user's
// local account id, a logged-in test and login state, the login notification,
// logout and the user centre.
//
// The local account id lives in the user settings ("VynLocalAccountId"); the
// first login of a machine makes one. The version check answers the configured
// result (GameConfig "store_version_check_result", "0" when unset; 0 and 7 let
// the game log in). Like the real service it answers later, on the main thread:
// its call-backs and notifications go through the main-thread queue.
//
// The login notification ("kVynSNSLoginResultNotification") carries a
// CCMutableDictionary<std::string, CCString*> with "result" ("1"/"0") and
// "error" (a code; -12 reports a logout). Main thread only.
#include <string>

class VynVersionUpdateDelegate {
public:
    virtual ~VynVersionUpdateDelegate() = default;
    virtual void appVersionUpdateDidFinish(int result) = 0;
};

class VynAccountService {
public:
    static constexpr const char* kLoginNotification = "kVynSNSLoginResultNotification";
    static constexpr const char* kAccountIdKey = "VynLocalAccountId";
    static constexpr int kLoggedIn = 1;
    static constexpr int kLoggedOut = 0;

    // An account id as the service gives it: nine decimal digits, the first
    // not 0.
    static bool isAccountId(const std::string& text);
    // Tells the settings store which key holds the account id and its form:
    // a damaged id is never taken and a whole one never written over. Called
    // before the store is first read.
    static void guardAccountIdInSettings();

    static VynAccountService* shared();
    // Forgets the service's state (tests).
    static void purge();

    // The app key is a secret: it is kept, never logged.
    void configure(int appId, const std::string& appKey);
    void setAutoRotation(bool on) { m_autoRotation = on; }
    void setDebugMode(int mode) { m_debugMode = mode; }

    // Answers delegate->appVersionUpdateDidFinish(result) on the main thread.
    // The delegate must stay alive until then.
    void checkVersionUpdate(VynVersionUpdateDelegate* delegate);
    // The result the next checks answer (overrides the configured one).
    void setVersionCheckResult(int result);

    // Logs in with the local account id and posts the login notification.
    void login();
    // Logs out and posts the notification with result 0 and error -12.
    void logout();
    // The next login fails with this error code instead (0: none).
    void failNextLogin(int errorCode) { m_nextLoginError = errorCode; }

    bool isLogined() const { return m_state == kLoggedIn; }
    int loginState() const { return m_state; }
    // The account id of the login; "" when logged out.
    const std::string& loginUserId() const { return m_userId; }
    int appId() const { return m_appId; }

    // The service's own user-centre page: nothing to show locally, which the
    // player is told in an alert.
    void enterUserCenter();

private:
    VynAccountService() = default;
    static void postLoginResult(bool result, int error);
    std::string localAccountId();

    int m_appId = 0;
    std::string m_appKey;
    bool m_autoRotation = false;
    int m_debugMode = 0;
    int m_versionCheckResult = -1; // -1: the configured one
    int m_nextLoginError = 0;
    int m_state = kLoggedOut;
    std::string m_userId;
};
