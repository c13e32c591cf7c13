// The tutorial's scripted boards on the real board: the shipped configs and
// the moves they teach, laying a config onto the board, the arrow, the target
// check over the touchable gems only, and a missed move played back to the
// config's step with its box and board.
#include <gtest/gtest.h>

#include <string>

#include "battle/board/BoardLayoutText.h"
#include "battle/board/MatchScan.h"
#include "battle/tutorial/DNoviceItemConfig.h"
#include "battle/tutorial/DragonNovice.h"
#include "game/tutorial/Novice.h"
#include "common/popups/DAlert.h"
#include "engine/platform/CCGLView.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCArray.h"
#include "tests/battle/board/BoardFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/LogCapture.h"

namespace {

using boardtest::BoardGLTest;

// The board a scripted move leaves: the gem at `from` carried along its row to
// `to`, the gems between moving one cell back towards `from`.
board::BoardTypes carried(board::BoardTypes types, int fromTag, int toTag) {
    const board::Cell from = board::cellOfTag(fromTag);
    const board::Cell to = board::cellOfTag(toTag);
    const int step = to.x > from.x ? 1 : -1;
    const int moved = types[board::indexOf(from.x, from.y)];
    for (int x = from.x; x != to.x; x += step)
        types[board::indexOf(x, from.y)] = types[board::indexOf(x + step, from.y)];
    types[board::indexOf(to.x, to.y)] = moved;
    return types;
}

board::MatchResult matchesOf(const board::BoardTypes& types) {
    board::BoardView view;
    view.clear();
    for (int i = 0; i < board::kCells; ++i)
        view.set(board::columnOf(i), board::rowOf(i), types[i]);
    board::MatchResult result;
    board::findMatchGroups(view, &result);
    return result;
}

class NoviceBoardGLTest : public BoardGLTest {
protected:
    void SetUp() override {
        BoardGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        place({"000000", "000000", "000000", "000000", "000000"});
    }
    void TearDown() override {
        DragonNovice::purge();
        BoardGLTest::TearDown();
    }
    // The tutorial at a step (nothing announced yet).
    Novice* tutorialAt(int main, int single) {
        JSONNode record = JSONNode::object();
        record.push_back("userInfo_missionIdx", JSONNode(main));
        TelCom::shared()->setUserInfo(record);
        Novice::purge();
        DragonNovice::purge();
        Novice* novice = Novice::sharedNovice();
        novice->setSingleStep(single);
        DragonNovice::shared();
        return novice;
    }
    std::string boardText() { return manager()->layoutText(); }
    // The texts of the speech boxes on the scene.
    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        CCArray* children = scene->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            auto* box = dynamic_cast<DAlert*>(children->objectAtIndex(i));
            CCArray* parts = box ? box->getChildren() : nullptr;
            for (unsigned int j = 0; parts && j < parts->count(); ++j)
                if (auto* label = dynamic_cast<CCLabelTTF*>(parts->objectAtIndex(j)))
                    texts.push_back(label->getString());
        }
        return texts;
    }
    void closeBoxes() {
        CCArray* children = scene->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (auto* box = dynamic_cast<DAlert*>(children->objectAtIndex(i)))
                box->removeFromParentAndCleanup(true);
    }
    // Drags the gem at tag along its row to the target tag, a cell at a time.
    void dragAlongRow(int fromTag, int toTag, bool lift = true) {
        const board::Cell from = board::cellOfTag(fromTag);
        const board::Cell to = board::cellOfTag(toTag);
        std::vector<board::Cell> path;
        for (int x = from.x; x != to.x;) {
            x += to.x > from.x ? 1 : -1;
            path.push_back({x, from.y});
        }
        drag(from.x, from.y, path, lift);
    }
};

