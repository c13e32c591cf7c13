// The mission acts: the task list, beginning a task, reporting its end and the
// helper candidates.
#include <algorithm>
#include <cmath>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// The client's arithmetic for earnings and costs: single-precision products
// truncated toward zero, ceilings for stamina.
int scaled(long long sum, double mul) {
    return static_cast<int>(static_cast<float>(sum) * static_cast<float>(mul));
}

int staminaCost(int brave, double braveMul) {
    return static_cast<int>(std::ceil(static_cast<float>(brave) * static_cast<float>(braveMul)));
}

JSONNode intList(const std::vector<int>& values) {
    JSONNode list = JSONNode::array();
    for (int v : values)
        list.push_back(JSONNode(v));
    return list;
}
} // namespace

int GameWorld::taskDone(const Player& p, int codenum) {
    if (m_doneOf != p.id) {
        m_done.clear();
        GameStatement query(m_db, "SELECT codenum, done FROM task_progress WHERE player_id = ?");
        query.bind(1, p.id);
        while (query.step())
            m_done[static_cast<int>(query.integer(0))] = static_cast<int>(query.integer(1));
        m_doneOf = p.id;
    }
    auto it = m_done.find(codenum);
    return it == m_done.end() ? 0 : it->second;
}

const RuleSpec* GameWorld::ruleInForce(const SeriesSpec& series) const {
    // The first rule with a description, else the last one.
    if (series.rules.empty())
        return nullptr;
    for (const RuleSpec& rule : series.rules)
        if (!rule.desc.empty())
            return &rule;
    return &series.rules.back();
}

long long GameWorld::seriesEndTime(const SeriesSpec& series) const {
    if (!series.weekly)
        return 0;
    // Open all week; the week ends on Monday 00:00 local time.
    const long long day = today();
    const long long weekday = (day + 3) % 7; // day 0 (1970-01-01) was a Thursday; 0 = Monday
    return localMidnight() + (7 - weekday) * 86400;
}

bool GameWorld::taskUnlocked(const Player& p, const SeriesSpec& series, const TaskSpec& task) {
    // A limited-time series opens all its tasks; otherwise a task opens when
    // the one before it in its series is complete, and the first task of a
    // normal series when the normal series before it is complete (the first
    // normal series after the tutorial is open from the start).
    if (series.group == 1)
        return true;
    for (const TaskSpec& other : series.tasks) {
        if (other.codenum == task.codenum)
            break;
        if (taskDone(p, other.codenum) != 2)
            return false;
    }
    if (series.tutorial || &task != &series.tasks.front())
        return true;
    const SeriesSpec* previous = nullptr;
    for (const SeriesSpec& s : m_content.series) {
        if (&s == &series)
            break;
        if (s.group == 0 && !s.tutorial)
            previous = &s;
    }
    if (!previous)
        return true;
    for (const TaskSpec& other : previous->tasks)
        if (taskDone(p, other.codenum) != 2)
            return false;
    return true;
}

bool GameWorld::tutorialRunning(const Player& p) {
    if (p.missionIdx >= kTutorialFinishedStep)
        return false;
    for (const SeriesSpec& series : m_content.series)
        if (series.tutorial)
            for (const TaskSpec& task : series.tasks)
                if (taskDone(p, task.codenum) != 2)
                    return true;
    return false;
}

