#pragma once
// The start screen. It brings the downloadable resources up to date with a
// progress bar, then shows the version, a tap-to-start button and (for a
// player who logged in before) the invitation banner. The tap sends the login;
// the reply becomes the state of the logged-in game (player record,
// configuration, cards, gacha and share configuration) and the next scene:
// player creation, element choice, the daily reward, or, once the task list
// has come, the game itself.
//
// States: updating (bar, no buttons) -> ready (buttons) -> logging in (waiting
// indicator, buttons disabled) -> ready again (failure) or one of the routes.
//
// Ownership: the layer holds one reference of its own while the update runs
// (from onEnter to showTapToStart) and one while the login runs (from the tap
// to the end of its reply), so a reply never reaches a freed screen. Leaving the
// screen for good gives both back, forgets the update and the login, and stops
// being the mission manager's delegate. Main thread only.
#include "common/PaidAct.h"
#include "engine/layers/CCLayer.h"
#include "game/missions/MissionManager.h"
#include "net/resources/ResourceUpdate.h"

class CCMenuItem;
class CCProgressTimer;
class CCScene;
class CCSprite;
class CurlHttp;

class UpdateSourceLayer : public CCLayer, public ResourceUpdateDelegate, public MissionManagerDelegate {
public:
    // Child tags.
    enum { kTagStartItem = 11, kTagProgressTimer = 13, kTagProgressBar = 14, kTagMenu = 16 };
    // The login request's tag (resource downloads report with tag 0).
    static constexpr int kTagLogin = 1;

    // A scene holding a new start screen; clearUid non-zero forgets the saved
    // player id first. A failed set-up leaves the scene empty.
    static CCScene* scene(int clearUid);
    static UpdateSourceLayer* create(int clearUid);

    ~UpdateSourceLayer() override;
    bool init(int clearUid);

    void onEnter() override;
    void onExit() override;

    // ResourceUpdateDelegate / CurlHttpDelegate.
    void onResourceIndexChecked(int total) override;
    void onFileDownloaded(int tag, const std::string& path) override;
    void onReply(int tag, JSONNode& root) override;
    // MissionManagerDelegate: the task list of the login has come.
    void onTaskListLoaded() override;

    CCSprite* getBackground() const { return m_pBackground; }
    void setBackground(CCSprite* background);
    CCMenuItem* getStartItem() const { return m_pStartItem; }
    void setStartItem(CCMenuItem* item);
    CCMenuItem* getBannerItem() const { return m_pBannerItem; }
    void setBannerItem(CCMenuItem* item);

    // Button handlers.
    void onTapToStart(CCObject* sender);
    void onBanner(CCObject* sender);

private:
    UpdateSourceLayer() = default;
    void showTapToStart();
    CCProgressTimer* progressTimer();
    void moveBar();
    void onBarMoved();
    void startLogin();
    void onLoginReply(JSONNode& root);
    void onDownloadFailed(int code);
    void setButtonsEnabled(bool banner, bool start);
    void releaseUpdateHold();
    void releaseLoginHold();

    bool m_bStarted = false;
    bool m_bUpdateHeld = false; // the reference of the running update
    bool m_bLoginHeld = false;  // the reference of the running login
    bool m_bDownloadAlertShown = false;
    bool m_bBarMoving = false;           // a move of the bar runs (one at a time)
    bool m_bAwaitingTaskList = false;    // the mission manager answers to this screen
    CurlHttp* m_pLoginRequest = nullptr; // while the login runs (owns itself)
    PaidAct m_login;                     // the login sent last
    CCSprite* m_pBackground = nullptr;   // retained
    CCMenuItem* m_pStartItem = nullptr;  // retained
    CCMenuItem* m_pBannerItem = nullptr; // retained
};

// The login as the player takes it: a paid act (common/PaidAct.h), as the
// day's first login pays the login reward. A login whose reply was lost (or
// could not be read) is tried again under its id until one is read, so a
// reward the server paid with a lost reply comes again and its screen shows.
// A login the game ended with still open is not taken up at the next start:
// that start's login is an act of its own (the next day's pays that day), and
// once it is read, every act left open is given up, the world read showing
// what the server did of it.
PaidAct loginAct(const JSONNode& params);
// Sends the login ("user/login", tag kTagLogin, with the login's id) to the
// delegate; a saved "errorStrings" that is valid JSON other than "{}" goes
// along as "lastError". Returns the request (it owns itself; valid while the
// registry lists it) and the act sent in `sent`.
CurlHttp* sendLogin(CurlHttpDelegate* delegate, PaidAct* sent = nullptr);
