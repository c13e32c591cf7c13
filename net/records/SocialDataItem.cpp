#include "net/records/SocialDataItem.h"

SocialDataItem::SocialDataItem(const JSONNode& player) : record(player) {
    JSONNode team = record.find("userInfo_Team");
    if (!team.isArray())
        return;
    for (size_t i = 0; i < team.size(); ++i) {
        JSONNode entry = team.at(i);
        if (!entry.isObject() || entry.empty())
            continue;
        JSONNode card = entry.find("cardData");
        attackSum += card.find("attackForce").asInt();
        restoreSum += card.find("restore").asInt();
        hpSum += card.find("HP").asInt();
    }
}

SocialDataItem::~SocialDataItem() {
    record = JSONNode();
}
