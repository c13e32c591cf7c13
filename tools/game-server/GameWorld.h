#pragma once
// The single-player game world behind the local game server: the rules of
// every act, applied to the SQLite database.
//
// answer() runs one act for the player named by the envelope's "uuid" inside
// one transaction: an accepted act commits whole; a refusal, a bad parameter
// or a failure rolls back, so nothing changes. An act that finds no room on
// the disk for its writes is tried once more after the journal is carried
// into the world (GameDatabase::checkpoint), with one line saying so.
//
// Paid acts (keepsAnswers) may carry the game's own id of the player's act,
// "reqId" in their params, the same for every retry of that act: the answer
// of an accepted one is kept with the act and its params (PaidActAnswers.cpp),
// and a retry with that id gets it again, nothing acted or charged twice. The
// same act under the id with other params is refused as a broken request
// (retCode -1), nothing done. Random draws (drops, summons)
// come from a generator kept per player in the database, seeded from the
// world seed and the player, so the same acts give the same results.
//
// Thread-safe: one lock serialises the acts.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/json/JSONNode.h"
#include "tools/game-server/CardRecords.h"
#include "tools/game-server/GameContent.h"
#include "tools/game-server/GameDatabase.h"

struct ActReply {
    int retCode = 0;  // the envelope's "retCode"
    JSONNode retData; // null when the act has none
};

class GameWorld {
public:
    using Clock = std::function<long long()>; // seconds since the epoch

    // content and db must outlive the world. Without a clock the system clock
    // is used.
    GameWorld(const GameContent& content, GameDatabase& db, uint64_t seed, Clock clock = {});

    ActReply answer(const std::string& uuid, const std::string& act, const JSONNode& params);
    // True for the acts this world answers.
    static bool knowsAct(const std::string& act);
    // An act refused with `status` before the world acts on it (a server
    // refusing in its own words, RefusedActs.cpp): "status" and the player's
    // record as it stands, nothing acted, charged or kept.
    ActReply refusedAs(const std::string& uuid, long long status);
    long long now() const;

    // Whether the simulated player `uid` takes the friend request of the
    // player with database id playerId, under the world seed: the rule every
    // answer between logins follows (about three requests in four).
    static bool simAcceptsRequest(uint64_t seed, long long playerId, const std::string& uid);

    const GameContent& content() const { return m_content; }

    // Players created from now on start past the tutorial with the starting
    // cards of `element` (1 to 3; any other number turns this off): named,
    // the tutorial's tasks won and the card its summon gives in the bag, last
    // logged in a day before their first login. For journeys and manual play
    // of what comes after the tutorial.
    void startNewPlayersPastTutorial(int element);

    // The acts whose answers are kept for a retry with the same "reqId".
    static bool keepsAnswers(const std::string& act);
    // The params' "reqId" member, the game's id of the player's act: a text
    // of 1 to kMostPaidActIdBytes bytes; "" when there is none (any other
    // value is ignored, as a server that does not know the member does).
    static std::string paidActId(const JSONNode& params);
    static constexpr size_t kMostPaidActIdBytes = 64;
    // How long a player's answers are kept, in the order they were made
    // whatever the clock says: every answer of the last kKeptAnswerDays days
    // by the server's clock, the newest kNewestAnswersKept whatever their age
    // (a player back after weeks retries into them), and a revive until the
    // run it was bought in ends (its result, or a new begin). Never more than
    // kMostKeptAnswers: past it the oldest go, whatever they are.
    static constexpr int kKeptAnswerDays = 7;
    static constexpr int kNewestAnswersKept = 64;
    static constexpr int kMostKeptAnswers = 1024;

    // The player's tutorial step ("userInfo_missionIdx") from which the tutorial is over.
    static constexpr int kTutorialFinishedStep = 8;
    // task/begin asked again ("again": 1) for the run already begun: the
    // statuses besides 0 (the recorded rounds, charged once).
    static constexpr int kStatusNoBegunRun = -2;   // no open run of that task; nothing was charged
    static constexpr int kStatusRunGivenBack = -8; // it cannot be made again; its stamina came back

