#include "common/PaidAct.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <vector>

#include "common/PlayerFigures.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/session/TelCom.h"

namespace {
// The acts not settled, oldest first: [{"key": .., "id": .., "sent": n,
// "params": {..}, "run": n, "battle": ..}, ...].
constexpr const char* kOpenActsKey = "paidActs";
// The last number given to an id.
constexpr const char* kIdCountKey = "paidActCount";
// The number of the last run of the game that kept an act.
constexpr const char* kRunCountKey = "paidActRun";

CCUserSettings* store() {
    return CCUserSettings::sharedUserSettings();
}

struct OpenAct {
    std::string key;
    std::string id;
    long long sent = 1; // requests sent with the id
    JSONNode params;    // as sent, without the id
    long long run = 0;  // the run that made it (0: one before runs were counted)
    std::string battle; // the battle it belongs to; "" an act of its run
};

// This run's number: one more than the last run's, taken at its first act.
// The world reset that ends a run lets it go.
int s_run = 0;

int currentRun() {
    if (s_run == 0) {
        const int last = store()->getIntegerForKey(kRunCountKey, 0);
        s_run = last >= INT_MAX - 1 || last < 0 ? 1 : last + 1;
        store()->setIntegerForKey(kRunCountKey, s_run);
        store()->flush();
        ccRegisterWorldPurge("PaidAct run", kCCPurgeCommon, [] { s_run = 0; });
    }
    return s_run;
}

std::vector<OpenAct> openActs() {
    std::vector<OpenAct> acts;
    std::optional<JSONNode> list = JSONNode::parse(store()->getStringForKey(kOpenActsKey, "[]"));
    if (!list || !list->isArray()) {
        CCLOGERROR("the kept paid acts do not read; they are forgotten");
        return acts;
    }
    // Kept within their bound when written; a file that holds more is cut.
    for (JSONNode entry : ReplyList(*list, "kept paid acts", PaidAct::kMostOpenActs, ReplyList::Keep::Last)) {
        if (!entry.find("key").isString() || !entry.find("id").isString())
            continue;
        const JSONNode params = entry.find("params");
        const JSONNode battle = entry.find("battle");
        acts.push_back(OpenAct{entry.find("key").asString(), entry.find("id").asString(),
                               replyInt(entry.find("sent"), "kept paid act sent", 1, 1, INT_MAX),
                               params.isObject() ? params.duplicate() : JSONNode(),
                               replyInt(entry.find("run"), "kept paid act run", 0, 0, INT_MAX),
                               battle.isString() ? battle.asString() : std::string()});
    }
    return acts;
}

void keepOpenActs(const std::vector<OpenAct>& acts, bool waitForDisk) {
    JSONNode list = JSONNode::array();
    for (const OpenAct& act : acts) {
        JSONNode entry = JSONNode::object();
        entry.push_back("key", JSONNode(act.key));
        entry.push_back("id", JSONNode(act.id));
        entry.push_back("sent", JSONNode(act.sent));
        if (act.params.isObject())
            entry.push_back("params", act.params);
        entry.push_back("run", JSONNode(act.run));
        if (!act.battle.empty())
            entry.push_back("battle", JSONNode(act.battle));
        list.push_back(entry);
    }
    store()->setStringForKey(kOpenActsKey, list.write());
    store()->flush();
    // A new id is on disk before its request leaves: the server acts on receipt.
    if (waitForDisk)
        CCUserSettings::waitForWrites();
}

// The open act the key stands for: one of this run, or one of a battle,
// which lasts as long as its battle. One an earlier run left is never taken
// for an act the player takes now.
std::vector<OpenAct>::iterator findOpen(std::vector<OpenAct>& acts, const std::string& key) {
    const int run = currentRun();
    return std::find_if(acts.begin(), acts.end(), [&](const OpenAct& act) {
        return act.key == key && (act.run == run || !act.battle.empty());
    });
}

// Makes room for one more: the oldest act an earlier run left goes first,
// then the oldest of this run, then the oldest of a battle.
void makeRoom(std::vector<OpenAct>& acts) {
    const int run = currentRun();
    const std::function<bool(const OpenAct&)> tiers[] = {
        [&](const OpenAct& act) { return act.battle.empty() && act.run != run; },
        [&](const OpenAct& act) { return act.battle.empty(); },
        [](const OpenAct&) { return true; },
    };
    for (const auto& goesFirst : tiers)
        while (acts.size() >= PaidAct::kMostOpenActs) {
            auto oldest = std::find_if(acts.begin(), acts.end(), goesFirst);
            if (oldest == acts.end())
                break;
            CCLOGWARN("paid act %s is no longer kept for its retry", oldest->key.c_str());
            acts.erase(oldest);
        }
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

PaidAct PaidAct::ofBattle(const std::string& act, const JSONNode& params, const std::string& battle) {
    PaidAct made(act, params);
    if (!battle.empty()) {
        made.m_battle = battle;
        made.m_key = act + " of battle " + battle;
    }
    return made;
}

std::string PaidAct::newId() {
    // The server clock's second and a count kept on the device, so no two
    // acts of a player share one, across restarts too.
    const int count = store()->getIntegerForKey(kIdCountKey, 0);
    const int next = count >= INT_MAX - 1 || count < 0 ? 1 : count + 1;
    store()->setIntegerForKey(kIdCountKey, next);
    return std::to_string(clockNow()) + "-" + std::to_string(next);
}

JSONNode PaidAct::params() const {
    std::vector<OpenAct> acts = openActs();
    auto kept = findOpen(acts, m_key);
    const bool made = kept == acts.end();
    if (made) {
        // An act an earlier run left under the same name and params is not
        // this one: the player takes a new act.
        acts.erase(
            std::remove_if(acts.begin(), acts.end(), [&](const OpenAct& act) { return act.key == m_key; }),
            acts.end());
        makeRoom(acts);
        acts.push_back(OpenAct{m_key, newId(), 1, m_params.duplicate(), currentRun(), m_battle});
        kept = acts.end() - 1;
    } else {
        ++kept->sent;
    }
    // A retry goes with the params its act was sent with: the server refuses
    // a known id that comes with others.
    JSONNode params = kept->params.isObject() ? kept->params.duplicate() : m_params.duplicate();
    params.push_back(kIdMember, JSONNode(kept->id));
    keepOpenActs(acts, made);
    return params;
}

bool PaidAct::isOpen() const {
    std::vector<OpenAct> acts = openActs();
    return findOpen(acts, m_key) != acts.end();
}

bool PaidAct::settle() const {
    std::vector<OpenAct> acts = openActs();
    auto kept = findOpen(acts, m_key);
    if (kept == acts.end())
        return false;
    const bool triedBefore = kept->sent > 1;
    acts.erase(kept);
    keepOpenActs(acts, false);
    return triedBefore;
}

void PaidAct::giveUpLeftOpen(const std::string& battleInPlay) {
    std::vector<OpenAct> acts = openActs();
    const size_t before = acts.size();
    // Whatever they did, the world just read shows it.
    acts.erase(
        std::remove_if(acts.begin(), acts.end(),
                       [&](const OpenAct& act) { return act.battle.empty() || act.battle != battleInPlay; }),
        acts.end());
    if (acts.size() == before)
        return;
    CCLOGINFO("%zu paid acts left open are given up: the world read shows what was done",
              before - acts.size());
    keepOpenActs(acts, false);
}

void PaidAct::endBattle(const std::string& battle) {
    if (battle.empty())
        return;
    std::vector<OpenAct> acts = openActs();
    const size_t before = acts.size();
    acts.erase(
        std::remove_if(acts.begin(), acts.end(), [&](const OpenAct& act) { return act.battle == battle; }),
        acts.end());
    if (acts.size() != before)
        keepOpenActs(acts, false);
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
