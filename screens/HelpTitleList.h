#pragma once
// HelpTitleList: a list page of the help tree read from "help.json": one row
// per member of its object, in file order; a text member opens its text page
// (HelpContents), an object (a section) opens a list page of its own. The root
// page is titled "帮助", a section by its name.
//
// Bad input: a missing or broken file, or a root that is no object, reads as
// an empty tree; members that are neither texts nor sections (numbers,
// booleans, null) are left out.
// A list without rows says so in a row of its own and stays usable.
//
// Ownership: the page shares the tree (JSONNode handles); rows carry their
// member. Main thread only.
#include <cstddef>
#include <string>

#include "common/pages/NavigatorView.h"
#include "net/json/JSONNode.h"

class HelpTitleList : public NavigatorView {
public:
    // The list of section's members titled name ("" for the root: "帮助").
    static HelpTitleList* create(NavigatorViewGroup* group, const JSONNode& section,
                                 const std::string& name = std::string());
    // The help tree of the localized "help.json" (a downloaded copy first, the
    // bundle's when that is broken or no object); an empty object when no copy
    // can be had.
    static JSONNode readHelpFile();

    void buildContent() override;
    // Shows the help tip in the header, on every list page.
    void viewWillAppear() override;
    void onTitleTap(const JSONMember& member);

    // Whether a member makes a row: a text or a section (an object, or an
    // array whose elements have no names).
    static bool isShown(const JSONNode& value);
    static bool isSection(const JSONNode& value);
    // Rows of a section: a help page lists a dozen titles or so.
    static constexpr size_t kMostTitles = 200;

private:
    HelpTitleList() = default;

    JSONNode m_section = JSONNode::object();
    std::string m_name;
};
