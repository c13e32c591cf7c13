#pragma once
// The invitation bar: a strip ("public_invite_way_bg.png") titled "邀请好友"
// with a mail button and, where the device can send texts, an SMS button. The
// invitation details and the player profile show it.
#include "engine/sprites/CCSprite.h"

class DetailButtonsBar : public CCSprite {
public:
    enum { kTagMenu = 1, kTagMail = 2, kTagSms = 3 };

    // Autoreleased; null when the strip's picture cannot be loaded.
    static DetailButtonsBar* create();
    bool initWithFile(const char* file);

    void onMail(CCObject* sender);
    void onSms(CCObject* sender);

private:
    DetailButtonsBar() = default;
};
