// The game played as a player meets it, by the journey scripts under
// tools/journeys/: the built game, headless and --fast, on a fresh world of the
// local game server, seeded so its boards, drops and draws are the same every
// run. A journey fails on a wait that gives up, an error logged, a screenshot
// that shows nothing, or an act the server never saw. The screenshots stay under
// the build's test output (journeys/) to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "tests/engine/PlayerFonts.h"
#include "tests/support/JourneyRun.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

class JourneyTest : public ::testing::Test {
protected:
    // A fresh world under its own name, on the world's clock as it is.
    void startServer(const journey::WorldOptions& options, const std::string& name = "world") {
        world.start(folder.path + "/" + name + ".db", options);
    }
    std::string runDir(const std::string& name) {
        const std::string dir = folder.path + "/" + name;
        fs::create_directories(dir);
        return dir;
    }
    // The script in `dir`, headless and --fast, against `host`.
    gameprocess::GameRun play(const std::string& dir, const std::string& scriptFile,
                              const std::string& host) {
        return gameprocess::runGame(
            QM_GAME_EXECUTABLE, {"--headless", "--fast", "--seed", "7", "--script", scriptFile}, dir, host);
    }

    // Nothing listens there: every request fails at once.
    const std::string deadHost = "127.0.0.1:9";
    gametest::TempFolder folder;
    journey::JourneyWorld world;
};

// The new player's journey up to its first free move (the first battle's
// first wave, which that move finishes), with the number and time of that line.
struct JourneyPart {
    std::string text;
    int lastLine = 0;
    std::string lastTime;
};
JourneyPart newPlayerUpToItsFirstMove() {
    std::istringstream journey(
        gameprocess::readFile(std::string(QM_SOURCE_DIR) + "/tools/journeys/new-player.txt"));
    JourneyPart part;
    for (std::string line; std::getline(journey, line);) {
        part.text += line + "\n";
        ++part.lastLine;
        std::istringstream words(line);
        std::string at, time, command;
        if (words >> at >> time >> command && at == "at" && command == "move") {
            part.lastTime = time;
            break;
        }
    }
    return part;
}

// A line that cannot be carried out ends the run with status 3, the line's
// number in the log and the screen it stopped on. A move the battle does not
// need finds the tutorial's next box over the board and is one of them.
TEST_F(JourneyTest, ALineThatCannotBeCarriedOutFailsTheRunWithItsNumberAndTheScreen) {
    const JourneyPart firstMove = newPlayerUpToItsFirstMove();
    struct Case {
        const char* name;
        std::string script;
        bool serverUp;
        int line;
        std::string why;
    };
    const Case cases[] = {
        {"no-such-screen", "at 1 tap 160 240\nat 2 wait shown NoSuchScreen 5\nat 30 quit\n", true, 2,
         "NoSuchScreen was not shown within 5 s"},
        {"error-logged", "at 1 tap 160 240\nat 2 tap 160 312\nat 8 no-errors\nat 30 quit\n", false, 3,
         "1 error line(s) logged since the last check"},
        {"a-move-too-many", firstMove.text + "at " + firstMove.lastTime + " move 20\nat 200 quit\n", true,
         firstMove.lastLine + 1,
         "the board took no drag within 20 s: a tutorial box (DAlert_Novice) stands over the board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.serverUp && !world.running()) {
            ASSERT_NO_FATAL_FAILURE(startServer({7}));
        }
        const std::string dir = runDir(c.name);
        gameprocess::writeFile(dir + "/run.txt", c.script);
        const gameprocess::GameRun run = play(dir, "run.txt", c.serverUp ? world.host() : deadHost);
        EXPECT_EQ(run.status, 3) << run.log;
        EXPECT_NE(run.log.find("script: line " + std::to_string(c.line) + ": " + c.why), std::string::npos)
            << run.log;
        const std::string shot = "script-failure-line-" + std::to_string(c.line) + ".png";
        EXPECT_TRUE(gameprocess::isARealPicture(
            fs::path(dir) / shot, fs::path(QM_TEST_OUTPUT_DIR) / "journeys" / (std::string(c.name) + ".png")))
            << run.log;
    }
}

// The returning player's journey up to the notices that open by themselves
// after the login and their screenshot, then out.
constexpr const char* kNoticesShot = "03-notices-by-themselves.png";
std::string returningPlayerUpToItsNotices() {
    std::istringstream journey(
        gameprocess::readFile(std::string(QM_SOURCE_DIR) + "/tools/journeys/returning-player.txt"));
    std::string text;
    for (std::string line; std::getline(journey, line);) {
        text += line + "\n";
        std::istringstream words(line);
        std::string at, time, command, file;
        if (words >> at >> time >> command >> file && command == "screenshot" && file == kNoticesShot)
            return text + "at " + time + " quit\n";
    }
    ADD_FAILURE() << "returning-player.txt takes no " << kNoticesShot;
    return text;
}

