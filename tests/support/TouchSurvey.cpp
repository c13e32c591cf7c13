/*
 * Checks that whatever a screen shows as tappable takes a tap where it is drawn and not just
 * beside it. Walker goes through the stage in drawing order and gathers items, each with its
 * picture, the area it may answer in and its draw order. tapPoint picks an uncovered point of an
 * item; answerAt puts a touch down there through the view's touch slots, reads who claimed it and
 * cancels it. everyButtonAnswersWhereDrawn compares the two and writes a record per screen; a
 * static initializer installs it as golden::screenCheck. Rectangles are in scene points, y upward;
 * touches go in as UI points.
 */
#include "tests/support/TouchSurvey.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/cards/Cardsprite.h"
#include "common/header/Userinfo.h"
#include "common/pages/CCSprite_BaseTouch.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorMenu.h"
#include "common/pages/NavigatorView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/pages/NavigatorViewInnerPanel.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/DAlert.h"
#include "common/popups/HLModelView.h"
#include "common/widgets/CCButton.h"
#include "common/widgets/TrimSprite.h"
#include "common/widgets/panels/HLTextField.h"
#include "common/widgets/panels/VScrollLayer.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelAtlas.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/nodes/CCAtlasNode.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCSet.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/touch/CCTouchHandler.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/WorldCheck.h"

