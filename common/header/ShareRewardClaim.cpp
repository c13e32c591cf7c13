/*
 * Carries one share from the post to its result in two steps, each with its own flag. share() sets
 * m_sharing and hands the text to the platform; onShareResult() clears it and, when a reward is to
 * be asked for, sets m_claiming; onShareRewardDone() clears that and shows the outcome. Each
 * callback returns at once unless its flag is set, so a stray or repeated answer changes nothing.
 */
#include "common/header/ShareRewardClaim.h"

#include "common/popups/CCPopBox.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/support/CCLog.h"
#include "net/session/TelCom.h"
#include "services/PlatformServices.h"

namespace {

constexpr const char* kBoxButton = "btn_180X70_green.png";

// The localized text with its one "%s" filled; table texts are never a format.
std::string fillText(std::string text, const std::string& value) {
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

// Centred under the centred title: a share's result is a short announcement.
void showBox(const std::string& message) {
    if (CCPopBox* box = CCPopBox::create(getLocalizedString("分享成功").c_str(), message.c_str(), kBoxButton,
                                         nullptr, CCPopBox::kPlain, CCTextAlignmentCenter))
        box->show();
}

} // namespace

ShareRewardClaim::ShareRewardClaim(int occasion, bool onlyWhenWaiting, std::string noRewardMessage)
    : m_occasion(occasion), m_onlyWhenWaiting(onlyWhenWaiting),
      m_noRewardMessage(std::move(noRewardMessage)) {}

ShareRewardClaim::~ShareRewardClaim() {
    if (m_claiming) {
        HLShareRewardManager::sharedManager()->forgetRequester(this);
        HLProgressHUD::shared()->hide();
    }
}

bool ShareRewardClaim::share(const std::string& text) {
    if (isBusy())
        return false;
    // Set before the post goes out: the result may arrive inside shareToSina(), and
    // onShareResult() drops a result that finds this flag false.
    m_sharing = true;
    initSinaShare();
    shareToSina(text, this, tagOf(m_occasion));
    return true;
}

void ShareRewardClaim::onShareResult(int, bool success) {
    if (!m_sharing)
        return;
    m_sharing = false;
    uninitSinaShare();
    if (!success) {
        CCLOGWARN("ShareRewardClaim: the share of occasion %d did not go out", m_occasion);
        finish(false, false);
        return;
    }
    HLShareRewardManager* rewards = HLShareRewardManager::sharedManager();
    if (m_onlyWhenWaiting && !rewards->hasGift(m_occasion)) {
        showBox(m_noRewardMessage);
        finish(true, false);
        return;
    }
    // Raised before the request for the same reason: onShareRewardDone() ignores an answer that
    // comes while it is false.
    m_claiming = true;
    HLProgressHUD::shared()->show();
    rewards->requestShareGift(m_occasion, this);
}

void ShareRewardClaim::onShareRewardDone() {
    if (!m_claiming)
        return;
    // Cleared before finish(), so onFinished may start the next share: isBusy() is false by then.
    m_claiming = false;
    HLProgressHUD::shared()->hide();
    HLShareRewardManager* rewards = HLShareRewardManager::sharedManager();
    const bool granted = rewards->lastClaimGranted();
    if (granted) {
        TelCom::shared()->refreshUserinfo(0);
        showBox(fillText(getLocalizedString("恭喜您获得%s"), rewards->getRewardText(m_occasion)));
    } else {
        showBox(m_noRewardMessage);
    }
    finish(true, granted);
}

void ShareRewardClaim::finish(bool shared, bool granted) {
    if (onFinished)
        onFinished(shared, granted);
}
