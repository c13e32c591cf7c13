/*
 * Lays out the home page's item and keeps its texts and pictures current. initWithPage stacks the
 * parts from the bottom up, each placed by the size of what lies below, and leaves the two card
 * boxes empty until refreshTeam fills them. The build methods hand the nodes that change later to
 * the retaining setters, and the refresh methods reach them through those fields, checking for
 * null since a picture or label may be absent. Tags tie taps to their meaning: a button's tag goes
 * to the delegate as it is, a card picture's tag is its team slot.
 */
#include "screens/HomeItem.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "common/Cardmanager.h"
#include "common/SaturateToInt.h"
#include "common/ShownFigures.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/NavigatorView.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/QMSprite.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "common/widgets/ZTMarquee.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayer.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/support/CCLog.h"
#include "net/json/ReplyFigures.h"
#include "net/json/ReplyList.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "screens/HomeItemDelegate.h"

namespace {

constexpr float kMenuHeight = 181;
// The width in pixels the leader's picture is scaled to, whatever size it arrives in.
constexpr float kLeaderWidth = 208.5f;
const ccColor3B kWhite = {255, 255, 255};
const ccColor3B kYellow = {255, 255, 0};
const ccColor3B kBlue = {0, 200, 255};

// Null when the frame is missing, after a warning in the log; callers test the result and leave
// that part out.
CCSprite* homeSheetSprite(const char* frame) {
    CCSpriteFrame* found = getSpriteFrameWithPlist(frame, HomeItem::kSheet);
    CCSprite* sprite = found ? CCSprite::spriteWithSpriteFrame(found) : nullptr;
    if (!sprite)
        CCLOGWARN("home page: no frame %s", frame);
    return sprite;
}

// Makes captions as well as values; the anchor decides which way a text grows from its point. The
// caller adds the label to a parent.
CCLabelTTF* valueLabel(const std::string& text, const CCPoint& anchor, const CCPoint& at) {
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(text.c_str(), "Helvetica", 24 / CC_CONTENT_SCALE_FACTOR());
    if (!label)
        return nullptr;
    label->setColor(kWhite);
    label->setAnchorPoint(anchor);
    label->setPositionInPixels(at);
    return label;
}

struct TeamTotals {
    std::string cost, hp, atk, recover;
};

// A value's place, from its caption to the next column or the panel's edge,
// holds seven digits of 24 px, the cost four and three about its "/": room
// for the team figures as every screen shows them.
TeamTotals teamTotals() {
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    CardTeamStats stats = cards->getTeamStats();
    // buildInfoPanel and refreshStats both take their texts from here, so a refreshed total has
    // the same form as the first one. The cost is the team's spending and the limit joined by a
    // slash; the other three stand alone.
    return {shownFigure(stats["spend"], FigureKind::TeamCost) + "/" +
                shownFigure(cards->getCostLimit(), FigureKind::TeamCost),
            shownFigure(stats["hp"], FigureKind::TeamStat), shownFigure(stats["atk"], FigureKind::TeamStat),
            shownFigure(stats["recover"], FigureKind::TeamStat)};
}

// The card index of a team slot; null for an empty one. A long press on the
// slot's picture opens it.
CCString* teamIndex(int slot) {
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    if (!team || slot >= int(team->count()))
        return nullptr;
    CCString* index = team->getObjectAtIndex(slot);
    // A negative entry such as "-1" marks an empty slot, just as a slot past the end of the array
    // does.
    return index && std::atoi(index->getCString()) >= 0 ? index : nullptr;
}

void setText(CCLabelTTF* label, const std::string& text) {
    if (label)
        label->setString(text.c_str());
}

// Retaining first matters when the same node is set again: releasing first could destroy it if the
// field held the last reference. A null node simply empties the field.
template <class T> void keep(T*& field, T* node) {
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(field);
    field = node;
}

} // namespace

void HomeItem::setSocialBadge(QMSprite* node) {
    keep(m_socialBadge, node);
}

