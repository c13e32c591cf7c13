#pragma once
// MissionInfo: one task (or the header entry of a task series) in memory, with
// the fighters the player takes into it.
//
// Object members are retained by their setters (the old value released); JSON
// members are copied.
#include <string>

#include "engine/support/CCArray.h"
#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

class MissionInfo : public CCObject {
public:
    MissionInfo() = default;
    ~MissionInfo() override;

    virtual std::string getName() { return m_name; }
    virtual void setName(const std::string& name) { m_name = name; }
    virtual int getCodenum() { return m_codenum; }
    virtual void setCodenum(int codenum) { m_codenum = codenum; }
    virtual std::string getDesc() { return m_desc; }
    virtual void setDesc(const std::string& desc) { m_desc = desc; }
    // The task's rounds (RoundInfo), set when the task has begun; null before.
    virtual CCArray* getRounds() { return m_rounds; }
    virtual void setRounds(CCArray* rounds);
    // The series' end time in server seconds; null when none.
    virtual JSONNode getEndtime() { return m_endtime; }
    virtual void setEndtime(const JSONNode& endtime) { m_endtime = endtime.duplicate(); }
    // The player's fighters (SoldierInfo): team cards in slot order, the helper
    // last; null before the list is built.
    virtual CCArray* getPlayerSoldiers() { return m_playerSoldiers; }
    virtual void setPlayerSoldiers(CCArray* soldiers);
    // 0 a normal series, 1 a limited-time series.
    virtual int getSeriesKind() { return m_seriesKind; }
    virtual void setSeriesKind(int kind) { m_seriesKind = kind; }

    // Plain members their users read directly.
    JSONNode rule;
    float expMul = 1, coinMul = 1, goldMul = 1, braveMul = 1, rateMul = 1;
    int flag = 0;
    int type = 0;
    int brave = 0;
    int ports = 0;
    int doneState = -1;
    std::string helperUid;
    int roundIndex = 0;
    JSONNode record = JSONNode::object();

private:
    std::string m_name;
    int m_codenum = 0;
    std::string m_desc;
    CCArray* m_rounds = nullptr;
    JSONNode m_endtime;
    CCArray* m_playerSoldiers = nullptr;
    int m_seriesKind = 0;
};
