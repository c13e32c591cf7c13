#pragma once
// PaidAct: one act of the player that the server charges or grants for (a
// revive, a summon, a purchase, a sale, a combine, an evolution, a gift, a
// task's result, the day's login reward), whose reply may be lost on its way
// back after the server has acted: a cut connection, a reply the game cannot
// read or that lacks what the act needs. Every such act goes the same way:
//
//  - Its request carries the game's id of the player's act in its params,
//    "reqId", made when the player takes the act and kept until the act is
//    settled, together with the params it was sent with: every retry of it
//    carries the same id and the same params. The acts not settled are kept
//    in the settings store, on disk before the request goes. The local game
//    server answers a retry of an act it has done with its first answer and
//    acts no more. A server that does not know the member ignores it: there a
//    retry is a new act, as it always was.
//  - A lost reply keeps the id for the retry ("重新连接" of the lost reply's
//    box, common/popups/LostReplyAlert.h, or the act taken again while it is
//    not given up), and the player's figures are read again from the server
//    (PlayerFigures.h), so the header and the warehouse end on what the
//    server holds. The box's Cancel gives the act up: its id goes.
//  - A reply that settles the act lets the id go: done, refused, or a refusal
//    saying it was done already (then the figures are read again, and the
//    screen shows what was done). An act lost before is read again once it
//    is done, as its answer may be older than the world.
//
// An act is known by its name and its params (or a key its sender gives): the
// same act taken again in
// the same run of the game while it is not settled is that act's retry, and
// every other act the player takes is a new one, under a new id. A run ends
// with the game (or the world reset that stands for it): an act it left open
// is never taken for a later act of the player. The next start settles it:
// the login that reads the player's world gives it up (giveUpLeftOpen), as
// the world then shows what the server did of it. An act of a battle (its
// revive, its result) is known by its name and its battle instead, and lasts
// as long as the battle: a battle that comes back at the next start takes
// its open acts up again, retried under their ids.
//
// Main thread only.
#include <string>

#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

class PaidAct {
public:
    // The params member that carries the id.
    static constexpr const char* kIdMember = "reqId";
    // Acts not settled that are kept: past it, the oldest left by an earlier
    // run goes first, then the oldest of this run, then the oldest of a battle.
    static constexpr size_t kMostOpenActs = 16;

    // What a reply did to the act.
    enum class Outcome {
        Done,    // status 0: the screen checks that it can go on with it
        Refused, // the server's answer that it did not act: a status, or an envelope it refused
        Lost,    // the server may have acted: a transport failure, a reply not read whole
    };
    // A "retCode" of -1 to -6: the server refused the request's envelope and
    // did nothing. Any other code but 0 is the transport's (or unknown): the
    // server may have acted.
    static bool isEnvelopeRefusal(long long retCode) { return retCode <= -1 && retCode >= -6; }
    // The outcome of an act's reply by its "retCode" and its "status". A
    // whole envelope whose "retData" holds a whole-number status is the
    // server's answer: 0 done, any other the act's refusal, whatever the
    // server's codes mean (each screen says a refusal its own way). A reply
    // that is no object, without a "retData" object or a status, or with a
    // "retCode" the server's envelope checks do not give, is lost.
    static Outcome outcomeOf(const JSONNode& root, const char* act);
    // A done act's reply that lacks what the screen goes on with (`holds`
    // false) is lost: the server may have acted. `what` names it in the line.
    static Outcome doneOnlyWith(Outcome outcome, bool holds, const char* act, const char* what);

    // The time ids are made with: the server's clock, or the device's before
    // the server's is known.
    static long long clockNow();
    // A new id for an act the player takes, kept by its sender (a task's
    // begin keeps its own with the begun task): never one given before on
    // this device.
    static std::string newId();

    PaidAct() = default;
    // The player takes the act (a retry of it when it is open in this run),
    // known by its name and params, or by `key` (an act whose params may
    // change between its tries, which go with the first one's).
    PaidAct(const std::string& act, const JSONNode& params, const std::string& key = std::string());
    // The player takes an act of the battle `battle` (the id of the begin
    // that began it): a retry of the act open in that battle, in this run or
    // an earlier one, whatever its params are now. An empty battle makes an
    // act of the run, known by its params.
    static PaidAct ofBattle(const std::string& act, const JSONNode& params, const std::string& battle);

    const std::string& act() const { return m_act; }
    // The params to send with the act's id: the kept ones while it is open,
    // else the act's, under a new id, kept (on disk) before this returns.
    JSONNode params() const;
    // Whether this act was sent before and is not settled: it may have been
    // done (its reply lost, or the game ended before it came).
    bool isOpen() const;

    // The reply's outcome, applied. Each that reads the figures again calls
    // selector on target once they came (or the read failed); the target is
    // kept until then. done() reads them when the act was sent before, and
    // says so: the reply may be older than the world then, and what it adds
    // to the figures the read brings whole. A screen that ends on the
    // reply's own record (the task result) asks it not to read them.
    bool done(bool readFiguresAgain = true) const;
    // A refusal of a retry says nothing of the first send, which the server
    // may have done: the figures are read again then, and this says so.
    bool refused() const;
    void alreadyDone(CCObject* target = nullptr, SEL_CallFunc selector = nullptr) const;
    void lost(CCObject* target = nullptr, SEL_CallFunc selector = nullptr) const;
    // Lets the id go, the act given up or made stale (a new run of a task
    // whose result was lost): the next one is a new act.
    void forget() const;

    // The player's world has been read by a login, with no act on its way:
    // the acts left open (by an earlier run, or by this one before the
    // login) are given up, as what the server did of them is shown now; but
    // those of `battleInPlay` (the battle that comes back, "" for none),
    // which takes them up again.
    static void giveUpLeftOpen(const std::string& battleInPlay);
    // The battle has ended: its acts still open go.
    static void endBattle(const std::string& battle);

private:
    // Lets the id go; true when it was sent more than once.
    bool settle() const;
    std::string m_act;
    JSONNode m_params;
    std::string m_key;
    std::string m_battle;
};
