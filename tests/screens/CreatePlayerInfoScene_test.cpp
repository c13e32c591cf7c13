// Player creation against the local game server: refusals and their texts,
// the accepted nickname leading to the element choice, and replies that
// cannot be used.
#include "common/widgets/panels/HLTextField.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCScene.h"
#include "net/session/RetCodeText.h"
#include "screens/CreatePlayerInfoScene.h"
#include "screens/RaceSelecterLayer.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/screens/StartupScreenTest.h"

namespace {

using startupscreen::StartupScreenTest;

// Each test starts logged in, with the nickname screen running and its layer found in the scene.
// The tests then either go through the field, the OK button and the server's reply, or hand the
// layer a reply directly. Both ways end by reading the box on screen, which has to be closed
// before the next case.
class CreatePlayerInfoSceneGLTest : public StartupScreenTest {
protected:
    void SetUp() override {
        StartupScreenTest::SetUp();
        // A fatal failure in the base SetUp only returns from that call, so without this check the
        // login and the screen would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(act("user/login").retCode, 0);
        show(CreatePlayerInfoScene::scene());
        layer = findNodeOfType<CreatePlayerInfoScene>(runningScene());
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->getNicknameField(), nullptr);
        ASSERT_NE(layer->getOkButton(), nullptr);
    }
    // Sets the text without the keyboard, so the limit applied while typing is passed by and a
    // thirty-character name stays whole in the field.
    void setNickname(const std::string& text) {
        layer->getNicknameField()->getTextField()->setString(text.c_str());
    }
    void send() {
        tap(layer->getOkButton());
        ASSERT_TRUE(waitForReplies());
        advance(1.5); // the indicator's second, the box popping in
    }
    // Reads the client's own copy of the player record, not the server's; it is empty until a
    // nickname has been accepted.
    std::string storedNick() { return TelCom::shared()->getUserInfo().find("userInfo_Nick").asString(); }

    CreatePlayerInfoScene* layer = nullptr;
};

TEST_F(CreatePlayerInfoSceneGLTest, RefusalsShowTheirTextAndGiveOkBackThenANameTypedLeadsToTheElementChoice) {
    EXPECT_TRUE(expectFrame("screens/create_player_empty"));
    struct Case {
        const char* name;
        std::string nick;
        int status;
        std::string shown;
    };
    const std::string taken = gametest::shippedContent().players.at(0).nick;
    std::string tooLong;
    // Thirty characters of three UTF-8 bytes each, 90 bytes in all.
    for (int i = 0; i < 30; ++i)
        tooLong += "字";
    // The server's -5 answers a name too long as well as one too short.
    const std::string wrongLength = "昵称长度不对,请输入1-12个除特殊字符外的其他字符！";
    // The order matters: the checks on sentParams below take the empty name as index 1 and the
    // long one as index 3.
    const Case cases[] = {
        {"taken", taken, -2, getNickRetCodeText(-2)},
        {"empty", "", -5, wrongLength},
        {"illegal", "<b>x</b>", -1, getNickRetCodeText(-1)},
        {"too long, bounded before sending", tooLong, -5, wrongLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& nick = c.nick;
        setNickname(nick);
        send();
        EXPECT_EQ(modalTexts(), (std::vector<std::string>{c.shown, "注册失败", "OK"}));
        // The picture is compared while the box is still up, so this comes before closeModal.
        if (c.status == -2) {
            EXPECT_TRUE(expectFrame("screens/create_player_refused"));
        }
        ASSERT_NO_FATAL_FAILURE(closeModal());
        EXPECT_TRUE(layer->getOkButton()->getIsEnabled());
        EXPECT_EQ(layer->getNickname(), nick) << "the typed text stays to be changed";
        EXPECT_EQ(storedNick(), "");
        EXPECT_FALSE(HLProgressHUD::shared()->isUp());
    }
    {
        // sentParams is guarded by actsLock; the block releases it before the next name is sent.
        std::lock_guard<std::mutex> lock(actsLock);
        ASSERT_EQ(sentParams.size(), 4u);
        EXPECT_EQ(sentParams[1].write(), "{}") << "an empty nickname sends no \"nick\"";
        const std::string bounded = sentParams[3].find("nick").asString();
        EXPECT_LE(bounded.size(), kMaxNicknameBytes);
        // Every character here takes three bytes, so a remainder would mean one was cut in half.
        EXPECT_EQ(bounded.size() % 3, 0u) << "cut between characters";
    }

    // Typed past the twelve characters the field promises, and sent with the
    // keyboard's Done key: the field kept the first twelve.
    setNickname("");
    tap(layer->getNicknameField());
    // Fifteen characters are typed; the last three are dropped.
    type("小明和他的十二个好朋友们一起玩");
    type("\n");
    ASSERT_TRUE(waitForReplies());
    advance(0.5);
    EXPECT_EQ(storedNick(), "小明和他的十二个好朋友们") << "the record is stored before the next screen";
    EXPECT_NE(findNodeOfType<RaceSelecterLayer>(runningScene()), nullptr);
    // The expression yields 1 when the server's row holds this name, so both sides are checked.
    EXPECT_EQ(playerValue("nick = '小明和他的十二个好朋友们'"), 1);
}

TEST_F(CreatePlayerInfoSceneGLTest, RepliesThatCannotBeUsedStoreNothingAndLeaveTheScreenUsable) {
    struct Case {
        const char* name;
        const char* reply;
        std::vector<std::string> box;
    };
    // The first two cases fail as requests and carry the network title; the other four have
    // retCode 0 but no usable status or record, and carry the registration title. The text status
    // comes with a nickname, which must not be stored either.
    const Case cases[] = {
        {"not an object", "[1]", {getRetCodeText(-1), "网络错误", "OK"}},
        {"timed out", R"({"retCode":-10})", {getRetCodeText(-10), "网络错误", "OK"}},
        {"no status", R"({"retCode":0,"retData":{}})", {"未知错误", "注册失败", "OK"}},
        {"status of text",
         R"({"retCode":0,"retData":{"status":"ok","userData":{"userInfo_Nick":"x"}}})",
         {"未知错误", "注册失败", "OK"}},
        {"accepted without a record",
         R"({"retCode":0,"retData":{"status":0}})",
         {"未知错误", "注册失败", "OK"}},
        {"unknown status", R"({"retCode":0,"retData":{"status":-9}})", {"未知错误", "注册失败", "OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No tap disabled the button here, so it is done by hand; otherwise the enabled check
        // below would prove nothing.
        layer->getOkButton()->setIsEnabled(false);
        JSONNode reply = *JSONNode::parse(c.reply);
        layer->onReply(0, reply);
        advance(1.5);
        EXPECT_EQ(modalTexts(), c.box);
        ASSERT_NO_FATAL_FAILURE(closeModal());
        EXPECT_TRUE(layer->getOkButton()->getIsEnabled());
        EXPECT_EQ(storedNick(), "");
        // The same layer object is still running, so the screen was neither left nor rebuilt.
        EXPECT_EQ(findNodeOfType<CreatePlayerInfoScene>(runningScene()), layer);
    }
}

} // namespace