JSONNode GameWorld::taskList(const Player& p) {
    // While the tutorial's battles are still to be won, the normal group holds
    // the tutorial series alone: the series page points at its top row. The
    // list that the last tutorial battle's result brings holds the rest.
    const bool tutorialOnly = tutorialRunning(p);
    JSONNode groups = JSONNode::array();
    for (int group = 0; group < 2; ++group) {
        JSONNode list = JSONNode::array();
        for (const SeriesSpec& series : m_content.series) {
            if (series.group != group || (tutorialOnly && group == 0 && !series.tutorial))
                continue;
            // Only open series are listed (the client shows no lock); normal
            // series open in order, so the first closed one ends the list.
            if (!taskUnlocked(p, series, series.tasks.front())) {
                if (group == 0)
                    break;
                continue;
            }
            const RuleSpec* rule = ruleInForce(series);
            JSONNode tsks = JSONNode::array();
            JSONNode header = JSONNode::object();
            int seriesDone = 2;
            std::vector<int> dones;
            for (const TaskSpec& task : series.tasks) {
                dones.push_back(taskDone(p, task.codenum));
                if (dones.back() != 2)
                    seriesDone = dones.back() == 1 ? 1 : (seriesDone == 2 ? 0 : seriesDone);
            }
            header.push_back("name", JSONNode(series.name));
            header.push_back("codenum", JSONNode(series.codenum));
            header.push_back("desc", JSONNode(series.desc));
            header.push_back("flag", JSONNode(0));
            header.push_back("type", JSONNode(group));
            header.push_back("brave", JSONNode(0));
            header.push_back("ports", JSONNode(0));
            header.push_back("done", JSONNode(seriesDone));
            tsks.push_back(header);
            for (size_t i = 0; i < series.tasks.size(); ++i) {
                const TaskSpec& task = series.tasks[i];
                JSONNode entry = JSONNode::object();
                entry.push_back("name", JSONNode(task.name));
                entry.push_back("codenum", JSONNode(task.codenum));
                entry.push_back("desc", JSONNode(task.desc));
                entry.push_back("flag", JSONNode(task.flag));
                entry.push_back("type", JSONNode(task.type));
                entry.push_back("brave", JSONNode(task.brave));
                entry.push_back("ports", JSONNode(static_cast<int>(task.rounds.size())));
                entry.push_back("done", JSONNode(dones[i]));
                entry.push_back("scene", JSONNode(task.scene));
                tsks.push_back(entry);
            }
            JSONNode entry = JSONNode::object();
            entry.push_back("tsks", tsks);
            if (rule) {
                JSONNode rules = JSONNode::array();
                for (const RuleSpec& r : series.rules) {
                    JSONNode node = JSONNode::object();
                    node.push_back("desc", JSONNode(r.desc));
                    node.push_back("expMul", JSONNode(r.expMul));
                    node.push_back("coinMul", JSONNode(r.coinMul));
                    node.push_back("goldMul", JSONNode(r.goldMul));
                    node.push_back("braveMul", JSONNode(r.braveMul));
                    node.push_back("rateMul", JSONNode(r.rateMul));
                    rules.push_back(node);
                }
                entry.push_back("rules", rules);
                if (const long long end = seriesEndTime(series))
                    entry.push_back("endtime", JSONNode(end));
            }
            list.push_back(entry);
        }
        if (group == 1 && list.empty())
            break;
        groups.push_back(list);
    }
    return groups;
}

ActReply GameWorld::taskAll(Player& p, const JSONNode& params) {
    if (!params.isNull() && !params.isObject())
        throw BadParam{"params is neither null nor an object"};
    JSONNode data = JSONNode::object();
    data.push_back("lst", taskList(p));
    data.push_back("notice", notice(p));
    return ActReply{0, data};
}

