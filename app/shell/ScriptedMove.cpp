#include "app/shell/ScriptedMove.h"

#include "battle/Dragon.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonFingerItem.h"
#include "battle/board/DragonItem.h"
#include "battle/board/LinePath.h"
#include "battle/tutorial/DNoviceItemConfig.h"
#include "battle/tutorial/DragonNovice.h"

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

} // namespace

bool boardTakesMove() {
    if (Dragon::noInstance() || !Dragon::sharedDragon()->isBuilt() || !DItemLogicManager::hasInstance())
        return false;
    DNoviceItemConfig* scripted = scriptedBoard();
    const board::Cell cell = scripted ? board::cellOfTag(scripted->getInitialItemTag()) : board::Cell{0, 0};
    DragonItem* gem = DItemLogicManager::sharedManager()->gemAt(cell.x, cell.y);
    return gem && gem->touchFlag() && gem->isEnabled();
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
