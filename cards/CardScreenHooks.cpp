/*
 * Registers the card screens' factories and callbacks with the tab group and with Cardsprite,
 * which pass pages as plain CCObject pointers. Both opening hooks first turn that pointer into a
 * NavigatorView through asPage and stop if there is none. The overview hooks work as a pair: one
 * creates the overlay, the other shows it.
 */
#include "cards/CardScreenHooks.h"

#include "cards/CardMenu.h"
#include "cards/CardOverview.h"
#include "cards/Carddetialinfo.h"
#include "cards/LotteryView.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/support/CCLog.h"

namespace {

NavigatorView* asPage(CCObject* page) {
    // A null pointer fails both casts, so it ends in the same log line as an object of the wrong
    // type.
    auto* view = dynamic_cast<NavigatorView*>(page);
    // A picture on a page's item (the home page's team) opens on that page.
    if (auto* item = dynamic_cast<NavigatorItem*>(page); item && !view)
        view = item->getOwnerView();
    if (!view)
        CCLOGERROR("card screens: a card picture without its page opens nothing");
    return view;
}

} // namespace

void installCardScreenHooks() {
    NavigatorViewGroup::setRootViewFactory(kNavigatorTabSummons, &LotteryView::createRootView);
    NavigatorViewGroup::setRootViewFactory(kNavigatorTabCards, &CardMenu::createRootView);
    Cardsprite::setDetailViewOpener([](CCString* cardIndex, CardAttributes* card, CCObject* page,
                                       bool showExp) {
        NavigatorView* view = asPage(page);
        if (!view)
            return;
        // The index wins when both are given; the card object is used when the index is null.
        Carddetialinfo* detail = cardIndex
                                     ? Carddetialinfo::createWithCardIndex(cardIndex, view, false, showExp)
                                     : Carddetialinfo::createWithCard(card, view, 0, showExp);
        if (detail)
            detail->show();
    });
    Cardsprite::setOverviewHooks(
        [](CCObject* page, const JSONNode& card, CCCallFunc0* callback,
           const std::string& title) -> CCObject* {
            NavigatorView* view = asPage(page);
            if (!view)
                return nullptr;
            return CardOverview::createWithJSON(view, card, callback, title.empty() ? nullptr : title.c_str(),
                                                false);
        },
        [](CCObject* overview) {
            // The overlay comes back as a CCObject, so it is cast again; null or another type is
            // ignored.
            if (auto* shown = dynamic_cast<CardOverview*>(overview))
                shown->show();
        });
}
