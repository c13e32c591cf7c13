#pragma once
// MissionManager: the one place that knows the player's tasks. It keeps the
// task list the server sends (task/all, and again with every task/portend
// result), builds from it the series and tasks the pages show, begins a task
// with the server (task/begin) and turns the reply into rounds of enemies,
// turns the task/portend reply into a MissionResultInfo, holds the mission in
// progress and keeps it (and the last result) in the settings store so that a
// battle and its result survive the end of the application.
//
// It speaks to one MissionManagerDelegate at a time: whoever sent the last
// request. The delegate is not retained; a delegate withdraws itself when it is
// destroyed (the interface's destructor does it), so a page that goes away
// while its request runs is never called.
//
// Failure codes reaching the delegate: the reply's non-zero "retCode" (the
// transport failures of CurlHttp among them), the non-zero "status" of its
// "retData" (task/begin's through onTaskBeginRefused), or one of the client
// codes below.
//
// A singleton made on first use and kept for the process; ccResetWorld()
// empties its state. Main thread only; replies arrive on the main thread.
#include <cstddef>
#include <string>

#include "common/PaidAct.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCObject.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"

class CCMenuItem;
class MissionInfo;
class MissionResultInfo;

class MissionManagerDelegate {
public:
    // Withdraws this delegate from the manager (when it is the current one).
    virtual ~MissionManagerDelegate();

    // A task/all reply was stored.
    virtual void onTaskListLoaded() {}
    // task/begin succeeded; the mission now holds its rounds.
    virtual void onTaskBegun(MissionInfo* mission) {}
    virtual void onTaskBeginFailed(int code) {}
    // task/begin went through and the server refused the task: its non-zero
    // "status" (the task request's status table). A failure like any other
    // unless the delegate tells the player why.
    virtual void onTaskBeginRefused(int status) { onTaskBeginFailed(status); }
    // task/portend succeeded; null when the reply held no result.
    virtual void onTaskEnded(MissionResultInfo* result) {}
    virtual void onTaskEndFailed(int code) {}
};

class MissionManager : public CCObject, public CurlHttpDelegate {
public:
    // Request tags.
    enum { kTagTaskAll = 0, kTagTaskBegin = 2, kTagTaskPortEnd = 3, kTagSetMissionIdx = 4 };
    // Client failure codes (the server's are 0 and above, the transport's -7 to -12).
    enum {
        kCodeNoRounds = -20,         // task/begin accepted, but the reply held no rounds
        kCodeNoCurrentMission = -21, // a reply or request for a mission that is gone
        kCodeNoTutorialTask = -22,   // the task list holds no tutorial series or task
        kCodeBrokenEnemy = -23,      // task/begin accepted, but an enemy's numbers or element were refused
        kCodeEmptyRound = -24,       // task/begin accepted, but a round holds no enemy to fight, or the
                                     // reply holds fewer rounds than its task plays
        kCodeBattleTooLarge = -25,   // task/begin accepted, but its battle passes the records' bounds
                                     // (rounds, enemies of a round) or the settings store's
    };
    // A task/begin the server accepted (and charged for) whose battle cannot
    // be made from its reply: the player is told with the failed-reply box.
    static bool isUnusableBeginReply(int code);
    // A reply that is no object with members answers as the server saying
    // nothing: a failure of this code (the transport's "no data"), so the
    // page that waits for it is never left waiting.
    static constexpr int kCodeEmptyReply = -8;
    // task/begin asked again ("again": 1) for the run the server has begun
    // already: its statuses besides 0 (the recorded rounds, charged once).
    enum {
        kStatusNoBegunRun = -2,   // the server holds no such run: nothing was charged
        kStatusRunGivenBack = -8, // the battle cannot be made again: its stamina came back
    };
    // task/portend's refusal saying the run has no result to give: it was
    // reported already (or never begun).
    static constexpr int kStatusReportedAlready = -2;
    // A task belongs to the series whose header code is c0 when
    // c0 + 1 <= codenum <= c0 + 9999; header codes up to this one are tutorial series.
    static constexpr int kSeriesSpan = 9999;
    static constexpr int kTutorialTaskCodenum = 100;

    static MissionManager* sharedManager();
    // Empties the manager: task list, delegate, current mission, pending item.
    static void purge();
    // Clears the current delegate when it is this one (any other stays); does
    // not create the manager.
    static void withdrawDelegate(MissionManagerDelegate* delegate);

