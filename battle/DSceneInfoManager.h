#pragma once
// DSceneInfoManager: the battle's screens between waves and at its end, one
// node of the battle layer: the wave change (scene zoom and banner), the clear
// ("CLEAR!" letters, fireworks, a random tip, then back to the menus), the
// game over (broken glass, title, HP bar shake) with its offer to revive the
// team for 6 gems through user/useGems, and the exit confirmation when the
// player declines.
//
// Revive: the gems are taken from the cached player record when the request
// goes out (the header shows the price paid at once) and given back when the
// request fails in any way, so the next offer shows what the server still
// holds. The revive is a paid act (common/PaidAct.h): a refusal (any status
// but 0: "Gems 使用失败") brings the offer back, the figures read again when
// it was a retry; a reply lost after the server may have charged (a transport
// failure, a reply without "userData") reads the player's figures again and
// offers "重新连接", the same revive under the same id, which the server
// answers with the revive it gave rather than a second charge; its Cancel
// brings the offer back once the figures came, with the gems the server
// holds (taken again, it is that revive's retry). One request at a time; a
// second OK while one runs sends nothing.
//
// Clear: the tip comes from "TipText.json" (its name localized first); a
// missing, broken or empty file leaves the battle at once, since the tip's OK
// is the only way on.
//
// Every call-back first checks that its battle is still the current one, so
// a box answered after the battle was left does nothing. Ownership: a child
// of the battle layer (Dragon), destroyed with it; a request still running is
// cancelled then. Main thread only.
#include <cstddef>
#include <string>

#include "common/PaidAct.h"
#include "engine/nodes/CCNode.h"
#include "net/http/CurlSharedDelegate.h"

class CurlHttp;
class Dragon;
class MissionInfo;

class DSceneInfoManager : public CCNode, public CurlHttpDelegate {
public:
    // The revive's price in gems.
    static constexpr int kReviveGems = 6;
    // Effect-layer tag of the game-over screen.
    static constexpr int kTagGameOver = 99;
    // Effect-layer tag of the row of clear letters; a letter's sparkle tag.
    static constexpr int kTagClearRow = 98;
    static constexpr int kTagSpark = 1;
    static constexpr const char* kTipFile = "TipText.json";
    // Tips read of the file, one drawn among them: a real file holds a few dozen.
    static constexpr size_t kMostTips = 1000;

    static DSceneInfoManager* create();
    ~DSceneInfoManager() override;

    // The wait before the banner of round index: 0.8 s for the first round,
    // 2.8 s for later ones.
    static float bannerWait(int index);
    // Shows the current round's banner after its wait (with the scene zoom for
    // later rounds); returns the wait.
    float showWaveBanner();
    // The banner's wait plus its own time.
    float waveStartWait();

    void showClear();
    // One letter of "CLEAR!" with its sparkle child; null when its frame is missing.
    CCNode* createClearLetter(char letter);
    void startFireworks();
    void showTip();

    void showGameOver();
    void hideGameOver();
    // The tutorial's free revive, else the gem offer.
    void offerRevive();
    void askRevive();
    void onReviveAccepted();
    void onReviveDeclined();
    // Takes count gems from the cached record and sends user/useGems.
    void sendUseGems(int count, MissionInfo* mission, bool wasCleared, CurlHttpDelegate* delegate);
    // The done state 2 of the mission (or of its task record when not cached).
    static bool wasCleared(MissionInfo* mission);

    // CurlHttpDelegate: the reply of user/useGems.
    void onReply(int tag, JSONNode& root) override;
    void onRequestEnd(CurlHttp* request) override;
    bool isRequestPending() const { return m_pending != nullptr; }

    // Selector targets.
    void onTipClosed();
    void onNoticeClosed(CCObject* sender);
    // The lost reply's "重新连接": the same revive again; its Cancel: the
    // offer again once the figures read show the gems the server holds.
    void onReviveRetry(CCObject* sender);
    void onLostCancel(CCObject* sender);
    void onLeaveConfirmed();
    void onFireworkTimer(float dt);
    void launchFirework();
    void removeNode(CCNode* node);
    void onReviveTimer();
    void showBanner();
    void shakeHPBar();

private:
    DSceneInfoManager() = default;
    // The battle layer this manager belongs to, when it is still the battle.
    Dragon* battle() const;
    void reviveFailed();
    // The revive of this battle's mission, as the player takes it.
    static PaidAct reviveAct(int count, MissionInfo* mission, bool cleared);
    // The banners (the wave banner classes).
    void showRoundBanner(CCNode* parent, int round, int count);
    void showBossBanner(CCNode* parent);

    CurlHttp* m_pending = nullptr;
    // Gems taken locally for the request on its way.
    int m_gemsTaken = 0;
    // The revive on its way, or last lost.
    PaidAct m_revive;
};