    struct Player {
        long long id = 0;
        std::string uuid, uid, nick;
        int cls = 0, level = 1;
        long long exp = 0, coins = 0, gems = 0;
        int power = 0;
        long long powerTime = 0;
        int bagMax = 0, bagMaxBuy = 0, friendsMax = 0;
        long long pt = 0;
        int loginDays = 0;
        long long loginDay = -1;
        int giftPending = 0;
        long long lastLogin = 0;
        int missionIdx = 0;
        int gachaCount = 0;
        uint64_t rngState = 0;
        long long nextCard = 0;
        long long created = 0;
    };

private:
    using Handler = ActReply (GameWorld::*)(Player&, const JSONNode&);
    struct ActRule {
        Handler handler;
        int badStatus; // "status" for bad parameters; 1 = no status: retCode -1
    };
    static const std::map<std::string, ActRule>& rules();

    // Players.
    bool loadPlayer(const std::string& uuid, Player& out);
    Player createPlayer(const std::string& uuid);
    // The new player as the tutorial leaves one (PastTutorial.cpp).
    void passTutorial(Player& p);
    void savePlayer(const Player& p);
    static bool samePlayer(const Player& a, const Player& b);
    void regenerate(Player& p);
    uint64_t draw(Player& p); // the player's random generator
    int drawBelow(Player& p, int bound);
    long long today() const; // local day number
    // The local day the world was made on (kept in its database): a world
    // made before it was kept takes the day its first player came, else the
    // day it is first opened.
    long long readFirstDay();
    // Today's place (0 to length - 1) in rounds of `length` days counted from
    // the world's first day: the round of helpers and the turn of the day's
    // gifts, so a new world's first days are alike whenever it is made.
    size_t dayOfRound(size_t length) const;
    int localHour() const;
    long long localMidnight() const; // today's local 00:00 in epoch seconds

    // The answer kept for the player's act of that id (PaidActAnswers.cpp):
    // none when the id is unknown, names another act, or a login of an
    // earlier day; a refusal (retCode -1) when the act came with other params.
    std::optional<ActReply> keptAnswer(const Player& p, const std::string& act, const std::string& reqId,
                                       const JSONNode& params);
    // Keeps an accepted act's answer under its id with its params, and lets
    // go of what is no longer kept (kKeptAnswerDays); a login only when it
    // paid the day's reward (any other login gives nothing a second one
    // would not).
    void keepAnswer(const Player& p, const std::string& act, const std::string& reqId, const JSONNode& params,
                    const ActReply& reply);
    // The player's run ended or was replaced: the revives bought in it are
    // kept no longer than any other answer.
    void runEnded(const Player& p);

    // Records.
    JSONNode userData(const Player& p);
    JSONNode cardList(const Player& p);
    // The "cardData" of an owned card of that kind and level (null for a kind
    // the catalogue lacks), built once and shared by every card list after:
    // long lists are mostly the same few records.
    const JSONNode& ownedCardData(int cardId, int level);
    std::vector<OwnedCard> cards(const Player& p);
    JSONNode gotCards(const Player& p);
    // The notice counters (NoticeCounters.cpp).
    JSONNode notice(const Player& p);
    // The helps other players took from this one since the last login, their
    // points added (HelperVisits.cpp): the login's "helperPT".
    JSONNode helperVisits(Player& p);
    JSONNode gachaConfig(const Player& p);
    JSONNode shareGiftConfig(const Player& p);
    JSONNode loginConfig();
    JSONNode taskList(const Player& p);
    JSONNode helperRecord(const Player& p, const std::string& uid);
    long long addCard(Player& p, int cardId, int level, int teamIdx = -1);
    void markGot(const Player& p, int cardId, int state);
    int cardCount(const Player& p);
    bool isFriend(const Player& p, const std::string& uid);
    // The player asked uid to be a friend and has had no answer yet.
    bool hasSentRequest(const Player& p, const std::string& uid);
    int friendCount(const Player& p);
    // A friendship or a request either way between the player and uid.
    bool hasTie(const Player& p, const std::string& uid);
    // A simulated player as the friend pages show it; an empty object for an
    // unknown uid.
    JSONNode friendRecord(const std::string& uid);
    // The records of the request list (incoming or outgoing), oldest first.
    JSONNode requestList(const Player& p, bool outgoing);
    // What happened while the player was away: simulated players answer the
    // requests sent to them and, on the first login of a later day, some send
    // requests of their own.
    void friendsBetweenLogins(Player& p, bool newDay);

    // Missions.
    int taskDone(const Player& p, int codenum);
    bool taskUnlocked(const Player& p, const SeriesSpec& series, const TaskSpec& task);
    // The player's tutorial step is below its end and a tutorial task is not won yet.
    bool tutorialRunning(const Player& p);
    const RuleSpec* ruleInForce(const SeriesSpec& series) const;
    long long seriesEndTime(const SeriesSpec& series) const;

