#include "app/shell/LoginReply.h"

#include <climits>

#include "cards/LotteryManager.h"
#include "common/Cardmanager.h"
#include "common/header/HLShareRewardManager.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCUserSettings.h"
#include "net/json/ReplyNumber.h"
#include "net/session/TelCom.h"

namespace {

constexpr const char* kRequired[] = {"userData", "userGacha", "userCards"};

LoginRoute routeOf(const JSONNode& userData, bool gift) {
    JSONNode nick = userData.find("userInfo_Nick");
    if (!nick.exists() || nick.asString().empty())
        return LoginRoute::CreatePlayer;
    JSONNode element = userData.find("userInfo_Class");
    if (!element.exists() || replyInt(element, "user/login userInfo_Class", 0, INT_MIN, INT_MAX) < 1)
        return LoginRoute::ChooseElement;
    return gift ? LoginRoute::DailyReward : LoginRoute::TaskList;
}

} // namespace

bool applyLoginReply(const JSONNode& root, LoginRoute* route) {
    JSONNode retData = root.find("retData");
    if (!retData.isObject()) {
        CCLOGERROR("login: the reply has no \"retData\" object; nothing stored");
        return false;
    }
    for (const char* name : kRequired) {
        if (!retData.has(name)) {
            CCLOGERROR("login: the reply has no \"%s\"; nothing stored", name);
            return false;
        }
    }
    JSONNode userData = retData.find("userData");
    if (!userData.isObject()) {
        CCLOGERROR("login: the reply's \"userData\" is no object; nothing stored");
        return false;
    }

    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setStringForKey("errorStrings", "{}");

    TelCom* registry = TelCom::shared();
    registry->setUserInfo(userData);
    if (retData.has("config"))
        registry->parseConfig(retData.find("config"));
    CCUserSettings::purgeSharedUserSettings();

    if (JSONNode helperPT = retData.find("helperPT"); helperPT.isObject()) {
        const long long friends =
            helperPT.has("friendPTCount")
                ? replyInt(helperPT.find("friendPTCount"), "user/login friendPTCount", 0, 0, INT_MAX)
                : 0;
        const long long strangers =
            helperPT.has("strangerPTCount")
                ? replyInt(helperPT.find("strangerPTCount"), "user/login strangerPTCount", 0, 0, INT_MAX)
                : 0;
        if (friends + strangers > 0)
            registry->setHelperPT(helperPT);
    }
    if (retData.has("shareGiftConfig"))
        HLShareRewardManager::sharedManager()->setConfig(retData.find("shareGiftConfig"));
    LotteryManager::sharedManager()->setGachaConfig(retData.find("userGacha"));

    // The reward screen shows only a reward this login paid ("hasGift" 1): a
    // flag saved at an earlier login, kept through the player's creation or
    // left by a reward not collected, would announce coins never given now.
    // The saved flag decides only for a record that does not say.
    bool gift = false;
    JSONNode loginGift = retData.find("loginGift");
    const bool hasRecord = loginGift.exists() && !loginGift.isNull();
    if (hasRecord) {
        settings = CCUserSettings::sharedUserSettings();
        JSONNode due = loginGift.find("hasGift");
        gift = due.exists() ? due.asBool() : settings->getBoolForKey("hasGift", false);
        CCUserSettings::purgeSharedUserSettings();
    }

    Cardmanager::sharedCardmanager()->setCards(retData.find("userCards"));
    *route = routeOf(userData, gift);
    if (hasRecord) {
        // Due until collected only when its screen comes now; a login that
        // leads into the creation takes nothing along to a later start.
        settings = CCUserSettings::sharedUserSettings();
        settings->setBoolForKey("hasGift", *route == LoginRoute::DailyReward);
        settings->flush();
        CCUserSettings::purgeSharedUserSettings();
    }
    return true;
}
