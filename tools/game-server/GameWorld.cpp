/*
 * Carries an act for one player from lookup to reply, and holds the helpers behind it: clock and
 * day arithmetic, player and card rows, random draws and the records replies are built from.
 * answer() takes the lock and calls answerOnce(), which loads or creates the Player, refills its
 * stamina, runs the handler found in rules(), then saves the row and commits. A handler works on
 * the Player in memory, which savePlayer() writes afterwards, while addCard() and markGot() write
 * their rows at once. Both happen in the same open transaction, so a return before the commit
 * undoes them together. The helpers take no lock themselves and rely on the one answer() holds.
 */
#include "tools/game-server/GameWorld.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "tools/game-server/ActSupport.h"

namespace {
// One SplitMix64 step: the state moves on by a fixed odd constant, wrapping at 64 bits, and the
// result is a scrambled copy of it. The caller must keep the changed state, or the next call
// returns the same number.
uint64_t splitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// loadPlayer() reads these columns by position, so a column added or moved here needs the same
// change there. savePlayer() spells out its own list.
const char* const kPlayerColumns =
    "id, uuid, uid, nick, class, level, exp, coins, gems, power, power_time, bag_max, bag_max_buy, "
    "friends_max, pt, login_days, login_day, gift_pending, last_login, mission_idx, gacha_count, rng_state, "
    "next_card, created";
} // namespace

// The table is built on the first call and never changed, so it can be read without the world's
// lock. A badStatus other than 1 goes out as "status" under retCode 0: bad parameters give
// {"status": -2} for task/begin, but retCode -1 for user/login.
const std::map<std::string, GameWorld::ActRule>& GameWorld::rules() {
    // badStatus 1 marks acts whose reply has no "status": their bad
    // parameters are refused with retCode -1.
    static const std::map<std::string, ActRule> table = {
        {"user/login", {&GameWorld::login, 1}},
        {"user/setNick", {&GameWorld::setNick, -1}},
        {"user/setClass", {&GameWorld::setClass, -1}},
        {"user/useGems", {&GameWorld::useGems, -1}},
        {"user/setMissionIdx", {&GameWorld::setMissionIdx, 1}},
        {"user/shareGift", {&GameWorld::shareGift, -1}},
        {"log/playtime", {&GameWorld::logPlaytime, 1}},
        {"log/share", {&GameWorld::logShare, 1}},
        {"task/all", {&GameWorld::taskAll, 1}},
        {"task/begin", {&GameWorld::taskBegin, -2}},
        {"task/portend", {&GameWorld::taskPortend, -2}},
        {"task/helpers", {&GameWorld::taskHelpers, 1}},
        {"gacha/get", {&GameWorld::gachaGet, -2}},
        {"bags/cardSpecialCombine", {&GameWorld::cardSpecialCombine, -1}},
        {"bags/cardNormalCombine", {&GameWorld::cardNormalCombine, -1}},
        {"bags/cardSale", {&GameWorld::cardSale, -1}},
        {"user/setTeam", {&GameWorld::setTeam, -1}},
        {"friend/add", {&GameWorld::friendAdd, -3}},
        {"friend/delete", {&GameWorld::friendDelete, -3}},
        {"friend/all", {&GameWorld::friendAll, 1}},
        {"friend/inviters", {&GameWorld::friendInviters, 1}},
        {"friend/invitees", {&GameWorld::friendInvitees, 1}},
        {"friend/random", {&GameWorld::friendRandom, 1}},
        {"friend/search", {&GameWorld::friendSearch, 1}},
        {"buy/item", {&GameWorld::buyItem, -4}},
        {"gift/getMyGifts", {&GameWorld::getMyGifts, 1}},
        {"gift/awardMyGifts", {&GameWorld::awardMyGifts, 1}},
        {"notes/getMyNotes", {&GameWorld::getMyNotes, 1}},
        {"notes/getFrdNotes", {&GameWorld::getFrdNotes, 1}},
        {"notes/addNotes", {&GameWorld::addNotes, -1}},
        {"notes/delMyNotes", {&GameWorld::delMyNotes, 1}},
        {"user/delete", {&GameWorld::deletePlayer, 1}},
        {"user/setGiftUid", {&GameWorld::setGiftUid, -1}},
    };
    return table;
}

bool GameWorld::knowsAct(const std::string& act) {
    return rules().count(act) != 0;
}

