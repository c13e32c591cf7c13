#include "engine/platform/CCTouchSlots.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCSet.h"
#include "engine/touch/CCTouch.h"

namespace {

// Keeps what each delivered set held: phase, slot, location and previous location.
struct Delivery {
    std::string phase;
    std::vector<int> slots;
    std::vector<CCPoint> points;
    std::vector<CCPoint> previous;
};

class Collector : public CCTouchSetReceiver {
public:
    void touchesBegan(CCSet* s) override { keep("began", s); }
    void touchesMoved(CCSet* s) override { keep("moved", s); }
    void touchesEnded(CCSet* s) override { keep("ended", s); }
    void touchesCancelled(CCSet* s) override { keep("cancelled", s); }
    std::vector<Delivery> got;

private:
    void keep(const char* phase, CCSet* set) {
        Delivery d{phase, {}, {}, {}};
        for (CCObject* object : *set) {
            auto* touch = static_cast<CCTouch*>(object);
            d.slots.push_back(touch->id());
            d.points.push_back(touch->locationInView());
            d.previous.push_back(touch->previousLocationInView());
        }
        got.push_back(d);
    }
};

using XY = std::pair<float, float>;
XY xy(const CCPoint& p) {
    return {p.x, p.y};
}

std::vector<CCPlatformTouch> fingers(std::initializer_list<int> ids, float x = 0, float y = 0) {
    std::vector<CCPlatformTouch> out;
    for (int id : ids)
        out.push_back({id, x, y});
    return out;
}

class TouchSlotsTest : public ::testing::Test {
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
    Collector collector;
    CCTouchSlots slots{&collector};
};

TEST_F(TouchSlotsTest, ElevenFingersFillTheSlotsAndAFreedSlotIsReusedFirst) {
    slots.touchesBegan(fingers({100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
    EXPECT_EQ(slots.getIndexBitsUsed(), 0x7FFu);
    CCTouch* third = slots.touchInSlot(3);
    ASSERT_NE(third, nullptr);

    slots.touchesEnded(fingers({103}));
    ASSERT_EQ(collector.got.size(), 2u);
    EXPECT_EQ(collector.got[1].slots, std::vector<int>{3});
    EXPECT_EQ(slots.touchInSlot(3), nullptr);

    slots.touchesBegan(fingers({200}));
    ASSERT_NE(slots.touchInSlot(3), nullptr);
    EXPECT_EQ(collector.got.back().slots, std::vector<int>{3});
}

TEST_F(TouchSlotsTest, ANewTouchStartsFromZeroAndEachMoveKeepsThePreviousLocation) {
    slots.touchesBegan({{7, 30, 40}});
    slots.touchesMoved({{7, 35, 48}});
    slots.touchesEnded({{7, 36, 49}});
    ASSERT_EQ(collector.got.size(), 3u);
    EXPECT_EQ(xy(collector.got[0].previous[0]), XY(0, 0));
    EXPECT_EQ(xy(collector.got[0].points[0]), XY(30, 40));
    EXPECT_EQ(xy(collector.got[1].previous[0]), XY(30, 40));
    EXPECT_EQ(xy(collector.got[2].previous[0]), XY(35, 48));
    EXPECT_EQ(xy(collector.got[2].points[0]), XY(36, 49));
    EXPECT_EQ(slots.getIndexBitsUsed(), 0u);
}

// Fingers the platform reports wrongly never reach the engine and never crash.
TEST_F(TouchSlotsTest, BadFingerReportsAreIgnored) {
    // A finger reported down twice keeps its one touch.
    slots.touchesBegan(fingers({1}, 5, 5));
    CCTouch* first = slots.touchInSlot(0);
    slots.touchesBegan(fingers({1}, 9, 9));
    EXPECT_EQ(slots.touchInSlot(0), first);
    EXPECT_EQ(collector.got.size(), 1u);

    // Moves and ends of fingers that never went down.
    slots.touchesMoved(fingers({1, 42}));
    slots.touchesEnded(fingers({43}));
    slots.touchesCancelled(fingers({44}));
    EXPECT_EQ(collector.got.size(), 1u);
    EXPECT_EQ(xy(first->locationInView()), XY(5, 5)); // the dropped move changed nothing

    // An end that carries a stray finger still ends the real one.
    slots.touchesEnded(fingers({1, 45}));
    ASSERT_EQ(collector.got.size(), 2u);
    EXPECT_EQ(collector.got[1].phase, "ended");
    EXPECT_EQ(collector.got[1].slots, std::vector<int>{0});
    EXPECT_EQ(slots.getIndexBitsUsed(), 0u);
}

TEST_F(TouchSlotsTest, ATwelfthFingerDropsItsWholeEvent) {
    slots.touchesBegan(fingers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    collector.got.clear();

    // The eleventh finger gets the last slot, the twelfth finds none: nothing
    // of that event is delivered, and the eleventh stays down.
    slots.touchesBegan(fingers({10, 11}));
    EXPECT_TRUE(collector.got.empty());
    EXPECT_EQ(slots.getIndexBitsUsed(), 0x7FFu);
    // The twelfth finger is unknown: its move drops that event.
    slots.touchesMoved(fingers({10, 11}));
    EXPECT_TRUE(collector.got.empty());
    slots.touchesMoved(fingers({10}));
    ASSERT_EQ(collector.got.size(), 1u);
    EXPECT_EQ(collector.got[0].slots, std::vector<int>{10});
    slots.touchesEnded(fingers({11}));
    EXPECT_EQ(collector.got.size(), 1u);
}

} // namespace
