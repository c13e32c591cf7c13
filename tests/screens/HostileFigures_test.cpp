// Figures shown as the one rule for reply figures reads them: whatever a
// reply writes where a figure belongs (below zero, past every place, no
// number at all), each place that shows it (the header, home, the profile, a
// card's detail and summary, the team editor, a helper's row and a friend's
// row) shows the same figure, whole and within its place, and never the text
// as it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cards/CardOverview.h"
#include "cards/Carddetialinfo.h"
#include "cards/Cardqueueview.h"
#include "common/Cardmanager.h"
#include "common/header/Userinfo.h"
#include "common/widgets/DValueLabel_TTF.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/nodes/CCNode.h"
#include "missions/pages/HelperCard.h"
#include "net/resources/LocalizedStrings.h"
#include "screens/HomeItem.h"
#include "screens/HomeLayer.h"
#include "screens/PersonDetial.h"
#include "social/FriendListItemView.h"
#include "tests/cards/CardsFixture.h"

namespace {

using cardscreen::CardsScreenTest;

struct HostileFigure {
    const char* name;
    const char* written; // JSON, where the reply writes every figure
    // What every place shows of it, by the figure's kind.
    const char* level;      // the player's level
    const char* coins;      // coins and gems in the header, digits grouped
    const char* plainCoins; // coins in the profile
    const char* stamina;    // stamina "now/most"
    const char* points;     // friend points
    const char* friends;    // friends "count/limit"
    const char* stat;       // a card's HP, attack, recovery
    const char* cardLevel;  // a card's highest level and COST
    const char* team;       // the team's totals (two cards)
    // The team's cards carry it as their COST too (a team over its limit
    // sends the menus to the team editor: only where it reads within).
    bool teamCost;
};

void PrintTo(const HostileFigure& figure, std::ostream* out) {
    *out << figure.name;
}

const HostileFigure kCases[] = {
    {"AsWritten", "12", "12", "12", "12", "12/12", "12", "12/12", "12", "12", "24", false},
    {"BelowZero", "-5", "0", "0", "0", "0/0", "0", "0/0", "0", "0", "0", true},
    {"PastEveryPlace", "1e308", "999", "99,999,999", "99999999", "999/999", "9999999", "999/999", "999999",
     "999", "999999", false},
    {"NoNumber", "\"abc\"", "0", "0", "0", "0/0", "0", "0/0", "0", "0", "0", true},
};

class HostileFiguresGLTest : public CardsScreenTest, public ::testing::WithParamInterface<HostileFigure> {
protected:
    // The player's own figures, and every figure of the team's cards and of
    // one card outside the team, as the case writes them.
    void takeHostileLogin() {
        makePlayer();
        spare = addCard(5, 3);
        takeLogin();
        JSONNode user = TelCom::shared()->getUserInfo();
        for (const char* key :
             {"userInfo_Lv", "userInfo_Coins", "userInfo_Gems", "userInfo_Power", "userInfo_powerMax",
              "userInfo_ptVal", "userInfo_friendsCount", "userInfo_friendsCountMax"})
            setMember(user, key);
        TelCom::shared()->setUserInfo(user);
        Cardmanager* cards = Cardmanager::sharedCardmanager();
        JSONNode bag = JSONNode::array();
        for (unsigned int i = 0; cards->getCardJson(i).exists(); ++i) {
            JSONNode card = cards->getCardJson(i).duplicate();
            const bool inTeam = card.find("teamIdx").exists() && card.find("teamIdx").asInt() >= 0;
            const bool isSpare = card.find("card_index").asInt() == spare;
            if (inTeam || isSpare) {
                JSONNode data = card.find("cardData");
                for (const char* key : {"HP", "ATK", "RESTORE", "LEVEL", "maxLevel"})
                    setMember(data, key);
                setMember(card, "card_SkillLevel");
                if (isSpare || GetParam().teamCost)
                    setMember(data, "spend");
            }
            bag.push_back(card);
        }
        cards->setCards(bag);
    }
    void setMember(JSONNode record, const char* key) {
        const JSONNode value = *JSONNode::parse(GetParam().written);
        if (!record.replace(key, value))
            record.push_back(key, value);
    }
    CCString* spareIndex() { return CCString::stringWithString(std::to_string(spare)); }
    static std::string text(CCLabelTTF* label) { return label ? label->getString() : std::string("(none)"); }
    // Every text the node shows holds its figures as read: none of the
    // reply's own text.
    void expectNoRawFigure(CCNode* node, const char* place) {
        for (const std::string& shown : labelTexts(node))
            for (const char* raw : {"e308", "abc", "-5", "2147483647"})
                EXPECT_EQ(shown.find(raw), std::string::npos) << place << ": \"" << shown << "\"";
    }
    void expectShows(CCNode* node, const std::string& wanted, const char* place, size_t times = 1) {
        const std::vector<std::string> texts = labelTexts(node);
        EXPECT_GE(static_cast<size_t>(std::count(texts.begin(), texts.end(), wanted)), times)
            << place << " shows no \"" << wanted << "\" in " << testing::PrintToString(texts);
    }

