/*
 * Checks how a player's JSON record becomes the texts, ints and time phrases read from it, and how
 * a SocialDataItem adds up the cards of the record's team. Each test writes a small record as JSON
 * text, parses it and hands it to the accessors. The time phrases also depend on the session's
 * server clock and on the time zone, so the fixture pins both before each test. Tests of tampered
 * figures capture the log too, since a changed figure must be reported as well as corrected.
 */
#include "net/records/PlayerRecord.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "net/records/SocialDataItem.h"
#include "net/session/TelCom.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"

namespace {

// Text that does not parse marks the test as failed but still yields a missing node, so the test
// runs on instead of dereferencing an empty optional.
JSONNode parse(const char* text) {
    std::optional<JSONNode> node = JSONNode::parse(text);
    EXPECT_TRUE(node.has_value()) << text;
    return node.value_or(JSONNode());
}

// 2021-03-04 05:06:07 UTC, the server clock of these tests.
constexpr long long kNow = 1614834367;

class PlayerRecordTest : public ::testing::Test {
protected:
    // The device clock is held at a constant before the reply carrying serverTime sets the server
    // clock to kNow; real time passing during a test then cannot shift an expected text.
    void SetUp() override {
        TelCom::shared()->resetSession();
        TelCom::shared()->setDeviceClock([] { return 100LL; });
        JSONNode sync = JSONNode::object();
        sync.push_back("serverTime", JSONNode(kNow));
        TelCom::shared()->onReply(0, sync);
    }
    // The session is shared by the whole process, so the planted clock must not be left to the
    // next test.
    void TearDown() override { TelCom::shared()->resetSession(); }

    // Clock times and dates come out in local time; without a fixed zone "05:06" would hold only
    // on machines set to UTC. As a member it is in place before SetUp runs and is restored after
    // TearDown.
    ScopedEnv zone{"TZ", "UTC"};
    testfiles::GameFolders folders; // an empty bundle: no localized-strings table
};

TEST_F(PlayerRecordTest, MissingMembersGiveTheDefaults) {
    // Besides an empty object, a list, a number and null stand in for the record: a record that is
    // no object must give the same defaults.
    for (const char* text : {"{}", "[]", "7", "null"}) {
        JSONNode record = parse(text);
        EXPECT_EQ(getUserUID(record), "") << text;
        EXPECT_EQ(getUserNick(record), "");
        EXPECT_EQ(getUserHeadImg(record), "");
        EXPECT_FALSE(getUserHeadImgNode(record).exists());
        EXPECT_EQ(getUserPowerTimer(record), "");
        EXPECT_EQ(getRegGiftUid(record), "");
        EXPECT_EQ(getLastLoginText(record), "");
        EXPECT_EQ(getBattleHelperTimeText(record), "");
        // The one count here whose default is not 0. It applies to a missing member only; a
        // written 0 stays 0, as PresentMembersAreReadAsTheirType checks.
        EXPECT_EQ(getCardMaxBuySize(record), 200);
        for (int (*accessor)(const JSONNode&) :
             {getUserClass, getUserLevel, getUserExp, getUserBaseExp, getUserNextExp, getUserGems,
              getUserCoins, getUserPower, getUserPowerMax, getUserPtVal, getUserFriendsCount,
              getUserFriendsCountMax, getUserMissionIdx, getRegGiftNum, isFriend, getHelpPt})
            EXPECT_EQ(accessor(record), 0) << text;
    }
}

// A tampered figure in a player record, its own (coins, level, stamina...) or
// a team card's, is read by the one rule for a reply's figures: its whole
// part, from 0 to the int's end, 0 when it is no number, said in one error
// line; one written with a fraction is its whole part, as written.
TEST_F(PlayerRecordTest, TamperedFiguresAreReadWholeFromZeroAndSaid) {
    const struct {
        const char* json;
        int figure;
        bool said;
    } cases[] = {
        {"17", 17, false},        {"\"17\"", 17, false},    {"-5", 0, true},   {"null", 0, true},
        {"\"abc\"", 0, true},     {"2.5", 2, false},        {"true", 0, true}, {"2147483648", INT_MAX, true},
        {"1e308", INT_MAX, true}, {"-2147483649", 0, true},
    };
    // The key serves twice: it plants the figure in the record, and it must turn up in the error
    // line, so an accessor that reads or names another member fails.
    const struct {
        const char* key;
        int (*accessor)(const JSONNode&);
    } figures[] = {{"userInfo_Coins", getUserCoins}, {"userInfo_Lv", getUserLevel},
                   {"userInfo_Power", getUserPower}, {"userInfo_powerMax", getUserPowerMax},
                   {"userInfo_ptVal", getUserPtVal}, {"userInfo_friendsCount", getUserFriendsCount}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        for (const auto& f : figures) {
            LogCapture log;
            // The case's text is pasted in raw, giving for example {"userInfo_Coins":"17"}, so a
            // string case has to bring its own quotes.
            EXPECT_EQ(f.accessor(parse((std::string("{\"") + f.key + "\":" + c.json + "}").c_str())),
                      c.figure)
                << f.key;
            EXPECT_EQ(log.count(CCLogLevel::Error, std::string("player record ") + f.key), c.said ? 1u : 0u);
            // The count above looks for the line naming the field; this one makes sure that no
            // other error came with it.
            EXPECT_EQ(log.count(CCLogLevel::Error), c.said ? 1u : 0u);
        }
        LogCapture log;
        // The attack and restore figures are valid, so only HP can cause an error line, and with a
        // single card the sum equals that card's figure.
        const SocialDataItem item(
            parse((std::string(R"({"userInfo_Team":[{"cardData":{"attackForce":1,"restore":1,"HP":)") +
                   c.json + "}}]}")
                      .c_str()));
        EXPECT_EQ(item.hpSum, c.figure);
        EXPECT_EQ(log.count(CCLogLevel::Error, "player record team HP"), c.said ? 1u : 0u);
        EXPECT_EQ(log.count(CCLogLevel::Error), c.said ? 1u : 0u);
    }
}

TEST_F(PlayerRecordTest, PresentMembersAreReadAsTheirType) {
    JSONNode record = parse(R"({"UID":1234,"userInfo_Nick":"幻兽王","userInfo_Lv":"12","userInfo_Gems":30,
        "userBag_cardMaxBuySize":0,"regGift_uid":"0","regGift_num":2,"isfrd":1,"userInfo_headImg":{"card_id":3}})");
    EXPECT_EQ(getUserUID(record), "1234");
    EXPECT_EQ(getUserNick(record), "幻兽王");
    EXPECT_EQ(getUserLevel(record), 12);
    EXPECT_EQ(getUserGems(record), 30);
    EXPECT_EQ(getCardMaxBuySize(record), 0);
    // A gift UID of "0" means none and reads as empty, just like a missing one; "10086" below is
    // kept.
    EXPECT_EQ(getRegGiftUid(record), "");
    EXPECT_EQ(getRegGiftUid(parse(R"({"regGift_uid":"10086"})")), "10086");
    EXPECT_EQ(getRegGiftNum(record), 2);
    EXPECT_EQ(isFriend(record), 1);
    EXPECT_EQ(getUserHeadImgNode(record).find("card_id").asInt(), 3);
}

