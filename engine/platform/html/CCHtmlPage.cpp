/*
 * Turns a page's markup into RGBA pixels and a list of link rectangles, or into a refusal with its
 * reason. ccRenderHtmlPage first applies the checks that need only the text, then hands the markup
 * and the combined styles to ccHtmlMarkupRefusal, and only then lets litehtml read the page in
 * render. There the parsed tree is checked for nested tables, laid out, drawn onto a cairo surface
 * and searched for links. The result is built in a local picture and reaches the caller only when
 * every step has succeeded.
 */
#include "engine/platform/html/CCHtmlPage.h"

#include <cairo.h>
#include <litehtml/litehtml.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "engine/platform/CCImageDecoder.h"
#include "engine/platform/html/CCHtmlContainer.h"
#include "engine/platform/html/CCHtmlMarkupCheck.h"
#include "engine/platform/html/CCHtmlMasterStyles.h"
#include "engine/support/CCLog.h"

namespace {

// Returns false in each case, so a caller can store the reason and leave in one statement; why may
// be null.
bool fail(std::string* why, const std::string& reason) {
    if (why)
        *why = reason;
    return false;
}

// A tag is counted where a letter follows '<', so closing tags, comment openers and the doctype
// add nothing: "<p>a</p><br>" gives 2.
size_t tagCount(const std::string& html) {
    size_t count = 0;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1))
        if (at + 1 < html.size() && std::isalpha(static_cast<unsigned char>(html[at + 1])))
            ++count;
    return count;
}

// How many tables deep the page nests, by the display its styles give: only
// known once they are applied, before anything is laid out.
std::string tableNestingRefusal(const litehtml::element::ptr& root) {
    struct Level {
        litehtml::element::ptr element;
        size_t tables;
    };
    // Each entry carries the number of tables above its element, so the count follows one path
    // down and tables side by side do not add up. With a bound of 4, a table inside four others is
    // refused.
    std::vector<Level> pending{{root, 0}};
    while (!pending.empty()) {
        Level level = pending.back();
        pending.pop_back();
        const litehtml::style_display display = level.element->get_display();
        if (display == litehtml::display_table || display == litehtml::display_inline_table)
            ++level.tables;
        if (level.tables > kCCHtmlMaxTableNesting)
            return "the page nests more than " + std::to_string(kCCHtmlMaxTableNesting) + " tables deep";
        const size_t children = level.element->get_children_count();
        for (size_t i = 0; i < children; ++i)
            pending.push_back({level.element->get_child(static_cast<int>(i)), level.tables});
    }
    return "";
}

// Joins the boxes of one line (a link's words are boxes of their own).
void addBox(std::vector<CCHtmlLink>& links, size_t first, const litehtml::position& box,
            const std::string& href) {
    // The search starts at the link's own first rectangle, so a neighbouring link on the same line
    // is not merged in.
    for (size_t i = first; i < links.size(); ++i) {
        CCRect& rect = links[i].rect;
        if (rect.origin.y == box.y && rect.size.height == box.height) {
            const float left = std::min<float>(rect.origin.x, box.x);
            // Taken before origin.x moves, because the old right edge depends on it. Boxes at x
            // 10, width 30, and x 45, width 20, become one at x 10, width 55, the gap included.
            const float right =
                std::max(rect.origin.x + rect.size.width, static_cast<float>(box.x) + box.width);
            rect.origin.x = left;
            rect.size.width = right - left;
            return;
        }
    }
    links.push_back({CCRect(box.x, box.y, box.width, box.height), href});
}

// Every "a" element with an href, by the boxes its text and pictures were laid
// out in. Walked without recursion: the page's depth is the page's choice.
std::vector<CCHtmlLink> collectLinks(const litehtml::element::ptr& root) {
    std::vector<CCHtmlLink> links;
    std::vector<litehtml::element::ptr> pending{root};
    while (!pending.empty()) {
        litehtml::element::ptr element = pending.back();
        pending.pop_back();
        const char* tag = element->get_tagName();
        const char* href = element->get_attr("href");
        if (tag && strcasecmp(tag, "a") == 0 && href && *href) {
            const size_t first = links.size();
            std::vector<litehtml::element::ptr> inside{element};
            while (!inside.empty()) {
                litehtml::element::ptr part = inside.back();
                inside.pop_back();
                // An invisible part is dropped together with everything inside it.
                if (!part->is_visible())
                    continue;
                const size_t children = part->get_children_count();
                for (size_t i = 0; i < children; ++i)
                    inside.push_back(part->get_child(static_cast<int>(i)));
                if (children == 0) {
                    const litehtml::position box = part->get_placement();
                    if (box.width > 0 && box.height > 0)
                        addBox(links, first, box, href);
                }
            }
            // The link's subtree has been walked above, so an "a" nested inside it counts towards
            // the outer link.
            continue;
        }
        const size_t children = element->get_children_count();
        // Pushed last to first, so the first child is popped first and the links come out in
        // document order.
        for (size_t i = children; i-- > 0;)
            pending.push_back(element->get_child(static_cast<int>(i)));
    }
    return links;
}

