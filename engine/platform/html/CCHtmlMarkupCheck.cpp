/*
 * Parses a page's markup and returns the reason it goes past a bound, or an empty string. One pass
 * over the parsed tree fills a Walk: the element tree, the text of the style blocks, and
 * per-element totals of span columns and child nodes. A bound passed during the walk stops it with
 * the tree half filled, so the refusal has to be looked at before anything else is read from the
 * Walk. The span grid is then weighed, and last the styles, whose selectors are costed against the
 * finished tree.
 */
#include "engine/platform/html/CCHtmlMarkupCheck.h"

#include <gumbo.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/html/CCHtmlPage.h"
#include "engine/platform/html/CCHtmlSelectorCost.h"

namespace {

struct OutputDeleter {
    // Freed with the same options the parse used, since these carry gumbo's allocator and
    // deallocator.
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

std::string tagName(const GumboElement& element) {
    std::string name;
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        name = gumbo_normalized_tagname(element.tag);
    } else {
        // gumbo has no name for an unknown tag, so the name is cut out of the source text of the
        // tag. It keeps the page's spelling, hence the lowering below.
        GumboStringPiece original = element.original_tag;
        gumbo_tag_from_original_text(&original);
        name.assign(original.data ? original.data : "", original.data ? original.length : 0);
    }
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// A span as the layout reads it (a decimal number after blanks, with a sign),
// held at the bound's next value once it passes it; 0 when there is no number.
long long spanValue(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    constexpr auto kPast = static_cast<long long>(kCCHtmlMaxSpan) + 1;
    // Clamping at each digit keeps a long run of digits from overflowing, and a clamped value
    // can't drop back under the bound. With a bound of 100, "5000" goes 5, 50, 101, 101. Reading
    // stops at the first other character, so "2.5" gives 2.
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        value = std::min(kPast, value * 10 + (*text - '0'));
    return negative ? -value : value;
}

// The vectors run parallel to tree.elements: an element's index is the same in each of them, so
// they must grow together.
struct Walk {
    CCHtmlElementTree tree;
    std::vector<std::string> sheets;  // the texts of the page's style blocks
    std::vector<long long> spanExtra; // by element: the columns its children's spans add
    std::vector<int> lastChild;       // by element
    std::vector<size_t> childNodes;   // by element: elements, and text by its characters
    std::string refusal;
};

size_t characters(const char* text) {
    size_t count = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so a three-byte Chinese character adds
    // 1.
    for (; *text; ++text)
        count += (static_cast<unsigned char>(*text) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string styleText(const GumboElement& style) {
    std::string text;
    for (unsigned int i = 0; i < style.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(style.children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
            child->type == GUMBO_NODE_CDATA)
            text += child->v.text.text;
    }
    return text;
}

// Reads one element's attributes; the span of a cell counts where its parent is a row.
bool readAttributes(Walk& walk, const GumboElement& element, int index) {
    for (unsigned int i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        const bool colspan = strcasecmp(attribute->name, "colspan") == 0;
        if (colspan || strcasecmp(attribute->name, "rowspan") == 0) {
            const long long span = spanValue(attribute->value);
            // A missing or unreadable number comes out of spanValue as 0 and a negative one stays
            // negative, so both are refused here along with spans that are too large.
            if (span < 1 || span > static_cast<long long>(kCCHtmlMaxSpan)) {
                walk.refusal = "a table cell spans fewer than 1 or more than " +
                               std::to_string(kCCHtmlMaxSpan) + " cells";
                return false;
            }
            const int parent = walk.tree.elements[index].parent;
            // A cell takes one column anyway, so only the rest is added: cells with colspan 3 and
            // 2 add 2 + 1 = 3 to their parent. Needs the element to be in the tree already, as its
            // parent is read from there.
            if (colspan && parent >= 0)
                walk.spanExtra[parent] += span - 1;
        } else if (strcasecmp(attribute->name, "style") == 0 &&
                   std::strlen(attribute->value) > kCCHtmlMaxStyleAttributeBytes) {
            walk.refusal = "a style attribute is longer than " +
                           std::to_string(kCCHtmlMaxStyleAttributeBytes) + " bytes";
            return false;
        }
    }
    return true;
}

// Every element of the document, in document order, without recursion: the
// page's depth is the page's choice.
void walkElements(Walk& walk, const GumboNode* document) {
    struct Pending {
        const GumboNode* node;
        int parent;
        size_t depth;
    };
    // A stack whose top is the next node in document order. Children are pushed last to first, so
    // the first one is popped first and its whole subtree is done before its next sibling.
    std::vector<Pending> pending;
    const GumboVector& top = document->v.document.children;
    for (unsigned int i = top.length; i-- > 0;)
        pending.push_back({static_cast<const GumboNode*>(top.data[i]), -1, 0});
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.node->type == GUMBO_NODE_TEXT || next.node->type == GUMBO_NODE_WHITESPACE ||
            next.node->type == GUMBO_NODE_CDATA) {
            if (next.parent >= 0)
                walk.childNodes[next.parent] += characters(next.node->v.text.text);
            continue;
        }
        // Comments and other remaining node types are skipped and don't count as child nodes.
        if (next.node->type != GUMBO_NODE_ELEMENT && next.node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& element = next.node->v.element;
        // Tested before the element is added, so a page with exactly the allowed number passes.
        if (walk.tree.elements.size() >= kCCHtmlMaxTags) {
            walk.refusal = "the page has more than " + std::to_string(kCCHtmlMaxTags) + " elements";
            return;
        }
        if (next.depth > kCCHtmlMaxDepth) {
            walk.refusal = "the page nests more than " + std::to_string(kCCHtmlMaxDepth) + " elements deep";
            return;
        }
        // The size before the push is the new element's index; its children carry it as their
        // parent.
        const int index = static_cast<int>(walk.tree.elements.size());
        CCHtmlElementTree::Element entry;
        entry.tag = tagName(element);
        entry.parent = next.parent;
        if (next.parent >= 0) {
            entry.previous = walk.lastChild[next.parent];
            walk.lastChild[next.parent] = index;
            ++walk.childNodes[next.parent];
        }
        walk.tree.elements.push_back(entry);
        walk.spanExtra.push_back(0);
        walk.lastChild.push_back(-1);
        walk.childNodes.push_back(0);
        if (!readAttributes(walk, element, index))
            return;
        if (walk.tree.elements.back().tag == "style")
            walk.sheets.push_back(styleText(element));
        for (unsigned int i = element.children.length; i-- > 0;)
            pending.push_back(
                {static_cast<const GumboNode*>(element.children.data[i]), index, next.depth + 1});
    }
    // Needs the whole walk, since a parent's count grows until its last child is seen. A parent
    // with two elements and five characters of text gives each of the two 7.
    for (auto& entry : walk.tree.elements)
        entry.siblingNodes = entry.parent >= 0 ? walk.childNodes[entry.parent] : 1;
}

std::string styleRefusal(const Walk& walk, const std::string& ownStyles) {
    std::vector<CCHtmlSelector> selectors;
    size_t rules = 0, generated = 0;
    std::string why;
    for (const std::string& sheet : walk.sheets) {
        if (!ccReadSelectors(sheet, true, selectors, &rules, &why, &generated))
            return why;
        if (rules > kCCHtmlMaxStyleRules)
            return "the page's styles have more than " + std::to_string(kCCHtmlMaxStyleRules) + " rules";
    }
    // Each rule's text may be generated for every element.
    if (static_cast<double>(generated) * static_cast<double>(walk.tree.elements.size()) >
        static_cast<double>(kCCHtmlMaxGeneratedBytes))
        return "the page's styles generate more than " + std::to_string(kCCHtmlMaxGeneratedBytes) +
               " bytes of text";
    // Read after the limits on rules and generated text, so ownStyles doesn't count towards them,
    // though its selectors do add to the tries below. Its result is ignored.
    ccReadSelectors(ownStyles, false, selectors, nullptr, nullptr);
    double tries = 0;
    for (const CCHtmlSelector& selector : selectors) {
        // Summed over all selectors and tested after each, so costing stops as soon as the limit
        // is passed.
        tries += ccSelectorMatchTries(selector, walk.tree);
        if (tries > kCCHtmlMaxMatchTries)
            return "matching the page's styles takes more than " +
                   std::to_string(static_cast<long long>(kCCHtmlMaxMatchTries)) + " tries";
    }
    return "";
}

} // namespace

std::string ccHtmlMarkupRefusal(const std::string& html, const std::string& ownStyles) {
    std::unique_ptr<GumboOutput, OutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
    if (!output || !output->document)
        return "the page cannot be parsed";
    Walk walk;
    walkElements(walk, output->document);
    if (!walk.refusal.empty())
        return walk.refusal;
    // The empty case is split off because max_element would return the end iterator, which can't
    // be dereferenced.
    const long long widest =
        walk.spanExtra.empty() ? 0 : *std::max_element(walk.spanExtra.begin(), walk.spanExtra.end());
    // The largest extra width under one parent times the number of elements, a count that the
    // page's rows can't exceed. A row with 10 extra columns on a page of 300 elements weighs 3000.
    if (static_cast<double>(widest) * static_cast<double>(walk.tree.elements.size()) >
        static_cast<double>(kCCHtmlMaxSpanCells))
        return "the page's table spans make a grid of more than " + std::to_string(kCCHtmlMaxSpanCells) +
               " cells";
    return styleRefusal(walk, ownStyles);
}