ActReply GameWorld::taskBegin(Player& p, const JSONNode& params) {
    const int type = static_cast<int>(intParam(params, "type", 0, 1000));
    const int codenum = static_cast<int>(intParam(params, "codenum", 0, 2000000000));
    std::string helperUid;
    if (params.has("helperid"))
        helperUid = textParam(params, "helperid", 32);
    const SeriesSpec* series = nullptr;
    const TaskSpec* task = m_content.task(codenum, &series);
    if (params.has("again") && intParam(params, "again", 0, 1) == 1)
        return taskBegunAgain(p, codenum, type, task);
    if (!task || task->type != type)
        refuseWithStatus(-4);
    if (!taskUnlocked(p, *series, *task))
        refuseWithStatus(-3);
    if (series->group == 1 && seriesEndTime(*series) <= now())
        refuseWithStatus(-3);
    const RuleSpec* rule = ruleInForce(*series);
    const int cost = staminaCost(task->brave, rule ? rule->braveMul : 1.0);
    if (p.power < cost)
        refuseWithStatus(-5);
    if (cardCount(p) >= p.bagMax)
        refuseWithStatus(-6);
    if (helperUid.size() > 1 && !m_content.player(helperUid))
        refuseWithStatus(-7);

    // The rounds, with the drops drawn now: the run keeps what the battle
    // can earn, and task/portend gives exactly that.
    JSONNode rounds = JSONNode::array();
    JSONNode drops = JSONNode::array();
    long long expSum = 0, coinSum = 0;
    const double rateMul = rule ? rule->rateMul : 1.0;
    for (const std::vector<EnemySpec>& round : task->rounds) {
        JSONNode cardsNode = JSONNode::array(), eggs = JSONNode::array();
        std::vector<int> exps, coins;
        for (const EnemySpec& enemy : round) {
            const CardKind& kind = *m_content.card(enemy.cardId);
            JSONNode record = JSONNode::object();
            record.push_back("card_index", JSONNode(0));
            record.push_back("turn", JSONNode(enemy.turn));
            record.push_back("card_id", JSONNode(enemy.cardId));
            record.push_back("card_exp", JSONNode(0));
            record.push_back("card_SkillLevel", JSONNode(1));
            record.push_back("card_NeedSkillLevel", JSONNode(0));
            JSONNode data = cardDataRecord(m_content, kind, 1, false);
            // An enemy's values come from the mission; its recovery is its
            // defence, and it uses no card skills.
            JSONNode fixed = JSONNode::object();
            for (const JSONMember& member : data.members()) {
                JSONNode value = member.value;
                if (member.name == "HP")
                    value = JSONNode(enemy.hp);
                else if (member.name == "ATK")
                    value = JSONNode(enemy.atk);
                else if (member.name == "RESTORE")
                    value = JSONNode(enemy.def);
                else if (member.name == "cardSize")
                    value = JSONNode(enemy.boss ? 10 : kind.cardSize);
                else if (member.name == "skill" || member.name == "passiveSkill" ||
                         member.name == "FIX_SKILLTURN")
                    value = JSONNode(0);
                else if (member.name == "skillDetail" || member.name == "passiveSkillDetail")
                    continue;
                fixed.push_back(member.name, value);
            }
            record.push_back("cardData", fixed);
            cardsNode.push_back(record);
            const int roll = drawBelow(p, 100);
            if (enemy.dropCardId && roll < enemy.dropRate * rateMul) {
                eggs.push_back(looseCardRecord(m_content, enemy.dropCardId, enemy.dropLevel));
                JSONNode drop = JSONNode::object();
                drop.push_back("card_id", JSONNode(enemy.dropCardId));
                drop.push_back("level", JSONNode(enemy.dropLevel));
                drops.push_back(drop);
            } else {
                eggs.push_back(JSONNode::object());
            }
            exps.push_back(enemy.exp);
            coins.push_back(enemy.coin);
            expSum += enemy.exp;
            coinSum += enemy.coin;
            markGot(p, enemy.cardId, 0);
        }
        JSONNode roundNode = JSONNode::object();
        roundNode.push_back("card", cardsNode);
        roundNode.push_back("egg", eggs);
        roundNode.push_back("exp", intList(exps));
        roundNode.push_back("coin", intList(coins));
        rounds.push_back(roundNode);
    }

    // The client restarts the stamina countdown at the server time of the
    // begin; so does the server. The new run replaces the one before.
    runEnded(p);
    p.power -= cost;
    p.powerTime = now();
    GameStatement run(m_db,
                      "INSERT INTO runs (player_id, codenum, type, helper_uid, began, exp, coins, drops, "
                      "rounds, cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (player_id) DO "
                      "UPDATE SET codenum = excluded.codenum, type = excluded.type, helper_uid = "
                      "excluded.helper_uid, began = excluded.began, exp = excluded.exp, coins = "
                      "excluded.coins, drops = excluded.drops, rounds = excluded.rounds, cost = "
                      "excluded.cost");
    run.bind(1, p.id).bind(2, codenum).bind(3, type).bind(4, helperUid.size() > 1 ? helperUid : "");
    run.bind(5, now()).bind(6, scaled(expSum, rule ? rule->expMul : 1.0));
    run.bind(7, scaled(coinSum, rule ? rule->coinMul : 1.0)).bind(8, drops.write());
    run.bind(9, rounds.write()).bind(10, cost).run();
    GameStatement started(m_db, "INSERT INTO task_progress (player_id, codenum, done) VALUES (?, ?, 1) "
                                "ON CONFLICT (player_id, codenum) DO NOTHING");
    started.bind(1, p.id).bind(2, codenum).run();
    m_doneOf = -1;

    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("lst", rounds);
    return ActReply{0, data};
}