TEST_F(NoviceBoardGLTest, EachShippedConfigTeachesItsMoveFromABoardWithoutReadyLines) {
    const struct {
        int config;
        const char* teaches;
        int groups;        // match groups the move makes
        int type, atLeast; // of one of them: its gem type and least size (-1: none)
    } configs[] = {
        {0, "a quick move that makes no line", 0, -1, 0},
        {1, "a line of three", 1, -1, 3},
        {2, "a move: the enemies' counters go down", 0, -1, 0},
        {3, "another move", 0, -1, 0},
        {4, "a line of hearts", 1, board::kHeart, 3},
        {5, "a full attack: five of one element", 1, -1, 5},
    };
    for (const auto& c : configs) {
        SCOPED_TRACE(testing::Message() << "config " << c.config << ": " << c.teaches);
        DNoviceItemConfig* config = DNoviceItemConfig::createByNumber(c.config);
        ASSERT_NE(config, nullptr);
        config->retain(); // past the frames' pools
        const auto initial = board::readLayoutText(config->getInitialLayout());
        ASSERT_TRUE(initial.has_value());
        EXPECT_EQ(matchesOf(*initial).groupCount, 0) << "no line stands ready on the initial board";
        // The target is what the scripted move makes of the initial board.
        const board::BoardTypes target =
            carried(*initial, config->getInitialItemTag(), config->getTargetItemTag());
        EXPECT_EQ(board::writeLayoutText(target), config->getTargetLayout());
        const board::MatchResult made = matchesOf(target);
        EXPECT_EQ(made.groupCount, c.groups);
        if (c.groups > 0) {
            EXPECT_GE(made.groups[0].size, c.atLeast);
            if (c.type >= 0) {
                EXPECT_EQ(made.groups[0].type, c.type);
            }
        }
        // Played on the board: only the gems of the path take touches, and the
        // move reaches the target.
        config->apply();
        EXPECT_EQ(boardText(), config->getInitialLayout());
        const int span = std::abs(config->getInitialItemTag() - config->getTargetItemTag()) + 1;
        EXPECT_EQ(gemsTakingTouches(), span);
        dragAlongRow(config->getInitialItemTag(), config->getTargetItemTag(), false);
        EXPECT_TRUE(config->isTargetReached());
        EXPECT_EQ(boardText(), config->getTargetLayout());
        up(fingerHoldingOverCell(board::cellOfTag(config->getTargetItemTag()).x,
                                 board::cellOfTag(config->getTargetItemTag()).y));
        config->restoreBoard();
        config->release();
        step(3.0); // the board resolves what the move made
        manager()->resetTurn();
        for (int x = 0; x < board::kColumns; ++x) // a full board for the next config
            for (int y = 0; y < board::kRows; ++y)
                if (!gem(x, y))
                    DragonItem::createAt(0, static_cast<float>(x), static_cast<float>(y), battle.gems);
        boardtest::RecordingBattle::startPlayerTurn();
    }
}

TEST_F(NoviceBoardGLTest, LayoutsAreReadColumnByColumnFromTheBottom) {
    const std::string layout = "012345" + std::string(24, '0');
    const struct {
        int tag, type;
    } cells[] = {{0, 0}, {100, 1}, {200, 2}, {300, 3}, {400, 4}, {1, 5}, {101, 0}, {505, -1}, {-1, -1}};
    for (const auto& c : cells)
        EXPECT_EQ(DNoviceItemConfig::layoutTypeAt(c.tag, layout), c.type) << "tag " << c.tag;
    EXPECT_EQ(DNoviceItemConfig::layoutTypeAt(5, "01234"), -1) << "a short layout";
}

