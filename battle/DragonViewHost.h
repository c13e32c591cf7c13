#pragma once
// DragonViewHost: what the battle's views (top bar, pause pages, wave and
// boss banners) ask of the battle layer. Dragon derives from it, installs
// itself when it becomes the battle and uninstalls itself when it goes; a test
// installs a stand-in. The views never create a battle singleton to reach it,
// so a delayed call after the battle was left finds no host and does nothing.
//
// The host is not owned: install() remembers it, uninstall() forgets it (only
// when it is still the one installed), and the world reset forgets it too.
// Main thread only.
class DragonViewHost {
public:
    virtual ~DragonViewHost() = default;

    // The pause group holds no page.
    virtual bool isPauseMenuClosed() = 0;
    // Pushes the main pause page and fades the dark layer in (the top bar's
    // stop button, once its three conditions hold).
    virtual void openPauseMenu() = 0;
    // Fades the dark layer out and shows the element chart as the settings
    // switch says (the main pause page's "关闭", after the page went back).
    virtual void closePauseMenu() = 0;
    // Leaves the battle before the clear: state 2, mission ended, menus (the
    // exit page, after its slide).
    virtual void leaveAfterExit() = 0;
    // The start sound now and the battle music 4.7 s later (the first round's
    // banner outside the tutorial).
    virtual void playStartSound() = 0;
    // The boss music after `delay` seconds, run by the battle layer so that it
    // is lost when the battle is left (the boss banner).
    virtual void playBossMusicAfter(float delay) = 0;

    // The installed host; null when no battle layer lives.
    static DragonViewHost* current();
    static void install(DragonViewHost* host);
    static void uninstall(DragonViewHost* host);
};
