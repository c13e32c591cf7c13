// The ids of paid acts: one id for one act the player took, sent with every
// try of it while it is open, never carried over to a later act; the acts a
// run left open given up at the next start, but those of the battle that
// comes back; the kept acts within their bound, a battle's last to go. And
// what a reply did: a whole envelope whose retData holds a status is the
// server's answer, done for 0 and refused for any other, whatever the
// server's codes mean; only a reply the game could not read whole, a
// transport's code, or one lacking what the act needs, is lost.
#include "common/PaidAct.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "net/json/JSONNode.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

JSONNode parse(const std::string& text) {
    std::optional<JSONNode> node = JSONNode::parse(text);
    EXPECT_TRUE(node.has_value()) << text;
    return node ? *node : JSONNode();
}

// The game's folders of the running test.
std::string g_root;

// The game ends (killed) and starts again: every shared instance goes, the
// settings file in the game's folders stays.
void endTheRun() {
    CCUserSettings::waitForWrites();
    ccResetWorld();
    CCFileRoots::setBundleDir(g_root + "/bundle");
    CCFileRoots::setDocumentsDir(g_root + "/documents");
    CCFileRoots::setCachesDir(g_root + "/caches");
}

class PaidActTest : public ::testing::Test {
protected:
    void SetUp() override { g_root = m_folders.root; }
    void TearDown() override { g_root.clear(); }

private:
    testfiles::GameFolders m_folders;
};

struct Between {
    const char* name;
    bool battleAct; // an act of battle "B1" (a revive), else of the run (a summon)
    std::function<void(const PaidAct&)> happens;
    bool sameAct; // the act taken next is the first one's retry
};

class PaidActBetweenTest : public PaidActTest, public ::testing::WithParamInterface<Between> {};

TEST_P(PaidActBetweenTest, TheActTakenNextIsTheRetryOnlyOfAnActStillOpen) {
    const Between& c = GetParam();
    // The second try's params differ where a battle's act may change between
    // tries; a run's act is known by its params, which stay.
    auto take = [&](const char* params) {
        return c.battleAct ? PaidAct::ofBattle("user/useGems", parse(params), "B1")
                           : PaidAct("gacha/get", parse(R"({"type":2})"));
    };
    const PaidAct first = take(R"({"count":6,"isClear":0})");
    const JSONNode sent = first.params();
    const std::string id = sent.find(PaidAct::kIdMember).asString();
    ASSERT_NE(id, "");
    c.happens(first);

    const PaidAct next = take(R"({"count":6,"isClear":1})");
    EXPECT_EQ(next.isOpen(), c.sameAct);
    const JSONNode again = next.params();
    if (!c.sameAct) {
        EXPECT_NE(again.find(PaidAct::kIdMember).asString(), id) << "a new act";
        return;
    }
    EXPECT_EQ(again.find(PaidAct::kIdMember).asString(), id) << "its retry";
    EXPECT_EQ(again.write(), sent.write()) << "sent with the params of its first try";
}

const Between kBetween[] = {
    {"taken_again_while_open", false, [](const PaidAct&) {}, true},
    {"after_it_was_done", false, [](const PaidAct& act) { act.done(false); }, false},
    {"after_it_was_given_up", false, [](const PaidAct& act) { act.forget(); }, false},
    {"after_a_kill", false, [](const PaidAct&) { endTheRun(); }, false},
    {"after_a_kill_and_the_login", false,
     [](const PaidAct&) {
         endTheRun();
         PaidAct::giveUpLeftOpen("");
     },
     false},
    {"after_a_login_in_the_same_run", false, [](const PaidAct&) { PaidAct::giveUpLeftOpen(""); }, false},
    {"battle_taken_again_while_open", true, [](const PaidAct&) {}, true},
    {"battle_after_a_kill", true, [](const PaidAct&) { endTheRun(); }, true},
    {"battle_after_a_kill_and_the_login_it_comes_back_with", true,
     [](const PaidAct&) {
         endTheRun();
         PaidAct::giveUpLeftOpen("B1");
     },
     true},
    {"battle_after_a_kill_and_a_login_without_it", true,
     [](const PaidAct&) {
         endTheRun();
         PaidAct::giveUpLeftOpen("");
     },
     false},
    {"battle_after_it_ended", true, [](const PaidAct&) { PaidAct::endBattle("B1"); }, false},
    {"battle_after_another_battle_ended", true, [](const PaidAct&) { PaidAct::endBattle("B2"); }, true},
    {"battle_after_it_was_done", true, [](const PaidAct& act) { act.done(false); }, false},
};

INSTANTIATE_TEST_SUITE_P(Acts, PaidActBetweenTest, ::testing::ValuesIn(kBetween),
                         [](const ::testing::TestParamInfo<Between>& info) {
                             return std::string(info.param.name);
                         });

// An act kept by a game from before runs were counted (no run, no params)
// is one an earlier run left: never taken for the act the player takes now.
TEST_F(PaidActTest, AnActKeptWithoutItsRunIsNotTakenForANewOne) {
    CCUserSettings::sharedUserSettings()->setStringForKey(
        "paidActs", R"([{"key":"gacha/get {\"type\":2}","id":"1700000000-7","sent":1}])");
    const PaidAct draw("gacha/get", parse(R"({"type":2})"));
    EXPECT_FALSE(draw.isOpen());
    EXPECT_NE(draw.params().find(PaidAct::kIdMember).asString(), "1700000000-7");
}