namespace touchsurvey {
namespace {

// The screen, scene points.
const CCRect kScreen(0, 0, 320, 480);
// How far beyond an item's edge the taps outside it land, points.
constexpr float kOutside = 3.f;
// The finger the survey touches with: far from the fingers tests use.
constexpr intptr_t kFinger = 0x5EED;

std::string describe(CCObject* object) {
    return object ? worldcheck::className(object) : "nothing";
}

// The first label text under node, to tell items apart in messages.
std::string firstText(CCNode* node) {
    // A hidden node hides its whole subtree, so no text below it is looked at either.
    if (!node || !node->getIsVisible())
        return "";
    // A label with a null or empty string does not end the search; its children are tried next,
    // depth first.
    if (auto* ttf = dynamic_cast<CCLabelTTF*>(node); ttf && ttf->getString() && *ttf->getString())
        return ttf->getString();
    if (CCArray* children = node->getChildren())
        for (CCObject* child : *children)
            if (std::string text = firstText(static_cast<CCNode*>(child)); !text.empty())
                return text;
    return "";
}

std::string itemName(CCNode* node) {
    std::string text = firstText(node);
    return describe(node) + (text.empty() ? "" : " \"" + text + "\"");
}

bool isEmpty(const CCRect& r) {
    return r.size.width <= 0 || r.size.height <= 0;
}

// Rectangles that merely touch give an empty result, as both comparisons are strict. Spans 0 to
// 100 and 80 to 150 share 80 to 100, a width of 20.
CCRect intersection(const CCRect& a, const CCRect& b) {
    const float x0 = std::max(CCRect::CCRectGetMinX(a), CCRect::CCRectGetMinX(b)),
                x1 = std::min(CCRect::CCRectGetMaxX(a), CCRect::CCRectGetMaxX(b));
    const float y0 = std::max(CCRect::CCRectGetMinY(a), CCRect::CCRectGetMinY(b)),
                y1 = std::min(CCRect::CCRectGetMaxY(a), CCRect::CCRectGetMaxY(b));
    return x1 > x0 && y1 > y0 ? CCRect(x0, y0, x1 - x0, y1 - y0) : CCRect();
}

CCRect unionOf(const CCRect& a, const CCRect& b) {
    // An empty rectangle is left out and not merged: a default one sits at the origin and would
    // stretch the union to (0, 0).
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    const float x0 = std::min(CCRect::CCRectGetMinX(a), CCRect::CCRectGetMinX(b)),
                x1 = std::max(CCRect::CCRectGetMaxX(a), CCRect::CCRectGetMaxX(b));
    const float y0 = std::min(CCRect::CCRectGetMinY(a), CCRect::CCRectGetMinY(b)),
                y1 = std::max(CCRect::CCRectGetMaxY(a), CCRect::CCRectGetMaxY(b));
    return CCRect(x0, y0, x1 - x0, y1 - y0);
}

// A node's box (content size from its origin) in scene points.
CCRect worldBox(CCNode* node, const CCRect& local) {
    // All four corners are converted because a rotated or mirrored node can turn any of them into
    // the leftmost or lowest. The result is the upright rectangle around them, which for a rotated
    // node is larger than the node itself.
    const CCPoint corners[] = {
        node->convertToWorldSpace(CCPoint(CCRect::CCRectGetMinX(local), CCRect::CCRectGetMinY(local))),
        node->convertToWorldSpace(CCPoint(CCRect::CCRectGetMaxX(local), CCRect::CCRectGetMinY(local))),
        node->convertToWorldSpace(CCPoint(CCRect::CCRectGetMinX(local), CCRect::CCRectGetMaxY(local))),
        node->convertToWorldSpace(CCPoint(CCRect::CCRectGetMaxX(local), CCRect::CCRectGetMaxY(local))),
    };
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const CCPoint& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return CCRect(x0, y0, x1 - x0, y1 - y0);
}

CCRect worldBox(CCNode* node) {
    const CCSize& size = node->getContentSize();
    return worldBox(node, CCRect(0, 0, size.width, size.height));
}

bool isRegistered(CCTouchDelegate* delegate) {
    return CCTouchDispatcher::sharedDispatcher()->findHandler(delegate) != nullptr;
}

// A node that puts a picture on the screen by itself.
bool draws(CCNode* node) {
    // A sprite is judged by its texture and opacity alone; one without a texture or fully
    // transparent adds nothing to a picture, though its children still may.
    if (auto* sprite = dynamic_cast<CCSprite*>(node))
        return sprite->getTexture() && sprite->getOpacity() > 0;
    if (auto* layer = dynamic_cast<CCLayerColor*>(node))
        return layer->getOpacity() > 0;
    return dynamic_cast<CCAtlasNode*>(node) || dynamic_cast<CCProgressTimer*>(node);
}

// Widgets that cut what they draw to their box.
bool clips(CCNode* node) {
    return dynamic_cast<Ui::VScrollLayer*>(node) || dynamic_cast<HLTextField*>(node) ||
           dynamic_cast<TrimSprite*>(node);
}

// A page's rows with a floor draw only above it, with a ceiling only below it:
// the clip loses what lies beyond them.
CCRect outsideBandCut(CCNode* node, const CCRect& clip) {
    auto* panel = dynamic_cast<NavigatorViewInnerPanel*>(node);
    if (!panel || !panel->getParent())
        return clip;
    // A page that hides its title bar draws its rows above the ceiling too.
    auto* page = dynamic_cast<NavigatorView*>(panel->getParent());
    // A panel whose parent is not a NavigatorView counts as having its title shown, so its ceiling
    // holds.
    const bool titleShown = !page || (page->getTitleItem() && page->getTitleItem()->getIsVisible());
    const float ceiling = titleShown ? panel->getCeiling() : 0;
    if (panel->getFloor() <= 0 && ceiling <= 0)
        return clip;
    // Floor and ceiling are pixels in the space of the panel's parent. They are divided by the
    // content scale before conversion: at a scale of 2, a floor of 100 pixels is y 50 in the
    // parent.
    auto worldY = [&](float pixels) {
        return panel->getParent()->convertToWorldSpace(CCPoint(0, pixels / CC_CONTENT_SCALE_FACTOR())).y;
    };
    // The band can only narrow the clip it was given; max here and min for the top keep it from
    // reaching beyond an outer clip.
    const float bottom = panel->getFloor() > 0
                             ? std::max(worldY(panel->getFloor()), CCRect::CCRectGetMinY(clip))
                             : CCRect::CCRectGetMinY(clip);
    const float top =
        ceiling > 0 ? std::min(worldY(ceiling), CCRect::CCRectGetMaxY(clip)) : CCRect::CCRectGetMaxY(clip);
    // A floor above the ceiling, or a band wholly outside the clip, gives height 0 and not a
    // negative one, so the rows in it are dropped as empty.
    return CCRect(CCRect::CCRectGetMinX(clip), bottom, clip.size.width, std::max(0.f, top - bottom));
}

// Boxes that take every touch while they are up: what was drawn before them
// is out of reach.
bool isModal(CCNode* node) {
    return dynamic_cast<HLModelView*>(node) || dynamic_cast<DAlert*>(node) || dynamic_cast<CCPopBox*>(node) ||
           dynamic_cast<CCMessageBoxLayer*>(node);
}

// A dimming layer over the whole screen: what was drawn before it is covered.
bool dimsTheScreen(CCNode* node) {
    auto* layer = dynamic_cast<CCLayerColor*>(node);
    if (!layer || layer->getOpacity() == 0)
        return false;
    const CCRect box = worldBox(node);
    // One point of slack on each side lets a layer from 0.5 to 319.5 still count as covering the
    // width of 320.
    return CCRect::CCRectGetMinX(box) <= 1 && CCRect::CCRectGetMinY(box) <= 1 &&
           CCRect::CCRectGetMaxX(box) >= CCRect::CCRectGetMaxX(kScreen) - 1 &&
           CCRect::CCRectGetMaxY(box) >= CCRect::CCRectGetMaxY(kScreen) - 1;
}

bool isSliding(NavigatorItem* item) {
    return item->getActionByTag(kNavigatorItemSlideTag) != nullptr;
}

// A page row, title bar or fixed item that takes taps now.
bool isLiveNavigatorItem(NavigatorItem* item) {
    // An item without a callback, partly faded or still sliding is no item for now, so a frame
    // taken during a page change does not report its rows.
    if (!item->getCallback() || item->getOpacity() != 255 || isSliding(item))
        return false;
    // A normal row need not be registered itself, since its page takes the touch for it; it only
    // has to lie in a page's panel. The other types must be registered with the dispatcher.
    if (item->getType() == kNavigatorItemNormal)
        return dynamic_cast<NavigatorViewInnerPanel*>(item->getParent()) != nullptr;
    return isRegistered(item);
}

// Card pictures, troops and other sprites with touches of their own.
bool isTouchableSprite(CCNode* node) {
    // A card is decided here and goes no further: it needs both its registration and a tap target.
    if (auto* card = dynamic_cast<Cardsprite*>(node))
        return isRegistered(card) && card->getTapTarget();
    auto* sprite = dynamic_cast<CCSprite_BaseTouch*>(node);
    // NavigatorItem has its own branch in Walker::visitSelf, and a DAlert's buttons come in
    // through addTargets, so neither is taken as a plain sprite.
    if (!sprite || dynamic_cast<NavigatorItem*>(node) || dynamic_cast<DAlert*>(node) || !isRegistered(sprite))
        return false;
    // Its own rule says whether it takes touches at all now (a troop between
    // turns does not): asked at the middle of its box.
    const CCSize& size = sprite->getContentSize();
    // convertToUI turns the scene point, y upward, into the UI point, y downward, that a CCTouch
    // holds.
    const CCPoint middle = CCDirector::sharedDirector()->convertToUI(
        sprite->convertToWorldSpace(CCPoint(size.width / 2, size.height / 2)));
    // The probe goes straight to isTouchForMe and not through the dispatcher, so asking leaves no
    // claimed touch behind.
    CCTouch probe;
    probe.setTouchInfo(0, middle.x, middle.y);
    return sprite->isTouchForMe(&probe);
}

bool isMenuItemInRunningMenu(CCNode* node) {
    auto* item = dynamic_cast<CCMenuItem*>(node);
    if (!item || !item->getIsEnabled())
        return false;
    // The parent decides whether the item can be tapped: a menu has to be registered, while a
    // model view has to list the item among its own. An item under any other parent does not
    // count.
    if (auto* menu = dynamic_cast<CCMenu*>(item->getParent()))
        return isRegistered(menu);
    if (auto* modal = dynamic_cast<HLModelView*>(item->getParent()))
        return modal->getItems() && modal->getItems()->containsObject(item);
    return false;
}

class Walker {
public:
    // In drawing order, so drawOrder does not fall from one entry to the next.
    std::vector<Item> items;
    // Pictures that cover what was drawn before them without being items:
    // the header, the tab bar, title bars.
    struct Cover {
        CCRect box;
        // On the same count as Item::drawOrder; tapPoint compares the two directly.
        int drawOrder;
    };
    std::vector<Cover> covers;

