#pragma once
// The next start after a task's begin was sent but its reply never came (the
// game was ended between the two): the server is asked for that run again,
// under the begin's id. The battle it began comes back at its start, charged
// once; a begin that has not reached it (never, or not yet) goes again under
// its id and its battle comes the same way, charged once; a run it cannot
// make again ends with its stamina given back and the player told; a reply no
// battle can be made of gets the failed-reply box. Main thread only.
#include "game/missions/MissionManager.h"

class BegunTaskAgain : public MissionManagerDelegate {
public:
    // Asks the server when a begin waits unanswered; false (nothing sent)
    // otherwise.
    static bool ask();

    void onTaskBegun(MissionInfo* mission) override;
    void onTaskBeginFailed(int code) override;
    void onTaskBeginRefused(int status) override;

private:
    static BegunTaskAgain& shared();
};