// Past the bound, the acts an earlier run left go first, then the oldest of
// this run; a battle's open revive stays as long as any other can go.
TEST_F(PaidActTest, PastTheBoundTheBattlesActIsTheLastToGo) {
    const PaidAct revive = PaidAct::ofBattle("user/useGems", parse(R"({"count":6})"), "B1");
    const std::string reviveId = revive.params().find(PaidAct::kIdMember).asString();
    const PaidAct leftOpen("bags/cardSale", parse(R"({"cards":[1]})"));
    leftOpen.params();
    endTheRun();

    const PaidAct firstOfThisRun("gacha/get", parse(R"({"type":0})"));
    firstOfThisRun.params();
    // The bound filled: the revive, the act left open, and this run's.
    for (size_t i = 3; i < PaidAct::kMostOpenActs; ++i)
        PaidAct("gacha/get", parse(R"({"type":0,"n":)" + std::to_string(i) + "}")).params();
    EXPECT_TRUE(firstOfThisRun.isOpen()) << "within the bound, all kept";

    PaidAct("gacha/get", parse(R"({"type":4})")).params();
    EXPECT_TRUE(firstOfThisRun.isOpen()) << "the earlier run's act went first";
    for (size_t i = 0; i < PaidAct::kMostOpenActs; ++i)
        PaidAct("gacha/get", parse(R"({"type":1,"n":)" + std::to_string(i) + "}")).params();
    EXPECT_FALSE(firstOfThisRun.isOpen()) << "then the oldest of this run";
    ASSERT_TRUE(revive.isOpen()) << "the battle's revive stays";
    EXPECT_EQ(revive.params().find(PaidAct::kIdMember).asString(), reviveId);
}

using Outcome = PaidAct::Outcome;

const char* nameOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Done:
        return "done";
    case Outcome::Refused:
        return "refused";
    case Outcome::Lost:
        return "lost";
    }
    return "?";
}

TEST(PaidActOutcomeTest, AStatusIsTheServersAnswerAndOnlyAReplyNotReadWholeIsLost) {
    const struct {
        const char* reply; // null: no reply at all
        Outcome outcome;
    } cases[] = {
        {R"({"retCode":0,"retData":{"status":0}})", Outcome::Done},
        {R"({"retCode":"0","retData":{"status":"0"}})", Outcome::Done},
        // Any status but 0: the act's refusal, the server's codes or another's.
        {R"({"retCode":0,"retData":{"status":1}})", Outcome::Refused},
        {R"({"retCode":0,"retData":{"status":-1}})", Outcome::Refused},
        {R"({"retCode":0,"retData":{"status":-3}})", Outcome::Refused},
        {R"({"retCode":0,"retData":{"status":77}})", Outcome::Refused},
        {R"({"retCode":0,"retData":{"status":"2"}})", Outcome::Refused},
        {R"({"retCode":0,"retData":{"status":1,"userData":{}}})", Outcome::Refused},
        // The server's envelope checks: it did nothing.
        {R"({"retCode":-1})", Outcome::Refused},
        {R"({"retCode":-6,"retData":{"status":0}})", Outcome::Refused},
        // The transport's codes, and codes the envelope has not: it may have acted.
        {R"({"retCode":-7})", Outcome::Lost},
        {R"({"retCode":-9})", Outcome::Lost},
        {R"({"retCode":-12})", Outcome::Lost},
        {R"({"retCode":3,"retData":{"status":0}})", Outcome::Lost},
        {R"({"retCode":"abc","retData":{"status":0}})", Outcome::Lost},
        {R"({"retData":{"status":0}})", Outcome::Lost},
        // A reply not read whole, or without what every act reads.
        {nullptr, Outcome::Lost},
        {"null", Outcome::Lost},
        {"{}", Outcome::Lost},
        {"[]", Outcome::Lost},
        {R"({"retCode":0})", Outcome::Lost},
        {R"({"retCode":0,"retData":null})", Outcome::Lost},
        {R"({"retCode":0,"retData":[1]})", Outcome::Lost},
        {R"({"retCode":0,"retData":{}})", Outcome::Lost},
        {R"({"retCode":0,"retData":{"status":null}})", Outcome::Lost},
        {R"({"retCode":0,"retData":{"status":"abc"}})", Outcome::Lost},
        {R"({"retCode":0,"retData":{"status":1.5}})", Outcome::Lost},
    };
    for (const auto& c : cases) {
        const char* name = c.reply ? c.reply : "(none)";
        const JSONNode root = c.reply ? *JSONNode::parse(c.reply) : JSONNode();
        LogCapture log;
        EXPECT_STREQ(nameOf(PaidAct::outcomeOf(root, "test/act")), nameOf(c.outcome)) << name;
    }
}

// A done reply that lacks what the screen goes on with may hide an act done:
// lost; any other outcome stands as it is.
TEST(PaidActOutcomeTest, ADoneReplyWithoutWhatTheScreenNeedsIsLost) {
    LogCapture log;
    EXPECT_EQ(PaidAct::doneOnlyWith(Outcome::Done, true, "test/act", "a card list"), Outcome::Done);
    EXPECT_EQ(PaidAct::doneOnlyWith(Outcome::Done, false, "test/act", "a card list"), Outcome::Lost);
    EXPECT_EQ(log.count(CCLogLevel::Error, "test/act: a reply without a card list"), 1u) << log.text();
    EXPECT_EQ(PaidAct::doneOnlyWith(Outcome::Refused, false, "test/act", "a card list"), Outcome::Refused);
    EXPECT_EQ(PaidAct::doneOnlyWith(Outcome::Lost, true, "test/act", "a card list"), Outcome::Lost);
}

} // namespace