    // Follows the drawing order: children with negative z, then the node, then the other children.
    // The order numbers and the clearing in visitSelf both depend on it, and it needs the children
    // sorted by z.
    void walk(CCNode* node, const CCRect& clip) {
        if (!node || !node->getIsVisible())
            return;
        // The narrowed clip is for the children. The node itself is visited with the clip of its
        // ancestors.
        CCRect inner = clips(node) ? intersection(clip, worldBox(node)) : clip;
        inner = outsideBandCut(node, inner);
        CCArray* children = node->getChildren();
        // Kept across both loops: the first stops at the first child with z 0 or more, and the
        // second goes on from there.
        unsigned i = 0;
        for (; children && i < children->count(); ++i) {
            auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
            if (child->getZOrder() >= 0)
                break;
            walk(child, inner);
        }
        visitSelf(node, clip);
        for (; children && i < children->count(); ++i)
            walk(static_cast<CCNode*>(children->objectAtIndex(i)), inner);
        // What a box tells apart itself lies over all it draws (its dimming
        // layer included).
        if (auto* owner = dynamic_cast<CCTouchTargets*>(node);
            owner && isRegistered(dynamic_cast<CCTouchDelegate*>(node)))
            addTargets(node, owner, clip);
        // The message box has a single item, its OK button, filed as part 0 of the box; resolve
        // gives the same key and part for a tap inside getOKRect.
        if (auto* messageBox = dynamic_cast<CCMessageBoxLayer*>(node)) {
            ++m_order;
            add(messageBox, 0, messageBox, "message box OK", messageBox->getOKRect(), messageBox->getOKRect(),
                clip);
        }
    }

private:
    // Rises with each visited node, and once more for the targets of a box or the OK button. Items
    // added under one number do not cover each other, since tapPoint looks only for higher ones.
    int m_order = 0;

