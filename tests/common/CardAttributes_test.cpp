/*
 * Checks how a card's JSON record becomes the flat dictionary of texts the game reads, and how
 * single values are read back out of it. A test builds a record with cardText, alters it where
 * needed, converts it and compares the stored texts through the fixture's text helper. Owned
 * cards, fighters and catalogue entries go through separate converters that differ in what they
 * demand and keep. Tests of damaged input also capture the log, since the number of error lines is
 * part of the expected result. Bags go through the shared Cardmanager, which the fixture empties
 * after a test.
 */
#include "common/CardAttributes.h"

#include "common/Cardmanager.h"
#include "tests/common/support/CardFixtures.h"
#include "tests/support/LogCapture.h"

using namespace cardtest;

namespace {

class CardAttributesTest : public PooledTest {
protected:
    // The manager is shared, so a bag left in it would still be there for the next test. It is
    // emptied before the base class tears down.
    void TearDown() override {
        Cardmanager::sharedCardmanager()->setCards(JSONNode::array());
        PooledTest::TearDown();
    }
    // A missing entry becomes "<absent>", which keeps a key that was not copied apart from one
    // stored with an empty text, and spares the comparisons a read through a null pointer.
    static std::string text(CardAttributes* card, const char* key) {
        CCString* value = card->objectForKey(key);
        return value ? value->str() : "<absent>";
    }
};

TEST_F(CardAttributesTest, OptionalValuesAreCopiedOnlyWhenPresent) {
    // The four numbers are card_index, card_id, attrNo and ATK; two further arguments add text to
    // the record's top level and to its cardData.
    CardAttributes* bare = createCardAttributeDictionary(parse(cardText(12, 5, 1, 900)));
    for (const char* key : {"teamIdx", "createTime", "intervalTime", "turn", "cardSize", "rarityColor",
                            "FIX_SKILLTURN", "skillName", "skillDesc", "leadskillName", "leadskillDesc"})
        EXPECT_EQ(text(bare, key), "<absent>") << key;
    EXPECT_EQ(bare->count(), 23u);

    // Seven of the eleven optional keys are given here, four at the top level and three in
    // cardData, so 23 + 7 = 30 entries. The four skill texts are not among them.
    CardAttributes* full = createCardAttributeDictionary(
        parse(cardText(12, 5, 1, 900, R"(,"teamIdx":0,"createTime":1000,"intervalTime":3600,"turn":2)",
                       R"(,"cardSize":2,"rarityColor":1,"FIX_SKILLTURN":8)")));
    // Slot 0 is a real value: a copy made only for non-zero numbers would lose the first member of
    // the team.
    EXPECT_EQ(text(full, "teamIdx"), "0");
    EXPECT_EQ(text(full, "intervalTime"), "3600");
    EXPECT_EQ(text(full, "turn"), "2");
    EXPECT_EQ(text(full, "cardSize"), "2");
    EXPECT_EQ(text(full, "FIX_SKILLTURN"), "8");
    EXPECT_EQ(full->count(), 30u);
}

TEST_F(CardAttributesTest, ValuesKeepTheirTextAndRarityIsBracketed) {
    CardAttributes* card =
        createCardAttributeDictionary(parse(cardText(7, 5, 2, 900, "", R"(,"cardSize":1.50)")));
    // The trailing zero shows that cardSize is stored as written; a round trip through a number
    // would give "1.5".
    EXPECT_EQ(text(card, "cardSize"), "1.50");
    EXPECT_EQ(text(card, "rarity"), "(R)");
    EXPECT_EQ(text(card, "cardName"), "幻兽5");
    EXPECT_EQ(text(card, "cardType"), "12");
    EXPECT_EQ(text(card, "card_exp"), "120");
}

TEST_F(CardAttributesTest, SkillTextsComeOnlyFromObjects) {
    // The active skill is read from skillDetail and the leader's from passiveSkillDetail, though
    // both objects name their text skillName. A string or null in that place adds no entry at all,
    // not an empty one.
    struct Case {
        const char* cardData;
        const char* skillName;
        const char* leadskillName;
    } cases[] = {
        {R"(,"skillDetail":"x")", "<absent>", "<absent>"},
        {R"(,"skillDetail":null)", "<absent>", "<absent>"},
        {R"(,"skillDetail":{"skillName":"火球","skillDesc":"d"})", "火球", "<absent>"},
        {R"(,"passiveSkillDetail":{"skillName":"统领","skillDesc":"d"})", "<absent>", "统领"},
    };
    for (const Case& c : cases) {
        CardAttributes* card = createCardAttributeDictionary(parse(cardText(1, 5, 1, 1, "", c.cardData)));
        EXPECT_EQ(text(card, "skillName"), c.skillName) << c.cardData;
        EXPECT_EQ(text(card, "leadskillName"), c.leadskillName) << c.cardData;
    }
}

TEST_F(CardAttributesTest, BrokenRecordsGiveWhatTheyHave) {
    // A list and a default node are no card records; both still give a dictionary, an empty one,
    // so the count can be read without a null check.
    EXPECT_EQ(createCardAttributeDictionary(parse("[1,2]"))->count(), 0u);
    EXPECT_EQ(createCardAttributeDictionary(JSONNode())->count(), 0u);
    CardAttributes* noData = createCardAttributeDictionary(parse(R"({"card_index":"3","card_id":4})"));
    EXPECT_EQ(text(noData, "card_index"), "3");
    EXPECT_EQ(text(noData, "ATK"), "<absent>");
    // The number reader gives 0 for a missing entry, so a caller that must tell "no ATK" from "ATK
    // 0" has to look at the entry itself.
    EXPECT_EQ(cardAttributeInt(noData, "ATK"), 0);
}

TEST_F(CardAttributesTest, OnlyOwnedCardsMustCarryTheStartOfTheirLevel) {
    // Enemy records have no experience bar and come without "STARTEXP".
    std::string record = cardText(0, 5, 1, 900);
    const std::string start = R"(,"STARTEXP":100)";
    // The text must match the fixture's output to the letter, comma included: if it were not
    // found, erase would get npos and throw.
    record.erase(record.find(start), start.size());
    struct Case {
        const char* what;
        CardAttributes* (*convert)(const JSONNode&);
        bool complains;
    } cases[] = {{"owned", [](const JSONNode& card) { return createCardAttributeDictionary(card); }, true},
                 {"fighter", createFighterCardDictionary, false}};
    for (const Case& c : cases) {
        // A capture per round keeps the error of the owned card out of the fighter's result.
        LogCapture log;
        CardAttributes* card = c.convert(parse(record));
        EXPECT_EQ(log.contains(CCLogLevel::Error, "STARTEXP"), c.complains) << c.what;
        EXPECT_EQ(text(card, "STARTEXP"), "<absent>") << c.what;
        EXPECT_EQ(text(card, "ATK"), "900") << c.what;
    }
    LogCapture log;
    CardAttributes* helper = createFighterCardDictionary(parse(cardText(0, 5, 1, 900)));
    EXPECT_EQ(text(helper, "STARTEXP"), "100") << "a fighter's record keeps what it has";
    EXPECT_EQ(log.count(CCLogLevel::Error), 0u);
}

// A card's figures are read by the one rule for reply figures and kept as
// read, so the screens, the sort and the sums see one figure; the record
// itself is mended, and its figures not read as written are named in its one
// error line. A figure written with a fraction is its whole part, without a
// word; experience written with a fraction is kept as written.
TEST_F(CardAttributesTest, FiguresAreKeptAsTheOneRuleReadsThem) {
    const struct {
        const char* written;
        const char* kept;
        bool said;
        const char* experienceKept; // where experience differs: a fraction is kept
    } cases[] = {
        {"17", "17", false, nullptr},    {"\"17\"", "17", false, nullptr},
        {"-5", "0", true, nullptr},      {"1e308", "2147483647", true, nullptr},
        {"\"abc\"", "0", true, nullptr}, {"2.5", "2", false, "2.5"},
        {"null", "0", true, nullptr},    {"120.75", "120", false, "120.75"},
        {"1.50", "1", false, "1.50"},    {"\"1.50\"", "1", false, "1.50"},
    };
    for (const auto& c : cases) {
        for (const char* key :
             {"LEVEL", "maxLevel", "ATK", "RESTORE", "HP", "spend", "sellingPrice", "forCombineExp",
              "card_SkillLevel", "FIX_SKILLTURN", "card_exp", "STARTEXP", "NEXTEXP"}) {
            SCOPED_TRACE(std::string(key) + " " + c.written);
            const std::string name = key;
            // These two figures sit at the record's top level, the other eleven inside cardData.
            const bool top = name == "card_SkillLevel" || name == "card_exp";
            const bool experience = name == "card_exp" || name == "STARTEXP" || name == "NEXTEXP";
            // Written as 120.75, ATK is expected as "120" but NEXTEXP as "120.75", because a row's
            // fourth column replaces its second for the three experience keys.
            const std::string kept = experience && c.experienceKept ? c.experienceKept : c.kept;
            const bool said = c.said && !(experience && c.experienceKept);
            JSONNode record = parse(cardText(1, 5, 1, 900));
            // The holder has to share its data with the record: the new figure is set through it,
            // yet the record is what gets converted and checked afterwards.
            JSONNode holder = top ? record : record.find("cardData");
            if (!holder.replace(key, parse(c.written)))
                holder.push_back(key, parse(c.written));
            LogCapture log;
            // The conversion changes its input too: a damaged figure such as -5 is "0" afterwards
            // both in the dictionary and in the record itself.
            CardAttributes* card = createCardAttributeDictionary(record);
            EXPECT_EQ(text(card, key), kept);
            EXPECT_EQ((top ? record : record.find("cardData")).find(key).asString(), kept) << "mended";
            EXPECT_EQ(log.count(CCLogLevel::Error), said ? 1u : 0u) << log.text();
            // Only one figure is changed per record, so its name comes first in the error line.
            // The 1 after "card" is the card_index given to cardText.
            EXPECT_EQ(log.count(CCLogLevel::Error, "card 1 figures read: " + name), said ? 1u : 0u)
                << log.text();
        }
    }
}

// A list's damaged entries are said in one line for the list, however many:
// entries that are no cards, and cards whose figures were not read as written.
TEST_F(CardAttributesTest, ABagsDamagedEntriesAreSaidInOneLine) {
    JSONNode noCards = JSONNode::array();
    for (int i = 0; i < 2000; ++i)
        noCards.push_back(JSONNode(i));
    // Three cards with a negative HP and one sound card: three damaged entries, yet four cards,
    // since a card with a mended figure stays in the bag.
    JSONNode hostile = JSONNode::array();
    for (int i = 0; i < 3; ++i)
        hostile.push_back(parse(cardText(i, 5, 1, 900, "", R"(,"HP":-10)")));
    hostile.push_back(parse(cardText(7, 5, 1, 900)));
    const struct {
        const char* name;
        JSONNode bag;
        size_t cards;
        const char* said;
    } cases[] = {
        {"entries that are no cards", noCards, 0,
         "Cardmanager: the card bag: 2000 of its entries are damaged; the first: entry 0 is not a card"},
        {"cards of tampered figures", hostile, 4,
         "Cardmanager: the card bag: 3 of its entries are damaged; the first: card 0 figures read: HP -10 as "
         "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Cardmanager::sharedCardmanager()->setCards(c.bag);
        EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), c.cards);
        // The first count rules out further error lines of whatever text, the second checks that
        // the single one is the summary.
        EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
        EXPECT_EQ(log.count(CCLogLevel::Error, c.said), 1u) << log.text();
    }
}

