#include "game/missions/MissionManager.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/tutorial/Novice.h"
#include "common/popups/CPAlert.h"
#include "common/PlayerFigures.h"
#include "common/header/Userinfo.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionJson.h"
#include "game/missions/MissionResultInfo.h"
#include "game/missions/RoundInfo.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/session/TelCom.h"

using namespace missionjson;

namespace {

MissionManager* s_manager = nullptr;

// An enemy's "attrNo": 1 fire, 2 water, 3 thunder, 4 light, 5 dark.
constexpr long long kFirstEnemyElement = 1;
constexpr long long kLastEnemyElement = 5;

int codenumOf(const JSONNode& task) {
    return intMember(task, "codenum", "task record");
}

// The series records of a group, when the group is a list; the list is kept
// within its bounds (keptTaskList), so reading it cuts nothing.
ReplyList groupOf(const JSONNode& taskList, size_t group) {
    const ReplyList groups(taskList, "task list", MissionManager::kTaskGroups);
    JSONNode series = groups[group];
    return series.isArray() ? ReplyList(series, "task list series", MissionManager::kMostSeries)
                            : ReplyList();
}

// A series' "tsks" list, header first, when it holds at least its header.
ReplyList tasksOf(const JSONNode& series) {
    JSONNode tasks = series.find("tsks");
    return tasks.isArray() && !tasks.empty() ? ReplyList(tasks, "series tsks", MissionManager::kMostTasks + 1)
                                             : ReplyList();
}

// A series' tasks as kept: the header and at most kMostTasks tasks, those up
// to and with the first one not completed (the one the player plays next),
// read among the tasks its codes can number.
void keepSeriesTasks(JSONNode series) {
    const ReplyList tasks(series.find("tsks"), "series tsks", MissionManager::kSeriesSpan + 1);
    if (tasks.size() <= MissionManager::kMostTasks + 1)
        return;
    size_t next = 1;
    while (next < tasks.size() && MissionManager::getTaskDoneState(tasks[next]) == 2)
        ++next;
    const size_t end = std::min(tasks.size(), next + 1);
    const size_t begin = std::max<size_t>(1, end - std::min(end, MissionManager::kMostTasks));
    JSONNode kept = JSONNode::array();
    kept.push_back(tasks[0]);
    for (size_t i = begin; i < end; ++i)
        kept.push_back(tasks[i]);
    CCLOGWARN("series %d holds %zu tasks; the %zu up to the one to play next are kept", codenumOf(tasks[0]),
              tasks.held() - 1, end - begin);
    series.replace("tsks", kept);
}

// Whether a series holds a task still to play: one after its header that is
// not completed.
bool hasTaskToPlay(const JSONNode& series) {
    const ReplyList tasks(series.find("tsks"), "series tsks", MissionManager::kSeriesSpan + 1);
    for (size_t i = 1; i < tasks.size(); ++i)
        if (MissionManager::getTaskDoneState(tasks[i]) != 2)
            return true;
    return false;
}

// Whether a series is the tutorial's: a header code of the tutorial series.
bool isTutorialSeries(const JSONNode& series) {
    const ReplyList tasks = tasksOf(series);
    if (tasks.empty())
        return false;
    const int code = codenumOf(tasks[0]);
    return code >= 0 && code <= MissionManager::kSeriesSpan;
}

// The series of a group as the manager keeps them, in the reply's order. A
// group past kMostSeries keeps what a player needs first: the tutorial (the
// first series of group 0, where the tutorial's begin looks for it), then
// every series with a task still to play, the newest first, then the newest
// of the rest (the page lists from the last, at the top), up to the bound.
JSONNode keptSeries(const JSONNode& group, size_t groupIndex) {
    const ReplyList series(group, "task list series", MissionManager::kMostSeriesRead);
    const size_t held = series.size();
    if (held <= MissionManager::kMostSeries)
        return series.entries();
    std::vector<bool> kept(held, false);
    size_t room = MissionManager::kMostSeries;
    const auto keep = [&](size_t i) {
        if (room == 0 || kept[i])
            return false;
        kept[i] = true;
        --room;
        return true;
    };
    const size_t tutorial = groupIndex == 0 && isTutorialSeries(series[0]) && keep(0) ? 1 : 0;
    size_t inPlay = 0;
    for (size_t i = held; i-- > 0 && room > 0;)
        if (hasTaskToPlay(series[i]) && keep(i))
            ++inPlay;
    const size_t newest = room;
    for (size_t i = held; i-- > 0 && room > 0;)
        keep(i);
    JSONNode list = JSONNode::array();
    for (size_t i = 0; i < held; ++i)
        if (kept[i])
            list.push_back(series[i]);
    CCLOGWARN("group %zu of the task list holds %zu series; %zu are kept: %s%zu with a task to play and the "
              "newest %zu of the rest",
              groupIndex, series.held(), MissionManager::kMostSeries, tutorial ? "the tutorial, " : "",
              inPlay, newest);
    return list;
}

// The reply's task list as the manager keeps it: at most the groups the game
// has, at most kMostSeries series of each (keptSeries), kMostTasks tasks of a
// series and kMostRules rules. Whatever is cut goes with the reply.
JSONNode keptTaskList(const JSONNode& list) {
    if (!list.isArray())
        return list;
    JSONNode kept = JSONNode::array();
    const ReplyList groups(list, "task list", MissionManager::kTaskGroups);
    for (size_t g = 0; g < groups.size(); ++g) {
        JSONNode group = groups[g];
        if (!group.isArray()) {
            kept.push_back(group);
            continue;
        }
        JSONNode series = keptSeries(group, g);
        for (JSONNode record : ReplyList(series, "task list series", MissionManager::kMostSeries)) {
            keepSeriesTasks(record);
            const ReplyList rules(record.find("rules"), "series rules", MissionManager::kMostRules);
            if (rules.isCut())
                record.replace("rules", rules.entries());
        }
        kept.push_back(series);
    }
    return kept;
}

void send(MissionCom* request, const char* act, int tag, const JSONNode& params, CurlHttpDelegate* replyTo) {
    request->act = act;
    request->tag = tag;
    request->delegate = replyTo;
    request->setParams(params);
    TelCom::shared()->send(request);
}

} // namespace

