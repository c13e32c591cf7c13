// How the board looks, drawn with the game's generated art on the battle's
// tiles: a resting board, a swap in the middle of its arc, the dragged gem with
// its time bar and hand, combo labels dropping in, and a type change bursting.
#include <gtest/gtest.h>

#include "battle/board/DragonFingerItem.h"
#include "engine/platform/CCGLView.h"
#include "tests/battle/board/BoardFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using boardtest::BoardGLTest;
using boardtest::Rows;

const Rows kGoldenQuiet = {"340123", "123401", "401234", "234012", "012345"};

class BoardGoldenGLTest : public BoardGLTest {
protected:
    void SetUp() override {
        viewHeight = 264; // the board and a little above it
        BoardGLTest::SetUp();
    }
    CCFramePixels frame() { return readFrame(); }
};

TEST_F(BoardGoldenGLTest, RestingBoard) {
    place(kGoldenQuiet);
    step(0.1);
    EXPECT_TRUE(golden::matches(frame(), "battle/board_resting"));
}

TEST_F(BoardGoldenGLTest, SwapInTheMiddleOfItsArc) {
    place(kGoldenQuiet);
    down(fingerOnGem(2, 2));
    step(1.0 / 60);
    move(fingerHoldingOverCell(3, 2));
    // Half of the 0.11 s arc: the gem moving right rides high, its partner low.
    step(4.0 / 60);
    EXPECT_TRUE(golden::matches(frame(), "battle/board_swap_mid_arc"));
    up(fingerHoldingOverCell(3, 2));
}

TEST_F(BoardGoldenGLTest, DraggedGemWithTimeBarAndHand) {
    place(kGoldenQuiet);
    drag(1, 1, {{1, 2}}, false);
    // The bar shows 1.5 s after the swap and has run a little.
    step(2.0);
    ASSERT_NE(manager()->getDragDisplay()->getTimeBar(), nullptr);
    EXPECT_TRUE(golden::matches(frame(), "battle/board_drag_time_bar"));
    up(fingerHoldingOverCell(1, 2));
}

TEST_F(BoardGoldenGLTest, ComboLabelsDroppingIn) {
    // Three lines: the first shows no label, the second's has landed, the third's drops in.
    place({"340111", "123401", "501204", "534002", "512300"});
    down(fingerOnGem(1, 1));
    up(fingerOnGem(1, 1));
    step(1.15);
    ASSERT_EQ(battle.combos->getChildrenCount(), 3u);
    EXPECT_TRUE(golden::matches(frame(), "battle/board_combo_labels"));
}

TEST_F(BoardGoldenGLTest, TypeChangeBurst) {
    place(kGoldenQuiet);
    // Fire becomes heart: late in the burst the old pictures swell and fade over the new one.
    manager()->changeGemType(1, 5);
    step(0.58);
    EXPECT_TRUE(golden::matches(frame(), "battle/board_type_change_burst"));
}

} // namespace
