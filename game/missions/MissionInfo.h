#pragma once
// MissionInfo: one task (or the header entry of a task series) in memory, with
// the fighters the player takes into it.
//
// Object members are retained by their setters (the old value released); JSON
// members are copied.
#include <cstddef>
#include <string>

#include "engine/support/CCArray.h"
#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

class PlayerMaster;
class RoundInfo;
class SocialDataItem;

class MissionInfo : public CCObject {
public:
    // The most rounds (waves) a mission holds; the content's hold five. A
    // battle is kept in one settings value (1 MiB), and the largest within
    // the bounds, fifty rounds of RoundInfo::kMostEnemies, each enemy a
    // record of the local server's largest (about 1.9 KB saved once the battle
    // has grown it), takes about 0.6 MB: room to spare for a server's larger
    // records. A task/begin reply with more is refused before the battle.
    static constexpr size_t kMostRounds = 50;
    // The slots of a team, and the most soldiers of the player's side a
    // saved battle holds: the team's and the helper.
    static constexpr unsigned int kTeamSlots = 5;
    static constexpr size_t kMostPlayerSoldiers = kTeamSlots + 1;

    MissionInfo() = default;
    ~MissionInfo() override;

    // A task (or a series header) from its TaskRecord: "name", "codenum",
    // "desc", "flag", "type", "brave" and "ports", and the whole record kept.
    // Missing members give the defaults; mistyped or negative counts are logged.
    static MissionInfo* createWithJson(const JSONNode& record);

    // The player's fighters from the card team: one own card per filled slot,
    // with its slot as index. clearPlayerSoldiers drops the list.
    void createPlayerSoldiers();
    void clearPlayerSoldiers();
    // The chosen helper joins the fighters: its leader card as the last
    // fighter (index: the number of fighters before it; side 2 for a friend, 1
    // for a stranger), only when the team holds a fighter; its "UID" becomes
    // helperUid, which task/begin sends.
    void setHelper(SocialDataItem* helper);
    // A round is over: the next roundIndex (returned); the side's skills of the
    // round are forgotten, the fighters' running skills are not.
    int nextRound();
    // The round at roundIndex; null past the last round (a mission resumed at
    // its end) or without rounds.
    RoundInfo* getCurrentRound();

    // The series rule in force and its five multipliers ("expMul", "coinMul",
    // "goldMul", "braveMul", "rateMul"; a missing or unusable one stays 1).
    void setRule(const JSONNode& rule);
    void copyRule(MissionInfo* other);
    bool hasRule();
    bool hasLimitedRule();
    std::string getRuleDesc();
    // formatTimeLeft of the end time while a rule is in force, else "" (also
    // for an end time that is missing or no number).
    std::string getTimeLeftText();
    std::string getLimitedTimeLeftText();

    // What the defeated enemies of every round give, times the multiplier,
    // truncated toward zero.
    int getEarnedExp();
    int getEarnedCoin();
    // The drop records of the defeated enemies, round after round.
    JSONNode getDroppedCards();
    // Drops read of one round: an enemy drops one card at most, and a wave
    // holds far fewer enemies.
    static constexpr size_t kMostDropsOfRound = 100;

    // The done state the pages show: doneState once computed (a series
    // header), else the record's own "done" (-1 when missing).
    int getDoneState();
    // A series header's done state from its "tsks" list (the header first): the
    // state of the first task that has one; when that is started or completed,
    // the first later state that differs from it.
    static void computeSeriesDoneState(MissionInfo* header, const JSONNode& tasks);

    // The fighters as a list of saved records, in order (empty without fighters).
    JSONNode playerSoldiersToJson();

    virtual std::string getName() { return m_name; }
    virtual void setName(const std::string& name) { m_name = name; }
    virtual int getCodenum() { return m_codenum; }
    virtual void setCodenum(int codenum) { m_codenum = codenum; }
    virtual std::string getDesc() { return m_desc; }
    virtual void setDesc(const std::string& desc) { m_desc = desc; }
    // The task's rounds (RoundInfo), set when the task has begun; null before.
    virtual CCArray* getRounds() { return m_rounds; }
    virtual void setRounds(CCArray* rounds);
    // The series' end time in server seconds; null when none.
    virtual JSONNode getEndtime() { return m_endtime; }
    virtual void setEndtime(const JSONNode& endtime) { m_endtime = endtime.duplicate(); }
    // The player's fighters (SoldierInfo): team cards in slot order, the helper
    // last; null before the list is built.
    virtual CCArray* getPlayerSoldiers() { return m_playerSoldiers; }
    virtual void setPlayerSoldiers(CCArray* soldiers);
    // 0 a normal series, 1 a limited-time series.
    virtual PlayerMaster* getPlayerMaster() { return m_playerMaster; }
    virtual void setPlayerMaster(PlayerMaster* master);
    virtual int getSeriesKind() { return m_seriesKind; }
    virtual void setSeriesKind(int kind) { m_seriesKind = kind; }

    // Plain members their users read directly.
    JSONNode rule;
    float expMul = 1, coinMul = 1, goldMul = 1, braveMul = 1, rateMul = 1;
    int flag = 0;
    int type = 0;
    int brave = 0;
    // The stamina a start costs: brave x the series' braveMul, rounded up.
    int staminaCost() const;
    int ports = 0;
    int doneState = -1;
    std::string helperUid;
    // The id of the begin that began this run of the task (its paid act's
    // "reqId"): the battle's own, by which its revive and its result are
    // known, kept with the begun battle. "" before the begin.
    std::string beginId;
    int roundIndex = 0;
    JSONNode record = JSONNode::object();

private:
    std::string m_name;
    int m_codenum = 0;
    std::string m_desc;
    CCArray* m_rounds = nullptr;
    JSONNode m_endtime;
    CCArray* m_playerSoldiers = nullptr;
    PlayerMaster* m_playerMaster = nullptr;
    int m_seriesKind = 0;
};

// The number of cards the mission has dropped so far.
int getRewardCardCount(MissionInfo* mission);
// Their "rarityNo" texts (CCString, "" when a card has none), in the same
// order, of the first `most` cards at most; autoreleased.
CCArray* getRewardCardRarities(MissionInfo* mission, size_t most = static_cast<size_t>(-1));
