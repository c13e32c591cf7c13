#include "common/PaidAct.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "common/PlayerFigures.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCUserSettings.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/session/TelCom.h"

namespace {
// The acts not settled, oldest first: [{"key": .., "id": .., "sent": n}, ...].
constexpr const char* kOpenActsKey = "paidActs";
// The last number given to an id.
constexpr const char* kIdCountKey = "paidActCount";

CCUserSettings* store() {
    return CCUserSettings::sharedUserSettings();
}

struct OpenAct {
    std::string key;
    std::string id;
    long long sent = 1; // requests sent with the id
};

std::vector<OpenAct> openActs() {
    std::vector<OpenAct> acts;
    std::optional<JSONNode> list = JSONNode::parse(store()->getStringForKey(kOpenActsKey, "[]"));
    if (!list || !list->isArray()) {
        CCLOGERROR("the kept paid acts do not read; they are forgotten");
        return acts;
    }
    // Kept within their bound when written; a file that holds more is cut.
    for (JSONNode entry : ReplyList(*list, "kept paid acts", PaidAct::kMostOpenActs, ReplyList::Keep::Last))
        if (entry.find("key").isString() && entry.find("id").isString())
            acts.push_back(OpenAct{entry.find("key").asString(), entry.find("id").asString(),
                                   replyInt(entry.find("sent"), "kept paid act sent", 1, 1, INT_MAX)});
    return acts;
}

void keepOpenActs(const std::vector<OpenAct>& acts, bool waitForDisk) {
    JSONNode list = JSONNode::array();
    for (const OpenAct& act : acts) {
        JSONNode entry = JSONNode::object();
        entry.push_back("key", JSONNode(act.key));
        entry.push_back("id", JSONNode(act.id));
        entry.push_back("sent", JSONNode(act.sent));
        list.push_back(entry);
    }
    store()->setStringForKey(kOpenActsKey, list.write());
    store()->flush();
    // A new id is on disk before its request leaves: the server acts on receipt.
    if (waitForDisk)
        CCUserSettings::waitForWrites();
}

std::vector<OpenAct>::iterator find(std::vector<OpenAct>& acts, const std::string& key) {
    return std::find_if(acts.begin(), acts.end(), [&](const OpenAct& act) { return act.key == key; });
}

// A new id: the server clock's second and a count kept on the device, so no
// two acts of a player share one, across restarts too.
std::string newId() {
    const int count = store()->getIntegerForKey(kIdCountKey, 0);
    const int next = count >= INT_MAX - 1 || count < 0 ? 1 : count + 1;
    store()->setIntegerForKey(kIdCountKey, next);
    return std::to_string(PaidAct::clockNow()) + "-" + std::to_string(next);
}

} // namespace

PaidAct::Outcome PaidAct::outcomeOf(const JSONNode& root, const char* act) {
    if (!root.isObject() || root.empty()) {
        CCLOGERROR("%s: the reply is no object; the act may have been done", act);
        return Outcome::Lost;
    }
    const std::optional<long long> code =
        readReplyInt(root.find("retCode"), std::string(act) + " retCode", INT_MIN, INT_MAX);
    if (code && isEnvelopeRefusal(*code))
        return Outcome::Refused;
    if (!code || *code != 0)
        return Outcome::Lost;
    const JSONNode data = root.find("retData");
    if (!data.isObject()) {
        CCLOGERROR("%s: the reply holds no retData; the act may have been done", act);
        return Outcome::Lost;
    }
    const std::optional<long long> status =
        readReplyInt(data.find("status"), std::string(act) + " status", INT_MIN, INT_MAX);
    if (!status)
        return Outcome::Lost;
    if (*status == 0)
        return Outcome::Done;
    CCLOGWARN("%s: refused with status %lld", act, *status);
    return Outcome::Refused;
}

PaidAct::Outcome PaidAct::doneOnlyWith(Outcome outcome, bool holds, const char* act, const char* what) {
    if (outcome != Outcome::Done || holds)
        return outcome;
    CCLOGERROR("%s: a reply without %s; the act may have been done", act, what);
    return Outcome::Lost;
}

PaidAct::PaidAct(const std::string& act, const JSONNode& params, const std::string& key)
    : m_act(act), m_params(params.exists() ? params.duplicate() : JSONNode::object()) {
    m_params.erase(kIdMember);
    m_key = key.empty() ? act + " " + m_params.write() : key;
}

JSONNode PaidAct::params() const {
    std::vector<OpenAct> acts = openActs();
    auto kept = find(acts, m_key);
    const bool made = kept == acts.end();
    if (made) {
        // The oldest goes: an act not settled for so long is not retried.
        if (acts.size() >= kMostOpenActs)
            acts.erase(acts.begin(), acts.begin() + static_cast<long>(acts.size() + 1 - kMostOpenActs));
        acts.push_back(OpenAct{m_key, newId(), 1});
        kept = acts.end() - 1;
    } else {
        ++kept->sent;
    }
    JSONNode params = m_params.duplicate();
    params.push_back(kIdMember, JSONNode(kept->id));
    keepOpenActs(acts, made);
    return params;
}

bool PaidAct::isOpen() const {
    std::vector<OpenAct> acts = openActs();
    return find(acts, m_key) != acts.end();
}

bool PaidAct::settle() const {
    std::vector<OpenAct> acts = openActs();
    auto kept = find(acts, m_key);
    if (kept == acts.end())
        return false;
    const bool triedBefore = kept->sent > 1;
    acts.erase(kept);
    keepOpenActs(acts, false);
    return triedBefore;
}

bool PaidAct::done(bool readFiguresAgain) const {
    if (!settle())
        return false;
    if (readFiguresAgain)
        PlayerFigures::readAgain();
    return true;
}

long long PaidAct::clockNow() {
    const double server = TelCom::shared()->getServerTime();
    return server > 0 ? static_cast<long long>(server)
                      : static_cast<long long>(TelCom::shared()->getDeviceTime());
}

bool PaidAct::refused() const {
    if (!settle())
        return false;
    PlayerFigures::readAgain();
    return true;
}

void PaidAct::forget() const {
    settle();
}

void PaidAct::alreadyDone(CCObject* target, SEL_CallFunc selector) const {
    settle();
    PlayerFigures::readAgain(target, selector);
}

void PaidAct::lost(CCObject* target, SEL_CallFunc selector) const {
    CCLOGWARN("%s: its reply was lost; the player's figures are read again", m_act.c_str());
    PlayerFigures::readAgain(target, selector);
}