    // CurlHttpDelegate: the reply of task/all (tag 0), task/begin (2) or
    // task/portend (3).
    void onReply(int tag, JSONNode& root) override;

    virtual MissionInfo* getCurrentMission() { return m_currentMission; }
    // Retains the new mission, releases the old one.
    virtual void setCurrentMission(MissionInfo* mission);

    MissionManagerDelegate* getDelegate() const { return m_delegate; }
    // Senders of task/all set the delegate before sending (sendTaskAll).
    void setDelegate(MissionManagerDelegate* delegate) { m_delegate = delegate; }
    // A menu item the next reply of any kind enables (the start screen's);
    // retained until then.
    void setPendingMenuItem(CCMenuItem* item);
    // A screen going away while it waits for task/all: when it is still the
    // delegate, it stops being one and its pending menu item is let go.
    void forgetDelegate(MissionManagerDelegate* delegate);

    // The task list: group 0 the normal series, group 1 (optional) the
    // limited-time ones; each a list of series {"tsks", "rules", "endtime"}.
    JSONNode getTaskList() const { return m_taskList; }
    // Keeps a reply's task list within the bounds below (one warning line for
    // each list cut): the series page makes a row for every series kept, the
    // task page one for every task.
    void setTaskList(const JSONNode& list);
    // Group 0 and group 1: the only groups the game has.
    static constexpr size_t kTaskGroups = 2;
    // Series kept of a group: a real game opens a few dozen over its life.
    // Past it a group keeps the tutorial, every series with a task still to
    // play, then the newest (the top rows of the page; the player's next
    // series is the last one open).
    static constexpr size_t kMostSeries = 200;
    // Series of a group read to choose those kept: as many as the int's codes
    // can number, each series spanning kSeriesSpan + 1 of them.
    static constexpr size_t kMostSeriesRead = (size_t{1} << 32) / (kSeriesSpan + 1);
    // Tasks kept of a series after its header: a series holds five or so. Its
    // tasks are played in order: of a longer one, those up to and with the
    // first not completed are kept, the one the player plays next.
    static constexpr size_t kMostTasks = 100;
    // Rules kept of a series: one is in force at a time.
    static constexpr size_t kMostRules = 20;

