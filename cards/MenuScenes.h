#pragma once
// The summon and evolution screens leave the menu scene and come back to a
// new one; these are the two crossings, through the root menu scene.
// Main thread only.

// Before the menus are left: touches blocked, header and navigator released.
void leaveMenuScene();
// A new menu scene replaces the running one through its fade; its navigator
// opens the tab the settings ask for ("JumpToLottery": the summons tab).
void returnToMenuScene();
