#pragma once
// Installs the tutorial's pages into the menus: the summon page's tutorial
// alert pages (NoviceAlertNavigateView). The home page (installed with the
// game layer's hooks) starts the tutorial. The game calls it once at start,
// after the game layer's hooks; tests of the tutorial's screens call it and
// take it back with uninstallTutorialScreens (the world reset leaves both).
// Main thread only.
void installTutorialScreens();
void uninstallTutorialScreens();
