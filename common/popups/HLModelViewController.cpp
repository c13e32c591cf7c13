/*
 * Creates and holds one modal view and passes it to the shared display queue, which decides when
 * it is shown.
 */
#include "common/popups/HLModelViewController.h"

#include "common/popups/HLModelView.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "engine/support/CCLog.h"

HLModelViewController::HLModelViewController() = default;

HLModelViewController::~HLModelViewController() {
    CC_SAFE_RELEASE(m_pView);
}

void HLModelViewController::createView() {
    HLModelView* view = HLModelView::node();
    if (!view) {
        CCLOGWARN("modal view: the layer could not be made; the box has no view");
        return;
    }
    // An earlier view is replaced, not kept beside the new one. node returns it autoreleased,
    // hence the retain, and layoutView runs last so that it finds m_pView set.
    CC_SAFE_RELEASE(m_pView);
    m_pView = view;
    m_pView->retain();
    layoutView();
}

void HLModelViewController::show() {
    HLModelViewDisplayManager::sharedManager()->addModelView(m_pView);
}

void HLModelViewController::dismissCurrent() {
    HLModelViewDisplayManager::sharedManager()->removeCurrentModelView();
}

void HLModelViewController::addMenuItem(CCMenuItem* item) {
    if (item && m_pView)
        m_pView->addItem(item);
}
