#pragma once
// Cardqueueview: the team editor of the cards tab, "战队管理". Five slots,
// slot 0 the leader, each with its card, level mark and COST; below them the
// team's totals against the player's COST limit and the leader's skill. A tap
// on a slot opens the warehouse as the chooser of that slot (mode 1), which
// edits Cardmanager's team in place; the editor reads the team again when it
// is on top. The reset button empties every slot but the leader's. Leaving
// after a change sends user/setTeam: by the back button (the page waits for
// the reply, then goes), or by leaving the scene any other way (a tab switch:
// sent without the waiting indicator, the page keeping itself for the reply).
//
// COST: while the team is over the limit the total blinks, every tab is
// locked and the back button only repeats the warning. The lock goes as soon
// as the team fits again (a pick, a reset, a refusal's restored team) and
// whenever the page leaves the scene.
//
// A refusal (or a failed transfer) shows an "OK" box titled "Fail" with its
// text, and the local team becomes the one the server holds again: the team
// as the page found it, or as the server last accepted it.
//
// Bad input: team entries that name no card of the player's, or a card a
// second time, show as empty slots and are sent as "-1"; a shorter team is
// padded to five. An empty leader slot shows "无" for the leader's skill.
//
// The tutorial's main step 2: no back or reset button, two guide boxes, and
// only slot 3 answers, the guide arrow on it (again after every card detail
// closes). Back from the chooser a third box confirms the team; its OK sends
// it, leaves only the missions tab open with the arrow on it and advances
// the step.
//
// Ownership: the page retains its slot pictures and its copies of the team;
// while a request sent on its way out is pending it holds itself. It is the
// delegate of its request (taken back when the page goes first). Main thread
// only.
#include "common/pages/NavigatorView.h"
#include "engine/support/CCMutableArray.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"

class CCLabelTTF;
class CCSprite;
class CCString;
class Cardsprite;
class CurlHttp;
class NavigatorItem;

class Cardqueueview : public NavigatorView, public CurlHttpDelegate {
public:
    static constexpr int kSlots = 5;
    // Tags of the attribute lines: the COST total, then recover, fire, water,
    // thunder, light, dark, hp, and the leader's skill name and description.
    static constexpr int kCostTotalTag = 1234;
    static constexpr int kLeaderSkillNameTag = 1242;
    static constexpr int kLeaderSkillTextTag = 1243;
    // Slot i's lines: level mark, COST value and "COST:" label.
    static int levelMarkTag(int slot) { return slot * 213 + 1244; }
    static int costValueTag(int slot) { return slot * 213 + 1245; }
    static int costLabelTag(int slot) { return slot * 213 + 1246; }
    // The slot centres, design units in the slot layer.
    static float slotX(int slot) { return slot == 0 ? 77.f : 108.f * slot + 102.f; }

    ~Cardqueueview() override;

    // A new autoreleased page on group (the caller pushes it).
    static Cardqueueview* create(NavigatorViewGroup* group);

    // user/setTeam with the five members in slot order ({"members": [five
    // texts]}, "-1" for an empty slot); the registry owns the request.
    static JSONNode setTeamParams(CCMutableArray<CCString*>* members);
    static CurlHttp* sendSetTeam(CCMutableArray<CCString*>* members, CurlHttpDelegate* delegate);

    void buildContent() override;
    void viewWillExit() override;
    void goBack() override;
    void viewWillDisappear() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void onReply(int tag, JSONNode& root) override;

    virtual CCMutableArray<Cardsprite*>* getSlotSprites() { return m_slotSprites; }
    virtual void setSlotSprites(CCMutableArray<Cardsprite*>* sprites);

    // ---- the player's taps ----
    void onSlotTapped(CCObject* picture);
    void onResetTapped(void* unused);
    void onResetConfirmed();
    void showSlotHint();
    void onTutorialTeamDone();
    void onTutorialDetailClosed(CCObject* unused);

    // ---- for tests ----
    bool isCostOk() const { return m_costOk; }
    bool isTeamChanged() const { return m_teamChanged; }
    bool isWaitingForReply() const { return m_request != nullptr; }
    Cardsprite* getTutorialTarget() const { return m_tutorialTarget; }
    NavigatorItem* getResetItem() const { return m_resetItem; }
    CCSprite* getSlotLayer() const { return m_slotLayer; }
    CCSprite* getAttributePanel() const { return m_attributePanel; }
    // The text of an attribute line or slot line by its tag ("" when none).
    std::string lineText(int tag) const;
    // Whether that line blinks red.
    bool isBlinking(int tag) const;

private:
    Cardqueueview();

    // Pads the team to five and empties the entries that name no card of the
    // player's or a card a second time.
    static void cleanTeam(CCMutableArray<CCString*>* team);
    static CCMutableArray<CCString*>* copyOf(CCMutableArray<CCString*>* team);
    void buildSlots(CCMutableArray<CCString*>* team);
    void buildAttributePanel();
    void rebuildPanels();
    void addLeaderLines();
    CCNode* lineNode(int tag) const;
    void applyCostLock();
    void releaseCostLock();
    void showCostWarning();
    // Sends the team; with the waiting indicator when the page waits for the reply.
    void sendTeam(bool waitOnPage);
    void restoreServerTeam();
    bool isTopPage() const;

    NavigatorItem* m_slotPanel = nullptr;
    CCMutableArray<Cardsprite*>* m_slotSprites = nullptr;
    CCSprite* m_slotLayer = nullptr;
    CCSprite* m_attributePanel = nullptr;
    NavigatorItem* m_resetItem = nullptr;
    Cardsprite* m_tutorialTarget = nullptr;
    bool m_costOk = true;
    bool m_teamChanged = false;
    bool m_retainedForReply = false;
    // The page itself took every tab away for the team's COST.
    bool m_holdsCostLock = false;
    bool m_observingDetail = false;
    // viewDidAppear calls since the page last left the scene.
    int m_appearCount = 0;
    // The team as the server holds it, as it was sent, and as it was when a
    // slot was tapped (retained copies).
    CCMutableArray<CCString*>* m_serverTeam = nullptr;
    CCMutableArray<CCString*>* m_sentTeam = nullptr;
    CCMutableArray<CCString*>* m_teamAtTap = nullptr;
    // The request still pending (the registry owns it), and whether the page
    // waits on screen for it (sent by the back button).
    CurlHttp* m_request = nullptr;
    bool m_waitingOnPage = false;
};
