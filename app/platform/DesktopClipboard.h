#pragma once
// The desktop's clipboard (SDL), reachable only while the game has a window.
// Each answers false without one; a desktop that refuses is logged and still
// answers true (the request reached it). Main thread only.
#include <string>

// Whether the windowed backend made the game's window.
bool desktopHasWindow();
bool desktopCopyToClipboard(const std::string& text);
// True with the clipboard's text when it holds one.
bool desktopReadClipboard(std::string& text);
