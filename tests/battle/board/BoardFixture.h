#pragma once
// A GL fixture for the board: the battle's board nodes on a headless view of
// the game's size (320 x 480 points at content scale 2), the generated art, the
// player past the tutorial, a seeded random source, a manual clock stepped in
// 1/60 s frames, and a battle stand-in that records what the board hands it.
// Fingers go in through the view bridge's touch slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/board/DBoardBattle.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonFingerItem.h"
#include "battle/board/DragonItem.h"
#include "common/GameRandom.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCNotificationCenter.h"
#include "net/session/TelCom.h"
#include "tests/battle/board/BoardText.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace boardtest {

// What the board told the battle, with the clock's time.
struct BattleEvent {
    std::string what; // "group", "combo", "classBonus", "resolve", "hints", "hideHints", "freezeClock"
    double at = 0;
    int type = -1;
    int size = 0;
    float delay = 0;
};

// The battle around the board in the tests: layers, and a record of the calls.
// resolveTurn starts the next player turn as the battle does: touches on,
// counters reset, gems bright.
class RecordingBattle : public DBoardBattle {
public:
    CCNode* gemLayer() override { return gems; }
    CCNode* comboLayer() override { return combos; }
    CCNode* effectLayer() override { return effects; }
    CCArray* absentElements() override { return absent; }
    void reportGroup(int type, int size, float delay, const CCPoint&) override {
        record("group", type, size, delay);
    }
    void addComboBonus() override { record("combo"); }
    bool applyClassElementBonus() override {
        record("classBonus");
        return classBonus;
    }
    void resolveTurn() override {
        record("resolve");
        if (startTurnOnResolve)
            startPlayerTurn();
    }
    void showElementHints(int type) override { record("hints", type); }
    void hideElementHints(int type) override { record("hideHints", type); }
    void showFreezeClock(float seconds, CCNode*) override { record("freezeClock", -1, 0, seconds); }

    static void startPlayerTurn() {
        CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
        centre->postNotification("PlayerControll");
        DItemLogicManager::sharedManager()->resetTurn();
        CCNode* bright = CCNode::node();
        centre->postNotification("FightState", bright);
    }

    std::vector<BattleEvent> named(const std::string& what) const {
        std::vector<BattleEvent> out;
        for (const BattleEvent& e : events)
            if (e.what == what)
                out.push_back(e);
        return out;
    }

    CCNode* gems = nullptr;
    CCNode* combos = nullptr;
    CCNode* effects = nullptr;
    CCArray* absent = nullptr;
    bool classBonus = false;
    bool startTurnOnResolve = true;
    const double* clock = nullptr; // the fixture's time
    double origin = 0;
    std::vector<BattleEvent> events;

private:
    void record(const char* what, int type = -1, int size = 0, float delay = 0) {
        events.push_back({what, clock ? *clock - origin : 0, type, size, delay});
    }
};

class BoardGLTest : public HeadlessDirectorTest {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
#ifndef QM_ART_DIR
        GTEST_SKIP() << "the game's art is not generated in this build";
#else
        HeadlessDirectorTest::SetUp();
        director->setAnimationInterval(kFrame);
        ASSERT_TRUE(start(320, viewHeight, 2.f, 0x202020FF));
        CCFileRoots::setBundleDir(QM_ART_DIR);
        JSONNode player = JSONNode::object();
        player.push_back("userInfo_missionIdx", JSONNode(8));
        TelCom::shared()->setUserInfo(player);
        GameRandom::shared()->seed(1);

