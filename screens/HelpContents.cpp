/*
 * Shows one help text as a page with a single row, which holds a scrolling panel. The page keeps
 * its own copy of the entry and builds the row from it; the panel's close call goes to the row,
 * which leaves the page.
 */
#include "screens/HelpContents.h"

#include "common/SoundManager.h"
#include "common/widgets/panels/MutilTextView.h"

HelpContentsItem* HelpContentsItem::create() {
    auto* item = new HelpContentsItem();
    item->autorelease();
    return item;
}

// The value is read as text without a type test; HelpTitleList::onTitleTap checks for a string
// before it opens this page.
bool HelpContentsItem::initWithEntry(NavigatorView* page, const JSONMember& entry) {
    if (!initWithHeight(page, 657 - 153))
        return false;
    MutilTextView* panel = MutilTextView::create();
    if (!panel)
        return false;
    const CCSize& size = getContentSizeInPixels();
    panel->setAnchorPoint(CCPoint(0.5f, 0.5f));
    panel->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
    addChild(panel);
    panel->setTitle(entry.name.c_str());
    panel->setText(entry.value.asString().c_str());
    panel->setTarget(this);
    panel->setCallback(callfuncO_selector(HelpContentsItem::onClose));
    return true;
}

void HelpContentsItem::onClose(CCObject* sender) {
    SoundManager::instance()->playEffect4();
    goBackToOwner();
}

HelpContents* HelpContents::create(NavigatorViewGroup* group, const JSONMember& entry) {
    auto* page = new HelpContents();
    // The entry is stored before init, so buildContent finds it whenever it runs.
    page->m_entry = entry;
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    page->setScrollEnabled(false);
    return page;
}

void HelpContents::buildContent() {
    setTitle(m_entry.name.c_str(), kDefaultTitleColour);
    HelpContentsItem* row = HelpContentsItem::create();
    // A row that fails is not added and goes with the autorelease pool; the page then has only its
    // title.
    if (row->initWithEntry(this, m_entry))
        addItem(row);
}
