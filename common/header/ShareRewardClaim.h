#pragma once
// A screen's microblog share that can earn the share occasion's reward: the
// post goes out through the platform services; after a successful post the
// reward is claimed (always, or only while the manager says one is waiting)
// with the waiting indicator up, and once the claim is answered the header is
// refreshed and a box says what was won. A share the server grants nothing
// for shows the screen's own "分享成功" message instead.
//
// The screen owns it (a member): destroying it forgets the pending claim and
// takes the waiting indicator down, so a screen may leave at any time. One
// share at a time. Main thread only.
#include <functional>
#include <string>

#include "common/header/HLShareRewardManager.h"
#include "services/SharedDelegate.h"

class ShareRewardClaim : public SharedDelegate, public HLShareRewardManagerDelegate {
public:
    // The microblog tag of an occasion's share (the stand-in posts it at once).
    static int tagOf(int occasion) { return 100 + occasion; }

    // onlyWhenWaiting: claim only when HLShareRewardManager::hasGift(occasion).
    // noRewardMessage: the box's text after a share that won nothing.
    ShareRewardClaim(int occasion, bool onlyWhenWaiting, std::string noRewardMessage);
    ~ShareRewardClaim() override;
    ShareRewardClaim(const ShareRewardClaim&) = delete;
    ShareRewardClaim& operator=(const ShareRewardClaim&) = delete;

    // Posts the text. False (nothing done) while an earlier share or its claim
    // is under way.
    bool share(const std::string& text);
    bool isBusy() const { return m_sharing || m_claiming; }

    // Called at the end of every share: whether the post went out and whether
    // a reward came with it (after the box is shown).
    std::function<void(bool shared, bool granted)> onFinished;

    void onShareResult(int tag, bool success) override;
    void onShareRewardDone() override;

private:
    void finish(bool shared, bool granted);

    int m_occasion;
    bool m_onlyWhenWaiting;
    std::string m_noRewardMessage;
    bool m_sharing = false;
    bool m_claiming = false;
};
