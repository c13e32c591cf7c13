// The script's guide texts: which steps speak, that the machine hands out the
// localized text of its current step, and that every step the speech box
// places high or low has something to say.
#include <gtest/gtest.h>

#include <string>

#include "game/tutorial/Novice.h"
#include "game/tutorial/NoviceScript.h"
#include "common/popups/DAlert.h"
#include "common/popups/DAlert_Novice.h"
#include "engine/support/CCWorldReset.h"
#include "net/session/TelCom.h"
#include "tests/engine/TestFiles.h"

namespace {

class NoviceScriptTest : public ::testing::Test {
protected:
    void TearDown() override {
        ccResetWorld();
        TelCom::shared()->resetSession();
    }
    static Novice* noviceAt(int main, int single) {
        JSONNode record = JSONNode::object();
        record.push_back("userInfo_missionIdx", JSONNode(main));
        TelCom::shared()->setUserInfo(record);
        Novice::purge();
        Novice* novice = Novice::sharedNovice();
        novice->setSingleStep(single);
        return novice;
    }
};

TEST_F(NoviceScriptTest, StepsSpeakWhereTheScriptSaysAndNowhereElse) {
    const struct {
        int main, single;
        const char* begins; // null: the step has no box
    } cases[] = {
        {0, 0, "欢迎加入Talvenor大冒险之旅！\n这里掀起了"},
        {0, 1, nullptr},
        {0, 3, nullptr},
        {0, 5, "【HP】的说明 \nHP表示"},
        {0, 11, nullptr},
        {0, 20, "游戏等级升级了！\n 体力的上限值"},
        {0, 22, nullptr},
        {1, 1, "人多力量大!\n"},
        {1, 12, "很好！HP恢复成功！"},
        {2, 0, nullptr},
        {3, 4, "太棒了！！\n你已经学会了"},
        {4, 0, nullptr},
        {5, 2, "随时注意敌人的属性！"},
        {6, 1, "您对战斗越来越熟悉了！"},
        {6, 9, nullptr}, // the result screen's own box
        {7, 4, "恭喜你！\n获得了一张超稀有的强力幻兽！"},
        {8, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.main << "," << c.single << ")");
        const char* text = noviceGuideText(c.main, c.single);
        if (!c.begins) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(noviceAt(c.main, c.single)->getGuideText(), "");
            continue;
        }
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text).rfind(c.begins, 0), 0u) << text;
    }
    // The lessons fought off the battle screens have no box at all.
    for (int single = 0; single < 30; ++single) {
        EXPECT_EQ(noviceGuideText(2, single), nullptr);
        EXPECT_EQ(noviceGuideText(4, single), nullptr);
    }
}

TEST_F(NoviceScriptTest, EveryStepTheBoxPlacesHighOrLowHasATextToShow) {
    for (int main = 0; main < Novice::kFinishedMainStep; ++main)
        for (int single = 0; single < 30; ++single) {
            noviceAt(main, single);
            if (DAlert_Novice::choosePlacement() != DAlert::kMiddle) {
                EXPECT_NE(noviceGuideText(main, single), nullptr) << "(" << main << "," << single << ")";
            }
        }
}

TEST_F(NoviceScriptTest, TheMachineShowsTheLocalizedTextOfItsStep) {
    testfiles::GameFolders folders;
    const std::string key = noviceGuideText(0, 8);
    testfiles::writeFile(folders.bundle("strings/Localizable.json"),
                         "{\"" + key + "\":\"Coins can be won at every stage!\"}");
    EXPECT_EQ(noviceAt(0, 8)->getGuideText(), "Coins can be won at every stage!");
    // A text without an entry shows as it stands.
    EXPECT_EQ(noviceAt(0, 9)->getGuideText(), noviceGuideText(0, 9));
}

} // namespace
