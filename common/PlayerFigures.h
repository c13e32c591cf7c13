#pragma once
// The player's figures read again from the server, after a paid act whose
// reply was lost (PaidAct.h): the player record (the header's gems, coins,
// level, experience and stamina) and the cards (the warehouse), as the server
// holds them, charging and granting nothing. The protocol's read of both is
// user/setClass with the element the player has: the server refuses it as
// set already (status -2, "已设定过种族") and answers with the record and the
// cards, as it does for the element screen's second try. Nothing is sent for
// a player without an element yet (who has paid for nothing).
//
// Cards the read brings that the collection lacked raise the cards tab's
// badge: a summon's or a gift's card that the lost reply never showed. Then
// kUserDataChangedNotification is posted.
//
// One read at a time: one asked for while another runs is sent after it, so
// the last figures applied are never older than the ask. Main thread only.
#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

class PlayerFigures {
public:
    // Reads them again; selector runs on target once the read ended, applied
    // or failed (the target is kept until then).
    static void readAgain(CCObject* target = nullptr, SEL_CallFunc selector = nullptr);
    // Runs selector on target once the read on its way ended, or at once when
    // none is; asks for no read of its own.
    static void whenRead(CCObject* target, SEL_CallFunc selector);
    // Whether the last read that ended brought the figures (false before any).
    static bool lastReadApplied();
    // What the last read applied held ("retData": the record, the cards, and
    // whatever else the server sent with them, its summon configuration say);
    // null before any, and after a read that failed.
    static JSONNode lastReadData();
    // The cards of the last read applied that the collection lacked before
    // it (an array of card records, empty when none): a paid act's cards
    // whose reply was lost.
    static JSONNode lastReadNewCards();
    // Whether a read is on its way (for tests).
    static bool isReading();
};
