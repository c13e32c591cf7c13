#include "net/records/SocialDataItem.h"

#include <climits>

#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"

SocialDataItem::SocialDataItem(const JSONNode& player) : record(player) {
    JSONNode team = record.find("userInfo_Team");
    if (!team.isArray())
        return;
    for (JSONNode entry : ReplyList(team, "player record userInfo_Team", kMostTeamEntries)) {
        if (!entry.isObject() || entry.empty())
            continue;
        JSONNode card = entry.find("cardData");
        attackSum += replyInt(card.find("attackForce"), "player record team attackForce", 0, 0, INT_MAX);
        restoreSum += replyInt(card.find("restore"), "player record team restore", 0, 0, INT_MAX);
        hpSum += replyInt(card.find("HP"), "player record team HP", 0, 0, INT_MAX);
    }
}

SocialDataItem::~SocialDataItem() {
    record = JSONNode();
}