    long long spare = -1;
};

TEST_P(HostileFiguresGLTest, EveryPlaceShowsTheSameFigureWithinItsPlace) {
    const HostileFigure& c = GetParam();
    takeHostileLogin();
    auto* home = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(home, nullptr) << "the team is within its COST: the menus open on home";

    // The header.
    Userinfo* header = Userinfo::sharedUserinfo();
    EXPECT_EQ(text(header->getLevelLabel()), c.level);
    EXPECT_EQ(text(header->getCoinsLabel()), c.coins);
    EXPECT_EQ(text(header->getGemsLabel()), c.coins);
    EXPECT_EQ(text(header->getPowerLabel()), c.stamina);

    // Home: the team's totals.
    HomeItem* item = home->getHomeItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(text(item->getHpLabel()), c.team);
    EXPECT_EQ(text(item->getAtkLabel()), c.team);
    EXPECT_EQ(text(item->getRecoverLabel()), c.team);
    expectNoRawFigure(home, "home");

    // The profile.
    PersonDetial* profile = PersonDetial::create(Navigator::shared()->currentGroup());
    ASSERT_NE(profile, nullptr);
    profile->push();
    ASSERT_TRUE(settleMenus());
    expectShows(profile, c.level, "profile LV");
    expectShows(profile, c.plainCoins, "profile coins");
    expectShows(profile, c.points, "profile points");
    expectShows(profile, c.friends, "profile friends");
    expectShows(profile, c.team, "profile team HP");
    expectNoRawFigure(profile, "profile");
    if (std::string(c.name) == "PastEveryPlace") {
        EXPECT_TRUE(expectFrame("screens/profile_figures_past_every_place"));
    }

    // A card's detail and summary.
    Carddetialinfo* detail = Carddetialinfo::createWithCardIndex(
        spareIndex(), Navigator::shared()->currentGroup()->topView(), false, true);
    ASSERT_NE(detail, nullptr);
    detail->show();
    advance(1.0);
    expectShows(detail, c.stat, "detail HP, attack, recovery", 3);
    expectShows(detail, c.cardLevel, "detail highest level and COST", 2);
    expectNoRawFigure(detail, "detail");
    if (std::string(c.name) == "PastEveryPlace") {
        EXPECT_TRUE(expectFrame("screens/detail_figures_past_every_place"));
    }
    detail->removeFromParentAndCleanup(true);
    CardOverview* summary = CardOverview::createWithIndex(Navigator::shared()->currentGroup()->topView(),
                                                          spareIndex(), nullptr, false);
    ASSERT_NE(summary, nullptr);
    summary->show();
    advance(1.0);
    expectShows(summary, c.stat, "summary HP, attack, recovery", 3);
    expectNoRawFigure(summary, "summary");
    summary->removeFromParentAndCleanup(true);

    // The team editor's totals.
    Cardqueueview* editor = Cardqueueview::create(Navigator::shared()->currentGroup());
    ASSERT_NE(editor, nullptr);
    editor->push();
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(editor->lineText(1241), c.team) << "HP";
    EXPECT_EQ(editor->lineText(1235), c.team) << "recovery";
    if (c.teamCost) {
        EXPECT_EQ(editor->lineText(Cardqueueview::costValueTag(0)), c.cardLevel) << "the leader's COST";
    }
    expectNoRawFigure(editor, "team editor");

    // A helper's row and a friend's row, from another player's record.
    const std::string w = c.written;
    const JSONNode other =
        *JSONNode::parse(R"({"UID":"900001","userInfo_Nick":"对手","userInfo_Lv":)" + w +
                         R"(,"userInfo_friendsCount":)" + w + R"(,"userInfo_friendsCountMax":)" + w +
                         R"(,"userInfo_headImg":{"card_id":1,"cardData":{"attrNo":1,"ATK":)" + w +
                         R"(,"RESTORE":)" + w + "}}}");
    CCNode* helperRow = CCNode::node();
    addHelperRowLabels(helperRow, other);
    expectShows(helperRow, getLocalizedString("游戏LV: ") + c.level, "helper row level");
    expectShows(helperRow, getLocalizedString("攻击: ") + c.stat, "helper row attack");
    expectShows(helperRow, getLocalizedString("回复: ") + c.stat, "helper row recovery");
    expectNoRawFigure(helperRow, "helper row");
    FriendListItemView* friendRow = FriendListItemView::createWithJson(FriendRowMode::Delete, other, editor);
    ASSERT_NE(friendRow, nullptr);
    expectShows(friendRow, getLocalizedString("游戏LV: ") + c.level, "friend row level");
    expectShows(friendRow, std::string(" ") + c.friends, "friend row friends");
    expectNoRawFigure(friendRow, "friend row");
}

INSTANTIATE_TEST_SUITE_P(Figures, HostileFiguresGLTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileFigure>& info) { return info.param.name; });

} // namespace
