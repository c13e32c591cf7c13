// The card warehouse with a full bag: 200 cards of every kind, browsed.
#include <string>
#include <vector>

#include "bench/scenes/SceneBench.h"
#include "cards/Cardbrowse.h"
#include "common/Cardmanager.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"
#include "net/json/JSONNode.h"

namespace {

// 200 cards made from the catalogue's kinds, levels 1 to 9.
JSONNode twoHundredCards() {
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    std::vector<std::string> ids;
    cards->getCatalogueCardIds(ids);
    JSONNode bag = JSONNode::array();
    // Goes round the catalogue until there are 200 cards: with 60 kinds, card 60 is kind 0 again.
    // An empty catalogue ends the loop at once, which also keeps the modulo from dividing by zero,
    // and gives an empty bag.
    for (int i = 0; i < 200 && !ids.empty(); ++i) {
        const std::string& id = ids[static_cast<size_t>(i) % ids.size()];
        CardAttributes* kind = cards->getCatalogueCard(id);
        JSONNode data = JSONNode::object();
        for (const std::string& key : kind->allKeys())
            data.push_back(key, JSONNode(kind->objectForKey(key)->str()));
        // The catalogue's own LEVEL came along in the copy above, so it goes before the new one is
        // added. Card 0 gets level 1, card 8 level 9 and card 9 level 1 again.
        data.erase("LEVEL");
        data.push_back("LEVEL", JSONNode(std::to_string(1 + i % 9)));
        data.push_back("STARTEXP", JSONNode("0"));
        JSONNode card = JSONNode::object();
        // Runs from 1000 to 1199, so each card has its own index even where card_id repeats.
        card.push_back("card_index", JSONNode(std::to_string(1000 + i)));
        card.push_back("card_id", JSONNode(id));
        card.push_back("card_exp", JSONNode("0"));
        card.push_back("card_SkillLevel", JSONNode("1"));
        card.push_back("card_NeedSkillLevel", JSONNode("0"));
        // Only the first three cards carry a teamIdx, 0 to 2; the others have no such key at all.
        if (i < 3)
            card.push_back("teamIdx", JSONNode(std::to_string(i)));
        card.push_back("cardData", data);
        bag.push_back(card);
    }
    return bag;
}

} // namespace

QM_SCENE_BENCH(warehouse200, "cards/warehouse-200") {
    // The bag is filled before the menus are shown, so the cards tab and the browse page both come
    // up with the 200 cards in place.
    Cardmanager::sharedCardmanager()->setCards(twoHundredCards());
    stage.showMenus(kNavigatorTabCards);
    if (Cardbrowse* page = Cardbrowse::create(Cardbrowse::kBrowse, stage.currentGroup(), 0))
        page->push();
    stage.advance(1.0);
}
