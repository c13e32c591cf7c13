/*
 * Implements the DSkillBattle interface over plain fields, so skill code that goes through the
 * current battle reads and writes values a test can inspect directly. Constructing the battle
 * builds the team troop and makes the battle current; addCard and addEnemy then fill the two rows.
 * The overrides turn a DTroop handle back into its FakeTroop to reach the field or the skill list
 * behind it. Heals, skill attacks, freezes and gem changes are also kept in vectors in call order.
 * passRound, hitTeam and restore drive the skill lists, and rely on make having given the troop
 * its list and buff node.
 */
#pragma once
// A stand-in battle for the skills: plain troops with the numbers skills read
// and write, a team that keeps its reductions like the real one, an enemy row
// and a board of type counts. Each troop has a real skill list and buff node,
// so lists, records and icons run as in a battle. Troop handles are the
// FakeTroop addresses; nothing dereferences them as DTroop.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/skills/DSkill.h"
#include "battle/skills/DSkillBattle.h"
#include "battle/skills/DSkillDisplay.h"
#include "battle/skills/DTroopSKillManager.h"
#include "engine/nodes/CCNode.h"

// Holds one reference to its skill list and one to its buff node and gives both back on
// destruction. A copy would release them a second time, so troops live in unique_ptrs and are
// passed by pointer.
struct FakeTroop {
    FakeTroop(bool enemy, int element) : isEnemy(enemy), element(element) {}
    ~FakeTroop() {
        if (list)
            list->release();
        if (buffNode)
            buffNode->release();
    }
    DTroop* handle() { return reinterpret_cast<DTroop*>(this); }

    bool isEnemy;
    int element;
    int active = 0;
    int passive = 0;
    float attack = 1000, baseAttack = 1000;
    float baseRecover = 100;
    float multiHit = 0, baseMultiHit = 0;
    float hp = 1000, maxHP = 1000;
    float turnCounter = 0, turnPeriod = 3;
    // Stays -1 until delayEnemyTurn writes it, so a test can tell whether the countdown was ever
    // refreshed.
    int shownCountdown = -1;
    int totalRound = 0;
    int poisonHits = 0;
    // Maps the skill id in decimal to the troop's totalRound when the skill was added; restore
    // hands over both so the elapsed rounds can be taken off.
    std::map<std::string, int> record; // the fighter record's running skills
    DTroopSKillManager* list = nullptr;
    CCNode* buffNode = nullptr;
};

struct SkillAttackCall {
    FakeTroop* card;
    int damage;
    bool all;
};

class FakeSkillBattle : public DSkillBattle {
public:
    FakeSkillBattle() {
        teamTroop = make(false, -1);
        teamTroop->hp = teamTroop->maxHP = 3000;
        DSkillBattle::setCurrent(this);
    }
    // Clears the current battle only if it is still this one, so destroying an older battle does
    // not unset a newer one. This runs before m_troops frees the troops.
    ~FakeSkillBattle() override {
        if (DSkillBattle::current() == this)
            DSkillBattle::setCurrent(nullptr);
    }

    // The pointer stays valid as long as the battle does, since m_troops owns the troop and moves
    // only unique_ptrs when it grows.
    FakeTroop* addCard(int element, int active = 0, int passive = 0) {
        FakeTroop* card = make(false, element);
        card->active = active;
        card->passive = passive;
        cards.push_back(card);
        return card;
    }
    FakeTroop* addEnemy(int element, float maxHP = 1000) {
        FakeTroop* enemy = make(true, element);
        enemy->hp = enemy->maxHP = maxHP;
        enemyRow.push_back(enemy);
        return enemy;
    }
    static FakeTroop* of(DTroop* troop) { return reinterpret_cast<FakeTroop*>(troop); }

    // One round for every troop, as "UpdateRound" gives it.
    void passRound() {
        // all() returns a copy, so the walk is unaffected if a row changes meanwhile. The count
        // goes up after onRoundPassed, so a skill recorded during that call carries the old round
        // number.
        for (FakeTroop* troop : all()) {
            troop->list->onRoundPassed();
            ++troop->totalRound;
        }
    }
    // An enemy blow on the team, as the team takes it.
    void hitTeam(float value) {
        teamTroop->hp = std::max(0.0f, teamTroop->hp - value);
        if (teamTroop->hp <= 0)
            teamTroop->list->applyRebornSkills();
    }
    // The resume of a troop's record, as DTroop::restoreSkillEffects does it.
    void restore(FakeTroop* troop) { troop->list->restoreFromRecord(troop->record, troop->totalRound); }

    DTroopSKillManager* skillListOf(DTroop* t) override { return of(t)->list; }
    int activeSkillOf(DTroop* t) override { return of(t)->active; }
    int passiveSkillOf(DTroop* t) override { return of(t)->passive; }
    int elementOf(DTroop* t) override { return of(t)->element; }
    float attackOf(DTroop* t) override { return of(t)->attack; }
    float baseAttackOf(DTroop* t) override { return of(t)->baseAttack; }
    void setAttack(DTroop* t, float attack) override { of(t)->attack = attack; }
    float baseRecoverOf(DTroop* t) override { return of(t)->baseRecover; }
    float baseMultiHitOf(DTroop* t) override { return of(t)->baseMultiHit; }
    void setMultiHit(DTroop* t, float percent) override { of(t)->multiHit = percent; }
    // emplace keeps the first round recorded for an id, but the list is told on every call, even
    // for a duplicate.
    void addSkillEffect(DTroop* t, int id) override {
        of(t)->record.emplace(std::to_string(id), of(t)->totalRound);
        of(t)->list->addRunningSkill(id);
    }
    void updateSkill(DTroop* t, int id) override {
        of(t)->list->addPassiveSkill(id);
        of(t)->list->tickPassiveSkills();
    }
    // Erases the record alone; the list's own entry is not touched here.
    void removeSkillEffect(DTroop* t, int id) override { of(t)->record.erase(std::to_string(id)); }
    DSkillDisplay* showBuffIcon(DTroop* t, int value, int id) override {
        if (of(t)->isEnemy)
            return DSkillDisplay_NPC::addToBuffNode(of(t)->buffNode, value, id);
        return DSkillDisplay::addToBuffNode(of(t)->buffNode, value, id);
    }
    void skillAttack(DTroop* card, int damage, bool all) override {
        skillAttacks.push_back({of(card), damage, all});
    }

