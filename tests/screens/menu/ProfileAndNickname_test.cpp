// The profile and the nickname change: the record's values as the player
// reads them (a broken experience range or no leader included), the ID copied,
// and a new nickname refused, then accepted: the header shows it at once, the
// profile after the box, and the server keeps it for the next launch.
#include <gtest/gtest.h>

#include "common/widgets/panels/HLTextField.h"
#include "engine/misc/CCProgressTimer.h"
#include "screens/EditNickName.h"
#include "screens/PersonDetial.h"
#include "services/PlatformServices.h"
#include "tests/screens/menu/MenuFixture.h"

namespace {

using menutab::MenuTabTest;

// Covers the profile page and the nickname change opened from it. Static helpers of the profile
// are fed bare records like the one built here; the other tests log a player in, open the page and
// find its labels by their text. A rename goes from the typed text through the server's reply to a
// pop-up box, and closing that box gives the form back or returns to the profile. Database changes
// have to come before the login that fetches them, changes to the record before the page shows it.
JSONNode experienceRecord(long long exp, long long base, long long next) {
    JSONNode record = JSONNode::object();
    record.push_back("userInfo_Exp", JSONNode(exp));
    record.push_back("userInfo_baseExp", JSONNode(base));
    record.push_back("userInfo_nextExp", JSONNode(next));
    return record;
}

TEST(PersonDetialTest, ExperienceProgressAndWhatIsStillNeeded) {
    struct Case {
        long long exp, base, next;
        float percent;
        long long needed;
    };
    // The bar is (exp - base) / (next - base), held between 0 and 100: 150 in 100 to 300 gives 50
    // / 200, or 25 percent. What is needed is next - exp, never below 0: 300 - 150 = 150. At 50
    // the bar would be negative and stops at 0, while 250 are needed. Where next isn't above base
    // the division is left out and exp is held against next alone, so 10 in 300 to 100 gives 0
    // percent and needs 90.
    const Case cases[] = {
        {150, 100, 300, 25.f, 150}, {100, 100, 300, 0.f, 200},
        {300, 100, 300, 100.f, 0},  {100, 100, 100, 100.f, 0}, // no range: reached
        {50, 100, 100, 0.f, 50},                               // no range: not reached
        {400, 100, 300, 100.f, 0},                             // past the next level: full, nothing owed
        {50, 100, 300, 0.f, 250},                              // below the level's start
        {10, 300, 100, 0.f, 90},                               // the range upside down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.exp) + " " + std::to_string(c.base) + " " + std::to_string(c.next));
        const JSONNode record = experienceRecord(c.exp, c.base, c.next);
        EXPECT_FLOAT_EQ(PersonDetial::levelProgress(record), c.percent);
        EXPECT_EQ(PersonDetial::experienceNeeded(record), c.needed);
    }
    EXPECT_EQ(PersonDetial::pairText(28, 50, FigureKind::Friends), "28/50");
    EXPECT_EQ(PersonDetial::pairText(0, 100, FigureKind::Friends), "0/100");
    // Each side is capped on its own for this kind of figure: 1200 and 2147483647 both read 999.
    EXPECT_EQ(PersonDetial::pairText(1200, 2147483647, FigureKind::Friends), "999/999");
}

class ProfileGLTest : public MenuTabTest {
protected:
    // Split from showProfile so that a test can change the database before the login, or the
    // record after it, and only then open the page.
    PersonDetial* openProfile() {
        makePlayer();
        takeLogin();
        return showProfile();
    }
    // The profile of the player already logged in, opened from the menu tab.
    PersonDetial* showProfile() {
        SceneMenu_4* menu = showMenuTab();
        if (!menu)
            return nullptr;
        tapRow(menu, SceneMenu_4::kTagProfile);
        return dynamic_cast<PersonDetial*>(topPage());
    }
    EditNickName* openNicknameChange(PersonDetial* profile) {
        profile->onEdit(nullptr);
        EXPECT_TRUE(settleMenus());
        return dynamic_cast<EditNickName*>(topPage());
    }
    void typeName(EditNickName* page, const std::string& name) {
        tap(page->getNameField());
        type(name);
        type("\n");
    }
    std::string serverNick() {
        // No WHERE names the player: the first row counts, which holds as long as the table has
        // one player. An empty table gives empty text.
        GameStatement query(*db, "SELECT nick FROM players");
        return query.step() ? query.text(0) : "";
    }
};

TEST_F(ProfileGLTest, ShowsTheRecordAndCopiesTheId) {
    makePlayer();
    sql("UPDATE players SET exp = 150, coins = 1234, pt = 56");
    takeLogin();
    JSONNode record = TelCom::shared()->getUserInfo();
    for (const char* key : {"userInfo_baseExp", "userInfo_nextExp"})
        record.erase(key);
    // Experience 150 in a range of 100 to 300 puts the bar at 50 / 200 = 25 percent, and 300 - 150
    // = 150 is still needed, the same figure as the experience.
    record.push_back("userInfo_baseExp", JSONNode(100));
    record.push_back("userInfo_nextExp", JSONNode(300));
    PersonDetial* profile = showProfile();
    ASSERT_NE(profile, nullptr);
    const std::vector<std::string> texts = textsOf(profile->getPanel());
    for (const std::string& expected : {uid(), std::string("测试者"), std::string("150"), std::string("1234"),
                                        std::string("56"), std::string("1")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    ASSERT_NE(profile->getExperienceBar(), nullptr);
    EXPECT_FLOAT_EQ(profile->getExperienceBar()->getPercentage(), 25.f);
    EXPECT_EQ(std::count(shellRequests().begin(), shellRequests().end(), "sinaInit"), 1);

    tap(labelUnder(profile->getPanel(), getLocalizedString("复制")));
    EXPECT_EQ(getPasteboardText(), uid());
    // The line under the bar's track stands in its room of the panel's
    // picture: above the parchment band's gold line (148 units from the foot),
    // below the track (176).
    for (const std::string& text : {getLocalizedString("升级还需:"), std::string("150")}) {
        CCNode* label = labelUnder(profile->getPanel(), text);
        ASSERT_NE(label, nullptr) << text;
        const float height = label->getContentSizeInPixels().height;
        // The position is that of the anchor point, so the bottom lies anchor times height below
        // it: a label 20 high, anchored at its middle at y 160, runs from 150 to 170 and fits
        // between 148 and 176.
        const float bottom = label->getPositionInPixels().y - label->getAnchorPoint().y * height;
        EXPECT_GE(bottom, 148.f) << text;
        EXPECT_LE(bottom + height, 176.f) << text;
    }
    replayTip("个人信息确认和并和好友一起分享自己的游戏ID。");
    EXPECT_TRUE(expectFrame("menu/profile"));
}

// A team of 1,500,000,000 HP a card: its total shows what its place holds,
// clear of its caption.
TEST_F(ProfileGLTest, AHugeTeamsHpTotalShowsWhatItsPlaceHolds) {
    makePlayer();
    takeLogin();
    // Two such cards already add up to 3,000,000,000, past what a signed 32-bit number holds
    // (2,147,483,647), so the total has to be summed in a wider type before it is cut to 999999.
    setTeamValues(1500000000);
    PersonDetial* profile = showProfile();
    ASSERT_NE(profile, nullptr);
    CCNode* caption = labelUnder(profile->getPanel(), getLocalizedString("生命总值:"));
    CCNode* total = labelUnder(profile->getPanel(), "999999");
    ASSERT_TRUE(caption && total);
    EXPECT_GT(CCRect::CCRectGetMinX(screenRect(total)), CCRect::CCRectGetMaxX(screenRect(caption)));
}

TEST_F(ProfileGLTest, NoLeaderAndNoLevelRangeShowThePanelAnyway) {
    makePlayer();
    // With no card in the team there is no leader to draw and no cost to add. Changed before the
    // login, so the device gets it this way.
    sql("UPDATE cards SET team_idx = NULL");
    takeLogin();
    JSONNode record = TelCom::shared()->getUserInfo();
    for (const char* key : {"userInfo_Lv", "userInfo_baseExp", "userInfo_nextExp"})
        record.erase(key);
    // Equal base and next leave no range to divide by. The level is erased and not replaced, which
    // the panel shows as a dash.
    record.push_back("userInfo_baseExp", JSONNode(300));
    record.push_back("userInfo_nextExp", JSONNode(300));
    showMenus(kNavigatorTabMenu);
    PersonDetial* profile = PersonDetial::create(group());
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(profile->getPanel(), nullptr);
    const std::vector<std::string> texts = textsOf(profile->getPanel());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "-"), texts.end()) << "no level";
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "0/" + std::to_string(Cardmanager::sharedCardmanager()->getCostLimit())),
              texts.end())
        << "an empty team costs nothing";
}