MissionManagerDelegate::~MissionManagerDelegate() {
    MissionManager::withdrawDelegate(this);
}

MissionManager* MissionManager::sharedManager() {
    if (!s_manager) {
        s_manager = new MissionManager();
        ccRegisterWorldPurge("MissionManager", kCCPurgeGame, &MissionManager::purge);
    }
    return s_manager;
}

MissionManager::~MissionManager() {
    reset();
}

void MissionManager::purge() {
    // Requests may still be running with the manager as their reply delegate,
    // so the manager itself stays; only its state goes.
    if (s_manager)
        s_manager->reset();
}

void MissionManager::reset() {
    m_taskList = JSONNode::object();
    m_delegate = nullptr;
    m_askedAgain = false;
    m_askedAtStart = false;
    m_afterLostBegin = false;
    m_beginParams = JSONNode();
    m_recordBeforeResult = JSONNode();
    m_resultAnsweredAgain = false;
    m_resultAskedBeforeRestart = false;
    m_resultLost = false;
    setCurrentMission(nullptr);
    setPendingMenuItem(nullptr);
}

void MissionManager::withdrawDelegate(MissionManagerDelegate* delegate) {
    if (s_manager && delegate && s_manager->m_delegate == delegate)
        s_manager->m_delegate = nullptr;
}

void MissionManager::setCurrentMission(MissionInfo* mission) {
    if (mission)
        mission->retain();
    if (m_currentMission)
        m_currentMission->release();
    m_currentMission = mission;
}