    DTroop* team() override { return teamTroop->handle(); }
    std::vector<DTroop*> teamRow() override {
        std::vector<DTroop*> row;
        for (FakeTroop* card : cards)
            row.push_back(card->handle());
        return row;
    }
    float teamHP() override { return teamTroop->hp; }
    float teamMaxHP() override { return teamTroop->maxHP; }
    // The log keeps the full amount and only the HP is capped: at 2900 of 3000, a heal of 200 logs
    // 200 and ends at 3000.
    void healTeam(int amount) override {
        heals.push_back(amount);
        teamTroop->hp = std::min(teamTroop->maxHP, teamTroop->hp + static_cast<float>(amount));
    }
    // Element -1 means all five. The larger percentage wins, so 30 followed by 50 gives 50, and a
    // later 20 changes nothing.
    void setDamageReduction(int element, int percent) override {
        for (int e = 0; e < 5; ++e)
            if (element == -1 || element == e)
                reduction[e] = std::max(reduction[e], percent);
    }
    // setDamageReduction can only raise a value, so ending one reduction means clearing them all
    // first and then having the team's list reactivate its own.
    void resetDamageReduction() override {
        reduction = {};
        teamTroop->list->reactivateSkillOfType(kSkillTypeDamageReduce);
    }

    std::vector<DTroop*> enemies() override {
        std::vector<DTroop*> row;
        for (FakeTroop* enemy : enemyRow)
            row.push_back(enemy->handle());
        return row;
    }
    void setEnemyDefenceFactor(float factor) override { defenceFactor = factor; }
    // Takes a share of the maximum HP, not of what is left, cut to a whole number: 2 % of 333 is
    // 6.66 and costs 6.
    void takePercentDamage(DTroop* enemy, int percent, DTroop*) override {
        of(enemy)->hp -=
            static_cast<float>(static_cast<int>(of(enemy)->maxHP * static_cast<float>(percent) * 0.01));
    }
    void takePoisonDamage(DTroop* enemy, int percent) override {
        ++of(enemy)->poisonHits;
        takePercentDamage(enemy, percent, nullptr);
        of(enemy)->list->flashSkillIcon(kSkillTypePoison);
    }
    // Pushing the counter back lengthens the wait: with period 3 and counter 0, a delay of 2 gives
    // counter -2 and a countdown of 5.
    int delayEnemyTurn(DTroop* enemy, int rounds) override {
        FakeTroop* e = of(enemy);
        e->turnCounter -= static_cast<float>(rounds);
        e->shownCountdown = static_cast<int>(e->turnPeriod - e->turnCounter);
        return e->shownCountdown;
    }

    void startFreeze(float seconds) override { freezes.push_back(seconds); }
    void setMoveTime(float seconds) override { moveTime = seconds; }
    void resetMoveTime() override { moveTime = 1.5f; }
    bool hasGemOfType(int type) override { return type > 5 || gems[type] > 0; }
    // Each request is logged, but counts move only when both types are on the board: turning 0
    // into 1 at the start leaves none of 0 and ten of 1.
    void changeGemType(int from, int to) override {
        changes.push_back({from, to});
        if (from >= 0 && from <= 5 && to >= 0 && to <= 5) {
            gems[to] += gems[from];
            gems[from] = 0;
        }
    }

    FakeTroop* teamTroop = nullptr;
    std::vector<FakeTroop*> cards;
    std::vector<FakeTroop*> enemyRow;
    std::vector<SkillAttackCall> skillAttacks;
    std::vector<int> heals;
    std::array<int, 5> reduction = {};
    float defenceFactor = 1.0f;
    std::vector<float> freezes;
    float moveTime = 1.5f;
    std::array<int, 6> gems = {5, 5, 5, 5, 5, 5};
    std::vector<std::pair<int, int>> changes;

private:
    std::vector<FakeTroop*> all() {
        std::vector<FakeTroop*> troops(cards);
        troops.insert(troops.end(), enemyRow.begin(), enemyRow.end());
        troops.push_back(teamTroop);
        return troops;
    }
    // The list is created with the troop's heap address, which stays the same when the unique_ptr
    // moves into m_troops. The retain pairs with the release in ~FakeTroop; the new node already
    // starts with one reference.
    FakeTroop* make(bool enemy, int element) {
        auto troop = std::make_unique<FakeTroop>(enemy, element);
        troop->list = DTroopSKillManager::createForTroop(troop->handle());
        troop->list->retain();
        troop->buffNode = new CCNode();
        m_troops.push_back(std::move(troop));
        return m_troops.back().get();
    }
    std::vector<std::unique_ptr<FakeTroop>> m_troops;
};
