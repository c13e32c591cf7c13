/*
 * Keeps the share rewards by occasion and runs the claims for them. requestShareGift queues the
 * requester and sendShareGift sends one request, whose stored pointer marks the occasion as busy.
 * The reply comes back through onReply, which applies configuration and balances, frees the
 * occasion and then tells the queued requesters. The request's tag ties a reply to its occasion.
 */
#include "common/header/HLShareRewardManager.h"

#include <algorithm>
#include <climits>

#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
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
        // Registered with each new manager. The purge deletes it and clears the pointer, so the
        // next call here builds and registers a fresh one.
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
    for (Claim& claim : m_claims)
        if (claim.request)
            TelCom::shared()->removeRequest(claim.request);
}

void HLShareRewardManager::setConfig(const JSONNode& config) {
    // One entry an occasion, in the occasions' order.
    const ReplyList entries(config, "shareGiftConfig", static_cast<size_t>(kOccasions));
    // The limit given to the list keeps i inside m_entries. Occasions past the end of a shorter
    // list are not touched.
    for (size_t i = 0; i < entries.size(); ++i) {
        const JSONNode entry = entries[i];
        m_entries[i].waiting = entry.find("hasGift").asBool();
        m_entries[i].unit = static_cast<int>(
            replyInt(entry.find("sharegift_type"), "user/shareGift sharegift_type", 0, INT_MIN, INT_MAX));
        m_entries[i].amount = static_cast<int>(
            replyInt(entry.find("sharegift_val"), "user/shareGift sharegift_val", 0, 0, INT_MAX));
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
    // An amount of 500 with unit 1 gives "500" and the localized coin name; with unit 7 it stays
    // "500".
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
    if (!validOccasion(occasion)) {
        CCLOGWARN("HLShareRewardManager: no share occasion %d", occasion);
        if (requester)
            tell({requester}, false);
        return;
    }
    std::vector<HLShareRewardManagerDelegate*>& waiting = m_claims[occasion].requesters;
    // A requester that asks twice during one claim is listed once, so it gets one answer. It is
    // queued before the send, so it is already listed whenever the reply arrives.
    if (requester && std::find(waiting.begin(), waiting.end(), requester) == waiting.end())
        waiting.push_back(requester);
    sendShareGift(occasion);
}

void HLShareRewardManager::sendShareGift(int occasion) {
    if (!validOccasion(occasion) || m_claims[occasion].request)
        return;
    MissionCom* request = new MissionCom();
    request->act = "user/shareGift";
    request->delegate = this;
    // The tag stays on this side: it says which occasion the reply answers.
    request->tag = occasion;
    JSONNode params = JSONNode::object();
    params.push_back("type", JSONNode(occasion));
    request->setParams(params);
    // Stored before sending, because onReply clears it: stored afterwards, a reply that came
    // during send would leave the occasion busy.
    m_claims[occasion].request = request;
    TelCom::shared()->send(request);
}

bool HLShareRewardManager::isClaimPending(int occasion) const {
    return validOccasion(occasion) && m_claims[occasion].request;
}

// Only the telling is dropped. The claim itself goes on, and its reply still updates the
// configuration and the balances.
void HLShareRewardManager::forgetRequester(HLShareRewardManagerDelegate* requester) {
    for (Claim& claim : m_claims)
        claim.requesters.erase(std::remove(claim.requesters.begin(), claim.requesters.end(), requester),
                               claim.requesters.end());
}

bool HLShareRewardManager::applyReply(JSONNode& root) {
    // A failed transfer or a refused act changes nothing.
    if (!root.has("retCode") ||
        replyInt(root.find("retCode"), "user/shareGift retCode", 0, INT_MIN, INT_MAX) != 0)
        return false;
    const JSONNode data = root.find("retData");
    const JSONNode config = data.find("shareGiftConfig");
    if (config.isArray() || config.isObject())
        setConfig(config);
    // A refusal (a non-zero "status") may carry the configuration, never balances.
    if (replyInt(data.find("status"), "user/shareGift status", 0, INT_MIN, INT_MAX) != 0)
        return false;
    const JSONNode balances = data.find("userData");
    if (!balances.isObject())
        return false;
    bool granted = false;
    JSONNode record = TelCom::shared()->getUserInfo();
    // Each balance is replaced only if the reply carries it: with coins alone, gems and PT keep
    // their values and the claim still counts as granted. The old entry is erased first so that
    // the record does not hold the name twice.
    for (const char* name : {"userInfo_Coins", "userInfo_Gems", "userInfo_ptVal"}) {
        if (!balances.has(name))
            continue;
        record.erase(name);
        record.push_back(name, JSONNode(replyInt(balances.find(name), std::string("user/shareGift ") + name,
                                                 0, 0, INT_MAX)));
        granted = true;
    }
    return granted;
}

void HLShareRewardManager::tell(std::vector<HLShareRewardManagerDelegate*> requesters, bool granted) {
    for (HLShareRewardManagerDelegate* requester : requesters) {
        // Set again before each call, because a requester may ask for an invalid occasion from its
        // answer, and that nested tell sets the flag to false.
        m_lastClaimGranted = granted;
        requester->onShareRewardDone();
    }
}

void HLShareRewardManager::onReply(int tag, JSONNode& root) {
    const bool granted = applyReply(root);
    if (!validOccasion(tag))
        return;
    // The occasion is free again before anyone hears of it, so a requester
    // may claim anew from its answer.
    Claim& claim = m_claims[tag];
    claim.request = nullptr;
    std::vector<HLShareRewardManagerDelegate*> requesters;
    // The swap empties the occasion's queue, so a requester that claims again while being told
    // joins the next claim and does not change the list being walked.
    requesters.swap(claim.requesters);
    tell(std::move(requesters), granted);
}