// cairo's premultiplied native-endian ARGB words, in place, as R, G, B, A bytes.
void toRGBA(unsigned char* pixels, size_t count) {
    auto* words = reinterpret_cast<uint32_t*>(pixels);
    for (size_t i = 0; i < count; ++i) {
        // The whole word is read before its four bytes are overwritten: 0x80402010 becomes 40, 20,
        // 10, 80 in hex.
        const uint32_t argb = words[i];
        unsigned char* out = pixels + i * 4;
        out[0] = static_cast<unsigned char>(argb >> 16);
        out[1] = static_cast<unsigned char>(argb >> 8);
        out[2] = static_cast<unsigned char>(argb);
        out[3] = static_cast<unsigned char>(argb >> 24);
    }
}

bool render(const std::string& html, const std::string& ownStyles, const CCHtmlPageOptions& options,
            CCHtmlPicture& out, std::string* why) {
    // Declared before the document, so the container and context it was created with are destroyed
    // after it.
    CCHtmlContainer container(options);
    litehtml::context context;
    context.load_master_stylesheet(ownStyles.c_str());
    litehtml::document::ptr document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
    if (!document)
        return fail(why, "the page cannot be parsed");
    if (const std::string refusal = tableNestingRefusal(document->root()); !refusal.empty())
        return fail(why, refusal);
    document->render(options.width);
    const int pageHeight = std::max(document->height(), 0);
    const int height = std::min(pageHeight, kCCHtmlMaxPageHeight);
    if (pageHeight > height)
        CCLOGWARN("web page: %d points tall, cut at %d", pageHeight, height);

    // Rounded up so that a partly covered last column or row is kept: 301 points at scale 1.5 are
    // 451.5, so 452 pixels.
    const auto pixelsWide = static_cast<unsigned int>(std::ceil(options.width * options.scale));
    const auto pixelsHigh = static_cast<unsigned int>(std::ceil(height * options.scale));
    if (pixelsWide == 0 || pixelsHigh == 0 || pixelsWide > kCCImageMaxSide || pixelsHigh > kCCImageMaxSide)
        return fail(why, "the page draws nothing");
    // Widened before multiplying, so the product is not computed in 32 bits.
    const size_t count = static_cast<size_t>(pixelsWide) * pixelsHigh;
    // The trailing () zeroes the buffer, which leaves undrawn pixels transparent. Cairo draws
    // straight into this memory without owning it, so it must outlive the surface.
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[count * 4]());
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels.get(), CAIRO_FORMAT_ARGB32, static_cast<int>(pixelsWide),
                                            static_cast<int>(pixelsHigh), static_cast<int>(pixelsWide * 4));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, options.scale, options.scale);
    const litehtml::position clip(0, 0, options.width, height);
    container.setCut(clip);
    document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
    cairo_destroy(cr);
    // Cairo may hold back drawing until the flush, so the pixels are read only after it.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Backgrounds and borders alone do not count as a drawn page.
    if (container.drawnTexts() == 0 && container.drawnImages() == 0)
        return fail(why, "the page draws nothing");

    toRGBA(pixels.get(), count);
    out.pixels = std::move(pixels);
    out.width = pixelsWide;
    out.height = pixelsHigh;
    // The rectangles stay in page points; options.scale is not applied to them.
    out.links = collectLinks(document->root());
    return true;
}

} // namespace

bool ccRenderHtmlPage(const std::string& html, const CCHtmlPageOptions& options, CCHtmlPicture& out,
                      std::string* why) {
    // Emptied before the first check, so a refusal cannot leave an earlier picture in out.
    out = CCHtmlPicture();
    if (options.width <= 0 || options.scale <= 0)
        return fail(why, "no room to draw the page in");
    if (html.size() > kCCHtmlMaxPageBytes)
        return fail(why, "the page is longer than " + std::to_string(kCCHtmlMaxPageBytes) + " bytes");
    // litehtml gets the page as a C string and would stop at the zero, while the checks here read
    // the full length.
    if (html.find('\0') != std::string::npos)
        return fail(why, "the page holds a zero byte");
    if (tagCount(html) > kCCHtmlMaxTags)
        return fail(why, "the page has more than " + std::to_string(kCCHtmlMaxTags) + " tags");
    // The caller's styles come second, so they win over master rules of equal weight. The same
    // string is checked and later loaded, so the check covers the rules the layout applies.
    const std::string ownStyles = std::string(kCCHtmlMasterStyles) + options.defaultStyles;
    if (const std::string refusal = ccHtmlMarkupRefusal(html, ownStyles); !refusal.empty())
        return fail(why, refusal);
    try {
        CCHtmlPicture picture;
        if (!render(html, ownStyles, options, picture, why))
            return false;
        out = std::move(picture);
        return true;
    } catch (const std::exception& error) {
        return fail(why, std::string("the page cannot be laid out: ") + error.what());
    }
}