        scene = CCScene::node();
        // The battle's root node: half the content scale, so design units are pixels.
        root = CCNode::node();
        root->setScale(director->getContentScaleFactor() * 0.5f);
        scene->addChild(root);
        CCNode* boardNode = CCNode::node();
        root->addChild(boardNode, 9);
        for (int x = 0; x < board::kColumns; ++x)
            for (int y = 0; y < board::kRows; ++y)
                if (CCSprite* tile = CCSprite::spriteWithSpriteFrame(getSpriteFrameWithPlist(
                        (x + y) % 2 ? "block_1.png" : "block_0.png", "DragonPics.plist"))) {
                    tile->setAnchorPoint(CCPoint(0, 0));
                    tile->setPositionInPixels(CCPoint(106.66f * x, 102.f * y));
                    boardNode->addChild(tile, 10);
                }
        battle.gems = CCNode::node();
        battle.gems->setPositionInPixels(CCPoint(3, -2));
        boardNode->addChild(battle.gems, 11);
        battle.effects = CCNode::node();
        root->addChild(battle.effects, 13);
        battle.combos = CCNode::node();
        root->addChild(battle.combos, 14);
        battle.clock = &now;
        DItemLogicManager::sharedManager()->setBattle(&battle);
        director->runWithScene(scene);
        step(kFrame);
#endif
    }

    void TearDown() override {
        DItemLogicManager::purge();
        HeadlessDirectorTest::TearDown();
    }

    // Puts gems on the board from a picture (top row first), touches off as
    // between turns; then the player's turn starts (touches on).
    void place(const Rows& rows, bool startTurn = true) {
        for (int line = 0; line < board::kRows; ++line)
            for (int x = 0; x < board::kColumns; ++x) {
                const char c = rows[line][x];
                if (c >= '0' && c <= '5')
                    DragonItem::createAt(c - '0', static_cast<float>(x),
                                         static_cast<float>(board::kRows - 1 - line), battle.gems);
            }
        if (startTurn)
            RecordingBattle::startPlayerTurn();
        battle.origin = now;
    }

    // Frames of 1/60 s until seconds have passed.
    void step(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i)
            frame();
    }
    // Frames until done() holds (at most limit seconds); the time it took.
    template <class F> double stepUntil(F done, double limit = 10) {
        const double begin = now;
        while (!done() && now - begin < limit)
            frame();
        return now - battle.origin;
    }
    void frame() {
        clock.advance(kFrame);
        now += kFrame;
        director->mainLoop();
    }
    double since() const {
        return now - battle.origin;
    }

    // The view point of a finger on a cell's gem, and of a finger that holds
    // the dragged display (20 units above it) over a cell's centre.
    CCPoint fingerOnGem(int x, int y) const {
        const CCPoint centre = board::cellToPosition(x, y);
        return CCPoint((centre.x + 3) / 2, viewHeight - (centre.y - 2) / 2);
    }
    // The finger that holds the dragged gem's display at that design point:
    // the point a scripted move's finger takes too.
    CCPoint fingerHoldingOver(float designX, float designY) const {
        return DragonFingerItem::touchForPosition(CCPoint(designX, designY));
    }
    CCPoint fingerHoldingOverCell(int x, int y) const {
        const CCPoint centre = board::cellToPosition(x, y);
        return fingerHoldingOver(centre.x, centre.y);
    }
    void down(const CCPoint& at, intptr_t finger = 1) {
        slots().touchesBegan({{finger, at.x, at.y}});
    }
    void move(const CCPoint& at, intptr_t finger = 1) {
        slots().touchesMoved({{finger, at.x, at.y}});
    }
    void up(const CCPoint& at, intptr_t finger = 1) {
        slots().touchesEnded({{finger, at.x, at.y}});
    }
    // A drag from a gem through cells (each reached with the display over its centre).
    void drag(int fromX, int fromY, const std::vector<board::Cell>& path, bool lift = true) {
        down(fingerOnGem(fromX, fromY));
        step(kFrame);
        CCPoint last = fingerOnGem(fromX, fromY);
        for (const board::Cell& c : path) {
            last = fingerHoldingOverCell(c.x, c.y);
            move(last);
            step(0.15); // the swap's arc ends
        }
        if (lift)
            up(last);
    }
    static CCTouchSlots& slots() {
        return CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    }

    DItemLogicManager* manager() {
        return DItemLogicManager::sharedManager();
    }
    DragonItem* gem(int x, int y) {
        return manager()->gemAt(x, y);
    }
    // Gems whose touch flag is on / all gems on the board.
    int gemsTakingTouches() {
        int on = 0;
        for (int x = 0; x < board::kColumns; ++x)
            for (int y = 0; y < board::kRows; ++y)
                on += gem(x, y) && gem(x, y)->touchFlag();
        return on;
    }
    // The board as a picture, top row first ('.' for no gem).
    std::vector<std::string> picture() {
        std::vector<std::string> rows;
        for (int y = board::kRows - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < board::kColumns; ++x)
                row += gem(x, y) ? static_cast<char>('0' + gem(x, y)->type()) : '.';
            rows.push_back(row);
        }
        return rows;
    }

    // The view's height in points (the game's 480; golden frames take the board only).
    int viewHeight = 480;
    CCScene* scene = nullptr;
    CCNode* root = nullptr;
    double now = 0;
    RecordingBattle battle;
};

} // namespace boardtest
