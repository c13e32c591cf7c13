/*
 * Turns the session's helper record into a panel: a background picture with an OK button, a title,
 * a block of captions and a narrower block of figures beside its last rows. initWithPage computes
 * the figures through figuresOf, then replaces the session's record with an empty object, so from
 * then on the numbers exist only in the labels' text. The caller runs create, then initWithPage,
 * and sets the delegate before OK can report anything. Node positions are in pixels, while font
 * sizes and label boxes are divided by the content scale factor.
 */
#include "screens/HelperRecordItem.h"

#include <GLES/gl.h>

#include <algorithm>
#include <string>

#include "common/ShownFigures.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "game/ScreenSeams.h"
#include "net/json/ReplyFigures.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "services/PlatformServices.h"
#include "screens/HomeItem.h"
#include "screens/HomeItemDelegate.h"

namespace {

constexpr int kHelperPointsDraw = 5;
// The figures' column stands right of the captions, its right edge fixed:
// the friend points' seven digits (six draws and "次") keep it clear of the
// widest caption.
constexpr int kDrawsDigits = 6;

// The name also goes into the label given to replyFigure, such as "task/helpers friendPT", so each
// figure carries its origin.
long long member(const JSONNode& record, const char* name) {
    return replyFigure(record.find(name), std::string("task/helpers ") + name);
}

// A left-aligned multi-line label drawn in bold, in a box sized to its text
// as measureFont sets it (design units).
CCLabelTTF* block(const std::string& text, const CCSize& within, const char* measureFont, CCSize* size) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // The measured width gains 2 but never passes the limit: under a limit of 320, 300 becomes 302
    // and 319 becomes 320. A limit of 0 or less puts no cap on it. The caller gets this undivided
    // box for its pixel positions; at a scale of 2 the label itself gets half of it and a font
    // size of 12.
    CCSize box = getTextSize(text, within, measureFont, 24);
    // A pixel of room, so the drawn text wraps where it was measured.
    box.width = std::min(box.width + 2, within.width > 0 ? within.width : box.width + 2);
    *size = box;
    return CCLabelTTF::labelWithString(text.c_str(), CCSize(box.width / scale, box.height / scale),
                                       CCTextAlignmentLeft, "Helvetica-Bold", 24 / scale);
}

} // namespace