void MissionManager::forgetDelegate(MissionManagerDelegate* delegate) {
    if (!delegate || m_delegate != delegate)
        return;
    m_delegate = nullptr;
    setPendingMenuItem(nullptr);
}

void MissionManager::setPendingMenuItem(CCMenuItem* item) {
    if (item)
        item->retain();
    if (m_pendingMenuItem)
        m_pendingMenuItem->release();
    m_pendingMenuItem = item;
}

void MissionManager::onReply(int tag, JSONNode& root) {
    if (CCMenuItem* item = m_pendingMenuItem) {
        m_pendingMenuItem = nullptr;
        item->setIsEnabled(true);
        item->release();
    }
    const bool answered = root.isObject() && !root.empty();
    if (!answered && tag != kTagTaskAll && tag != kTagTaskBegin && tag != kTagTaskPortEnd) {
        CCLOGERROR("mission reply %d is no object; ignored", tag);
        return;
    }
    // A reply of the manager's acts answered with nothing fails as a reply
    // without data does: the list gets its box, and a begin's or an end's
    // page hears so and offers what it offers then.
    if (!answered)
        CCLOGERROR("mission reply %d is no object with members; it fails as a reply without data", tag);
    const int retCode = answered ? intMember(root, "retCode", "mission reply") : kCodeEmptyReply;
    if (retCode != 0) {
        if (tag == kTagTaskBegin) {
            // The server refused the request (-1 to -6) and began nothing. Any
            // other code (the transport's) may hide a begin that reached it.
            if (PaidAct::isEnvelopeRefusal(retCode))
                clearBeginSent();
            else
                beginLost();
            if (m_delegate)
                m_delegate->onTaskBeginFailed(retCode);
            showFailure(retCode);
        } else if (tag == kTagTaskPortEnd) {
            // The server refused the request (-1 to -6); any other code may
            // hide a result it gave. The result view explains either itself.
            if (PaidAct::isEnvelopeRefusal(retCode)) {
                m_taskEnd.refused();
            } else {
                m_taskEnd.lost();
                m_resultLost = true;
            }
            if (m_delegate)
                m_delegate->onTaskEndFailed(retCode);
        } else {
            hideWaitingIndicator();
            showFailure(retCode);
        }
        return;
    }
    JSONNode data = root.find("retData");
    switch (tag) {
    case kTagTaskPortEnd:
        onTaskEndReply(data);
        break;
    case kTagTaskBegin:
        onTaskBeginReply(data);
        break;
    case kTagTaskAll: {
        JSONNode list = data.find("lst");
        if (list.isArray())
            setTaskList(list);
        else
            CCLOGERROR("task/all reply holds no task list; the old one is kept");
        if (m_delegate)
            m_delegate->onTaskListLoaded();
        break;
    }
    default:
        break;
    }
}

bool MissionManager::isUnusableBeginReply(int code) {
    return code == kCodeNoRounds || code == kCodeBrokenEnemy || code == kCodeEmptyRound ||
           code == kCodeBattleTooLarge;
}

void MissionManager::beginLost() {
    CCLOGWARN("a task's begin may have been charged without its battle; the figures are read again");
    PlayerFigures::readAgain();
}

