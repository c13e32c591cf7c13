// The mission in progress and the last task result, kept in the settings store
// so that a battle and its result screen survive the end of the application.
// Every text is compact JSON; non-ASCII text is written as \u escapes.
#include <algorithm>
#include <optional>
#include <string>

#include "common/PaidAct.h"
#include "common/PlayerFigures.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCSettingsFile.h"
#include "engine/support/CCUserSettings.h"
#include "game/battle/SavedBattle.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionJson.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionResultInfo.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "game/tutorial/Novice.h"
#include "net/json/ReplyList.h"
#include "net/session/TelCom.h"

using namespace missionjson;

namespace {

const char* const kMissionJson = "kDefaultCurMissionJsonInfo";
const char* const kRoundIndex = "kDefaultCurMissionRoundIndex";
const char* const kPlayerSoldiers = "kDefaultCurMissionPlayerSoldier";
const char* const kPlayerMaster = "kDefaultCurMissionPlayerMaster";
const char* const kRounds = "kkDefaultMissionInfoRoundsInfoJson";
// The id of the begin that began the saved battle: its revive and its result
// are known by it.
const char* const kBeginId = "kDefaultCurMissionBeginId";
const char* const kResult = "kMissionResultInfoKey";
const char* const kUserInfoBefore = "kMissionResultInfoUserInfoBefore";
const char* const kUserInfoAfter = "kMissionResultInfoUserInfoAfter";

CCUserSettings* settings() {
    return CCUserSettings::sharedUserSettings();
}

std::string text(const char* key) {
    return settings()->getStringForKey(key, "");
}

// A list of records the store keeps, read back up to its bound, each made by
// Item::createWithSavedJson; null when it holds none (or is no list).
template <class Item> CCArray* savedRecordsOf(const JSONNode& list, const char* field, size_t bound) {
    const ReplyList saved(list.isArray() ? list : JSONNode(), field, bound);
    if (saved.empty())
        return nullptr;
    CCArray* records = CCArray::arrayWithCapacity(static_cast<unsigned int>(saved.size()));
    for (JSONNode record : saved)
        records->addObject(Item::createWithSavedJson(record));
    return records;
}

// Stores the text; false when the store refused it (too large) and the key
// still holds an older one.
bool keep(CCUserSettings* store, const char* key, const std::string& value) {
    store->setStringForKey(key, value);
    return store->getStringForKey(key, "") == value;
}

// A saved record that parses to a filled object or list; null otherwise.
JSONNode filledRecord(const char* key) {
    JSONNode record;
    if (parseText(text(key), record, key) && isFilled(record))
        return record;
    return JSONNode();
}

// A saved text parsed into `out`; false, with why in `why`, when it does not
// parse (an empty text among them).
bool parseSaved(const char* key, JSONNode& out, std::string& why) {
    const std::string saved = text(key);
    std::string error = "it is empty";
    if (!saved.empty())
        if (std::optional<JSONNode> parsed = JSONNode::parse(saved, &error)) {
            out = *parsed;
            return true;
        }
    why = std::string(key) + " does not parse (" + error + ")";
    return false;
}

// What a battle read back lacks to be played, "" when nothing: the task it is
// of (its result is reported under its code), as many rounds as the task
// plays with an enemy in each (one without would be won without a fight),
// and the player's side.
std::string lackOfBattle(MissionInfo* mission) {
    if (mission->getCodenum() <= 0)
        return "it names no task";
    const int played = mission->ports;
    CCArray* rounds = mission->getRounds();
    const int held = rounds ? static_cast<int>(rounds->count()) : 0;
    if (played <= 0 || held < played)
        return "it holds " + std::to_string(held) + " of the " + std::to_string(std::max(played, 0)) +
               " rounds its task plays";
    for (int r = 0; r < played; ++r) {
        CCArray* enemies = static_cast<RoundInfo*>(rounds->objectAtIndex(r))->getSoldiers();
        if (!enemies || enemies->count() == 0)
            return "its round " + std::to_string(r + 1) + " holds no enemy";
    }
    if (!mission->getPlayerSoldiers() || mission->getPlayerSoldiers()->count() == 0)
        return "it holds no team";
    if (!mission->getPlayerMaster())
        return "it holds no player side";
    return "";
}

// The saved mission as read: none when nothing is saved; else `mission` holds
// what was read of it (null when its own record did not parse), and `why`
// says, when not "", why it cannot be played: a text that does not parse, or
// a battle that lacks what it needs.
void readSavedMission(MissionInfo*& mission, std::string& why) {
    mission = nullptr;
    if (text(kMissionJson).empty())
        return;
    JSONNode record;
    if (!parseSaved(kMissionJson, record, why) || !isFilled(record))
        return;
    mission = MissionInfo::createWithJson(record);
    mission->roundIndex = settings()->getIntegerForKey(kRoundIndex, 0);
    mission->beginId = text(kBeginId);
    if (mission->roundIndex < 0) {
        why = "its round index " + std::to_string(mission->roundIndex) + " is below zero";
        return;
    }

    if (!text(kPlayerSoldiers).empty()) {
        JSONNode soldiers;
        if (!parseSaved(kPlayerSoldiers, soldiers, why))
            return;
        if (CCArray* list = savedRecordsOf<SoldierInfo>(soldiers, "saved mission's soldiers",
                                                        MissionInfo::kMostPlayerSoldiers))
            mission->setPlayerSoldiers(list);
    }

    if (!text(kPlayerMaster).empty()) {
        JSONNode master;
        if (!parseSaved(kPlayerMaster, master, why))
            return;
        if (master.isObject() && !master.empty())
            mission->setPlayerMaster(PlayerMaster::createWithSavedJson(master));
    }

    // A mission is saved once it has begun, so its rounds must be there too.
    JSONNode rounds;
    if (!parseSaved(kRounds, rounds, why))
        return;
    if (CCArray* list = savedRecordsOf<RoundInfo>(rounds, "saved mission's rounds", MissionInfo::kMostRounds))
        mission->setRounds(list);
    why = lackOfBattle(mission);
}

// The rounds as the settings store keeps them; "" without a rounds list.
std::string savedRoundsText(CCArray* rounds) {
    if (!rounds)
        return std::string();
    JSONNode list = JSONNode::array();
    for (CCObject* round : *rounds)
        list.push_back(static_cast<RoundInfo*>(round)->toSavedJson());
    return list.write();
}

} // namespace

