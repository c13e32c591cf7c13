#pragma once
// How the logged-in game is entered and left, installed into the session
// registry's seams by the start screen:
//  - entering (TelCom::enterGame, after the task list): the home page's
//    resources are preloaded, then the running scene fades (0.8 s) into the
//    game's first scene, which replaces the whole scene stack (the start-up
//    screens beneath go too), and the texture cache is let go (pictures in
//    use stay with their sprites and frames);
//  - leaving for the start screen as after a logout (restartAtStartScreen):
//    the game scene is left, the start screen comes back forgetting the saved
//    player id, and the tutorial starts over.
// Installing again is harmless. Main thread only.
void installGameEntry();

// The home page's sprite frames ("HomePage.plist") and the pictures of the
// player's team, loaded before the menus show.
void preloadHomeResources();

// The menu side prepares to be left (before the start screen replaces it).
void leaveGameScene();