    void add(CCObject* key, int part, CCTouchDelegate* server, const std::string& name, const CCRect& picture,
             const CCRect& answers, const CCRect& clip) {
        Item item;
        item.key = key;
        item.part = part;
        item.server = server;
        item.name = name;
        // The picture is cut to what can be seen, while the answering area stays whole, so that a
        // row half under a clip is tapped on its visible part and tested outside its full reach.
        item.picture = intersection(intersection(picture, clip), kScreen);
        item.answers = answers;
        item.drawOrder = m_order;
        // An item scrolled away or clipped to nothing is left out, so the survey does not tap for
        // it.
        if (!isEmpty(item.picture))
            items.push_back(item);
    }

    void visitSelf(CCNode* node, const CCRect& clip) {
        ++m_order;
        // Everything gathered so far was drawn earlier and is now out of reach, so it is
        // forgotten. What is walked afterwards, such as the box's own buttons, is gathered afresh.
        if (isModal(node) || dimsTheScreen(node)) {
            items.clear();
            covers.clear();
        }
        // The title bar covers the rows drawn before it whether or not it takes taps itself, so
        // this comes ahead of the check for a live item.
        if (auto* title = dynamic_cast<NavigatorItem*>(node);
            title && title->getType() == kNavigatorItemTitleBar)
            covers.push_back({worldBox(title), m_order});
        // Asks for the shared Userinfo only when there already is one, so the survey does not
        // depend on it being set up.
        if (Userinfo::hasSharedUserinfo() && node == Userinfo::sharedUserinfo()->getHeaderLayer())
            covers.push_back({worldBox(node), m_order});
        if (auto* bar = dynamic_cast<NavigatorMenu*>(node); bar && isRegistered(bar)) {
            addTabs(bar, clip);
            return;
        }
        // walk adds the items of these once their children have been visited, so that they lie
        // above all the box draws.
        if (dynamic_cast<CCTouchTargets*>(node) || dynamic_cast<CCMessageBoxLayer*>(node))
            return;
        if (auto* item = dynamic_cast<NavigatorItem*>(node)) {
            if (!isLiveNavigatorItem(item))
                return;
            if (item->getType() == kNavigatorItemTitleBar) {
                // The bar answers in its left 30 %, where its back button is.
                const CCSize& size = item->getContentSize();
                // The picture is the back button when there is one, else the whole bar. Either way
                // a bar 320 points wide may answer in its first 96.
                CCNode* back = item->getChildByTag(kTitleBackButtonTag);
                add(item, -1, item, "title bar " + itemName(item), back ? worldBox(back) : worldBox(item),
                    worldBox(item, CCRect(0, 0, size.width * 0.3f, size.height)), clip);
            } else {
                // A row's taps come from its page (the panel's parent).
                const CCRect picture = pictureOf(item);
                CCTouchDelegate* server = item;
                // isLiveNavigatorItem has already made sure that a normal item's parent is a
                // panel, so getParent() is not null here.
                if (item->getType() == kNavigatorItemNormal)
                    server = dynamic_cast<NavigatorView*>(item->getParent()->getParent());
                add(item, -1, server, itemName(item), picture, picture, clip);
            }
            return;
        }
        auto* button = dynamic_cast<CCButton*>(node);
        // The server is the delegate that receives the item's touches: the button or sprite
        // itself, or the parent for a menu item. The survey later compares it with whoever claimed
        // the tap.
        CCTouchDelegate* server = nullptr;
        if (button && button->getIsTouchEnabled() && isRegistered(button))
            server = button;
        else if (isMenuItemInRunningMenu(node))
            server = dynamic_cast<CCTouchDelegate*>(node->getParent());
        else if (isTouchableSprite(node))
            server = dynamic_cast<CCTouchDelegate*>(node);
        if (server) {
            const CCRect picture = pictureOf(node);
            add(node, -1, server, itemName(node), picture, picture, clip);
        }
    }