bool MissionManager::roundsFitTheStore(CCArray* rounds) {
    const std::string text = savedRoundsText(rounds);
    size_t enemies = 0;
    if (rounds)
        for (CCObject* round : *rounds)
            if (CCArray* soldiers = static_cast<RoundInfo*>(round)->getSoldiers())
                enemies += soldiers->count();
    const size_t written = CCSettingsFile::writtenSize(text.data(), text.size());
    const size_t room = enemies * kEnemyGrowthBytes;
    if (written + room <= CCUserSettings::kMaxValueBytes)
        return true;
    CCLOGERROR("a battle of %zu enemies takes %zu bytes saved, and with room for what it changes %zu, more "
               "than the %zu a settings value may take",
               enemies, written, written + room, CCUserSettings::kMaxValueBytes);
    return false;
}

bool MissionManager::saveMissionProgress() {
    return m_currentMission && saveCurrentMission(m_currentMission);
}

bool MissionManager::saveCurrentMission(MissionInfo* mission) {
    if (!mission)
        return false;
    // The fighters and the rounds they fight in are one state on disk.
    CCUserSettings::FlushGroup together;
    CCUserSettings* store = settings();
    bool kept = keep(store, kMissionJson, mission->record.write());
    store->setIntegerForKey(kRoundIndex, mission->roundIndex);
    store->setStringForKey(kBeginId, mission->beginId);
    kept = keep(store, kPlayerSoldiers, mission->playerSoldiersToJson().write()) && kept;
    PlayerMaster* master = mission->getPlayerMaster();
    kept = keep(store, kPlayerMaster, master ? master->toSavedJson().write() : std::string()) && kept;
    store->flush();

    const std::string roundsText = savedRoundsText(mission->getRounds());
    kept = keep(store, kRounds, roundsText) && kept;
    store->flush();
    // The store logged what it refused; without rounds nothing resumes.
    return kept && !roundsText.empty();
}

