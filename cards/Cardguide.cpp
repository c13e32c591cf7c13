/*
 * Lays the catalogue's card kinds out as cells of one tall grid row, sorted by numeric id.
 * buildGrid fills and sorts m_ids and rewinds m_nextIndex, the cursor that addNextCell moves on by
 * one id a call, first in a loop and then from a repeating action. A cell's visibility is worked
 * out from the row's place on the screen when the cell is added, and again on scrolling and on
 * appearing. A tap opens a detail view and locks further taps until that view reports that it
 * closed.
 */
#include "cards/Cardguide.h"

#include <algorithm>
#include <cstdlib>

#include "cards/Cardbrowse.h"
#include "cards/Carddetialinfo.h"
#include "cards/CardsHeaderTip.h"
#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorViewInnerPanel.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {

// Tags of the kind pictures' parts (Cardmanager's card pictures).
constexpr int kGlowTag = 350;
constexpr int kPictureTag = 9527;
// Out of 255, so the picture of a kind met but not owned is drawn at about 70 percent.
constexpr int kMetOpacity = 180;
constexpr float kCellWidth = 114.f;
constexpr float kCellHeight = 120.f;
constexpr float kLoadingTick = 0.001f;
// The page's visible band (design units from the bottom), with a row's
// height of reach on either side.
constexpr float kBandBottom = 170.f - kCellHeight;
// With a cell height of 120 the reach runs from 50 to 947, so a cell is switched on before its
// centre scrolls into 170 to 827.
constexpr float kBandTop = 827.f + kCellHeight;

// The grid row's bottom edge on the screen, in design units.
float gridBottomInPixels(CCNode* grid) {
    // World positions come in points; the factor turns them into the pixels that the cells'
    // positions are given in, so the two can be added.
    return grid->convertToWorldSpace(CCPointZero).y * CC_CONTENT_SCALE_FACTOR();
}

// Text without leading digits reads as 0, "12a" as 12, and a number too large for long long stops
// at the type's limit.
long long idNumber(const std::string& id) {
    return std::strtoll(id.c_str(), nullptr, 10);
}

} // namespace

// Puts "9" before "10", which a plain string comparison would turn round.
bool compareCardIdNumeric(const std::string& a, const std::string& b) {
    return idNumber(a) < idNumber(b);
}

