// The combine animation from its first frame: ten materials dissolving, the
// slide to the master, the EXP bar filling five times with fireworks, the
// thunder and the result page.
#include <string>
#include <vector>

#include "bench/scenes/SceneBench.h"
#include "cards/CardUpgradeAnimation.h"
#include "common/Cardmanager.h"
#include "common/pages/Navigator.h"
#include "net/json/JSONNode.h"

QM_SCENE_BENCH(combineAnimation, "cards/combine-animation") {
    stage.showMenus(kNavigatorTabCards);
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    CCMutableArray<CardAttributes*>* owned = cards->getCards();
    if (!owned || owned->count() == 0)
        return;
    std::vector<std::string> ids;
    cards->getCatalogueCardIds(ids);
    std::vector<std::string> materials;
    for (size_t i = 0; i < 10 && !ids.empty(); ++i)
        materials.push_back(ids[(i * 7) % ids.size()]);
    JSONNode levels = JSONNode::array();
    for (int i = 0; i < 6; ++i)
        levels.push_back(JSONNode::object());
    if (CardUpgradeAnimation* animation =
            CardUpgradeAnimation::create(owned->getObjectAtIndex(0), materials, 1, levels))
        animation->show();
    stage.advance(0.1);
}
