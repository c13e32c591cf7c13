/*
 * Gives the page tests a page whose content and history they control. make() stores the row
 * layouts, buildContent() turns each into a clickable item, and a click on an item comes back as a
 * higher rowClicks. The appear, disappear and exit hooks write into the same log as mark(), so a
 * test that passes marker() as a completion action can check where it ran among the hooks.
 */
#pragma once
// A page for tests: rows of given heights, a hook log, and a click counter its
// rows call.
#include <string>
#include <vector>

#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorView.h"
#include "engine/actions/CCActionInstant.h"

namespace pagetest {

struct RowLayout {
    float height;
    int spacing = 20;
    float anchorY = 1.f;
};

class TestPage : public NavigatorView {
public:
    static TestPage* make(NavigatorViewGroup* group, const std::vector<RowLayout>& rows = {}) {
        auto* page = new TestPage();
        // Set before initWithGroup(), so the rows are there however early the base class asks for
        // buildContent().
        page->m_rows = rows;
        page->initWithGroup(group);
        page->autorelease();
        return page;
    }
    void buildContent() override {
        for (const RowLayout& shape : m_rows)
            addItem(row(shape));
    }
    // A clickable 560-wide row.
    NavigatorItem* row(const RowLayout& shape) {
        NavigatorItem* item = NavigatorItem::create();
        item->initWithSize(this, CCSize(560, shape.height));
        item->setAnchorPoint(CCPoint(0.5f, shape.anchorY));
        item->setTopSpacing(shape.spacing);
        item->setCallback(CCCallFunc::actionWithTarget(this, callfunc_selector(TestPage::onRow)));
        return item;
    }
    // Neither the index nor the type is checked here: i must be below the number of items.
    NavigatorItem* rowAt(int i) { return static_cast<NavigatorItem*>(getItems()->getObjectAtIndex(i)); }

    // The one hook that also runs its base version, and it does so before logging. The others only
    // log.
    void viewWillAppear() override {
        NavigatorView::viewWillAppear();
        log.push_back("willAppear");
    }
    void viewDidAppear() override { log.push_back("didAppear"); }
    void viewWillDisappear() override { log.push_back("willDisappear"); }
    void viewDidDisappear() override { log.push_back("didDisappear"); }
    void viewWillExit() override { log.push_back("willExit"); }
    void mark() { log.push_back("callback"); }
    CCCallFunc* marker() { return CCCallFunc::actionWithTarget(this, callfunc_selector(TestPage::mark)); }

    void onRow() { ++rowClicks; }

    std::vector<std::string> log;
    int rowClicks = 0;

private:
    std::vector<RowLayout> m_rows;
};

} // namespace pagetest