    // Acts.
    ActReply login(Player& p, const JSONNode& params);
    ActReply setNick(Player& p, const JSONNode& params);
    ActReply setClass(Player& p, const JSONNode& params);
    ActReply useGems(Player& p, const JSONNode& params);
    ActReply setMissionIdx(Player& p, const JSONNode& params);
    ActReply shareGift(Player& p, const JSONNode& params);
    ActReply logPlaytime(Player& p, const JSONNode& params);
    ActReply logShare(Player& p, const JSONNode& params);
    ActReply taskAll(Player& p, const JSONNode& params);
    ActReply taskBegin(Player& p, const JSONNode& params);
    ActReply taskPortend(Player& p, const JSONNode& params);
    // task/begin with "again": the open run's rounds, or its stamina given back.
    ActReply taskBegunAgain(Player& p, int codenum, int type, const TaskSpec* task);
    ActReply taskHelpers(Player& p, const JSONNode& params);
    ActReply gachaGet(Player& p, const JSONNode& params);
    ActReply cardSpecialCombine(Player& p, const JSONNode& params);
    ActReply cardNormalCombine(Player& p, const JSONNode& params);
    ActReply cardSale(Player& p, const JSONNode& params);
    ActReply setTeam(Player& p, const JSONNode& params);
    ActReply friendAdd(Player& p, const JSONNode& params);
    ActReply friendDelete(Player& p, const JSONNode& params);
    ActReply friendAll(Player& p, const JSONNode& params);
    ActReply friendInviters(Player& p, const JSONNode& params);
    ActReply friendInvitees(Player& p, const JSONNode& params);
    ActReply friendRandom(Player& p, const JSONNode& params);
    ActReply friendSearch(Player& p, const JSONNode& params);
    ActReply buyItem(Player& p, const JSONNode& params);
    ActReply deletePlayer(Player& p, const JSONNode& params);
    ActReply setGiftUid(Player& p, const JSONNode& params);
    // The referrer the player named ("0" for none), and how many named the
    // player (real players and simulated invitees).
    std::string referrerOf(const Player& p);
    long long referredBy(long long playerId, const std::string& uid);
    // The invitations (Invitations.cpp): on the first login of a later day,
    // once the tutorial is over, a few simulated players name the player as
    // their referrer (drawn from the world seed, the player, the day and the
    // simulated player); and each reward tier the player's invitees reach
    // goes into the gift box, once.
    void invitationsBetweenLogins(Player& p, bool newDay);
    void grantInviteRewards(long long playerId, const std::string& uid);

    // The gift box and the message boards (ActsGifts.cpp, ActsNotes.cpp,
    // SimulatedMail.cpp).
    ActReply getMyGifts(Player& p, const JSONNode& params);
    ActReply awardMyGifts(Player& p, const JSONNode& params);
    ActReply getMyNotes(Player& p, const JSONNode& params);
    ActReply getFrdNotes(Player& p, const JSONNode& params);
    ActReply addNotes(Player& p, const JSONNode& params);
    ActReply delMyNotes(Player& p, const JSONNode& params);
    // What came since the player last looked: today's system gift, and from
    // each friend perhaps a gift and a note (drawn from the world seed, the
    // player, the friend and the day, so a world replays alike).
    void deliverMail(const Player& p);
    void gainExp(Player& p, long long exp);
    JSONNode noteRecord(GameStatement& row);

    const GameContent& m_content;
    GameDatabase& m_db;
    uint64_t m_seed;
    Clock m_clock;
    long long m_firstDay = 0;
    // One try of answer(), under the world's lock: a failure of the
    // database throws, the act rolled back.
    ActReply answerOnce(const std::string& uuid, const std::string& act, const JSONNode& params);
    std::mutex m_mutex;
    // Done states of the acting player's tasks, read once per act; dropped
    // whenever an act writes them.
    std::map<int, int> m_done;
    long long m_doneOf = -1;
    int m_pastTutorialElement = 0; // 0: new players start the tutorial
    JSONNode m_catalogue;          // "allCardBaseInfo", built once
    JSONNode m_specCombine;
    // ownedCardData's records. Replies share them, so they are never changed.
    std::map<std::pair<int, int>, JSONNode> m_ownedCardData;
};
