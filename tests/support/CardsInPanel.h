#pragma once
// The card pictures a scrolling list carries, for tests that drag a list by
// one of its cards and tap it where it is drawn.
#include <cmath>
#include <functional>
#include <vector>

#include "common/cards/Cardsprite.h"
#include "engine/support/CCArray.h"

namespace cardsinpanel {

// Every visible card picture under node, in tree order (not those inside a
// card: a card's decorations are its own).
inline void collect(CCNode* node, std::vector<Cardsprite*>* cards) {
    if (!node || !node->getIsVisible())
        return;
    if (auto* card = dynamic_cast<Cardsprite*>(node)) {
        cards->push_back(card);
        return;
    }
    if (CCArray* children = node->getChildren())
        for (CCObject* child : *children)
            collect(static_cast<CCNode*>(child), cards);
}

// The card whose centre, as `centreOf` gives it, is nearest to height y; null
// when there is none.
inline Cardsprite* nearestTo(CCNode* node, float y, const std::function<CCPoint(CCNode*)>& centreOf) {
    std::vector<Cardsprite*> cards;
    collect(node, &cards);
    Cardsprite* best = nullptr;
    float bestDistance = 0;
    for (Cardsprite* card : cards) {
        const float distance = std::abs(centreOf(card).y - y);
        if (!best || distance < bestDistance) {
            best = card;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace cardsinpanel