// The first day is read in the body because readFirstDay() needs the database and the clock, both
// set by then. The catalogue and the combine table depend on the content alone, so they are built
// once here and reused by loginConfig().
GameWorld::GameWorld(const GameContent& content, GameDatabase& db, uint64_t seed, Clock clock)
    : m_content(content), m_db(db), m_seed(seed), m_clock(std::move(clock)) {
    m_firstDay = readFirstDay();
    m_catalogue = JSONNode::array();
    m_specCombine = JSONNode::object();
    for (const auto& [id, kind] : m_content.cards) {
        m_catalogue.push_back(catalogueRecord(m_content, kind));
        // An evolvesFrom of 0 means the card is not the result of an evolution. The row is keyed
        // by the card evolved from and lists the materials with the result last: card 12 evolving
        // from 5 with materials 7 and 8 gives "5": [7, 8, 12].
        if (kind.evolvesFrom) {
            JSONNode row = JSONNode::array();
            for (int material : kind.evolveMaterials)
                row.push_back(JSONNode(material));
            row.push_back(JSONNode(id));
            m_specCombine.push_back(std::to_string(kind.evolvesFrom), row);
        }
    }
}

long long GameWorld::now() const {
    return m_clock ? m_clock() : static_cast<long long>(std::time(nullptr));
}

// The UTC offset is added before the division so that the day changes at local midnight. At 84600
// seconds (23:30 UTC) with an offset of 3600, the sum is 88200 and the day is 1, though it is
// still day 0 in UTC.
long long GameWorld::today() const {
    const time_t t = static_cast<time_t>(now());
    tm local{};
    localtime_r(&t, &local);
    return (static_cast<long long>(t) + local.tm_gmtoff) / 86400;
}

// A stored day wins over the other two sources, so the INSERT runs just once in a world's life.
// The inner blocks end each query's statement before the INSERT runs.
long long GameWorld::readFirstDay() {
    {
        GameStatement stored(m_db, "SELECT first_day FROM world");
        if (stored.step())
            return stored.integer(0);
    }
    long long day = today();
    {
        // MIN over an empty table still returns one row, holding NULL, so step() alone does not
        // show that there are players.
        GameStatement earliest(m_db, "SELECT MIN(created) FROM players");
        if (earliest.step() && !earliest.isNull(0))
            day = localDayOf(earliest.integer(0));
    }
    GameStatement(m_db, "INSERT INTO world (first_day) VALUES (?)").bind(1, day).run();
    return day;
}

// length must not be 0. The remainder is taken twice because a clock set before the first day
// makes the difference negative: -2 in a round of 7 gives -2, then 5 after adding 7, a valid
// index.
size_t GameWorld::dayOfRound(size_t length) const {
    const long long days = static_cast<long long>(length);
    return static_cast<size_t>(((today() - m_firstDay) % days + days) % days);
}

// Undoes the offset today() added: day 1 at an offset of 3600 starts at 86400 - 3600 = 82800 epoch
// seconds.
long long GameWorld::localMidnight() const {
    const time_t t = static_cast<time_t>(now());
    tm local{};
    localtime_r(&t, &local);
    return today() * 86400 - local.tm_gmtoff;
}

int GameWorld::localHour() const {
    const time_t t = static_cast<time_t>(now());
    tm local{};
    localtime_r(&t, &local);
    return local.tm_hour;
}

// The lock is held over both tries, so no other act comes between them. Database errors other than
// a lack of space go straight to the caller.
ActReply GameWorld::answer(const std::string& uuid, const std::string& act, const JSONNode& params) {
    std::lock_guard<std::mutex> lock(m_mutex);
    try {
        return answerOnce(uuid, act, params);
    } catch (const GameDbError& failure) {
        // The transaction lives inside answerOnce(), so it has already been unwound when this runs
        // and the checkpoint is made outside it.
        if (!failure.outOfSpace())
            throw;
        // Rolled back whole. The journal carried into the world and emptied
        // may give back the room the act needs: it is tried once more.
        const std::string why = m_db.checkpoint();
        // An empty text from the checkpoint means it succeeded. The act is tried again either way.
        std::fprintf(
            stderr,
            "game-server: no room on the disk for the world's writes (%s); %s%s; %s tried once more\n",
            failure.what(),
            why.empty() ? "its journal carried into it" : "its journal not carried into it: ", why.c_str(),
            act.c_str());
        // A failure here is not caught again, since a handler does not cover its own body: it
        // reaches the caller, and there is no third try.
        return answerOnce(uuid, act, params);
    }
}