void HomeItem::setNoticeBar(CCSprite* node) {
    keep(m_noticeBar, node);
}

void HomeItem::setLeaderBox(CCSprite* node) {
    keep(m_leaderBox, node);
}

void HomeItem::setTeamBox(CCSprite* node) {
    keep(m_teamBox, node);
}

void HomeItem::setInfoPanel(CCSprite* node) {
    keep(m_infoPanel, node);
}

void HomeItem::setMarquee(ZTMarquee* node) {
    keep(m_marquee, node);
}

void HomeItem::setGiftBadge(QMSprite* node) {
    keep(m_giftBadge, node);
}

void HomeItem::setAtkLabel(CCLabelTTF* node) {
    keep(m_atkLabel, node);
}

void HomeItem::setCostLabel(CCLabelTTF* node) {
    keep(m_costLabel, node);
}

void HomeItem::setRecoverLabel(CCLabelTTF* node) {
    keep(m_recoverLabel, node);
}

void HomeItem::setHpLabel(CCLabelTTF* node) {
    keep(m_hpLabel, node);
}

// The retaining fields hold a reference of their own besides the parent's, and passing null to
// each setter gives it back. A new retained field needs its line here, or its node leaks. The
// delegate was never retained, so it is only cleared.
HomeItem::~HomeItem() {
    m_delegate = nullptr;
    setSocialBadge(nullptr);
    setNoticeBar(nullptr);
    setLeaderBox(nullptr);
    setTeamBox(nullptr);
    setInfoPanel(nullptr);
    setMarquee(nullptr);
    setGiftBadge(nullptr);
    setAtkLabel(nullptr);
    setCostLabel(nullptr);
    setRecoverLabel(nullptr);
    setHpLabel(nullptr);
}