ActReply GameWorld::taskBegunAgain(Player& p, int codenum, int type, const TaskSpec* task) {
    GameStatement query(m_db, "SELECT codenum, type, rounds, cost FROM runs WHERE player_id = ?");
    query.bind(1, p.id);
    JSONNode data = JSONNode::object();
    // No open run of this task: no try of the begin has come, nothing was
    // charged. Nothing is kept under the begin's id either: the game sends
    // its begin again under that id, and whichever of that and the first
    // try comes first is charged, the other answered with its run.
    if (!query.step() || query.integer(0) != codenum || query.integer(1) != type)
        refuseWithStatus(kStatusNoBegunRun);
    const std::optional<JSONNode> rounds = JSONNode::parse(query.text(2));
    const long long cost = query.integer(3);
    if (task && task->type == type && rounds && rounds->isArray() && !rounds->empty()) {
        // The same battle, charged once: nothing changes but the answer.
        data.push_back("status", JSONNode(0));
        data.push_back("lst", *rounds);
        return ActReply{0, data};
    }
    // The battle cannot be made again (its task is gone, or the run was
    // recorded without its rounds): the run ends and its stamina comes back.
    p.power += static_cast<int>(cost);
    GameStatement done(m_db, "DELETE FROM runs WHERE player_id = ?");
    done.bind(1, p.id).run();
    runEnded(p);
    data.push_back("status", JSONNode(kStatusRunGivenBack));
    data.push_back("power", JSONNode(cost));
    return ActReply{0, data};
}

