#pragma once
// The two usage reports of the game, both fire-and-forget LogCom requests:
// normally sent without a delegate, so they run to their end on the calling
// (main) thread and only the registry sees the reply; a failure tells nobody.
// And the restart at the start screen, which ends the session on the client.
#include <functional>

class CurlHttpDelegate;

// "log/playtime" with {"time": seconds since the game was entered after login}.
void sendPlayTimeLog(CurlHttpDelegate* delegate = nullptr);
// "log/share" with {"type": 1 microblog post, 2 SMS, 3 mail}.
void sendShareLog(int type, CurlHttpDelegate* delegate = nullptr);

// Leaves the game for the start screen as after a logout: runs the screens'
// part (installed by the game: leave the game scene, show the start screen
// forgetting the saved player id, reset the tutorial), then drops the cached
// device identity so the next request carries the account logged in by then.
void restartAtStartScreen();
void setRestartAtStartScreenHandler(std::function<void()> handler);