// Only the plain init runs here; initWithPage has to follow before the item has any content. The
// result is autoreleased, so the caller must add it to a page or retain it to keep it.
HomeItem* HomeItem::create() {
    auto* item = new HomeItem();
    if (!item->init()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

std::string HomeItem::giftMessage(int gifts) {
    if (gifts < 1)
        return "    " + getLocalizedString("你还未收到任何礼物！");
    // 20 gifts still read "20", 21 and more read "20+".
    const std::string count = gifts > 20 ? std::string("20+") : std::to_string(gifts);
    return "    " + getLocalizedString("收到") + count + getLocalizedString("条礼物信息，请收取！");
}

// The limit of 20 is repeated in updateNoticeBar and updateSocialBadge, which use this text only
// above it and give the badge the plain number otherwise; the places must change together.
std::string HomeItem::badgeText(int count) {
    if (count > 20)
        return "20+";
    return count > 0 ? std::to_string(count) : std::string();
}

bool HomeItem::initWithPage(NavigatorView* page) {
    if (!initWithHeight(page, kHeight))
        return false;
    const float width = getContentSizeInPixels().width;

    CCLayer* menuLayer = CCLayer::node();
    // A layer ignores its anchor point when positioned unless this is set; without it the layer's
    // left edge, not its middle, would land on width / 2.
    menuLayer->setIsRelativeAnchorPoint(true);
    menuLayer->setContentSizeInPixels(CCSize(640, kMenuHeight));
    menuLayer->setAnchorPoint(CCPoint(0.5f, 0));
    menuLayer->setPositionInPixels(CCPoint(width / 2, -30));
    addChild(menuLayer);
    buildMenu(menuLayer);
    // The menu starts 30 below the item's lower edge, so its top is at -30 + 181 = 151, the line
    // the info panel is placed on.
    const float menuTop = -30 + kMenuHeight;

    CCSprite* panel = homeSheetSprite("mainpage_info_bg.png");
    // The boxes and the notice bar are placed by the panel's size, so without the panel the item
    // ends with the menu and still counts as built.
    if (!panel)
        return true;
    const CCSize panelSize = panel->getContentSizeInPixels();
    panel->setAnchorPoint(CCPoint(0.5f, 0.1f));
    panel->setPositionInPixels(CCPoint(width / 2, menuTop));
    addChild(panel);
    setInfoPanel(panel);
    buildInfoPanel(panel);

    // The panel's anchor puts a tenth of its height below menuTop. A panel 100 high spans 141 to
    // 241, and the boxes start at 151 + 100 = 251, which leaves 10 between them.
    const float boxesBottom = menuTop + panelSize.height;
    float boxesTop = boxesBottom;
    if (CCSprite* leader = homeSheetSprite("mainpage_card_showbg.png")) {
        leader->setAnchorPoint(CCPoint(0, 0));
        leader->setPositionInPixels(CCPoint(width / 2 - panelSize.width / 2, boxesBottom));
        addChild(leader);
        setLeaderBox(leader);
        // Both boxes use the same frame, so the leader's height serves for the pair. Without it
        // boxesTop stays at boxesBottom and the notice bar moves down.
        boxesTop = boxesBottom + leader->getContentSizeInPixels().height;
    }
    if (CCSprite* team = homeSheetSprite("mainpage_card_showbg.png")) {
        team->setAnchorPoint(CCPoint(1, 0));
        team->setPositionInPixels(CCPoint(width / 2 + panelSize.width / 2, boxesBottom));
        addChild(team);
        setTeamBox(team);
    }
    if (CCSprite* bar = CCSprite::spriteWithFile(getResourcePath("public_input_bg.png").c_str())) {
        bar->setAnchorPoint(CCPoint(0.5f, 0));
        bar->setPositionInPixels(CCPoint(width / 2, boxesTop));
        addChild(bar);
        setNoticeBar(bar);
        buildNoticeBar(bar);
    } else {
        CCLOGWARN("home page: no public_input_bg.png; no notice bar");
    }
    return true;
}

// Sets the buttons on a grid of three columns and two rows, with the middle of the top row left
// free. Each place comes from the entry's row and column, not from a running count, so a button
// skipped for a missing picture leaves a hole and the others stay put.
void HomeItem::buildMenu(CCLayer* layer) {
    layer->removeAllChildrenWithCleanup(true);
    const struct {
        int tag;
        const char* icon;
        int row; // 1 top, 0 bottom
        int column;
    } buttons[] = {{kTagMissions, "mainpage_text_mission.png", 1, 0},
                   {kTagSummon, "mainpage_text_summon.png", 1, 2},
                   {kTagTeam, "mainpage_text_teammanagement.png", 0, 0},
                   {kTagSocial, "mainpage_text_social.png", 0, 1},
                   {kTagSystemNotice, "mainpage_text_systemnote.png", 0, 2}};
    CCMenu* menu = CCMenu::node();
    menu->setAnchorPoint(CCPoint(0, 0));
    menu->setPositionInPixels(CCPoint(0, 0));
    const CCSize layerSize = layer->getContentSizeInPixels();
    CCSize button;
    for (const auto& entry : buttons) {
        CCSprite* face = homeSheetSprite("mainpage_button.png");
        CCSprite* icon = homeSheetSprite(entry.icon);
        if (!face || !icon)
            continue;
        CCMenuItemBT* item =
            CCMenuItemBT::createWithIcon(face, icon, this, menu_selector(HomeItem::onButton));
        if (!item)
            continue;
        item->setTag(entry.tag);
        item->setAnchorPoint(CCPoint(0, 0));
        // One button size serves the whole grid: that of the missions button, first in the list,
        // or of the first button made if that one is missing.
        if (entry.tag == kTagMissions || button.width <= 0)
            button = item->getContentSizeInPixels();
        // Buttons of 180 x 68 on the 640 x 181 layer give gapX = (640 - 40 - 540) / 4 = 15 and
        // gapY = (181 - 136 - 15) / 3 = 10. The columns then start at 35, 230 and 425, the bottom
        // row at 10 and the top row at 68 + 20 = 88.
        const float gapX = (layerSize.width - 40 - 3 * button.width) / 4;
        const float gapY = (layerSize.height - 2 * button.height - 15) / 3;
        const float x = 20 + gapX + entry.column * (button.width + gapX);
        const float y = entry.row == 1 ? button.height + 2 * gapY : gapY;
        item->setPositionInPixels(CCPoint(x, y));
        menu->addChild(item, 0, entry.tag);
        // The badge hangs on the button's upper right corner, most of it inside. It starts at 0
        // and gets its real number from updateSocialBadge.
        if (entry.tag == kTagSocial) {
            QMSprite* badge = QMSprite::create();
            badge->setAnchorPoint(CCPoint(0.8f, 0.85f));
            badge->setPositionInPixels(CCPoint(button.width, button.height));
            badge->setNumber(0);
            item->addChild(badge, 5);
            setSocialBadge(badge);
        }
    }
    layer->addChild(menu);
}

// Two rows of two pairs. Captions grow rightwards from their left edge and values leftwards from
// their right edge, so a longer number moves towards its caption and not over the next column.
// Only the value labels go into fields, since refreshStats never touches the captions.
void HomeItem::buildInfoPanel(CCSprite* panel) {
    panel->removeAllChildrenWithCleanup(true);
    const CCSize size = panel->getContentSizeInPixels();
    const TeamTotals totals = teamTotals();
    const float top = 0.74f * size.height, bottom = 0.37f * size.height;
    const CCPoint captionAnchor(0, 0.5f), valueAnchor(1, 0.5f);
    auto caption = [&](const char* key, float x, float y) {
        if (CCLabelTTF* label = valueLabel(getLocalizedString(key), captionAnchor, CCPoint(x, y)))
            panel->addChild(label);
    };
    // Returns null when the label can't be made; the setter then empties its field, and later
    // refreshes pass over it.
    auto value = [&](const std::string& text, float x, float y) {
        CCLabelTTF* label = valueLabel(text, valueAnchor, CCPoint(x, y));
        if (label)
            panel->addChild(label);
        return label;
    };
    caption("总魔力:", 65, top);
    setCostLabel(value(totals.cost, size.width / 2 - 10, top));
    caption("HP:", size.width / 2 + 55, top);
    setHpLabel(value(totals.hp, size.width - 25, top));
    caption("总攻击:", 65, bottom);
    setAtkLabel(value(totals.atk, size.width / 2 - 10, bottom));
    caption("回复力:", size.width / 2 + 55, bottom);
    setRecoverLabel(value(totals.recover, size.width - 25, bottom));
}

void HomeItem::buildNoticeBar(CCSprite* bar) {
    bar->removeAllChildrenWithCleanup(true);
    const CCSize size = bar->getContentSizeInPixels();
    ZTMarquee* marquee = ZTMarquee::create(getResourcePath("mainpage_note_input_box.png").c_str());
    if (marquee) {
        // The bar's box is white: its texts are navy, not the header tips'
        // pale gold, which the box would swallow.
        if (CCLabelTTF* label = marquee->getLabel())
            label->setColor(ccc3(39, 48, 110));
        marquee->setAnchorPoint(CCPoint(0.5f, 0.45f));
        marquee->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
        bar->addChild(marquee);
    }
    // Called outside the test on purpose: a marquee that couldn't be made clears the field, and
    // updateNoticeBar then does nothing.
    setMarquee(marquee);
    CCSprite* icon = homeSheetSprite("message_icon1.png");
    if (icon) {
        // The gift icon reports through onButton like the menu's buttons, with its own tag.
        CCMenuItemSprite* gift =
            CCMenuItemSprite::itemFromNormalSprite(icon, nullptr, this, menu_selector(HomeItem::onButton));
        gift->setTag(kTagGiftBox);
        gift->setAnchorPoint(CCPoint(0, 0.5f));
        gift->setPositionInPixels(CCPoint(0, size.height / 2));
        CCMenu* menu = CCMenu::node();
        menu->setPositionInPixels(CCPoint(0, 0));
        menu->addChild(gift, 0, kTagGiftBox);
        bar->addChild(menu, 1);
        QMSprite* badge = QMSprite::create();
        badge->setAnchorPoint(CCPoint(0.8f, 0.8f));
        const CCSize iconSize = gift->getContentSizeInPixels();
        badge->setPositionInPixels(CCPoint(iconSize.width, iconSize.height));
        gift->addChild(badge, 5);
        setGiftBadge(badge);
    }
    // Has to come last, since it returns at once unless both the marquee and the gift badge are in
    // their fields.
    updateNoticeBar();
}

// Empties each box and builds it anew, so it can run as often as the team changes. HomeLayer calls
// it after building the page and on each change of the user data.
void HomeItem::refreshTeam() {
    if (m_leaderBox)
        buildLeaderBox(m_leaderBox);
    if (m_teamBox)
        buildTeamBox(m_teamBox);
}

void HomeItem::buildLeaderBox(CCSprite* box) {
    box->removeAllChildrenWithCleanup(true);
    const CCSize size = box->getContentSizeInPixels();
    if (CCLabelTTF* label = createLabel(getLocalizedString("队长").c_str(), "Helvetica-Bold", 22,
                                        CCPoint(0, 0), CCPoint(18, 242), kYellow))
        box->addChild(label);
    // Slot 0 is the leader. Without a card picture for it the box keeps just its caption.
    auto* picture = dynamic_cast<Cardsprite*>(Cardmanager::createTeamCardPicture(0));
    if (!picture)
        return;
    picture->setTag(0);
    picture->setTapHandler(this, callfuncO_selector(HomeItem::onTeamCardTapped));
    picture->setCardIndex(teamIndex(0));
    picture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // 35 pixels at the top are left to the caption and the picture is centred a little above the
    // middle of the rest: in a box 275 high, at 240 * 0.52 = 124.8.
    picture->setPositionInPixels(CCPoint(size.width / 2, (size.height - 35) * 0.52f));
    // A picture 417 wide is scaled by 208.5 / 417 = 0.5. The test keeps a picture without a width
    // from dividing by 0.
    const float width = picture->getContentSizeInPixels().width;
    if (width > 0)
        picture->setScale(kLeaderWidth / width);
    box->addChild(picture);
}

void HomeItem::buildTeamBox(CCSprite* box) {
    box->removeAllChildrenWithCleanup(true);
    const CCSize size = box->getContentSizeInPixels();
    if (CCLabelTTF* label = createLabel(getLocalizedString("助手随行").c_str(), "Helvetica-Bold", 22,
                                        CCPoint(0, 0), CCPoint(18, 242), kBlue))
        box->addChild(label);
    Cardsprite* pictures[4] = {};
    for (int slot = 1; slot <= 4; ++slot)
        pictures[slot - 1] = dynamic_cast<Cardsprite*>(Cardmanager::createTeamCardPicture(slot));
    // The first helper's size sets the spacing for all four, so without it only the caption is
    // shown. A later one that is missing just leaves its place empty.
    if (!pictures[0])
        return;
    const CCSize thumb = pictures[0]->getContentSizeInPixels();
    const float cx = size.width / 2, cy = (size.height - 35) / 2;
    // The free width is cut into sixths, which makes both margins and the middle gap 2 * d. In a
    // box 300 wide with pictures 120 wide, d is 60 / 6 = 10, and the pictures span 20 to 140 and
    // 160 to 280. Heights work the same way below the caption's 35 pixels.
    const float d = (size.width - 2 * thumb.width) / 6;
    const float g = (size.height - 35 - 2 * thumb.height) / 6;
    // Slots 1 to 4 go upper left, upper right, lower left, lower right. Each anchor is the
    // picture's corner nearest the box's centre, so the pictures spread outwards from there.
    const struct {
        CCPoint anchor, at;
    } places[] = {{CCPoint(1, 0), CCPoint(cx - d, cy + g)},
                  {CCPoint(0, 0), CCPoint(cx + d, cy + g)},
                  {CCPoint(1, 1), CCPoint(cx - d, cy - g)},
                  {CCPoint(0, 1), CCPoint(cx + d, cy - g)}};
    for (int slot = 1; slot <= 4; ++slot) {
        Cardsprite* picture = pictures[slot - 1];
        if (!picture)
            continue;
        picture->setTag(slot);
        picture->setTapHandler(this, callfuncO_selector(HomeItem::onTeamCardTapped));
        picture->setCardIndex(teamIndex(slot));
        picture->setAnchorPoint(places[slot - 1].anchor);
        picture->setPositionInPixels(places[slot - 1].at);
        box->addChild(picture);
    }
}

// Picks the marquee's text from the first source that has one: the list of welcome texts, a single
// welcome string, then the gift message. The gift badge is updated whichever text wins.
void HomeItem::updateNoticeBar() {
    if (!m_marquee || !m_giftBadge)
        return;
    const int gifts = TelCom::shared()->getGiftCount();
    const JSONNode welcome = TelCom::shared()->getWelcomeHead();
    std::vector<std::string> texts;
    const ReplyList welcomes(welcome, "welcomeHead", kMostWelcomeTexts);
    if (!welcomes.empty()) {
        // An entry that isn't a string is shown as its JSON text and not dropped.
        for (JSONNode entry : welcomes)
            texts.push_back(entry.isString() ? entry.asString() : entry.write());
        m_marquee->setTexts(texts, true);
    } else if (welcome.isString() && !welcome.asString().empty()) {
        // One welcome text on its own.
        m_marquee->setTexts({welcome.asString()}, true);
    } else {
        m_marquee->setTexts({giftMessage(gifts)}, false);
    }
    const std::string badge = badgeText(gifts);
    if (gifts > 20)
        m_giftBadge->setText(badge);
    else
        m_giftBadge->setNumber(gifts);
}

void HomeItem::updateSocialBadge() {
    if (!m_socialBadge)
        return;
    TelCom* session = TelCom::shared();
    // Gifts count here as well as on the gift icon's own badge. Counts of 12, 5 and 4 make 21,
    // which shows as "20+". The sum is narrowed to int only once, after both additions.
    const int sum = saturateToInt(addFigures(
        addFigures(session->getNoteCount(), session->getFriendInviterCount()), session->getGiftCount()));
    if (sum > 20)
        m_socialBadge->setText(badgeText(sum));
    else
        m_socialBadge->setNumber(sum);
}

void HomeItem::refreshStats() {
    // The attack label stands for the whole info panel: without it there is nothing to refresh.
    // The other labels are tested one by one in setText.
    if (!m_atkLabel)
        return;
    const TeamTotals totals = teamTotals();
    setText(m_atkLabel, totals.atk);
    setText(m_costLabel, totals.cost);
    setText(m_recoverLabel, totals.recover);
    setText(m_hpLabel, totals.hp);
}

// The sender is the menu item pressed, and its tag is the one set in buildMenu or buildNoticeBar.
// Without a delegate the press is dropped.
void HomeItem::onButton(CCObject* sender) {
    auto* node = dynamic_cast<CCNode*>(sender);
    if (m_delegate && node)
        m_delegate->onHomeItemClicked(node->getTag());
}

void HomeItem::onTeamCardTapped(CCObject* sender) {
    auto* picture = dynamic_cast<CCNode*>(sender);
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    if (!picture || !team)
        return;
    // The tag is only a slot number, so the card is looked up in the team as it is at the tap. The
    // team may have become shorter since the picture was made, hence the check against its count;
    // a slot with a negative index opens nothing.
    const int slot = picture->getTag();
    if (slot < 0 || slot >= int(team->count()))
        return;
    CCString* index = team->getObjectAtIndex(slot);
    if (!index || std::atoi(index->getCString()) < 0)
        return;
    // The card screens' detail view, by the card's index, over the owner page.
    Cardsprite::openDetailView(index, nullptr, getOwnerView(), true);
}
