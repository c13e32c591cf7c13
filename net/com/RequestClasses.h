#pragma once
// The request classes of the game server, one per family of acts. They only fix
// the base URL (and UserCom its preset act); see UnitCom for the envelope.
//   UserCom      user/*  (preset "user/login")
//   MissionCom   task/*, "user/setMissionIdx", "user/shareGift"
//   CardCom      bags/*
//   SocialCom    friend/*, notes/*
//   SysGiftsCom  gift/*
//   LuckDrawCom  "gacha/get"
//   BuyCom       "buy/item"
//   LogCom       log/*
// UpgradeSourceCom is a plain GET of one resource file (no envelope); its creator
// sets url and downloadPath.
#include "net/com/UnitCom.h"

class UserCom : public UnitCom {
public:
    UserCom();
};

class MissionCom : public UnitCom {
public:
    MissionCom() : UnitCom(gameServerBaseUrl()) {}
};

class CardCom : public UnitCom {
public:
    CardCom() : UnitCom(gameServerBaseUrl()) {}
};

class SocialCom : public UnitCom {
public:
    SocialCom() : UnitCom(gameServerBaseUrl()) {}
};

class SysGiftsCom : public UnitCom {
public:
    SysGiftsCom() : UnitCom(gameServerBaseUrl()) {}
};

class LuckDrawCom : public UnitCom {
public:
    LuckDrawCom() : UnitCom(gameServerBaseUrl()) {}
};

class BuyCom : public UnitCom {
public:
    BuyCom() : UnitCom(gameServerBaseUrl()) {}
};

class LogCom : public UnitCom {
public:
    LogCom() : UnitCom(gameServerBaseUrl()) {}
};

class UpgradeSourceCom : public CurlHttp {
public:
    UpgradeSourceCom() = default;
};