bool MissionManager::readEnemyNumbers(const JSONNode& rounds) {
    // What a fight is made of. An enemy's hit points must be there and be at
    // least 1: without them it would fall before a fight and give its round's
    // rewards. A number past an int fights as the largest an int holds.
    struct Field {
        const char* name;
        long long min;
    };
    static constexpr Field kFields[] = {{"HP", 1}, {"ATK", 0}, {"RESTORE", 0}};
    bool whole = true;
    for (JSONNode round : ReplyList(rounds, "task/begin rounds", MissionInfo::kMostRounds)) {
        for (JSONNode enemy :
             ReplyList(round.find("card"), "task/begin wave's enemies", RoundInfo::kMostEnemies)) {
            JSONNode data = enemy.find("cardData");
            if (!data.isObject())
                continue; // no enemy in this place: the round reads it as empty
            for (const Field& field : kFields) {
                const std::string name = std::string("task/begin enemy ") + field.name;
                const std::optional<long long> number =
                    readReplyInt(data.find(field.name), name, field.min, INT_MAX, ReplyOutOfRange::Clamp);
                if (!number)
                    whole = false;
                else if (data.find(field.name).asString() != std::to_string(*number))
                    data.replace(field.name, JSONNode(*number)); // every holder of the record sees it
            }
            // An enemy of no element has no colours to be drawn in and no
            // place in the element rules.
            if (!readReplyInt(data.find("attrNo"), "task/begin enemy attrNo", kFirstEnemyElement,
                              kLastEnemyElement))
                whole = false;
        }
    }
    return whole;
}

int MissionManager::checkRounds(const JSONNode& rounds) {
    const int task = m_currentMission->getCodenum();
    if (!isFilled(rounds)) {
        // Left alone the page would wait for ever behind its indicator.
        CCLOGERROR("task/begin reply for task %d holds no rounds", task);
        return kCodeNoRounds;
    }
    // Past the records' bounds the battle could not be shown or kept: it is
    // refused whole rather than played cut.
    if (heldReplyEntries(rounds) > MissionInfo::kMostRounds) {
        CCLOGERROR("task/begin reply for task %d holds %zu rounds, more than the %zu a battle holds", task,
                   heldReplyEntries(rounds), MissionInfo::kMostRounds);
        return kCodeBattleTooLarge;
    }
    const ReplyList roundList(rounds, "task/begin rounds", MissionInfo::kMostRounds);
    const size_t count = roundList.size();
    for (size_t r = 0; r < count; ++r) {
        JSONNode cards = roundList[r].find("card");
        const size_t listed = heldReplyEntries(cards);
        if (listed > RoundInfo::kMostEnemies) {
            CCLOGERROR("task/begin reply for task %d: round %zu holds %zu enemies, more than the %zu a wave "
                       "holds",
                       task, r + 1, listed, RoundInfo::kMostEnemies);
            return kCodeBattleTooLarge;
        }
        bool fighter = false;
        for (JSONNode enemy : ReplyList(cards, "task/begin wave's enemies", RoundInfo::kMostEnemies))
            fighter = fighter || enemy.find("cardData").isObject();
        if (!fighter) {
            // The battle would end at this round without a word.
            CCLOGERROR("task/begin reply for task %d: round %zu of %zu holds no enemy to fight", task, r + 1,
                       count);
            return kCodeEmptyRound;
        }
    }
    // The battle plays as many rounds as its task counts ("ports"): at a
    // round the reply lacks it would end without a word, and a task of none
    // would be won without a fight.
    const size_t played = static_cast<size_t>(std::max(m_currentMission->ports, 0));
    if (played == 0 || count < played) {
        CCLOGERROR("task/begin reply for task %d holds %zu rounds of the %zu its task plays", task, count,
                   played);
        return kCodeEmptyRound;
    }
    if (!readEnemyNumbers(rounds)) {
        CCLOGERROR("task/begin reply for task %d holds an enemy without its numbers; the battle is not made",
                   task);
        return kCodeBrokenEnemy;
    }
    return 0;
}

