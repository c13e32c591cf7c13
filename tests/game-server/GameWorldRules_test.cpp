#include "tests/game-server/GameServerTestSupport.h"

#include <vector>

using namespace gametest;

namespace {

class GameWorldRulesTest : public WorldTest {};

TEST_F(GameWorldRulesTest, NewPlayerIsSentToCreationThenGetsTheStartingCardsInTheTeam) {
    ActReply first = act("user/login");
    ASSERT_EQ(first.retCode, 0);
    const JSONNode fresh = first.retData.find("userData");
    EXPECT_EQ(fresh.find("userInfo_Nick").asString(), "");
    EXPECT_EQ(fresh.find("userInfo_missionIdx").asInt(), 0);
    EXPECT_EQ(first.retData.find("loginGift").find("hasGift").asInt(), 0) << "no reward before the creation";
    EXPECT_EQ(fresh.find("userInfo_Coins").asInt(), shippedContent().login.newCoins);
    EXPECT_EQ(first.retData.find("config").find("allCardBaseInfo").size(), shippedContent().cards.size());
    EXPECT_TRUE(first.retData.find("userGacha").find("6").isObject());

    ASSERT_EQ(act("user/setNick", R"({"nick":"测试者"})").retData.find("status").asInt(), 0);
    ASSERT_EQ(act("user/setClass", R"({"class":1})").retData.find("status").asInt(), 0);
    // The first login after the creation brings the day's reward, the next none.
    const ActReply named = act("user/login");
    EXPECT_EQ(named.retData.find("loginGift").find("hasGift").asInt(), 1);
    EXPECT_EQ(named.retData.find("loginGift").find("loginGift_count").asInt(), 1);
    const JSONNode record = named.retData.find("userData");
    EXPECT_EQ(record.find("userInfo_Coins").asInt(),
              shippedContent().login.newCoins + std::stoll(shippedContent().login.loginGiftDays.at(0).val));
    EXPECT_EQ(record.find("userInfo_Nick").asString(), "测试者");
    EXPECT_EQ(record.find("userInfo_Class").asInt(), 1);
    EXPECT_EQ(record.find("userInfo_Team").size(), shippedContent().login.starterCards.at(1).size());
    EXPECT_EQ(act("user/login").retData.find("loginGift").find("hasGift").asInt(), 0);
    EXPECT_EQ(act("user/setClass", R"({"class":2})").retData.find("status").asInt(), -2);
}

TEST_F(GameWorldRulesTest, EachElementBringsATeamOfItsOwnCardsWithTheLeaderFirstAndOnlyOnce) {
    for (int element : {1, 2, 3}) {
        SCOPED_TRACE(element);
        const std::string uuid = "e" + std::to_string(element);
        ASSERT_EQ(act("user/login", "null", uuid).retCode, 0);
        const std::string params = R"({"class":)" + std::to_string(element) + "}";
        const ActReply chosen = act("user/setClass", params, uuid);
        ASSERT_EQ(chosen.retData.find("status").asInt(), 0);
        const std::vector<int>& starters = shippedContent().login.starterCards.at(element);
        ASSERT_FALSE(starters.empty());
        const JSONNode cards = chosen.retData.find("userCards");
        size_t team = 0;
        for (size_t i = 0; i < cards.size(); ++i) {
            const JSONNode card = cards.at(i);
            if (!card.has("teamIdx"))
                continue; // the new player's other cards
            ++team;
            const int slot = static_cast<int>(card.find("teamIdx").asInt());
            ASSERT_LT(static_cast<size_t>(slot), starters.size());
            EXPECT_EQ(card.find("card_id").asInt(), starters.at(slot)) << "slot " << slot;
            EXPECT_EQ(card.find("cardData").find("attrNo").asInt(), element) << "a card of the element";
        }
        EXPECT_EQ(team, starters.size());
        EXPECT_EQ(chosen.retData.find("userData").find("userInfo_Class").asInt(), element);
        EXPECT_EQ(chosen.retData.find("userData").find("userInfo_Team").size(), starters.size());

        // A second choice is refused, with the cards the first one brought.
        const ActReply again = act("user/setClass", R"({"class":3})", uuid);
        EXPECT_EQ(again.retData.find("status").asInt(), -2);
        EXPECT_EQ(again.retData.find("userCards").size(), cards.size());
        EXPECT_EQ(again.retData.find("userData").find("userInfo_Class").asInt(), element);
    }
}

TEST_F(GameWorldRulesTest, ANicknameIsKeptAndNoOtherPlayerMayTakeIt) {
    ASSERT_EQ(act("user/login", "null", "p1").retCode, 0);
    ASSERT_EQ(act("user/login", "null", "p2").retCode, 0);
    ASSERT_EQ(act("user/setNick", R"({"nick":"小明"})", "p1").retData.find("status").asInt(), 0);
    EXPECT_EQ(user("p1").find("userInfo_Nick").asString(), "小明");
    EXPECT_EQ(act("user/setNick", R"({"nick":"小明"})", "p2").retData.find("status").asInt(), -2);
    EXPECT_EQ(user("p2").find("userInfo_Nick").asString(), "");
    EXPECT_EQ(act("user/setNick", R"({"nick":"小明"})", "p1").retData.find("status").asInt(), 0)
        << "one's own nickname again";
    EXPECT_EQ(act("user/setNick", R"({})", "p2").retData.find("status").asInt(), -5) << "none given";
}

TEST_F(GameWorldRulesTest, TheLoginRewardIsDueOnceADayAndRunsInRoundsOfItsDays) {
    const long long days = static_cast<long long>(shippedContent().login.loginGiftDays.size());
    ASSERT_GT(days, 0);
    ASSERT_EQ(act("user/login").retCode, 0);
    ASSERT_EQ(act("user/setNick", R"({"nick":"测试者"})").retData.find("status").asInt(), 0);
    ASSERT_EQ(act("user/setClass", R"({"class":1})").retData.find("status").asInt(), 0);
    for (long long day = 1; day <= 2 * days + 1; ++day) {
        SCOPED_TRACE(day);
        const JSONNode first = act("user/login").retData.find("loginGift");
        EXPECT_EQ(first.find("hasGift").asInt(), 1);
        EXPECT_EQ(first.find("loginGift_count").asInt(), (day - 1) % days + 1);
        EXPECT_EQ(first.find("loginGift_round").asInt(), (day - 1) / days + 1);
        EXPECT_EQ(first.find("giftData").find("giftData").size(), static_cast<size_t>(days));
        EXPECT_LT(first.find("giftData").find("beginTime").asInt(),
                  first.find("giftData").find("endTime").asInt());
        const JSONNode again = act("user/login").retData.find("loginGift");
        EXPECT_EQ(again.find("hasGift").asInt(), 0) << "the second login of the day";
        EXPECT_EQ(again.find("loginGift_count").asInt(), first.find("loginGift_count").asInt());
        clock += 86400;
    }
}

TEST_F(GameWorldRulesTest, TutorialWinStoresRewardsAndLevelsUp) {
    createPlayer();
    const JSONNode before = user();
    const size_t cardsBefore = userCards().size();
    const ActReply reply = win(100);
    ASSERT_EQ(reply.retData.find("status").asInt(), 0);
    const JSONNode result = reply.retData.find("return");
    EXPECT_GE(result.size(), 3u);
    // Task 100's first enemy always drops its card.
    EXPECT_EQ(result.find("cards").size(), cardsBefore + 1);
    const JSONNode after = reply.retData.find("userData");
    EXPECT_EQ(after.find("userInfo_Lv").asInt(), 2);
    const JSONNode levelUps = after.find("haslvup");
    ASSERT_EQ(levelUps.size(), 2u);
    // Level 2 starts at 30 × 1 + 10 × 1² experience.
    EXPECT_EQ(levelUps.at(1).find("exp").asInt(), 40);
    // Its four enemies give 12 experience and 30 coins each.
    EXPECT_EQ(after.find("userInfo_Exp").asInt(), before.find("userInfo_Exp").asInt() + 48);
    EXPECT_EQ(after.find("userInfo_Coins").asInt(), before.find("userInfo_Coins").asInt() + 120);
    // The task is done, and the same run cannot be reported twice.
    const JSONNode tutorial = result.find("tasks").at(0).at(0).find("tsks");
    EXPECT_EQ(tutorial.at(0).find("codenum").asInt(), 0);
    EXPECT_EQ(tutorial.at(1).find("done").asInt(), 2);
    EXPECT_EQ(act("task/portend", R"({"type":0,"codenum":100,"port":2})").retData.find("status").asInt(), -2);
}

TEST_F(GameWorldRulesTest, StaminaIsSpentAtBeginAndComesBackOnePointPerPeriod) {
    createPlayer();
    const int max = static_cast<int>(user().find("userInfo_powerMax").asInt());
    const TaskSpec& task = *shippedContent().task(10001);
    ASSERT_EQ(act("task/begin", R"({"type":0,"codenum":10001})").retData.find("status").asInt(), 0);
    EXPECT_EQ(user().find("userInfo_Power").asInt(), max - task.brave);
    EXPECT_EQ(user().find("userInfo_powerTimer").asInt(), clock);
    clock += shippedContent().login.powerTimer * 2 + 10;
    EXPECT_EQ(user().find("userInfo_Power").asInt(), max - task.brave + 2);
    EXPECT_EQ(user().find("userInfo_powerTimer").asInt(), clock - 10);
}

// The series the task list names: while the tutorial's battles are to be
// won, the tutorial series alone (its series page points at the top row);
// then every open series and no closed one, since the client shows no lock.
TEST_F(GameWorldRulesTest, TheTaskListNamesOnlyTheSeriesThePlayerMayPlay) {
    const struct {
        const char* name;
        int missionIdx;
        std::vector<int> won;
        std::vector<long long> normal; // the header codes of group 0, in order
    } cases[] = {
        {"a new player", 0, {}, {0}},
        {"before the last lesson's battle", 6, {100, 101, 102, 103}, {0}},
        {"the last lesson's battle won", 6, {100, 101, 102, 103, 104}, {0, 10000}},
        {"past the tutorial", 99, {}, {0, 10000}},
        {"the first series complete", 99, {10001, 10002, 10003, 10004, 10005}, {0, 10000, 20000}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string uuid = "player" + std::to_string(++n);
        createPlayer(uuid);
        if (c.missionIdx > 0)
            act("user/setMissionIdx", R"({"id":)" + std::to_string(c.missionIdx) + "}", uuid);
        for (int codenum : c.won)
            GameStatement(*db, "INSERT INTO task_progress (player_id, codenum, done) SELECT id, ?, 2 FROM "
                               "players WHERE uuid = ?")
                .bind(1, codenum)
                .bind(2, uuid)
                .run();
        open();
        const JSONNode groups = act("task/all", "null", uuid).retData.find("lst");
        ASSERT_EQ(groups.size(), 2u) << c.name;
        std::vector<long long> normal;
        for (size_t i = 0; i < groups.at(0).size(); ++i)
            normal.push_back(groups.at(0).at(i).find("tsks").at(0).find("codenum").asInt());
        EXPECT_EQ(normal, c.normal) << c.name;
        EXPECT_EQ(groups.at(1).size(), 1u) << c.name << ": the limited-time series is open all week";
    }
}

TEST_F(GameWorldRulesTest, SameSeedGivesTheSameDrops) {
    auto drops = [&] {
        createPlayer();
        std::string eggs;
        for (int i = 0; i < 5; ++i) {
            const JSONNode rounds = act("task/begin", R"({"type":0,"codenum":10001})").retData.find("lst");
            for (size_t r = 0; r < rounds.size(); ++r)
                eggs += rounds.at(r).find("egg").write();
            act("task/portend", R"({"type":0,"codenum":10001,"port":3})");
        }
        return eggs;
    };
    const std::string first = drops();
    std::filesystem::remove(folder.path + "/game.db");
    open();
    EXPECT_EQ(drops(), first);
}

TEST_F(GameWorldRulesTest, TutorialSummonGivesOneRareCardOnce) {
    createPlayer();
    const ActReply draw = act("gacha/get", R"({"type":6})");
    ASSERT_EQ(draw.retData.find("status").asInt(), 0);
    ASSERT_EQ(draw.retData.find("gotCard").size(), 1u);
    EXPECT_EQ(draw.retData.find("gotCard").at(0).find("cardData").find("rarityNo").asInt(), 4);
    EXPECT_TRUE(draw.retData.find("userGacha").find("6").find("todayGacha").asBool());
    EXPECT_EQ(act("gacha/get", R"({"type":6})").retData.find("status").asInt(), -2);
    // The daily free draw: once a day.
    EXPECT_EQ(act("gacha/get", R"({"type":2})").retData.find("status").asInt(), 0);
    EXPECT_EQ(act("gacha/get", R"({"type":2})").retData.find("status").asInt(), -2);
    clock += 86400;
    EXPECT_EQ(act("gacha/get", R"({"type":2})").retData.find("status").asInt(), 0);
}

// A boss's figure (size class 10) fills the enemies' half alone: it is fought,
// never summoned. Here every card of the tutorial draw's rarity but one is
// made a boss, so every draw has one card left to give.
TEST_F(GameWorldRulesTest, SummonsNeverGiveABossFigure) {
    static GameContent content = shippedContent(); // outlives the world
    int left = 0;
    for (auto& [id, card] : content.cards)
        if (card.rarityNo == 4 && !card.evolvesFrom && card.cardType % 10 != 6) { // not a material
            if (left)
                card.cardSize = 10;
            else
                left = id;
        }
    ASSERT_NE(left, 0);
    world = std::make_unique<GameWorld>(content, *db, 16, [this] { return clock; });
    for (const char* uuid : {"p1", "p2", "p3", "p4"}) { // four draws of the one card left
        createPlayer(uuid);
        const ActReply draw = act("gacha/get", R"({"type":6})", uuid);
        ASSERT_EQ(draw.retData.find("status").asInt(), 0) << uuid;
        ASSERT_EQ(draw.retData.find("gotCard").size(), 1u);
        EXPECT_EQ(draw.retData.find("gotCard").at(0).find("card_id").asInt(), left) << uuid;
    }
}

// A world for what comes after the tutorial: its new players log in named,
// with the element's team, the tutorial's tasks won, its summon's card in the
// bag and every normal series the tutorial opens, back from a day away (the
// round's second day, helps taken meanwhile); players made before the switch
// keep their tutorial.
TEST_F(GameWorldRulesTest, AWorldPastTheTutorialGivesNewPlayersWhatTheTutorialLeaves) {
    ASSERT_EQ(act("user/login", "null", "before").retCode, 0);
    world->startNewPlayersPastTutorial(2);
    const ActReply login = act("user/login", "null", "after");
    ASSERT_EQ(login.retCode, 0);
    const JSONNode record = login.retData.find("userData");
    EXPECT_NE(record.find("userInfo_Nick").asString(), "");
    EXPECT_EQ(record.find("userInfo_Class").asInt(), 2);
    EXPECT_GE(record.find("userInfo_missionIdx").asInt(), GameWorld::kTutorialFinishedStep);
    EXPECT_EQ(login.retData.find("loginGift").find("hasGift").asInt(), 1);
    EXPECT_EQ(login.retData.find("loginGift").find("loginGift_count").asInt(), 2);
    const JSONNode helps = login.retData.find("helperPT");
    EXPECT_GT(helps.find("friendPTCount").asInt() + helps.find("strangerPTCount").asInt(), 0);

    const std::vector<int>& starters = shippedContent().login.starterCards.at(2);
    const JSONNode cards = login.retData.find("userCards");
    size_t team = 0, rare = 0;
    for (size_t i = 0; i < cards.size(); ++i) {
        const JSONNode card = cards.at(i);
        if (card.has("teamIdx")) {
            ++team;
            EXPECT_EQ(card.find("card_id").asInt(), starters.at(card.find("teamIdx").asInt()));
        }
        if (card.find("cardData").find("rarityNo").asInt() == 4) {
            ++rare;
            EXPECT_EQ(card.find("cardData").find("attrNo").asInt(), 2);
        }
    }
    EXPECT_EQ(team, starters.size());
    EXPECT_EQ(rare, 1u) << "the tutorial summon's card";
    EXPECT_EQ(act("gacha/get", R"({"type":6})", "after").retData.find("status").asInt(), -2)
        << "the tutorial's summon is behind the player";
    const JSONNode groups = act("task/all", "null", "after").retData.find("lst");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.at(0).size(), 2u) << "the tutorial series and the first normal one";

    EXPECT_EQ(user("before").find("userInfo_missionIdx").asInt(), 0) << "made before the switch";
    world->startNewPlayersPastTutorial(0);
    EXPECT_EQ(user("later").find("userInfo_Nick").asString(), "") << "switched off again";
}

TEST_F(GameWorldRulesTest, EvolutionSpendsMaterialsAndCoinsAndKeepsTheIndex) {
    createPlayer();
    // The fire hatchling (card 5) of the starting team, at its highest level
    // (10), evolves into the fire hawk (card 6) with materials 1 and 2.
    const CardKind& base = *shippedContent().card(5);
    const CardKind& evolved = *shippedContent().card(6);
    ASSERT_EQ(base.maxLevel, 10);
    ASSERT_EQ(evolved.evolveMaterials, (std::vector<int>{1, 2}));
    long long master = -1;
    const JSONNode owned = userCards();
    for (size_t i = 0; i < owned.size(); ++i)
        if (owned.at(i).find("card_id").asInt() == 5)
            master = owned.at(i).find("card_index").asInt();
    ASSERT_GE(master, 0);
    GameStatement(*db, "UPDATE cards SET level = ? WHERE card_index = ?")
        .bind(1, base.maxLevel)
        .bind(2, master)
        .run();
    const std::string params = R"({"master":)" + std::to_string(master) + "}";
    const std::string untouched = snapshot(*db);
    EXPECT_EQ(act("bags/cardSpecialCombine", params).retData.find("status").asInt(), -1); // no materials
    EXPECT_EQ(snapshot(*db), untouched);

    int index = 1000;
    for (int material : evolved.evolveMaterials)
        GameStatement(*db, "INSERT INTO cards (player_id, card_index, card_id, got_time) VALUES (1, ?, ?, 0)")
            .bind(1, index++)
            .bind(2, material)
            .run();
    const long long coins = user().find("userInfo_Coins").asInt();
    const ActReply reply = act("bags/cardSpecialCombine", params);
    ASSERT_EQ(reply.retData.find("status").asInt(), 0);
    // 10 (its highest level) × 2 materials × 100 coins.
    EXPECT_EQ(reply.retData.find("pay").asInt(), 2000);
    EXPECT_EQ(user().find("userInfo_Coins").asInt(), coins - 2000);
    EXPECT_EQ(reply.retData.find("cardData").find("master_index").asInt(), master);
    const JSONNode bag = reply.retData.find("bagsData");
    EXPECT_EQ(bag.size(), owned.size()); // the materials are gone
    for (size_t i = 0; i < bag.size(); ++i)
        if (bag.at(i).find("card_index").asInt() == master) {
            EXPECT_EQ(bag.at(i).find("card_id").asInt(), evolved.cardId);
            EXPECT_EQ(bag.at(i).find("teamIdx").asInt(), 0);
        }
}

// A report must name the begun task's own number of waves (task 10001 has
// three): any other is refused, changes nothing and leaves the run to be
// reported rightly.
TEST_F(GameWorldRulesTest, AReportOfAnotherWaveCountThanTheBegunTasksIsRefusedAndTheRunStays) {
    createPlayer();
    ASSERT_EQ(act("task/begin", R"({"type":0,"codenum":10001})").retData.find("status").asInt(), 0);
    const std::string begun = snapshot(*db);
    for (const int waves : {0, 1, 2, 4, 1000}) {
        const std::string params = R"({"type":0,"codenum":10001,"port":)" + std::to_string(waves) + "}";
        EXPECT_EQ(act("task/portend", params).retData.find("status").asInt(), -2) << waves << " waves";
        EXPECT_EQ(snapshot(*db), begun) << waves << " waves";
    }
    EXPECT_EQ(act("task/portend", R"({"type":0,"codenum":10001,"port":3})").retData.find("status").asInt(),
              0);
}

TEST_F(GameWorldRulesTest, FriendRequestsAnswerWithTheFriendStatuses) {
    createPlayer();
    // The first helper offered: a stranger, the player has no friends yet.
    const std::string sim = act("task/helpers").retData.find("lst").at(0).find("UID").asString();
    auto helperNamed = [&](const std::string& uid) {
        const JSONNode helpers = act("task/helpers").retData.find("lst");
        for (size_t i = 0; i < helpers.size(); ++i)
            if (helpers.at(i).find("UID").asString() == uid)
                return helpers.at(i);
        return JSONNode();
    };
    EXPECT_EQ(helperNamed(sim).find("isfrdreq").asInt(), 0);
    EXPECT_EQ(act("friend/add", R"({"frduid":")" + sim + R"("})").retData.find("status").asInt(), 0);
    // The helper list knows the request is open, until it is answered.
    EXPECT_EQ(helperNamed(sim).find("isfrdreq").asInt(), 1);
    EXPECT_EQ(helperNamed(sim).find("isfrd").asInt(), 0);
    EXPECT_EQ(act("friend/add", R"({"frduid":")" + sim + R"("})").retData.find("status").asInt(), -2);
    EXPECT_EQ(act("friend/add", R"({"frduid":"100001"})").retData.find("status").asInt(), -1); // oneself
    // Taken (as a login later may do), the second request is refused as a friend's.
    GameStatement(*db, "DELETE FROM friend_requests").run();
    GameStatement(*db, "INSERT INTO friends (player_id, friend_uid, since) SELECT id, ?, 0 FROM players")
        .bind(1, sim)
        .run();
    EXPECT_EQ(act("friend/add", R"({"frduid":")" + sim + R"("})").retData.find("status").asInt(), -6);
    // The friend now leads the helper list, and lending gives points once per cooldown.
    const JSONNode helpers = act("task/helpers").retData.find("lst");
    EXPECT_EQ(helpers.at(0).find("UID").asString(), sim);
    EXPECT_EQ(helpers.at(0).find("isfrd").asInt(), 1);
    EXPECT_EQ(helpers.at(0).find("isfrdreq").asInt(), 0);
    EXPECT_EQ(helpers.size(), static_cast<size_t>(shippedContent().login.helperCount));
    act("task/begin", R"({"type":0,"codenum":10001,"helperid":")" + sim + R"("})");
    const ActReply ended = act("task/portend", R"({"type":0,"codenum":10001,"port":3})");
    EXPECT_EQ(ended.retData.find("return").find("otherReward").find("helppt").asInt(),
              shippedContent().login.helperFriendPoints);
    EXPECT_EQ(ended.retData.find("return").find("helper").find("UID").asString(), sim);
    EXPECT_GT(act("task/helpers").retData.find("lst").at(0).find("battleHelper_Time").asInt(), 0);
}

// The strangers a task offers turn one a day, counted from the day the world
// was made: a new world offers the same helpers on its first day whenever it
// is made. A world from before that day was kept counts from its first
// player's day, else from the day it is first opened.
TEST_F(GameWorldRulesTest, TheRoundOfHelpersCountsFromTheWorldsFirstDay) {
    constexpr long long kDay = 86400;
    const long long start = clock;
    const std::vector<SimPlayer>& sims = shippedContent().players;
    const struct {
        const char* name;
        // Days after the start: the world made, its player come, the world
        // opened by this server (-1: made by it) and the helpers asked for.
        long long made, playerCame, reopened, asked;
        size_t helper; // the first helper offered, of the content's players
    } cases[] = {
        {"a new world on its first day", 0, 0, -1, 0, 0},
        {"a new world made 11 days later, on its first day", 11, 11, -1, 11, 0},
        {"a new world made 17 days later, three days on", 17, 17, -1, 20, 3},
        {"a new world a round and two days on", 5, 5, -1, 5 + 30 + 2, 2},
        {"an old world: from its first player's day", 0, 2, 4, 6, 4},
        {"an old world without players: from its first opening", 3, 8, 5, 8, 3},
    };
    ASSERT_EQ(sims.size(), 30u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFresh(start + c.made * kDay);
        const bool cameBefore = c.reopened >= 0 && c.playerCame < c.reopened;
        if (c.reopened >= 0) {
            if (cameBefore) {
                clock = start + c.playerCame * kDay;
                createPlayer();
            }
            // As a server from before the world's day was kept left it.
            db->exec("DROP TABLE world");
            db->exec("ALTER TABLE runs DROP COLUMN rounds");
            db->exec("ALTER TABLE runs DROP COLUMN cost");
            db->exec("DROP TABLE paid_acts");
            db->exec("PRAGMA user_version=6");
            clock = start + c.reopened * kDay;
            open();
        }
        if (!cameBefore) {
            clock = start + c.playerCame * kDay;
            createPlayer();
        }
        clock = start + c.asked * kDay;
        EXPECT_EQ(act("task/helpers").retData.find("lst").at(0).find("UID").asString(), sims[c.helper].uid);
    }
}

TEST_F(GameWorldRulesTest, RevivePaysGemsOrRefusesWithoutThem) {
    createPlayer();
    const long long gems = user().find("userInfo_Gems").asInt();
    const ActReply paid = act("user/useGems", R"({"count":6,"missionId":100,"isClear":0})");
    EXPECT_EQ(paid.retData.find("status").asInt(), 0);
    EXPECT_EQ(paid.retData.find("userData").find("userInfo_Gems").asInt(), gems - 6);
    const ActReply refused = act("user/useGems", R"({"count":1000,"missionId":100,"isClear":0})");
    EXPECT_NE(refused.retData.find("status").asInt(), 0);
    EXPECT_EQ(refused.retData.find("userData").find("userInfo_Gems").asInt(), gems - 6);
}

// Each bad request is refused with the code the client knows and changes
// nothing in the world.
// The header's share reward: once a day per occasion, the new balances and the
// configuration in the reply; the occasion's flag is down until the next day.
TEST_F(GameWorldRulesTest, AShareGiftIsGivenOncePerDayAndOccasion) {
    createPlayer();
    const long long coins = user().find("userInfo_Coins").asInt();
    const int coinOccasion = 2;
    ASSERT_EQ(shippedContent().login.shareGifts.at(coinOccasion).type, 1);
    const int val = shippedContent().login.shareGifts.at(coinOccasion).val;
    const ActReply first = act("user/shareGift", R"({"type":2})");
    ASSERT_EQ(first.retData.find("status").asInt(), 0);
    EXPECT_EQ(first.retData.find("userData").find("userInfo_Coins").asInt(), coins + val);
    EXPECT_EQ(first.retData.find("shareGiftConfig").at(coinOccasion).find("hasGift").asInt(), 0);
    EXPECT_EQ(first.retData.find("shareGiftConfig").at(0).find("hasGift").asInt(), 1);
    const ActReply again = act("user/shareGift", R"({"type":2})");
    EXPECT_EQ(again.retData.find("status").asInt(), -1);
    EXPECT_FALSE(again.retData.has("userData"));
    EXPECT_EQ(user().find("userInfo_Coins").asInt(), coins + val);
    // An occasion without a configured gift is refused the same way.
    EXPECT_EQ(act("user/shareGift", R"({"type":9})").retData.find("status").asInt(), -1);
    clock += 86400;
    EXPECT_EQ(act("user/shareGift", R"({"type":2})").retData.find("status").asInt(), 0);
}

TEST_F(GameWorldRulesTest, BadRequestsAreRefusedAndChangeNothing) {
    createPlayer();
    createPlayer("p2");
    long long othersCard = -1;
    const JSONNode others = userCards("p2");
    othersCard = others.at(0).find("card_index").asInt() + 100000; // never one of p1's
    GameStatement(*db, "UPDATE cards SET card_index = ? WHERE player_id = 2 AND card_index = ?")
        .bind(1, othersCard)
        .bind(2, others.at(0).find("card_index").asInt())
        .run();
    // Empty the stamina so beginning a costly task fails.
    struct Case {
        const char* act;
        std::string params;
        int retCode;
        int status; // 99: no status expected
    };
    const Case cases[] = {
        {"task/begin", R"({"codenum":10001})", 0, -2},                              // missing type
        {"task/begin", R"({"type":"0","codenum":10001})", 0, -2},                   // text for a number
        {"task/begin", R"({"type":0,"codenum":10001.5})", 0, -2},                   // fraction
        {"task/begin", R"({"type":0,"codenum":99999999999999})", 0, -2},            // huge
        {"task/begin", R"({"type":0,"codenum":-5})", 0, -2},                        // negative
        {"task/begin", R"([1,2])", 0, -2},                                          // params not an object
        {"task/begin", R"({"type":0,"codenum":12345})", 0, -4},                     // no such task
        {"task/begin", R"({"type":1,"codenum":10001})", 0, -4},                     // wrong type
        {"task/begin", R"({"type":0,"codenum":10002})", 0, -3},                     // not yet unlocked
        {"task/begin", R"({"type":0,"codenum":20001})", 0, -3},                     // series not yet open
        {"task/begin", R"({"type":0,"codenum":10001,"helperid":"990000"})", 0, -7}, // no such helper
        {"task/begin", R"({"type":0,"codenum":10001,"helperid":7})", 0, -2},        // helper id not text
        {"task/portend", R"({"type":0,"codenum":10001,"port":3})", 0, -2},          // nothing begun
        {"gacha/get", R"({"type":7})", 0, -2},                                      // no such draw
        {"gacha/get", R"({"type":4})", 0, -1},                                      // too few gems
        {"gacha/get", R"({})", 0, -2},                                              // missing type
        {"bags/cardSpecialCombine", R"({"master":424242})", 0, -1},                 // unknown card index
        {"bags/cardSpecialCombine", R"({"master":)" + std::to_string(othersCard) + "}", 0, -1}, // another's
        {"bags/cardSpecialCombine", R"({"master":"0"})", 0, -1},                                // ill-typed
        {"user/useGems", R"({"count":-6,"missionId":100,"isClear":0})", 0, -1},
        {"user/useGems", R"({"count":6,"missionId":100})", 0, -1},
        {"user/setMissionIdx", R"({"id":8})", -1, 99},
        {"user/setMissionIdx", R"({"id":true})", -1, 99},
        {"user/setNick", R"({"nick":"这个昵称实在是太长了不能超过十二个字"})", 0, -5},
        {"user/setNick", R"({"nick":"<b>x</b>"})", 0, -1},
        {"user/setClass", R"({"class":4})", 0, -1},
        {"friend/add", R"({"frduid":12})", 0, -3},
        {"friend/add", R"({"frduid":"999999"})", 0, -1},
        {"friend/search", R"({"num":10})", -1, 99},             // neither UID nor nick
        {"friend/search", R"({"UID":10086,"num":10})", -1, 99}, // UID not text
        {"friend/random", R"({"lv":1,"num":0})", -1, 99},
        {"friend/all", R"("x")", -1, 99},
        {"log/playtime", R"({"time":-1})", -1, 99},
        {"log/share", R"({"type":"1"})", -1, 99},
        {"task/all", R"("x")", -1, 99},
        {"user/login", R"(7)", -1, 99},
        {"user/unknownAct", R"({})", -3, 99},
    };
    // Drain the stamina to below the cost of task 10001 first; that case is
    // checked separately below.
    for (const Case& c : cases) {
        const std::string before = snapshot(*db);
        const ActReply reply = act(c.act, c.params);
        EXPECT_EQ(reply.retCode, c.retCode) << c.act << " " << c.params;
        if (c.status != 99) {
            EXPECT_EQ(reply.retData.find("status").asInt(), c.status) << c.act << " " << c.params;
        }
        EXPECT_EQ(snapshot(*db), before) << c.act << " " << c.params;
    }
    // Without stamina a task is refused with -5.
    GameStatement(*db, "UPDATE players SET power = 0, power_time = ? WHERE id = 1").bind(1, clock).run();
    const std::string before = snapshot(*db);
    EXPECT_EQ(act("task/begin", R"({"type":0,"codenum":10001})").retData.find("status").asInt(), -5);
    EXPECT_EQ(snapshot(*db), before);
    // An act from a device that never logged in.
    EXPECT_EQ(act("task/all", "null", "stranger").retCode, -6);
    EXPECT_EQ(snapshot(*db), before);
}

} // namespace
