#include "common/header/HLShareRewardManager.h"

#include "engine/support/CCWorldReset.h"
#include "net/com/RequestClasses.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"

namespace {
HLShareRewardManager* s_manager = nullptr;

bool validOccasion(int occasion) {
    return occasion >= 0 && occasion < HLShareRewardManager::kOccasions;
}
} // namespace

HLShareRewardManager* HLShareRewardManager::sharedManager() {
    if (!s_manager) {
        s_manager = new HLShareRewardManager();
        ccRegisterWorldPurge("HLShareRewardManager", kCCPurgeCommon, &HLShareRewardManager::purge);
    }
    return s_manager;
}

void HLShareRewardManager::purge() {
    delete s_manager;
    s_manager = nullptr;
}

HLShareRewardManager::~HLShareRewardManager() {
    // A claim still on its way must not reach a manager that is gone.
    if (m_pending)
        TelCom::shared()->removeRequest(m_pending);
}

void HLShareRewardManager::setConfig(const JSONNode& config) {
    const size_t n = (config.isArray() || config.isObject()) ? config.size() : 0;
    for (size_t i = 0; i < n && i < static_cast<size_t>(kOccasions); ++i) {
        const JSONNode entry = config.at(i);
        m_entries[i].waiting = entry.find("hasGift").asBool();
        m_entries[i].unit = static_cast<int>(entry.find("sharegift_type").asInt());
        m_entries[i].amount = static_cast<int>(entry.find("sharegift_val").asInt());
    }
}

bool HLShareRewardManager::hasGift(int occasion) const {
    return validOccasion(occasion) && m_entries[occasion].waiting;
}

int HLShareRewardManager::getUnit(int occasion) const {
    return validOccasion(occasion) ? m_entries[occasion].unit : 0;
}

int HLShareRewardManager::getAmount(int occasion) const {
    return validOccasion(occasion) ? m_entries[occasion].amount : 0;
}

std::string HLShareRewardManager::getRewardText(int occasion) const {
    if (!validOccasion(occasion))
        return "";
    std::string text = std::to_string(m_entries[occasion].amount);
    switch (m_entries[occasion].unit) {
    case kUnitCoins:
        text += getLocalizedString("金币");
        break;
    case kUnitPT:
        text += getLocalizedString("PT");
        break;
    case kUnitGems:
        text += getLocalizedString("Gems");
        break;
    default:
        break;
    }
    return text;
}

void HLShareRewardManager::requestShareGift(int occasion, HLShareRewardManagerDelegate* requester) {
    m_requester = requester;
    sendShareGift(occasion);
}

void HLShareRewardManager::sendShareGift(int occasion) {
    MissionCom* request = new MissionCom();
    request->act = "user/shareGift";
    request->delegate = this;
    JSONNode params = JSONNode::object();
    params.push_back("type", JSONNode(occasion));
    request->setParams(params);
    m_pending = request;
    TelCom::shared()->send(request);
}

void HLShareRewardManager::forgetRequester(HLShareRewardManagerDelegate* requester) {
    if (m_requester == requester)
        m_requester = nullptr;
}

void HLShareRewardManager::onReply(int, JSONNode& root) {
    // The reply is taken as it comes: whatever it carries is applied, and the
    // requester hears of it either way.
    const JSONNode data = root.find("retData");
    const JSONNode config = data.find("shareGiftConfig");
    if (config.isArray() || config.isObject())
        setConfig(config);
    const JSONNode balances = data.find("userData");
    m_lastClaimGranted = false;
    if (balances.isObject() && root.find("retCode").asInt() == 0) {
        JSONNode record = TelCom::shared()->getUserInfo();
        for (const char* name : {"userInfo_Coins", "userInfo_Gems", "userInfo_ptVal"}) {
            if (!balances.has(name))
                continue;
            record.erase(name);
            record.push_back(name, JSONNode(balances.find(name).asInt()));
            m_lastClaimGranted = true;
        }
    }
    if (HLShareRewardManagerDelegate* requester = m_requester) {
        m_requester = nullptr;
        requester->onShareRewardDone();
    }
}

void HLShareRewardManager::onRequestEnd(CurlHttp* request) {
    if (request == m_pending)
        m_pending = nullptr;
}