    void addTargets(CCNode* node, CCTouchTargets* owner, const CCRect& clip) {
        // One number for all the targets, higher than anything the box drew: its own pictures do
        // not cover them, and neither do they cover one another.
        ++m_order;
        for (CCNode* target : owner->touchTargets()) {
            const CCRect picture = pictureOf(target);
            // A box's buttons count a tap within a margin around them.
            auto* box = dynamic_cast<DAlert*>(node);
            auto* button = dynamic_cast<CCButton*>(target);
            // hitRect is taken in the box's own space, hence the conversion through box and not
            // through the button. Targets of other kinds may answer only within their picture.
            const CCRect answers = box && button ? worldBox(box, DAlert::hitRect(button)) : picture;
            add(target, -1, dynamic_cast<CCTouchDelegate*>(node), itemName(target), picture, answers, clip);
        }
    }

    // The tab bar's six buttons, drawn in its one picture side by side; it
    // answers in its whole box (640 x 170 design units) by the tab's sixth.
    void addTabs(NavigatorMenu* bar, const CCRect& clip) {
        const CCRect drawn = pictureOf(bar);
        const CCRect box = worldBox(bar);
        // Filed under the same number as the tabs added below, so the bar covers what was drawn
        // earlier but not its own tabs.
        covers.push_back({drawn, m_order});
        for (int tab = 0; tab < 6; ++tab) {
            // The picture and the answering box are divided separately, as they may differ in
            // size. In a box 320 points wide starting at x 0, tab 2 answers from about 106.7 to
            // 160.
            const float w = drawn.size.width / 6;
            const float bw = box.size.width / 6;
            add(bar, tab, bar, "tab " + std::to_string(tab),
                CCRect(drawn.origin.x + tab * w, drawn.origin.y, w, drawn.size.height),
                CCRect(box.origin.x + tab * bw, box.origin.y, bw, box.size.height), clip);
        }
    }

