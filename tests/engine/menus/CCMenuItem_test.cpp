/*
 * Drives sprite items and toggles directly, with no menu around them, and checks their rectangle,
 * image visibility, sub-item cycling and callbacks. The images are bare nodes that only have a
 * size. A call to activate() ends in ItemListener::onItem, which notes the sender and, for a
 * toggle, its index, and then runs an optional hook through which a test can change the tree in
 * the middle of the callback. The fixture puts an autorelease pool around each test, and the
 * listener outlives that pool.
 */
#include "engine/menus/CCMenuItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/menus/CCMenuItemSprite.h"
#include "engine/menus/CCMenuItemToggle.h"
#include "engine/support/CCAutoreleasePool.h"

namespace {

// Records each call of its menu handler.
class ItemListener : public CCObject {
public:
    // The sender is kept as a bare pointer without a reference, so once a test has freed the item
    // its entry may be counted but not followed. A toggle's index is read during the call, which
    // shows whether the toggle moved before it notified.
    void onItem(CCObject* sender) {
        senders.push_back(sender);
        if (auto* toggle = dynamic_cast<CCMenuItemToggle*>(sender))
            indices.push_back(toggle->getSelectedIndex());
        // Runs last, when the sender is no longer used here, so the hook may free it.
        if (then)
            then();
    }
    std::vector<CCObject*> senders;
    std::vector<unsigned int> indices;
    std::function<void()> then;
};

// The result is autoreleased: it lives until TearDown even if an item drops it, and a test that
// wants it longer would have to retain it.
CCNode* image(float w, float h) {
    CCNode* node = CCNode::node();
    node->setContentSize(CCSize(w, h));
    return node;
}

class MenuItemTest : public ::testing::Test {
protected:
    // Factory-made nodes land in this pool and are let go by the pop in TearDown, before the
    // listener member they may point to is destroyed.
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
    ItemListener listener;
};

TEST_F(MenuItemTest, TheRectangleIsTheContentSizePlacedByTheAnchor) {
    CCMenuItemSprite* item = CCMenuItemSprite::itemFromNormalSprite(image(40, 20), nullptr, nullptr, nullptr);
    item->setPosition(CCPoint(100, 50));
    CCRect r = item->rect();
    // Position (100, 50) minus half of 40 x 20 gives (80, 40), so the item must start with a
    // centred anchor.
    EXPECT_FLOAT_EQ(r.origin.x, 80.f);
    EXPECT_FLOAT_EQ(r.origin.y, 40.f);
    EXPECT_FLOAT_EQ(r.size.width, 40.f);
    // Later image changes keep the size.
    item->setNormalImage(image(10, 10));
    EXPECT_FLOAT_EQ(item->rect().size.width, 40.f);
}

TEST_F(MenuItemTest, ADisabledItemNeverCallsItsListener) {
    CCMenuItemSprite* item = CCMenuItemSprite::itemFromNormalSprite(image(10, 10), nullptr, &listener,
                                                                    menu_selector(ItemListener::onItem));
    item->setIsEnabled(false);
    item->activate();
    // Checked before enabling again, so that a call made while disabled cannot be mistaken for the
    // later one.
    EXPECT_TRUE(listener.senders.empty());
    item->setIsEnabled(true);
    item->activate();
    EXPECT_EQ(listener.senders, std::vector<CCObject*>{item});
}

TEST_F(MenuItemTest, AnItemOutlivesAListenerThatDropsIt) {
    // Made with new because an item from the factory would also be held by the pool, would survive
    // its removal, and the test would prove nothing.
    auto* item = new CCMenuItemSprite();
    item->initFromNormalSprite(image(10, 10), nullptr, nullptr, &listener,
                               menu_selector(ItemListener::onItem));
    CCNode* holder = CCNode::node();
    holder->addChild(item);
    item->release(); // the holder is the only owner now
    // Drops the last reference while activate() is still on the stack, so whatever activate() does
    // after the callback must still find a live item.
    listener.then = [&] { holder->removeChild(item, true); };
    item->activate(); // under ASan: no use after free
    EXPECT_EQ(listener.senders.size(), 1u);
}

// Which images show after each event: normal, selected, disabled.
TEST_F(MenuItemTest, ImagesShowTheItemsState) {
    // The two with flags choose which optional images are made; the last three are the expected
    // visibility, and the one for an image that was not made is not checked. Without its special
    // image an item falls back to the normal one.
    struct Case {
        const char* event;
        bool withSelected, withDisabled;
        std::function<void(CCMenuItemSprite*)> apply;
        bool normal, selected, disabled;
    };
    auto select = [](CCMenuItemSprite* i) { i->selected(); };
    // Selected first, since a fresh item shows its normal image anyway and unselected() alone
    // would prove nothing.
    auto unselect = [](CCMenuItemSprite* i) {
        i->selected();
        i->unselected();
    };
    auto enable = [](CCMenuItemSprite* i) {
        i->setIsEnabled(false);
        i->setIsEnabled(true);
    };
    auto disable = [](CCMenuItemSprite* i) { i->setIsEnabled(false); };
    const Case cases[] = {
        {"selected", true, true, select, false, true, false},
        {"selected, no selected image", false, true, select, true, false, false},
        {"unselected", true, true, unselect, true, false, false},
        {"enabled", true, true, enable, true, false, false},
        {"disabled", true, true, disable, false, false, true},
        {"disabled, no disabled image", true, false, disable, true, false, false},
    };
    for (const Case& c : cases) {
        CCNode* normal = image(10, 10);
        CCNode* selected = c.withSelected ? image(10, 10) : nullptr;
        CCNode* disabled = c.withDisabled ? image(10, 10) : nullptr;
        CCMenuItemSprite* item =
            CCMenuItemSprite::itemFromNormalSprite(normal, selected, disabled, nullptr, nullptr);
        // The normal image is found under tag 1; the replacing test finds the selected one under
        // tag 2.
        EXPECT_EQ(item->getChildByTag(1), normal);
        c.apply(item);
        EXPECT_EQ(normal->getIsVisible(), c.normal) << c.event;
        if (selected) {
            EXPECT_EQ(selected->getIsVisible(), c.selected) << c.event;
        }
        if (disabled) {
            EXPECT_EQ(disabled->getIsVisible(), c.disabled) << c.event;
        }
    }
}

TEST_F(MenuItemTest, ReplacingAnImageTakesTheOldOneOffTheItem) {
    CCNode* first = image(10, 10);
    CCMenuItemSprite* item = CCMenuItemSprite::itemFromNormalSprite(image(10, 10), first, nullptr, nullptr);
    CCNode* second = image(10, 10);
    item->setSelectedImage(second);
    // The pool still holds the old image, so it can be asked for its parent after the item let it
    // go.
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(item->getChildByTag(2), second);
    // The item is not selected, so a new selected image has to start hidden.
    EXPECT_FALSE(second->getIsVisible());
    EXPECT_EQ(item->getChildrenCount(), 2u);
}

TEST_F(MenuItemTest, AToggleCyclesItsSubItemsAndTheListenerSeesTheNewIndex) {
    CCMenuItemSprite* on = CCMenuItemSprite::itemFromNormalSprite(image(30, 10), nullptr, nullptr, nullptr);
    CCMenuItemSprite* off = CCMenuItemSprite::itemFromNormalSprite(image(20, 10), nullptr, nullptr, nullptr);
    CCMenuItemSprite* auto_ =
        CCMenuItemSprite::itemFromNormalSprite(image(10, 10), nullptr, nullptr, nullptr);
    // The closing null ends the variable argument list of sub-items and must not be left out.
    CCMenuItemToggle* toggle = CCMenuItemToggle::itemWithTarget(
        &listener, menu_selector(ItemListener::onItem), on, off, auto_, nullptr);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getChildByTag(CCMenuItemToggle::kCurrentItemTag), on);
    EXPECT_FLOAT_EQ(toggle->getContentSize().width, 30.f);

    toggle->activate();
    toggle->activate();
    EXPECT_EQ(toggle->getChildByTag(CCMenuItemToggle::kCurrentItemTag), auto_);
    // The sub-item is 10 wide and sits centred in a toggle that took over its size, hence 5.
    EXPECT_FLOAT_EQ(auto_->getPosition().x, 5.f);
    // Only the current sub-item is a child; the one before it has been taken off.
    EXPECT_EQ(toggle->getChildrenCount(), 1u);
    toggle->activate();
    // Three activations go from 0 to 1 and 2 and wrap to 0, and each index is already the new one
    // when the listener runs.
    EXPECT_EQ(listener.indices, (std::vector<unsigned int>{1, 2, 0}));
    EXPECT_EQ(toggle->getChildByTag(CCMenuItemToggle::kCurrentItemTag), on);

    // Selection and enabling reach the sub-items; a disabled toggle stays put.
    toggle->selected();
    EXPECT_TRUE(on->getIsSelected());
    toggle->setIsEnabled(false);
    // This sub-item is not the current one, so enabling must reach those that are not children at
    // the moment.
    EXPECT_FALSE(off->getIsEnabled());
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(listener.indices.size(), 3u);
}

} // namespace
