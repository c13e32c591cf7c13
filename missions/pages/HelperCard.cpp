#include "missions/pages/HelperCard.h"

#include <string>

#include "common/ShownFigures.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/nodes/CCNode.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyFigures.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"

namespace {

constexpr const char* kRowFont = "Helvetica-Bold";

// The leader card's "cardData", or a null handle when the record has none.
JSONNode leaderCardData(const JSONNode& record) {
    if (!hasHelperCard(record))
        return JSONNode();
    JSONNode data = getUserHeadImgNode(record).find("cardData");
    return data.isObject() ? data : JSONNode();
}

int cardValue(const JSONNode& record, const char* key) {
    // No leader card: nothing to read, and its row says so by its zeros. A
    // card's value is read by the one rule for reply figures (logged when it
    // is no usable number).
    JSONNode data = leaderCardData(record);
    if (!data.exists())
        return 0;
    return static_cast<int>(replyFigure(data.find(key), std::string("task/helpers leader card ") + key));
}

float contentScale() {
    return CCDirector::sharedDirector()->getContentScaleFactor();
}

// A one-line label in the row's box (300 wide, a line high), placed in pixels.
void addBoxLabel(CCNode* row, const std::string& text, const CCPoint& anchor, const CCPoint& position,
                 const ccColor3B& colour) {
    const float fs = 24 / contentScale();
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(text.c_str(), CCSize(300 / contentScale(), fs + 5), 0, kRowFont, fs);
    if (!label)
        return;
    label->setAnchorPoint(anchor);
    label->setPositionInPixels(position);
    label->setColor(colour);
    row->addChild(label);
}

} // namespace

bool hasHelperCard(const JSONNode& record) {
    JSONNode card = getUserHeadImgNode(record);
    return (card.isObject() || card.isArray()) && heldReplyEntries(card) >= 2;
}

int getHelperCardAttrNo(const JSONNode& record) {
    return cardValue(record, "attrNo");
}

int getHelperCardAtk(const JSONNode& record) {
    return cardValue(record, "ATK");
}

int getHelperCardRestore(const JSONNode& record) {
    return cardValue(record, "RESTORE");
}

const char* helperBackgroundFrameName(int attrNo) {
    switch (attrNo) {
    case 1:
        return "public_friend_frie_bg.png";
    case 2:
        return "public_friend_water_bg.png";
    case 3:
        return "public_friend_thunder_bg.png";
    case 4:
        return "public_friend_holy_bg.png";
    default:
        return "public_friend_dark_bg.png";
    }
}

int helperRestoreLabelX(float scale) {
    return static_cast<int>(((scale - 1) * 0.75f + 1.5f) * 200 + 130);
}

void addHelperRowLabels(CCNode* row, const JSONNode& record) {
    const ccColor3B white = ccc3(255, 255, 255);
    const std::string level = localizedFigure("游戏LV: %d", getUserLevel(record), FigureKind::PlayerLevel);
    // Yellow over rows of every element colour, the yellow one too: over a
    // dark shadow.
    if (CCLabelTTF* label = createShadowedLabel(level.c_str(), kRowFont, 24, CCPoint(0.5f, 0.5f),
                                                CCPoint(478, 94), ccc3(255, 255, 0)))
        row->addChild(label);
    addBoxLabel(row, getUserNick(record), CCPoint(0, 0.5f), CCPoint(130, 98), white);
    addBoxLabel(row, localizedFigure("攻击: %d", getHelperCardAtk(record), FigureKind::CardStat),
                CCPoint(0, 0.5f), CCPoint(130, 64), white);
    addBoxLabel(row, localizedFigure("回复: %d", getHelperCardRestore(record), FigureKind::CardStat),
                CCPoint(0.5f, 0.5f), CCPoint(static_cast<float>(helperRestoreLabelX(contentScale())), 64),
                white);
}