// Under a day the text is the clock time, from one day to the last second of the sixth the count
// of full days, and from seven days on the date. The rows sit on both sides of each change: 86399
// against 86400 seconds, and 6 days 86399 seconds against 7 days.
TEST_F(PlayerRecordTest, TimeAgoAcrossItsRanges) {
    const struct {
        long long secondsAgo;
        const char* text;
    } cases[] = {
        {0, "05:06"},
        {-600, "05:16"},  // in the future
        {86399, "05:06"}, // a second short of a day: 2021-03-03 05:06:08
        {86400, "1天以前"},
        {3 * 86400 + 5, "3天以前"},
        {6 * 86400 + 86399, "6天以前"},
        {7 * 86400, "2021-02-25"},
        {10 * 86400, "2021-02-22"},
        {400 * 86400, "2020-01-29"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTimeAgo(kNow - c.secondsAgo), c.text) << c.secondsAgo;
    // The time is a moment in seconds, here written as a string: 1614834367 - 1614575167 = 259200,
    // exactly 3 days.
    EXPECT_EQ(getLastLoginText(parse(R"({"lastLogin_Time":"1614575167"})")), "3天以前");
}

// Only the largest unit is shown, rounded down: 90 seconds give 1 minute, and 2 days 5 hours give
// 2 days. Less than a minute, or a moment already past, gives the last-minute phrase. Days turn to
// months somewhere between the rows of 29 and 40 days; the exact point is not pinned here.
TEST_F(PlayerRecordTest, TimeLeftAcrossItsRanges) {
    const struct {
        long long secondsAhead;
        const char* text;
    } cases[] = {
        {-50, "还有最后1分钟"},
        {30, "还有最后1分钟"},
        {60, "还有1分"},
        {90, "还有1分"},
        {3599, "还有59分"},
        {3600, "还有1小时"},
        {2 * 86400 + 5 * 3600, "还有2天"},
        {29 * 86400, "还有29天"},
        {40 * 86400, "还有1月"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTimeLeft(kNow + c.secondsAhead), c.text) << c.secondsAhead;
    // Unlike lastLogin_Time this member is a span and not a moment: 7200 seconds left are 2 hours,
    // whereas 7200 taken as a moment would be long past.
    EXPECT_EQ(getBattleHelperTimeText(parse(R"({"battleHelper_Time":7200})")), "还有2小时");
}

TEST_F(PlayerRecordTest, SocialDataItemSumsTheTeam) {
    // Entries without cardData, even a bare number, add nothing and do not stop the sum: restore
    // is 20 + 1 = 21 and HP 300 + 2 = 302.
    SocialDataItem item(parse(R"({"UID":"9","userInfo_Team":[
        {"cardData":{"attackForce":100,"restore":"20","HP":300}}, {}, 5, {"other":1},
        {"cardData":{"attackForce":5000000000,"restore":1,"HP":2}}]})"));
    // The total of 2147483747 is past an int, so the sum must be wider than the figures it adds;
    // the LL keeps the expected value from overflowing too.
    EXPECT_EQ(item.attackSum, 100LL + INT_MAX); // a card's figure is an int's at most
    EXPECT_EQ(item.restoreSum, 21);
    EXPECT_EQ(item.hpSum, 302);
    EXPECT_EQ(getUserUID(item.record), "9");

    // The middle record has a team that is an object and not a list; its card's HP of 3 must not
    // be counted. As figures are never below 0, a total of 0 means that each sum is 0.
    for (const char* record : {R"({"UID":"9"})", R"({"userInfo_Team":{"a":{"cardData":{"HP":3}}}})", "[]"}) {
        SocialDataItem empty(parse(record));
        EXPECT_EQ(empty.attackSum + empty.restoreSum + empty.hpSum, 0) << record;
    }
}

} // namespace
