#pragma once
// DDamage: one hit. The damage rules rewrite `amount` in place; `order` is the
// hit's place in the turn (0 for the first attack), which sets when it lands.
// `source` (the attacker) is not retained and may be null.
#include "engine/support/CCObject.h"

class DTroop;

class DDamage : public CCObject {
public:
    // Autoreleased.
    static DDamage* create(int amount, DTroop* source, int order);
    // A fresh autoreleased record with the same amount, source and order.
    DDamage* copyRecord() const;
    ~DDamage() override { source = nullptr; }

    int amount = 0;
    DTroop* source = nullptr;
    int order = 0;
};