    // The union of what the node and its visible descendants draw, leaving
    // out items of their own inside it (a button on a row).
    CCRect pictureOf(CCNode* node) {
        // A node that draws nothing itself starts with an empty rectangle, which unionOf ignores,
        // so a bare container gets just the extent of its children.
        CCRect picture = draws(node) ? worldBox(node) : CCRect();
        if (CCArray* children = node->getChildren())
            for (CCObject* object : *children) {
                auto* child = static_cast<CCNode*>(object);
                if (child->getIsVisible() && !isNestedItem(child))
                    picture = unionOf(picture, pictureOf(child));
            }
        return picture;
    }

    static bool isNestedItem(CCNode* node) {
        // A button with touch switched off is no item, so its picture counts as part of whatever
        // it lies on.
        if (auto* button = dynamic_cast<CCButton*>(node))
            return button->getIsTouchEnabled();
        return dynamic_cast<CCMenu*>(node) || dynamic_cast<Cardsprite*>(node) ||
               dynamic_cast<NavigatorItem*>(node);
    }
};

// Key and part together name an item: the six tabs share the bar as key and differ only by part.
// The claimer plays no role here.
bool sameAnswer(const Answer& answer, const Item& item) {
    return answer.key == item.key && answer.part == item.part;
}

bool isItemKey(const Answer& answer, const std::vector<Item>& items) {
    return std::any_of(items.begin(), items.end(),
                       [&](const Item& item) { return sameAnswer(answer, item); });
}

// Where the item can be tapped: the middle of its picture, or the point of
// its picture nearest the middle that nothing drawn later covers.
bool tapPoint(const Item& item, const std::vector<Item>& items, const std::vector<Walker::Cover>& covers,
              CCPoint* out) {
    // Only what has a strictly higher draw order can cover the item. Another item covers by its
    // visible picture, not by the wider area it may answer in.
    auto covered = [&](const CCPoint& p) {
        for (const Item& other : items)
            if (other.drawOrder > item.drawOrder && !(other.key == item.key && other.part == item.part) &&
                other.picture.containsPoint(p))
                return true;
        for (const Walker::Cover& cover : covers)
            if (cover.drawOrder > item.drawOrder && cover.box.containsPoint(p))
                return true;
        return false;
    };
    const CCRect& r = item.picture;
    const CCPoint middle(CCRect::CCRectGetMidX(r), CCRect::CCRectGetMidY(r));
    // Negative until a free point is found; it stays so when the item is covered at every point
    // tried.
    float best = -1;
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j) {
            // Nine points each way, from 0.1 to 0.9 of the picture in steps of 0.1: over a width
            // of 100 they lie at 10, 20 and so on to 90. Index 4 is the exact middle, and none
            // lies on the edge.
            const CCPoint p(
                CCRect::CCRectGetMinX(r) + r.size.width * (0.5f + (i - kSteps / 2) / float(kSteps + 2)),
                CCRect::CCRectGetMinY(r) + r.size.height * (0.5f + (j - kSteps / 2) / float(kSteps + 2)));
            if (covered(p))
                continue;
            const float d = std::hypot(p.x - middle.x, p.y - middle.y);
            // At equal distances the first point found stays, so the same screen gives the same
            // taps on every run.
            if (best < 0 || d < best) {
                best = d;
                *out = p;
            }
        }
    return best >= 0;
}

// Scene y runs upward, so it is taken from the screen height: scene point (10, 400) reads "(10, 80
// from the top)".
std::string pointText(const CCPoint& p) {
    std::ostringstream text;
    // As the game's --script and the harness's points from the top read them.
    text << "(" << std::lround(p.x) << ", " << std::lround(CCRect::CCRectGetMaxY(kScreen) - p.y)
         << " from the top)";
    return text.str();
}

void writeRecord(const std::string& screen, const std::string& record) {
    const std::filesystem::path path =
        std::filesystem::path(QM_TEST_OUTPUT_DIR) / "touch-survey" / (screen + ".txt");
    // A folder that cannot be made is passed over, as the record is only there to be read and does
    // not decide the test.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path) << record;
}

// What a claimer of the touch would activate: the item of a menu or a box,
// the row of a page, the tab of the bar, else the claimer itself.
Answer resolve(CCTouchDelegate* claimer, CCTouch* touch, const CCPoint& point) {
    // The part is set only for the tab bar and the message box. The key can stay null when a
    // claimer took the touch with no item under it.
    Answer said;
    if (auto* menu = dynamic_cast<CCMenu*>(claimer))
        said.key = menu->getSelectedItem();
    else if (auto* modal = dynamic_cast<HLModelView*>(claimer))
        said.key = modal->getSelectedItem();
    else if (auto* page = dynamic_cast<NavigatorView*>(claimer))
        said.key = page->itemForTap(touch);
    else if (auto* owner = dynamic_cast<CCTouchTargets*>(claimer))
        said.key = owner->touchTargetFor(touch);
    else if (auto* bar = dynamic_cast<NavigatorMenu*>(claimer)) {
        said.key = bar;
        // Takes the tab from the scene x alone; the claim itself has already settled that the
        // touch belongs to the bar.
        said.part = NavigatorMenu::tabAtX(point.x);
    } else if (auto* messageBox = dynamic_cast<CCMessageBoxLayer*>(claimer)) {
        // The box can claim a touch beside its OK button; the key then stays null, and answerAt
        // names the box itself as the one that answered.
        if (messageBox->getOKRect().containsPoint(point)) {
            said.key = messageBox;
            said.part = 0;
        }
    } else
        said.key = dynamic_cast<CCObject*>(claimer);
    return said;
}

// Whether `first` is served before `second`.
bool servedBefore(CCTouchDelegate* first, CCTouchDelegate* second) {
    for (CCTouchDelegate* delegate : CCTouchDispatcher::sharedDispatcher()->targetedDelegates()) {
        if (delegate == first)
            return true;
        if (delegate == second)
            return false;
    }
    // Neither of the two is among the targeted delegates.
    return false;
}

// The items of the running scene and of what is shown over it (message boxes).
Walker walkStage() {
    Walker walker;
    CCDirector* director = CCDirector::sharedDirector();
    // The notification node comes second, so what it shows has higher order numbers, and a message
    // box there clears the items of the scene. Either root may be null; walk then returns at once.
    walker.walk(director->getRunningScene(), kScreen);
    walker.walk(director->getNotificationNode(), kScreen);
    return walker;
}

// Surveys every frame compared by golden::matches.
[[maybe_unused]] const bool kInstalled = (golden::screenCheck() = &everyButtonAnswersWhereDrawn, true);

} // namespace

