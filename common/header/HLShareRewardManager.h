#pragma once
// The rewards the server grants for sharing, per share occasion (0: the
// level-up share, 1: a summon's share, 2: the card team from the header;
// 3 to 10 configured but never claimed). The login reply and every claim
// reply carry the configuration; a claim ("user/shareGift") stores the new
// balances in the kept player record and tells the screen that asked.
//
// One manager for the run (reset with the world, which also drops a pending
// claim). One claim at a time per occasion: a second claim of an occasion
// whose claim is still on its way sends nothing and waits for that reply, so
// every requester is told exactly once. Requesters are not retained: a screen
// that goes away while its claim is pending calls forgetRequester. A claim
// that fails or is refused changes nothing here and still tells its
// requesters, so they can take their waiting indicator down. Main thread only.
#include <string>
#include <vector>

#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"

class HLShareRewardManagerDelegate {
public:
    virtual ~HLShareRewardManagerDelegate() = default;
    // The claim's reply has been applied (or the claim failed).
    virtual void onShareRewardDone() = 0;
};

class HLShareRewardManager : public CurlHttpDelegate {
public:
    static constexpr int kOccasions = 11;
    // Reward units.
    enum Unit { kUnitCoins = 1, kUnitPT = 2, kUnitGems = 3 };

    static HLShareRewardManager* sharedManager();

    // From an array (or object) of entries {"hasGift", "sharegift_type",
    // "sharegift_val"}, by index; at most 11; later occasions keep theirs.
    void setConfig(const JSONNode& config);
    // False for an occasion outside 0..10.
    bool hasGift(int occasion) const;
    // The amount followed by the unit's localized name ("" for an occasion
    // outside 0..10; no name for an unknown unit).
    std::string getRewardText(int occasion) const;
    int getUnit(int occasion) const;
    int getAmount(int occasion) const;

    // Claims the occasion for the requester (null: nobody to tell). While a
    // claim of the occasion is on its way nothing more is sent: the requester
    // waits for that reply. An occasion outside 0..10 sends nothing and tells
    // the requester at once, not granted.
    void requestShareGift(int occasion, HLShareRewardManagerDelegate* requester);
    // Sends the claim unless one of the occasion is on its way already.
    void sendShareGift(int occasion);
    bool isClaimPending(int occasion) const;
    // The requester stops waiting: it will be told nothing.
    void forgetRequester(HLShareRewardManagerDelegate* requester);
    // Whether the claim being told was accepted and carried new balances
    // (false for a failed, refused or empty claim); read it in onShareRewardDone.
    bool lastClaimGranted() const { return m_lastClaimGranted; }

    void onReply(int tag, JSONNode& root) override;

private:
    HLShareRewardManager() = default;
    ~HLShareRewardManager() override;
    static void purge();

    struct Entry {
        bool waiting = false;
        int unit = 0;
        int amount = 0;
    };
    struct Claim {
        CurlHttp* request = nullptr; // on its way; null when none
        std::vector<HLShareRewardManagerDelegate*> requesters;
    };
    // Applies an accepted reply; true when it carried new balances.
    bool applyReply(JSONNode& root);
    void tell(std::vector<HLShareRewardManagerDelegate*> requesters, bool granted);

    Entry m_entries[kOccasions];
    Claim m_claims[kOccasions];
    bool m_lastClaimGranted = false;
};
