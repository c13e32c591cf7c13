/*
 * Builds the player's profile page from two sources, the session's player record and the card
 * collection. buildContent lays out one row with the panel from buildInfoPanel and, below it, the
 * invitation bar; the panel's figures are read once, at that moment. viewWillAppear reads only the
 * nickname again, since the page pushed by onEdit may have changed it, and fitNickname then scales
 * it to its room. The level figures come from static functions that take a record and touch no
 * page state. onEnter and onExit set up and take down the two share services as a pair.
 */
#include "screens/PersonDetial.h"

#include "game/ScreenSeams.h"

#include <algorithm>

#include "common/Cardmanager.h"
#include "common/SoundManager.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorItem.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "screens/EditNickName.h"
#include "services/PlatformServices.h"

namespace {

// Measured from the origin of the page's row, which is only 10 units high, so the negative value
// hangs the panel's centre 175 units below it.
constexpr float kPanelCentreY = -175.f;
// The panel's picture: the bar's track stands at 176 units from its foot, the
// parchment band with its gold line reaches 148; the line "升级还需:" has the
// 28 units between them, where a 24-unit text with its line gap does not fit.
constexpr float kTrackY = 176.f;
constexpr float kNeedLineY = 149.f;
constexpr int kNeedLineSize = 20;
// The nickname starts at x 295 of the panel and the buttons end at 590; a
// name of up to 12 characters is wider than the room left of the 150-wide
// 编辑 button, so it shrinks to keep 10 units clear of it.
constexpr float kNickX = 295.f;
constexpr float kButtonsRight = 590.f;
// The stats box's values stand right-aligned against their captions, each
// fitted to the room its caption leaves (the team HP's holds six digits of
// 24 px Courier, the coins' eight only smaller).
constexpr float kCaptionGap = 6.f;
constexpr float kButtonWidth = 150.f;
// The room comes to 590 - 150 - 10 - 295 = 135 units.
constexpr float kNickRoom = kButtonsRight - kButtonWidth - 10.f - kNickX;

// The check comes first because a missing level would otherwise be shown as if it were a real
// figure.
std::string levelText(const JSONNode& record) {
    if (!record.find("userInfo_Lv").exists())
        return "-";
    return shownFigure(getUserLevel(record), FigureKind::PlayerLevel);
}

// Anchors the text at its lower left corner, so captions that share an x line up on the left. The
// key is looked up in the localized strings, while addValue takes its text as it is. The result
// can be null, so a caller that measures the label must check it.
CCLabelTTF* addCaption(CCNode* panel, const char* key, const CCPoint& at, const ccColor3B& colour,
                       int size = 24) {
    CCLabelTTF* label =
        createLabel(getLocalizedString(key).c_str(), "Helvetica-Bold", size, CCPoint(0, 0), at, colour);
    if (label)
        panel->addChild(label);
    return label;
}

// The anchor picks the side that stays fixed: (0, 0) lets a value grow to the right of its point,
// (1, 0) to the left, which keeps right-aligned figures in place however many digits they have.
CCLabelTTF* addValue(CCNode* panel, const std::string& text, const char* font, const CCPoint& anchor,
                     const CCPoint& at, const ccColor3B& colour, int size = 24) {
    CCLabelTTF* label = createLabel(text.c_str(), font, size, anchor, at, colour);
    if (label)
        panel->addChild(label);
    return label;
}

} // namespace

