#pragma once
// Cardbrowse: the card warehouse page, the player's cards as a grid of
// thumbnails, five to a row, in one of six modes:
//   0 browse: a tap opens the card's detail view;
//   1 team pick: fills slot n of the team (cancel cell empties it), refused
//     with "选择失败！" when the team's COST would pass the limit;
//   2 combine master: entry 0 of the caller's 11-entry selection, then the
//     combine screen on top;
//   3 evolve pick: cards that can evolve open the evolution page, whose
//     success comes back here as the evolved card's detail;
//   4 materials: entries 1 to 10 of the caller's selection, one slot (then
//     back) or many at once with the batch panel;
//   6 sell: the chosen cards go with bags/cardSale after one confirmation, two
//     with a card of rarity 3 or more. A refusal (any status but 0) says
//     nothing and keeps the selection. The sale is a paid act
//     (common/PaidAct.h): a reply lost after the server may have sold (a
//     transport failure, a reply without the card list) reads the player's
//     figures again, after which the grid is built anew from the cards the
//     server holds (a sold card gone, and no longer chosen) with its panel
//     made from what stays chosen, and offers "重新连接", the same sale under
//     the same id, which the server answers as it did rather than selling
//     again. A refused retry shows the figures read again the same way.
// The team's cards come first (in-team mark), then every other card in the
// order of the sort key the sort button cycles (attrNo, ATK, HP, LEVEL,
// RESTORE, rarityNo; the choice lasts the whole run).
//
// Building: the grid is rebuilt each time the page comes on top and torn down
// each time it is covered or leaves. The first fifteen cells are built at
// once, the rest one a frame; a re-sort moves the cells and is taken only
// once every cell exists. The rarity glows come after loading (or 5 s).
//
// Selections: the caller owns the selection array; this page changes it in
// place (and the card team, in mode 1). A selected card the player no longer
// owns is dropped from it (logged) when the grid is built.
//
// Ownership: the page retains its selection and pending cards; the cell map
// holds the cells. It is the delegate of its sale request (cancelled when the
// page goes first) and of the boxes it shows. Main thread only.
#include <string>

#include "cards/Cardevolution.h"
#include "common/CardAttributes.h"
#include "common/PaidAct.h"
#include "common/cards/CarddetialinfoDelegate.h"
#include "common/pages/NavigatorView.h"
#include "common/popups/CCPopBox.h"
#include "engine/support/CCMutableDictionary.h"
#include "net/http/CurlSharedDelegate.h"
#include "game/social/OwnedRequest.h"

class CCLabelTTF;
class CCMenuItemBT;
class CCSprite;
class Cardsprite;
class CurlHttp;
class NavigatorItem;

