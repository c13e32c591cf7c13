#pragma once
// A new world in the game's documents folder is a new start on the device
// too: the game's settings beside it (the local account, the tutorial's step,
// a saved battle, the last result) belong to the world that was, and a
// battle saved there would come back against the new one.
#include <string>

// Removes the game's settings file and its backup from `documentsDir` (a
// regular file or a link at either name, never followed; anything else there
// the game sets aside itself when it starts), the backup first. "" when done,
// else why (naming the file that stays); the file itself is then as it was.
std::string startTheDeviceAfresh(const std::string& documentsDir);
