#pragma once
// Posted (no object) when the player's cards or team change: after a combine,
// an evolution the warehouse learns of, a team change, a collected gift. The
// home page rebuilds its team pictures on it.
inline constexpr const char* kUserDataChangedNotification = "kkNotificaitonNameUserDataChanged";
