// Texts a player types (nickname, note, search, referrer ID) are stored only
// as well-formed UTF-8: raw bytes, overlong forms and lone surrogates are
// refused with the act's own refusal status and change nothing, while an
// escaped surrogate pair is one character.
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

TEST_F(PlayerTextTest, TextThatIsNotWellFormedUtf8IsRefusedInEveryTypedField) {
    struct Case {
        const char* what;
        std::string inside;
    };
    const Case cases[] = {
        {"raw FF FE", "\xFF\xFE"},
        {"overlong slash", "a\xC0\xAF"
                           "b"},
        {"overlong three-byte", "\xE0\x80\xAF"},
        {"surrogate bytes", "\xED\xA0\xBD\xED\xB8\x80"},
        {"lone low surrogate escape", "\\udc00"},
        {"lone high surrogate escape", "x\\ud83dy"},
        {"high surrogates twice", "\\ud83d\\ud83d"},
        {"cut sequence", "\xE4\xB8"},
        {"stray continuation", "\x80"
                               "1"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const Field& field : kFields)
        for (const Case& c : cases) {
            const std::string before = snapshot(*db);
            const ActReply reply = act(field.act, field.params(c.inside));
            EXPECT_EQ(reply.retCode, 0) << field.act << ": " << c.what;
            EXPECT_EQ(reply.retData.find("status").asInt(), field.refusal) << field.act << ": " << c.what;
            EXPECT_EQ(snapshot(*db), before) << field.act << ": " << c.what;
        }
    // A refused search still lists nobody, which the game shows as no player found.
    const JSONNode search = act("friend/search", R"({"nick":"\udc00","num":10})").retData;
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
