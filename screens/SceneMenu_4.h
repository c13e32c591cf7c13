#pragma once
// SceneMenu_4: the menu tab's root page ("菜单"). Rows to the referrer page
// (only while the player has named no referrer and brought nobody in), the
// game guide (a web page of the build's "game_guide_link"), the store
// platform's community, the profile, the store, the card catalogue, help,
// settings, back to the start screen, the system notices, feedback mail and,
// when the login configuration shows it, the reset of the game data.
//
// The page also receives the reply of the referrer page's user/setGiftUid: on
// success the referrer row goes and the reward is shown, whose OK closes the
// referrer page; a refusal shows "ID不存在" and leaves the page for another try.
//
// The reset asks twice, then sends user/delete. Only a reply that confirms it
// (retCode 0 and status 0) clears what the device keeps of the player (the
// saved battle and mission, the tutorial steps, "kkHasRate"); then the box's
// OK leaves for the start screen, which logs in a new player. A failed reset
// clears nothing.
//
// Ownership: the page holds one reference of its own while user/delete runs.
// The rows are decided when the page is built. Main thread only.
#include "common/pages/NavigatorView.h"
#include "net/http/CurlSharedDelegate.h"

class NavigatorItem;

class SceneMenu_4 : public NavigatorView, public CurlHttpDelegate {
public:
    // The rows' tags (the action each row takes).
    enum RowTag {
        kTagCommunity = -213,
        kTagProfile = 0,
        kTagStore = 1,
        kTagCatalogue = 2,
        kTagHelp = 3,
        kTagSettings = 4,
        kTagStartScreen = 5,
        kTagNotices = 6,
        kTagFeedback = 7,
        kTagGuide = 8,
        kTagReferrer = 9,
        kTagReset = 0x72736764, // 'rsgd'
    };

    // A new autoreleased page on the group; null when init fails.
    static SceneMenu_4* create(NavigatorViewGroup* group);
    // The menu tab's root page factory, and its registration.
    static NavigatorView* createRootPage(NavigatorViewGroup* group);
    static void registerRootPage();
    ~SceneMenu_4() override;

    void buildContent() override;
    // The menu's tip in the header; the list keeps its place.
    void viewWillAppear() override;

    // A row's click, with the row as data.
    void onMenuItemTap(void* row);
    // The replies of user/delete and of the referrer page's user/setGiftUid.
    void onReply(int tag, JSONNode& root) override;

    // The reset's two questions and its end.
    void onResetAsked(CCObject* sender);
    void onResetConfirmed(CCObject* sender);
    void onResetDone(CCObject* sender);
    void onReferrerDone(CCObject* sender);

    // Null when the row was not added or is gone.
    NavigatorItem* getReferrerRow() const { return m_referrerRow; }
    // The row of that tag, or null.
    NavigatorItem* rowWithTag(int tag) const;

private:
    SceneMenu_4() = default;
    NavigatorItem* addMenuItem(CCNode* icon, const char* labelKey, int tag);
    void sendDeleteUser();
    void onDeleteReply(JSONNode& root);
    void onReferrerReply(JSONNode& root);
    void backToStartScreen();

    NavigatorItem* m_referrerRow = nullptr; // a row of the page
    bool m_deleting = false;                // user/delete runs; the page holds itself
};

// Writes -1 under "kkHasRate" and saves the settings store.
void resetHasRate();