ActReply GameWorld::taskPortend(Player& p, const JSONNode& params) {
    const int type = static_cast<int>(intParam(params, "type", 0, 1000));
    const int codenum = static_cast<int>(intParam(params, "codenum", 0, 2000000000));
    const int port = static_cast<int>(intParam(params, "port", 0, 1000));
    const SeriesSpec* series = nullptr;
    const TaskSpec* task = m_content.task(codenum, &series);
    if (!task || task->type != type)
        refuseWithStatus(-4);
    GameStatement runQuery(m_db,
                           "SELECT codenum, helper_uid, exp, coins, drops FROM runs WHERE player_id = ?");
    runQuery.bind(1, p.id);
    if (!runQuery.step() || runQuery.integer(0) != codenum)
        refuseWithStatus(-2); // no such run: nothing was begun, or it was reported already
    if (port != static_cast<int>(task->rounds.size()))
        refuseWithStatus(-2);
    const std::string helperUid = runQuery.text(1);
    const long long exp = runQuery.integer(2);
    const long long coins = runQuery.integer(3);
    const std::optional<JSONNode> drops = JSONNode::parse(runQuery.text(4));

    // Earnings of the enemies, and the drops as new cards.
    const LevelRules& levels = m_content.login.levels;
    const int levelBefore = p.level;
    p.exp += exp;
    p.coins += coins;
    while (p.level < levels.maxLevel && p.exp >= levels.expAt(p.level + 1))
        ++p.level;
    if (p.level > levelBefore) {
        // A level-up fills the stamina to the new maximum, as the header shows it.
        p.power = std::max(p.power, levels.powerMaxAt(p.level));
        p.powerTime = now();
        p.friendsMax = levels.friendsMaxAt(p.level);
    }
    JSONNode gotCards = JSONNode::array();
    if (drops && drops->isArray())
        for (size_t i = 0; i < drops->size(); ++i) {
            const int cardId = static_cast<int>(drops->at(i).find("card_id").asInt());
            if (m_content.card(cardId))
                gotCards.push_back(
                    JSONNode(addCard(p, cardId, static_cast<int>(drops->at(i).find("level").asInt()))));
        }

    // First clear of the task, and of the whole series. Only the series'
    // first clear brings a reward ("otherReward"."series", which the result
    // screen shows): the coins the result counts up are the enemies' alone.
    JSONNode other = JSONNode::object();
    const bool firstClear = taskDone(p, codenum) != 2;
    GameStatement cleared(m_db,
                          "INSERT INTO task_progress (player_id, codenum, done, clears) VALUES (?, ?, 2, 1) "
                          "ON CONFLICT (player_id, codenum) DO UPDATE SET done = 2, clears = clears + 1");
    cleared.bind(1, p.id).bind(2, codenum).run();
    m_doneOf = -1;
    if (firstClear) {
        bool all = true;
        for (const TaskSpec& t : series->tasks)
            all = all && taskDone(p, t.codenum) == 2;
        GameStatement known(m_db, "SELECT done FROM series_progress WHERE player_id = ? AND codenum = ?");
        known.bind(1, p.id).bind(2, series->codenum);
        if (all && !known.step()) {
            p.gems += series->firstClearGems;
            other.push_back("series", JSONNode(series->firstClearGems));
            GameStatement mark(m_db,
                               "INSERT INTO series_progress (player_id, codenum, done) VALUES (?, ?, 2)");
            mark.bind(1, p.id).bind(2, series->codenum).run();
        }
    }

    // The helper's friendship points.
    JSONNode helper = JSONNode::object();
    int helpPoints = 0;
    if (!helperUid.empty() && m_content.player(helperUid)) {
        helper = helperRecord(p, helperUid);
        helpPoints = static_cast<int>(helper.find("hlppt").asInt());
        p.pt += helpPoints;
        GameStatement used(m_db,
                           "INSERT INTO helpers_used (player_id, helper_uid, used_time) VALUES (?, ?, ?) ON "
                           "CONFLICT (player_id, helper_uid) DO UPDATE SET used_time = excluded.used_time");
        used.bind(1, p.id).bind(2, helperUid).bind(3, now()).run();
    }
    other.push_back("helppt", JSONNode(helpPoints));
    GameStatement done(m_db, "DELETE FROM runs WHERE player_id = ?");
    done.bind(1, p.id).run();
    runEnded(p);

    JSONNode result = JSONNode::object();
    result.push_back("tasks", taskList(p));
    result.push_back("cards", cardList(p));
    result.push_back("otherReward", other);
    result.push_back("helper", helper);
    result.push_back("getExp", JSONNode(exp));
    result.push_back("getCoins", JSONNode(coins));
    result.push_back("firstClear", JSONNode(firstClear ? 1 : 0));
    result.push_back("gotCards", gotCards);

    JSONNode user = userData(p);
    JSONNode levelUps = JSONNode::array();
    if (p.level > levelBefore)
        for (int level = levelBefore; level <= p.level; ++level) {
            JSONNode entry = JSONNode::object();
            entry.push_back("exp", JSONNode(levels.expAt(level)));
            entry.push_back("pow", JSONNode(levels.powerMaxAt(level)));
            entry.push_back("cost", JSONNode(levels.costAt(level)));
            levelUps.push_back(entry);
        }
    user.push_back("haslvup", levelUps);

    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("return", result);
    data.push_back("userData", user);
    return ActReply{0, data};
}

ActReply GameWorld::taskHelpers(Player& p, const JSONNode& params) {
    if (!params.isNull() && !params.isObject())
        throw BadParam{"params is neither null nor an object"};
    // Friends first, then strangers; the strangers offered change each day.
    std::vector<std::string> friends, strangers;
    for (const SimPlayer& sim : m_content.players)
        (isFriend(p, sim.uid) ? friends : strangers).push_back(sim.uid);
    if (!strangers.empty())
        std::rotate(strangers.begin(), strangers.begin() + static_cast<long>(dayOfRound(strangers.size())),
                    strangers.end());
    JSONNode list = JSONNode::array();
    const size_t limit = static_cast<size_t>(m_content.login.helperCount);
    for (const auto* group : {&friends, &strangers})
        for (const std::string& uid : *group)
            if (list.size() < limit)
                list.push_back(helperRecord(p, uid));
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("lst", list);
    return ActReply{0, data};
}