// The commit near the end is the one way changes are kept. Each earlier return, and any exception,
// leaves through the transaction's destructor, which rolls back even a player created by this very
// call.
ActReply GameWorld::answerOnce(const std::string& uuid, const std::string& act, const JSONNode& params) {
    auto rule = rules().find(act);
    if (rule == rules().end())
        return ActReply{-3, JSONNode()};
    GameTransaction transaction(m_db);
    m_doneOf = -1; // a rolled-back act may have left its own view
    Player player;
    bool created = false;
    // A login is what makes a player; any other act from an unknown uuid gets -6 and leaves no row
    // behind.
    if (!loadPlayer(uuid, player)) {
        if (act != "user/login") {
            std::fprintf(stderr, "game-server: %s from a device with no player\n", act.c_str());
            return ActReply{-6, JSONNode()};
        }
        player = createPlayer(uuid);
        created = true;
    }
    // Done before the handler runs, so that it sees the stamina as of now and not as last stored.
    regenerate(player);
    // A retry of a paid act the server has answered: the same answer, and
    // nothing acted again (the transaction rolls back).
    const std::string reqId = keepsAnswers(act) ? paidActId(params) : std::string();
    if (!reqId.empty())
        if (std::optional<ActReply> kept = keptAnswer(player, act, reqId, params)) {
            // A kept reply with another retCode is the refusal of an id reused with different
            // params, so it is not logged as a retry.
            if (kept->retCode == 0)
                std::fprintf(stderr, "game-server: %s answered again for its retry\n", act.c_str());
            return *kept;
        }
    // Copied after regenerate(), so refilled stamina alone does not cause a write. Nothing is lost
    // by that: the stored power and powerTime give the same refill at the next load.
    const Player loaded = player;
    ActReply reply;
    try {
        reply = (this->*(rule->second.handler))(player, params);
    } catch (const BadParam& bad) {
        // The handler may have written rows before it found the bad parameter; returning without a
        // commit takes them back.
        std::fprintf(stderr, "game-server: %s refused: %s\n", act.c_str(), bad.what.c_str());
        if (rule->second.badStatus == 1)
            return ActReply{-1, JSONNode()};
        JSONNode data = JSONNode::object();
        data.push_back("status", JSONNode(rule->second.badStatus));
        return ActReply{0, data};
    } catch (const Refusal& refusal) {
        // A Refusal brings its finished reply with it, and is rolled back like a bad parameter.
        std::fprintf(stderr, "game-server: %s refused with status %lld\n", act.c_str(),
                     refusal.reply.retData.find("status").asInt());
        return refusal.reply;
    }
    // A new player is saved whatever the handler did, because the INSERT in createPlayer() left a
    // placeholder uid and none of the starting values in the row.
    if (created || !samePlayer(player, loaded))
        savePlayer(player);
    // Kept before the commit, so the act and its answer are stored together or not at all.
    // Otherwise a crash between the two could let a retry charge the player twice.
    if (!reqId.empty())
        keepAnswer(player, act, reqId, params, reply);
    transaction.commit();
    return reply;
}

// Compares the fields savePlayer() writes; id, uuid and created are left out because it does not
// write them. A new saved field must be added here too, or an act that changes nothing else would
// lose its change.
bool GameWorld::samePlayer(const Player& a, const Player& b) {
    return a.uid == b.uid && a.nick == b.nick && a.cls == b.cls && a.level == b.level && a.exp == b.exp &&
           a.coins == b.coins && a.gems == b.gems && a.power == b.power && a.powerTime == b.powerTime &&
           a.bagMax == b.bagMax && a.bagMaxBuy == b.bagMaxBuy && a.friendsMax == b.friendsMax &&
           a.pt == b.pt && a.loginDays == b.loginDays && a.loginDay == b.loginDay &&
           a.giftPending == b.giftPending && a.lastLogin == b.lastLogin && a.missionIdx == b.missionIdx &&
           a.gachaCount == b.gachaCount && a.rngState == b.rngState && a.nextCard == b.nextCard;
}