void MissionManager::onTaskBeginReply(const JSONNode& data) {
    const int status = intMember(data, "status", "task/begin reply");
    if (m_askedAgain && m_currentMission && status == kStatusNoBegunRun) {
        // Nothing of the lost begin stands at the server yet: it never came,
        // or it is still on its way. It goes now, under its id, so the first,
        // should it come late, is answered with this run rather than charged.
        m_askedAgain = false;
        m_afterLostBegin = true;
        sendTaskBegin(m_beginParams, this);
        return;
    }
    if (m_askedAgain && !m_askedAtStart && m_currentMission && status == kStatusRunGivenBack) {
        // The lost begin's run ended and its stamina came back: the player's
        // tap now begins a run of its own, a new act.
        m_askedAgain = false;
        m_currentMission->beginId = PaidAct::newId();
        keepBeginSent(m_currentMission);
        m_beginParams = taskBeginParams(m_currentMission->type, m_currentMission->getCodenum(),
                                        m_currentMission->helperUid, m_currentMission->beginId);
        sendTaskBegin(m_beginParams, this);
        return;
    }
    if (status != 0) {
        // Whatever the server's status says, it began nothing. A begin asked
        // after a lost one may stand for that one, which the server may have
        // charged: the figures are read again then.
        clearBeginSent();
        if (m_afterLostBegin)
            PlayerFigures::readAgain();
        if (m_delegate)
            m_delegate->onTaskBeginRefused(status);
        return;
    }
    JSONNode list = data.find("lst");
    int failure = 0;
    CCArray* rounds = nullptr;
    if (!m_currentMission) {
        CCLOGERROR("task/begin reply without a mission in progress");
        failure = kCodeNoCurrentMission;
    } else {
        failure = checkRounds(list);
    }
    if (!failure) {
        const ReplyList listed(list, "task/begin rounds", MissionInfo::kMostRounds);
        rounds = CCArray::arrayWithCapacity(static_cast<unsigned int>(listed.size()));
        for (JSONNode round : listed)
            rounds->addObject(RoundInfo::createWithJson(round));
        // A battle that could not be kept would be lost to a kill.
        if (!roundsFitTheStore(rounds))
            failure = kCodeBattleTooLarge;
    }
    if (failure) {
        // The server began (and charged for) a run whose battle cannot be
        // made here: its record stays, so the player's retry asks for that
        // run rather than paying again.
        beginLost();
        if (m_delegate)
            m_delegate->onTaskBeginFailed(failure);
        return;
    }
    markTaskStarted(m_currentMission->getCodenum());
    // A new run: a result of an earlier run of this task is no longer asked for.
    forgetTaskEnd(m_currentMission);
    m_currentMission->setRounds(rounds);
    if (m_delegate)
        m_delegate->onTaskBegun(m_currentMission);
}

void MissionManager::markTaskStarted(int codenum) {
    for (JSONNode task : tasksOf(findSeriesOfTask(codenum))) {
        if (codenumOf(task) != codenum)
            continue;
        JSONNode done = task.find("done");
        // Changed in place, so every holder of the list sees the task as started.
        if (done.exists() && intValue(done, "task done state", -1) == 0)
            task.replace("done", JSONNode(1));
        return;
    }
}

void MissionManager::onTaskEndReply(const JSONNode& data) {
    const int status = intMember(data, "status", "task/portend reply");
    if (status != 0) {
        // -2: no run to report, it was reported already; any other: the
        // server refused the result, whatever its status says.
        if (status == kStatusReportedAlready)
            m_taskEnd.alreadyDone();
        else
            m_taskEnd.refused();
        if (m_delegate)
            m_delegate->onTaskEndFailed(status);
        return;
    }
    JSONNode result = data.find("return");
    if (!(result.isObject() || result.isArray()) || heldReplyEntries(result) < 3) {
        CCLOGERROR("task/portend reply holds no result");
        m_taskEnd.lost();
        m_resultLost = true;
        if (m_delegate)
            m_delegate->onTaskEnded(nullptr);
        return;
    }
    // The result screen counts up from the record before the result and ends
    // on the reply's own: no figures read after it, and a read that came
    // after a lost reply gives way to the record before.
    const bool askedAgain = m_taskEnd.done(false);
    m_resultAnsweredAgain = askedAgain && m_resultAskedBeforeRestart;
    m_resultLost = false;
    if (askedAgain && m_recordBeforeResult.exists()) {
        TelCom::shared()->setUserInfo(m_recordBeforeResult.duplicate());
        TelCom::shared()->refreshUserinfo(1);
        if (Userinfo::hasSharedUserinfo())
            Userinfo::sharedUserinfo()->setLevel(getUserLevel(m_recordBeforeResult));
    }
    JSONNode tasks = result.find("tasks");
    if (tasks.isArray())
        setTaskList(tasks);
    else
        CCLOGERROR("task/portend result holds no task list; the old one is kept");
    if (Novice::sharedNovice()->isActive())
        Novice::sharedNovice()->reportProgress();
    MissionResultInfo* info = MissionResultInfo::create(result);
    JSONNode userData = data.find("userData");
    info->setHasLevelUp(userData.find("haslvup"));
    info->setUserData(userData.exists() ? userData : JSONNode::object());
    info->setCards(result.find("cards"));
    if (m_delegate)
        m_delegate->onTaskEnded(info);
    m_recordBeforeResult = JSONNode();
}

