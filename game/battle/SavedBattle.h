#pragma once
// What a restarted game needs to resume a battle, kept in the user settings
// and flushed at once:
//   "kDragonState_US"      0 nothing pending, 3 a battle runs, 1 the mission
//                          was cleared, 2 the battle was left before the clear;
//   "kDragonItemLayout_US" the board, 30 digits x-major ("" when none).
// The battle writes it after every step; the menus, the result screen and the
// tutorial read and clear it. Main thread only.
#include <string>

class SavedBattle {
public:
    static constexpr const char* kStateKey = "kDragonState_US";
    static constexpr const char* kLayoutKey = "kDragonItemLayout_US";
    enum SavedState { kStateNone = 0, kStateCleared = 1, kStateLeft = 2, kStateFighting = 3 };

    static int getSavedState();
    // Writes the state and flushes the settings store at once.
    static void setSavedState(int state);
    // The saved board ("" when none).
    static std::string getSavedLayout();
    // Keeps a full board's layout; an empty one keeps nothing.
    static void saveBoardLayout(const std::string& layout);
    static void clearBoardLayout();
};
