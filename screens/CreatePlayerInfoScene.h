#pragma once
// Player creation: a new player's first screen. The player types a nickname
// and the server stores it (user/setNick); an accepted nickname stores the
// player record and replaces the scene with the element choice, with no way
// back. A refusal shows its text under "注册失败" and gives OK back.
//
// States: typing -> waiting (OK disabled, the waiting indicator up) -> the
// element choice (status 0), or typing again (a refusal, a failed transfer, a
// reply without a status: nothing stored). The keyboard's Done key sends as OK
// does; a second send while one runs is ignored. The field takes at most
// kMaxNicknameChars characters, however they arrive; what else a name must
// be is the server's answer.
//
// Ownership: the layer holds one reference of its own while its request runs,
// so the reply never reaches a freed screen. Main thread only.
#include <string>

#include "engine/layers/CCLayer.h"
#include "net/http/CurlSharedDelegate.h"

class CCMenuItem;
class CCScene;
class CCSprite;
class HLTextField;

class CreatePlayerInfoScene : public CCLayer, public CurlHttpDelegate {
public:
    enum { kTagPanel = 1, kTagField = 2, kTagMenu = 3, kTagHint = 4 };

    // A new scene holding a new screen.
    static CCScene* scene();
    // Autoreleased; null when the layer cannot be made.
    static CreatePlayerInfoScene* create();
    ~CreatePlayerInfoScene() override;

    bool init() override;
    // The back key does nothing here: there is nowhere to go back to.
    void keyBackClicked() override {}
    void onEnter() override;
    void onExit() override;

    // CurlHttpDelegate: the user/setNick reply.
    void onReply(int tag, JSONNode& root) override;

    virtual CCMenuItem* getOkButton() const { return m_pOkButton; }
    // Retains the button.
    virtual void setOkButton(CCMenuItem* button);

    // OK's action, and the field's return key's.
    void onOk(CCObject* sender);
    void onNicknameReturn(CCObject* field);

    // The field's text as typed; "" without a field.
    std::string getNickname() const;
    HLTextField* getNicknameField() const { return m_pField; }
    bool isWaiting() const { return m_bWaiting; }

private:
    CreatePlayerInfoScene() = default;
    void finishWaiting();

    HLTextField* m_pField = nullptr;   // a child of the panel
    CCMenuItem* m_pOkButton = nullptr; // retained
    bool m_bWaiting = false;           // a request runs; the layer holds itself
};

// The longest nickname the nickname fields take, in characters: the length
// their own texts promise and the server accepts.
constexpr int kMaxNicknameChars = 12;

// The longest nickname sent, in bytes: longer text is cut at a character
// boundary before it goes (the server refuses anything past twelve
// characters anyway; this only keeps the request small).
constexpr size_t kMaxNicknameBytes = 64;

// Sends user/setNick with "nick" (bounded as above) and "giftUid", each left
// out when empty; the reply goes to delegate (tag 0).
void sendSetNick(const std::string& nickname, const std::string& referrerId, CurlHttpDelegate* delegate);
