// The help pages from "help.json": the bundle's tree (lists, sections, a text
// page), its order and depth, damaged downloads, and trees the pages cannot use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/panels/MutilTextView.h"
#include "engine/labels/CCLabelTTF.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "screens/HelpContents.h"
#include "screens/HelpTitleList.h"
#include "tests/screens/ShopFixture.h"

namespace {

using shopscreen::ShopScreenTest;

class HelpPagesGLTest : public ShopScreenTest {
protected:
    // A downloaded help.json, which wins over the bundle's.
    void downloadHelp(const std::string& text) {
        FILE* file = std::fopen((getResourceCacheDir() + "help.json").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    HelpTitleList* openHelp() {
        openTab(kNavigatorTabShop, 10);
        HelpTitleList* page = HelpTitleList::create(group(), HelpTitleList::readHelpFile());
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->push();
        EXPECT_TRUE(settleMenus());
        return page;
    }
    std::vector<std::string> rowTexts(NavigatorView* page) {
        std::vector<std::string> texts;
        for (NavigatorItem* row : rowsOf(page)) {
            std::vector<std::string> label = textsOf(row);
            texts.push_back(label.empty() ? "" : label[0]);
        }
        return texts;
    }
    std::string titleOf(NavigatorView* page) {
        std::vector<std::string> texts = textsOf(page->getTitleItem());
        return texts.empty() ? "" : texts[0];
    }
};

TEST_F(HelpPagesGLTest, TheBundlesHelpOpensSectionsAndTextPages) {
    HelpTitleList* root = openHelp();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(titleOf(root), "帮助");
    std::vector<std::string> sections = rowTexts(root);
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections[0], "新手入门");
    EXPECT_TRUE(expectFrame("screens/help_titles"));

    tap(rowsOf(root)[0]);
    EXPECT_TRUE(settleMenus());
    auto* section = dynamic_cast<HelpTitleList*>(topPage());
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(titleOf(section), "新手入门");
    EXPECT_EQ(rowTexts(section), (std::vector<std::string>{"游戏简介", "战斗操作", "属性说明"}));

    tap(rowsOf(section)[1]);
    EXPECT_TRUE(settleMenus());
    auto* text = dynamic_cast<HelpContents*>(topPage());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isScrollEnabled());
    EXPECT_EQ(titleOf(text), "战斗操作");
    EXPECT_TRUE(expectFrame("screens/help_text"));

    // The panel's OK goes back to the section.
    tap(findLabel("OK"));
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(topPage(), section);