bool MissionManager::keepToAskAgain(MissionInfo* mission) {
    if (!mission || mission->getCodenum() <= 0 || Novice::sharedNovice()->isActive() || hasBeginSent())
        return false;
    if (!mission->getPlayerSoldiers() || mission->getPlayerSoldiers()->count() == 0)
        mission->createPlayerSoldiers();
    if (!mission->getPlayerSoldiers() || mission->getPlayerSoldiers()->count() == 0)
        return false;
    return keepBeginSent(mission);
}

MissionInfo* MissionManager::loadCurrentMission() {
    MissionInfo* mission = nullptr;
    std::string why;
    readSavedMission(mission, why);
    if (why.empty())
        return mission;
    // Dropped whole, with the battle it was: a restart shows the menus.
    clearCurrentMission();
    SavedBattle::setSavedState(SavedBattle::kStateNone);
    SavedBattle::clearBoardLayout();
    if (keepToAskAgain(mission))
        CCLOGERROR("the saved battle cannot be played (%s); it is cleared, and its task %d is asked of the "
                   "server again",
                   why.c_str(), mission->getCodenum());
    else
        CCLOGERROR("the saved battle cannot be played (%s); it is cleared", why.c_str());
    return nullptr;
}

MissionInfo* MissionManager::resumeSavedMission() {
    MissionInfo* mission = loadCurrentMission();
    if (mission) {
        const int rounds = mission->getRounds() ? static_cast<int>(mission->getRounds()->count()) : 0;
        if (rounds >= mission->roundIndex)
            setCurrentMission(mission);
        else
            CCLOGERROR("saved mission stands at round %d of %d; not resumed", mission->roundIndex, rounds);
    }
    return m_currentMission;
}

std::string MissionManager::battleInPlay() {
    return text(kMissionJson).empty() ? std::string() : text(kBeginId);
}

void MissionManager::clearCurrentMission() {
    CCUserSettings* store = settings();
    // The battle is over: what was paid in it is settled or given up.
    PaidAct::endBattle(text(kBeginId));
    store->setStringForKey(kBeginId, "");
    store->setStringForKey(kMissionJson, "");
    store->setIntegerForKey(kRoundIndex, -1);
    store->setStringForKey(kRounds, "");
    store->setStringForKey(kPlayerSoldiers, "");
    store->setStringForKey(kPlayerMaster, "");
    store->flush();
}

void MissionManager::endCurrentMission() {
    clearCurrentMission();
    setCurrentMission(nullptr);
    // The result answered again ended on its own record, older than the
    // world: the header ends on the world's figures.
    if (m_resultAnsweredAgain) {
        m_resultAnsweredAgain = false;
        PlayerFigures::readAgain();
    }
}

void MissionManager::saveResult(MissionResultInfo* result) {
    if (!result)
        return;
    CCUserSettings* store = settings();
    store->setStringForKey(kResult, result->getResult().write());
    const JSONNode asked = sharedManager()->m_recordBeforeResult;
    store->setStringForKey(kUserInfoBefore,
                           (asked.exists() ? asked : TelCom::shared()->getUserInfo()).write());
    store->flush();
}

bool MissionManager::hasSavedResult() {
    return filledRecord(kResult).exists();
}

MissionResultInfo* MissionManager::loadSavedResult() {
    JSONNode record = filledRecord(kResult);
    if (!record.exists())
        return nullptr;
    MissionResultInfo* result = MissionResultInfo::create(record);
    result->setUserData(loadUserInfoAfter());
    return result;
}

JSONNode MissionManager::loadUserInfoBefore() {
    return filledRecord(kUserInfoBefore);
}

JSONNode MissionManager::loadUserInfoAfter() {
    return filledRecord(kUserInfoAfter);
}

void MissionManager::keepRecordBeforeResult(const JSONNode& record) {
    settings()->setStringForKey(kUserInfoBefore, record.write());
    settings()->flush();
}

void MissionManager::saveUserInfoAfter(const JSONNode& record) {
    settings()->setStringForKey(kUserInfoAfter, record.write());
    settings()->flush();
}

