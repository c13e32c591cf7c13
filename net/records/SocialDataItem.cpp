/*
 * Sums a team's strength once, in the constructor; a later change to the record leaves the sums as
 * they were.
 */
#include "net/records/SocialDataItem.h"

#include "net/json/ReplyFigures.h"
#include "net/json/ReplyList.h"

SocialDataItem::SocialDataItem(const JSONNode& player) : record(player) {
    JSONNode team = record.find("userInfo_Team");
    // Without a team list the sums keep the 0 they are initialized with.
    if (!team.isArray())
        return;
    for (JSONNode entry : ReplyList(team, "player record userInfo_Team", kMostTeamEntries)) {
        if (!entry.isObject() || entry.empty())
            continue;
        JSONNode card = entry.find("cardData");
        attackSum += replyFigure(card.find("attackForce"), "player record team attackForce");
        restoreSum += replyFigure(card.find("restore"), "player record team restore");
        hpSum += replyFigure(card.find("HP"), "player record team HP");
    }
}

SocialDataItem::~SocialDataItem() {
    record = JSONNode();
}
