#pragma once
// The game's common modal box: a dimmed full-screen view with the panel
// "bg_Main.png", an optional title, a message and one or two buttons, shown
// through the modal queue (HLModelViewDisplayManager) so boxes never stack.
//
//   CPAlert* alert = CPAlert::create(message, title, CPAlert::kTwoButtons);
//   alert->setTarget(page, menu_selector(Page::onConfirm), menu_selector(Page::onRefuse));
//   alert->show();
//
// The buttons by factory and kind:
//   create, kind 1               "OK" (green 210)     "Cancel" (red 210)
//   create, any other kind       "OK" (green 300)
//   createWithRefuse             "OK" (green 210)     "拒绝" (red 210)
//   createWithReconnect, kind 1  "重新连接" (green 210) "Cancel" (red 210)
//   createWithReconnect, other   "重新连接" (green 300)
// The first button runs the first selector, the second the second; each is
// called on the target with the alert. A button without a selector (or an
// alert without a target) only closes the box.
//
// Ownership: an alert holds itself. Factories return it with that one
// reference, never autoreleased; pressing a button closes the box, runs the
// call-back and drops it. The target is retained from setTarget until the
// alert ends, so a box that outlives its screen (it comes back on the next
// scene) never calls a destroyed target. Alerts still open when the world is
// reset are dropped by its purge. Main thread only.
#include <string>

#include "common/popups/HLModelViewController.h"
#include "net/json/JSONNode.h"

class CCLayer;
class CCLayerColor;
class CCSprite;

class CPAlert : public HLModelViewController {
public:
    enum Kind { kOneButton = 0, kTwoButtons = 1 };

    // An alert with its view, panel and layout, without texts or buttons.
    static CPAlert* create();
    // message and title: null or empty leaves that label out.
    static CPAlert* create(const char* message, const char* title, int kind);
    static CPAlert* createWithRefuse(const char* message, const char* title);
    static CPAlert* createWithReconnect(const char* message, const char* title, int kind);

    ~CPAlert() override;

    // Stores the call-backs (either may be null) and retains target; call it
    // before show.
    void setTarget(CCObject* target, SEL_MenuHandler firstSelector, SEL_MenuHandler secondSelector = nullptr);

    void layoutView() override;
    void createView() override;

    // The buttons' handlers.
    void onFirstButton(CCObject* sender);
    void onSecondButton(CCObject* sender);

    CCObject* getTarget() const { return m_pTarget; }
    CCLayer* getExtraLayer() const { return m_pExtraLayer; }
    // Null when "bg_Main.png" could not be loaded.
    CCSprite* getBackground() const { return m_pBackground; }
    CCLayerColor* getContentLayer() const { return m_pContentLayer; }

    // Drops every alert that still holds itself (the world reset's purge).
    static void purgeOpenAlerts();
    // Alerts made and not yet ended.
    static unsigned int openAlertCount();

private:
    struct ButtonLook {
        const char* image;
        const char* labelKey;
    };

    CPAlert();
    // A new alert holding itself, with its view and panel.
    static CPAlert* makeBare();
    static CPAlert* makeComplete(const char* message, const char* title, const ButtonLook* buttons,
                                 int count);
    void addBackground();
    void addTexts(const char* message, const char* title);
    void addButtons(const ButtonLook* buttons, int count);
    // One button; a plain label button when its image cannot be loaded.
    CCMenuItem* makeButton(const ButtonLook& shape, SEL_MenuHandler handler);
    void finish(SEL_MenuHandler selector, bool first);

    CCObject* m_pTarget = nullptr; // retained
    SEL_MenuHandler m_pFirstSelector = nullptr;
    SEL_MenuHandler m_pSecondSelector = nullptr;
    CCLayer* m_pExtraLayer = nullptr;        // a child of the view
    CCSprite* m_pBackground = nullptr;       // a child of the view
    CCLayerColor* m_pContentLayer = nullptr; // a child of the view
    bool m_bEnded = false;
};

// The short form of most reply handlers: one "OK" box of the localized
// message and (when given) title; when both target and selector are given the
// selector runs on the target when the box is closed.
void showAlert(const std::string& message, const std::string& title = std::string(),
               CCObject* target = nullptr, SEL_MenuHandler selector = nullptr);
void showAlert(const char* message, const char* title = nullptr, CCObject* target = nullptr,
               SEL_MenuHandler selector = nullptr);

// The failure half of most reply handlers: when the reply's "retCode" is not 0
// (the server's refusal, or a transport failure's negative code; a reply that
// is no object counts as -1), the code's text is shown in an "OK" box titled
// "网络错误" (the selector runs on the target when it is closed, as with
// showAlert) and true comes back. A successful reply shows nothing: false.
bool showReplyFailure(const JSONNode& root, CCObject* target = nullptr, SEL_MenuHandler selector = nullptr);
// The same box for a code already read from a reply.
void showReplyCodeFailure(int retCode, CCObject* target = nullptr, SEL_MenuHandler selector = nullptr);
