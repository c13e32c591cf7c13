/*
 * Turns a failed settings save into a one-button platform alert; texts and shell are looked up
 * when the failure comes, so a shell installed later still gets it.
 */
#include "services/SettingsSaveAlert.h"

#include <string>

#include "engine/support/CCUserSettings.h"
#include "net/resources/LocalizedStrings.h"
#include "services/PlatformShell.h"

void installSettingsSaveAlert() {
    CCUserSettings::setSaveFailureHandler([](bool noSpace, const std::string& why) {
        const std::string what =
            getLocalizedString(noSpace ? "存储空间不足,游戏进度无法保存" : "游戏进度无法保存");
        getPlatformShell()->showAlert(getLocalizedString("无法保存"), what + "\n(" + why + ")",
                                      getLocalizedString("OK"));
    });
}
