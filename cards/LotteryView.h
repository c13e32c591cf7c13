#pragma once
// The summon page, root of the summons tab (tab 4): one row per kind of draw
// with the draw's title, texts and price from the summon configuration
// (LotteryManager) and a big summon button. A tap checks the player's gems or
// friend points, sends gacha/get and, on success, stores the new player data,
// cards and configuration, raises the new-card badge and leaves the menus for
// the summon animation (LotteryAnimationBase), which comes back to the menus
// on this tab.
//
// A draw is a paid act (common/PaidAct.h). A refusal (any status but 0)
// applies the player data and cards it carries and says nothing; the rows
// stay. A reply lost after the server may have charged (a transport failure,
// a reply without its cards) reads the player's figures again and offers
// "重新连接": the same draw under the same id, which the server answers with
// the card it gave, shown as any draw is. Its "Cancel" shows what the figures
// read tell: the cards they brought that the collection lacked, revealed as
// the draw's, and the rows made again from the configuration the read
// brought, when it brought one. A draw taken again while its reply is lost
// and not given up is that retry, whatever the record shows; one the game
// ended with is given up at the next start, whose login shows what the
// server did, and the button then takes a new draw.
//
// During the tutorial's summon step (7.0) the page shows only the tutorial's
// row and the tutorial's alert pages; a full card warehouse sends the player
// to the warehouse-full page (Cardfull) every time the page appears.
//
// Ownership: the page holds its rows; a row is the delegate of its own draw
// request and cancels it when it goes first. Main thread only.
#include <functional>

#include "common/PaidAct.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorView.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"
#include "game/social/OwnedRequest.h"

class CurlHttp;
class LotteryView;

// The kind of a summon row.
enum LotteryItemKind {
    kLotteryItemGems = 1,       // draw type 0
    kLotteryItemFree = 2,       // the free draw (2, then 3), else friend points (1)
    kLotteryItemElevenGems = 3, // draw type 4
    kLotteryItemTutorial = 4,   // draw type 6
};

class LotteryItemView : public NavigatorItem, public CurlHttpDelegate {
public:
    ~LotteryItemView() override;

    // A new autoreleased row of the kind on page; null when it cannot be made.
    static LotteryItemView* create(int kind, NavigatorView* page);
    // The draw type a row of this kind stands for, fixed at creation (-1: none).
    static int drawTypeForKind(int kind);
    // The animation kind of a draw type's reply (see LotteryAnimationBase).
    static int animationKindForDrawType(int drawType);

    // The draw of that type as the player takes it.
    static PaidAct drawAct(int drawType);
    // Sends gacha/get of the draw (tag = its draw type) with the delegate;
    // returns the request (owned by the session registry).
    static CurlHttp* sendGachaGet(const PaidAct& draw, int drawType, CurlHttpDelegate* delegate);

    // Called with the row after a draw of this row (the page replaces it).
    void setRebuildHandler(CCObject* target, SEL_CallFuncO selector);
    // Removes and builds the children again from the configuration.
    void layout();

    void onSummonTapped(CCObject* sender);
    // The lost reply's "重新连接": the same draw again; its "Cancel": what
    // the figures read show, once they came.
    void onRetry(CCObject* sender);
    void onLostCancel(CCObject* sender);
    void onReply(int tag, JSONNode& root) override;

    int getKind() const { return m_kind; }
    int getDrawType() const { return m_drawType; }
    bool isRequestPending() const { return m_pending.isRunning(); }

private:
    LotteryItemView() = default;
    bool init(int kind, NavigatorView* page);
    void addText(const std::string& text, const CCSize& box, int alignment, const CCPoint& anchor,
                 const CCPoint& position, const ccColor3B& colour);
    // The reply's player data, cards and (with it) configuration, each when
    // it holds them.
    static void applyPlayerData(const JSONNode& data, bool withConfiguration);
    // Leaves the menus for the summon animation of the draw type's kind,
    // revealing the cards (the page may replace this row first).
    void reveal(int drawType, const JSONNode& shown);
    void showWhatWasDrawn();
    // The row shows the configuration as it stands (its page may replace it).
    void rebuild();

    CCObject* m_rebuildTarget = nullptr;
    SEL_CallFuncO m_rebuildSelector = nullptr;
    int m_kind = 0;
    int m_drawType = -1;
    OwnedRequest m_pending; // the draw on its way (owned by the registry)
    PaidAct m_draw;         // the draw on its way, or last lost
    int m_sentType = -1;    // its draw type
};

class LotteryView : public NavigatorView {
public:
    // A new autoreleased page on group (also tab 4's root page factory).
    static LotteryView* create(NavigatorViewGroup* group);
    static NavigatorView* createRootView(NavigatorViewGroup* group);

    void buildContent() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

    // Rows of the tutorial step 7.0, else the three draws.
    void rebuildItems();
    // Takes the row off the page and appends a fresh one of its kind.
    void replaceItem(CCObject* row);

    void onTutorialAlert3Ok();
    void onTutorialAlert5Ok();

    // The tutorial's alert pages (type 3, 4 or 5) come from the tutorial's
    // screens: this factory makes one on the group, calling okTarget's
    // okSelector on its OK (no selector: no OK button). Unset (and after the
    // world reset): none is shown.
    using TutorialAlertFactory = std::function<NavigatorView*(NavigatorViewGroup* group, int type,
                                                              CCObject* okTarget, SEL_CallFunc okSelector)>;
    static void setTutorialAlertFactory(TutorialAlertFactory factory);

private:
    LotteryView() = default;
    void pushTutorialAlert(int type, SEL_CallFunc okSelector);
};
