#pragma once
// Cardupgrade: the combine page of the cards tab, "合成幻兽". Up to ten
// material cards are fed into one master card, which gains experience and may
// level up; the materials are used up and the combine costs coins.
//
// The page never picks cards itself: it works on the combine selection, 11
// card_index texts ("-1" empty) that the card menu makes and the warehouse
// fills: entry 0 the master (master-pick mode), entries 1 to 10 the material
// slots (material mode, one slot or the batch panel). Each time the page is on
// top again it rebuilds everything from the selection; while covered it holds
// no element.
//
// What is sent is the master and the materials that may be spent: a material
// that is the master, stands in the team or is no longer owned is left out.
// The start button is enabled only with at least one such material and coins
// for the cost. bags/cardNormalCombine goes with the waiting indicator up,
// one request at a time; a reply whose bag is missing or lacks the master
// changes nothing and says so; a refusal (any status but 0) keeps the
// selection and says so, why where the page knows the status.
// A success replaces the card store, lowers the coins, resets the materials,
// tells the game ("kkNotificaitonNameUserDataChanged") and plays the combine
// animation, whose close rebuilds the page around the new master.
//
// The combine is a paid act (common/PaidAct.h): a reply lost after the server
// may have combined (a transport failure, a bag without the master) reads the
// player's figures again (so does a refused retry), after which the page is
// rebuilt around the master as the server holds it, the materials it spent
// let go, and offers "重新连接", the same combine under the same id, which the
// server answers as it did (the animation plays) rather than combining again.
//
// The tutorial's combine lesson: the arrow leads to the first material slot,
// then to the start button, whose tap completes the lesson before the request.
//
// Ownership: the page retains the selection (shared with the warehouse pages)
// and the animation it plays (its delegate is cleared when the page goes
// first). It is the delegate of its request and cancels it when it goes.
// Main thread only.
#include <string>
#include <vector>

#include "cards/CardUpgradeFinished.h"
#include "common/CardAttributes.h"
#include "common/PaidAct.h"
#include "common/pages/NavigatorView.h"
#include "engine/support/CCMutableArray.h"
#include "net/http/CurlSharedDelegate.h"

class CardUpgradeAnimation;
class CCLabelTTF;
class CCMenuItemBT;
class CCProgressTimer;
class CurlHttp;
class NavigatorItem;

class Cardupgrade : public NavigatorView, public CurlHttpDelegate, public CardUpgradeFinished {
public:
    static constexpr int kSelectionSize = 11;
    static constexpr int kBatchSlot = -5;
    // The refusal's "status" the page names (too few coins); any other says
    // the cards cannot take part.
    static constexpr int kStatusCoins = 2;

    ~Cardupgrade() override;

    // The page for the selection on group (the caller pushes it);
    // autoreleased. A selection shorter than 11 entries is padded with "-1".
    static Cardupgrade* create(NavigatorViewGroup* group, CCMutableArray<CCString*>* selection);

    // The entries of list that differ from mark, in order (shared, not
    // copied); a new autoreleased array, empty for a null list.
    static CCMutableArray<CCString*>* withoutEmptySlots(CCMutableArray<CCString*>* list, const char* mark);
    // The experience the materials of a filtered selection (master first)
    // give: forCombineExp x LEVEL each, x 1.5 truncated for a material of the
    // master's element. 0 without a material.
    // Sums and products held at the ends of the 64-bit range.
    static long long getCombineExp(CCMutableArray<CCString*>* filtered);
    // The coins: the master's LEVEL x materials x 100; 0 without a material.
    static long long getCombineCost(CCMutableArray<CCString*>* filtered);
    // The master and the materials that may be spent: owned, not the master,
    // outside the team, each once. Empty when the master is not owned.
    static CCMutableArray<CCString*>* spendableCards(CCMutableArray<CCString*>* selection);
    // Where an EXP bar of a card stands for this experience, 0 to 100; a
    // card at its top level (next not above start) shows a full bar.
    static float expPercent(double exp, double start, double next);
    // {"master": n, "slaver": [n, ...]} of a filtered selection.
    static JSONNode combineParams(CCMutableArray<CCString*>* filtered);

    virtual CCMutableArray<CCString*>* getSelection() { return m_selection; }
    virtual void setSelection(CCMutableArray<CCString*>* selection);

    void buildContent() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void viewWillExit() override;
    void onReply(int tag, JSONNode& root) override;
    // The animation was closed: the page shows the combined master.
    void onUpgradeFinished() override;

    void onBatchSelect(CCObject* sender);
    void onMaterialSlotTapped(CCObject* slot);
    void onMasterTapped(CCObject* picture);
    void onDetailClosed(CCObject* sender);
    void onStartCombine(CCObject* sender);
    // The lost reply's "重新连接": the same combine again.
    void onCombineRetry(CCObject* sender);
    // The figures read again after a lost combine: the master as the server
    // holds it, the materials it spent let go.
    void onFiguresAfterCombine();

    // ---- for tests ----
    long long getExpPreview() const { return m_expPreview; }
    long long getCombineCostShown() const { return m_combineCost; }
    CCMenuItemBT* getStartButton() const { return m_startButton; }
    CCMenuItemBT* getBatchButton() const { return m_batchButton; }
    CCNode* getArrowTarget() const { return m_arrowTarget; }
    CCLabelTTF* getCostLabel() const { return m_costLabel; }
    // Slot 1 to 10 (its selection entry); null outside or while covered.
    CCNode* getSlot(int entry) const;
    CCProgressTimer* getNowBar() const { return m_nowBar; }
    CCProgressTimer* getPreviewBar() const { return m_previewBar; }
    NavigatorItem* getContentItem() const { return m_contentItem; }
    bool isRequestRunning() const { return m_pending != nullptr; }
    const std::vector<std::string>& getMaterialCardIds() const { return m_materialCardIds; }

private:
    Cardupgrade() = default;
    void buildMasterPanel();
    void buildMaterialPanel();
    void clearContent();
    void showRefusal(long long status);
    // A reply lost after the server may have combined.
    void lostCombine(const JSONNode& root);
    // payHere: the coins go down by the reply's pay (not for a retry's reply,
    // whose cost the figures read again bring).
    void applyCombine(JSONNode& data, CardAttributes* newMaster, bool payHere = true);

    CCMutableArray<CCString*>* m_selection = nullptr;
    NavigatorItem* m_contentItem = nullptr;
    long long m_combineCost = 0;
    long long m_expPreview = 0;
    bool m_arrowPlaced = false;
    CCNode* m_arrowTarget = nullptr;
    std::vector<std::string> m_materialCardIds;
    bool m_observing = false;
    CCMenuItemBT* m_startButton = nullptr;
    CCMenuItemBT* m_batchButton = nullptr;
    CCLabelTTF* m_costLabel = nullptr;
    CCProgressTimer* m_nowBar = nullptr;
    CCProgressTimer* m_previewBar = nullptr;
    CCNode* m_slots[10] = {};
    CurlHttp* m_pending = nullptr;
    PaidAct m_combine; // the combine on its way, or last lost
    CardUpgradeAnimation* m_animation = nullptr;
};
