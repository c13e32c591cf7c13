#pragma once
// SystemGiftView: the gift box, a page listing the gifts the server holds for
// the player (coins, gems, experience, friend points or a card), one row
// (SystemGiftListItemView) each, collected one at a time. The home page and
// the social hub push it.
//
// Building the page sends gift/getMyGifts (the whole box at once) behind the
// waiting indicator. The reply lists the gifts in its order, the first
// kShownGifts of a larger box (one warning line; the rest wait on the server
// for a later visit), and sets the session's gift counter to the rows shown; an empty box (or a reply without
// its list) shows the placeholder "你还未收到任何系统礼物！". A failed list
// request shows the failure and closes the page when the player confirms.
//
// Ownership: a page of its group's stack. A list request still running when
// the page goes is taken back from the session, so no reply reaches it, and
// its wait under the waiting indicator ends with it.
// Main thread only.
#include "common/pages/NavigatorView.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"
#include "game/social/OwnedRequest.h"

class CurlHttp;

class SystemGiftView : public NavigatorView, public CurlHttpDelegate {
public:
    // The placeholder's offset under its row's centre.
    static constexpr float kNoDataOffset = 100;
    // The rows the box shows: a hundred gifts are a long scroll, and as the
    // player collects them the server hands the rest at the next visit.
    static constexpr int kShownGifts = 100;

    ~SystemGiftView() override;
    // A new autoreleased page on group; the caller pushes it.
    static SystemGiftView* create(NavigatorViewGroup* group);

    void buildContent() override;
    void viewDidAppear() override;
    void onReply(int tag, JSONNode& root) override;

    // A SysGiftsCom "gift/getMyGifts" {"pagenum": 1, "pagelength": 10000},
    // handed to the session; the session owns it.
    static CurlHttp* sendGetMyGifts(CurlHttpDelegate* delegate);

    // Adds the placeholder row at index (-1: after the rows).
    void insertNoDataItem(int index);
    // The rows go and the box is asked for again (nothing while it is).
    void readGiftsAgain();
    bool isLoading() const { return m_pending.isRunning(); }

private:
    SystemGiftView() = default;
    void onListFailed(CCObject* sender);

    OwnedRequest m_pending; // the list request on its way
};
