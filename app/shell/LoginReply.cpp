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

// "hasGift" 1 (or true) says this login brought a reward; any other value
// says nothing of one.
bool saysRewardDue(const JSONNode& hasGift) {
    if (hasGift.type() == JSONType::Bool)
        return hasGift.asBool();
    return hasGift.type() == JSONType::Number && hasGift.asFloat() == 1.0;
}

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

    // A reward is due when the record says "hasGift" 1, which is also saved
    // so that a reward not collected (the game closed on its screen) is
    // offered again at the next start; any other or no "hasGift" leaves it to
    // the saved flag, which only collecting the reward clears.
    bool gift = false;
    JSONNode loginGift = retData.find("loginGift");
    if (loginGift.exists() && !loginGift.isNull()) {
        settings = CCUserSettings::sharedUserSettings();
        if (saysRewardDue(loginGift.find("hasGift"))) {
            settings->setBoolForKey("hasGift", true);
            settings->flush();
            gift = true;
        } else {
            gift = settings->getBoolForKey("hasGift", false);
        }
        CCUserSettings::purgeSharedUserSettings();
    }

    Cardmanager::sharedCardmanager()->setCards(retData.find("userCards"));
    *route = routeOf(userData, gift);
    return true;
}
