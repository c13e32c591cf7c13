#include "app/shell/ScriptedMove.h"

#include <cxxabi.h>

#include <cstdlib>

#include "battle/Dragon.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonFingerItem.h"
#include "battle/board/DragonItem.h"
#include "battle/board/LinePath.h"
#include "battle/tutorial/DNoviceItemConfig.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/DAlert.h"
#include "common/popups/DAlert_Novice.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCTransitionScene.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/CCArray.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace scriptedmove {

namespace {

DNoviceItemConfig* scriptedBoard() {
    return DragonNovice::shared()->getBoardConfig();
}

// The scripted gem's way to its target: along its row, then its column.
std::vector<board::Cell> scriptedPath(DNoviceItemConfig* config) {
    const board::Cell to = board::cellOfTag(config->getTargetItemTag());
    std::vector<board::Cell> path{board::cellOfTag(config->getInitialItemTag())};
    while (path.back().x != to.x)
        path.push_back({path.back().x + (to.x > path.back().x ? 1 : -1), path.back().y});
    while (path.back().y != to.y)
        path.push_back({path.back().x, path.back().y + (to.y > path.back().y ? 1 : -1)});
    return path;
}

// Where the finger holds the dragged gem over a point of the gem layer.
CCPoint fingerOver(const CCPoint& position) {
    return DragonFingerItem::touchForPosition(position);
}

// The first visible box in the tree under node that claims every touch while
// it is up (the battle's and the tutorial's boxes, the full-screen boxes, the
// modal queue's views with the waiting indicator); null when none is.
CCNode* boxIn(CCNode* node) {
    if (!node || !node->getIsVisible())
        return nullptr;
    if (dynamic_cast<DAlert*>(node) || dynamic_cast<CCPopBox*>(node) || dynamic_cast<HLModelView*>(node))
        return node;
    if (CCArray* children = node->getChildren())
        for (unsigned int i = 0; i < children->count(); ++i)
            if (CCNode* box = boxIn(static_cast<CCNode*>(children->objectAtIndex(i))))
                return box;
    return nullptr;
}

} // namespace

std::string className(CCNode* node) {
    int status = 0;
    char* readable = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : typeid(*node).name();
    std::free(readable);
    return name;
}

std::string boardClosedBy() {
    Dragon* battle = Dragon::noInstance() ? nullptr : Dragon::sharedDragon();
    if (!battle || !battle->isBuilt() || battle->hasLeft() || !DItemLogicManager::hasInstance())
        return "no battle runs";
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    if (dynamic_cast<CCTransitionScene*>(scene))
        return "a scene transition runs";
    if (!CCTouchDispatcher::sharedDispatcher()->isDispatchEvents())
        return "touches are held (a waiting indicator or an animation)";
    if (CCNode* box = boxIn(scene))
        return std::string(dynamic_cast<DAlert_Novice*>(box) ? "a tutorial box" : "a box") + " (" +
               className(box) + ") stands over the board";
    if (HLModelViewDisplayManager::sharedManager()->getCurrentModelView())
        return "a box is about to come up";
    if (!battle->isPauseMenuClosed())
        return "the pause menu is open";
    DItemLogicManager* manager = DItemLogicManager::sharedManager();
    if (manager->getDragDisplay())
        return "a drag runs";
    DNoviceItemConfig* scripted = scriptedBoard();
    const board::Cell cell = scripted ? board::cellOfTag(scripted->getInitialItemTag()) : board::Cell{0, 0};
    DragonItem* gem = manager->gemAt(cell.x, cell.y);
    if (!gem || !gem->touchFlag() || !gem->isEnabled())
        return "it is not the player's turn";
    return "";
}

int turnsTaken() {
    return DItemLogicManager::hasInstance() ? DItemLogicManager::sharedManager()->getTurnsTaken() : -1;
}

std::vector<CCPoint> fingerWay() {
    std::vector<board::Cell> path;
    if (DNoviceItemConfig* scripted = scriptedBoard())
        path = scriptedPath(scripted);
    else if (!board::findLinePath(DItemLogicManager::sharedManager()->readBoard(), &path))
        return {};
    std::vector<CCPoint> way{fingerOver(board::cellToPosition(path[0].x, path[0].y))};
    for (size_t k = 1; k < path.size(); ++k) {
        const CCPoint from = board::cellToPosition(path[k - 1].x, path[k - 1].y);
        const CCPoint to = board::cellToPosition(path[k].x, path[k].y);
        way.push_back(fingerOver(CCPoint((from.x + to.x) / 2, (from.y + to.y) / 2)));
        way.push_back(fingerOver(to));
    }
    return way;
}

} // namespace scriptedmove