// On failure the page is deleted directly, because it has not been handed to the autorelease pool
// yet.
PersonDetial* PersonDetial::create(NavigatorViewGroup* group) {
    auto* page = new PersonDetial();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

// The share of the way from the level's starting experience to the next level's. With a start of
// 100, a next level at 300 and 150 gained, (150 - 100) * 100 / 200 gives 25. The clamp covers an
// experience outside the level's range.
float PersonDetial::levelProgress(const JSONNode& record) {
    const double exp = getUserExp(record);
    const double base = getUserBaseExp(record);
    const double next = getUserNextExp(record);
    // With start and next level both at 500 the formula below would divide by zero; here 500
    // gained gives 100 and 499 gives 0.
    if (next <= base)
        return exp >= next ? 100.f : 0.f;
    return static_cast<float>(std::clamp((exp - base) * 100.0 / (next - base), 0.0, 100.0));
}

// A next level at 300 with 150 gained leaves 150; with 320 gained the difference of -20 becomes 0.
long long PersonDetial::experienceNeeded(const JSONNode& record) {
    return std::max<long long>(0, static_cast<long long>(getUserNextExp(record)) - getUserExp(record));
}

std::string PersonDetial::pairText(long long count, long long maximum, FigureKind kind) {
    return shownFigure(count, kind) + "/" + shownFigure(maximum, kind);
}

void PersonDetial::buildContent() {
    setTitle(getLocalizedString("个人信息").c_str(), kDefaultTitleColour);
    NavigatorItem* item = NavigatorItem::create();
    if (!item->initWithSize(this, CCSize(640, 10)))
        return;
    addItem(item);
    item->setTopSpacing(35);
    // Without the panel the page ends here: the row stays empty, there is no invitation bar, and
    // m_nickLabel and m_bar are still null.
    m_panel = buildInfoPanel();
    if (!m_panel)
        return;
    m_panel->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_panel->setPositionInPixels(CCPoint(320, kPanelCentreY));
    item->addChild(m_panel);
    // The invitation bar (a social screen) under the panel.
    if (CCNode* bar = seamInvitationBar()) {
        bar->setAnchorPoint(CCPoint(0.5f, 0));
        // The bar's foot goes the panel's height less 65 below the panel's centre. For a panel 400
        // high that is 335 below the centre, or 135 below the panel's lower edge, so a bar up to
        // 135 high stays clear of it.
        bar->setPositionInPixels(
            CCPoint(320, kPanelCentreY - (m_panel->getContentSizeInPixels().height - 65)));
        item->addChild(bar);
    }
}

// Places everything in pixels from the panel's lower left corner. It also sets m_nickLabel and
// m_bar, which belong to the panel as its children and are valid only while it lives.
CCSprite* PersonDetial::buildInfoPanel() {
    CCSprite* panel = CCSprite::spriteWithFile(getResourcePath("personal_info_bg.png").c_str());
    if (!panel) {
        CCLOGERROR("profile: no panel picture personal_info_bg.png");
        return nullptr;
    }
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const JSONNode record = TelCom::shared()->getUserInfo();
    Cardmanager* cards = Cardmanager::sharedCardmanager();

    if (CCNode* leader = Cardmanager::createTeamCardPicture(0)) {
        leader->setAnchorPoint(CCPoint(0.5f, 0.5f));
        leader->setPositionInPixels(CCPoint(150, 280));
        panel->addChild(leader);
    }

    const ccColor3B blue = ccc3(0, 200, 255);
    const ccColor3B green = ccc3(0, 255, 0);
    const ccColor3B yellow = ccc3(255, 255, 0);
    addCaption(panel, "用户ID:", CCPoint(295, 380), blue);
    addValue(panel, getUserUID(record), "Courier-Bold", CCPoint(0, 0), CCPoint(295, 338), blue);
    addCaption(panel, "用户昵称:", CCPoint(295, 290), green);
    m_nickLabel =
        addValue(panel, getUserNick(record), "Helvetica-Bold", CCPoint(0, 0), CCPoint(kNickX, 245), green);
    fitNickname();
    addCaption(panel, "LV:", CCPoint(295, 195), yellow);
    addValue(panel, levelText(record), "Courier-Bold", CCPoint(0, 0), CCPoint(350, 198), yellow);
    // The line under the bar's track has the room between the track and the
    // light stats box: a smaller size, its whole box inside that room.
    addCaption(panel, "升级还需:", CCPoint(295, kNeedLineY), blue, kNeedLineSize);
    addValue(panel, std::to_string(experienceNeeded(record)), "Courier-Bold", CCPoint(1, 0),
             CCPoint(525, kNeedLineY), blue, kNeedLineSize);

    m_bar = CCProgressTimer::progressWithFile(getResourcePath("public_needexp_bar.png").c_str());
    if (m_bar) {
        m_bar->setType(kCCProgressTimerTypeHorizontalBarLR);
        m_bar->setPercentage(levelProgress(record));
        m_bar->setAnchorPoint(CCPoint(0, 0));
        m_bar->setPositionInPixels(CCPoint(285, kTrackY));
        panel->addChild(m_bar);
    }

    // Starts empty and sits at the panel's origin, so the buttons added below use the panel's own
    // coordinates.
    CCMenu* menu = CCMenu::menuWithItems(nullptr);
    menu->setAnchorPoint(CCPoint(0, 0));
    menu->setPosition(CCPointZero);
    struct Button {
        const char* file;
        const char* key;
        SEL_MenuHandler handler;
        float y;
    };
    const Button buttons[] = {{"btn_150X70_blue.png", "复制", menu_selector(PersonDetial::onCopy), 317},
                              {"btn_150X70_green.png", "编辑", menu_selector(PersonDetial::onEdit), 224}};
    for (const Button& b : buttons) {
        // The font size is divided by the content scale, while the positions are given in pixels.
        // The anchor is the lower right corner, so a button 150 wide covers x 440 to 590.
        if (CCMenuItemBT* button = CCMenuItemBT::createWithFile(getResourcePath(b.file).c_str(),
                                                                getLocalizedString(b.key).c_str(), this,
                                                                b.handler, 30 / scale, -1, 1)) {
            button->setAnchorPoint(CCPoint(1, 0));
            button->setPositionInPixels(CCPoint(kButtonsRight, b.y));
            menu->addChild(button);
        }
    }
    panel->addChild(menu, 1);

    const ccColor3B brown = ccc3(78, 38, 0);
    const CardTeamStats team = cards->getTeamStats();
    // Gives 0 for a figure the team stats lack, and the lookup does not add the key to the map.
    auto stat = [&team](const char* key) {
        auto found = team.find(key);
        return found == team.end() ? 0LL : found->second;
    };
    struct Cell {
        const char* key;
        std::string value;
    };
    const Cell cells[3][2] = {
        {{"友情点数:", shownFigure(getUserPtVal(record), FigureKind::FriendPoints)},
         {"好友数量:",
          pairText(getUserFriendsCount(record), getUserFriendsCountMax(record), FigureKind::Friends)}},
        {{"金币数量:", shownFigure(getUserCoins(record), FigureKind::Coins)},
         {"幻兽数量:", pairText(static_cast<long long>(cards->getCardCount()), cards->getCardMaxSize(),
                                FigureKind::Cards)}},
        {{"生命总值:", shownFigure(stat("hp"), FigureKind::TeamStat)},
         {"召唤魔力:", pairText(stat("spend"), cards->getCostLimit(), FigureKind::TeamCost)}},
    };
    const float rowsY[3] = {110, 65, 20};
    const float columnsX[2][2] = {{67, 280}, {355, 570}}; // caption's left, value's right
    for (int row = 0; row < 3; ++row) {
        const float y = rowsY[row];
        for (int column = 0; column < 2; ++column) {
            const float left = columnsX[column][0], right = columnsX[column][1];
            CCLabelTTF* caption = addCaption(panel, cells[row][column].key, CCPoint(left, y), brown);
            CCLabelTTF* value = addValue(panel, cells[row][column].value, "Courier-Bold", CCPoint(1, 0),
                                         CCPoint(right, y + 3), brown);
            // A value gets the room its caption leaves in the column. In the left column a caption
            // 110 wide ends at 67 + 110 = 177, which leaves 280 - 177 - 6 = 97 units. A caption
            // that could not be made counts as 0 wide.
            const float captionEnd = left + (caption ? caption->getContentSizeInPixels().width : 0.f);
            fitFigureLabel(value, right - captionEnd - kCaptionGap);
        }
    }
    return panel;
}

void PersonDetial::viewWillAppear() {
    showHeaderTip(getLocalizedString("个人信息确认和并和好友一起分享自己的游戏ID。").c_str(), 0);
    NavigatorView::viewWillAppear();
    if (m_nickLabel) {
        m_nickLabel->setString(getUserNick(TelCom::shared()->getUserInfo()).c_str());
        fitNickname();
    }
}

void PersonDetial::fitNickname() {
    if (!m_nickLabel)
        return;
    // Back to full size first, or a short name after a long one would keep the long one's scale.
    // The content size leaves the scale out, so a name 180 wide gets 135 / 180 = 0.75.
    m_nickLabel->setScale(1);
    const float width = m_nickLabel->getContentSizeInPixels().width;
    if (width > kNickRoom)
        m_nickLabel->setScale(kNickRoom / width);
}

void PersonDetial::onEnter() {
    NavigatorView::onEnter();
    initSinaShare();
    initTencentShare();
}

// The base class enters first and exits last, so the shares exist only inside the page's active
// time. A service added to onEnter needs its counterpart here.
void PersonDetial::onExit() {
    uninitSinaShare();
    uninitTencentShare();
    NavigatorView::onExit();
}

// Takes the ID from the session's record at the moment of the tap, not from the label.
void PersonDetial::onCopy(CCObject*) {
    SoundManager::instance()->playEffect4();
    copyTextToPasteboard(getUserUID(TelCom::shared()->getUserInfo()));
}

// The new page joins this page's group, so going back from it leads here, where viewWillAppear
// shows the changed name.
void PersonDetial::onEdit(CCObject*) {
    SoundManager::instance()->playEffect4();
    if (EditNickName* page = EditNickName::create(getGroup()))
        page->push();
}
