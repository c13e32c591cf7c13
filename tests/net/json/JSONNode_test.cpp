#include "net/json/JSONNode.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A literal with its zero bytes.
template <size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

JSONNode parsed(std::string_view text) {
    std::string error;
    auto node = JSONNode::parse(text, &error);
    EXPECT_TRUE(node.has_value()) << text << ": " << error;
    return node ? *node : JSONNode();
}

TEST(JSONNodeTest, CompactTextComesBackInOrder) {
    const std::string text =
        R"({"retCode":0,"serverTime":1370000000,"reqAct":"user\/login","retData":{"status":0,)"
        R"("zeta":[1,-2.5,3e+2,true,false,null,"x",[],{}],"alpha":"\u4E2D"}})";
    EXPECT_EQ(parsed(text).write(), text);
}

// A decoded reply or request ends in the cipher's zero padding (up to 7
// bytes); a zero byte inside a string is text like any control byte.
TEST(JSONNodeTest, BlanksBetweenTokensAndPaddingAfterTheValueAreSkipped) {
    JSONNode root = parsed(bytes(" {\n\"a\" :\t[ 1 ,\r2 ],\"b\":\"x\0y\"} \r\n\0\0\0\0\0\0\0"));
    EXPECT_EQ(root.write(), bytes("{\"a\":[1,2],\"b\":\"x\0y\"}"));
}

// JSON's white space is space, tab, line feed and carriage return: a zero
// byte anywhere but in the padding ends the parse where it stands.
TEST(JSONNodeTest, ZeroBytesOutsideThePaddingAreRefused) {
    struct Case {
        const char* what;
        std::string text;
        size_t at;
    } cases[] = {
        {"before the value", bytes("\0{}"), 0},
        {"a run before the value", std::string(1 << 20, '\0') + "{}", 0},
        {"between tokens", bytes("[1,\0 2]"), 3},
        {"before a name", bytes("{\0\"a\":1}"), 1},
        {"after a name", bytes("{\"a\"\0:1}"), 4},
        {"more than a block's padding", bytes("{}\0\0\0\0\0\0\0\0"), 2},
        {"blank after the padding", bytes("{}\0 "), 2},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(JSONNode::parse(c.text, &error).has_value()) << c.what;
        EXPECT_NE(error.find(" at byte " + std::to_string(c.at)), std::string::npos)
            << c.what << ": " << error;
    }
}

// Every string is well-formed UTF-8, raw or escaped, value or name: a
// document with one that is not is refused at its first bad byte.
TEST(JSONNodeTest, TextThatIsNotUtf8IsRefused) {
    struct Case {
        const char* what;
        std::string inside; // a string's text, between its quotes
        size_t at;          // of the bad byte, in the string's text
    } cases[] = {
        {"0xFF 0xFE", "\xFF\xFE", 0},
        {"a stray continuation byte after text", "ab\x80", 2},
        {"a lead byte cut by the quote", "\xE4\xB8", 0},
        {"a lead byte before an escape", "\xE4\\n", 0},
        {"an overlong slash", "\xC0\xAF", 0},
        {"an overlong three-byte form", "\xE0\x80\xAF", 0},
        {"a surrogate half in bytes", "\xED\xA0\x80", 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"a five-byte form", "\xF8\x88\x80\x80\x80", 0},
        {"after an escape", "\\u4E2D\xFF", 6},
        {"a lone high surrogate escape", "x\\uD83D", 1},
        {"a lone low surrogate escape", "\\udc00", 0},
        {"a high surrogate escape, then another", "\\ud83d\\u0041", 0},
    };
    for (const Case& c : cases) {
        for (const bool asName : {false, true}) {
            const std::string head = asName ? R"({"act":"user/login",")" : R"({"act":"user/login","uuid":")";
            const std::string text = head + c.inside + (asName ? R"(":1})" : R"("})");
            std::string error;
            EXPECT_FALSE(JSONNode::parse(text, &error).has_value()) << c.what << (asName ? " in a name" : "");
            EXPECT_EQ(error, "text that is not UTF-8 at byte " + std::to_string(head.size() + c.at))
                << c.what << (asName ? " in a name" : "");
        }
    }
    // Raw UTF-8 and control bytes, as the game's writer leaves them, read.
    const JSONNode good = parsed(bytes("[\"\xC4\x80\xE0\xA3\xBF\xF4\x8F\xBF\xBF\x01\x7F\0\",\"\\uFFFD\"]"));
    EXPECT_EQ(good.at(0).asString(), bytes("\xC4\x80\xE0\xA3\xBF\xF4\x8F\xBF\xBF\x01\x7F\0"));
    EXPECT_EQ(good.at(1).asString(), "\xEF\xBF\xBD");
}

