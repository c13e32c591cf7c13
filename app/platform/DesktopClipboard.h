#pragma once
// The desktop's clipboard and URL opener (SDL), reachable only while the game
// has a window. Each answers false without one; a desktop that refuses is
// logged and still answers true (the request reached it). Main thread only.
#include <string>

bool desktopCopyToClipboard(const std::string& text);
// True with the clipboard's text when it holds one.
bool desktopReadClipboard(std::string& text);
bool desktopOpenUrl(const std::string& url);
