#pragma once
// The menu tab as the player meets it: the shop pages' fixture (headless menus
// on a manual clock, the local game server in-process on a fresh database)
// opened on the menu tab, with the page's rows found by their tags and the
// start screen of the shell reachable through the game's entry.
#include <string>

#include "app/shell/GameEntry.h"
#include "common/popups/HLProgressHUD.h"
#include "game/ScreenSeams.h"
#include "net/records/PlayerRecord.h"
#include "screens/SceneMenu_4.h"
#include "tests/screens/ShopFixture.h"

namespace menutab {

class MenuTabTest : public shopscreen::ShopScreenTest {
protected:
    void SetUp() override {
        ShopScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        installGameEntry();
    }
    // A logged-in player with the menus open on the menu tab; the reset row
    // as the login configuration says.
    SceneMenu_4* openMenu(bool showReset = false) {
        makePlayer();
        takeLogin();
        TelCom::shared()->setShowResetData(showReset);
        auto* page = dynamic_cast<SceneMenu_4*>(showMenus(kNavigatorTabMenu));
        EXPECT_NE(page, nullptr) << "the menu tab's root is no menu page";
        return page;
    }
    // The row's click as the player's tap on it, then the pages' slides.
    void tapRow(SceneMenu_4* menu, int tag) {
        NavigatorItem* row = menu ? menu->rowWithTag(tag) : nullptr;
        ASSERT_NE(row, nullptr) << "no row " << tag;
        scrollTo(menu, row);
        tap(row);
        ASSERT_TRUE(settleMenus());
    }
    // Scrolls the page until the row is in the content band.
    void scrollTo(NavigatorView* page, NavigatorItem* row) {
        for (int i = 0; i < 10; ++i) {
            const CCRect box = screenRect(row);
            if (box.origin.y > 90 && box.origin.y + box.size.height < 400)
                return;
            // Up brings the rows below into view.
            page->scrollBy(box.origin.y <= 90 ? 200 : -200);
            advance(0.2);
        }
    }
    std::string uid() { return getUserUID(TelCom::shared()->getUserInfo()); }
};

} // namespace menutab
