#pragma once
// The game's content: the card catalogue, skill texts, the mission tree, the
// summon and login configuration and the simulated players, read from the
// JSON files of one folder and checked as a whole before the server starts.
//
// GameContent::load throws ContentError whose message names the file and the
// entry at fault ("cards.json: card 17: skill 950 is not a skill the game
// knows"). A loaded GameContent is immutable and may be read from any thread.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/json/JSONNode.h"

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CardKind {
    int cardId = 0;
    int cardImage = 0;
    std::string name;
    int attrNo = 0;
    int rarityNo = 0;
    std::string rarity;
    int cardType = 0;
    int cardSize = 1;
    int maxLevel = 1;
    int hp[2] = {0, 0}; // at level 1 and at the highest level
    int atk[2] = {0, 0};
    int restore[2] = {0, 0};
    int expPerLevel = 1; // experience where level L begins: expPerLevel x (L - 1)^2
    int spend = 0;
    int forCombineExp = 0;
    int sellingPrice = 0;
    int skill = 0;
    int skillTurn = 0;
    int passiveSkill = 0;
    int evolvesFrom = 0;              // 0 for a base card
    std::vector<int> evolveMaterials; // card ids spent to evolve into this card
};

struct SkillText {
    std::string name;
    std::string desc;
};

struct EnemySpec {
    int cardId = 0;
    int hp = 1;
    int atk = 0;
    int def = 0;
    int turn = 1;
    int exp = 0;
    int coin = 0;
    bool boss = false;
    int dropCardId = 0; // 0: drops nothing
    int dropLevel = 1;
    int dropRate = 0; // per cent
};

struct TaskSpec {
    int codenum = 0;
    std::string name;
    std::string desc;
    int type = 0;
    int flag = 0;
    int brave = 0;
    int scene = 1;
    std::vector<std::vector<EnemySpec>> rounds;
};

struct RuleSpec {
    std::string desc;
    double expMul = 1, coinMul = 1, goldMul = 1, braveMul = 1, rateMul = 1;
};

struct SeriesSpec {
    int codenum = 0;
    std::string name;
    std::string desc;
    int group = 0; // 0 normal, 1 limited-time
    bool tutorial = false;
    bool weekly = false; // limited series open all week, ending each Monday 00:00 UTC
    int firstClearGems = 0;
    std::vector<RuleSpec> rules;
    std::vector<TaskSpec> tasks;
};

struct GachaSpec {
    int type = 0;
    std::string title, desc, info;
    int gems = 0, firstGems = 0, pt = 0;
    int cardNum = 1;
    bool daily = false;    // one free draw a day
    bool tutorial = false; // only while the tutorial runs, once
    int startHour = 0, endHour = 24;
    int minRarity = 1, maxRarity = 6;
};

struct LoginGiftDay {
    std::string type; // "card", "coin", "gem", "pt"
    std::string val;  // card id text for a card, else the amount
    std::string text;
};

struct LevelRules {
    int maxLevel = 99;
    int expLinear = 30, expSquare = 10;
    int powerBase = 20, powerPerLevel = 1;
    int costBase = 20, costPerLevel = 2;
    int friendsBase = 20, friendsPerFiveLevels = 1;
    // Experience total at which a level begins.
    long long expAt(int level) const;
    int powerMaxAt(int level) const { return powerBase + powerPerLevel * (level - 1); }
    int costAt(int level) const { return costBase + costPerLevel * (level - 1); }
    int friendsMaxAt(int level) const { return friendsBase + friendsPerFiveLevels * ((level - 1) / 5); }
};

struct LoginSpec {
    int powerTimer = 600;
    int newCoins = 0, newGems = 0, newPt = 0, bagMax = 60, bagMaxBuy = 200;
    std::map<int, std::vector<int>> starterCards; // by class 1..3
    std::vector<int> extraCards;
    LevelRules levels;
    JSONNode buyItem;
    std::vector<LoginGiftDay> loginGiftDays;
    struct ShareGift {
        int type = 1; // 1 coins, 2 PT, 3 gems
        int val = 0;
    };
    std::vector<ShareGift> shareGifts; // by occasion
    int helperFriendPoints = 10, helperStrangerPoints = 5, helperFriendCooldown = 3600, helperCount = 10;
    // What an inviter gets in the gift box as the players who named them as
    // referrer reach each count, lowest count first.
    struct InviteReward {
        int invitees = 1;
        std::string kind; // a gift kind: "coins", "gems", "exp", "pt", "card"
        int val = 0;      // the amount, or the card id
    };
    std::vector<InviteReward> inviteRewards;
    std::string welcomeHead;
    JSONNode otherConfig;
    std::string storeVersion;
};

struct SimPlayer {
    std::string uid;
    std::string nick;
    int level = 1;
    int leaderCardId = 0;
    int leaderLevel = 1;
    std::vector<int> team; // further card ids
    long long lastLoginAgo = 0;
};

class GameContent {
public:
    // Reads and checks every file of the folder. Throws ContentError.
    static GameContent load(const std::string& dir);
    static std::string defaultDir();

    std::string dir;
    std::map<int, CardKind> cards;
    std::map<int, SkillText> skills;
    std::vector<SeriesSpec> series; // group 0 first, then group 1, in file order
    std::map<int, GachaSpec> gacha;
    std::map<int, int> rarityWeights;
    LoginSpec login;
    std::vector<SimPlayer> players;

    const CardKind* card(int cardId) const;
    const SimPlayer* player(const std::string& uid) const;
    // The task and its series by codenum; null when there is none.
    const TaskSpec* task(int codenum, const SeriesSpec** seriesOut = nullptr) const;
    // The card id an evolution of this card gives; 0 when it has none.
    int evolutionOf(int cardId) const;
};

// Skill ids the game's battle gives an effect to: active skills, and the
// subset that works as a leader skill.
bool isKnownActiveSkill(int id);
bool isKnownLeaderSkill(int id);
