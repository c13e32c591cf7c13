#pragma once
// Card records for the card-data tests, written the way the server sends them.
#include <gtest/gtest.h>

#include <string>

#include "engine/support/CCAutoreleasePool.h"
#include "net/json/JSONNode.h"

namespace cardtest {

inline JSONNode parse(const std::string& text) {
    std::optional<JSONNode> node = JSONNode::parse(text);
    EXPECT_TRUE(node.has_value()) << text;
    return node.value_or(JSONNode());
}

// One owned card; extra is spliced into the top level, cardExtra (each starting
// with a comma) into "cardData", ahead of the defaults it replaces.
inline std::string cardText(int index, int cardId, int attrNo, int atk, const std::string& extra = "",
                            const std::string& cardExtra = "") {
    return "{\"card_index\":\"" + std::to_string(index) + "\",\"card_id\":\"" + std::to_string(cardId) +
           "\",\"card_exp\":120,\"card_SkillLevel\":1,\"card_NeedSkillLevel\":3" + extra + ",\"cardData\":{" +
           (cardExtra.empty() ? "" : cardExtra.substr(1) + ",") + "\"forCombineExp\":50,\"cardName\":\"幻兽" +
           std::to_string(cardId) + "\",\"cardImage\":\"" + std::to_string(cardId) +
           "\",\"rarityNo\":3,\"rarity\":\"R\",\"LEVEL\":5,\"sellingPrice\":100,\"maxLevel\":30,\"attrNo\":" +
           std::to_string(attrNo) + ",\"cardType\":\"12\",\"ATK\":" + std::to_string(atk) +
           ",\"RESTORE\":40,\"spend\":6,\"HP\":400,\"NEXTEXP\":300,\"STARTEXP\":100,\"skill\":7,"
           "\"passiveSkill\":9}}";
}

// Drains what a test autoreleased.
class PooledTest : public ::testing::Test {
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

} // namespace cardtest