std::vector<Item> visibleItems() {
    return walkStage().items;
}

// Tries one touch for real and leaves it cancelled. The claims have to be read while the touch is
// down, so everything is worked out between touchesBegan and touchesCancelled.
Answer answerAt(const CCPoint& point, const std::vector<Item>& items) {
    CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
    const CCPoint at = CCDirector::sharedDirector()->convertToUI(point);
    // The slots in use before the touch tell which one it was given: 01 before and 11 after means
    // slot 1. With no new slot, touch stays null and the answer is "nothing".
    const unsigned before = slots.getIndexBitsUsed();
    slots.touchesBegan({{kFinger, at.x, at.y}});
    CCTouch* touch = nullptr;
    for (int slot = 0; slot < CCTouchSlots::kMaxTouches; ++slot)
        if ((slots.getIndexBitsUsed() & ~before) & (1u << slot))
            touch = slots.touchInSlot(slot);
    Answer answer;
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    for (CCTouchDelegate* claimer :
         touch ? dispatcher->targetedDelegates() : std::vector<CCTouchDelegate*>()) {
        // The handler is looked up again for each delegate and may be missing; a delegate without
        // one, or one that did not claim this touch, is passed over.
        auto* handler = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(claimer));
        if (!handler || !handler->getClaimedTouches()->containsObject(touch))
            continue;
        Answer said = resolve(claimer, touch, point);
        said.claimer = claimer;
        // The first claimer that resolves to a known item wins, even when another claimed ahead of
        // it. Failing that, the first claimer of all is kept, to be named in the messages.
        if (isItemKey(said, items)) {
            answer = said;
            break;
        }
        if (!answer.claimer)
            answer = {said.key ? said.key : dynamic_cast<CCObject*>(claimer), -1, claimer, ""};
    }
    if (answer.key && answer.part >= 0)
        answer.who = describe(answer.key) + " part " + std::to_string(answer.part);
    else if (answer.key)
        answer.who = itemName(dynamic_cast<CCNode*>(answer.key));
    else
        answer.who = "nothing";
    // Cancelled and not ended, since an ended touch would complete a tap and could set off what
    // the item does.
    slots.touchesCancelled({{kFinger, at.x, at.y}});
    return answer;
}