HelperRecordItem* HelperRecordItem::create() {
    auto* item = new HelperRecordItem();
    if (!item->init()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

HelperRecordItem::Figures HelperRecordItem::figuresOf(const JSONNode& record, long long current,
                                                      long long price) {
    Figures figures;
    figures.friends = member(record, "friendPTCount");
    figures.strangers = member(record, "strangerPTCount");
    figures.gained = member(record, "strangerPT") + member(record, "friendPT");
    figures.current = current;
    // 1050 points at a price of 200 give 1050 / 200 = 5 draws, the remainder dropped. At a price
    // of 0 they give 1050 / 1050 = 1, and with no points either the second test keeps the division
    // from running on 0.
    const long long divisor = price != 0 ? price : current;
    figures.draws = divisor != 0 ? current / divisor : 0;
    return figures;
}

// False comes back only when the base init fails; a missing picture or label just leaves its part
// out.
bool HelperRecordItem::initWithPage(NavigatorView* page) {
    if (!initWithHeight(page, HomeItem::kHeight))
        return false;
    const CCSize size = getContentSizeInPixels();
    CCSprite* background = CCSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
    if (!background) {
        CCLOGWARN("helper record: no bg_Main.png; the record is not shown");
        return true;
    }
    background->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    background->setAnchorPoint(CCPoint(0.5f, 0.5f));
    background->setPositionInPixels(CCPoint(size.width / 2, size.height * 0.6f));
    addChild(background);
    const CCSize panel = background->getContentSizeInPixels();
    const float scale = CC_CONTENT_SCALE_FACTOR();

    if (CCMenuItemBT* ok = CCMenuItemBT::createWithFile(
            getResourcePath("btn_210X84_green.png").c_str(), getLocalizedString("OK").c_str(), this,
            menu_selector(HelperRecordItem::onOk), 30 / scale, 0xFFFFFF, 1.f)) {
        ok->setAnchorPoint(CCPoint(0.5f, 0.5f));
        // The centre at 0.9 of the button's own height leaves 0.4 of it free below: a button 84
        // high has its centre at 75.6 and its lower edge at 33.6.
        ok->setPositionInPixels(CCPoint(panel.width / 2, ok->getContentSizeInPixels().height * 0.9f));
        CCMenu* menu = CCMenu::node();
        menu->setPositionInPixels(CCPoint(0, 0));
        menu->addChild(ok);
        background->addChild(menu, 1);
    }
    // Starts at the title's top edge, so the captions still have a place when the title can't be
    // made.
    float titleBottom = panel.height - 40;
    if (CCLabelTTF* title = CCLabelTTF::labelWithString(getLocalizedString("帮助记录").c_str(),
                                                        "Helvetica-Bold", 30 / scale)) {
        title->setColor({255, 186, 0});
        title->setAnchorPoint(CCPoint(0.5f, 1));
        title->setPositionInPixels(CCPoint(panel.width / 2, panel.height - 40));
        background->addChild(title);
        titleBottom -= title->getContentSizeInPixels().height;
    }

    TelCom* session = TelCom::shared();
    const Figures figures = figuresOf(session->getHelperPT(), getUserPtVal(session->getUserInfo()),
                                      seamSummonPrice(kHelperPointsDraw));
    // Must follow figuresOf, which has copied the numbers out by now. The empty object fails
    // HomeLayer's hasMembers test, so a home page built later goes straight to its normal content.
    session->setHelperPT(JSONNode::object());

    const std::string captions =
        std::to_string(figures.friends) + getLocalizedString("个好友向你借了幻兽!") + "\n" +
        std::to_string(figures.strangers) + getLocalizedString("个陌生玩家向你借了幻兽!") + "\n" +
        getLocalizedString("帮助其他玩家获得友情PT") + "\n\n" + getLocalizedString("共获得友情PT:") + "\n" +
        getLocalizedString("当前友情PT:") + "\n" + getLocalizedString("可连续抽奖:");
    CCSize captionsSize;
    CCLabelTTF* captionLabel = block(captions, CCSize(320, 400), "Helvetica-Bold", &captionsSize);
    if (!captionLabel)
        return true;
    const float captionsY = titleBottom - 20;
    captionLabel->setAnchorPoint(CCPoint(0.5f, 1));
    captionLabel->setPositionInPixels(CCPoint(panel.width / 2, captionsY));
    background->addChild(captionLabel);

    // Three rows in the order of the last three captions. Both blocks are lined up at their
    // bottoms, so a row added or moved in one must be matched in the other.
    const std::string values = shownFigure(figures.gained, FigureKind::FriendPoints) + "\n" +
                               shownFigure(figures.current, FigureKind::FriendPoints) + "\n" +
                               figureText(figures.draws, kDrawsDigits) + getLocalizedString("次");
    CCSize valuesSize;
    // Measured in the face it is drawn in: a box measured in the regular face
    // is too narrow for the bold digits, which would wrap out of sight.
    if (CCLabelTTF* valueLabel = block(values, captionsSize, "Helvetica-Bold", &valuesSize)) {
        valueLabel->setColor({154, 255, 0});
        valueLabel->setAnchorPoint(CCPoint(1, 0));
        // Right edges coincide: on a panel 600 wide with captions 300 wide, both end at 300 + 150
        // = 450. The captions hang from captionsY, so subtracting their height gives their bottom,
        // and the figures stand 5 above it.
        valueLabel->setPositionInPixels(
            CCPoint(panel.width / 2 + captionsSize.width / 2, captionsY - captionsSize.height + 5));
        background->addChild(valueLabel);
    }
    return true;
}

// The panel doesn't remove itself; HomeLayer's handler takes every item off the page, this one
// included, so nothing here should touch the item after the call.
void HelperRecordItem::onOk(CCObject*) {
    if (m_delegate)
        m_delegate->onHomeItemClicked(HomeItem::kTagHelperRecordOk);
}