TEST_F(CardAttributesTest, FindCardByIndexComparesNumbers) {
    JSONNode bag = JSONNode::array();
    bag.push_back(parse(cardText(12, 5, 1, 900)));
    bag.push_back(parse(cardText(7, 6, 1, 900)));
    Cardmanager::sharedCardmanager()->setCards(bag);

    // "012" finds card 12, which a comparison of texts would miss.
    CardAttributes* card = findCardByIndex(CCString::stringWithString("012"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card, "card_id"), "5");
    EXPECT_EQ(findCardByIndex(CCString::stringWithString("-1")), nullptr);
    EXPECT_EQ(findCardByIndex(nullptr), nullptr);
    // The collection's own dictionary, not a copy.
    EXPECT_TRUE(Cardmanager::sharedCardmanager()->getCards()->containsObject(card));
}

TEST_F(CardAttributesTest, CatalogueEntriesHaveNoInstanceValues) {
    // STARTEXP is in this entry and is still left out, as it belongs to an owned card; the other
    // absent keys are not in the entry to begin with.
    CardAttributes* kind = createCatalogueCardDictionary(parse(
        R"({"card_id":"8","card_exp":0,"card_SkillLevel":1,"card_NeedSkillLevel":2,"cardData":{"cardSize":1,
        "forCombineExp":5,"cardName":"n","cardImage":"8","rarityNo":2,"rarity":"N","LEVEL":1,"sellingPrice":3,
        "maxLevel":10,"attrNo":3,"cardType":"11","ATK":1,"RESTORE":2,"spend":3,"HP":4,"NEXTEXP":5,"STARTEXP":0,
        "skill":1,"FIX_SKILLTURN":4,"passiveSkill":2}})"));
    EXPECT_EQ(text(kind, "card_id"), "8");
    EXPECT_EQ(text(kind, "FIX_SKILLTURN"), "4");
    EXPECT_EQ(text(kind, "rarity"), "(N)");
    for (const char* key : {"card_index", "teamIdx", "createTime", "turn", "STARTEXP"})
        EXPECT_EQ(text(kind, key), "<absent>") << key;
}

