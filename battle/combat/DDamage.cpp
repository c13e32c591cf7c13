/*
 * Creates hit records; a copy has its own amount to rewrite but points to the same source.
 */
#include "battle/combat/DDamage.h"

DDamage* DDamage::create(int amount, DTroop* source, int order) {
    DDamage* damage = new DDamage();
    damage->amount = amount;
    damage->source = source;
    damage->order = order;
    damage->autorelease();
    return damage;
}

DDamage* DDamage::copyRecord() const {
    return create(amount, source, order);
}
