#pragma once
// EditNickName: the nickname change ("更改昵称"), pushed from the profile. A
// form with the new name's field, a note that the player ID stays, and OK,
// which sends user/setNick with the name alone. An empty field opens the
// short-name box and sends nothing; otherwise the server decides: a refusal
// shows its reason in a box whose OK gives the form back (the current name as
// placeholder, the typed text kept); success stores the player record, shows
// the new name in the header at once, and the box's OK goes back to the
// profile. A failed transfer shows the network alert and keeps the form.
//
// Bad input: the field takes at most kMaxNicknameChars characters and the
// request carries at most kMaxNicknameBytes; the name is never a localization
// key or format.
//
// Ownership: the page holds one reference of its own while its request runs,
// so the reply never reaches a freed page. Main thread only.
#include <string>

#include "common/pages/NavigatorView.h"
#include "net/http/CurlSharedDelegate.h"

class CCSprite;
class HLTextField;

class EditNickName : public NavigatorView, public CurlHttpDelegate {
public:
    // A new autoreleased page on the group; null when init fails.
    static EditNickName* create(NavigatorViewGroup* group);
    ~EditNickName() override;

    void buildContent() override;
    // The page's tip in the header.
    void viewWillAppear() override;

    void onOk(CCObject* sender);
    // The user/setNick reply.
    void onReply(int tag, JSONNode& root) override;
    // The form shown again after a refusal.
    void restoreForm();

    HLTextField* getNameField() const { return m_field; }
    CCSprite* getForm() const { return m_form; }
    std::string getTypedName() const;
    bool isWaiting() const { return m_waiting; }

private:
    EditNickName() = default;
    void onSuccessClosed();

    HLTextField* m_field = nullptr; // a child of the form
    CCSprite* m_form = nullptr;     // a child of the page's row
    bool m_waiting = false;         // a request runs; the page holds itself
};