// A plain returning player who installed a font and a fonts.conf that
// prefers it only in the player's own folders (~/.local/share/fonts,
// ~/.config/fontconfig/fonts.conf, read through the system's own fontconfig
// configuration) sees the notices drawn in that font, as the game's labels
// are: the notices that open by themselves after the login look otherwise
// than the same journey's without them, and only inside the notices' panel
// (21..299 x 69..417 in the 320 x 480 design), the rest of the screen alike.
// The font is DejaVu Sans Mono under a family of its own, preferred to the
// pages' DejaVu Sans: the notice's Latin letters come out monospaced.
TEST_F(JourneyTest, APlainPlayersOwnFontDrawsTheNotices) {
    const std::string script = returningPlayerUpToItsNotices();
    // The same folders every run: run as root, fontconfig keeps the cache of
    // the player's font folder in the system's folder, by the folder's name.
    const std::string players = std::string(QM_TEST_OUTPUT_DIR) + "/journeys/players-font";
    fs::remove_all(players);
    golden::Picture notices[2];
    for (const bool withFont : {false, true}) {
        const char* name = withFont ? "with-the-font" : "without";
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(startServer({7, 1}, name));
        const std::string dir = runDir(name);
        gameprocess::writeFile(dir + "/notices.txt", script);
        const std::string home = players + "/" + name + "/home";
        fs::create_directories(home);
        std::vector<std::unique_ptr<ScopedEnv>> plain;
        for (const char* variable :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "FONTCONFIG_FILE", "FONTCONFIG_PATH"})
            plain.push_back(std::make_unique<ScopedEnv>(variable, nullptr));
        plain.push_back(std::make_unique<ScopedEnv>("HOME", home.c_str()));
        std::optional<testfiles::PlayerFonts> fonts;
        if (withFont)
            fonts.emplace(players + "/" + name, testfiles::PlayerFonts::Where::System);

        const gameprocess::GameRun run = play(dir, "notices.txt", world.host());
        journey::expectPlayedWell(run, dir + "/notices.txt", dir,
                                  fs::path(QM_TEST_OUTPUT_DIR) / "journeys" / "players-font" / name);
        EXPECT_EQ(run.log.find("is shown as text"), std::string::npos) << run.log;
        ASSERT_TRUE(golden::readPNG(dir + "/" + kNoticesShot, &notices[withFont]));
    }
    ASSERT_EQ(notices[0].width, notices[1].width);
    ASSERT_EQ(notices[0].height, notices[1].height);
    // The screenshots are 640 x 960: two pixels a point.
    const int scale = notices[0].width / 320;
    size_t differing = 0, outside = 0;
    for (int y = 0; y < notices[0].height; ++y)
        for (int x = 0; x < notices[0].width; ++x) {
            const size_t at = (static_cast<size_t>(y) * notices[0].width + x) * 4;
            if (std::equal(&notices[0].rgba[at], &notices[0].rgba[at] + 4, &notices[1].rgba[at]))
                continue;
            ++differing;
            const bool inPanel = x >= 21 * scale && x < 299 * scale && y >= 69 * scale && y < 417 * scale;
            outside += inPanel ? 0 : 1;
        }
    EXPECT_GT(differing, 0u) << "the notices look the same with the player's font as without it";
    EXPECT_EQ(outside, 0u) << "pixels outside the notices' panel differ";
}

// A value the game keeps in its settings file (documents/UserDefault.xml);
// "" when it holds none.
std::string savedSetting(const std::string& dir, const std::string& key) {
    const std::string text = gameprocess::readFile(dir + "/documents/UserDefault.xml");
    const std::string open = "<" + key + ">", close = "</" + key + ">";
    const size_t from = text.find(open);
    const size_t to = from == std::string::npos ? from : text.find(close, from);
    return to == std::string::npos ? "" : text.substr(from + open.size(), to - from - open.size());
}

// One launch of the game in a journey: a script, how the launch ends, and the
// acts the server must see (in this order, among others) and must not see.
struct Launch {
    const char* script;
    // Its script ends in a battle without quit: the game is killed there,
    // and the next launch resumes the battle.
    bool killedInBattle = false;
    std::vector<std::string> actsInOrder;
    std::vector<std::string> actsNever;
    // What the world holds afterwards, as one number per query (coins, cards, ...).
    std::vector<std::pair<const char*, long long>> worldAfter;
    // What the game keeps in its settings file afterwards.
    std::vector<std::pair<const char*, const char*>> settingsAfter = {};
};