// Returns false and leaves p as it was when the uuid has no row.
bool GameWorld::loadPlayer(const std::string& uuid, Player& p) {
    GameStatement query(m_db,
                        (std::string("SELECT ") + kPlayerColumns + " FROM players WHERE uuid = ?").c_str());
    query.bind(1, uuid);
    if (!query.step())
        return false;
    // The reads below follow the order of kPlayerColumns exactly; the counter moves on with each
    // one.
    int c = 0;
    p.id = query.integer(c++);
    p.uuid = query.text(c++);
    p.uid = query.text(c++);
    p.nick = query.text(c++);
    p.cls = static_cast<int>(query.integer(c++));
    p.level = static_cast<int>(query.integer(c++));
    p.exp = query.integer(c++);
    p.coins = query.integer(c++);
    p.gems = query.integer(c++);
    p.power = static_cast<int>(query.integer(c++));
    p.powerTime = query.integer(c++);
    p.bagMax = static_cast<int>(query.integer(c++));
    p.bagMaxBuy = static_cast<int>(query.integer(c++));
    p.friendsMax = static_cast<int>(query.integer(c++));
    p.pt = query.integer(c++);
    p.loginDays = static_cast<int>(query.integer(c++));
    p.loginDay = query.integer(c++);
    p.giftPending = static_cast<int>(query.integer(c++));
    p.lastLogin = query.integer(c++);
    p.missionIdx = static_cast<int>(query.integer(c++));
    p.gachaCount = static_cast<int>(query.integer(c++));
    // SQLite integers are signed 64-bit, so the state is stored as one and cast back here with its
    // bits unchanged.
    p.rngState = static_cast<uint64_t>(query.integer(c++));
    p.nextCard = query.integer(c++);
    p.created = query.integer(c++);
    return true;
}

// Inserts a bare row to obtain the id, then fills in the rest in memory. The caller must save the
// result, as answerOnce() does for a created player.
GameWorld::Player GameWorld::createPlayer(const std::string& uuid) {
    const LoginSpec& login = m_content.login;
    Player p;
    p.uuid = uuid;
    p.level = 1;
    p.coins = login.newCoins;
    p.gems = login.newGems;
    p.pt = login.newPt;
    p.power = login.levels.powerMaxAt(1);
    p.powerTime = now();
    p.bagMax = login.bagMax;
    p.bagMaxBuy = login.bagMaxBuy;
    p.friendsMax = login.levels.friendsMaxAt(1);
    p.created = now();
    // Past every id a removed player had: a new player never takes over an old ID.
    GameStatement insert(m_db, "INSERT INTO players (id, uuid, uid, rng_state, created) VALUES ("
                               "1 + MAX(IFNULL((SELECT MAX(id) FROM players), 0), "
                               "IFNULL((SELECT MAX(id) FROM removed_players), 0)), ?, ?, 0, ?)");
    // The real uid is worked out from the id, which is not known until the row exists, so a
    // placeholder made from the uuid holds its place.
    insert.bind(1, uuid).bind(2, "pending:" + uuid).bind(3, p.created).run();
    // Must be read before addCard() below inserts rows of its own and changes the last insert id.
    p.id = m_db.lastInsertId();
    // Real players' ids are 1 followed by digits; simulated ones start with 9.
    p.uid = std::to_string(100000 + p.id);
    // Multiplying by an odd constant keeps different ids different in 64 bits, and one mixing step
    // turns them into unrelated starting states. The same seed and id start the same sequence.
    uint64_t mix = m_seed ^ (static_cast<uint64_t>(p.id) * 0xD1B54A32D192ED03ull);
    p.rngState = splitMix(mix);
    // Needs p.id for the card rows and moves p.nextCard on, so it comes after the id is set and
    // before the player is saved.
    for (int cardId : login.extraCards)
        addCard(p, cardId, 1);
    if (m_pastTutorialElement)
        passTutorial(p);
    return p;
}

