// The summon animation as the player reaches it: the day's free draw taken on
// the summons tab, the menus left for the animation, the start tapped, then
// the build-up, the reveal and the card's text.
#include "bench/scenes/SceneBench.h"
#include "cards/LotteryAnimationBase.h"
#include "cards/LotteryView.h"
#include "common/pages/Navigator.h"
#include "common/scene/GameScene.h"
#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/CCArray.h"

namespace {

constexpr int kFreeDraw = 2;

} // namespace

QM_SCENE_BENCH(summonAnimation, "cards/summon-animation") {
    stage.showMenus(kNavigatorTabSummons);
    JSONNode got = stage.act("gacha/get", R"({"type":2})").find("gotCard");
    if (!got.isArray() || got.size() == 0)
        return;
    GameScene::leave();
    stage.show(LotteryAnimationBase::scene(LotteryItemView::animationKindForDrawType(kFreeDraw), got));
    CCArray* layers = CCDirector::sharedDirector()->getRunningScene()->getChildren();
    auto* animation =
        dynamic_cast<LotteryAnimationBase*>(layers && layers->count() ? layers->objectAtIndex(0) : nullptr);
    if (!animation)
        return;
    animation->onStart(nullptr);
    stage.advance(3.5); // the build-up; the frames measured bring the card in
}