    // The contact entry sends the player to the menu page's feedback row by
    // the name that row shows.
    const std::string contact = HelpTitleList::readHelpFile().find("联系我们").asString();
    EXPECT_NE(contact.find("“" + getLocalizedString("信息反馈") + "”"), std::string::npos) << contact;
}

// A help entry from the server may be far longer than the panel: the text
// scrolls to its last line, drawn in as many labels as it takes.
TEST_F(HelpPagesGLTest, ALongEntryScrollsToItsLastLine) {
    std::string rules;
    for (int i = 1; i <= 80; ++i)
        rules += "Rule " + std::to_string(i) + (i == 80 ? ": the last rule" : ": a rule of the game") + "\\n";
    rules.resize(rules.size() - 2);
    downloadHelp("{\"长规则\":\"" + rules + "\"}");
    HelpTitleList* root = openHelp();
    ASSERT_NE(root, nullptr);
    tap(rowsOf(root)[0]);
    EXPECT_TRUE(settleMenus());
    auto* page = dynamic_cast<HelpContents*>(topPage());
    ASSERT_NE(page, nullptr);
    auto* panel = findNodeOfType<MutilTextView>(page);
    ASSERT_NE(panel, nullptr);
    Ui::VScrollLayer* scroll = panel->getScrollLayer();
    const CCRect view = screenRect(scroll);
    // The place of the label that ends with the last line: the last of the
    // labels' places (tagged from 0), at the bottom of the text.
    CCArray* places = scroll->getInnerPanel()->getChildren();
    ASSERT_GT(places->count(), 1u) << "80 lines take more than one label";
    CCNode* last = nullptr;
    for (CCObject* place : *places)
        if (static_cast<CCNode*>(place)->getTag() >= 0)
            last = static_cast<CCNode*>(place);
    ASSERT_NE(last, nullptr);
    EXPECT_LT(screenRect(last).origin.y, view.origin.y) << "out of sight at first";

    // Drag the text up until it goes no further.
    const CCPoint middle(CCRect::CCRectGetMidX(view), CCRect::CCRectGetMidY(view));
    for (int drags = 0;
         drags < 40 && scroll->getInnerPanel()->getPositionInPixels().y < scroll->getMaxY() - 1; ++drags) {
        drag(CCPoint(middle.x, middle.y - 60), CCPoint(middle.x, middle.y + 80));
        // Until the text rests (a fling, a snap back into range).
        for (int frames = 0; frames < 300 && scroll->getInnerPanel()->numberOfRunningActions() > 0; ++frames)
            advance(1.0 / 30);
    }
    EXPECT_NEAR(scroll->getInnerPanel()->getPositionInPixels().y, scroll->getMaxY(), 1);
    const CCRect shown = screenRect(last);
    // The OK's top reaches into the view's foot: the last line stands on it.
    auto* ok = findNodeOfType<CCMenuItemBT>(panel);
    ASSERT_NE(ok, nullptr);
    const CCRect okRect = screenRect(ok);
    ASSERT_GT(okRect.origin.y + okRect.size.height, view.origin.y);
    EXPECT_NEAR(shown.origin.y, okRect.origin.y + okRect.size.height, 1)
        << "the last line at the foot of the view, above the OK";
    ASSERT_EQ(last->getChildrenCount(), 1u) << "its label made as it came into sight";
    EXPECT_TRUE(std::string_view(static_cast<CCLabelTTF*>(last->getChildren()->objectAtIndex(0))->getString())
                    .ends_with("Rule 80: the last rule"));
    EXPECT_TRUE(expectFrame("screens/help_long_text_end"));
}

TEST_F(HelpPagesGLTest, RowsFollowTheFileAndSectionsNestToAnyDepth) {
    downloadHelp(R"({"z":"last letter","a":{"b":{"c":{"deep":"text"}}},"m":"middle"})");
    HelpTitleList* root = openHelp();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(rowTexts(root), (std::vector<std::string>{"z", "a", "m"}));
    NavigatorView* page = root;
    for (const char* name : {"a", "b", "c"}) {
        tap(rowsOf(page)[page == root ? 1 : 0]);
        EXPECT_TRUE(settleMenus());
        page = dynamic_cast<HelpTitleList*>(topPage());
        ASSERT_NE(page, nullptr) << name;
        EXPECT_EQ(titleOf(page), name);
    }
    EXPECT_EQ(rowTexts(page), std::vector<std::string>{"deep"});
}

// A downloaded file that is no help tree gives way to the bundle's, and is
// set aside so that the next update fetches it again.
TEST_F(HelpPagesGLTest, ADamagedDownloadShowsTheBundlesHelp) {
    for (const char* file : {"{\"a\": \"b\"", R"(["a","b"])"}) {
        SCOPED_TRACE(file);
        downloadHelp(file);
        log().clear();
        const JSONNode help = HelpTitleList::readHelpFile();
        ASSERT_FALSE(help.members().empty());
        EXPECT_EQ(help.members().front().name, "新手入门") << "the bundle's first section";
        EXPECT_EQ(log().count(CCLogLevel::Error, "downloaded resource help.json"), 1u) << log().text();
        EXPECT_EQ(getResourcePath("help.json"), getBundleDir() + "help.json");
    }
}

// Help trees the pages cannot show: the page says it has nothing and its back
// button still works; members that are neither text nor section are left out.
TEST_F(HelpPagesGLTest, UnusableFilesLeaveAnEmptyUsablePage) {
    struct Case {
        const char* what;
        const char* file;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"empty object", "{}", {"暂无帮助内容"}},
        {"only numbers, booleans and null", R"({"n":1,"t":true,"x":null})", {"暂无帮助内容"}},
        {"mixed", R"({"n":1,"text":"ok","x":null})", {"text"}},
    };
    openTab(kNavigatorTabShop, 10);
    NavigatorView* below = topPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        downloadHelp(c.file);
        HelpTitleList* page = HelpTitleList::create(group(), HelpTitleList::readHelpFile());
        ASSERT_NE(page, nullptr);
        page->push();
        EXPECT_TRUE(settleMenus());
        EXPECT_EQ(titleOf(page), "帮助");
        EXPECT_EQ(rowTexts(page), c.rows);
        for (NavigatorItem* row : rowsOf(page))
            tap(row); // a placeholder does nothing
        EXPECT_TRUE(settleMenus());
        if (topPage() != page)
            topPage()->goBack();
        EXPECT_TRUE(settleMenus());
        page->getTitleItem()->onClick();
        EXPECT_TRUE(settleMenus());
        EXPECT_EQ(topPage(), below);
    }
    // No file at all.
    std::remove((getResourceCacheDir() + "help.json").c_str());
    EXPECT_TRUE(HelpTitleList::readHelpFile().isObject());
}

} // namespace
