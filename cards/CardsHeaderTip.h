#pragma once
// The tip line the card and summon pages put in the player header bar.
// The localized text of key is shown; nothing when no header exists.
void showCardsHeaderTip(const char* key);
