/*
 * Reads the game's content from JSON files in one directory into a single GameContent and stops
 * with a ContentError at the first check that fails. Each loader parses its file, pulls values out
 * through small helpers that test presence, type and range, and carries a Where along so that the
 * error names the file and entry. The order of loading matters: skills come before cards, whose
 * skills must have a text, and cards come before missions, draws, login rules and simulated
 * players, which name cards by id. The lookups at the end search the loaded data and hand out
 * pointers into it.
 */
#include "tools/game-server/GameContent.h"

#include <set>

#include "net/json/JSONFile.h"

namespace {

// Where a value came from, for the error message: "cards.json: card 17".
struct Where {
    // An empty entry means the file as a whole, and fail then leaves out the second part of the
    // message.
    std::string file;
    std::string entry;
    // Being noreturn, it lets the helpers go straight on after a failed check without a return of
    // their own.
    [[noreturn]] void fail(const std::string& what) const {
        throw ContentError(file + (entry.empty() ? "" : ": " + entry) + ": " + what);
    }
    // Returns a longer place and leaves this one as it was, so a loop can derive one per element:
    // "card 17" and "pool" give "card 17, pool".
    Where at(const std::string& inner) const {
        return Where{file, entry.empty() ? inner : entry + ", " + inner};
    }
};

// The reader reports a failure by an empty optional and fills in the error text, which becomes the
// exception's message as it stands.
JSONNode readJson(const std::string& dir, const std::string& name) {
    std::string error;
    std::optional<JSONNode> parsed = readJSONFile(dir + "/" + name, &error);
    if (!parsed)
        throw ContentError(error);
    return *parsed;
}

// Tests only that the key is there. The kind of value is left to the callers, such as needInt and
// needArray.
JSONNode need(const Where& where, const JSONNode& node, const char* key) {
    JSONNode value = node.find(key);
    if (!value.exists())
        where.fail(std::string("\"") + key + "\" is missing");
    return value;
}

// Both bounds are inclusive. They are long long, while the result is an int, so a caller must keep
// them within the range of int for the cast below to preserve the value.
int needInt(const Where& where, const JSONNode& node, const char* key, long long lo, long long hi) {
    JSONNode value = need(where, node, key);
    if (!value.isNumber())
        where.fail(std::string("\"") + key + "\" is not a number");
    const long long n = value.asInt();
    // The comparison with the floating value rejects fractions: 2.5 equals no whole number, so it
    // fails whatever asInt makes of it.
    if (n < lo || n > hi || value.asFloat() != static_cast<double>(n))
        where.fail(std::string("\"") + key + "\" is " + value.asString() + ", not a whole number from " +
                   std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(n);
}

// The range applies only to a value that is present, so the fallback may lie outside it. loadCards
// uses this for evolvesFrom, where 0 stands for a missing key but a written 0 is refused. A
// present but wrong value is an error and does not become the fallback.
int optInt(const Where& where, const JSONNode& node, const char* key, int fallback, long long lo,
           long long hi) {
    return node.has(key) ? needInt(where, node, key, lo, hi) : fallback;
}

std::string needText(const Where& where, const JSONNode& node, const char* key) {
    JSONNode value = need(where, node, key);
    if (!value.isString() || value.asString().empty())
        where.fail(std::string("\"") + key + "\" is not a non-empty text");
    return value.asString();
}

// Unlike the other helpers this one raises no error: a value that is missing or is not a string
// reads as empty text.
std::string optText(const JSONNode& node, const char* key) {
    return node.find(key).isString() ? node.find(key).asString() : "";
}

// A missing key gives 1, which leaves a product unchanged. A given value must be above 0 and at
// most 100, and fractions are welcome.
double optMul(const Where& where, const JSONNode& node, const char* key) {
    if (!node.has(key))
        return 1;
    JSONNode value = node.find(key);
    if (!value.isNumber() || value.asFloat() <= 0 || value.asFloat() > 100)
        where.fail(std::string("\"") + key + "\" is not a multiplier above 0");
    return value.asFloat();
}

// An empty list passes, so a caller that needs elements has to test for them itself.
JSONNode needArray(const Where& where, const JSONNode& node, const char* key) {
    JSONNode value = need(where, node, key);
    if (!value.isArray())
        where.fail(std::string("\"") + key + "\" is not a list");
    return value;
}

// The second value may equal the first, which makes a stat that never grows, but it may not be
// lower: [5, 5] passes and [5, 4] fails. The pair is written to out only after the tests have
// passed.
void needPair(const Where& where, const JSONNode& node, const char* key, int out[2]) {
    JSONNode value = needArray(where, node, key);
    if (value.size() != 2 || !value.at(0).isNumber() || !value.at(1).isNumber() || value.at(0).asInt() < 0 ||
        value.at(1).asInt() < value.at(0).asInt() || value.at(1).asInt() > 1000000)
        where.fail(std::string("\"") + key + "\" is not [level-1 value, highest-level value]");
    out[0] = static_cast<int>(value.at(0).asInt());
    out[1] = static_cast<int>(value.at(1).asInt());
}

// Upper bound for the ids read from the files; it fits an int, as needInt requires.
constexpr int kMaxId = 100000000;
constexpr int kScreenWidth = 640; // design units
constexpr int kBossCardSize = 10; // a boss's enemy record says this size class

// The width of an enemy's picture by its size class ("cardSize"), as the art
// draws it: five of class 1 fill the screen.
int enemyFigureWidth(int cardSize) {
    // Only the classes whose width differs from 128 have a case. Class 1 takes the default, and 5
    // times 128 is the 640 of the screen. Classes 5 to 9, which loadCards also accepts, get the
    // same 128.
    switch (cardSize) {
    case 0:
        return 98;
    case 2:
        return 160;
    case 3:
        return 210;
    case 4:
        return 310;
    case 10:
        return 640;
    default:
        return 128;
    }
}

// Fills the table of skill texts, keyed by the id that serves as the member name in the JSON
// object. It has to run before loadCards, which looks up each card's skills in it.
void loadSkills(GameContent& content) {
    const JSONNode root = readJson(content.dir, "skills.json");
    const Where file{"skills.json", ""};
    const JSONNode skills = need(file, root, "skills");
    if (!skills.isObject())
        file.fail("\"skills\" is not an object");
    for (const JSONMember& member : skills.members()) {
        const Where where = file.at("skill " + member.name);
        char* end = nullptr;
        // The end pointer shows whether the whole key was a number: "12a" stops at the "a" and is
        // refused.
        const long id = std::strtol(member.name.c_str(), &end, 10);
        // The empty key needs its own test, because strtol leaves the end pointer on the
        // terminator there too, just as after a complete number.
        if (member.name.empty() || *end != '\0')
            where.fail("the key is not a skill id");
        // Being on either list is enough here. Whether a skill suits the slot it is used in is
        // tested when a card names it.
        if (!isKnownActiveSkill(static_cast<int>(id)) && !isKnownLeaderSkill(static_cast<int>(id)))
            where.fail("is not a skill the game knows");
        content.skills[static_cast<int>(id)] =
            SkillText{needText(where, member.value, "name"), needText(where, member.value, "desc")};
    }
}

// Works in two passes. The first reads and stores the entries one by one; the second checks the
// evolution links, which can only be done once the whole list is in, since a card may name one
// that stands further down.
void loadCards(GameContent& content) {
    const JSONNode root = readJson(content.dir, "cards.json");
    const Where file{"cards.json", ""};
    const JSONNode list = needArray(file, root, "cards");
    for (size_t i = 0; i < list.size(); ++i) {
        const JSONNode entry = list.at(i);
        // The position serves as the name of the entry until its card_id is known; after that,
        // messages speak of the card.
        Where where = file.at("entry " + std::to_string(i));
        if (!entry.isObject())
            where.fail("is not an object");
        CardKind card;
        card.cardId = needInt(where, entry, "card_id", 1, kMaxId);
        where = file.at("card " + std::to_string(card.cardId));
        // Without this test the later entry would silently replace the earlier one in the map.
        if (content.cards.count(card.cardId))
            where.fail("card_id appears twice");
        card.cardImage = needInt(where, entry, "cardImage", 1, kMaxId);
        card.name = needText(where, entry, "name");
        card.attrNo = needInt(where, entry, "attrNo", 1, 5);
        card.rarityNo = needInt(where, entry, "rarityNo", 1, 6);
        card.rarity = needText(where, entry, "rarity");
        card.cardType = needInt(where, entry, "cardType", 11, 57);
        // The range above still lets through numbers such as 28 or 30. For attrNo 3 only 31 to 37
        // pass: the tens digit must repeat the element and the last digit must be 1 to 7.
        if (card.cardType / 10 != card.attrNo || card.cardType % 10 < 1 || card.cardType % 10 > 7)
            where.fail("cardType " + std::to_string(card.cardType) +
                       " must be the element digit then a type 1-7");
        card.cardSize = optInt(where, entry, "cardSize", 1, 0, 10);
        card.maxLevel = needInt(where, entry, "maxLevel", 1, 99);
        needPair(where, entry, "hp", card.hp);
        needPair(where, entry, "atk", card.atk);
        needPair(where, entry, "restore", card.restore);
        // needPair accepts 0, which is fine for attack and restore but not for hit points. Since
        // the pair cannot fall, testing the first value covers the second.
        if (card.hp[0] < 1)
            where.fail("\"hp\" must start at 1 or more");
        card.expPerLevel = needInt(where, entry, "expPerLevel", 1, 100000);
        card.spend = needInt(where, entry, "spend", 0, 1000);
        card.forCombineExp = needInt(where, entry, "forCombineExp", 0, 1000000);
        card.sellingPrice = needInt(where, entry, "sellingPrice", 0, 1000000);
        card.skill = needInt(where, entry, "skill", 0, kMaxId);
        card.skillTurn = needInt(where, entry, "skillTurn", 0, 99);
        card.passiveSkill = needInt(where, entry, "passiveSkill", 0, kMaxId);
        // 0 means no skill. Any other id must be on the active list and also have its text in
        // skills.json.
        if (card.skill != 0 && (!isKnownActiveSkill(card.skill) || !content.skills.count(card.skill)))
            where.fail("skill " + std::to_string(card.skill) + " is not a skill the game knows");
        // skillTurn may be 0 only for a card without a skill, which the range test alone cannot
        // express.
        if (card.skill != 0 && card.skillTurn < 1)
            where.fail("a card with a skill needs a \"skillTurn\" of 1 or more");
        // The same double test as for the active skill, but against the narrower leader list: 213
        // passes as a skill and fails here.
        if (card.passiveSkill != 0 &&
            (!isKnownLeaderSkill(card.passiveSkill) || !content.skills.count(card.passiveSkill)))
            where.fail("leader skill " + std::to_string(card.passiveSkill) +
                       " is not a skill the game knows");
        // 0 marks a card that evolves from none. The range starts at 1, so the file says this by
        // leaving the key out.
        card.evolvesFrom = optInt(where, entry, "evolvesFrom", 0, 1, kMaxId);
        if (card.evolvesFrom) {
            // The materials are required as soon as evolvesFrom is set, and refused without it, so
            // the two always come together.
            const JSONNode materials = needArray(where, entry, "evolveMaterials");
            if (materials.empty() || materials.size() > 5)
                where.fail("\"evolveMaterials\" must name 1 to 5 cards");
            for (size_t m = 0; m < materials.size(); ++m) {
                if (!materials.at(m).isNumber() || materials.at(m).asInt() < 1)
                    where.fail("\"evolveMaterials\" holds something that is not a card id");
                // Only the form of the id is known to be right at this point; whether such a card
                // exists is tested in the second pass. The same id may be listed more than once.
                card.evolveMaterials.push_back(static_cast<int>(materials.at(m).asInt()));
            }
        } else if (entry.has("evolveMaterials")) {
            where.fail("\"evolveMaterials\" without \"evolvesFrom\"");
        }
        content.cards[card.cardId] = card;
    }
    if (content.cards.empty())
        file.fail("holds no card");
    // The cards that some other card already evolves from. It keeps evolution a one-to-one step,
    // which evolutionOf relies on when it returns the first match.
    std::set<int> evolved;
    for (const auto& [id, card] : content.cards) {
        const Where where = file.at("card " + std::to_string(id));
        if (!card.evolvesFrom)
            continue;
        // A card naming itself is refused together with one naming an unknown id, under the same
        // message.
        if (card.evolvesFrom == id || !content.cards.count(card.evolvesFrom))
            where.fail("evolvesFrom names card " + std::to_string(card.evolvesFrom) +
                       ", which does not exist");
        // insert reports false in second when the id was already there, that is, when an earlier
        // card claimed the same base.
        if (!evolved.insert(card.evolvesFrom).second)
            where.fail("card " + std::to_string(card.evolvesFrom) + " evolves into two cards");
        for (int material : card.evolveMaterials)
            if (!content.cards.count(material))
                where.fail("evolution material " + std::to_string(material) + " does not exist");
    }
}

// Shared test for the card ids in the other files. It looks in the finished card table, so
// loadCards must have run; what is the word put before the id in the message.
void checkCard(const GameContent& content, const Where& where, int cardId, const char* what) {
    if (!content.cards.count(cardId))
        where.fail(std::string(what) + " " + std::to_string(cardId) + " does not exist");
}

// Reads the normal series, then the limited ones, into one list, so the normal ones come first.
// The nesting is series, task, round, enemy, and each level derives its own place for messages.
void loadMissions(GameContent& content) {
    const JSONNode root = readJson(content.dir, "missions.json");
    const Where file{"missions.json", ""};
    // One set for series and task codes of both groups, so a code names one thing only and task()
    // can find a task without being told its series.
    std::set<int> codes;
    for (int group = 0; group < 2; ++group) {
        const char* groupKey = group == 0 ? "normal" : "limited";
        // The normal group must be there, while a missing limited group counts as an empty list.
        const JSONNode list =
            group == 0 ? needArray(file, root, groupKey)
                       : (root.has(groupKey) ? needArray(file, root, groupKey) : JSONNode::array());
        for (size_t s = 0; s < list.size(); ++s) {
            const JSONNode entry = list.at(s);
            Where where = file.at(std::string(groupKey) + " series " + std::to_string(s));
            SeriesSpec series;
            series.group = group;
            series.codenum = needInt(where, entry, "codenum", 0, 2000000000);
            where = file.at("series " + std::to_string(series.codenum));
            series.name = needText(where, entry, "name");
            series.desc = optText(entry, "desc");
            series.tutorial = entry.find("tutorial").asBool();
            series.weekly = entry.find("weekly").asBool();
            series.firstClearGems = optInt(where, entry, "firstClearGems", 0, 0, 100000);
            // Compares two yes-or-no values, so a mismatch fails either way: code 0 without the
            // tutorial mark, or code 20000 with it.
            if (series.tutorial != (series.codenum <= 9999))
                where.fail("a series code of 9999 or less marks the tutorial series, and only it");
            // Together with the test above this leaves 0 as the only series code below 10000, and
            // at most one tutorial series.
            if (series.tutorial && (group != 0 || s != 0 || series.codenum != 0))
                where.fail("the tutorial series must be the first normal series, with code 0");
            if (!codes.insert(series.codenum).second)
                where.fail("code appears twice");
            // The rules are optional, and a multiplier left out of a rule counts as 1.
            if (entry.has("rules")) {
                const JSONNode rules = needArray(where, entry, "rules");
                for (size_t r = 0; r < rules.size(); ++r) {
                    const Where at = where.at("rule " + std::to_string(r));
                    const JSONNode rule = rules.at(r);
                    series.rules.push_back(RuleSpec{optText(rule, "desc"), optMul(at, rule, "expMul"),
                                                    optMul(at, rule, "coinMul"), optMul(at, rule, "goldMul"),
                                                    optMul(at, rule, "braveMul"),
                                                    optMul(at, rule, "rateMul")});
                }
            }
            const JSONNode tasks = needArray(where, entry, "tasks");
            if (tasks.empty())
                where.fail("has no task");
            for (size_t t = 0; t < tasks.size(); ++t) {
                const JSONNode taskNode = tasks.at(t);
                Where at = where.at("task " + std::to_string(t));
                TaskSpec task;
                task.codenum = needInt(at, taskNode, "codenum", 1, 2000000000);
                at = file.at("task " + std::to_string(task.codenum));
                // One unsigned comparison tests both ends. For series 10000, task 10001 gives 0
                // and 19999 gives 9998, which pass; 20000 gives 9999 and fails; 10000 gives -1,
                // which wraps to a huge number and fails too.
                if (static_cast<unsigned>(task.codenum - 1 - series.codenum) >= 9999u)
                    at.fail("code lies outside its series " + std::to_string(series.codenum) +
                            " (+1 to +9999)");
                if (!codes.insert(task.codenum).second)
                    at.fail("code appears twice");
                task.name = needText(at, taskNode, "name");
                task.desc = optText(taskNode, "desc");
                // Falls back to the number of the group: 0 for a normal series, 1 for a limited
                // one.
                task.type = optInt(at, taskNode, "type", group, 0, 1000);
                task.flag = optInt(at, taskNode, "flag", 0, 0, 1000);
                task.brave = needInt(at, taskNode, "brave", 0, 999);
                // The game never resumes a tutorial battle: its lesson starts
                // over with a new begin, which must not take stamina again.
                if (series.tutorial && task.brave != 0)
                    at.fail("a tutorial task costs no stamina (brave 0)");
                task.scene = optInt(at, taskNode, "scene", 1, 0, 1000);
                const JSONNode rounds = needArray(at, taskNode, "rounds");
                if (rounds.empty() || rounds.size() > 20)
                    at.fail("must have 1 to 20 rounds");
                for (size_t r = 0; r < rounds.size(); ++r) {
                    const Where atRound = at.at("round " + std::to_string(r));
                    const JSONNode enemies = needArray(atRound, rounds.at(r), "enemies");
                    if (enemies.empty() || enemies.size() > 5)
                        atRound.fail("must have 1 to 5 enemies");
                    std::vector<EnemySpec> specs;
                    for (size_t e = 0; e < enemies.size(); ++e) {
                        const Where atEnemy = atRound.at("enemy " + std::to_string(e));
                        const JSONNode node = enemies.at(e);
                        EnemySpec enemy;
                        enemy.cardId = needInt(atEnemy, node, "card_id", 1, kMaxId);
                        // Has to come before the size tests below, which fetch the card with at()
                        // and count on finding it.
                        checkCard(content, atEnemy, enemy.cardId, "card");
                        enemy.hp = needInt(atEnemy, node, "hp", 1, 100000000);
                        enemy.atk = needInt(atEnemy, node, "atk", 0, 100000000);
                        enemy.def = needInt(atEnemy, node, "def", 0, 100000000);
                        enemy.turn = needInt(atEnemy, node, "turn", 1, 99);
                        enemy.exp = needInt(atEnemy, node, "exp", 0, 10000000);
                        enemy.coin = needInt(atEnemy, node, "coin", 0, 10000000);
                        enemy.boss = node.find("boss").asBool();
                        // The battle places a boss's markers for a picture of the
                        // boss's size, and the art draws a card's picture at its own.
                        if (enemy.boss && content.cards.at(enemy.cardId).cardSize != kBossCardSize)
                            atEnemy.fail("a boss's card " + std::to_string(enemy.cardId) +
                                         " is of size class " +
                                         std::to_string(content.cards.at(enemy.cardId).cardSize) +
                                         ", not the bosses' " + std::to_string(kBossCardSize));
                        // An enemy without a drop keeps the defaults of EnemySpec. Once a drop is
                        // given, its card and rate are required and only the level may be left
                        // out.
                        if (const JSONNode drop = node.find("drop"); drop.exists()) {
                            const Where atDrop = atEnemy.at("drop");
                            enemy.dropCardId = needInt(atDrop, drop, "card_id", 1, kMaxId);
                            checkCard(content, atDrop, enemy.dropCardId, "card");
                            enemy.dropLevel = optInt(atDrop, drop, "level", 1, 1, 99);
                            // The range in the line above is the general one; this holds the drop
                            // to its own card's limit. A card with maxLevel 30 cannot drop at
                            // level 31.
                            if (enemy.dropLevel > content.cards.at(enemy.dropCardId).maxLevel)
                                atDrop.fail("level lies above the card's highest level");
                            // 0 is allowed, as is 100; both ends of the range are included.
                            enemy.dropRate = needInt(atDrop, drop, "rate", 0, 100);
                        }
                        specs.push_back(enemy);
                    }
                    // The battle lines a round's enemies up side by side across the
                    // screen, each picture as wide as its size class: a wider row is
                    // cut at the screen's edges.
                    int rowWidth = 0;
                    // Three enemies of class 3 take 630 units and fit, while two of class 4 and
                    // one of class 0 take 718 and fail. A boss takes all 640, so it has to stand
                    // alone: even the narrowest neighbour, at 98, is too much.
                    for (const EnemySpec& enemy : specs)
                        rowWidth += enemyFigureWidth(enemy.boss ? kBossCardSize
                                                                : content.cards.at(enemy.cardId).cardSize);
                    if (rowWidth > kScreenWidth)
                        atRound.fail("its enemies stand " + std::to_string(rowWidth) +
                                     " units wide side by side; the screen holds " +
                                     std::to_string(kScreenWidth));
                    // The round's list is moved, not copied, and is not used again; the next round
                    // starts with a new one.
                    task.rounds.push_back(std::move(specs));
                }
                series.tasks.push_back(std::move(task));
            }
            content.series.push_back(std::move(series));
        }
    }
    // The emptiness test must come first, as front() needs an element. The search for task 100
    // covers all series, but the code ranges allow that number only inside series 0, so finding it
    // means the tutorial holds it. If the normal list is empty, a limited series stands in front
    // and fails the tutorial test.
    if (content.series.empty() || !content.series.front().tutorial || !content.task(100))
        file.fail("the first normal series must be the tutorial (code 0) holding task 100");
}

// Reads the draw types and the weights of the rarities. It goes through the loaded cards to make
// sure that each draw has something to give.
void loadGacha(GameContent& content) {
    const JSONNode root = readJson(content.dir, "gacha.json");
    const Where file{"gacha.json", ""};
    const JSONNode types = need(file, root, "types");
    if (!types.isObject())
        file.fail("\"types\" is not an object");
    for (const JSONMember& member : types.members()) {
        const Where where = file.at("type " + member.name);
        const JSONNode node = member.value;
        GachaSpec shape;
        // Requiring a single character makes the digit arithmetic below enough to get the type:
        // "3" gives 3, while "03" and "10" are refused.
        if (member.name.size() != 1 || member.name[0] < '0' || member.name[0] > '6')
            where.fail("draw types are 0 to 6");
        shape.type = member.name[0] - '0';
        shape.title = needText(where, node, "title");
        shape.desc = optText(node, "desc");
        shape.info = optText(node, "info");
        shape.gems = optInt(where, node, "gems", 0, 0, 100000);
        // Without a price of its own, the first draw costs the same as the others.
        shape.firstGems = optInt(where, node, "firstGems", shape.gems, 0, 100000);
        shape.pt = optInt(where, node, "pt", 0, 0, 1000000);
        shape.cardNum = needInt(where, node, "cardNum", 1, 20);
        shape.daily = node.find("daily").asBool();
        shape.tutorial = node.find("tutorial").asBool();
        shape.startHour = optInt(where, node, "startHour", 0, 0, 24);
        shape.endHour = optInt(where, node, "endHour", 24, 0, 24);
        const JSONNode pool = need(where, node, "pool");
        shape.minRarity = needInt(where.at("pool"), pool, "minRarity", 1, 6);
        // The lower bound is the minimum just read, so a reversed range such as 4 to 2 fails here.
        // Equal values are allowed and give a pool of one rarity.
        shape.maxRarity = needInt(where.at("pool"), pool, "maxRarity", shape.minRarity, 6);
        // Cards that evolve from another do not count. A rarity found only among evolved cards
        // therefore leaves the pool empty, and the file is refused.
        bool any = false;
        for (const auto& [id, card] : content.cards)
            any = any ||
                  (card.rarityNo >= shape.minRarity && card.rarityNo <= shape.maxRarity && !card.evolvesFrom);
        if (!any)
            where.fail("no base card has a rarity in its pool");
        content.gacha[shape.type] = shape;
    }
    const JSONNode weights = need(file, root, "rarityWeights");
    // All six weights must be present, even for a rarity that no card has. A weight of 0 is
    // accepted.
    for (int rarity = 1; rarity <= 6; ++rarity)
        content.rarityWeights[rarity] =
            needInt(file.at("rarityWeights"), weights, std::to_string(rarity).c_str(), 0, 1000000);
}

// Reads the rules for new players, levels, purchases, gifts, helpers and invitations. The card ids
// in it are checked against the card table, so it too has to follow loadCards.
void loadLogin(GameContent& content) {
    const JSONNode root = readJson(content.dir, "login.json");
    const Where file{"login.json", ""};
    // A reference, so the values go straight into the content; there is no separate step that
    // stores them at the end.
    LoginSpec& login = content.login;
    login.powerTimer = needInt(file, root, "powerTimer", 1, 86400);
    const JSONNode fresh = need(file, root, "newPlayer");
    const Where atNew = file.at("newPlayer");
    login.newCoins = needInt(atNew, fresh, "coins", 0, 100000000);
    login.newGems = needInt(atNew, fresh, "gems", 0, 100000000);
    login.newPt = needInt(atNew, fresh, "pt", 0, 100000000);
    login.bagMax = needInt(atNew, fresh, "bagMax", 5, 10000);
    // The limit that can be bought starts at the initial storage, so it can equal bagMax but never
    // lie below it.
    login.bagMaxBuy = needInt(atNew, fresh, "bagMaxBuy", login.bagMax, 10000);
    const JSONNode starters = need(atNew, fresh, "starterCards");
    // The lists are stored under the keys "1" to "3", and all three are required.
    for (int cls = 1; cls <= 3; ++cls) {
        const Where at = atNew.at("starterCards " + std::to_string(cls));
        const JSONNode list = needArray(at, starters, std::to_string(cls).c_str());
        if (list.empty() || list.size() > 5)
            at.fail("must name 1 to 5 cards");
        for (size_t i = 0; i < list.size(); ++i) {
            checkCard(content, at, static_cast<int>(list.at(i).asInt()), "card");
            login.starterCards[cls].push_back(static_cast<int>(list.at(i).asInt()));
        }
    }
    // The key must be present, but the list may be empty, which gives no extra cards.
    const JSONNode extra = needArray(atNew, fresh, "extraCards");
    for (size_t i = 0; i < extra.size(); ++i) {
        checkCard(content, atNew.at("extraCards"), static_cast<int>(extra.at(i).asInt()), "card");
        login.extraCards.push_back(static_cast<int>(extra.at(i).asInt()));
    }
    const JSONNode levels = need(file, root, "levels");
    const Where atLevels = file.at("levels");
    LevelRules& rules = login.levels;
    rules.maxLevel = needInt(atLevels, levels, "maxLevel", 2, 999);
    rules.expLinear = needInt(atLevels, levels, "expLinear", 0, 1000000);
    rules.expSquare = needInt(atLevels, levels, "expSquare", 0, 1000000);
    // With both factors at 0, expAt would return 0 for every level, and no amount of experience
    // could tell the levels apart. One of them above 0 is enough.
    if (rules.expLinear + rules.expSquare < 1)
        atLevels.fail("levels need experience");
    rules.powerBase = needInt(atLevels, levels, "powerBase", 1, 10000);
    rules.powerPerLevel = needInt(atLevels, levels, "powerPerLevel", 0, 100);
    rules.costBase = needInt(atLevels, levels, "costBase", 1, 10000);
    rules.costPerLevel = needInt(atLevels, levels, "costPerLevel", 0, 100);
    rules.friendsBase = needInt(atLevels, levels, "friendsBase", 1, 10000);
    rules.friendsPerFiveLevels = needInt(atLevels, levels, "friendsPerFiveLevels", 0, 100);
    // Kept as JSON, not turned into a struct. Only the number of entries and one value are tested
    // here.
    login.buyItem = needArray(file, root, "buy_item");
    if (login.buyItem.size() < 2)
        file.at("buy_item").fail("needs the stamina refill (entry 0) and the storage expansion (entry 1)");
    // Called for its check alone; the number it returns is dropped, as the value stays in the JSON
    // kept above.
    needInt(file.at("buy_item 1"), login.buyItem.at(1), "val", 1, 1000);
    const JSONNode gift = need(file, root, "loginGift");
    const JSONNode days = needArray(file.at("loginGift"), gift, "days");
    for (size_t i = 0; i < days.size(); ++i) {
        // Messages count the days from 1, while the list counts from 0.
        const Where at = file.at("loginGift day " + std::to_string(i + 1));
        // The value is kept as text whatever the type of gift, so a card id has to be turned back
        // into a number for the check below.
        LoginGiftDay day{needText(at, days.at(i), "type"), need(at, days.at(i), "val").asString(),
                         optText(days.at(i), "text")};
        if (day.type == "card")
            checkCard(content, at, std::atoi(day.val.c_str()), "card");
        else if (day.type != "coin" && day.type != "gem" && day.type != "pt")
            at.fail("type \"" + day.type + "\" is none of card, coin, gem, pt");
        login.loginGiftDays.push_back(day);
    }
    if (login.loginGiftDays.empty())
        file.at("loginGift").fail("has no day");
    // Only the first 11 entries are read. Later ones are neither stored nor checked.
    const JSONNode share = needArray(file, root, "shareGift");
    for (size_t i = 0; i < share.size() && i < 11; ++i) {
        const Where at = file.at("shareGift " + std::to_string(i));
        login.shareGifts.push_back(LoginSpec::ShareGift{needInt(at, share.at(i), "type", 1, 3),
                                                        needInt(at, share.at(i), "val", 0, 1000000)});
    }
    const JSONNode helper = need(file, root, "helper");
    const Where atHelper = file.at("helper");
    login.helperFriendPoints = needInt(atHelper, helper, "friendPoints", 0, 100000);
    login.helperStrangerPoints = needInt(atHelper, helper, "strangerPoints", 0, 100000);
    login.helperFriendCooldown = needInt(atHelper, helper, "friendCooldown", 0, 1000000);
    login.helperCount = needInt(atHelper, helper, "count", 1, 100);
    // Optional as a whole: without the key the list of tiers stays empty.
    if (root.has("inviteRewards")) {
        const JSONNode tiers = needArray(file, root, "inviteRewards");
        for (size_t i = 0; i < tiers.size(); ++i) {
            const Where at = file.at("inviteRewards " + std::to_string(i));
            // The value starts at 0 and is filled in below, because its range depends on the kind:
            // a card id or an amount.
            LoginSpec::InviteReward tier{needInt(at, tiers.at(i), "invitees", 1, 1000),
                                         needText(at, tiers.at(i), "kind"), 0};
            // Each tier must ask for more invitees than the one before, so the list stays sorted
            // without equal steps: 3, 5, 10 passes and 3, 5, 5 fails.
            if (!login.inviteRewards.empty() && tier.invitees <= login.inviteRewards.back().invitees)
                at.fail("invitees must grow from tier to tier");
            if (tier.kind == "card") {
                tier.val = needInt(at, tiers.at(i), "val", 1, kMaxId);
                checkCard(content, at, tier.val, "card");
            } else if (tier.kind == "coins" || tier.kind == "gems" || tier.kind == "exp" ||
                       tier.kind == "pt") {
                tier.val = needInt(at, tiers.at(i), "val", 1, 1000000);
            } else {
                at.fail("kind \"" + tier.kind + "\" is none of coins, gems, exp, pt, card");
            }
            login.inviteRewards.push_back(tier);
        }
    }
    login.welcomeHead = optText(root, "welcome_head");
    // Anything but an object, a missing key included, becomes an empty object, so readers of the
    // field always find an object.
    login.otherConfig = root.find("otherConfig").isObject() ? root.find("otherConfig") : JSONNode::object();
    login.storeVersion = optText(root, "storeVersion");
}

// Reads the simulated players. The list must be there but may be empty.
void loadPlayers(GameContent& content) {
    const JSONNode root = readJson(content.dir, "players.json");
    const Where file{"players.json", ""};
    const JSONNode list = needArray(file, root, "players");
    std::set<std::string> uids;
    for (size_t i = 0; i < list.size(); ++i) {
        const JSONNode node = list.at(i);
        // Named by position until the UID is read, as with the cards; after that, messages show
        // the UID.
        Where where = file.at("player " + std::to_string(i));
        SimPlayer player;
        player.uid = needText(where, node, "UID");
        where = file.at("player " + player.uid);
        // Simulated players' ids start with 9 and have six digits; a real
        // player's id is 1 followed by digits, so the two never meet.
        if (player.uid.size() != 6 || player.uid[0] != '9' ||
            player.uid.find_first_not_of("0123456789") != std::string::npos)
            where.fail("UID must be six digits starting with 9");
        // player() returns the first match, so a second entry with the same UID could never be
        // found.
        if (!uids.insert(player.uid).second)
            where.fail("UID appears twice");
        player.nick = needText(where, node, "nick");
        player.level = needInt(where, node, "level", 1, 999);
        const JSONNode leader = need(where, node, "leader");
        player.leaderCardId = needInt(where.at("leader"), leader, "card_id", 1, kMaxId);
        checkCard(content, where.at("leader"), player.leaderCardId, "card");
        player.leaderLevel = optInt(where.at("leader"), leader, "level", 1, 1, 99);
        // The general limit of 99 is not enough: the leader must also stay within the highest
        // level of its own card.
        if (player.leaderLevel > content.cards.at(player.leaderCardId).maxLevel)
            where.at("leader").fail("level lies above the card's highest level");
        // The team may be missing. Only its first four cards are read, and further ones are
        // ignored without a check.
        const JSONNode team = node.has("team") ? needArray(where, node, "team") : JSONNode::array();
        for (size_t t = 0; t < team.size() && t < 4; ++t) {
            checkCard(content, where.at("team"), static_cast<int>(team.at(t).asInt()), "card");
            player.team.push_back(static_cast<int>(team.at(t).asInt()));
        }
        player.lastLoginAgo = optInt(where, node, "lastLoginAgo", 0, 0, 100000000);
        content.players.push_back(player);
    }
}

} // namespace

// Total experience at which a level begins, so level 1 gives 0. With expLinear 10 and expSquare 5,
// level 4 has n = 3 and gives 30 + 45 = 75. The factors are widened before multiplying, because at
// the allowed limits, a square factor of 1000000 and level 999, the result is far beyond an int.
long long LevelRules::expAt(int level) const {
    const long long n = level - 1;
    return static_cast<long long>(expLinear) * n + static_cast<long long>(expSquare) * n * n;
}

// The ids accepted for a card's active skill. The ranges have gaps, 704 for instance, so a new id
// must be added here before skills.json or a card may use it.
bool isKnownActiveSkill(int id) {
    return (id >= 1 && id <= 54) || (id >= 60 && id <= 62) || id == 70 || (id >= 100 && id <= 102) ||
           (id >= 200 && id <= 221) || (id >= 300 && id <= 399) || id == 400 || id == 401 ||
           (id >= 500 && id <= 513) || (id >= 600 && id <= 602) || (id >= 700 && id <= 703) ||
           (id >= 705 && id <= 710) || id == 800 || id == 801 || id == 1000 || id == 1001 || id == 1100 ||
           id == 1101 || (id >= 1200 && id <= 1999);
}

// Each id accepted here is on the active list as well. Left out of otherwise shared ranges are 213
// and 707, for example.
bool isKnownLeaderSkill(int id) {
    // Leader skills stay for the whole battle: the lasting kinds only.
    return (id >= 201 && id <= 212) || (id >= 214 && id <= 221) || (id >= 500 && id <= 513) ||
           (id >= 600 && id <= 602) || (id >= 705 && id <= 710 && id != 707) || id == 800 || id == 801 ||
           id == 1000 || id == 1001;
}

// The calls must keep this order, since later loaders look up what earlier ones stored. An
// exception from any of them leaves the function, so a caller never receives partly loaded
// content.
GameContent GameContent::load(const std::string& dir) {
    GameContent content;
    content.dir = dir;
    loadSkills(content);
    loadCards(content);
    loadMissions(content);
    loadGacha(content);
    loadLogin(content);
    loadPlayers(content);
    return content;
}

// The directory comes from a macro and is therefore fixed when the program is built.
std::string GameContent::defaultDir() {
    return QM_GAME_CONTENT_DIR;
}

// Returns null for an unknown id. The pointer leads into this object's own table, so it must not
// be used after the content is gone.
const CardKind* GameContent::card(int cardId) const {
    auto it = cards.find(cardId);
    return it == cards.end() ? nullptr : &it->second;
}

// Goes through the list from the front and returns null when no UID matches. The result points
// into the list, so the content must outlive it.
const SimPlayer* GameContent::player(const std::string& uid) const {
    for (const SimPlayer& p : players)
        if (p.uid == uid)
            return &p;
    return nullptr;
}

// Searches the series in file order, normal before limited. As codes are unique, the first match
// is the only one.
const TaskSpec* GameContent::task(int codenum, const SeriesSpec** seriesOut) const {
    for (const SeriesSpec& s : series)
        for (const TaskSpec& t : s.tasks)
            if (t.codenum == codenum) {
                // The series is reported only for a caller that asks for it, and only on a match;
                // otherwise the caller's pointer keeps its old value.
                if (seriesOut)
                    *seriesOut = &s;
                return &t;
            }
    return nullptr;
}

// Follows evolvesFrom backwards by going through all cards. At most one card can match, as
// loadCards refuses a second, and 0 means no evolution, since card ids start at 1. Pass a real
// card id: cards that evolve from none hold 0 in that field, so asking for 0 would match one of
// them.
int GameContent::evolutionOf(int cardId) const {
    for (const auto& [id, card] : cards)
        if (card.evolvesFrom == cardId)
            return id;
    return 0;
}
