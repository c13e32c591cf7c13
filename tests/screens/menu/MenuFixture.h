#pragma once
// The menu tab as the player meets it: the shop pages' fixture (headless menus
// on a manual clock, the local game server in-process on a fresh database)
// opened on the menu tab, with the page's rows found by their tags and the
// start screen of the shell reachable through the game's entry.
#include <string>

#include "app/shell/GameEntry.h"
#include "common/pages/NavigatorItem.h"
#include "common/popups/CCPopBox.h"
#include "engine/labels/CCLabelTTF.h"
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
        return showMenuTab(showReset);
    }
    // The menus open on the menu tab for the player already logged in.
    SceneMenu_4* showMenuTab(bool showReset = false) {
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
    // The pop-up box over the scene, or null.
    CCPopBox* popBox() const { return findNodeOfType<CCPopBox>(runningScene()); }
    // The first visible label under root whose text is text.
    static CCNode* labelUnder(CCNode* root, const std::string& text) {
        if (!root || !root->getIsVisible())
            return nullptr;
        if (auto* label = dynamic_cast<CCLabelTTF*>(root); label && text == label->getString())
            return label;
        if (root->getChildren())
            for (CCObject* child : *root->getChildren())
                if (CCNode* found = labelUnder(static_cast<CCNode*>(child), text))
                    return found;
        return nullptr;
    }
    // Taps the box's OK and lets it close.
    void closePopBox() {
        CCPopBox* box = popBox();
        ASSERT_NE(box, nullptr) << "no box";
        advance(0.5); // popped in
        tap(labelUnder(box, "OK"));
        advance(1.0);
    }
};

} // namespace menutab
