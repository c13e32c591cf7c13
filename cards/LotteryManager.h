#pragma once
// LotteryManager: the client's copy of the server's summon configuration, the
// "userGacha" object of the login reply and of every gacha/get reply. It has
// one member per draw type ("0" .. "6"), each with the texts of the draw's
// button row, its prices in gems or friend points, the number of cards a draw
// gives and whether today's free draw was taken. The client never edits it;
// the manager only answers questions about it.
//
// Draw types (GachaType): 0 gems, 1 friend points, 2 daily free, 3 timed free
// (open from "startHour" up to, not including, "endHour" of the local day),
// 4 eleven cards for gems, 5 friend points (the home page's helper record
// shows its price), 6 the tutorial's gems draw. Other numbers have no draw.
//
// Missing data reads as nothing: a type without an entry (or an entry lacking
// a member) has empty texts, price 0 and no free draw open.
//
// One manager for the process (sharedManager); the world reset drops it.
// The local time for the timed window comes from a replaceable clock. Main
// thread only.
#include <ctime>
#include <functional>
#include <string>

#include "net/json/JSONNode.h"

typedef int GachaType;

enum : GachaType {
    kGachaGems = 0,
    kGachaFriendPoints = 1,
    kGachaDailyFree = 2,
    kGachaTimedFree = 3,
    kGachaElevenGems = 4,
    kGachaHelperPoints = 5,
    kGachaTutorial = 6,
};

class LotteryManager {
public:
    // Seconds since the epoch; the manager turns them into the local hour.
    using Clock = std::function<std::time_t()>;

    static LotteryManager* sharedManager();
    // The world reset: the configuration, the changed flag and the clock go.
    static void purgeSharedManager();
    virtual ~LotteryManager() = default;

    // The configuration object itself (a shared handle).
    virtual JSONNode& getGachaConfig() { return m_config; }
    // Shares the given node (no copy, nothing checked).
    virtual void setGachaConfig(const JSONNode& config) { m_config = config; }
    // Set by whoever replaced the configuration outside the summon page and
    // wants the page rebuilt; the page clears it.
    virtual bool isConfigChanged() { return m_changed; }
    virtual void setConfigChanged(bool changed) { m_changed = changed; }

    // "4" for 4.
    static std::string typeKey(GachaType type);
    // The type's entry, or a null handle when there is none.
    JSONNode getTypeConfig(GachaType type);

    std::string getTitle(GachaType type);
    std::string getDesc(GachaType type);
    std::string getInfo(GachaType type);
    // "count": the draws of this type taken so far (read for type 0).
    int getCount(GachaType type);

    // Whether a free draw of this type is open now: only an entry carrying
    // "todayGacha" can be free, and only while it is false; type 3 also needs
    // the local hour inside its window.
    bool isFree(GachaType type);
    // The type of the summon page's free button: 2 when the daily free draw is
    // open, else 3 when the timed one is, else 1 (friend points).
    GachaType getFreeGachaType();

    // The price of one draw read from entry: type 0 "firstGems" before the
    // first draw of type 0, then "gems"; 1 and 5 "pt"; 4 and 6 "gems"; the
    // rest 0.
    int getPrice(GachaType type, const JSONNode& entry);
    int getPriceForType(GachaType type);
    // The localized unit of the price: "Gems" for 0 and 4, "PT" for 1 and 5,
    // else "".
    std::string getCurrencyText(GachaType type);
    // The price line of the type's button row (see the summon page).
    std::string getPriceText(GachaType type);

    // The local hour (0 to 23) of the clock's time now.
    int currentLocalHour();
    // Null restores the system clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    LotteryManager() = default;
    // The entry when it is an object or array with at least one member, else a
    // null handle.
    JSONNode usableEntry(GachaType type);
    std::string entryText(GachaType type, const char* member);

    JSONNode m_config = JSONNode::object();
    bool m_changed = false;
    Clock m_clock;
};
