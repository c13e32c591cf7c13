/*
 * Turns a task result into the figures the experience bar runs through, one level at a time. The
 * stage readers ask entryValue for an entry of the reply's level table, which it extends by one
 * "exp" from the result's new record; what is not found there becomes the session record's figure,
 * 0 or no gain. applyResultUserData replaces that session record, so it has to run after the last
 * stage was read: earlier, stage 1 would start from the new experience.
 */
#include "missions/result/ResultLevelStages.h"

#include <algorithm>
#include <climits>

#include "game/missions/MissionResultInfo.h"
#include "net/json/ReplyFigures.h"
#include "net/json/ReplyList.h"
#include "net/records/PlayerRecord.h"
#include "net/session/TelCom.h"

namespace {

bool hasMembers(const JSONNode& node) {
    return (node.isObject() || node.isArray()) && !node.empty();
}

JSONNode levelTable(MissionResultInfo* result) {
    JSONNode table = result ? result->getHasLevelUp() : JSONNode();
    return table.isArray() && !table.empty() ? table : JSONNode();
}

JSONNode sessionRecord() {
    return TelCom::shared()->getUserInfo();
}

// Entry j's member; false when the table lacks the entry. The entry one past
// the table is the level after the last one reached: its "exp" is the new
// record's "userInfo_nextExp".
bool entryValue(MissionResultInfo* result, int j, const char* member, int* value) {
    JSONNode table = levelTable(result);
    if (!table.exists() || j < 0)
        return false;
    const size_t size = heldReplyEntries(table);
    if (static_cast<size_t>(j) < size) {
        JSONNode entry = table.at(static_cast<size_t>(j));
        if (!entry.isObject() || !entry.has(member))
            return false;
        *value = static_cast<int>(
            replyFigure(entry.find(member), std::string("task/portend level table ") + member));
        return true;
    }
    // With two entries held, j = 2 is the one past the table: its "exp" comes from the new record,
    // while "pow" and "cost" have no value there, so levelGain gives 0. The string_view compares
    // the text, where a plain == would compare pointers.
    if (static_cast<size_t>(j) == size && std::string_view(member) == "exp") {
        JSONNode after = result->getUserData();
        if (!hasMembers(after) || !after.has("userInfo_nextExp"))
            return false;
        *value = getUserNextExp(after);
        return true;
    }
    return false;
}

int levelGain(MissionResultInfo* result, int stage, const char* member) {
    int before = 0, after = 0;
    // Both entries must be readable: "pow" 20 in entry 0 and 23 in entry 1 make stage 1 gain 3,
    // but one figure alone would pass for a huge gain.
    if (!entryValue(result, stage - 1, member, &before) || !entryValue(result, stage, member, &after))
        return 0;
    // Two figures of the reply: their difference may pass an int.
    return static_cast<int>(
        std::clamp(static_cast<long long>(after) - before, 0LL, static_cast<long long>(INT_MAX)));
}

} // namespace

int getStageStartExp(MissionResultInfo* result, int stage) {
    if (stage <= 1)
        return getUserExp(sessionRecord());
    int exp = 0;
    return entryValue(result, stage - 1, "exp", &exp) ? exp : 0;
}

int getStageBaseExp(MissionResultInfo* result, int stage) {
    int exp = 0;
    return entryValue(result, stage - 1, "exp", &exp) ? exp : getUserBaseExp(sessionRecord());
}

int getStageNextExp(MissionResultInfo* result, int stage) {
    int exp = 0;
    return entryValue(result, stage, "exp", &exp) ? exp : getUserNextExp(sessionRecord());
}

int getLevelPowGain(MissionResultInfo* result, int stage) {
    return levelGain(result, stage, "pow");
}

int getLevelCostGain(MissionResultInfo* result, int stage) {
    return levelGain(result, stage, "cost");
}

float getStagePercent(float value, float base, float next) {
    // This also keeps a zero or negative span out of the division. Otherwise 150 between 100 and
    // 300 gives 50 * 100 / 200 = 25.
    if (next <= base)
        return 100.f;
    return std::clamp((value - base) * 100.f / (next - base), 0.f, 100.f);
}

void applyResultUserData(MissionResultInfo* result) {
    if (!result)
        return;
    JSONNode data = result->getUserData();
    if (hasMembers(data))
        TelCom::shared()->setUserInfo(data);
}
