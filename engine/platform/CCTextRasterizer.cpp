#include "engine/platform/CCTextRasterizer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/CCFontTable.h"
#include "engine/platform/CCImageDecoder.h"
#include "engine/platform/CCTextStyles.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCTextRoom.h"

namespace {

// One context for all labels (main thread only). Grey antialiasing and hinted
// metrics whatever the desktop's settings, so text looks the same everywhere.
PangoContext* sharedContext() {
    static PangoContext* context = [] {
        PangoContext* created = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(created, options);
        cairo_font_options_destroy(options);
        return created;
    }();
    return context;
}

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

Layout makeLayout(const char* fontName, int fontSize) {
    CCFontFace face = ccResolveFont(fontName);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face.families.c_str());
    pango_font_description_set_weight(description, face.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(description, static_cast<double>(fontSize) * PANGO_SCALE);
    Layout layout(pango_layout_new(sharedContext()));
    pango_layout_set_font_description(layout.get(), description);
    pango_font_description_free(description);
    return layout;
}

int unitsToPixelsUp(long long units) {
    return static_cast<int>((units + PANGO_SCALE - 1) / PANGO_SCALE);
}

PangoAlignment alignmentOf(int mask) {
    switch (mask & 0x0f) {
    case 2:
        return PANGO_ALIGN_RIGHT;
    case 3:
        return PANGO_ALIGN_CENTER;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

// The text as it is drawn: cut to what the box shows, then checked. Empty
// when it cannot be drawn (logged).
std::optional<std::string> shownText(const char* text, int boxWidth, int boxHeight, int fontSize) {
    if (!text)
        return std::nullopt;
    if (fontSize <= 0) {
        CCLOGERROR("text rendering: font size %d is not positive", fontSize);
        return std::nullopt;
    }
    CCTextCut shown = ccCutTextToRoom(text, ccTextRoom(boxWidth, boxHeight, fontSize));
    if (!g_utf8_validate(shown.text.data(), static_cast<gssize>(shown.text.size()), nullptr)) {
        CCLOGERROR("text rendering: the text is not valid UTF-8");
        return std::nullopt;
    }
    return std::move(shown.text);
}

// The text laid out as it is drawn: split at "\n", wrapped at word
// boundaries (a word too long for a line cut between characters) to a
// positive boxWidth, unwrapped without one.
Layout layOut(const std::string& text, int boxWidth, const char* fontName, int fontSize) {
    Layout layout = makeLayout(fontName, fontSize);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    if (boxWidth > 0) {
        pango_layout_set_width(layout.get(), boxWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
#if PANGO_VERSION_CHECK(1, 44, 0)
    // A word too long for its line is cut without a hyphen: the words cut
    // so are addresses and links, where a hyphen would read as theirs.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);
#endif
    return layout;
}

CCTextExtent extentOf(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    CCTextExtent extent;
    extent.width = unitsToPixelsUp(logical.width);
    extent.height = unitsToPixelsUp(logical.height);
    extent.wrapped = pango_layout_is_wrapped(layout);
    return extent;
}

// Glyph coverage of the laid-out text, aligned in a text rectangle of
// width x height at (inset, inset) and clipped to it, in a mask of the
// bitmap's size.
std::vector<unsigned char> drawCoverage(PangoLayout* layout, int alignMask, int width, int height,
                                        unsigned int bitmapWidth, unsigned int bitmapHeight, int inset) {
    // Aligned within the text rectangle: an unwrapped text's lines align
    // within its widest one.
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_alignment(layout, alignmentOf(alignMask));

    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, static_cast<int>(bitmapWidth));
    std::vector<unsigned char> canvas(static_cast<size_t>(stride) * bitmapHeight, 0);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(canvas.data(), CAIRO_FORMAT_A8, static_cast<int>(bitmapWidth),
                                            static_cast<int>(bitmapHeight), stride);
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, inset, inset, width, height);
    cairo_clip(cr);
    cairo_move_to(cr, inset, inset);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    // Rows closed up in place: a large text's bitmap is not held twice.
    if (static_cast<unsigned int>(stride) != bitmapWidth)
        for (unsigned int row = 1; row < bitmapHeight; ++row)
            std::copy_n(canvas.data() + static_cast<size_t>(row) * stride, bitmapWidth,
                        canvas.data() + static_cast<size_t>(row) * bitmapWidth);
    canvas.resize(static_cast<size_t>(bitmapWidth) * bitmapHeight);
    return canvas;
}

} // namespace

bool ccMeasureText(const char* text, int boxWidth, int boxHeight, const char* fontName, int fontSize,
                   CCTextExtent& out) {
    out = CCTextExtent();
    const std::optional<std::string> shown = shownText(text, boxWidth, boxHeight, fontSize);
    if (!shown)
        return false;
    out = extentOf(layOut(*shown, boxWidth, fontName, fontSize).get());
    return true;
}

bool ccRasterizeText(const char* text, int boxWidth, int boxHeight, int alignMask, const char* fontName,
                     int fontSize, int style, CCTextBitmap& out) {
    out = CCTextBitmap();
    const std::optional<std::string> shown = shownText(text, boxWidth, boxHeight, fontSize);
    if (!shown)
        return false;
    Layout layout = layOut(*shown, boxWidth, fontName, fontSize);
    const CCTextExtent extent = extentOf(layout.get());
    // A box's sides replace the measured ones.
    const long long width = boxWidth > 0 ? boxWidth : extent.width;
    const long long height = boxHeight > 0 ? boxHeight : extent.height;
    const int inset = style == 2 ? kShadowBlur : 0;
    const long long bitmapWidth = width + 2 * inset, bitmapHeight = height + 2 * inset;
    if (bitmapWidth > kCCImageMaxSide || bitmapHeight > kCCImageMaxSide ||
        static_cast<unsigned long long>(bitmapWidth * bitmapHeight) > kCCImageMaxPixels) {
        CCLOGERROR("text rendering: a %lld x %lld bitmap is too large", bitmapWidth, bitmapHeight);
        return false;
    }
    out.width = static_cast<unsigned int>(bitmapWidth);
    out.height = static_cast<unsigned int>(bitmapHeight);
    const size_t count = static_cast<size_t>(out.width) * out.height;
    if (count == 0)
        return true; // an empty text: no width, nothing to hold
    const std::vector<unsigned char> coverage =
        width > 0 && height > 0 ? drawCoverage(layout.get(), alignMask, static_cast<int>(width),
                                               static_cast<int>(height), out.width, out.height, inset)
                                : std::vector<unsigned char>(count, 0);
    out.pixels.reset(new unsigned char[count * 4]);
    ccPaintTextStyle(coverage, out.width, out.height, style, out.pixels.get());
    return true;
}

bool ccSplitTextIntoStrips(std::string_view text, int boxWidth, const char* fontName, int fontSize,
                           size_t stripLines, size_t mostLines, CCTextStrips& out) {
    out = CCTextStrips();
    if (fontSize <= 0 || boxWidth <= 0 || stripLines == 0 || mostLines == 0) {
        CCLOGERROR("text strips: font size %d, width %d and %zu lines a strip cannot hold a text", fontSize,
                   boxWidth, stripLines);
        return false;
    }
    // Cut to a line more than is kept, so a text cut there still has more
    // lines than are kept and ends in the mark's line like any other.
    CCTextCut kept = ccCutTextToRoom(text, ccTextRoomOfLines(boxWidth, mostLines + 1, fontSize));
    if (!g_utf8_validate(kept.text.data(), static_cast<gssize>(kept.text.size()), nullptr)) {
        CCLOGERROR("text strips: the text is not valid UTF-8");
        return false;
    }
    // Each line's bytes, without the paragraph's break that ends it, and its
    // height (pango units).
    struct Line {
        size_t start, end;
        long long height;
    };
    std::vector<Line> lines;
    bool wrapped = false;
    int widest = 0;
    // Laid out a piece at a time: a word longer than a line costs pango
    // more than in step with its length, so a piece holds at most enough
    // characters for a few lines. A piece ends at a paragraph's end where it
    // can; one that ends inside a paragraph keeps all its lines but the last,
    // which the next piece lays out again from its start.
    const size_t pieceCharacters = 8 * ccTextRoomOfLines(boxWidth, 1, fontSize).charactersPerLine;
    const std::string& all = kept.text;
    for (size_t from = 0; from < all.size() && lines.size() <= mostLines;) {
        // Up to the piece's characters, ending between two of them.
        size_t end = from, characters = 0;
        for (; end < all.size(); ++end)
            if ((static_cast<unsigned char>(all[end]) & 0xC0) != 0x80 && characters++ == pieceCharacters)
                break;
        bool whole = end == all.size();
        if (!whole) {
            const size_t breakAt = all.rfind('\n', end - 1);
            if (breakAt != std::string::npos && breakAt >= from) {
                end = breakAt > from && all[breakAt - 1] == '\r' ? breakAt - 1 : breakAt;
                whole = true;
            }
        }
        Layout layout = layOut(all.substr(from, end - from), boxWidth, fontName, fontSize);
        const CCTextExtent extent = extentOf(layout.get());
        wrapped = wrapped || extent.wrapped || !whole;
        widest = std::max(widest, extent.width);
        std::vector<Line> piece;
        for (GSList* at = pango_layout_get_lines_readonly(layout.get()); at; at = at->next) {
            auto* line = static_cast<PangoLayoutLine*>(at->data);
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            piece.push_back({from + static_cast<size_t>(line->start_index),
                             from + static_cast<size_t>(line->start_index + line->length), logical.height});
        }
        if (!whole && piece.size() > 1) {
            // The last line may go on past the piece: laid out with the next.
            end = piece.back().start;
            piece.pop_back();
        }
        lines.insert(lines.end(), piece.begin(), piece.end());
        from = end;
        if (whole && from < all.size())
            from = all.find('\n', from) + 1; // past the paragraph's break
    }
    out.width = wrapped ? boxWidth : widest;
    const bool overflows = lines.size() > mostLines;
    if (overflows)
        lines.resize(mostLines - 1); // the mark takes the last line
    out.cut = kept.cut || overflows;
    // A strip's lines laid out alone are the same lines, as tall.
    std::vector<long long> heights;
    for (size_t first = 0; first < lines.size(); first += stripLines) {
        const size_t last = std::min(first + stripLines, lines.size()) - 1;
        std::string strip = all.substr(lines[first].start, lines[last].end - lines[first].start);
        out.strips.push_back(strip.empty() ? " " : std::move(strip));
        long long height = 0;
        for (size_t i = first; i <= last; ++i)
            height += lines[i].height;
        heights.push_back(height);
    }
    if (overflows) {
        const std::string mark(kTextCutMark);
        PangoRectangle logical;
        pango_layout_get_extents(layOut(mark, boxWidth, fontName, fontSize).get(), nullptr, &logical);
        if (!out.strips.empty() && lines.size() % stripLines != 0) {
            out.strips.back() += "\n" + mark;
            heights.back() += logical.height;
        } else {
            out.strips.push_back(mark);
            heights.push_back(logical.height);
        }
    }
    for (long long height : heights)
        out.heights.push_back(unitsToPixelsUp(height));
    out.lines = lines.size() + (overflows ? 1 : 0);
    return true;
}