// A rarity is drawn as stars, three rows of them at most: a rarity above six
// is the game's own (seven has its glow), one past three rows is taken as
// the most, with the number reader's one error line.
TEST_F(CardAttributesTest, RarityIsReadUpToThreeRowsOfStars) {
    // Numbers past the limit give 18 even when too large for an int, while negative or unreadable
    // ones give 0. Unlike the figures above, 2.5 is an error here and not cut to 2.
    const struct {
        const char* written;
        int rarity;
        size_t errors;
    } cases[] = {{"4", 4, 0},   {"\"6\"", 6, 0},       {"7", 7, 0},
                 {"12", 12, 0}, {"18", 18, 0},         {"19", 18, 1},
                 {"99", 18, 1}, {"2147483647", 18, 1}, {"99999999999999999999", 18, 1},
                 {"-3", 0, 1},  {"\"many\"", 0, 1},    {"2.5", 0, 1}};
    for (const auto& c : cases) {
        CardAttributes* card = createCardAttributeDictionary(
            parse(cardText(1, 7, 1, 100, "", std::string(",\"rarityNo\":") + c.written)));
        // The capture starts after the conversion, so only what cardRarity itself logs is counted.
        LogCapture log;
        EXPECT_EQ(cardRarity(card), c.rarity) << c.written;
        EXPECT_EQ(log.count(CCLogLevel::Error, "rarityNo"), c.errors) << c.written;
    }
    EXPECT_EQ(cardRarity(nullptr), 0);
}

} // namespace
