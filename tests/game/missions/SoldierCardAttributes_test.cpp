/*
 * Checks how a fighter's card attributes and leader skill texts are looked up. An own card, known
 * only by its index, is read from the collection that SetUp puts into Cardmanager, while enemies
 * and helpers carry their own card record. The mission tests build on the same two sources: slot 0
 * supplies the leader texts, and a friend helper supplies the helper texts. The collection is
 * shared by the whole process, so TearDown empties it again.
 */
#include "game/missions/SoldierCardAttributes.h"

#include "common/Cardmanager.h"
#include "engine/support/CCMainThreadQueue.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/SoldierInfo.h"
#include "tests/common/support/CardFixtures.h"
#include "tests/support/LogCapture.h"

using namespace cardtest;

namespace {

// Starts with a comma because it is spliced in behind other fields of a card's JSON text.
const char* kLeader = R"(,"passiveSkillDetail":{"skillName":"统领","skillDesc":"全体攻击力提升"})";

class SoldierCardAttributesTest : public PooledTest {
protected:
    void SetUp() override {
        PooledTest::SetUp();
        JSONNode bag = JSONNode::array();
        bag.push_back(parse(cardText(12, 5, 1, 900, R"(,"teamIdx":1)", kLeader)));
        Cardmanager::sharedCardmanager()->setCards(bag);
    }
    void TearDown() override {
        Cardmanager::sharedCardmanager()->setCards(JSONNode::array());
        CCMainThreadQueue::sharedQueue()->drain();
        PooledTest::TearDown();
    }
    // Sets no card record and no side, so whatever is read from this fighter has to come through
    // its index.
    static SoldierInfo* ownCard(const char* index, int slot) {
        SoldierInfo* soldier = new SoldierInfo();
        soldier->autorelease();
        soldier->setCardIndex(CCString::stringWithString(index));
        soldier->setIndex(slot);
        return soldier;
    }
    // The opposite of ownCard(): the record is attached directly and no card index is set.
    static SoldierInfo* helper(int side, const std::string& cardExtra) {
        SoldierInfo* soldier = new SoldierInfo();
        soldier->autorelease();
        soldier->setCardInfo(parse(cardText(0, 8, 4, 300, "", cardExtra)));
        soldier->setBelongTyped(side);
        soldier->setIndex(1);
        return soldier;
    }
    static MissionInfo* missionWith(std::initializer_list<SoldierInfo*> soldiers) {
        MissionInfo* mission = new MissionInfo();
        mission->autorelease();
        CCArray* list = CCArray::array();
        for (SoldierInfo* soldier : soldiers)
            list->addObject(soldier);
        // With no soldiers this still sets an empty list, which is a different case from a mission
        // whose list was never set.
        mission->setPlayerSoldiers(list);
        return mission;
    }
};

TEST_F(SoldierCardAttributesTest, OwnCardsReadTheCollectionOthersTheirRecord) {
    // The padded "012" must find the same card as "12".
    SoldierInfo* own = ownCard("012", 0);
    EXPECT_EQ(getCardAttributeDictionary(own), findCardByIndex(CCString::stringWithString("12")));
    EXPECT_EQ(getCardAttribute(own, "ATK")->str(), "900");

    SoldierInfo* enemy = helper(SoldierInfo::kEnemy, R"(,"cardSize":3)");
    EXPECT_EQ(getCardAttribute(enemy, "cardSize")->str(), "3");
    EXPECT_EQ(getCardAttribute(enemy, "turn"), nullptr);

    // An owned card missing from the collection falls back to the fighter's record.
    SoldierInfo* lost = ownCard("77", 0);
    lost->setCardInfo(parse(cardText(77, 9, 2, 5)));
    EXPECT_EQ(getCardAttribute(lost, "card_id")->str(), "9");
    EXPECT_EQ(getCardAttribute(nullptr, "ATK"), nullptr);
}

TEST_F(SoldierCardAttributesTest, AnEnemyRecordIsReadQuietly) {
    // As the game server sends enemies: no "STARTEXP", read many times a turn.
    std::string record = cardText(0, 8, 4, 300);
    const std::string start = R"(,"STARTEXP":100)";
    // If the fixture text no longer held this field, find() would return npos and erase() would
    // throw, so the test cannot pass on an unstripped record.
    record.erase(record.find(start), start.size());
    SoldierInfo* enemy = new SoldierInfo();
    enemy->autorelease();
    enemy->setCardInfo(parse(record));
    enemy->setBelongTyped(SoldierInfo::kEnemy);
    // Starts after the record is parsed, so only what the attribute reads log is counted.
    LogCapture log;
    // "turn" is not in the record, so a missing key has to stay quiet too.
    for (const char* key : {"ATK", "HP", "attrNo", "turn", "cardImage"})
        getCardAttribute(enemy, key);
    EXPECT_EQ(getCardAttribute(enemy, "ATK")->str(), "300");
    EXPECT_TRUE(log.records().empty()) << log.text();
}

TEST_F(SoldierCardAttributesTest, LeaderSkillTextsFollowSlotAndSide) {
    MissionInfo* slotZero = missionWith({ownCard("12", 0), helper(SoldierInfo::kFriendHelper, kLeader)});
    EXPECT_EQ(getLeaderSkillName(slotZero), "统领");
    EXPECT_EQ(getLeaderSkillDesc(slotZero), "全体攻击力提升");
    EXPECT_EQ(getHelperLeaderSkillName(slotZero), "统领");
    EXPECT_TRUE(isHelperFriend(slotZero));

    // Slot 0 empty: the first fighter stands in slot 1; a stranger's helper.
    MissionInfo* slotOneEmpty =
        missionWith({ownCard("12", 1), helper(SoldierInfo::kStrangerHelper, kLeader)});
    // Card 12 does have a leader skill, but its fighter stands in slot 1, so the placeholder is
    // shown.
    EXPECT_EQ(getLeaderSkillName(slotOneEmpty), "无");
    // This helper's record carries the skill as well; its side alone withholds the text.
    EXPECT_EQ(getHelperLeaderSkillDesc(slotOneEmpty), "无");
    EXPECT_FALSE(isHelperFriend(slotOneEmpty));

    MissionInfo* noLeaderSkill = missionWith({helper(SoldierInfo::kFriendHelper, "")});
    EXPECT_EQ(getHelperLeaderSkillName(noLeaderSkill), "无");

    MissionInfo* noList = new MissionInfo();
    noList->autorelease();
    // Three ways to have no fighters: list never set, list empty, no mission. The cast gives the
    // braced list one element type.
    for (MissionInfo* mission : {noList, missionWith({}), static_cast<MissionInfo*>(nullptr)}) {
        EXPECT_EQ(getLeaderSkillName(mission), "无");
        EXPECT_EQ(getLeaderSkillDesc(mission), "无");
        EXPECT_EQ(getHelperLeaderSkillName(mission), "无");
        EXPECT_EQ(getHelperLeaderSkillDesc(mission), "无");
        EXPECT_FALSE(isHelperFriend(mission));
    }
}

} // namespace
