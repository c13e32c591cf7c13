// What a paid act's reply did: a whole envelope whose retData holds a status
// is the server's answer, done for 0 and refused for any other, whatever the
// server's codes mean; only a reply the game could not read whole, a
// transport's code, or one lacking what the act needs, is lost.
#include "common/PaidAct.h"

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

namespace {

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

TEST(PaidActTest, AStatusIsTheServersAnswerAndOnlyAReplyNotReadWholeIsLost) {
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
TEST(PaidActTest, ADoneReplyWithoutWhatTheScreenNeedsIsLost) {
    LogCapture log;
    EXPECT_EQ(PaidAct::doneOnlyWith(Outcome::Done, true, "test/act", "a card list"), Outcome::Done);
    EXPECT_EQ(PaidAct::doneOnlyWith(Outcome::Done, false, "test/act", "a card list"), Outcome::Lost);
    EXPECT_EQ(log.count(CCLogLevel::Error, "test/act: a reply without a card list"), 1u) << log.text();
    EXPECT_EQ(PaidAct::doneOnlyWith(Outcome::Refused, false, "test/act", "a card list"), Outcome::Refused);
    EXPECT_EQ(PaidAct::doneOnlyWith(Outcome::Lost, true, "test/act", "a card list"), Outcome::Lost);
}

} // namespace
