/*
 * Keeps one account state for the process and answers through the main-thread queue. login() and
 * logout() change that state before they queue the notification, so an observer finds it already
 * changed. The account id comes from the user settings, or is drawn at random and saved when there
 * is none. A world purge deletes the instance, so a pointer from shared() must not be kept across
 * it.
 */
#include "services/VynAccountService.h"

#include <algorithm>
#include <random>

#include "engine/support/CCLog.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCMutableDictionary.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCString.h"
#include "engine/support/CCUserSettings.h"
#include "net/codec/NumberText.h"
#include "net/config/GameConfig.h"
#include "net/resources/LocalizedStrings.h"
#include "services/PlatformShell.h"
#include "engine/support/CCWorldReset.h"

namespace {
VynAccountService* g_service = nullptr;

// The bounds span the nine-digit numbers without a leading 0, so a drawn id passes isAccountId().
constexpr long long kFirstAccountId = 100000000;
constexpr long long kLastAccountId = 999999999;
} // namespace

bool VynAccountService::isAccountId(const std::string& text) {
    return text.size() == 9 && text[0] != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void VynAccountService::guardAccountIdInSettings() {
    CCUserSettings::setAccountKey(kAccountIdKey, &VynAccountService::isAccountId);
}

VynAccountService* VynAccountService::shared() {
    if (!g_service) {
        g_service = new VynAccountService();
        ccRegisterWorldPurge("VynAccountService", kCCPurgeServices, &VynAccountService::purge);
    }
    return g_service;
}

void VynAccountService::purge() {
    delete g_service;
    g_service = nullptr;
}

void VynAccountService::configure(int appId, const std::string& appKey) {
    m_appId = appId;
    m_appKey = appKey;
}

void VynAccountService::setVersionCheckResult(int result) {
    m_versionCheckResult = result;
}

void VynAccountService::checkVersionUpdate(VynVersionUpdateDelegate* delegate) {
    // Settled now and not when the queue runs, so a later setVersionCheckResult() does not change
    // this answer. A negative value, such as the initial -1, means the configured result.
    int result = m_versionCheckResult;
    if (result < 0)
        result = stringToInt(GameConfig::shared().get("store_version_check_result"));
    CCMainThreadQueue::sharedQueue()->post([delegate, result] {
        if (delegate)
            delegate->appVersionUpdateDidFinish(result);
    });
}

std::string VynAccountService::localAccountId() {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    std::string id = settings->getStringForKey(kAccountIdKey);
    if (id.empty()) {
        // A new machine: a new account, kept for the next runs.
        std::random_device entropy;
        std::uniform_int_distribution<long long> digits(kFirstAccountId, kLastAccountId);
        id = intToString(digits(entropy));
        settings->setStringForKey(kAccountIdKey, id);
        // Written out at once, so the new id does not depend on a later save. After the purge
        // below nothing is read through settings; the id is returned from the local copy.
        settings->flush();
        CCUserSettings::purgeSharedUserSettings();
    }
    return id;
}

void VynAccountService::login() {
    // A planned failure is used up by one login and leaves m_state and m_userId as they were.
    if (m_nextLoginError != 0) {
        const int error = m_nextLoginError;
        m_nextLoginError = 0;
        postLoginResult(false, error);
        return;
    }
    m_userId = localAccountId();
    m_state = kLoggedIn;
    postLoginResult(true, 0);
}

void VynAccountService::logout() {
    m_state = kLoggedOut;
    m_userId.clear();
    postLoginResult(false, -12);
}

void VynAccountService::enterUserCenter() {
    CCLOGINFO("store platform: the user centre has nothing to show here");
    getPlatformShell()->showAlert(getLocalizedString("Vyn社区"),
                                  getLocalizedString("Vyn社区在这里没有可以显示的内容。"),
                                  getLocalizedString("OK"));
}

// Captures only the two values and no instance, so a purge before the queue runs does not affect
// the notification.
void VynAccountService::postLoginResult(bool result, int error) {
    CCMainThreadQueue::sharedQueue()->post([result, error] {
        auto* userInfo = new CCMutableDictionary<std::string, CCString*>();
        CCString* resultText = new CCString(result ? "1" : "0");
        CCString* errorText = new CCString(intToString(error));
        userInfo->setObject(resultText, "result");
        userInfo->setObject(errorText, "error");
        // The dictionary holds its own references, so the ones from new are given back here. The
        // dictionary itself is released after posting; an observer that wants to keep it must
        // retain it.
        resultText->release();
        errorText->release();
        CCNotificationCenter::sharedNotificationCenter()->postNotification(kLoginNotification, userInfo);
        userInfo->release();
    });
}
