#pragma once
// What the combine animation tells the page that played it: the player has
// closed it.
class CardUpgradeFinished {
public:
    virtual ~CardUpgradeFinished() = default;
    virtual void onUpgradeFinished() = 0;
};