TEST_F(NoviceBoardGLTest, TheArrowSpansTheMoveAndPointsTheWayItGoes) {
    const std::string layout(30, '1');
    const struct {
        int from, to;
        float scaleX;
        bool flipped;
    } cases[] = {
        {203, 205, 0.5f, false}, // two cells right: the long arrow at 3/6
        {205, 204, 1.f, true},   // one cell left: the short arrow, turned
        {5, 0, 1.f, true},       // five cells left: long, six cells wide
        {100, 101, 1.f, false},  // one cell right: short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        DNoviceItemConfig* config = DNoviceItemConfig::create(layout, layout, c.from, c.to, {c.from, c.to});
        ASSERT_NE(config, nullptr);
        CCSprite* arrow = config->getArrow();
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->getParent(), battle.effects);
        const int span = std::abs(c.from - c.to);
        EXPECT_FLOAT_EQ(arrow->getScaleX(), c.scaleX);
        EXPECT_EQ(arrow->isFlipX(), c.flipped);
        // The long picture spans six cells, the short one two.
        EXPECT_FLOAT_EQ(arrow->getContentSizeInPixels().width, span > 1 ? 636.f : 212.f);
        // Over the middle of the two cells, 20 right and 30 up (the gems sit
        // 3 right and 2 down in this board).
        const CCPoint a = board::cellToPosition(board::cellOfTag(c.from).x, board::cellOfTag(c.from).y);
        const CCPoint b = board::cellToPosition(board::cellOfTag(c.to).x, board::cellOfTag(c.to).y);
        EXPECT_NEAR(arrow->getPositionInPixels().x, (a.x + b.x) / 2 + 20 + 3, 0.5f);
        EXPECT_NEAR(arrow->getPositionInPixels().y, (a.y + b.y) / 2 + 30 - 2, 0.5f);
        EXPECT_GT(arrow->numberOfRunningActions(), 0u) << "it blinks";
        config->restoreBoard();
        EXPECT_EQ(arrow->getParent(), nullptr);
        EXPECT_EQ(config->getArrow(), nullptr);
    }
}

TEST_F(NoviceBoardGLTest, TheTargetCountsTheTouchableGemsOnly) {
    const std::string initial = "012345012345012345012345012345"; // (1,2) fire, (2,2) water
    std::string target = initial;
    std::swap(target[board::indexOf(1, 2)], target[board::indexOf(2, 2)]); // tags 201 and 202
    DNoviceItemConfig* config = DNoviceItemConfig::create(initial, target, 201, 202, {201, 202});
    ASSERT_NE(config, nullptr);
    config->apply();
    EXPECT_TRUE(gem(1, 2)->isEnabled() && gem(2, 2)->isEnabled());
    EXPECT_FALSE(gem(0, 0)->isEnabled());
    EXPECT_EQ(gem(0, 0)->getOpacity(), 90);
    EXPECT_FALSE(gem(0, 0)->touchFlag());
    EXPECT_GT(gem(1, 2)->numberOfRunningActions(), 0u) << "the gem to move sparkles";
    EXPECT_FALSE(config->isTargetReached());

    // The move made, and a greyed gem changed on the way: still reached.
    gem(1, 2)->setType(target[board::indexOf(1, 2)] - '0');
    gem(2, 2)->setType(target[board::indexOf(2, 2)] - '0');
    gem(0, 0)->setType(5);
    EXPECT_TRUE(config->isTargetReached());
    // A touchable gem off the target: missed.
    gem(2, 2)->setType(5);
    EXPECT_FALSE(config->isTargetReached());

    config->restoreBoard();
    EXPECT_TRUE(gem(0, 0)->isEnabled());
    EXPECT_EQ(gem(0, 0)->getOpacity(), 255);
    EXPECT_EQ(gemsTakingTouches(), board::kCells);
}