void MissionManager::clearResult() {
    CCUserSettings* store = settings();
    store->setStringForKey(kResult, "");
    store->setStringForKey(kUserInfoBefore, "");
    store->setStringForKey(kUserInfoAfter, "");
    store->flush();
}

namespace {

// The begin sent and not yet answered: {"mission": its record, "helperid",
// "soldiers": its team as saved, "reqId": its id}; "" when none.
const char* const kBeginSent = "kDefaultTaskBeginSent";

} // namespace

bool MissionManager::keepBeginSent(MissionInfo* mission) {
    JSONNode record = JSONNode::object();
    record.push_back("mission", mission->record);
    record.push_back("helperid", JSONNode(mission->helperUid));
    record.push_back("soldiers", mission->playerSoldiersToJson());
    record.push_back(PaidAct::kIdMember, JSONNode(mission->beginId));
    const bool kept = keep(settings(), kBeginSent, record.write());
    if (!kept)
        CCLOGERROR("task %d: its begin cannot be kept; a game ended before the reply loses it",
                   mission->getCodenum());
    settings()->flush();
    // On disk before the request leaves: the server charges on receipt.
    CCUserSettings::waitForWrites();
    return kept;
}

bool MissionManager::isBeginSentOf(MissionInfo* mission) {
    if (!mission || !hasBeginSent())
        return false;
    // Its task alone is read: the rest of the record is the restart's business.
    const JSONNode record = filledRecord(kBeginSent).find("mission");
    if (!record.isObject())
        return false;
    MissionInfo* sent = MissionInfo::createWithJson(record);
    return sent->getCodenum() == mission->getCodenum() && sent->type == mission->type;
}

std::string MissionManager::sentBeginId(JSONNode record) {
    std::string id = textMember(record, PaidAct::kIdMember);
    if (!id.empty())
        return id;
    // A begin kept before begins had ids goes on under one of its own.
    id = PaidAct::newId();
    record.erase(PaidAct::kIdMember);
    record.push_back(PaidAct::kIdMember, JSONNode(id));
    keep(settings(), kBeginSent, record.write());
    settings()->flush();
    CCUserSettings::waitForWrites();
    return id;
}

JSONNode MissionManager::sentBeginParams() {
    JSONNode record = filledRecord(kBeginSent);
    const JSONNode mission = record.find("mission");
    if (!mission.isObject())
        return JSONNode();
    MissionInfo* sent = MissionInfo::createWithJson(mission);
    return taskBeginParams(sent->type, sent->getCodenum(), textMember(record, "helperid"),
                           sentBeginId(record));
}

bool MissionManager::hasBeginSent() {
    return !text(kBeginSent).empty();
}

void MissionManager::clearBeginSent() {
    if (!hasBeginSent())
        return;
    settings()->setStringForKey(kBeginSent, "");
    settings()->flush();
}

MissionInfo* MissionManager::loadBeginSent() {
    if (!hasBeginSent())
        return nullptr;
    JSONNode record = filledRecord(kBeginSent);
    JSONNode missionRecord = record.find("mission");
    JSONNode soldiers = record.find("soldiers");
    if (!isFilled(missionRecord) || !soldiers.isArray() || soldiers.empty()) {
        CCLOGERROR("the record of a begun task is broken; it is cleared");
        clearBeginSent();
        return nullptr;
    }
    MissionInfo* mission = MissionInfo::createWithJson(missionRecord);
    mission->helperUid = textMember(record, "helperid");
    mission->beginId = sentBeginId(record);
    // The soldiers are a list of at least one (checked above).
    mission->setPlayerSoldiers(
        savedRecordsOf<SoldierInfo>(soldiers, "begun task's soldiers", MissionInfo::kMostPlayerSoldiers));
    return mission;
}

bool MissionManager::keepBegunMission(MissionInfo* mission) {
    bool kept = false;
    {
        CCUserSettings::FlushGroup together;
        kept = saveCurrentMission(mission);
        if (kept) {
            SavedBattle::setSavedState(SavedBattle::kStateFighting);
            clearBeginSent();
        }
    }
    // On disk before anything else happens: a save left to the writer thread
    // could still be on its way when the game is ended.
    CCUserSettings::waitForWrites();
    return kept;
}
