#pragma once
// HelpContents: the text page of one help entry: a panel (MutilTextView)
// titled with the entry's name whose text scrolls inside it; the page itself
// does not scroll. The panel's OK goes back to the list.
//
// Main thread only.
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorView.h"
#include "net/json/JSONNode.h"

class HelpContentsItem : public NavigatorItem {
public:
    static HelpContentsItem* create();
    // A row of 504 holding the text panel of the entry.
    bool initWithEntry(NavigatorView* page, const JSONMember& entry);
    void onClose(CCObject* sender);

private:
    HelpContentsItem() = default;
};

class HelpContents : public NavigatorView {
public:
    // The page of a text entry; autoreleased, null when init fails.
    static HelpContents* create(NavigatorViewGroup* group, const JSONMember& entry);

    void buildContent() override;
    const JSONMember& getEntry() const { return m_entry; }

private:
    HelpContents() = default;

    JSONMember m_entry;
};