TEST_F(ProfileGLTest, ANicknameWiderThanItsRoomShrinksClearOfTheEditButton) {
    PersonDetial* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    CCNode* editLabel = labelUnder(profile->getPanel(), getLocalizedString("编辑"));
    ASSERT_NE(editLabel, nullptr);
    // The label sits inside the button, so its parent gives the button's whole box, which is what
    // the name has to clear.
    const CCRect edit = screenRect(editLabel->getParent());
    const struct {
        const char* nick;
        bool shrinks;
    } cases[] = {
        {"测试者", false},
        {"旅人100001", true},               // the name a new player gets
        {"一二三四五六七八九十百千", true}, // the longest the change allows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nick);
        JSONNode record = TelCom::shared()->getUserInfo();
        record.erase("userInfo_Nick");
        record.push_back("userInfo_Nick", JSONNode(c.nick));
        // Called by hand to make the open page take up the changed record; the label is fetched
        // after it.
        profile->viewWillAppear();
        CCLabelTTF* nick = profile->getNickLabel();
        // The whole name must survive: it gets smaller, it isn't cut short.
        ASSERT_STREQ(nick->getString(), c.nick);
        EXPECT_EQ(nick->getScale() < 1, c.shrinks);
        // 10 design units (5 points) between the name and the button.
        EXPECT_LE(CCRect::CCRectGetMaxX(screenRect(nick)), CCRect::CCRectGetMinX(edit) - 5 + 0.01f);
    }
    // The loop ends on the twelve-character name; the picture wants the new player's, so the
    // record is set once more.
    JSONNode record = TelCom::shared()->getUserInfo();
    record.erase("userInfo_Nick");
    record.push_back("userInfo_Nick", JSONNode("旅人100001"));
    profile->viewWillAppear();
    replayTip("个人信息确认和并和好友一起分享自己的游戏ID。");
    EXPECT_TRUE(expectFrame("menu/profile_new_player_nickname"));
}