void GameWorld::savePlayer(const Player& p) {
    GameStatement update(
        m_db, "UPDATE players SET uid=?, nick=?, class=?, level=?, exp=?, coins=?, gems=?, power=?, "
              "power_time=?, bag_max=?, bag_max_buy=?, friends_max=?, pt=?, login_days=?, login_day=?, "
              "gift_pending=?, last_login=?, mission_idx=?, gacha_count=?, rng_state=?, next_card=? "
              "WHERE id=?");
    // The order must match the SET list from class to next_card. These 19 values fill placeholders
    // 3 to 21, after uid and nick, and the id takes 22.
    const long long values[] = {p.cls,        p.level,       p.exp,
                                p.coins,      p.gems,        p.power,
                                p.powerTime,  p.bagMax,      p.bagMaxBuy,
                                p.friendsMax, p.pt,          p.loginDays,
                                p.loginDay,   p.giftPending, p.lastLogin,
                                p.missionIdx, p.gachaCount,  static_cast<long long>(p.rngState),
                                p.nextCard};
    update.bind(1, p.uid);
    update.bind(2, p.nick);
    int column = 3;
    for (long long value : values)
        update.bind(column++, value);
    update.bind(column, p.id);
    update.run();
}

// Whole periods are paid out and the remainder is carried over. With a period of 300, powerTime
// 1000, power 5 of 10 and the clock at 1700, two points are gained: power becomes 7 and powerTime
// 1600, so 100 seconds already count towards the next point.
void GameWorld::regenerate(Player& p) {
    // One stamina point per timer period, as the header bar counts it;
    // powerTime is where the running period began.
    const int max = m_content.login.levels.powerMaxAt(p.level);
    const long long t = now();
    // While full nothing runs; spending restarts the period (task/begin).
    if (p.power >= max)
        return;
    if (t < p.powerTime) { // the clock went back: start the period again
        p.powerTime = t;
        return;
    }
    const long long period = m_content.login.powerTimer;
    const long long gained = (t - p.powerTime) / period;
    // The sum is made and capped as long long, so a very long absence cannot overflow the int.
    p.power = static_cast<int>(std::min<long long>(max, p.power + gained));
    // On reaching the maximum the remainder is dropped, since no period runs while the stamina is
    // full.
    p.powerTime = p.power >= max ? t : p.powerTime + gained * period;
}

// Advances the state inside the Player, which is stored when the act is accepted. A refused act
// leaves the stored state alone, so the next try draws the same numbers.
uint64_t GameWorld::draw(Player& p) {
    return splitMix(p.rngState);
}

// Gives 0 to bound - 1: a draw of 23 with bound 5 gives 3. A bound of 1 or less gives 0 without
// using up a draw, so adding a draw there would shift the later results of the same player.
int GameWorld::drawBelow(Player& p, int bound) {
    return bound <= 1 ? 0 : static_cast<int>(draw(p) % static_cast<uint64_t>(bound));
}

std::vector<OwnedCard> GameWorld::cards(const Player& p) {
    GameStatement query(m_db,
                        "SELECT card_index, card_id, level, exp, skill_level, team_idx, got_time FROM cards "
                        "WHERE player_id = ? ORDER BY card_index");
    query.bind(1, p.id);
    std::vector<OwnedCard> out;
    while (query.step()) {
        OwnedCard card;
        card.cardIndex = query.integer(0);
        card.cardId = static_cast<int>(query.integer(1));
        card.level = static_cast<int>(query.integer(2));
        card.exp = query.integer(3);
        card.skillLevel = static_cast<int>(query.integer(4));
        // NULL in the database stands for a card outside the team, and is -1 in memory.
        card.teamIdx = query.isNull(5) ? -1 : static_cast<int>(query.integer(5));
        card.gotTime = query.integer(6);
        out.push_back(card);
    }
    return out;
}

JSONNode GameWorld::cardList(const Player& p) {
    JSONNode list = JSONNode::array();
    for (const OwnedCard& card : cards(p))
        list.push_back(ownedCardRecord(card, ownedCardData(card.cardId, card.level)));
    return list;
}

// The first request for a kind and level builds the record; later ones get the same one. An
// unknown kind is remembered as null. The returned reference stays valid as the cache grows,
// because a std::map does not move its entries.
const JSONNode& GameWorld::ownedCardData(int cardId, int level) {
    auto [at, added] = m_ownedCardData.try_emplace({cardId, level});
    if (added)
        if (const CardKind* kind = m_content.card(cardId))
            at->second = cardDataRecord(m_content, *kind, level, true);
    return at->second;
}