void MissionManager::setTaskList(const JSONNode& list) {
    m_taskList = keptTaskList(list);
}

bool MissionManager::isTaskOfSeries(int codenum, int seriesCode) {
    // c0 + 1 <= codenum <= c0 + 9999, worked out wide enough that codes near
    // the ends of the int range cannot wrap into a series.
    const int64_t offset = static_cast<int64_t>(codenum) - 1 - seriesCode;
    return offset >= 0 && offset < kSeriesSpan;
}

JSONNode MissionManager::findSeriesOfTask(int codenum) {
    for (size_t group = 0; group < kTaskGroups; ++group)
        for (JSONNode series : groupOf(m_taskList, group)) {
            const ReplyList tasks = tasksOf(series);
            if (!tasks.empty() && isTaskOfSeries(codenum, codenumOf(tasks[0])))
                return series;
        }
    return JSONNode();
}

int MissionManager::getTaskDoneState(const JSONNode& task) {
    JSONNode done = task.find("done");
    return done.exists() ? intValue(done, "task done state", -1) : -1;
}

CCArray* MissionManager::getTaskSeries(int kind) {
    const size_t groupIndex = kind == 1 ? 1 : 0;
    const ReplyList seriesList = groupOf(m_taskList, groupIndex);
    if (seriesList.empty())
        return nullptr;
    const bool tutorial = Novice::sharedNovice()->isActive();
    CCArray* headers = CCArray::array();
    for (size_t i = 0; i < seriesList.size(); ++i) {
        JSONNode series = seriesList[i];
        const ReplyList tasks = tasksOf(series);
        if (tasks.empty()) {
            CCLOGERROR("task series %zu of group %zu holds no tasks; skipped", seriesList.placeInReply(i),
                       groupIndex);
            continue;
        }
        MissionInfo* header = MissionInfo::createWithJson(tasks[0]);
        if (!tutorial && header->getCodenum() <= kSeriesSpan)
            continue;
        header->setSeriesKind(kind == 1 ? 1 : 0);
        MissionInfo::computeSeriesDoneState(header, tasks.entries());
        const ReplyList rules(series.find("rules"), "series rules", kMostRules);
        if (series.find("rules").isArray() && !rules.empty()) {
            // The first rule with a description is in force; without any, the last.
            size_t chosen = rules.size() - 1;
            for (size_t r = 0; r < rules.size(); ++r)
                if (!textMember(rules[r], "desc").empty()) {
                    chosen = r;
                    break;
                }
            header->setRule(rules[chosen]);
            if (series.has("endtime"))
                header->setEndtime(series.find("endtime"));
        }
        headers->addObject(header);
    }
    return headers;
}