class Cardbrowse : public NavigatorView,
                   public CurlHttpDelegate,
                   public CardevolutionDelegate,
                   public CarddetialinfoDelegate,
                   public CCPopBoxDelegate {
public:
    enum Mode {
        kBrowse = 0,
        kTeamPick = 1,
        kCombineMaster = 2,
        kEvolvePick = 3,
        kMaterials = 4,
        kSell = 6,
    };
    static constexpr int kCancelTag = 0;
    static constexpr int kTeamCardTag = 11;
    static constexpr int kCardTag = 100;
    static constexpr int kShadeTag = 9527;
    static constexpr int kSortButtonTag = 537;
    static constexpr int kCellsAtOnce = 15;

    ~Cardbrowse() override;

    // A new autoreleased page on group (the caller pushes it); the selection
    // is the caller's, changed in place.
    static Cardbrowse* create(int mode, NavigatorViewGroup* group, int slot);
    static Cardbrowse* createWithSelection(CCMutableArray<CCString*>* selection, NavigatorViewGroup* group,
                                           int mode, int slot);

    void buildContent() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    virtual int getMode() { return m_mode; }
    virtual void setMode(int mode) { m_mode = mode; }
    virtual int getSlot() { return m_slot; }
    virtual void setSlot(int slot) { m_slot = slot; }
    virtual CCMutableArray<CCString*>* getSelection() { return m_selection; }
    virtual void setSelection(CCMutableArray<CCString*>* selection);
    virtual CCMutableArray<CCString*>* getPendingCards() { return m_pendingCards; }
    virtual void setPendingCards(CCMutableArray<CCString*>* cards);
    void onReply(int tag, JSONNode& root) override;
    void onCardEvolved(int cardIndex) override;
    void onCardDetailClosed() override;
    void onPopBoxClosed(CCPopBox* box) override;
    void onPopBoxCancel(CCPopBox* box) override {}

    // ---- the grid ----
    void reloadCards(bool fromSortButton);
    void onSortButton(CCObject* sender);
    void onCardTouched(CCObject* picture);
    void addRarityGlows();
    void loadNextCell();

    // ---- the modes ----
    void onTeamCardConfirmed(void* unused);
    void onMasterConfirmed(void* unused);
    void onEvolveConfirmed(void* unused);
    void onMaterialConfirmed(void* unused);
    void onMaterialCardTouched(Cardsprite* picture);
    void onSaleCardTouched(Cardsprite* picture);
    void clearSelection(CCObject* sender);
    // Mode 4's "OK": back to the combine screen.
    void onPanelOk(CCObject* sender);

    // ---- the sale ----
    // sellingPrice x LEVEL summed over the cards the player owns, held at the
    // ends of the 64-bit range.
    static long long getSalePrice(CCMutableArray<CCString*>* cards);
    // The warehouse's count, "cards/room", each figure held to the four
    // digits its place shows.
    static std::string countText();
    // Empty cells after the cards: the room not taken, never past what a
    // collection holds (Cardmanager::kMostCards), whatever room a reply gives.
    static int emptyCells();
    void confirmSale(CCObject* sender);
    void confirmRareSale();
    void startSale();
    // {"card_idx": [n, ...]}: the indexes as numbers, in selection order.
    static JSONNode saleParams(CCMutableArray<CCString*>* cards);
    static CurlHttp* sendSaleRequest(const PaidAct& sale, CurlHttpDelegate* delegate);
    // The lost reply's "重新连接": the same sale again.
    void onSaleRetry(CCObject* sender);
    // The figures read again after a lost sale: the grid anew.
    void onFiguresAfterSale();

    // The player's card whose card_index reads as n; null when none.
    static CardAttributes* findCardByIndexNumber(int n);

    // The run's sort order: taps so far and the key they chose.
    static int getSortTaps();
    static const char* getCurrentSortKey();
    static void resetSortOrder();

    // ---- for tests ----
    CCSprite* getCell(const std::string& cardIndex);
    NavigatorItem* getGridItem() const { return m_grid; }
    CCNode* getTutorialTarget() const { return m_tutorialTarget; }
    CCLabelTTF* getCountLabel() const { return m_countLabel; }
    CCLabelTTF* getCoinLabel() const { return m_coinLabel; }
    CCLabelTTF* getExpLabel() const { return m_expLabel; }
    CCLabelTTF* getSelectedCountLabel() const { return m_selectedCountLabel; }
    CCLabelTTF* getSortKeyLabel() const { return m_sortKeyLabel; }
    CCMenuItemBT* getOkButton() const { return m_okButton; }
    CCMenuItemBT* getClearButton() const { return m_clearButton; }
    bool isLoading() const { return m_loading; }
    bool isSaleRunning() const { return m_saleRequest.isRunning(); }
    // Card cells in grid order (position from the top left), the cancel cell
    // as "-1", empty cells left out.
    std::vector<std::string> cellOrder();

private:
    Cardbrowse();
    static Cardbrowse* make(int mode, CCMutableArray<CCString*>* selection, NavigatorViewGroup* group,
                            int slot);

    int cellCountFor(int owned) const;
    void resizeGrid(int cells);
    void layoutCells(bool showCancel, CCMutableArray<CCString*>* firstCards,
                     CCMutableArray<CCString*>* sorted);
    CCPoint cellPosition(int i) const;
    CCSprite* makeCell(int i);
    Cardsprite* makeCardPicture(CCString* index, int tag);
    void completePicture(Cardsprite* picture, CCSprite* cell);
    void makeEmptyCell(int i);
    void decorateFirstCard(CCObject* picture);
    void decorateCell(CCObject* picture);
    void addLevelMark(CCSprite* cell, CardAttributes* card);
    void addSelectionMarks(Cardsprite* picture, CCSprite* cell, bool newBadge);
    void addShade(CCNode* cell, bool check);
    void removeShade(const std::string& cardIndex);
    bool isShaded(CCNode* cell);
    void tearDownGrid();
    void dropCardsNoLongerOwned();
    bool tutorialAllows(Cardsprite* picture);
    void showCardDetail(CCString* cardIndex);
    void showConfirmation(Cardsprite* picture, SEL_CallFunc0 onConfirm);
    void refreshPanel();
    void setPanelEnabled(bool enabled);
    void zeroPanelLabels();
    void updateCountLabel();
    void showBox(CCPopBox* box);
    void onGuideViewClosed(CCObject* sender);
    void onSortTapped(void*);
    void showMasterTutorialHint();
    void buildBatchPanel();
    void rebuildAfterSale();
    bool teamOverCostLimit();

    NavigatorItem* m_grid = nullptr;
    CCMenuItemBT* m_clearButton = nullptr;
    CCMenuItemBT* m_okButton = nullptr;
    CCLabelTTF* m_countLabel = nullptr;
    CCLabelTTF* m_expLabel = nullptr;
    CCLabelTTF* m_coinLabel = nullptr;
    CCLabelTTF* m_selectedCountLabel = nullptr;
    int m_mode = kBrowse;
    int m_slot = 0;
    CCLabelTTF* m_sortKeyLabel = nullptr;
    CCMutableArray<CCString*>* m_selection = nullptr;
    CCMutableDictionary<std::string, CCSprite*>* m_cellMap = nullptr;
    CCMutableArray<CCString*>* m_pendingCards = nullptr;
    int m_nextPending = 0;
    int m_nextCell = 0;
    int m_buildCount = 0;
    CCNode* m_tutorialTarget = nullptr;
    bool m_loading = false;
    bool m_observing = false;
    // The card a shown confirmation is about (retained).
    CCString* m_confirmIndex = nullptr;
    // The sale's open box (retained) and its request (owned by the registry).
    CCPopBox* m_openBox = nullptr;
    OwnedRequest m_saleRequest;
    PaidAct m_sale; // the sale on its way, or last lost
};
