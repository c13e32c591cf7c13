#include "common/widgets/panels/MutilTextView.h"

#include <algorithm>

#include "services/PlatformServices.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/Indicator.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelColumn.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

MutilTextView::~MutilTextView() {
    if (m_scrollLayer)
        m_scrollLayer->delegate = nullptr;
    CC_SAFE_RELEASE(m_titleLabel);
    CC_SAFE_RELEASE(m_spareNode);
    CC_SAFE_RELEASE(m_scrollLayer);
    CC_SAFE_RELEASE(m_indicator);
}

MutilTextView* MutilTextView::create() {
    MutilTextView* view = new MutilTextView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

#define RETAINING_SETTER(member, value)                                                                      \
    CC_SAFE_RETAIN(value);                                                                                   \
    CC_SAFE_RELEASE(member);                                                                                 \
    member = value

void MutilTextView::setTitleLabel(CCLabelTTF* label) {
    RETAINING_SETTER(m_titleLabel, label);
}
void MutilTextView::setSpareNode(CCNode* node) {
    RETAINING_SETTER(m_spareNode, node);
}
void MutilTextView::setScrollLayer(Ui::VScrollLayer* layer) {
    RETAINING_SETTER(m_scrollLayer, layer);
}
void MutilTextView::setIndicator(Indicator* indicator) {
    RETAINING_SETTER(m_indicator, indicator);
}

bool MutilTextView::init() {
    if (!ZXInnerPanel::init())
        return false;
    CCNode* background = getBackground();
    const CCSize b = background->getContentSizeInPixels();
    const float scale = CC_CONTENT_SCALE_FACTOR();

    Ui::VScrollLayer* scroll = Ui::VScrollLayer::create(CCSize(b.width - 240, b.height - 200));
    CCLabelTTF* title = CCLabelTTF::labelWithString("", "Helvetica", 30 / scale, 0);
    CCMenuItemBT* ok = CCMenuItemBT::createWithFile(getResourcePath("btn_180X70_green.png").c_str(),
                                                    getLocalizedString("OK").c_str(), this,
                                                    menu_selector(MutilTextView::onOk), 30 / scale, -1, 1);
    Indicator* indicator = Indicator::create();
    if (!scroll || !title || !ok || !indicator) {
        CCLOGWARN("text view: a part is missing (scroll layer, title, OK button or indicator)");
        return false;
    }
    scroll->delegate = this;
    background->addChild(scroll);
    setScrollLayer(scroll);
    scroll->setAnchorPoint(CCPoint(0.5f, 0.5f));
    scroll->setPositionInPixels(CCPoint(b.width / 2, b.height / 2));

    title->setColor(ccColor3B{255, 186, 0});
    background->addChild(title);
    setTitleLabel(title);
    title->setAnchorPoint(CCPoint(0.5f, 1));
    title->setPositionInPixels(CCPoint(b.width / 2, b.height - 50));

    CCMenu* menu = CCMenu::menuWithItem(ok);
    menu->setPosition(CCPoint(0, 0));
    menu->setAnchorPoint(CCPoint(0, 0));
    background->addChild(menu);
    ok->setAnchorPoint(CCPoint(0.5f, 1));
    ok->setPositionInPixels(CCPoint(b.width / 2, 110));

    background->addChild(indicator);
    setIndicator(indicator);
    const float viewHeight = scroll->getViewSize().height;
    indicator->setBarLength(viewHeight);
    indicator->setKnobLength(viewHeight);
    indicator->setAnchorPoint(CCPoint(1, 0.5f));
    const CCPoint at = scroll->getPositionInPixels();
    indicator->setPositionInPixels(CCPoint(at.x + scroll->getViewSize().width / 2, at.y));
    // The OK's top reaches into the foot of the scrolled text.
    m_footUnderOk = std::max(0.f, ok->getPositionInPixels().y - (at.y - viewHeight / 2));
    return true;
}

void MutilTextView::setTitle(const char* text) {
    if (m_titleLabel)
        m_titleLabel->setString(text ? text : "", 0);
}

void MutilTextView::setText(const char* text) {
    if (!m_scrollLayer)
        return;
    m_scrollLayer->removeAllItems();
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const CCSize view = m_scrollLayer->getViewSize();
    // Wrapped at the size it is drawn (glyph widths do not grow in step with
    // the font size, so a text wrapped at half the size overflowed once
    // drawn at content scale 2), and every line of it, up to kMostLines: the
    // text view is there to scroll them into sight. A long text takes
    // several labels, one below the other, each made as it comes near.
    m_column = CCLabelColumn(text ? text : "", view.width / scale, CCTextAlignmentLeft, "Helvetica",
                             24 / scale, kMostLines);
    for (size_t i = 0; i < m_column.labelCount(); ++i) {
        CCNode* place = CCNode::node();
        place->setContentSize(CCSize(m_column.width(), m_column.labelHeight(i)));
        m_scrollLayer->addItemWithZOrderAndTag(place, 0, static_cast<int>(i));
    }
    if (m_column.labelCount() > 0 && m_footUnderOk > 0) {
        // Room below the last line, so that scrolled to the end it (or the
        // mark of a cut text) stands above the OK instead of under it.
        CCNode* foot = CCNode::node();
        foot->setContentSizeInPixels(CCSize(m_column.width() * scale, m_footUnderOk));
        m_scrollLayer->addItemWithZOrderAndTag(foot, 0, -1);
    }
    if (m_column.labelCount() == 0) {
        // Nothing to show still gives the panel its item, so it is one view high.
        if (CCLabelTTF* empty = CCLabelTTF::labelWithString("", "Helvetica", 24 / scale))
            m_scrollLayer->addItem(empty);
    }
    const float contentHeight = m_scrollLayer->getContentSizeInPixels().height;
    if (m_indicator && contentHeight > 0)
        m_indicator->setKnobLength(view.height * view.height / contentHeight);
    showLabelsInSight();
}

void MutilTextView::showLabelsInSight() {
    Ui::InnerPanel* panel = m_scrollLayer ? m_scrollLayer->getInnerPanel() : nullptr;
    if (!panel || !panel->getChildren())
        return;
    const float viewHeight = m_scrollLayer->getViewSize().height;
    const float panelY = panel->getPositionInPixels().y;
    for (CCObject* child : *panel->getChildren()) {
        auto* place = static_cast<CCNode*>(child);
        const int index = place->getTag();
        if (index < 0 || static_cast<size_t>(index) >= m_column.labelCount() || place->getChildrenCount() > 0)
            continue;
        // In sight, or within a view's height of it: the label is there
        // before it shows.
        const float bottom = panelY + place->getPositionInPixels().y;
        const float top = bottom + place->getContentSizeInPixels().height;
        if (top < -viewHeight || bottom > 2 * viewHeight)
            continue;
        if (CCLabelTTF* label = m_column.makeLabel(static_cast<size_t>(index))) {
            label->setColor(ccColor3B{255, 255, 255});
            label->setAnchorPoint(CCPoint(0, 0));
            label->setPosition(CCPoint(0, 0));
            place->addChild(label);
        }
    }
}

void MutilTextView::innerPanelDidScroll(double ratio) {
    if (m_indicator)
        m_indicator->setRatio(float(ratio));
    showLabelsInSight();
}

void MutilTextView::onOk(CCObject*) {
    callBack();
}
