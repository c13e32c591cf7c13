// The player's own acts: login, name and element, gems, tutorial step, share
// rewards and the logs.
#include <algorithm>

#include "engine/support/Utf8Text.h"
#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// Characters a nickname may not hold: markup, quotes and separators.
bool isSpecial(unsigned char c) {
    // The test runs byte by byte on UTF-8 text. Bytes of a multi-byte character are 0x80 or
    // higher, so they match nothing here. The parameter is unsigned because such bytes would be
    // negative in a signed char and would fall under the 0x20 test.
    return c < 0x20 || c == 0x7f ||
           std::string_view("<>&\"'\\/%;|`").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

// Builds one entry per configured gift. An entry's place in the list is the occasion number that
// shareGift takes as "type", so the order must stay the same in both.
JSONNode GameWorld::shareGiftConfig(const Player& p) {
    JSONNode list = JSONNode::array();
    const auto& gifts = m_content.login.shareGifts;
    for (size_t occasion = 0; occasion < gifts.size(); ++occasion) {
        GameStatement query(m_db, "SELECT day FROM share_gift_taken WHERE player_id = ? AND occasion = ?");
        query.bind(1, p.id).bind(2, static_cast<long long>(occasion));
        // No row, or a row from another day, means not taken. The gifts therefore come back at the
        // change of day without anything being reset.
        const bool taken = query.step() && query.integer(0) == today();
        JSONNode entry = JSONNode::object();
        entry.push_back("hasGift", JSONNode(taken ? 0 : 1));
        entry.push_back("sharegift_type", JSONNode(gifts[occasion].type));
        entry.push_back("sharegift_val", JSONNode(gifts[occasion].val));
        list.push_back(entry);
    }
    return list;
}

ActReply GameWorld::login(Player& p, const JSONNode& params) {
    // "lastError" is the client's saved error log: taken, not kept.
    if (!params.isNull() && !params.isObject())
        throw BadParam{"params is neither null nor an object"};
    const LoginSpec& login = m_content.login;
    const long long day = today();
    // The day's login reward is given with the first login of the day of a
    // player who has a nickname and an element: only such a player is shown
    // the reward, so a login that leads into the player's creation pays
    // nothing and the first login after it brings the day's reward.
    const bool created = !p.nick.empty() && p.cls >= 1;
    // Becomes false again as soon as loginDay is set below, so a second login on the same day pays
    // nothing.
    const bool newDay = created && p.loginDay != day;
    if (newDay) {
        p.loginDay = day;
        ++p.loginDays;
        // loginDays has just been raised, so 1 is taken off to get an index from 0. With 7 gift
        // days the 7th login day takes index 6 and the 8th starts over at index 0. The list must
        // hold at least one gift, since its size is the divisor here and below.
        const LoginGiftDay& gift = login.loginGiftDays[(p.loginDays - 1) % login.loginGiftDays.size()];
        // For a card gift this number is the card's id, for the other types it is the amount. A
        // card is added only while the bag has room.
        const long long amount = std::atoll(gift.val.c_str());
        if (gift.type == "card" && cardCount(p) < p.bagMax)
            addCard(p, static_cast<int>(amount), 1);
        else if (gift.type == "coin")
            p.coins += amount;
        else if (gift.type == "gem")
            p.gems += amount;
        else if (gift.type == "pt")
            p.pt += amount;
    }
    const JSONNode helperPT = helperVisits(p);
    p.lastLogin = now();
    friendsBetweenLogins(p, newDay);
    invitationsBetweenLogins(p, newDay);

    const long long days = static_cast<long long>(login.loginGiftDays.size());
    // Place within the gift cycle, counted from 1, and the cycle's number, which runs 1, 2, 3 and
    // then 1 again. With 7 gift days and loginDays 17, count is 16 % 7 + 1 = 3 and round is 16 / 7
    // % 3 + 1 = 3.
    const long long count = (p.loginDays - 1) % days + 1;
    const long long round = ((p.loginDays - 1) / days) % 3 + 1;
    // Counts back from today's midnight as if the login days had followed one another: on count 3
    // the cycle began two days ago. A skipped calendar day therefore moves the beginning forward.
    const long long begin = localMidnight() - (count - 1) * 86400;
    JSONNode dayList = JSONNode::array();
    for (const LoginGiftDay& gift : login.loginGiftDays) {
        JSONNode entry = JSONNode::object();
        entry.push_back("type", JSONNode(gift.type));
        // A card's value goes out as text, the other types' values as numbers.
        if (gift.type == "card")
            entry.push_back("val", JSONNode(gift.val));
        else
            entry.push_back("val", JSONNode(std::atoll(gift.val.c_str())));
        entry.push_back("text", JSONNode(gift.text));
        dayList.push_back(entry);
    }
    JSONNode giftData = JSONNode::object();
    giftData.push_back("beginTime", JSONNode(begin));
    giftData.push_back("endTime", JSONNode(begin + days * 86400));
    giftData.push_back("giftData", dayList);
    JSONNode loginGift = JSONNode::object();
    loginGift.push_back("hasGift", JSONNode(newDay ? 1 : 0));
    loginGift.push_back("giftData", giftData);
    loginGift.push_back("loginGift_round", JSONNode(round));
    loginGift.push_back("loginGift_count", JSONNode(count));
    // The next cycle's window follows directly on this one. The third round has no next one, which
    // both fields show as 0.
    loginGift.push_back("loginGift_nextBeginTime", JSONNode(round < 3 ? begin + days * 86400 : 0));
    loginGift.push_back("loginGift_nextEndTime", JSONNode(round < 3 ? begin + 2 * days * 86400 : 0));
    // End of the third round, seen from this round's beginning. With 7 gift days, round 1 gives 21
    // days, round 2 gives 14 and round 3 gives 7.
    loginGift.push_back("loginGift_endTime", JSONNode(begin + (4 - round) * days * 86400));

    // userData, cardList and notice are read only after the day's reward and the mail delivery, so
    // what those changed can show in this same reply.
    deliverMail(p);
    JSONNode data = JSONNode::object();
    data.push_back("userData", userData(p));
    data.push_back("config", loginConfig());
    data.push_back("helperPT", helperPT);
    data.push_back("shareGiftConfig", shareGiftConfig(p));
    data.push_back("userGacha", gachaConfig(p));
    data.push_back("loginGift", loginGift);
    data.push_back("userCards", cardList(p));
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}

// The checks run from length to characters to names in use, and the first that fails decides the
// status. The name is assigned only after all have passed, which relies on refuseWithStatus not
// returning.
ActReply GameWorld::setNick(Player& p, const JSONNode& params) {
    needObject(params);
    // A missing "nick" becomes an empty text and is refused by the length check with -5.
    const std::string nick = params.has("nick") ? playerText(params, "nick", 64) : "";
    // Counts characters, not bytes: 12 characters of three bytes each are 36 bytes and still fit.
    const size_t length = utf8CharacterCount(nick);
    if (length < 1 || length > 12)
        refuseWithStatus(-5);
    if (std::any_of(nick.begin(), nick.end(),
                    [](char c) { return isSpecial(static_cast<unsigned char>(c)); }))
        refuseWithStatus(-1);
    // Names of the content's own players are taken too; they are compared here because the query
    // below looks only in the players table.
    for (const SimPlayer& other : m_content.players)
        if (other.nick == nick)
            refuseWithStatus(-2);
    // The player's own row is left out, so setting the present name again is accepted.
    GameStatement taken(m_db, "SELECT 1 FROM players WHERE nick = ? AND id <> ?");
    taken.bind(1, nick).bind(2, p.id);
    if (taken.step())
        refuseWithStatus(-2);
    p.nick = nick;
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("userData", userData(p));
    return ActReply{0, data};
}

// The element can be chosen once. A later call changes nothing and is refused with -2, but that
// refusal carries the player's cards and figures.
ActReply GameWorld::setClass(Player& p, const JSONNode& params) {
    const int cls = static_cast<int>(intParam(params, "class", 1, 3));
    if (p.cls >= 1) {
        // The game reads a player's figures this way after a lost reply: the
        // summon configuration comes with them, so a draw's price shows as
        // the world has it.
        JSONNode data = JSONNode::object();
        data.push_back("userCards", cardList(p));
        data.push_back("userData", userData(p));
        data.push_back("userGacha", gachaConfig(p));
        refuseWithStatus(-2, data);
    }
    p.cls = cls;
    // The starting element brings its cards, standing in the team in order.
    int slot = 0;
    // The first starter card gets slot 0, which setTeam treats as the leader's, the next one slot
    // 1, and so on in the configured order.
    for (int cardId : m_content.login.starterCards.at(cls))
        addCard(p, cardId, 1, slot++);
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("userCards", cardList(p));
    data.push_back("userData", userData(p));
    data.push_back("userGiftsCount", notice(p).find("userGiftCount"));
    return ActReply{0, data};
}

// Spends gems on a task. The task only has to exist; nothing about it is stored here.
ActReply GameWorld::useGems(Player& p, const JSONNode& params) {
    const long long count = intParam(params, "count", 1, 1000);
    const int missionId = static_cast<int>(intParam(params, "missionId", 0, 2000000000));
    // Called for its check alone: the value must be 0 or 1, and the result is not used.
    intParam(params, "isClear", 0, 1);
    if (!m_content.task(missionId))
        throw BadParam{"missionId names no task"};
    // Checked before the subtraction, so spending cannot take the balance below zero. The refusal
    // carries the player's present figures.
    if (p.gems < count) {
        JSONNode data = JSONNode::object();
        data.push_back("userData", userData(p));
        refuseWithStatus(-1, data);
    }
    p.gems -= count;
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("userData", userData(p));
    return ActReply{0, data};
}

ActReply GameWorld::setMissionIdx(Player& p, const JSONNode& params) {
    const int id = static_cast<int>(intParam(params, "id", 1, 99));
    // The range above lets 8 to 98 through, so they are refused here. An id lower than the stored
    // step is answered with status 0 but changes nothing: after 99, a 3 leaves 99.
    if (id > 7 && id != 99)
        throw BadParam{"id is neither 1 to 7 nor 99"};
    // The tutorial only moves forward.
    p.missionIdx = std::max(p.missionIdx, id);
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    return ActReply{0, data};
}

ActReply GameWorld::shareGift(Player& p, const JSONNode& params) {
    const int occasion = static_cast<int>(intParam(params, "type", 0, 10));
    const auto& gifts = m_content.login.shareGifts;
    GameStatement query(m_db, "SELECT day FROM share_gift_taken WHERE player_id = ? AND occasion = ?");
    query.bind(1, p.id).bind(2, occasion);
    const bool taken = query.step() && query.integer(0) == today();
    // "type" may be as high as 10 while the configured list may be shorter, so the size is
    // compared before the list is indexed below.
    if (occasion >= static_cast<int>(gifts.size()) || taken) {
        JSONNode data = JSONNode::object();
        data.push_back("shareGiftConfig", shareGiftConfig(p));
        refuseWithStatus(-1, data);
    }
    // Type 1 pays coins, type 2 pays pt, and every other type pays gems.
    const LoginSpec::ShareGift& gift = gifts[occasion];
    if (gift.type == 1)
        p.coins += gift.val;
    else if (gift.type == 2)
        p.pt += gift.val;
    else
        p.gems += gift.val;
    // One row per player and occasion holds only the last day taken. The conflict clause needs a
    // unique key over those two columns; a later day overwrites the row instead of adding one.
    GameStatement mark(m_db, "INSERT INTO share_gift_taken (player_id, occasion, day) VALUES (?, ?, ?) "
                             "ON CONFLICT (player_id, occasion) DO UPDATE SET day = excluded.day");
    mark.bind(1, p.id).bind(2, occasion).bind(3, today()).run();
    JSONNode user = JSONNode::object();
    user.push_back("userInfo_Coins", JSONNode(p.coins));
    user.push_back("userInfo_Gems", JSONNode(p.gems));
    user.push_back("userInfo_ptVal", JSONNode(p.pt));
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    // Built after the row is written, so the gift just taken already shows hasGift 0.
    data.push_back("shareGiftConfig", shareGiftConfig(p));
    data.push_back("userData", user);
    return ActReply{0, data};
}

ActReply GameWorld::logPlaytime(Player& p, const JSONNode& params) {
    // The upper bound is ten years of 365 days, in seconds. Each accepted report adds a row of its
    // own; nothing is summed up here.
    const long long seconds = intParam(params, "time", 0, 10LL * 365 * 86400);
    GameStatement insert(m_db, "INSERT INTO playtime_log (player_id, seconds, time) VALUES (?, ?, ?)");
    insert.bind(1, p.id).bind(2, seconds).bind(3, now()).run();
    return ActReply{0, JSONNode::object()};
}

ActReply GameWorld::logShare(Player& p, const JSONNode& params) {
    // As with the playtime, each call adds a row with the present time, and the reply is an empty
    // object.
    const long long type = intParam(params, "type", 1, 3);
    GameStatement insert(m_db, "INSERT INTO share_log (player_id, type, time) VALUES (?, ?, ?)");
    insert.bind(1, p.id).bind(2, type).bind(3, now()).run();
    return ActReply{0, JSONNode::object()};
}
