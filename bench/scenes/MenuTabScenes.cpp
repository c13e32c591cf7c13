// The menu tab's pages: the menu itself and the card catalogue at a size no
// shipped catalogue has, to keep its loading and scrolling in view.
#include "bench/scenes/SceneBench.h"
#include "cards/Cardguide.h"
#include "common/Cardmanager.h"
#include "common/pages/NavigatorViewGroup.h"
#include "net/session/TelCom.h"
#include "tools/game-server/CardRecords.h"
#include "tools/game-server/GameContent.h"

namespace {

constexpr int kCatalogueSize = 1000;

// kCatalogueSize kinds made from the shipped ones (new card_ids with gaps, the
// shipped pictures over again), every third met and every seventh owned.
void installLargeCatalogue() {
    const GameContent content = GameContent::load(GameContent::defaultDir());
    JSONNode entries = JSONNode::array();
    JSONNode got = JSONNode::array();
    int made = 0;
    while (made < kCatalogueSize) {
        for (const auto& [id, kind] : content.cards) {
            if (made == kCatalogueSize)
                break;
            JSONNode entry = catalogueRecord(content, kind);
            const int cardId = 1 + made * 3 / 2; // a gap every other kind
            entry.erase("card_id");
            entry.push_back("card_id", JSONNode(cardId));
            entries.push_back(entry);
            if (made % 7 == 0)
                got.push_back(JSONNode(std::to_string(cardId) + "_1"));
            else if (made % 3 == 0)
                got.push_back(JSONNode(std::to_string(cardId) + "_0"));
            ++made;
        }
    }
    Cardmanager::sharedCardmanager()->setCardCatalogue(entries);
    JSONNode record = TelCom::shared()->getUserInfo();
    record.erase("userBag_gotCards");
    record.push_back("userBag_gotCards", got);
}

} // namespace

QM_SCENE_BENCH(menuPage, "menu/menu-page") {
    stage.showMenus(5);
    stage.advance(1.0);
}

QM_SCENE_BENCH(catalogue1000, "cards/catalogue-1000") {
    stage.showMenus(5);
    installLargeCatalogue();
    if (Cardguide* page = Cardguide::create(stage.currentGroup())) {
        page->push();
        // The loading runs a cell a frame; scroll through what is built.
        for (int i = 0; i < 10; ++i) {
            stage.advance(0.5);
            page->scrollBy(400);
        }
    }
}