TEST_F(ProfileGLTest, AnEmptyNameSendsNothing) {
    PersonDetial* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    EditNickName* page = openNicknameChange(profile);
    ASSERT_NE(page, nullptr);
    replayTip("输入新昵称替换旧昵称，昵称由1-12个字符组成。");
    EXPECT_TRUE(expectFrame("menu/nickname"));
    // OK with nothing typed. The box is looked for right after the tap, with no reply waited for,
    // as a name this short is turned down on the device.
    tap(labelUnder(page->getForm(), "OK"));
    ASSERT_NE(popBox(), nullptr);
    EXPECT_TRUE(popBox()->isLarge());
    EXPECT_NE(labelUnder(popBox(), getLocalizedString("昵称过短,请输入1-12个字符以内!")), nullptr);
    EXPECT_FALSE(page->isWaiting());
    // The form stays in view behind this box, unlike after the server's refusal, where it is
    // hidden until the box closes.
    EXPECT_TRUE(page->getForm()->getIsVisible());
    closePopBox();
    EXPECT_EQ(serverNick(), "测试者");
}

TEST_F(ProfileGLTest, ARefusedNameGivesTheFormBack) {
    PersonDetial* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    EditNickName* page = openNicknameChange(profile);
    ASSERT_NE(page, nullptr);
    // A simulated player holds this name.
    typeName(page, "烈焰骑士");
    tap(labelUnder(page->getForm(), "OK"));
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(popBox(), nullptr);
    EXPECT_NE(labelUnder(popBox(), getLocalizedString("该昵称已被占用,请重新输入!")), nullptr);
    EXPECT_FALSE(page->getForm()->getIsVisible());
    replayTip("输入新昵称替换旧昵称，昵称由1-12个字符组成。");
    EXPECT_TRUE(expectFrame("menu/nickname_refused"));
    closePopBox();
    EXPECT_EQ(popBox(), nullptr);
    EXPECT_TRUE(page->getForm()->getIsVisible());
    EXPECT_EQ(page->getTypedName(), "烈焰骑士") << "the typed text stays";
    EXPECT_STREQ(page->getNameField()->getTextField()->getPlaceHolder(), "测试者");
    EXPECT_EQ(serverNick(), "测试者");
    EXPECT_EQ(topPage(), page);
}

TEST_F(ProfileGLTest, ANewNameShowsInTheHeaderAndProfileAndStaysAfterARelaunch) {
    PersonDetial* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    EditNickName* page = openNicknameChange(profile);
    ASSERT_NE(page, nullptr);
    typeName(page, "新名字");
    tap(labelUnder(page->getForm(), "OK"));
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(popBox(), nullptr);
    EXPECT_NE(labelUnder(popBox(), getLocalizedString("更改昵称成功")), nullptr);
    EXPECT_NE(findLabel("新名字"), nullptr) << "the header shows the new name before the box closes";
    EXPECT_EQ(serverNick(), "新名字");
    closePopBox();
    ASSERT_TRUE(settleMenus());
    // The same profile object as before, not a new page, so its label below has to have been
    // refreshed on the way back.
    ASSERT_EQ(topPage(), profile);
    EXPECT_STREQ(profile->getNickLabel()->getString(), "新名字");

    relaunch();
    // Only a login, no makePlayer: the name has to come from the player the server stored. Page
    // pointers from before the relaunch aren't used past this point.
    takeLogin();
    showMenus(kNavigatorTabMenu);
    EXPECT_NE(findLabel("新名字"), nullptr) << "the header after the relaunch";
}

} // namespace
