/*
 * Handles what a fighter must give back: its retained card index.
 */
#include "missions/SoldierInfo.h"

SoldierInfo::~SoldierInfo() {
    skillAttack.clear();
    setCardIndex(nullptr);
}

void SoldierInfo::setCardIndex(CCString* index) {
    // Retained before the release, so that setting the index already held cannot free it.
    if (index)
        index->retain();
    if (m_cardIndex)
        m_cardIndex->release();
    m_cardIndex = index;
}
