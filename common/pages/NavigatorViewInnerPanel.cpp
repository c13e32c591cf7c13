#include "common/pages/NavigatorViewInnerPanel.h"

#include <cmath>

#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorView.h"
#include "common/widgets/ScissorClip.h"
#include "engine/director/CCDirector.h"

namespace {
float nearestWhole(float v) {
    return std::floor(v + 0.5f);
}
} // namespace

void NavigatorViewInnerPanel::visit() {
    CCNode* page = getParent();
    // The ceiling stands under the page's title bar; a page that hides its
    // bar (the full-warehouse notice) draws its rows up to any height.
    auto* owner = dynamic_cast<NavigatorView*>(page);
    const bool titleShown = !owner || (owner->getTitleItem() && owner->getTitleItem()->getIsVisible());
    const float ceiling = titleShown ? m_ceiling : 0;
    if ((m_floor <= 0 && ceiling <= 0) || !page || !getIsVisible()) {
        CCLayerColor::visit();
        return;
    }
    // Cut across the page between the floor and the ceiling; between them the
    // rows draw as ever.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    constexpr float kBeyondEverything = 1.0e6f;
    const CCPoint floor = page->convertToWorldSpace(CCPoint(0, m_floor / scale));
    const CCPoint right = page->convertToWorldSpace(CCPoint(page->getContentSize().width, ceiling / scale));
    const float bottom = m_floor > 0 ? floor.y * scale : -kBeyondEverything;
    const float top = ceiling > 0 ? right.y * scale : kBeyondEverything;
    ScissorClip clip(floor.x * scale, bottom, right.x * scale, top);
    CCLayerColor::visit();
}

NavigatorViewInnerPanel* NavigatorViewInnerPanel::create() {
    auto* panel = new NavigatorViewInnerPanel();
    if (!panel->initWithColor(ccc4(0, 0, 0, 0))) {
        delete panel;
        return nullptr;
    }
    panel->setIsRelativeAnchorPoint(true);
    panel->setAnchorPoint(CCPoint(0, 0));
    panel->autorelease();
    return panel;
}

void NavigatorViewInnerPanel::setPosition(const CCPoint& position) {
    // Whole pixels, not whole points: at content scale 2 a whole point would
    // put an odd scroll end out of reach, and the rows' layout is in pixels.
    float scale = CC_CONTENT_SCALE_FACTOR();
    CCLayerColor::setPositionInPixels(
        CCPoint(nearestWhole(position.x * scale), nearestWhole(position.y * scale)));
    reportScroll();
}

void NavigatorViewInnerPanel::setPositionInPixels(const CCPoint& position) {
    CCLayerColor::setPositionInPixels(CCPoint(nearestWhole(position.x), nearestWhole(position.y)));
    reportScroll();
}

float NavigatorViewInnerPanel::scrollRatio() const {
    float range = getContentSizeInPixels().height - kViewportHeight;
    if (range <= 0.f)
        return 0.f;
    float ratio = getPositionInPixels().y / range;
    return std::isfinite(ratio) ? ratio : 0.f;
}

void NavigatorViewInnerPanel::reportScroll() {
    if (m_delegate)
        m_delegate->innerPanelDidScroll(scrollRatio());
}