Cardguide* Cardguide::create(NavigatorViewGroup* group) {
    auto* page = new Cardguide();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

Cardguide::~Cardguide() {
    stopActionByTag(kLoadingActionTag);
    m_nextIndex = 0;
    // The catalogue pictures are let go with the cells.
    if (m_grid)
        m_grid->removeAllChildrenWithCleanup(true);
    // Comes after the cells are removed, because the cache drops only textures that nothing else
    // holds; a cell still alive would keep its own loaded.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}

// Rows are counted from the top while y grows upwards, hence the subtraction. Index 7 is column 2
// of row 1: x = 2 * 114 + 90 = 318, y = gridHeight - 170.
CCPoint Cardguide::cellCentre(int index, float gridHeight) {
    return CCPoint((index % kColumns) * kCellWidth + 90.f,
                   gridHeight - ((index / kColumns) * kCellHeight + 50.f));
}

// 30 kinds give 30 / 5 + 1 = 7 rows and 7 * 120 + 20 = 860; 31 to 34 kinds give the same, and an
// empty catalogue gives 140.
float Cardguide::gridHeightFor(size_t count) {
    return static_cast<float>((count / kColumns + 1) * kCellHeight + 20);
}

void Cardguide::buildContent() {
    setTitle(getLocalizedString("幻兽图鉴").c_str(), kDefaultTitleColour);
    buildGrid();

    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCSprite* footer = CCSprite::spriteWithFile(getResourcePath("public_card_num_bg.png").c_str());
    if (!footer)
        return;
    footer->setAnchorPoint(CCPoint(1, 0));
    footer->setPositionInPixels(CCPoint(640, 25));
    // The floor is worked out after this call, from the positions as they then stand. The
    // picture's anchor is its bottom edge, so its y plus its height is its top.
    addToFooter(footer, 0, 0);
    // The grid ends at the count's top: no cell runs under it.
    getPanel()->setFloor(getFooterItem()->getPositionInPixels().y + footer->getPositionInPixels().y +
                         footer->getContentSizeInPixels().height);
    const std::string count = Cardbrowse::countText();
    if (CCLabelTTF* label = CCLabelTTF::labelWithString(count.c_str(), CCSize(130 / scale, 30 / scale),
                                                        CCTextAlignmentCenter, "Courier-Bold", 24 / scale)) {
        label->setColor(ccc3(255, 255, 0));
        label->setAnchorPoint(CCPoint(1, 0));
        label->setPositionInPixels(CCPoint(270, 5));
        footer->addChild(label);
    }
}

void Cardguide::buildGrid() {
    m_ids.clear();
    Cardmanager::sharedCardmanager()->getCatalogueCardIds(m_ids);
    // Stable, so ids that read as the same number keep the order the catalogue gave them.
    std::stable_sort(m_ids.begin(), m_ids.end(), compareCardIdNumeric);
    m_gridHeight = gridHeightFor(m_ids.size());
    m_grid = NavigatorItem::create();
    // On failure m_grid is cleared, and the methods that use the grid test it for null first.
    if (!m_grid->initWithSize(this, CCSize(640, m_gridHeight))) {
        m_grid = nullptr;
        return;
    }
    addItem(m_grid);
    m_nextIndex = 0;
    // The loop only counts calls; the cell to build comes from m_nextIndex. With 12 kinds it runs
    // 12 times and no loading action is started.
    const size_t atOnce = std::min<size_t>(kCellsAtOnce, m_ids.size());
    for (size_t i = 0; i < atOnce; ++i)
        addNextCell();
    if (m_nextIndex < m_ids.size()) {
        CCAction* loading =
            CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actionOneTwo(
                CCDelayTime::actionWithDuration(kLoadingTick),
                CCCallFunc::actionWithTarget(this, callfunc_selector(Cardguide::onLoadingTick)))));
        // The tag is how addNextCell, viewWillDisappear and the destructor find this action to
        // stop it.
        loading->setTag(kLoadingActionTag);
        runAction(loading);
    }
}

void Cardguide::onLoadingTick() {
    addNextCell();
}

