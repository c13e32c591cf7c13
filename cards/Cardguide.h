#pragma once
// Cardguide: the card catalogue page ("幻兽图鉴"). Every card kind of the
// catalogue in the order of its card_id read as a number, five to a row: a
// kind never met as the empty frame with its number, a kind met but not owned
// dimmed without its glow, an owned kind in full. A tap on a met or owned
// kind opens its detail view; one at a time.
//
// The first 30 cells are built at once and the rest one a tick, so the page
// opens at once even for thousands of kinds; leaving the page stops the
// loading for good. A card_id that is no number sorts as 0. Cells far outside
// the page's visible band are hidden while there, so they cost no drawing.
//
// Ownership: the cells are children of the grid row; the detail views it
// opens hold a pointer to the page as their delegate, and the page never
// outlives its stack. Main thread only.
#include <string>
#include <vector>

#include "common/cards/CarddetialinfoDelegate.h"
#include "common/pages/NavigatorView.h"

class CCNode;

class Cardguide : public NavigatorView, public CarddetialinfoDelegate {
public:
    static constexpr int kColumns = 5;
    static constexpr int kCellsAtOnce = 30;
    // The tag of the loading action.
    static constexpr int kLoadingActionTag = 0x63677564;

    // A new autoreleased page on the group; null when init fails.
    static Cardguide* create(NavigatorViewGroup* group);
    ~Cardguide() override;

    void buildContent() override;
    // The catalogue's tip in the header; the list keeps its place.
    void viewWillAppear() override;
    // Stops the loading (it does not resume).
    void viewWillDisappear() override;
    void onCardDetailClosed() override;
    // Only the cells near the visible band are drawn: thousands of kinds
    // scroll as lightly as a few rows.
    void innerPanelDidScroll(float ratio) override;
    void viewDidAppear() override;

    void buildGrid();
    // Builds the next cell; past the last one the loading ends.
    void addNextCell();
    void onCardTapped(CCObject* picture);

    // The cells' centre in the grid row (design units).
    static CCPoint cellCentre(int index, float gridHeight);
    // The grid's height for that many kinds: one row more than the full rows.
    static float gridHeightFor(size_t count);

    const std::vector<std::string>& getIds() const { return m_ids; }
    NavigatorItem* getGridRow() const { return m_grid; }
    size_t getNextIndex() const { return m_nextIndex; }
    bool isTapAllowed() const { return m_tapAllowed; }

private:
    Cardguide() = default;
    void onLoadingTick();
    // Shows the cells within reach of the visible band, hides the rest.
    void updateVisibleCells();
    void updateCellVisibility(CCNode* cell, float gridBottom);

    std::vector<std::string> m_ids;
    NavigatorItem* m_grid = nullptr; // a row of the page
    float m_gridHeight = 0.f;
    size_t m_nextIndex = 0;
    bool m_tapAllowed = true;
};

// a before b when a read as a number is smaller.
bool compareCardIdNumeric(const std::string& a, const std::string& b);
