/*
 * Connects the account service's callbacks into one login sequence and keeps its result. Setup
 * registers for the login notification and starts the version check, the end of that check may
 * start the login, and the notification then fills in the account id and app id. Those two fields
 * feed the account text, which is read through the file's global pointer. A nonempty account id
 * also serves as the sign that a login has succeeded before.
 */
#include "services/InAppVynPurchaseHelper.h"

#include "engine/support/CCMutableDictionary.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCString.h"
#include "net/codec/NumberText.h"
#include "net/com/DeviceInfo.h"
#include "net/config/GameConfig.h"
#include "engine/support/CCWorldReset.h"

namespace {
InAppVynPurchaseHelper* g_helper = nullptr;

std::string userInfoText(CCObject* userInfo, const char* key) {
    // A missing user info or one of another type reads as empty text, just like a missing key.
    auto* values = dynamic_cast<CCMutableDictionary<std::string, CCString*>*>(userInfo);
    if (!values)
        return "";
    CCString* value = values->objectForKey(key);
    return value ? value->str() : "";
}
} // namespace

InAppVynPurchaseHelper* InAppVynPurchaseHelper::sharedHelper() {
    if (!g_helper) {
        g_helper = new InAppVynPurchaseHelper();
        // Registered even if the setup below fails: the purge does nothing while there is no
        // helper.
        ccRegisterWorldPurge("InAppVynPurchaseHelper", kCCPurgeServices - 10, &purgeSharedHelper);
        const GameConfig& config = GameConfig::shared();
        if (!g_helper->initWithAppid(stringToInt(config.get(GameConfig::kStoreAppId)),
                                     config.get(GameConfig::kStoreAppKey))) {
            g_helper->release();
            g_helper = nullptr;
            return nullptr;
        }
        setPlatformAccountSource(&getPlatformAccountString);
    }
    return g_helper;
}

void InAppVynPurchaseHelper::purgeSharedHelper() {
    if (!g_helper)
        return;
    // Withdrawn before the release, so nobody can ask for the account text while the helper is
    // going away.
    setPlatformAccountSource(nullptr);
    g_helper->release();
    g_helper = nullptr;
}

InAppVynPurchaseHelper::~InAppVynPurchaseHelper() {
    if (m_observing)
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(
            this, VynAccountService::kLoginNotification);
}

bool InAppVynPurchaseHelper::initWithAppid(int appId, const std::string& appKey) {
    // Observing starts before the service is configured, so a notification raised by the steps
    // below is not missed.
    CCNotificationCenter::sharedNotificationCenter()->addObserver(
        this, callfuncO_selector(InAppVynPurchaseHelper::SNSLoginResult),
        VynAccountService::kLoginNotification, nullptr);
    m_observing = true;
    VynAccountService* service = VynAccountService::shared();
    service->configure(appId, appKey);
    appkey = appKey;
    PfVynid.clear();
    service->setAutoRotation(true);
    service->checkVersionUpdate(this);
    return true;
}

void InAppVynPurchaseHelper::appVersionUpdateDidFinish(int result) {
    if (result == 0 || result == 7)
        VynAccountService::shared()->login();
}

void InAppVynPurchaseHelper::SNSLoginResult(CCObject* userInfo) {
    VynAccountService* service = VynAccountService::shared();
    const bool success = stringToInt(userInfoText(userInfo, "result")) != 0;
    // Both must agree: the notification reports success and the service itself says it is logged
    // in.
    if (service->isLogined() && success) {
        PfVynid = service->loginUserId();
        appid = service->appId();
        return;
    }
    const int code = stringToInt(userInfoText(userInfo, "error"));
    // Only a logout after a login sends the game back; a failed first login
    // leaves the player at the blocker.
    if (code == -12 && service->loginState() != VynAccountService::kLoggedIn && !PfVynid.empty() &&
        Loginoutblack)
        Loginoutblack();
}

bool InAppVynPurchaseHelper::isLogined() {
    return VynAccountService::shared()->isLogined();
}

void InAppVynPurchaseHelper::reLogin() {
    VynAccountService::shared()->login();
}

void InAppVynPurchaseHelper::enterVynSNS() {
    VynAccountService::shared()->enterUserCenter();
}

void InAppVynPurchaseHelper::setDevelopmentMode() {
    VynAccountService::shared()->setDebugMode(0);
}

std::string getPlatformAccountString() {
    // Reads the pointer instead of calling sharedHelper, so asking for the text never creates a
    // helper and starts a login. Id "42" with app id 7 gives "42-7"; before a login the fields'
    // initial values give "-0".
    InAppVynPurchaseHelper* helper = g_helper;
    if (!helper)
        return "";
    return helper->getPfVynid() + "-" + intToString(helper->getAppid());
}
