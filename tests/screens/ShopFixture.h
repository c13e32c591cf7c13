#pragma once
// The shop, settings and help pages on the screen harness, against the local
// game server in-process (the card screens' fixture): a player made on the
// server, the login taken into the session, the root menu scene on a tab.
#include <string>
#include <vector>

#include "common/header/Userinfo.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "engine/menus/CCMenuItem.h"
#include "net/resources/LocalizedStrings.h"
#include "tests/cards/CardsFixture.h"

namespace shopscreen {

class ShopScreenTest : public cardscreen::CardsScreenTest {
protected:
    // A player with these gems, stamina and storage (-1 keeps the server's),
    // logged in, the menus open on the tab.
    NavigatorView* openTab(int tab, long long gems, long long power = -1, long long bagMax = -1) {
        makePlayer();
        sql("UPDATE players SET gems = " + std::to_string(gems));
        if (power >= 0)
            sql("UPDATE players SET power = " + std::to_string(power));
        if (bagMax >= 0)
            sql("UPDATE players SET bag_max = " + std::to_string(bagMax));
        takeLogin();
        return showMenus(tab);
    }
    NavigatorViewGroup* group() { return Navigator::shared()->currentGroup(); }
    void pressQueuedAlertButton() {
        HLModelView* view = queuedAlert();
        ASSERT_NE(view, nullptr) << "no alert on screen";
        ASSERT_GT(view->getItems()->count(), 0u);
        static_cast<CCMenuItem*>(view->getItems()->objectAtIndex(0))->activate();
        advance(0.5);
    }
    // The header's tip shown again from its start, a fixed time ago: its
    // marquee's place in a frame does not depend on how long a reply took.
    void replayTip(const char* key) {
        showHeaderTip(getLocalizedString(key).c_str(), 0);
        advance(1.0);
    }
    // The visible menu item labelled text (a button of a popup row).
    CCNode* button(const std::string& text) {
        CCNode* label = findLabel(text);
        return label ? label->getParent() : nullptr;
    }
};

} // namespace shopscreen