// The values waiting for their containers are kept in blocks of a few
// thousand: lists that end just before, at and after a block's edge, nested
// so that an inner list closes in a block an outer one began in, and a next
// list that starts where a closed one left off, all come back as they were.
TEST(JSONNodeTest, ListsAroundTheReadersBlockEdgesComeBackWhole) {
    std::string text = "{";
    int n = 0;
    for (int size : {4094, 4095, 4096, 4097, 8191, 8193, 1, 12289}) {
        text += (n ? ",\"" : "\"") + std::to_string(size) + "\":[[";
        for (int i = 0; i < size; ++i)
            text += (i ? "," : "") + std::to_string(n++);
        text += "],\"tail\",{\"k\":[]}]";
    }
    text += "}";
    EXPECT_TRUE(parsed(text).write() == text);
}

TEST(JSONNodeTest, BadTextIsRefused) {
    const std::vector<std::string> bad = {
        "",    "   ", "{",          "[1,]",      "{\"a\"}", "{\"a\":}", "{a:1}", "tru",
        "nul", "1 2", "\"abc",      "\"\\x\"",   "[1 2]",   "{,}",      "-",     "1.",
        "1e",  ".5",  "{\"a\":1,}", "[\"a\":1]", "\x01",    "}",        "01x",   std::string(1000, '['),
    };
    for (const auto& text : bad) {
        std::string error;
        EXPECT_FALSE(JSONNode::parse(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(JSONNodeTest, TypedValues) {
    JSONNode root =
        parsed(R"({"int":12,"neg":-3.9,"big":1e300,"str":"42abc","word":"x","t":true,"f":false,"n":null,)"
               R"("digits":1.50,"numText":"7","arr":[1],"obj":{"k":"v"},"strTrue":"true","zero":"0"})");
    struct Case {
        const char* name;
        long long asInt;
        std::string asString;
        bool asBool;
    };
    const std::vector<Case> cases = {
        {"int", 12, "12", true},
        {"neg", -3, "-3.9", true},
        {"big", 9223372036854775807LL, "1e300", true},
        {"str", 42, "42abc", true},
        {"word", 0, "x", false},
        {"t", 1, "true", true},
        {"f", 0, "false", false},
        {"n", 0, "", false},
        {"digits", 1, "1.50", true},
        {"numText", 7, "7", true},
        {"arr", 0, "", false},
        {"obj", 0, "", false},
        {"strTrue", 0, "true", true},
        {"zero", 0, "0", false},
        {"missing", 0, "", false},
    };
    for (const auto& c : cases) {
        JSONNode value = root.find(c.name);
        EXPECT_EQ(value.asInt(), c.asInt) << c.name;
        EXPECT_EQ(value.asString(), c.asString) << c.name;
        EXPECT_EQ(value.asBool(), c.asBool) << c.name;
    }
    EXPECT_DOUBLE_EQ(root.find("neg").asFloat(), -3.9);
    EXPECT_TRUE(root.find("n").exists());
    EXPECT_TRUE(root.find("n").isNull());
    EXPECT_FALSE(root.find("missing").exists());
    EXPECT_FALSE(root.find("missing").find("deeper").exists());
    EXPECT_TRUE(root.has("n"));
    EXPECT_FALSE(root.has("missing"));
    EXPECT_EQ(root.find("arr").size(), 1u);
    EXPECT_EQ(root.find("arr").at(0).asInt(), 1);
    EXPECT_FALSE(root.find("arr").at(1).exists());
    EXPECT_EQ(root.nameAt(1), "neg");
}

TEST(JSONNodeTest, BuiltEnvelopeIsWrittenCompactlyInOrder) {
    JSONNode envelope = JSONNode::object();
    envelope.push_back("act", "user/login");
    envelope.push_back("serverTime", 0LL);
    envelope.push_back("params", JSONNode());
    JSONNode device; // a null handle becomes an object on its first named push
    device.push_back("uuid", std::string("7-100232"));
    device.push_back("z", 28800);
    envelope.push_back("deviceInfo", device);
    JSONNode list;
    list.push_back(0.5);
    list.push_back(1000.0);
    list.push_back(true);
    envelope.push_back("list", list);
    EXPECT_EQ(
        envelope.write(),
        R"({"act":"user\/login","serverTime":0,"params":null,"deviceInfo":{"uuid":"7-100232","z":28800},)"
        R"("list":[0.5,1000,true]})");
    EXPECT_EQ(JSONNode(0.0 / 0.0).write(), "null");
}

TEST(JSONNodeTest, CopiesShareDuplicatesDoNot) {
    JSONNode record = parsed(R"({"UID":"7","userBag_gotCards":["1_1"]})");
    JSONNode kept = record; // shared, as the registry keeps the player record
    JSONNode copy = record.duplicate();
    JSONNode cards = record.find("userBag_gotCards");
    cards.push_back(JSONNode("2_1"));
    EXPECT_EQ(kept.write(), R"({"UID":"7","userBag_gotCards":["1_1","2_1"]})");
    EXPECT_EQ(copy.write(), R"({"UID":"7","userBag_gotCards":["1_1"]})");
    EXPECT_TRUE(kept.sameNode(record));
    EXPECT_FALSE(copy.sameNode(record));

    // Written back as the last member.
    EXPECT_TRUE(kept.erase("userBag_gotCards"));
    EXPECT_FALSE(kept.erase("userBag_gotCards"));
    kept.push_back("userBag_gotCards", cards);
    EXPECT_EQ(record.write(), R"({"UID":"7","userBag_gotCards":["1_1","2_1"]})");

    // One value under two names, and never inside itself.
    JSONNode twice = JSONNode::object();
    twice.push_back("a", cards);
    twice.push_back("b", cards);
    twice.push_back("self", twice);
    EXPECT_EQ(twice.write(), R"({"a":["1_1","2_1"],"b":["1_1","2_1"]})");

    JSONNode scalar(5);
    scalar.push_back("x", JSONNode(1));
    EXPECT_EQ(scalar.write(), "5");
    record.clear();
    EXPECT_TRUE(kept.empty());
}

TEST(JSONNodeTest, NumbersKeepTheirText) {
    JSONNode root = parsed(R"([0.10,-0,1E5,123456789012345678901234567890])");
    EXPECT_EQ(root.write(), R"([0.10,-0,1E5,123456789012345678901234567890])");
    EXPECT_EQ(root.at(2).asInt(), 100000);
    EXPECT_EQ(root.at(3).asInt(), 9223372036854775807LL);
}

// Large objects are searched through a name index; every change must keep
// lookups answering what a search in order would: the first member of a name.
std::string expectedFind(const JSONNode& object, const std::string& name) {
    for (const JSONMember& member : object.members())
        if (member.name == name)
            return member.value.write();
    return "absent";
}

void expectEveryLookup(const JSONNode& object, const std::vector<std::string>& names, const char* step) {
    for (const std::string& name : names) {
        JSONNode found = object.find(name);
        EXPECT_EQ(found.exists() ? found.write() : "absent", expectedFind(object, name))
            << step << ": " << name;
        EXPECT_EQ(object.has(name), found.exists()) << step << ": " << name;
    }
}

TEST(JSONNodeTest, LargeObjectsFindTheFirstMemberOfANameThroughEveryChange) {
    JSONNode object = JSONNode::object();
    std::vector<std::string> names = {"missing", "dup", "late"};
    for (int i = 0; i < 100; ++i) {
        names.push_back("m" + std::to_string(i));
        object.push_back(names.back(), JSONNode(i));
        if (i == 10 || i == 60)
            object.push_back("dup", JSONNode(i));
    }
    expectEveryLookup(object, names, "built");
    for (int i = 0; i < 200; ++i) // the member list moves as it grows
        object.push_back(i % 2 ? "dup" : "late" + std::to_string(i), JSONNode(1000 + i));
    names.push_back("late0");
    names.push_back("late198");
    expectEveryLookup(object, names, "appended");
    EXPECT_EQ(object.find("dup").asInt(), 10);
    EXPECT_TRUE(object.erase("dup"));
    EXPECT_TRUE(object.erase("m5"));
    expectEveryLookup(object, names, "erased");
    EXPECT_EQ(object.find("dup").asInt(), 60);
    JSONNode copy = object.duplicate();
    object.erase("m50");
    expectEveryLookup(copy, names, "copy");
    EXPECT_EQ(copy.find("m50").asInt(), 50);
    object.clear();
    expectEveryLookup(object, names, "cleared");
    object.push_back("m7", JSONNode(7));
    expectEveryLookup(object, names, "refilled");
    EXPECT_EQ(object.write(), R"({"m7":7})") << "member order is kept";
}

// A catalogue searched, trimmed and added to in turns, as the index follows
// each change without a rebuild: every kind of member is removed in turn (the
// first and a later one of a repeated name, the first and the last member, one
// in the middle), at sizes around where the table starts and grows.
TEST(JSONNodeTest, LookupsFollowErasesAndAppendsInTurns) {
    for (int size : {24, 40, 200}) {
        JSONNode object = JSONNode::object();
        std::vector<std::string> names = {"missing"};
        for (int i = 0; i < size; ++i) {
            names.push_back("k" + std::to_string(i % (size / 2))); // every name twice
            object.push_back(names.back(), JSONNode(i));
        }
        expectEveryLookup(object, names, "built");
        for (int turn = 0; turn < size * 3; ++turn) {
            const size_t count = object.size();
            const size_t pick = turn % 4 == 0 ? 0 : turn % 4 == 1 ? count - 1 : (turn * 7919) % count;
            const std::string name = object.nameAt(pick);
            const std::string step = "size " + std::to_string(size) + " turn " + std::to_string(turn);
            EXPECT_EQ(object.find(name).write(), expectedFind(object, name)) << step;
            EXPECT_TRUE(object.erase(name)) << step;
            expectEveryLookup(object, names, step.c_str());
            if (turn % 3 != 2) { // the object shrinks slowly, below the table's size too
                object.push_back(name, JSONNode(1000 + turn));
                expectEveryLookup(object, names, (step + " appended").c_str());
            }
            if (object.size() < 2)
                break;
        }
        EXPECT_FALSE(object.erase("missing"));
    }
}

// A member given a new value keeps its place, and every holder of the record
// sees the new value; the first of two members of one name is the one changed.
TEST(JSONNodeTest, AReplacedMemberKeepsItsPlace) {
    JSONNode task = *JSONNode::parse(R"({"codenum":10001,"done":0,"name":"a","done":5})");
    JSONNode holder = task;
    EXPECT_TRUE(task.replace("done", JSONNode(1)));
    EXPECT_EQ(holder.write(), R"({"codenum":10001,"done":1,"name":"a","done":5})");
    EXPECT_EQ(task.find("done").asInt(), 1);
    EXPECT_FALSE(task.replace("missing", JSONNode(1)));
    EXPECT_FALSE(task.replace("done", task)) << "a record inside itself could never be written";
    JSONNode list = *JSONNode::parse("[1,2]");
    EXPECT_FALSE(list.replace("done", JSONNode(1))) << "an array has no names";
    EXPECT_EQ(list.write(), "[1,2]");
}

TEST(JSONNodeTest, ALargeParsedObjectIsSearchedFromSeveralThreadsAtOnce) {
    std::string text = "{";
    for (int i = 0; i < 500; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    const JSONNode object = parsed(text + "}");
    std::vector<std::thread> readers;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&object, &wrong, t] {
            for (int i = 0; i < 500; ++i)
                wrong[t] += object.find("k" + std::to_string(i)).asInt() != i;
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
