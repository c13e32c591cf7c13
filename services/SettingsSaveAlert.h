#pragma once
// Tells the player, through the platform alert, when the settings (and with
// them the player's progress and account) cannot be saved: once for each run
// of failed saves, saying why (a full disk by name, with the system's
// reason). Installed by the application at launch; the world reset removes
// it. Main thread.
void installSettingsSaveAlert();
