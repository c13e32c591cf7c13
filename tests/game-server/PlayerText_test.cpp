// Texts a player types (nickname, note, search, referrer ID) are stored only
// as well-formed UTF-8: raw bytes, overlong forms and lone surrogates change
// nothing. A request holding one is no document (-1, never acted on); an act
// handed one all the same refuses it with its own refusal status. An escaped
// surrogate pair is one character.
#include "net/codec/RequestCodec.h"
#include "tests/game-server/GameServerTestSupport.h"

using namespace gametest;

namespace {

class PlayerTextTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(createPlayer());
    }
};

// Each field with the params that carry a text (the inside of a JSON string)
// and the status its act refuses a bad text with.
struct Field {
    const char* act;
    std::string (*params)(const std::string& inside);
    int refusal;
};

const Field kFields[] = {
    {"user/setNick", [](const std::string& t) { return R"({"nick":")" + t + R"("})"; }, -1},
    {"notes/addNotes", [](const std::string& t) { return R"({"data":{"title":"","body":")" + t + R"("}})"; },
     -1},
    {"friend/search", [](const std::string& t) { return R"({"nick":")" + t + R"(","num":10})"; }, -1},
    {"friend/search", [](const std::string& t) { return R"({"UID":")" + t + R"(","num":10})"; }, -1},
    {"user/setGiftUid", [](const std::string& t) { return R"({"giftUid":")" + t + R"("})"; }, -1},
};

// `node` with every string equal to `marker` made `text`, as a document held
// in memory may hold any bytes.
JSONNode withText(const JSONNode& node, const std::string& marker, const std::string& text) {
    if (node.isString())
        return node.asString() == marker ? JSONNode(text) : node;
    if (!node.isObject() && !node.isArray())
        return node;
    JSONNode copy = node.isObject() ? JSONNode::object() : JSONNode::array();
    for (const JSONMember& member : node.members())
        copy.push_back(member.name, withText(member.value, marker, text));
    return copy;
}

TEST_F(PlayerTextTest, TextThatIsNotWellFormedUtf8IsRefusedInEveryTypedField) {
    struct Case {
        const char* what;
        std::string inside; // in the request's text
        std::string bytes;  // what the text stands for
    };
    const Case cases[] = {
        {"raw FF FE", "\xFF\xFE", "\xFF\xFE"},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         "a\xC0\xAF"
         "b"},
        {"overlong three-byte", "\xE0\x80\xAF", "\xE0\x80\xAF"},
        {"surrogate bytes", "\xED\xA0\xBD\xED\xB8\x80", "\xED\xA0\xBD\xED\xB8\x80"},
        {"lone low surrogate escape", "\\udc00", "\xED\xB0\x80"},
        {"lone high surrogate escape", "x\\ud83dy", "x\xED\xA0\xBDy"},
        {"high surrogates twice", "\\ud83d\\ud83d", "\xED\xA0\xBD\xED\xA0\xBD"},
        {"cut sequence", "\xE4\xB8", "\xE4\xB8"},
        {"stray continuation",
         "\x80"
         "1",
         "\x80"
         "1"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
    };
    const std::string key = "testkey8";
    GameService service(*world, key);
    int acted = 0;
    service.setActObserver([&acted](const std::string&, const JSONNode&) { ++acted; });
    const std::string marker = "\x01text";
    for (const Field& field : kFields)
        for (const Case& c : cases) {
            const std::string before = snapshot(*db);
            const std::string envelope = R"({"act":")" + std::string(field.act) +
                                         R"(","serverTime":0,"params":)" + field.params(c.inside) +
                                         R"(,"deviceInfo":{"uuid":"p1"},"appInfo":{"type":1}})";
            const std::optional<JSONNode> answer = JSONNode::parse(
                urlUnescape(decodeResponseBody(service.handleBody(encodeRequestBody(envelope, key)), key)));
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(answer->find("retCode").asInt(), -1) << field.act << ": " << c.what;
            EXPECT_EQ(acted, 0) << field.act << ": " << c.what;

            const ActReply reply =
                world->answer("p1", field.act, withText(parse(field.params(marker)), marker, c.bytes));
            EXPECT_EQ(reply.retCode, 0) << field.act << ": " << c.what;
            EXPECT_EQ(reply.retData.find("status").asInt(), field.refusal) << field.act << ": " << c.what;
            EXPECT_EQ(snapshot(*db), before) << field.act << ": " << c.what;
        }
    // A refused search still lists nobody, which the game shows as no player found.
    const JSONNode search =
        world->answer("p1", "friend/search", withText(parse(R"({"nick":"m","num":10})"), "m", "\xED\xB0\x80"))
            .retData;
    EXPECT_TRUE(search.find("lst").isArray());
    EXPECT_EQ(search.find("lst").size(), 0u);
}

TEST_F(PlayerTextTest, AnEscapedSurrogatePairIsOneCharacterStoredAsItsUtf8) {
    const std::string face = "\xF0\x9F\x98\x80"; // U+1F600
    ASSERT_EQ(act("user/setNick", R"({"nick":"\ud83d\ude00"})").retData.find("status").asInt(), 0);
    EXPECT_EQ(user().find("userInfo_Nick").asString(), face);
    // Twelve of them are twelve characters; a thirteenth is too long.
    std::string twelve, thirteen;
    for (int i = 0; i < 12; ++i)
        twelve += "\\uD83D\\uDE00";
    thirteen = twelve + "\\uD83D\\uDE00";
    EXPECT_EQ(act("user/setNick", R"({"nick":")" + twelve + R"("})").retData.find("status").asInt(), 0);
    EXPECT_EQ(act("user/setNick", R"({"nick":")" + thirteen + R"("})").retData.find("status").asInt(), -5);

    const JSONNode note = act("notes/addNotes", R"({"data":{"title":"","body":"ok \ud83d\ude00"}})").retData;
    ASSERT_EQ(note.find("status").asInt(), 0);
    EXPECT_EQ(note.find("notesData").find("body").asString(), "ok " + face);
    GameStatement stored(*db, "SELECT text FROM notes");
    ASSERT_TRUE(stored.step());
    EXPECT_EQ(stored.text(0), "ok " + face);
}

} // namespace