TEST_F(NoviceBoardGLTest, AMissedMoveReturnsToTheConfigsStepWithItsBoxAndBoard) {
    Novice* novice = tutorialAt(0, 10);
    novice->postStepNotification();
    DNoviceItemConfig* config = DragonNovice::shared()->getBoardConfig();
    ASSERT_NE(config, nullptr) << "config 0 is laid at (0,10)";
    EXPECT_EQ(boxTexts(), std::vector<std::string>{novice->getGuideText()});
    EXPECT_EQ(boardText(), config->getInitialLayout());
    closeBoxes();
    novice->setSingleStep(11); // the box's OK

    // One cell instead of two: missed. The move is void and the step comes back.
    battle.events.clear();
    dragAlongRow(config->getInitialItemTag(), config->getInitialItemTag() + 1);
    EXPECT_TRUE(novice->isStep(0, 10));
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], novice->getGuideText());
    DNoviceItemConfig* again = DragonNovice::shared()->getBoardConfig();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(boardText(), again->getInitialLayout());
    EXPECT_NE(again->getArrow(), nullptr);
    step(1.0);
    EXPECT_TRUE(battle.named("resolve").empty()) << "a missed move passes no turn";
    EXPECT_TRUE(battle.named("group").empty());
    closeBoxes();

    // Made as asked: the board is free again and the tutorial goes on to (0,12).
    novice->setSingleStep(11);
    dragAlongRow(again->getInitialItemTag(), again->getTargetItemTag());
    EXPECT_TRUE(novice->isStep(0, 12));
    EXPECT_EQ(DragonNovice::shared()->getBoardConfig(), nullptr);
    for (int x = 0; x < board::kColumns; ++x)
        for (int y = 0; y < board::kRows; ++y)
            EXPECT_TRUE(gem(x, y)->isEnabled());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{novice->getGuideText()});
    closeBoxes();
    step(1.0);
    EXPECT_EQ(battle.named("resolve").size(), 1u) << "the move passes the turn";
}

TEST_F(NoviceBoardGLTest, AnUnreadableConfigLetsThePlayersMoveStandForTheScriptedOne) {
    LogCapture log;
    Novice* novice = tutorialAt(1, 4);
    // Config 2 read from a bundle that has no such file.
    CCFileRoots::setBundleDir("/nonexistent-bundle");
    novice->postStepNotification();
    CCFileRoots::setBundleDir(QM_ART_DIR);
    EXPECT_EQ(DragonNovice::shared()->getBoardConfig(), nullptr);
    EXPECT_TRUE(log.contains("config_2"));
    closeBoxes();
    novice->setSingleStep(5);
    drag(0, 0, {{1, 0}});
    EXPECT_TRUE(novice->isStep(1, 6)) << "the battle goes on";
    closeBoxes();
    DragonNovice::purge();
}

TEST_F(NoviceBoardGLTest, GoldenSpeechBoxesStandHighAndLowClearOfWhatTheStepShows) {
    const struct {
        int single;
        int placement;
        const char* frame;
    } steps[] = {{4, DAlert::kHigh, "tutorial/speech_box_high"},
                 {5, DAlert::kLow, "tutorial/speech_box_low"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.frame);
        Novice* novice = tutorialAt(0, s.single);
        novice->postStepNotification();
        ASSERT_EQ(boxTexts(), std::vector<std::string>{novice->getGuideText()});
        // (0,4) talks about the glowing gems: every gem sparkles, until (0,5).
        EXPECT_EQ(gem(0, 0)->getActionByTag(DragonItem::kSparkleActionTag) != nullptr, s.single == 4);
        EXPECT_EQ(gem(5, 4)->getActionByTag(DragonItem::kSparkleActionTag) != nullptr, s.single == 4);
        step(0.5); // popped in
        CCArray* children = scene->getChildren();
        DAlert* box = nullptr;
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (!box)
                box = dynamic_cast<DAlert*>(children->objectAtIndex(i));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getPlacement(), s.placement);
        EXPECT_TRUE(golden::matches(readFrame(), s.frame));
        closeBoxes();
    }
}

class NoviceBoardGoldenGLTest : public NoviceBoardGLTest {
protected:
    void SetUp() override {
        viewHeight = 264; // the board and a little above it
        NoviceBoardGLTest::SetUp();
    }
};

TEST_F(NoviceBoardGoldenGLTest, ScriptedBoardWithItsArrowAndGreyedGems) {
    Novice* novice = tutorialAt(0, 13);
    novice->postStepNotification();
    closeBoxes();
    ASSERT_NE(DragonNovice::shared()->getBoardConfig(), nullptr);
    step(0.5);
    EXPECT_TRUE(golden::matches(readFrame(), "tutorial/scripted_board_config1"));
}

} // namespace