CCArray* MissionManager::getTasksOfSeries(MissionInfo* header) {
    CCArray* list = CCArray::array();
    if (!header)
        return list;
    ReplyList tasks;
    for (JSONNode series : groupOf(m_taskList, header->getSeriesKind() == 1 ? 1 : 0)) {
        const ReplyList candidate = tasksOf(series);
        if (!candidate.empty() && codenumOf(candidate[0]) == header->getCodenum()) {
            tasks = candidate;
            break;
        }
    }
    if (tasks.empty()) {
        CCLOGERROR("series %d is not in the task list", header->getCodenum());
        return list;
    }
    for (size_t i = 1; i < tasks.size(); ++i) {
        MissionInfo* task = MissionInfo::createWithJson(tasks[i]);
        task->copyRule(header);
        task->setEndtime(header->getEndtime());
        list->addObject(task);
        // A normal series shows its completed tasks and the next one to play.
        if (task->getDoneState() != 2 && header->getSeriesKind() != 1)
            break;
    }
    return list;
}

std::string MissionManager::getSeriesNameOfTask(int codenum) {
    const ReplyList tasks = tasksOf(findSeriesOfTask(codenum));
    return tasks.empty() ? std::string() : textMember(tasks[0], "name");
}

void MissionManager::beginTask(MissionInfo* mission, MissionManagerDelegate* delegate) {
    setCurrentMission(mission);
    m_delegate = delegate;
    if (!mission) {
        CCLOGERROR("no mission to begin");
        if (m_delegate)
            m_delegate->onTaskBeginFailed(kCodeNoCurrentMission);
        return;
    }
    // A begin of this task whose reply was lost may have been charged: this
    // is its retry, under its id and with what it was sent with, and the
    // server is asked for that run, paid once.
    const JSONNode sent = isBeginSentOf(mission) ? sentBeginParams() : JSONNode();
    m_askedAgain = sent.exists();
    m_askedAtStart = false;
    m_afterLostBegin = m_askedAgain;
    if (m_askedAgain) {
        mission->beginId = sent.find(PaidAct::kIdMember).asString();
        m_beginParams = sent;
    } else {
        mission->beginId = PaidAct::newId();
        keepBeginSent(mission);
        m_beginParams =
            taskBeginParams(mission->type, mission->getCodenum(), mission->helperUid, mission->beginId);
    }
    sendTaskBegin(m_beginParams, this, m_askedAgain);
}

bool MissionManager::beginSentTaskAgain(MissionManagerDelegate* delegate) {
    MissionInfo* mission = loadBeginSent();
    if (!mission)
        return false;
    CCLOGWARN("task %d was begun without its reply; the server is asked for that battle again",
              mission->getCodenum());
    setCurrentMission(mission);
    m_delegate = delegate;
    m_askedAgain = true;
    m_askedAtStart = true;
    m_afterLostBegin = false;
    m_beginParams =
        taskBeginParams(mission->type, mission->getCodenum(), mission->helperUid, mission->beginId);
    sendTaskBegin(m_beginParams, this, true);
    return true;
}

void MissionManager::beginNoviceMission(MissionManagerDelegate* delegate) {
    m_delegate = delegate;
    m_askedAgain = false;
    m_askedAtStart = false;
    m_afterLostBegin = false;
    // The tutorial series is the first of group 0.
    const ReplyList groups(m_taskList, "task list", kTaskGroups);
    const ReplyList tasks = groups[0].isArray() ? tasksOf(groups[0].at(0)) : ReplyList();
    JSONNode headerRecord, taskRecord;
    for (JSONNode task : tasks) {
        const int codenum = codenumOf(task);
        if (codenum == 0 && !headerRecord.exists())
            headerRecord = task;
        else if (codenum == kTutorialTaskCodenum && !taskRecord.exists())
            taskRecord = task;
    }
    if (!headerRecord.exists() || !taskRecord.exists()) {
        CCLOGERROR("the task list holds no tutorial series with its task %d", kTutorialTaskCodenum);
        if (m_delegate)
            m_delegate->onTaskBeginFailed(kCodeNoTutorialTask);
        return;
    }
    MissionInfo* header = MissionInfo::createWithJson(headerRecord);
    header->setSeriesKind(0);
    MissionInfo::computeSeriesDoneState(header, tasks.entries());
    MissionInfo* task = MissionInfo::createWithJson(taskRecord);
    // The tutorial plays with its header's rule (none: multipliers of 1) and no end time.
    task->copyRule(header);
    task->createPlayerSoldiers();
    task->beginId = PaidAct::newId();
    setCurrentMission(task);
    m_beginParams = taskBeginParams(task->type, task->getCodenum(), task->helperUid, task->beginId);
    sendTaskBegin(m_beginParams, this);
}