::testing::AssertionResult everyButtonAnswersWhereDrawn(const std::string& screen) {
    // While touches are held no button can answer, so the screen passes; the record says that
    // nothing was checked.
    if (!CCDirector::sharedDirector()->getRunningScene() ||
        !CCTouchDispatcher::sharedDispatcher()->isDispatchEvents()) {
        writeRecord(screen, "touches held: nothing checked\n");
        return ::testing::AssertionSuccess();
    }
    // Kept in a variable because items refers into it for the rest of the function.
    const Walker walker = walkStage();
    const std::vector<Item>& items = walker.items;

    std::ostringstream record, faults;
    int checked = 0;
    for (const Item& item : items) {
        CCPoint at;
        if (!tapPoint(item, items, walker.covers, &at)) {
            record << "covered: " << item.name << "\n";
            continue;
        }
        const Answer inside = answerAt(at, items);
        // Not a fault when something that is no item, and is served ahead of the item's own
        // server, claimed the tap: it holds touches back from the item. If the item's server came
        // first, the wrong answer is reported below.
        if (!sameAnswer(inside, item) && inside.claimer && inside.claimer != item.server &&
            !isItemKey(inside, items) && servedBefore(inside.claimer, item.server)) {
            record << "kept from touches by " << inside.who << ": " << item.name << "\n";
            continue;
        }
        ++checked;
        record << item.name << " at " << pointText(at);
        if (!sameAnswer(inside, item))
            faults << "\n  " << item.name << " drawn at " << pointText(at) << ": " << inside.who
                   << " answered";
        // Just outside what it may answer: its picture, or more where a rule says so.
        const CCRect reach = unionOf(item.picture, item.answers);
        // One tap past each side, level with the tap inside. For a reach from x 100 to 200 the
        // side taps land at 97 and 203, at the same y.
        const CCPoint outside[] = {{CCRect::CCRectGetMinX(reach) - kOutside, at.y},
                                   {CCRect::CCRectGetMaxX(reach) + kOutside, at.y},
                                   {at.x, CCRect::CCRectGetMinY(reach) - kOutside},
                                   {at.x, CCRect::CCRectGetMaxY(reach) + kOutside}};
        for (const CCPoint& p : outside) {
            // A side along the screen's edge has no point beyond it to tap, so that side goes
            // untested.
            if (!kScreen.containsPoint(p))
                continue;
            record << "; outside " << pointText(p);
            // Another item may well answer here, being a neighbour; only the same item answering
            // counts as a fault.
            const Answer beside = answerAt(p, items);
            if (sameAnswer(beside, item))
                faults << "\n  " << item.name << " answers outside its picture at " << pointText(p);
        }
        record << "\n";
    }
    // Written before the verdict, so a failing screen leaves its record too.
    writeRecord(screen, record.str());
    const std::string found = faults.str();
    if (found.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "on screen " << screen << " (" << checked
           << " items), buttons that do not answer where they are drawn:" << found;
}

} // namespace touchsurvey
