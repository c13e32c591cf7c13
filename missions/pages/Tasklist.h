#pragma once
// Tasklist: the tasks of one series, each row with its name, a "new" or
// "complete" mark, the stamina it costs and its number of stages. A tap checks
// the player's stamina: a maximum too low for the task is refused, enough
// stamina opens the helper choice, and otherwise the page offers a refill for
// 1 gem on the shop's offer page. Once a helper is chosen the page begins the
// task with the server through the mission manager; when task/begin succeeds
// it builds the player's side, spends the stamina (record and header) and
// enters the battle.
//
// The stamina is spent on the client only after the server accepted the task.
// A refusal (any status but 0) is told in the task acts' words. A begin whose
// reply was lost (a transport failure, a battle that cannot be made from its
// reply) may be charged all the same:
// the mission manager reads the player's figures again, so the header shows
// what the server holds, the page tells the player (the failed-reply box, or
// the reply code's), and the task tapped again asks for the battle already
// paid (see MissionManager::beginTask); the stamina of a battle begun after a
// lost begin is read from the server too.
// One begin at a time: a start pressed again while task/begin runs is ignored.
//
// Ownership: the page retains its task list; it is the mission manager's
// delegate from beginTask until another requester replaces it (the delegate
// interface withdraws the page when it goes). Main thread only.
#include "common/pages/NavigatorView.h"
#include "game/missions/MissionManager.h"

class CCArray;
class MissionInfo;

class Tasklist : public NavigatorView, public MissionManagerDelegate {
public:
    // An autoreleased page of the tasks (MissionInfo), limited for a
    // limited-time series.
    static Tasklist* create(NavigatorViewGroup* group, CCArray* tasks, bool limited);
    // The stamina a task costs: brave x braveMul, rounded up in float.
    static int staminaCost(MissionInfo* task);

    Tasklist() = default;
    ~Tasklist() override;

    void buildContent() override;

    virtual CCArray* getTaskList() { return m_taskList; }
    virtual void setTaskList(CCArray* tasks);
    virtual bool isLimited() { return m_limited; }
    virtual void setLimited(bool limited) { m_limited = limited; }

    // MissionManagerDelegate.
    void onTaskBegun(MissionInfo* mission) override;
    void onTaskBeginFailed(int code) override;
    // The server's refusal is told to the player in a box (the reply codes
    // have the manager's alert).
    void onTaskBeginRefused(int status) override;

    // A row was tapped (the row's index in the task list, as text).
    void onTaskTapped(CCObject* row);
    // The helper choice is done (the task holds its fighters): begin the task.
    void onHelperChosen(CCObject* task);
    // The refill offer's OK: the shop's offer page for the stamina refill.
    void openStaminaRefill();

    // The cost of the task tapped last.
    int getCost() const { return m_cost; }
    bool isBeginPending() const { return m_beginPending; }

private:
    void addTaskRow(int index, MissionInfo* task);
    // The begun task's stamina off the record and the header, its countdown
    // restarted at the server's time of the begin.
    void spendBegunStamina();

    CCArray* m_taskList = nullptr;
    bool m_limited = false;
    int m_cost = 0;
    bool m_beginPending = false;
};