int GameWorld::cardCount(const Player& p) {
    GameStatement query(m_db, "SELECT COUNT(*) FROM cards WHERE player_id = ?");
    query.bind(1, p.id);
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

// Writes the card row at once but moves nextCard on in memory only, so the player must be saved in
// the same act or the index would be handed out again. The room left in the bag is not checked
// here; that is up to the caller.
long long GameWorld::addCard(Player& p, int cardId, int level, int teamIdx) {
    // May be null for an id the content lacks; the card is then stored with 0 exp.
    const CardKind* kind = m_content.card(cardId);
    const long long index = p.nextCard++;
    GameStatement insert(m_db,
                         "INSERT INTO cards (player_id, card_index, card_id, level, exp, team_idx, got_time) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, p.id).bind(2, index).bind(3, cardId).bind(4, level).bind(5, kind ? cardExpAt(*kind, level)
                                                                                    : 0);
    if (teamIdx >= 0)
        insert.bind(6, teamIdx);
    else
        insert.bindNull(6);
    insert.bind(7, now()).run();
    markGot(p, cardId, 1);
    return index;
}

// MAX keeps the state from going down: a card already at 1 stays at 1 when it is marked 0 later.
void GameWorld::markGot(const Player& p, int cardId, int state) {
    GameStatement upsert(m_db,
                         "INSERT INTO got_cards (player_id, card_id, state) VALUES (?, ?, ?) "
                         "ON CONFLICT (player_id, card_id) DO UPDATE SET state = MAX(state, excluded.state)");
    upsert.bind(1, p.id).bind(2, cardId).bind(3, state).run();
}

JSONNode GameWorld::gotCards(const Player& p) {
    GameStatement query(m_db, "SELECT card_id, state FROM got_cards WHERE player_id = ? ORDER BY card_id");
    query.bind(1, p.id);
    JSONNode list = JSONNode::array();
    // The entry is the card id and a flag: "12_1" for a state other than 0, "12_0" for 0.
    while (query.step())
        list.push_back(JSONNode(std::to_string(query.integer(0)) + (query.integer(1) ? "_1" : "_0")));
    return list;
}

bool GameWorld::isFriend(const Player& p, const std::string& uid) {
    GameStatement query(m_db, "SELECT 1 FROM friends WHERE player_id = ? AND friend_uid = ?");
    query.bind(1, p.id).bind(2, uid);
    return query.step();
}

// Requests in both directions share this table, so outgoing = 1 keeps out one that uid sent to the
// player.
bool GameWorld::hasSentRequest(const Player& p, const std::string& uid) {
    GameStatement query(
        m_db, "SELECT 1 FROM friend_requests WHERE player_id = ? AND other_uid = ? AND outgoing = 1");
    query.bind(1, p.id).bind(2, uid);
    return query.step();
}

int GameWorld::friendCount(const Player& p) {
    GameStatement query(m_db, "SELECT COUNT(*) FROM friends WHERE player_id = ?");
    query.bind(1, p.id);
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

JSONNode GameWorld::userData(const Player& p) {
    const LevelRules& levels = m_content.login.levels;
    JSONNode team = JSONNode::array();
    JSONNode headImg;
    std::vector<OwnedCard> owned = cards(p);
    // Puts the team in slot order. Cards outside it have -1, so they sort to the front and are
    // skipped below.
    std::sort(owned.begin(), owned.end(),
              [](const OwnedCard& a, const OwnedCard& b) { return a.teamIdx < b.teamIdx; });
    for (const OwnedCard& card : owned) {
        if (card.teamIdx < 0)
            continue;
        JSONNode record = ownedCardRecord(m_content, card, true);
        // The card in slot 0 is also the player's head image.
        if (card.teamIdx == 0)
            headImg = record;
        team.push_back(record);
    }
    JSONNode data = JSONNode::object();
    data.push_back("UID", JSONNode(p.uid));
    data.push_back("userInfo_Nick", JSONNode(p.nick));
    // With no card in slot 0 the field is sent as an empty text instead of null.
    data.push_back("userInfo_headImg", headImg.exists() ? headImg : JSONNode(""));
    data.push_back("userInfo_Class", JSONNode(p.cls));
    data.push_back("userInfo_Lv", JSONNode(p.level));
    data.push_back("userInfo_Exp", JSONNode(p.exp));
    data.push_back("userInfo_baseExp", JSONNode(levels.expAt(p.level)));
    // Capped at the last level, where the next and the base exp are therefore equal.
    data.push_back("userInfo_nextExp", JSONNode(levels.expAt(std::min(p.level + 1, levels.maxLevel))));
    data.push_back("userInfo_Gems", JSONNode(p.gems));
    data.push_back("userInfo_Coins", JSONNode(p.coins));
    data.push_back("userInfo_Power", JSONNode(p.power));
    data.push_back("userInfo_powerMax", JSONNode(levels.powerMaxAt(p.level)));
    // This is the moment the running period began; its length goes out as "POWERTIMER" in
    // loginConfig().
    data.push_back("userInfo_powerTimer", JSONNode(p.powerTime));
    data.push_back("userInfo_ptVal", JSONNode(p.pt));
    data.push_back("userInfo_friendsCount", JSONNode(friendCount(p)));
    data.push_back("userInfo_friendsCountMax", JSONNode(p.friendsMax));
    data.push_back("userInfo_missionIdx", JSONNode(p.missionIdx));
    data.push_back("userInfo_costVal", JSONNode(levels.costAt(p.level)));
    data.push_back("userInfo_loginDays", JSONNode(p.loginDays));
    data.push_back("userBag_cardMaxSize", JSONNode(p.bagMax));
    data.push_back("userBag_cardMaxBuySize", JSONNode(p.bagMaxBuy));
    data.push_back("userBag_gotCards", gotCards(p));
    data.push_back("regGift_uid", JSONNode(referrerOf(p)));
    data.push_back("regGift_num", JSONNode(referredBy(p.id, p.uid)));
    data.push_back("userInfo_Team", team);
    return data;
}

// Builds a simulated player's record as seen by this player; a uid the content does not know gives
// an empty object.
JSONNode GameWorld::helperRecord(const Player& p, const std::string& uid) {
    const SimPlayer* sim = m_content.player(uid);
    JSONNode record = JSONNode::object();
    if (!sim)
        return record;
    const LoginSpec& login = m_content.login;
    const bool friendOf = isFriend(p, uid);
    long long wait = 0;
    {
        GameStatement query(m_db,
                            "SELECT used_time FROM helpers_used WHERE player_id = ? AND helper_uid = ?");
        query.bind(1, p.id).bind(2, uid);
        // Seconds until this friend gives points again: with a cooldown of 3600 and a use 1000
        // seconds ago, 2600 are left and "hlppt" below is 0. For a stranger it stays 0, whatever
        // the table holds.
        if (friendOf && query.step())
            wait = std::max(0LL, query.integer(0) + login.helperFriendCooldown - now());
    }
    JSONNode team = JSONNode::array();
    // The leader opens the team and serves as the head image too; the other members are shown at
    // level 1.
    JSONNode leader = looseCardRecord(m_content, sim->leaderCardId, sim->leaderLevel);
    team.push_back(leader);
    for (int cardId : sim->team)
        team.push_back(looseCardRecord(m_content, cardId, 1));
    record.push_back("UID", JSONNode(sim->uid));
    record.push_back("userInfo_Nick", JSONNode(sim->nick));
    record.push_back("userInfo_Lv", JSONNode(sim->level));
    record.push_back("isfrd", JSONNode(friendOf ? 1 : 0));
    // The player's own friend request to this helper, still unanswered: the
    // task result then does not offer to send another one.
    record.push_back("isfrdreq", JSONNode(!friendOf && hasSentRequest(p, uid) ? 1 : 0));
    // Points are earned once per cooldown from a friend; a stranger always
    // gives the stranger's points.
    record.push_back(
        "hlppt", JSONNode(friendOf ? (wait > 0 ? 0 : login.helperFriendPoints) : login.helperStrangerPoints));
    record.push_back("battleHelper_Time", JSONNode(wait));
    // Counted back from the present, so a simulated player seems to have logged in equally long
    // ago whenever it is looked at.
    record.push_back("lastLogin_Time", JSONNode(now() - sim->lastLoginAgo));
    record.push_back("userInfo_headImg", leader);
    record.push_back("userInfo_Team", team);
    return record;
}

// The settings sent to the game; the catalogue and combine table come ready from the constructor,
// the rest from the login content.
JSONNode GameWorld::loginConfig() {
    const LoginSpec& login = m_content.login;
    JSONNode config = JSONNode::object();
    config.push_back("buy_item", login.buyItem);
    config.push_back("POWERTIMER", JSONNode(login.powerTimer));
    config.push_back("spec_combine", m_specCombine);
    config.push_back("allCardBaseInfo", m_catalogue);
    config.push_back("welcome_head", JSONNode(login.welcomeHead));
    config.push_back("otherConfig", login.otherConfig);
    return config;
}