    // Begins the task with the server; the delegate hears onTaskBegun or
    // onTaskBeginFailed. The begin is on disk before it is sent (see
    // keepBegunMission), so a game ended before the reply comes can ask for
    // that battle again at its next start.
    //
    // A begin is a paid act (common/PaidAct.h): it carries the id made when
    // the player begins the task ("reqId", the mission's beginId), kept with
    // its record and then with the begun battle, and every try of it goes
    // with that id and the params it was first sent with. A begin may be
    // charged and its reply lost (a transport failure, a reply no battle can
    // be made of): its record stays, and the player's figures are read again
    // (PlayerFigures), so the header shows the stamina the server holds. The
    // next begin of that task is its retry: it asks for the run already begun
    // ("again": 1, for a server that keeps no answers by id), the battle paid
    // once. When the server holds none yet, the begin goes again under its
    // id, so the first one, should it come late, is answered with this run
    // rather than charged again; when it gave the run's stamina back, a begin
    // of its own goes, under a new id.
    void beginTask(MissionInfo* mission, MissionManagerDelegate* delegate);
    // Whether the last begun battle came after a begin of it was lost: its
    // stamina is the server's to tell (the figures are read again then).
    bool beganAfterLostReply() const { return m_afterLostBegin; }
    // The begin of a task sent but never answered (the game ended first):
    // asks the server again under its id (task/begin with "again": 1) for the
    // run it may have begun and charged; when it holds none yet (the begin
    // never came, or is still on its way), the begin goes again under its
    // id, so that run comes at this start and a late first begin is answered
    // with it. The delegate hears onTaskBegun with that battle at its start
    // (beganAfterLostReply() when the begin was sent again, the stamina then
    // charged after the login read it), or onTaskBeginRefused (a refusal of
    // the begin, kStatusRunGivenBack; the record is then gone). False,
    // nothing sent, when no begin waits (a broken record is cleared).
    bool beginSentTaskAgain(MissionManagerDelegate* delegate);
    // Keeps the begun mission as the battle to resume (claimed as fighting)
    // and drops the record of its begin, in one snapshot that is on disk on
    // return. False when the mission could not be kept; the record then stays.
    static bool keepBegunMission(MissionInfo* mission);
    static bool hasBeginSent();
    static void clearBeginSent();
    // The id of the saved battle's begin ("" without a saved battle): its
    // open paid acts outlive a restart.
    static std::string battleInPlay();
    // Builds and begins the tutorial task (codenum 100 of the first normal
    // series, whose header is codenum 0) with the player's team. Without it the
    // delegate hears onTaskBeginFailed(kCodeNoTutorialTask) and nothing is sent.
    void beginNoviceMission(MissionManagerDelegate* delegate);
    // task/begin's params: "type", "codenum", and "helperid" when the
    // helper's UID is longer than one character; then the begin's id.
    static JSONNode taskBeginParams(int type, int codenum, const std::string& helperUid,
                                    const std::string& beginId);
    // task/begin (tag 2) with those params; with `again`, "again": 1 asks for
    // the run begun already.
    static void sendTaskBegin(const JSONNode& params, CurlHttpDelegate* replyTo, bool again = false);
    // Ends the task with the server (task/portend); the delegate hears
    // onTaskEnded or onTaskEndFailed.
    //
    // The result is a paid act (common/PaidAct.h) of the run's battle: every
    // request for the result of a run carries the same id, also after a
    // restart, so a result whose reply was lost (a transport failure, no
    // result in it) is answered again as the server gave it, and the player's
    // figures are read again meanwhile. A status is the server's refusal: one
    // saying the run was reported already (kStatusReportedAlready) reads them
    // too, as does the refusal of a retry. A new run of the task, or a result
    // given up (forgetTaskEnd), lets the id go.
    //
    // The player's record as it stood at the result's first ask is kept on
    // disk beside it: a result answered again after a restart counts up from
    // there, not from figures that hold it already; once its screens end
    // (endCurrentMission) the figures are read again, as the answer is older
    // than the world then.
    void endTask(MissionInfo* mission, MissionManagerDelegate* delegate);
    // task/portend (tag 3) of the result: "type", "codenum", "port", and its id.
    static void sendTaskPortEnd(const PaidAct& end, CurlHttpDelegate* replyTo);
    // The result of the mission's run, as the player earned it.
    static PaidAct taskEndAct(MissionInfo* mission);
    static void forgetTaskEnd(MissionInfo* mission);
    // Whether a reply of the result on its way was lost since it was last
    // given or given up: the server may have given it.
    bool resultMayHaveBeenGiven() const { return m_resultLost; }

    // Series headers (MissionInfo) of group 0 (kind 0) or 1 (kind 1), with
    // their done state, rule and end time; tutorial series only while the
    // tutorial runs. Null when the list or the group is missing or empty.
    CCArray* getTaskSeries(int kind);
    CCArray* getLimitedTaskSeries() { return getTaskSeries(1); }
    // The tasks a series shows: a normal series its completed tasks and the
    // first one not completed, a limited-time series all. Empty (never null)
    // when the series is not in the list.
    CCArray* getTasksOfSeries(MissionInfo* header);
    // The name of the series that holds the task; "" when none does.
    std::string getSeriesNameOfTask(int codenum);
    // A task record's "done" (-1 not set, 0 new, 1 started, 2 completed); -1
    // when missing.
    static int getTaskDoneState(const JSONNode& task);
    // Whether a task with this codenum belongs to the series headed by seriesCode.
    static bool isTaskOfSeries(int codenum, int seriesCode);

    // Saved mission in progress (settings store).
    // Whether a battle of these rounds (RoundInfo) stays within the settings
    // store's value limit for as long as it is fought: the rounds as saved,
    // with kEnemyGrowthBytes of room for every enemy. False is logged.
    static bool roundsFitTheStore(CCArray* rounds);
    // What a battle may add to an enemy's saved record: its hit points and
    // turn counter at their longest (11 characters each) and sixteen running
    // skills (a key and a round of 11 characters each, quoted and separated).
    static constexpr size_t kEnemyGrowthBytes = 512;
    // Saves the current mission, if any; the battle calls it after every step.
    // True when the store now holds all that resumes it (its rounds too);
    // false without a current mission, or when a text was refused (logged).
    bool saveMissionProgress();
    static bool saveCurrentMission(MissionInfo* mission);
    // The saved mission (autoreleased), or null. A saved battle that cannot
    // be played is dropped with one error line: a saved text that does not
    // parse (an empty rounds text beside a saved mission too), or a battle
    // without its task, the rounds its task plays (an enemy in each) or its
    // team. Every mission key is cleared then, the saved battle state is
    // none, and a battle paid for is asked of the server again when it can
    // be (keepToAskAgain).
    static MissionInfo* loadCurrentMission();
    // Makes the saved mission current when its rounds number at least its
    // round index; returns the current mission (possibly an earlier one, or null).
    MissionInfo* resumeSavedMission();
    // Clears the mission keys; the saved battle's open paid acts go with them.
    static void clearCurrentMission();
    static void clearSavedMission() { clearCurrentMission(); }
    // Clears the mission keys and the current mission; after a result
    // answered again, the player's figures are read again.
    void endCurrentMission();

