// The summon configuration's answers: prices and price lines around the first
// draw, the many-card line, the timed free window at its edges, the free
// button's type, and entries that lack members.
#include <gtest/gtest.h>

#include <ctime>

#include "net/resources/LocalizedFormat.h"
#include "cards/LotteryManager.h"
#include "engine/support/CCWorldReset.h"
#include "net/resources/LocalizedStrings.h"
#include "tests/engine/TestFiles.h"

namespace {

// A text that does not parse fails the test through EXPECT, not ASSERT, and an empty node comes
// back, so the caller runs on without reading an empty optional.
JSONNode parse(const char* text) {
    std::optional<JSONNode> node = JSONNode::parse(text);
    EXPECT_TRUE(node.has_value()) << text;
    return node.value_or(JSONNode());
}

// Today at hh:mm local time.
std::time_t localTimeAt(int hour, int minute) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 0;
    // A negative tm_isdst makes mktime work out daylight saving for that hour itself. The flag
    // localtime_r filled in belongs to the present moment and could shift the result by an hour.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The keys are the numbers of the GachaType values. Entries differ in the members they carry, and
// the expected prices below come from here: type 0 costs 3 while its count is 0 and 5 afterwards.
const char* kConfig = R"({
  "0": {"title":"魔力召唤","desc":"消耗Gems","info":"3星以上","gems":5,"firstGems":3,"pt":0,"count":0,"cardNum":1},
  "1": {"title":"友情召唤","pt":200,"cardNum":1},
  "2": {"title":"每日免费","todayGacha":false,"cardNum":1},
  "3": {"title":"限时免费","todayGacha":false,"startHour":12,"endHour":14,"cardNum":1},
  "4": {"title":"十一连","gems":50,"cardNum":11},
  "5": {"pt":150,"cardNum":1},
  "6": {"gems":0,"cardNum":1}
})";

class LotteryManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager()->setGachaConfig(parse(kConfig));
        // Nine o'clock lies outside the 12 to 14 window of entry 3, so a test that wants the timed
        // draw open has to move the clock itself.
        atHour(9, 0);
    }
    // The manager is shared by the whole process. The reset drops its configuration, so one test's
    // edits do not reach the next.
    void TearDown() override { ccResetWorld(); }
    LotteryManager* manager() { return LotteryManager::sharedManager(); }
    void atHour(int hour, int minute) {
        // The time is worked out once and captured by value, so the manager's clock stands still
        // until the next call.
        const std::time_t when = localTimeAt(hour, minute);
        manager()->setClock([when] { return when; });
    }
    // Changes one member of the live configuration. The local entry is never handed back: the edit
    // reaches the manager because node copies share their content. The old member is erased first
    // so that the name does not end up in the entry twice.
    void set(GachaType type, const char* member, const JSONNode& value) {
        JSONNode entry = manager()->getTypeConfig(type);
        entry.erase(member);
        entry.push_back(member, value);
    }
};

TEST_F(LotteryManagerTest, FirstGemsDrawIsCheaperAndSaysSo) {
    EXPECT_EQ(manager()->getPriceForType(kGachaGems), 3);
    EXPECT_EQ(manager()->getPriceText(kGachaGems), "第一次:3 Gems");
    set(kGachaGems, "count", JSONNode(1));
    EXPECT_EQ(manager()->getPriceForType(kGachaGems), 5);
    EXPECT_EQ(manager()->getPriceText(kGachaGems), "每回:5 Gems");
}

TEST_F(LotteryManagerTest, PriceLinesByType) {
    struct Case {
        GachaType type;
        int price;
        const char* line;
    };
    const Case cases[] = {
        {kGachaFriendPoints, 200, "每回:200 PT"},
        {kGachaDailyFree, 0, "每日免费1次"},
        {kGachaTimedFree, 0, "每日限时免费1次:"},
        {kGachaElevenGems, 50, "11连抽每回:50 Gems"},
        {kGachaHelperPoints, 150, "每回:150 PT"},
        {kGachaTutorial, 0, "每回:0 "}, // the tutorial's draw names no unit
        {7, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager()->getPriceForType(c.type), c.price) << c.type;
        EXPECT_EQ(manager()->getPriceText(c.type), c.line) << c.type;
    }
}

TEST_F(LotteryManagerTest, ManyCardLineNeverNamesTheFirstDraw) {
    set(kGachaGems, "cardNum", JSONNode(11));
    // The count is still 0, so the price stays the first draw's 3, but with eleven cards the line
    // takes the many-card wording in place of the first-draw one.
    EXPECT_EQ(manager()->getPriceText(kGachaGems), "11连抽每回:3 Gems");
}

TEST_F(LotteryManagerTest, TimedWindowOpensAtStartHourAndClosesAtEndHour) {
    struct Case {
        int hour, minute;
        bool open;
    };
    // The start hour is inside the window and the end hour is outside: with 12 and 14, 13:59 is
    // still open and 14:00 is closed.
    const Case cases[] = {{11, 59, false}, {12, 0, true}, {13, 59, true}, {14, 0, false}};
    for (const Case& c : cases) {
        atHour(c.hour, c.minute);
        EXPECT_EQ(manager()->isFree(kGachaTimedFree), c.open) << c.hour << ":" << c.minute;
    }
    // Back inside the window, so the draw already taken today is what closes it.
    atHour(12, 30);
    set(kGachaTimedFree, "todayGacha", JSONNode(true));
    EXPECT_FALSE(manager()->isFree(kGachaTimedFree));
    set(kGachaTimedFree, "todayGacha", JSONNode(false));
    set(kGachaTimedFree, "startHour", JSONNode(14));
    set(kGachaTimedFree, "endHour", JSONNode(12));
    EXPECT_FALSE(manager()->isFree(kGachaTimedFree)) << "a window that ends before it starts";
}