struct Journey {
    const char* name;
    uint64_t seed; // the game's, and the world's unless drawSeedForTheWorld
    // Whether the script holds whatever the world's seed: then the world takes
    // the server seed of QM_JOURNEY_SERVER_SEED, or a fresh one each run.
    bool drawSeedForTheWorld;
    int pastTutorial; // the element of a world past the tutorial; 0: a new player's
    std::vector<Launch> launches;
};
void PrintTo(const Journey& journey, std::ostream* out) {
    *out << journey.name;
}

const Journey kJourneys[] = {
    // The world's seed draws the tutorial's and the later summon's cards, the
    // battles' drops (the team browser's places and the combine's materials
    // follow from them) and the combine's big success, which the script and
    // the checks below count on: it stays fixed.
    {"new-player",
     7,
     false,
     0,
     {{"new-player.txt",
       false,
       {"user/login",
        "user/setNick",
        "user/setClass",
        "task/begin",
        "task/portend", // the first battle
        "user/setMissionIdx",
        "task/helpers",
        "task/begin",
        "task/portend", // the helper's
        "user/setTeam", // the team lesson
        "task/helpers",
        "task/begin",
        "task/portend",           // the attack on all
        "bags/cardNormalCombine", // the combine lesson
        "task/helpers",
        "task/begin",
        "task/portend", // the elements
        "task/helpers",
        "task/begin",
        "task/portend", // the skill
        "gacha/get",
        "user/setMissionIdx", // the summon, the end
        "bags/cardSale",
        "gift/awardMyGifts",
        "notes/addNotes",
        "gacha/get",
        "task/begin",
        "user/useGems",
        "task/portend",
        "friend/add", // the first task, lost then won
        "buy/item",   // the refill
        "task/begin",
        "task/portend", // the second
        "user/setTeam",
        "task/begin",
        "task/portend", // the third
        "bags/cardNormalCombine",
        "bags/cardSpecialCombine",
        "user/setNick"},
       {},
       // The tutorial over (the last lesson's report); the card the
       // warehouse pointed at still in the team's fourth slot; one helper
       // chosen in the tutorial and the day's in the series; the tutorial's
       // summon taken once. The day's gift (coins on a new world's first
       // day, points on the next) is taken out; the login that makes the
       // player pays no daily reward. Coins: the tutorial's 3620, the water chick
       // sold (20), the three tasks' coins (196, 252, 440), as their results
       // count them up, less the combine (the leader's level 7 x 3 x 100) and
       // the evolution (2000). Gems: 10, the tutorial series' 5, less the
       // summon (3), the revive (6) and the refill (1). Cards: the
       // tutorial's nine, less the one sold, with the summon's and the
       // tasks' five drops, less the three fed to the leader and the two
       // materials of its evolution.
       {{"SELECT mission_idx FROM players", 99},
        {"SELECT COUNT(*) FROM cards WHERE team_idx = 3", 1},
        {"SELECT COUNT(*) FROM helpers_used", 2},
        {"SELECT COUNT(*) FROM gacha_taken WHERE type = 6", 1},
        {"SELECT coins - (SELECT COALESCE(SUM(val), 0) FROM gifts WHERE kind = 'coins' AND taken = 1) "
         "FROM players",
         3620 + 20 + 196 + 252 + 440 - 7 * 3 * 100 - 2000},
        {"SELECT gems - (SELECT COALESCE(SUM(val), 0) FROM gifts WHERE kind = 'gems' AND taken = 1) "
         "FROM players",
         10 + 5 - 3 - 6 - 1},
        {"SELECT COUNT(*) FROM gifts WHERE taken = 0", 0},
        {"SELECT COUNT(*) FROM cards", 9 - 1 + 1 + 5 - 3 - 2},
        {"SELECT COUNT(*) FROM cards WHERE card_id IN (1, 2, 10, 29)", 0},
        {"SELECT COUNT(*) FROM task_progress WHERE codenum IN (10001, 10002, 10003) AND done = 2", 3},
        // The leader evolved in its place, back at level 1; the tutorial
        // summon's four-star card in the third.
        {"SELECT card_id * 100 + level FROM cards WHERE team_idx = 0", 6 * 100 + 1},
        {"SELECT card_id FROM cards WHERE team_idx = 2", 117},
        // The second task's level-up filled the stamina to its new top; the
        // third took four of it.
        {"SELECT level FROM players", 6},
        {"SELECT power - (19 + level) FROM players", -4},
        {"SELECT COUNT(*) FROM friend_requests WHERE outgoing = 1", 1},
        {"SELECT COUNT(*) FROM notes WHERE from_uid = (SELECT uid FROM players)", 1},
        {"SELECT COUNT(*) FROM players WHERE nick = '晨光行者'", 1}},
       {{"kkUDSettingsGameSound", "false"}}}}},
    // The world's seed only draws how many helps others took while the
    // player was away (the helper record shows whatever they were), the free
    // summon's card and the drops of a battle killed at its first move: any
    // seed plays it.
    {"returning-player",
     7,
     true,
     1,
     {{"returning-player.txt",
       true,
       {"user/login", "bags/cardSale", "gacha/get", "task/begin"},
       {"user/setNick"},
       // The one-star spirit sold: its 20 coins in, the card gone (the
       // summon's card, the newest, may be another of its kind). The day's
       // free summon taken once, its card in the bag.
       {{"SELECT coins FROM players", 3000 + 20},
        {"SELECT COUNT(*) FROM cards", 4 + 1},
        {"SELECT COUNT(*) FROM cards WHERE card_id = 1 AND card_index < (SELECT MAX(card_index) FROM cards)",
         0},
        {"SELECT COUNT(*) FROM gacha_taken WHERE type = 2", 1}}},
      {"resumed-battle.txt", false, {"user/login"}, {"task/begin"}, {}}}},
};

