// The store's offer pages.
#include "bench/scenes/SceneBench.h"
#include "common/pages/NavigatorViewGroup.h"
#include "net/session/TelCom.h"
#include "screens/BuyOtherScene.h"

QM_SCENE_BENCH(staminaRefill, "store/stamina-refill") {
    stage.showMenus(0);
    JSONNode offers = TelCom::shared()->getBuyItem();
    // With no offers the page still opens, on a default JSONNode, so the row never reads past an
    // empty list.
    if (BuyOtherScene* page = BuyOtherScene::create(stage.currentGroup(), BuyOtherScene::kStaminaRefill,
                                                    offers.size() > 0 ? offers.at(0) : JSONNode()))
        page->push();
    // Lets a second of game time pass after the push, before the row's build ends.
    stage.advance(1.0);
}
