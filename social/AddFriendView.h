#pragma once
// AddFriendView: the add-friend page ("添加好友"). Three modes, stepped by the
// criteria button at the page's upper right: the players the server
// recommends (friend/random, asked each time the page has slid in; the rows
// kept and shown again without a request when the mode comes back), a search
// by player ID and a search by nickname (friend/search, from an input row at
// the top; the mode's hint below it while there are no results). Every player
// found is a friend row in add mode; once its request has been answered and
// the outcome box closed, the row leaves the page.
//
// A reply is handled by the request that asked, not by the mode of the
// moment: recommendations that arrive during a search are kept for the
// recommended mode, and a search reply never fills the recommendations. A
// failed transfer shows "网络错误" whose OK closes the page. Typed text longer
// than any ID or nickname is refused like a search without results; the text
// goes to the server only as a parameter.
//
// Ownership: the page keeps the recommended rows (row cache) and the
// recommendations; a request still running when the page goes is cancelled.
// Main thread only.
#include <string>

#include "common/pages/NavigatorView.h"
#include "game/social/OwnedRequest.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"
#include "social/FriendListItemView.h"

class CCArray;
class CCLabelTTF;
class FLItemWithInput;

namespace AddFriendMode {
enum : int { Recommended = 0, ById = 1, ByNick = 2 };
}

class AddFriendView : public NavigatorView, public CurlHttpDelegate, public FriendListItemViewDelegate {
public:
    // The tags of the page's requests.
    enum Tag { kTagRandom = 1, kTagSearch = 2 };
    // The longest text a search sends (characters).
    static constexpr size_t kMaxSearchText = 16;
    // The players a recommendation or a search shows, the first of a longer
    // list (one warning line): as many as the friend lists show.
    static constexpr size_t kShownPlayers = 100;

    // Built in the recommended mode, without rows; autoreleased. The caller pushes it.
    static AddFriendView* create(NavigatorViewGroup* group);
    ~AddFriendView() override;

    void buildContent() override;
    // Asks for recommendations.
    void viewDidAppear() override;
    void onReply(int tag, JSONNode& root) override;
    // A row's request answered and its box closed: the row leaves.
    void onFriendRowDone(FriendListItemView* row) override;
    virtual CCArray* getRowCache() { return m_rowCache; }
    // Retains the new array before releasing the old.
    virtual void setRowCache(CCArray* rows);

    // The criteria button: the next mode.
    void onCriteriaTap();
    // The input row's return.
    void onSearchSubmit(const std::string& text);

    int getMode() const { return m_mode; }
    FLItemWithInput* getInputRow() const { return m_inputRow; }
    CCLabelTTF* getModeLabel() const { return m_modeLabel; }
    bool isWaitingForReply() const { return m_request.isRunning(); }

private:
    AddFriendView() = default;
    void updateModeLabel();
    void showMode();
    void showRecommendations();
    void showSearch();
    void addSearchPrompt(int index);
    void onRecommendations(const JSONNode& list);
    void onSearchResults(const JSONNode& list);
    void onFailureClosed(CCObject* alert);

    JSONNode m_recommendations;
    int m_mode = AddFriendMode::Recommended;
    CCLabelTTF* m_modeLabel = nullptr;
    CCArray* m_rowCache = nullptr;
    FLItemWithInput* m_inputRow = nullptr;
    OwnedRequest m_request;
};
