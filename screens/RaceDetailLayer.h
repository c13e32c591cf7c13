#pragma once
// The element confirmation, pushed over the element choice: the element's
// picture with OK and Cancel. Cancel pops back to the choice (nothing sent).
// OK sends user/setClass under the waiting indicator; an accepted element
// (status 0, or -2 "already chosen", whose reply also carries the cards)
// stores the player record, the gift count when given and the cards (the
// team comes with them), then asks for the task list and enters the game.
//
// Refusals and failures leave the confirmation with its buttons: a failed
// transfer or retCode (the standard alert), -1 "种族非法", any other status
// (its text; nothing stored), a reply without a status (nothing stored), and
// a failed task list (the mission manager's alert; OK then sends again and
// goes on from the "already chosen" answer). A reply without "userCards"
// keeps the cards and the team the game has.
//
// Ownership: the layer holds one reference of its own while user/setClass
// runs; while the task list runs it is the mission manager's delegate (OK
// disabled), and leaving the screen withdraws it. Main thread only.
#include "engine/layers/CCLayer.h"
#include "missions/MissionManager.h"
#include "net/http/CurlSharedDelegate.h"

class CCMenuItem;
class CCScene;

class RaceDetailLayer : public CCLayer, public CurlHttpDelegate, public MissionManagerDelegate {
public:
    enum { kTagOk = 10, kTagCancel = 11, kTagMenu = 12, kTagPicture = 13 };

    // A new scene holding a new confirmation of the class (1 to 3).
    static CCScene* scene(int elementClass);
    // Autoreleased; null when the layer cannot be made.
    static RaceDetailLayer* create(int elementClass);
    bool initWithClass(int elementClass);
    void onExit() override;

    // OK (tag 10) confirms; anything else goes back to the choice.
    void onButton(CCObject* sender);
    // Sends the class under the waiting indicator.
    void confirm();
    // user/setClass {"class": elementClass}, reply to delegate (tag 0).
    static void sendSetClass(int elementClass, CurlHttpDelegate* delegate);

    // CurlHttpDelegate: the user/setClass reply.
    void onReply(int tag, JSONNode& root) override;
    // MissionManagerDelegate: the task list has come; into the game.
    void onTaskListLoaded() override;

    int getElementClass() const { return m_class; }
    CCMenuItem* getOkItem() const { return m_pOk; }
    CCMenuItem* getCancelItem() const { return m_pCancel; }
    bool isWaiting() const { return m_bWaiting; }

private:
    RaceDetailLayer() = default;
    // Stores what the accepted reply brings and asks for the task list.
    void acceptReply(const JSONNode& retData);

    int m_class = 1;
    CCMenuItem* m_pOk = nullptr;     // a child of the menu
    CCMenuItem* m_pCancel = nullptr; // a child of the menu
    bool m_bWaiting = false;         // user/setClass runs; the layer holds itself
    bool m_bAwaitingTaskList = false;
};
