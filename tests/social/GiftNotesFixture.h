#pragma once
// The gift box and the message boards on the screen harness, against the
// local game server in-process: a player made on the server with the mail a
// test puts in the database, the login taken into the session, the menus on
// the shop tab (any tab's stack will do), the page pushed through its seam.
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "common/widgets/CCMenuItemBT.h"
#include "engine/support/CCNotificationCenter.h"
#include "game/ScreenSeams.h"
#include "tests/screens/ShopFixture.h"

namespace socialmail {

// Counts the notifications of one name while it lives.
class NotificationCounter : public CCObject {
public:
    explicit NotificationCounter(const char* name) : m_name(name) {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(NotificationCounter::onNotice), name, nullptr);
    }
    ~NotificationCounter() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, m_name);
    }
    void onNotice(CCObject*) { ++count; }
    int count = 0;

private:
    const char* m_name;
};

class GiftNotesScreenTest : public shopscreen::ShopScreenTest {
protected:
    // Clock times on the frames read the same on every machine.
    void SetUp() override {
        const char* tz = getenv("TZ");
        m_tz = tz ? tz : "";
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        ShopScreenTest::SetUp();
    }
    void TearDown() override {
        ShopScreenTest::TearDown();
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A player made, the mail of the world's first day taken away, so a test
    // puts in what it shows.
    void makeQuietPlayer() {
        makePlayer();
        act("user/login"); // the day's mail is handed out
        sql("DELETE FROM gifts");
        sql("DELETE FROM notes");
    }
    // A gift in the player's box, made at `time`; its id.
    long long giveGift(const std::string& kind, long long amount, const std::string& title,
                       const std::string& words, long long time) {
        GameStatement add(*db, "INSERT INTO gifts (player_id, kind, val, text, time, title) "
                               "SELECT id, ?, ?, ?, ?, ? FROM players");
        add.bind(1, kind).bind(2, amount).bind(3, words).bind(4, time).bind(5, title).run();
        return db->lastInsertId();
    }
    // A note on a board ("" the player's own) from `from`, unread.
    void leaveNote(const std::string& from, const std::string& text, long long time,
                   const std::string& board = "") {
        GameStatement add(*db, "INSERT INTO notes (player_id, from_uid, text, time, board_uid, unread) "
                               "SELECT id, ?, ?, ?, ?, 1 FROM players");
        add.bind(1, from).bind(2, text).bind(3, time).bind(4, board).run();
    }
    // A friend from now on, whose mail of today is already handed out and
    // taken away, so a test shows only what it puts in.
    void befriend(const std::string& uid) {
        GameStatement(*db, "INSERT INTO friends (player_id, friend_uid, since) SELECT id, ?, 0 FROM players")
            .bind(1, uid)
            .run();
        act("user/login");
        sql("DELETE FROM gifts");
        sql("DELETE FROM notes");
    }
    // The menus open after the login; the page from the seam pushed.
    template <class Page> Page* openPage(NavigatorView* (*seam)(NavigatorViewGroup*)) {
        takeLogin();
        showMenus(kNavigatorTabShop);
        NavigatorView* page = seam(group());
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->push();
        EXPECT_TRUE(settleMenus());
        return dynamic_cast<Page*>(topPage());
    }
    template <class Row> std::vector<Row*> rowsOfType(NavigatorView* page) {
        std::vector<Row*> rows;
        for (NavigatorItem* row : rowsOf(page))
            if (auto* typed = dynamic_cast<Row*>(row))
                rows.push_back(typed);
        return rows;
    }

private:
    std::string m_tz;
    bool m_hadTz = false;
};

} // namespace socialmail