JSONNode MissionManager::taskBeginParams(int type, int codenum, const std::string& helperUid,
                                         const std::string& beginId) {
    JSONNode params = JSONNode::object();
    params.push_back("type", JSONNode(type));
    params.push_back("codenum", JSONNode(codenum));
    // A one-character UID is the "no helper" placeholder.
    if (helperUid.size() > 1)
        params.push_back("helperid", JSONNode(helperUid));
    if (!beginId.empty())
        params.push_back(PaidAct::kIdMember, JSONNode(beginId));
    return params;
}

void MissionManager::sendTaskBegin(const JSONNode& params, CurlHttpDelegate* replyTo, bool again) {
    JSONNode sent = params.duplicate();
    if (again)
        sent.push_back("again", JSONNode(1));
    send(new MissionCom(), "task/begin", kTagTaskBegin, sent, replyTo);
}

void MissionManager::endTask(MissionInfo* mission, MissionManagerDelegate* delegate) {
    m_delegate = delegate;
    if (!mission) {
        CCLOGERROR("no mission to end");
        if (m_delegate)
            m_delegate->onTaskEndFailed(kCodeNoCurrentMission);
        return;
    }
    m_taskEnd = taskEndAct(mission);
    // The record the result screen counts from: as it stood at the run's
    // first ask, not as a lost reply's figures read again left it, nor as a
    // login after a restart read it, the result in it already.
    if (!m_taskEnd.isOpen()) {
        m_recordBeforeResult = TelCom::shared()->getUserInfo().duplicate();
        keepRecordBeforeResult(m_recordBeforeResult);
        m_resultAskedBeforeRestart = false;
    } else if (!m_recordBeforeResult.exists()) {
        m_resultAskedBeforeRestart = true;
        m_recordBeforeResult = loadUserInfoBefore();
        if (!m_recordBeforeResult.exists()) {
            CCLOGWARN("task/portend: the record before the result was not kept; it counts from the one now");
            m_recordBeforeResult = TelCom::shared()->getUserInfo().duplicate();
        }
    }
    sendTaskPortEnd(m_taskEnd, this);
}

PaidAct MissionManager::taskEndAct(MissionInfo* mission) {
    JSONNode params = JSONNode::object();
    params.push_back("type", JSONNode(mission->type));
    params.push_back("codenum", JSONNode(mission->getCodenum()));
    params.push_back("port", JSONNode(mission->ports));
    return PaidAct::ofBattle("task/portend", params, mission->beginId);
}

void MissionManager::forgetTaskEnd(MissionInfo* mission) {
    if (mission)
        taskEndAct(mission).forget();
    sharedManager()->m_recordBeforeResult = JSONNode();
    sharedManager()->m_resultLost = false;
}

void MissionManager::sendTaskPortEnd(const PaidAct& end, CurlHttpDelegate* replyTo) {
    send(new MissionCom(), end.act().c_str(), kTagTaskPortEnd, end.params(), replyTo);
}

void MissionManager::showFailure(int code) {
    showReplyCodeFailure(code);
}

void MissionManager::hideWaitingIndicator() {
    HLProgressHUD::shared()->hide();
}

void sendTaskAll(CurlHttpDelegate* replyTo) {
    MissionCom* request = new MissionCom();
    request->act = "task/all";
    request->tag = MissionManager::kTagTaskAll;
    request->delegate = replyTo;
    TelCom::shared()->send(request);
}