class JourneyPlayTest : public JourneyTest, public ::testing::WithParamInterface<Journey> {};

// The world's seed for a journey that plays the same on any: the environment's
// QM_JOURNEY_SERVER_SEED (to replay a run), else a fresh one.
uint64_t serverSeedFromTheEnvironment() {
    if (const char* text = std::getenv("QM_JOURNEY_SERVER_SEED"); text && *text)
        return std::strtoull(text, nullptr, 10);
    return std::random_device{}();
}

// Each journey from a fresh world on the world's clock as it is: its launches
// one after another on the same world and documents, each ending well (or
// killed once its script ran out),
// logging no error, its screenshots showing something, and the server seeing
// the acts its steps send. A battle killed midway comes back at the next
// launch on the board it was left with, without a new start of its task.
TEST_P(JourneyPlayTest, PlaysToItsEnd) {
    const Journey& journey = GetParam();
    SCOPED_TRACE(journey.name);
    const uint64_t worldSeed = journey.drawSeedForTheWorld ? serverSeedFromTheEnvironment() : journey.seed;
    if (journey.drawSeedForTheWorld)
        std::printf("%s: the world's seed %llu (QM_JOURNEY_SERVER_SEED replays it)\n", journey.name,
                    static_cast<unsigned long long>(worldSeed));
    SCOPED_TRACE("the world's seed " + std::to_string(worldSeed));
    ASSERT_NO_FATAL_FAILURE(startServer({worldSeed, journey.pastTutorial}, journey.name));
    const std::string dir = runDir(journey.name);
    std::string boardLeft;
    for (const Launch& launch : journey.launches) {
        SCOPED_TRACE(launch.script);
        world.clearActs();
        const std::string script = std::string(QM_SOURCE_DIR) + "/tools/journeys/" + launch.script;
        const gameprocess::GameRun run =
            journey::play(QM_GAME_EXECUTABLE, {"--script", script, "--seed", std::to_string(journey.seed)},
                          script, dir, world.host());
        journey::expectPlayedWell(run, script, dir,
                                  fs::path(QM_TEST_OUTPUT_DIR) / "journeys" / journey.name /
                                      fs::path(launch.script).stem());
        if (launch.killedInBattle) {
            EXPECT_EQ(savedSetting(dir, "kDragonState_US"), "3") << "a battle was running";
            boardLeft = savedSetting(dir, "kDragonItemLayout_US");
            EXPECT_EQ(boardLeft.size(), 30u) << "the board it was left with: " << boardLeft;
        }
        const bool resumes = run.log.find("battle: resumed") != std::string::npos;
        if (!boardLeft.empty() && !launch.killedInBattle) {
            EXPECT_NE(run.log.find("battle: resumed at round 1 of 3 on the board it was left with (" +
                                   boardLeft + ")"),
                      std::string::npos)
                << run.log;
            boardLeft.clear();
        } else {
            EXPECT_FALSE(resumes) << "nothing was left to resume:\n" << run.log;
        }

        const std::vector<std::string> seen = world.acts();
        auto from = seen.begin();
        for (const std::string& act : launch.actsInOrder) {
            from = std::find(from, seen.end(), act);
            ASSERT_NE(from, seen.end()) << act << " was not sent (in this order)";
        }
        for (const std::string& act : launch.actsNever)
            EXPECT_EQ(std::find(seen.begin(), seen.end(), act), seen.end()) << act << " was sent";
        for (const auto& [key, expected] : launch.settingsAfter)
            EXPECT_EQ(savedSetting(dir, key), expected) << key;
        for (const auto& [query, expected] : launch.worldAfter) {
            GameStatement statement(world.database(), query);
            ASSERT_TRUE(statement.step()) << query;
            EXPECT_EQ(statement.integer(0), expected) << query;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Journeys, JourneyPlayTest, ::testing::ValuesIn(kJourneys),
                         [](const ::testing::TestParamInfo<Journey>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