    // The last task result (settings store).
    // Keeps the result's record and the player's record before it: as it
    // stood when the result was first asked for (endTask), else as it stands.
    static void saveResult(MissionResultInfo* result);
    static bool hasSavedResult();
    // The saved result (autoreleased) with the "after" user data (null JSON
    // when none), or null; a text that does not parse counts as none.
    static MissionResultInfo* loadSavedResult();
    static JSONNode loadUserInfoBefore();
    static JSONNode loadUserInfoAfter();
    static void saveUserInfoAfter(const JSONNode& record);
    static void clearResult();

private:
    MissionManager() = default;
    ~MissionManager() override;

    void onTaskBeginReply(const JSONNode& data);
    // A begin that may have been charged went without a battle: its record
    // stays for the retry, and the figures are read again.
    void beginLost();
    // Whether the begin record is of this task (its code and type).
    static bool isBeginSentOf(MissionInfo* mission);
    // The task, helper and team of a begin about to be sent, on disk on
    // return (false when the store refused it, logged); and the mission
    // rebuilt from it (autoreleased; null when none).
    static bool keepBeginSent(MissionInfo* mission);
    // A battle paid for whose saved state cannot be played: when what is
    // left of it names its task, the run the server holds is asked for again
    // at this start, as a begin whose reply was lost (BegunTaskAgain): its
    // battle at its start, charged once, or its stamina given back. Its team
    // is the one saved, else the player's team now. False when it cannot be
    // asked for: no task, the tutorial running (its lesson begins its battle
    // anew), a begin already waiting (a later one), no team.
    static bool keepToAskAgain(MissionInfo* mission);
    // The player's record at a result's first ask, on disk beside it.
    static void keepRecordBeforeResult(const JSONNode& record);
    static MissionInfo* loadBeginSent();
    // The params the kept begin was sent with, its id among them (null when
    // none is kept); and the id of a kept record, given one when it has none.
    static JSONNode sentBeginParams();
    static std::string sentBeginId(JSONNode record);
    // Reads every enemy's fighting numbers of task/begin's rounds through the
    // reply's number reader, writing back a clamped one, and its element;
    // false when one was refused (logged).
    static bool readEnemyNumbers(const JSONNode& rounds);
    // The failure code of a task/begin reply's rounds that no battle can be
    // made of (logged), or 0: within the records' bounds, every round with an
    // enemy to fight, every enemy's numbers and element readable.
    int checkRounds(const JSONNode& rounds);
    void onTaskEndReply(const JSONNode& data);
    void markTaskStarted(int codenum);
    // The series of the list (group 0, then group 1) that holds the task.
    JSONNode findSeriesOfTask(int codenum);
    void showFailure(int code);
    void hideWaitingIndicator();
    void reset();

    JSONNode m_taskList = JSONNode::object();
    MissionManagerDelegate* m_delegate = nullptr;
    MissionInfo* m_currentMission = nullptr;
    CCMenuItem* m_pendingMenuItem = nullptr;
    // The begin on its way asks for a run begun before whose reply was lost.
    bool m_askedAgain = false;
    // ... at a start, not at the player's tap: a run given back is told, not begun anew.
    bool m_askedAtStart = false;
    // The params of the begin on its way, with its id, without "again".
    JSONNode m_beginParams;
    // The begin on its way comes after a lost one of the same task.
    bool m_afterLostBegin = false;
    // The result asked for last, and the player's record before it.
    PaidAct m_taskEnd;
    bool m_resultLost = false;
    JSONNode m_recordBeforeResult;
    // The result asked for was first asked before the game restarted.
    bool m_resultAskedBeforeRestart = false;
    // The result shown was answered again after a restart: its record may
    // be older than the world.
    bool m_resultAnsweredAgain = false;
};

// Asks for the task list (task/all, tag 0, no params). Callers pass the
// mission manager and set its delegate first.
void sendTaskAll(CurlHttpDelegate* replyTo);
