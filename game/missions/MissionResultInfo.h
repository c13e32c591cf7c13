#pragma once
// MissionResultInfo: the result of a finished task: the task/portend reply's
// "return" record (TaskResultRecord), the player's user data, the reward cards,
// the level-up flag and the finished mission, which the result view sets.
//
// The mission is retained by its setter (the old one released); JSON members
// are copied. Factories return autoreleased objects.
#include <vector>

#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

class MissionInfo;

class MissionResultInfo : public CCObject {
public:
    MissionResultInfo() = default;
    ~MissionResultInfo() override;

    // A result whose record is the given TaskResultRecord.
    static MissionResultInfo* create(const JSONNode& result);

    virtual std::vector<int> getValueList() { return m_valueList; }
    virtual void setValueList(const std::vector<int>& values) { m_valueList = values; }
    virtual JSONNode getUserData() { return m_userData; }
    virtual void setUserData(const JSONNode& data) { m_userData = data.duplicate(); }
    virtual JSONNode getCards() { return m_cards; }
    virtual void setCards(const JSONNode& cards) { m_cards = cards.duplicate(); }
    virtual JSONNode getResult() { return m_result; }
    virtual void setResult(const JSONNode& result) { m_result = result.duplicate(); }
    // The reply's "haslvup"; null when unknown (a restored result).
    virtual JSONNode getHasLevelUp() { return m_hasLevelUp; }
    virtual void setHasLevelUp(const JSONNode& value) { m_hasLevelUp = value.duplicate(); }
    virtual MissionInfo* getMission() { return m_mission; }
    virtual void setMission(MissionInfo* mission);

private:
    std::vector<int> m_valueList;
    JSONNode m_userData = JSONNode::object();
    JSONNode m_cards = JSONNode::object();
    JSONNode m_result = JSONNode::object();
    JSONNode m_hasLevelUp;
    MissionInfo* m_mission = nullptr;
};