TEST_F(LotteryManagerTest, FreeButtonPrefersTheDailyDrawThenTheTimedOne) {
    atHour(12, 30);
    // Both free draws are open at 12:30, so this answer shows the order of preference.
    EXPECT_EQ(manager()->getFreeGachaType(), kGachaDailyFree);
    set(kGachaDailyFree, "todayGacha", JSONNode(true));
    EXPECT_EQ(manager()->getFreeGachaType(), kGachaTimedFree);
    atHour(15, 0);
    EXPECT_EQ(manager()->getFreeGachaType(), kGachaFriendPoints);
}

TEST_F(LotteryManagerTest, EntriesLackingMembersReadAsNothing) {
    // This replaces the fixture's whole configuration, so type 5, which had an entry before, has
    // none now.
    manager()->setGachaConfig(parse(R"({"0":{},"1":{"cardNum":1},"2":{"title":"x"},"4":"broken"})"));
    EXPECT_EQ(manager()->getTitle(kGachaGems), "");
    EXPECT_EQ(manager()->getDesc(kGachaFriendPoints), "");
    EXPECT_EQ(manager()->getPriceForType(kGachaFriendPoints), 0);
    // A missing price reads as 0 and still gives a line as long as the entry has its cardNum; the
    // empty entry and the one that is a string give no line.
    EXPECT_EQ(manager()->getPriceText(kGachaFriendPoints), "每回:0 PT");
    EXPECT_EQ(manager()->getPriceText(kGachaGems), "");
    EXPECT_EQ(manager()->getPriceText(kGachaElevenGems), "");
    EXPECT_FALSE(manager()->isFree(kGachaDailyFree)) << "no \"todayGacha\", no free draw";
    EXPECT_EQ(manager()->getFreeGachaType(), kGachaFriendPoints);
    EXPECT_FALSE(manager()->getTypeConfig(5).exists());
}

TEST_F(LotteryManagerTest, ConfigurationIsSharedAndTheWorldResetForgetsIt) {
    JSONNode config = parse(R"({"2":{"todayGacha":false}})");
    manager()->setGachaConfig(config);
    manager()->setConfigChanged(true);
    config.find("2").erase("todayGacha");
    config.find("2").push_back("todayGacha", JSONNode(true));
    EXPECT_FALSE(manager()->isFree(kGachaDailyFree)) << "the reply's node is shared, not copied";
    ccResetWorld();
    EXPECT_FALSE(manager()->isConfigChanged());
    EXPECT_EQ(manager()->getGachaConfig().size(), 0u);
}

TEST(LocalizedFormatTest, ConversionsAreComparedKindByKind) {
    // The result holds the conversions in order, without the text between them. Below, %% adds
    // nothing, %i counts as d, and the star adds a d of its own because it reads an int argument:
    // d, f, d, d. A lone percent sign gives a question mark.
    EXPECT_EQ(formatConversions("%s:%d %s"), "sds");
    EXPECT_EQ(formatConversions("100%% %i%-5.2f%*d"), "dfdd");
    EXPECT_EQ(formatConversions("%"), "?");
    // A key without a translation is its own format.
    EXPECT_EQ(localizedFormat("%d连抽每回:%d %s"), "%d连抽每回:%d %s");
    // 300 characters, the dash and one digit make 302, so a long result is not cut short.
    EXPECT_EQ(formatString("%s-%d", std::string(300, 'x').c_str(), 7).size(), 302u);
}

// The table is a data file: a translation whose conversions read other types
// than the values the code passes would make formatString read garbage.
TEST(LocalizedFormatTest, ATranslationThatReadsOtherTypesIsRefused) {
    testfiles::GameFolders folders;
    testfiles::writeFile(folders.bundle(kLocalizedStringsFile), R"({
        "%s得到%d": "%ls got %d", "%d个": "%lld个", "第%d关": "第%hd关", "%d次": "%1$d次",
        "%s的卡": "card of %s", "%d%%": "%d 成"
    })");
    struct Case {
        const char* key;
        const char* shown;
    } cases[] = {
        {"%s得到%d", "%s得到%d"}, {"%d个", "%d个"},         {"第%d关", "第%d关"},
        {"%d次", "%d次"},         {"%s的卡", "card of %s"}, {"%d%%", "%d 成"},
    };
    // A refused translation falls back to its key. "%ls got %d" gives "lsd" against the key's "sd"
    // and is refused, while "card of %s" gives "s" on both sides and is shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(localizedFormat(c.key), c.shown);
    }
    // Length modifiers stay in the result because they change the type read from the arguments;
    // width and precision digits are dropped.
    EXPECT_EQ(formatConversions("%lld %ls %zu %5.2Lf"), "lldlszuLf");
}

} // namespace
