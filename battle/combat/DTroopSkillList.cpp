#include "battle/combat/DTroopSkillList.h"

namespace {
DTroopSkillList::Factory& installedFactory() {
    static DTroopSkillList::Factory factory;
    return factory;
}
} // namespace

DTroopSkillList* DTroopSkillList::createFor(DTroop* troop) {
    if (installedFactory()) {
        if (DTroopSkillList* list = installedFactory()(troop))
            return list;
    }
    DTroopSkillList* list = new DTroopSkillList();
    list->m_troop = troop;
    list->autorelease();
    return list;
}

void DTroopSkillList::setFactory(Factory factory) {
    installedFactory() = std::move(factory);
}
