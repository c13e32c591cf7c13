/*
 * Shows the help tree one level per page. buildContent makes a row for each member worth listing
 * and binds the member to it; a tap hands that member to onTitleTap, which pushes a text page or
 * another page of this same class. isShown and onTitleTap must agree on the kinds they accept, or
 * a listed row would do nothing when tapped.
 */
#include "screens/HelpTitleList.h"

#include <optional>

#include "common/header/Userinfo.h"
#include "common/pages/NavigatorItem.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/json/ReplyList.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceData.h"
#include "screens/CCCallFuncItem.h"
#include "screens/HelpContents.h"

HelpTitleList* HelpTitleList::create(NavigatorViewGroup* group, const JSONNode& section,
                                     const std::string& name) {
    auto* page = new HelpTitleList();
    // Anything but a section becomes an empty object, so the page opens with its "nothing here"
    // row. Both fields are set before init, for buildContent to read.
    page->m_section = isSection(section) ? section : JSONNode::object();
    page->m_name = name;
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

JSONNode HelpTitleList::readHelpFile() {
    // The file name is itself a localization key, so a language can name a help file of its own.
    std::optional<JSONNode> help =
        readResourceJSON(getLocalizedString("help.json"), ResourceDocument::Object);
    if (!help) {
        CCLOGERROR("help: no help file can be read; the help has no pages");
        return JSONNode::object();
    }
    return *help;
}

bool HelpTitleList::isSection(const JSONNode& value) {
    // An array lists its elements, which have no names.
    return value.isObject() || value.isArray();
}

bool HelpTitleList::isShown(const JSONNode& value) {
    return value.isString() || isSection(value);
}

void HelpTitleList::buildContent() {
    // A section without a name, such as one inside an array, gets the root's title too.
    setTitle(m_name.empty() ? getLocalizedString("帮助").c_str() : m_name.c_str(), kDefaultTitleColour);
    int rows = 0;
    const ReplyList titles(m_section, "help section", kMostTitles);
    for (size_t i = 0; i < titles.size(); ++i) {
        const JSONMember member{titles.nameAt(i), titles[i]};
        if (!isShown(member.value)) {
            CCLOGWARN("help: \"%s\" is neither a text nor a section; left out", member.name.c_str());
            continue;
        }
        NavigatorItem* row = NavigatorItem::create();
        // A row that fails here is skipped before it is counted.
        if (!row->initWithDefaultBackground(this))
            continue;
        CCSprite* icon =
            CCSprite::spriteWithSpriteFrame(getSpriteFrameWithPlist("button_helpall.png", "HomePage.plist"));
        row->addIconAndLabel(icon, member.name.c_str(), ccc3(255, 228, 113), 36);
        addItem(row);
        // The callback carries the member itself, because the list it came from ends with this
        // method.
        row->setClickCallback(
            CCCallFuncItem::create(this, callfuncitem_selector(HelpTitleList::onTitleTap), member));
        // Rows are counted as they are added, not taken from the list's size: a section of three
        // numbers has a size of 3 but no rows, and still needs the notice below.
        ++rows;
    }
    if (rows == 0) {
        // Nothing to list: say so, the title bar still goes back.
        NavigatorItem* row = NavigatorItem::create();
        if (row->initWithDefaultBackground(this)) {
            row->addLabel(getLocalizedString("暂无帮助内容").c_str(), 1);
            addItem(row);
        }
    }
}

void HelpTitleList::viewWillAppear() {
    showHeaderTip(getLocalizedString("在游戏中遇到不明白的地方请来帮助界面了解相关信息。").c_str(), 0);
}

void HelpTitleList::onTitleTap(const JSONMember& member) {
    NavigatorView* page = nullptr;
    if (member.value.isString())
        page = HelpContents::create(getGroup(), member);
    else if (isSection(member.value))
        page = HelpTitleList::create(getGroup(), member.value, member.name);
    // page is null for a member of another kind or when the new page cannot be made; the list then
    // stays as it is.
    if (page)
        page->push();
}