void Cardguide::addNextCell() {
    // The call after the last cell ends the loading and rewinds the cursor. The action must stop
    // together with the rewind: one more call would start at index 0 and add the cells a second
    // time.
    if (!m_grid || m_nextIndex >= m_ids.size()) {
        stopActionByTag(kLoadingActionTag);
        m_nextIndex = 0;
        return;
    }
    const int index = static_cast<int>(m_nextIndex);
    const std::string& id = m_ids[m_nextIndex];
    // Moved on before anything can return early, so a picture that fails to load leaves a gap in
    // the grid instead of being tried again on each tick.
    ++m_nextIndex;
    const long long number = idNumber(id);
    // Ids outside 1 to 999999999 become 0, which keeps the narrowing to int within range.
    const int cardId = number > 0 && number < 1000000000 ? static_cast<int>(number) : 0;
    const int state = Cardmanager::sharedCardmanager()->getCardGotState(cardId);
    const CCPoint centre = cellCentre(index, m_gridHeight);
    // State 0 gets the empty frame, which has no tap handler. State 1 goes through the full
    // picture below and is dimmed at the end; other states keep it in full.
    if (state == 0) {
        CCSprite* none = CCSprite::spriteWithFile(getResourcePath("none_card.png").c_str());
        if (!none)
            return;
        none->setAnchorPoint(CCPoint(0.5f, 0.5f));
        none->setPositionInPixels(centre);
        m_grid->addChild(none);
        updateCellVisibility(none, gridBottomInPixels(m_grid));
        if (CCNode* mark = Cardmanager::createViewNumberMark(cardId)) {
            mark->setAnchorPoint(CCPoint(0.5f, 0.5f));
            mark->setPositionInPixels(CCPoint(50, 5));
            none->addChild(mark);
        }
        return;
    }
    Cardsprite* picture = Cardmanager::createCatalogueCardPicture(id);
    if (!picture)
        return;
    // The tag carries the card id to onCardTapped, which has nothing but the tapped node to go by.
    picture->setTag(cardId);
    picture->setTapHandler(this, callfuncO_selector(Cardguide::onCardTapped));
    picture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    picture->setPositionInPixels(centre);
    m_grid->addChild(picture);
    updateCellVisibility(picture, gridBottomInPixels(m_grid));
    if (CCNode* mark = Cardmanager::createViewNumberMark(cardId)) {
        mark->setAnchorPoint(CCPoint(0.5f, 0.5f));
        mark->setPositionInPixels(CCPoint(55, 0));
        // The z order of 10 draws the number above parts of the picture with a lower one.
        picture->addChild(mark, 10);
    }
    if (state == 1) {
        if (CCNode* glow = picture->getChildByTag(kGlowTag)) {
            // Its actions are stopped as well as the glow being hidden, so none goes on changing
            // it.
            glow->stopAllActions();
            glow->setIsVisible(false);
        }
        if (auto* art = dynamic_cast<CCSprite*>(picture->getChildByTag(kPictureTag)))
            art->setOpacity(kMetOpacity);
    }
}

void Cardguide::onCardTapped(CCObject* sender) {
    auto* picture = dynamic_cast<CCNode*>(sender);
    if (!m_tapAllowed || !picture)
        return;
    Carddetialinfo* detail = Carddetialinfo::createWithCardId(std::to_string(picture->getTag()), this, 0);
    if (!detail)
        return;
    detail->setDelegate(this);
    detail->show();
    // Locked only once a view is shown: when none could be made, taps stay allowed.
    // onCardDetailClosed is the one place that unlocks them, so the page has to be the view's
    // delegate.
    m_tapAllowed = false;
}

void Cardguide::onCardDetailClosed() {
    m_tapAllowed = true;
}

// Adds the cell's centre within the row to the row's bottom on the screen. In a row 860 high the
// first cells' centre is at 810: with the bottom at -100 that is 710 and shown, with it at 200 it
// is 1010 and hidden.
void Cardguide::updateCellVisibility(CCNode* cell, float gridBottom) {
    const float y = gridBottom + cell->getPositionInPixels().y;
    cell->setIsVisible(y >= kBandBottom && y <= kBandTop);
}

void Cardguide::updateVisibleCells() {
    // A node may have no child array before its first child is added, as with an empty catalogue.
    if (!m_grid || !m_grid->getChildren())
        return;
    const float bottom = gridBottomInPixels(m_grid);
    for (CCObject* child : *m_grid->getChildren())
        updateCellVisibility(static_cast<CCNode*>(child), bottom);
}

void Cardguide::innerPanelDidScroll(float ratio) {
    NavigatorView::innerPanelDidScroll(ratio);
    updateVisibleCells();
}

void Cardguide::viewDidAppear() {
    NavigatorView::viewDidAppear();
    // Cells added while the page was being built were judged by where the row stood then, so they
    // are judged again now that the page has appeared.
    updateVisibleCells();
}

void Cardguide::viewWillAppear() {
    showCardsHeaderTip("浏览游戏中遇到过、获得过的所有幻兽。");
}

void Cardguide::viewWillDisappear() {
    // The cursor stays where it was and buildGrid alone starts the action, so the grid keeps the
    // cells it has by now.
    stopActionByTag(kLoadingActionTag);
}
