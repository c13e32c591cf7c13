/*
 * Checks the game data shipped with the server and the loader that refuses broken data. Two tests
 * read the shared shipped content: one takes stock of it, the other follows a starting card to its
 * evolution and on to the enemies that drop the materials. A third edits copies of the files and
 * expects the load to throw a ContentError with a given message. It finds the place to edit by
 * exact text, so rewording or reformatting a content file can mean changing its cases too. The
 * last test asks the skill id checks directly and needs no content.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/game-server/GameServerTestSupport.h"

using namespace gametest;

namespace {

TEST(GameContentTest, ShippedContentHoldsWhatTheGameNeeds) {
    const GameContent& content = shippedContent();
    EXPECT_GE(content.cards.size(), 120u);
    // Sets keep one of each value, so their sizes below say how many different elements, rarities
    // and types the cards cover, however many cards share one.
    std::set<int> elements, rarities, types;
    for (const auto& [id, card] : content.cards) {
        elements.insert(card.attrNo);
        rarities.insert(card.rarityNo);
        // Only the last digit is counted, so card types 10 apart fall together as one.
        types.insert(card.cardType % 10);
    }
    EXPECT_EQ(elements.size(), 5u);
    EXPECT_EQ(rarities.size(), 6u);
    EXPECT_EQ(types.size(), 7u);
    EXPECT_GE(content.players.size(), 30u);
    EXPECT_EQ(content.series.front().codenum, 0);
    for (int codenum : {100, 101, 102, 103})
        EXPECT_NE(content.task(codenum), nullptr) << codenum;
    EXPECT_EQ(content.gacha.size(), 7u);
}

// The first series after the tutorial is where a player of the fire team
// meets evolution: its first three tasks drop every material the starting
// leader's evolution takes, the rarest for sure.
TEST(GameContentTest, TheFirstSeriesDropsWhatTheFireLeaderEvolvesWith) {
    const GameContent& content = shippedContent();
    // Takes the first match in the order the series are stored, so moving a series in the content
    // can change which tasks this test looks at.
    auto first = std::find_if(content.series.begin(), content.series.end(),
                              [](const SeriesSpec& s) { return !s.tutorial && s.group == 0; });
    ASSERT_NE(first, content.series.end());
    ASSERT_GE(first->tasks.size(), 3u);
    // Goes from the first starter card listed under team 1 to the id of its evolution, then to
    // that card's own entry, which is where the materials are listed.
    const CardKind* evolved = content.card(content.evolutionOf(content.login.starterCards.at(1).front()));
    ASSERT_NE(evolved, nullptr);
    std::map<int, int> bestRate; // card id -> its best drop rate in the three tasks
    for (size_t t = 0; t < 3; ++t)
        for (const std::vector<EnemySpec>& round : first->tasks[t].rounds)
            for (const EnemySpec& enemy : round)
                if (enemy.dropCardId)
                    bestRate[enemy.dropCardId] = std::max(bestRate[enemy.dropCardId], enemy.dropRate);
    int rarest = evolved->evolveMaterials.front();
    for (int material : evolved->evolveMaterials) {
        // Uses count, not [], because [] would add the missing material with a rate of 0 and so
        // hide that it never drops.
        EXPECT_TRUE(bestRate.count(material)) << "material " << material << " is never dropped";
        // Strictly greater, so among materials of equal rarity the first one listed is kept, and
        // only that one has to drop at 100.
        if (content.card(material)->rarityNo > content.card(rarest)->rarityNo)
            rarest = material;
    }
    EXPECT_EQ(bestRate[rarest], 100) << "material " << rarest;
}

// Broken content stops the server at start with a message naming the file and
// the entry: each case breaks one thing in a copy of the shipped content.
TEST(GameContentTest, BrokenContentNamesTheFileAndEntry) {
    struct Case {
        const char* file;
        std::string from, to;
        std::string message;
    };
    // Each case holds the text to replace, its replacement and a part of the message expected.
    // Some break a single value, others a relation between entries: turning card 2's id into 1
    // makes a duplicate, and lowering a tier's invitees from 10 to 5 stops the tiers from growing.
    const Case cases[] = {
        {"cards.json", R"("skill": 31, "skillTurn": 8)", R"("skill": 950, "skillTurn": 8)",
         "cards.json: card 5: skill 950 is not a skill the game knows"},
        {"cards.json", R"("evolvesFrom": 5,)", R"("evolvesFrom": 555,)",
         "cards.json: card 6: evolvesFrom names card 555"},
        {"cards.json", R"("evolvesFrom": 5, "evolveMaterials": [1, 2])",
         R"("evolvesFrom": 5, "evolveMaterials": [1, 777])",
         "cards.json: card 6: evolution material 777 does not exist"},
        {"cards.json", R"("card_id": 2, )", R"("card_id": 1, )", "cards.json: card 1: card_id appears twice"},
        {"missions.json", R"("card_id": )", R"("card_id": 4242, "x": )",
         "missions.json: task 100, round 0, enemy 0: card 4242"},
        {"missions.json", R"("card_id": 5,)", R"("card_id": 121,)",
         "missions.json: task 100, round 0: its enemies stand 768 units wide side by side"},
        {"missions.json", R"("card_id": 5,)", R"("card_id": 5, "boss": true,)",
         "missions.json: task 100, round 0, enemy 0: a boss's card 5 is of size class 1, not the bosses' 10"},
        {"missions.json", R"("codenum": 10002)", R"("codenum": 20002)",
         "missions.json: task 20002: code lies outside"},
        {"missions.json", "一起战斗。\",\n     \"brave\": 0", "一起战斗。\",\n     \"brave\": 1",
         "missions.json: task 101: a tutorial task costs no stamina"},
        {"gacha.json", R"("minRarity": 3)", R"("minRarity": "three")",
         "gacha.json: type 0, pool: \"minRarity\" is not a number"},
        {"login.json", R"("1": [)", R"("1": [999, )",
         "login.json: newPlayer, starterCards 1: card 999 does not exist"},
        {"login.json", R"("kind": "card", "val": 21)", R"("kind": "card", "val": 9999)",
         "login.json: inviteRewards 2: card 9999 does not exist"},
        {"login.json", R"("invitees": 10,)", R"("invitees": 5,)",
         "login.json: inviteRewards 2: invitees must grow from tier to tier"},
        {"login.json", R"("kind": "gems", "val": 5)", R"("kind": "stars", "val": 5)",
         "login.json: inviteRewards 1: kind \"stars\" is none of coins, gems, exp, pt, card"},
        {"players.json", R"("card_id": 7,)", R"("card_id": 7000,)",
         "players.json: player 900001, leader: card 7000"},
        {"skills.json", R"("1": {)", R"("950": {)", "skills.json: skill 950: is not a skill the game knows"},
        {"skills.json", "{", "{{", "skills.json is not JSON"},
    };
    for (const Case& c : cases) {
        // A fresh copy for every case, so one broken file can't cause the error expected of the
        // next, and the shipped files are only read.
        TempFolder folder;
        for (const auto& entry : std::filesystem::directory_iterator(GameContent::defaultDir()))
            std::filesystem::copy(entry.path(), folder.path + "/" + entry.path().filename().string(),
                                  std::filesystem::copy_options::recursive);
        const std::string path = folder.path + "/" + c.file;
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(c.from);
        // If the shipped text has changed and the words are gone, the case stops here instead of
        // loading an unbroken copy.
        ASSERT_NE(at, std::string::npos) << c.from;
        // Only the first occurrence is replaced, so the message must name the entry where the text
        // first appears in the file.
        text.replace(at, c.from.size(), c.to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        try {
            GameContent::load(folder.path);
            // Reached only when the load doesn't throw, which means the broken content was taken.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const ContentError& error) {
            // The expected text may stand anywhere in the message, so the loader is free to add
            // more around it.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(GameContentTest, SkillIdsAreThoseTheBattleKnows) {
    for (int id : {1, 54, 62, 70, 102, 221, 301, 401, 513, 602, 703, 710, 801, 1001, 1101, 1254})
        EXPECT_TRUE(isKnownActiveSkill(id)) << id;
    // Many of these ids come right after an accepted one, such as 55 after 54 or 103 after 102, so
    // a range that reaches one too far fails here.
    for (int id : {0, 55, 71, 103, 222, 402, 514, 704, 802, 950, 1002, 1102, 2000, 3000})
        EXPECT_FALSE(isKnownActiveSkill(id)) << id;
    for (int id : {201, 505, 601, 706, 800, 1000})
        EXPECT_TRUE(isKnownLeaderSkill(id)) << id;
    // Id 1 is a known active skill and still no leader skill: the two kinds are checked apart. 200
    // and 707 lie right beside the accepted 201 and 706.
    for (int id : {1, 200, 213, 700, 707, 1100, 1250})
        EXPECT_FALSE(isKnownLeaderSkill(id)) << id;
}

} // namespace
