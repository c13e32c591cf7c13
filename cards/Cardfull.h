#pragma once
// Cardfull: the page that stops the player when the card warehouse is full.
// Pages about to hand out a card push it instead of going on. It says how
// many cards are over the capacity and offers two ways out: "幻兽管理" (the
// card tab, to sell or combine cards) and "扩大仓库" (the gem offer that
// enlarges the warehouse, or a box when the warehouse is as large as it can
// be bought). No title bar and no scrolling.
//
// The panel is built on every appearance with the current numbers and taken
// away on every disappearance. Appearing with room in the warehouse again
// (cards sold, capacity bought) the page leaves at once, without sliding, so
// the page below goes on.
//
// Ownership: a page of its group's stack. Main thread only.
#include <string>

#include "common/pages/NavigatorView.h"

class Cardfull : public NavigatorView {
public:
    // A new autoreleased page on group; the caller pushes it.
    static Cardfull* create(NavigatorViewGroup* group);

    // Owned cards at or above the capacity.
    static bool isWarehouseFull();

    void buildContent() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

    void onManageCards(CCObject* sender);
    void onExpandWarehouse(CCObject* sender);

    // The text under the title: cards over the capacity.
    static std::string overCountText();

private:
    Cardfull() = default;
    void buildPanel();
};
