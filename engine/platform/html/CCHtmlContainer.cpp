/*
 * Gives litehtml what it needs to lay out and draw a page: Pango measures and draws the text,
 * cairo paints boxes, borders and pictures, and pictures come from local files only. Fonts are
 * made first and passed around as numbers; a picture goes from its src to a resolved file and from
 * there to a decoded surface, through two maps that measuring and drawing only read. Drawing
 * handles are cairo contexts. A drawing method opens with beginDrawing, which saves the cairo
 * state and applies the current clips, and must close with cairo_restore on the way out.
 */
#include "engine/platform/html/CCHtmlContainer.h"

#include <pango/pangocairo.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <stdlib.h>
#include <sys/stat.h>

#include "engine/platform/CCFontTable.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCRegularFile.h"

// Owns its Pango description, so it must not be copied. Ascent and descent are whole page points,
// measured once in create_font, and draw_text relies on the same descent litehtml was told.
struct CCHtmlContainer::Font {
    PangoFontDescription* description = nullptr;
    unsigned int decoration = 0;
    int ascent = 0;
    int descent = 0;
    ~Font() { pango_font_description_free(description); }
};

namespace {

const char* const kMonospaceFamily = "DejaVu Sans Mono";
const char* const kTextFamily = "DejaVu Sans";
// Larger text than any page needs costs glyph caches without bound.
constexpr int kMaxFontSize = 256;

// Pango counts 1024 units to a point; the result is rounded to the nearest, so 1536 units give 2.
int pangoToPoints(int units) {
    return static_cast<int>(std::lround(static_cast<double>(units) / PANGO_SCALE));
}

// Quotes go along with the blanks, since CSS may quote a family: a blank followed by "Courier New"
// in quotes becomes Courier New. A name of nothing but blanks and quotes becomes empty.
std::string trimmed(std::string name) {
    const char* const blanks = " \t\r\n\"'";
    const size_t first = name.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return name.substr(first, name.find_last_not_of(blanks) - first + 1);
}

// The game's font for the first of the page's families it knows: the table's
// names keep their font, monospace names the monospace face, anything else
// (serif faces, fonts of other systems) the text face. Chinese always comes
// from the fallback families.
std::string familiesFor(const char* faceNames) {
    // Walks the comma-separated list in the page's order, and the first known name wins: "Foo,
    // monospace" passes over Foo, unless the table has it, and ends at the monospace face. Table
    // names must match exactly, while the monospace names ignore case, and "courier" is compared
    // on seven letters only, so Courier New matches as well. A null or empty list reaches the text
    // face.
    std::string names = faceNames ? faceNames : "";
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos)
            end = names.size();
        const std::string name = trimmed(names.substr(start, end - start));
        size_t count = 0;
        const CCFontMapping* table = ccFontTable(&count);
        for (size_t i = 0; i < count; ++i)
            if (name == table[i].name)
                return std::string(table[i].family) + "," + kFallbackFamilies;
        if (strcasecmp(name.c_str(), "monospace") == 0 || strncasecmp(name.c_str(), "courier", 7) == 0)
            return std::string(kMonospaceFamily) + "," + kFallbackFamilies;
        start = end + 1;
    }
    return std::string(kTextFamily) + "," + kFallbackFamilies;
}

// A src that names a file beside the page: no scheme, no host, not absolute,
// never climbing out of the picture folder.
bool isLocalName(const std::string& src) {
    // The colon rules out schemes such as http: and drive letters, the leading slash rules out
    // absolute paths and //host forms.
    if (src.empty() || src[0] == '/' || src[0] == '\\' || src.find(':') != std::string::npos ||
        src.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= src.size()) {
        size_t end = src.find('/', start);
        if (end == std::string::npos)
            end = src.size();
        // Whole path segments are compared, so "a/../b.png" is refused while "a..b.png" passes.
        if (src.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

void setColor(cairo_t* cr, const litehtml::web_color& color) {
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0);
}

// A rectangle with the radii of its corners.
void roundedRectangle(cairo_t* cr, const litehtml::position& box, const litehtml::border_radiuses& radius) {
    // Runs clockwise from the top right corner, and each corner adds a quarter arc; cairo joins
    // one arc to the next with a straight line, which makes the sides. Angles grow clockwise
    // because y points down: -90 degrees is the top, 0 the right, 90 the bottom, 180 the left.
    const double x = box.x, y = box.y, w = box.width, h = box.height;
    const auto corner = [&](double cx, double cy, double rx, double ry, double from) {
        if (rx <= 0 || ry <= 0) {
            cairo_line_to(cr, cx, cy); // a square corner
            return;
        }
        // A unit circle scaled by the two radii gives the elliptical corner. The restore undoes
        // the scale but keeps the path, which cairo does not save with its state.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    if (!radius.top_left_x && !radius.top_right_x && !radius.bottom_right_x && !radius.bottom_left_x) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a new sub-path the first arc would be joined by a line to whatever point the path
    // ended at before.
    cairo_new_sub_path(cr);
    corner(x + w - radius.top_right_x, y + radius.top_right_y, radius.top_right_x, radius.top_right_y,
           -M_PI / 2);
    corner(x + w - radius.bottom_right_x, y + h - radius.bottom_right_y, radius.bottom_right_x,
           radius.bottom_right_y, 0);
    corner(x + radius.bottom_left_x, y + h - radius.bottom_left_y, radius.bottom_left_x, radius.bottom_left_y,
           M_PI / 2);
    corner(x + radius.top_left_x, y + radius.top_left_y, radius.top_left_x, radius.top_left_y, M_PI);
    cairo_close_path(cr);
}

// One side of a border: a band along the edge, dashed or dotted as asked,
// drawn only where it meets the page's cut: cairo's time for a dashed stroke
// grows with its whole length, and a page's boxes may be millions of points
// long. The pattern keeps its place along the side where the band is cut.
void drawBorderSide(cairo_t* cr, const litehtml::border& side, const litehtml::position& cut, double x0,
                    double y0, double x1, double y1) {
    if (side.width <= 0 || side.style == litehtml::border_style_none ||
        side.style == litehtml::border_style_hidden || side.color.alpha == 0)
        return;
    // The line runs along the band's middle, so the cut is widened by the band's width: a band
    // that shows only in part is still drawn, and the shortened ends lie out of sight.
    const double reach = side.width;
    const double left = cut.left() - reach, right = cut.right() + reach;
    const double top = cut.top() - reach, bottom = cut.bottom() + reach;
    double skipped = 0;
    if (y0 == y1) { // along the top or bottom
        if (y0 < top || y0 > bottom || std::max(x0, x1) < left || std::min(x0, x1) > right)
            return;
        // The length cut off at the start, needed below to shift the dashes. This counts on the
        // callers passing the smaller coordinate first.
        skipped = std::max(0.0, left - x0);
        x0 = std::max(x0, left);
        x1 = std::min(x1, right);
    } else { // along the left or right
        if (x0 < left || x0 > right || std::max(y0, y1) < top || std::min(y0, y1) > bottom)
            return;
        skipped = std::max(0.0, top - y0);
        y0 = std::max(y0, top);
        y1 = std::min(y1, bottom);
    }
    setColor(cr, side.color);
    cairo_set_line_width(cr, side.width);
    // One length serves for both dash and gap, so the pattern repeats every two dashes. A dashed
    // side 2 wide has dashes of 6 and a period of 12; with 31 skipped the offset is 7, one point
    // into a gap, just where the uncut line would be.
    const double dash = side.style == litehtml::border_style_dotted ? side.width : side.width * 3.0;
    if (side.style == litehtml::border_style_dotted || side.style == litehtml::border_style_dashed)
        cairo_set_dash(cr, &dash, 1, std::fmod(skipped, 2 * dash));
    else
        cairo_set_dash(cr, nullptr, 0, 0);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// The engine's decoded picture (premultiplied R, G, B, A bytes) as a cairo
// surface (premultiplied native-endian ARGB words).
cairo_surface_t* surfaceOf(CCImage& image) {
    // The caller owns the surface returned and must destroy it; null means cairo could not make
    // one of this size.
    const int width = image.getWidth(), height = image.getHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* rgba = image.getData();
    for (int y = 0; y < height; ++y) {
        // Rows are found by cairo's stride, which may be wider than the pixels, while the source
        // bytes run on without padding.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x, rgba += 4) {
            // A picture not marked as premultiplied is drawn opaque, whatever its fourth byte
            // holds. The word is built by shifts, so it is right on either byte order: bytes 10 20
            // 30 FF in hex become FF102030.
            const uint32_t alpha = image.isPremultipliedAlpha() ? rgba[3] : 255;
            row[x] = alpha << 24 | static_cast<uint32_t>(rgba[0]) << 16 |
                     static_cast<uint32_t>(rgba[1]) << 8 | rgba[2];
        }
    }
    // Cairo must be told that the pixels were written behind its back, or it may go on using what
    // it had cached.
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace

CCHtmlContainer::CCHtmlContainer(const CCHtmlPageOptions& options) : m_options(options) {
    // The font map belongs to Pango and is not released here; the context is this object's own and
    // is released in the destructor.
    m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Unhinted metrics: words are measured at one scale and drawn at another,
    // and must take the same room at both.
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    cairo_font_options_set_antialias(fontOptions, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(m_context, fontOptions);
    cairo_font_options_destroy(fontOptions);
    // Chinese and Japanese share code points with different shapes; the language makes Pango
    // prefer fonts with the Chinese ones.
    pango_context_set_language(m_context, pango_language_from_string("zh-cn"));
}

CCHtmlContainer::~CCHtmlContainer() {
    m_fonts.clear();
    g_object_unref(m_context);
}

// Builds the Pango description, measures it with sample layouts and stores the font in m_fonts.
// Weight and size are clamped first, so odd values in a page's style still give a usable font: a
// size of 0 becomes 1 and one of 900 becomes 256.
litehtml::uint_ptr CCHtmlContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                                litehtml::font_style italic, unsigned int decoration,
                                                litehtml::font_metrics* fm) {
    auto font = std::make_unique<Font>();
    font->description = pango_font_description_new();
    pango_font_description_set_family(font->description, familiesFor(faceName).c_str());
    pango_font_description_set_weight(font->description,
                                      static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(
        font->description, italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The absolute size is in the page's own units; the ordinary size would be taken as
    // typographic points and scaled by the font map's resolution.
    pango_font_description_set_absolute_size(font->description, std::clamp(size, 1, kMaxFontSize) *
                                                                    static_cast<double>(PANGO_SCALE));
    font->decoration = decoration;

    // Measured on Latin and Chinese together, as the lines of a notice mix them.
    PangoLayout* sample = layoutFor(*font, "Hg国");
    PangoRectangle logical;
    pango_layout_get_extents(sample, nullptr, &logical);
    font->ascent = pangoToPoints(pango_layout_get_baseline(sample));
    // The remainder rather than a rounding of its own, so ascent and descent add up to the rounded
    // line height: a baseline at 14.6 and a height of 18.8 give 15 and 4, together 19.
    font->descent = pangoToPoints(logical.height) - font->ascent;
    g_object_unref(sample);
    if (fm) {
        PangoLayout* x = layoutFor(*font, "x");
        PangoRectangle ink;
        pango_layout_get_extents(x, &ink, nullptr);
        g_object_unref(x);
        fm->ascent = font->ascent;
        fm->descent = font->descent;
        fm->height = font->ascent + font->descent;
        // The ink box of the letter, not its logical box, which would be as high as a whole line.
        fm->x_height = pangoToPoints(ink.height);
        // Asks for blanks to be drawn too when the font has a line under, through or over it;
        // otherwise the line would break between words.
        fm->draw_spaces =
            (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough |
                           litehtml::font_decoration_overline)) != 0;
    }
    m_fonts.push_back(std::move(font));
    // The handle is the index plus one, so the first font is 1 and 0 never names a font.
    return m_fonts.size();
}

// Empties the slot but keeps it: erasing it would shift the later fonts and make their handles
// name the wrong ones.
void CCHtmlContainer::delete_font(litehtml::uint_ptr hFont) {
    if (hFont >= 1 && hFont <= m_fonts.size())
        m_fonts[hFont - 1].reset();
}

// Null for 0, for a number past the end and for a deleted font; callers must check before they use
// it.
const CCHtmlContainer::Font* CCHtmlContainer::fontOf(litehtml::uint_ptr handle) const {
    return handle >= 1 && handle <= m_fonts.size() ? m_fonts[handle - 1].get() : nullptr;
}

// Returns a new layout that the caller must release with g_object_unref. Measuring and drawing
// both come through here, so they shape text alike.
PangoLayout* CCHtmlContainer::layoutFor(const Font& font, const char* text) const {
    PangoLayout* layout = pango_layout_new(m_context);
    pango_layout_set_font_description(layout, font.description);
    pango_layout_set_text(layout, text, -1);
    return layout;
}

int CCHtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    const Font* font = fontOf(hFont);
    if (!font || !text)
        return 0;
    PangoLayout* layout = layoutFor(*font, text);
    PangoRectangle logical;
    // The logical width counts blanks and the room around the letters, which the ink width would
    // leave out; neighbouring words would then run together.
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return pangoToPoints(logical.width);
}

void CCHtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                                litehtml::uint_ptr hFont, litehtml::web_color color,
                                const litehtml::position& pos) {
    const Font* font = fontOf(hFont);
    if (!font || !text || color.alpha == 0)
        return;
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    beginDrawing(cr);
    // Takes over the target's scale and resolution. It has to come before the layout is made,
    // since a layout made earlier would not notice the change.
    pango_cairo_update_context(cr, m_context);
    PangoLayout* layout = layoutFor(*font, text);
    PangoAttrList* attributes = pango_attr_list_new();
    if (font->decoration & litehtml::font_decoration_underline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font->decoration & litehtml::font_decoration_linethrough)
        pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    if (font->decoration & litehtml::font_decoration_overline)
        pango_attr_list_insert(attributes, pango_attr_overline_new(PANGO_OVERLINE_SINGLE));
    pango_layout_set_attributes(layout, attributes);
    // The layout keeps its own reference to the list, so this one can go at once.
    pango_attr_list_unref(attributes);
    // On litehtml's baseline: the box's bottom less the font's descent.
    const double baseline = static_cast<double>(pos.y) + pos.height - font->descent;
    setColor(cr, color);
    // Pango draws from the layout's top left, so its own baseline is taken off. With a box at y
    // 100, height 20 and descent 4 the baseline is 116; a layout baseline of 15 puts the top at
    // 101.
    cairo_move_to(cr, pos.x, baseline - static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
    // Counts only texts with something to see; blanks drawn for the sake of an underline do not
    // count.
    if (std::any_of(text, text + std::strlen(text),
                    [](char c) { return !std::isspace(static_cast<unsigned char>(c)); }))
        ++m_drawnTexts;
}

int CCHtmlContainer::pt_to_px(int pt) const {
    // CSS has 96 pixels and 72 points to the inch: 12 pt is 16 px, and 10 pt rounds to 13.
    return static_cast<int>(std::lround(pt * 96.0 / 72.0));
}

int CCHtmlContainer::get_default_font_size() const {
    return m_options.defaultFontSize;
}

const litehtml::tchar_t* CCHtmlContainer::get_default_font_name() const {
    return kTextFamily;
}

void CCHtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    const litehtml::position& box = marker.pos;
    if (!marker.image.empty()) {
        // A marker picture that was refused or could not be decoded falls through to the drawn
        // shape below, so the list item keeps a mark.
        if (cairo_surface_t* image = imageOf(marker.image)) {
            beginDrawing(cr);
            cairo_translate(cr, box.x, box.y);
            // Stretches the picture to the marker's box: 16 pixels across in a box 8 wide are
            // drawn at half size.
            cairo_scale(cr, box.width / static_cast<double>(cairo_image_surface_get_width(image)),
                        box.height / static_cast<double>(cairo_image_surface_get_height(image)));
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            return;
        }
    }
    beginDrawing(cr);
    setColor(cr, marker.color);
    const double side = std::min(box.width, box.height);
    const double cx = box.x + box.width / 2.0, cy = box.y + box.height / 2.0;
    switch (marker.marker_type) {
    case litehtml::list_style_type_none:
        break;
    case litehtml::list_style_type_square:
        cairo_rectangle(cr, cx - side / 2, cy - side / 2, side, side);
        cairo_fill(cr);
        break;
    case litehtml::list_style_type_circle:
        cairo_set_line_width(cr, std::max(1.0, side / 6));
        // The radius is drawn in by half the line's usual width, so the ring stays inside its box:
        // for a side of 12 the line is 2 wide at radius 5, and its outer edge lies at 6.
        cairo_arc(cr, cx, cy, side / 2 - side / 12, 0, 2 * M_PI);
        cairo_stroke(cr);
        break;
    default: // disc, and any marker litehtml does not write out itself
        cairo_arc(cr, cx, cy, side / 2, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    }
    cairo_restore(cr);
}

// Fills both maps before anything is measured or drawn. Failures are stored as well, as an empty
// file name or a null surface, so a bad picture is tried once and not at each mention.
void CCHtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) {
    if (!src || m_sources.count(src))
        return;
    const std::string file = fileOf(src);
    m_sources[src] = file;
    // Keyed by the resolved file, so two spellings of one path share one surface and are charged
    // to the pixel budget once.
    if (!file.empty() && !m_images.count(file))
        m_images[file] = decodeWithinBudget(file);
}

namespace {

// A picture file's bytes: a regular file only, opened as the game opens its
// files (never through a symlink at its own name, never one that blocks),
// and of a size a picture may have. False when it is not such a file.
bool readPictureFile(const std::string& path, std::string& bytes) {
    constexpr uint64_t kMaxPictureFileBytes = 32 * 1024 * 1024;
    CCRegularFile file = CCRegularFile::open(path, kMaxPictureFileBytes);
    return file.isOpen() && file.readAll(&bytes);
}

// Follows links and dots to the file's one true path; empty when something on the way does not
// exist. realpath allocates the result, hence the free.
std::string realPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return "";
    std::string out = real;
    free(real);
    return out;
}

} // namespace

// Turns a page's src into the path load_image may read, or an empty string to refuse it. The
// checks run from the name alone, through the file's existence and kind, to the place it really
// lies in.
std::string CCHtmlContainer::fileOf(const std::string& src) {
    if (!isLocalName(src) || !m_options.imagePath)
        return ""; // remote or absolute: never fetched, never read
    const std::string path = m_options.imagePath(src);
    if (path.empty())
        return "";
    // The file itself, whichever way the page spells its path.
    const std::string file = realPath(path);
    struct stat info {};
    // lstat looks at the path before it is resolved, so a link as the last name is refused even
    // when it leads to a regular file. Links among the folders above it are followed, and the
    // folder check below judges where they end.
    if (file.empty() || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::string named = std::filesystem::path(path).lexically_normal().string();
        // insert reports true only the first time, so each missing file is logged once; the
        // normalised path makes "a/./b.png" and "a/b.png" count as the same.
        if (m_missing.insert(named).second)
            CCLOGWARN("web page: picture %s not found", ccLogText(src).c_str());
        return "";
    }
    // Inside the folders pictures may come from, whatever links lie on the way.
    bool inside = m_options.pictureFolders.empty();
    // With no folders listed inside is already true and any place will do. Otherwise one match is
    // enough, and a folder that cannot be resolved matches nothing.
    for (const std::string& folder : m_options.pictureFolders) {
        const std::string root = realPath(folder);
        // The slash at the end makes the match stop at a folder's name: /data/pics does not let in
        // /data/pics2/a.png.
        inside = inside || (!root.empty() && file.compare(0, root.size() + 1, root + "/") == 0);
    }
    if (!inside) {
        if (m_missing.insert(file).second)
            CCLOGWARN("web page: picture %s lies outside the game's folders", ccLogText(src).c_str());
        return "";
    }
    return file;
}

// Decodes a file while the container's running total of pixels stays within the limit. A file that
// cannot be read or decoded gives null and costs nothing.
CCHtmlContainer::Surface CCHtmlContainer::decodeWithinBudget(const std::string& file) {
    if (m_decodedPixels < kCCHtmlMaxPicturePixels) {
        std::string bytes;
        CCImage image;
        if (!readPictureFile(file, bytes) ||
            !image.initWithImageData(bytes.data(), static_cast<long>(bytes.size())))
            return nullptr;
        // The size is known only after decoding, so a picture that crosses the limit is charged
        // and then dropped. Were the limit 100 with 90 used, a picture of 20 would bring 110, and
        // later files would no longer even be opened. One that fills the budget exactly is still
        // drawn. The cast comes before the product, which could overflow an int.
        m_decodedPixels += static_cast<unsigned long long>(image.getWidth()) * image.getHeight();
        if (m_decodedPixels <= kCCHtmlMaxPicturePixels)
            return Surface(surfaceOf(image));
    }
    if (!m_overBudget)
        CCLOGWARN("web page: pictures past %llu pixels are not drawn", kCCHtmlMaxPicturePixels);
    m_overBudget = true;
    return nullptr;
}

// Looks up only and never loads: null for a src that load_image has not seen, refused or failed to
// decode. The surface still belongs to m_images, so callers must not destroy it.
cairo_surface_t* CCHtmlContainer::imageOf(const std::string& src) const {
    const auto source = m_sources.find(src);
    if (source == m_sources.end() || source->second.empty())
        return nullptr;
    const auto image = m_images.find(source->second);
    return image == m_images.end() ? nullptr : image->second.get();
}

void CCHtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*,
                                     litehtml::size& sz) {
    // Stays 0 by 0 when there is no picture. At scale 2 a picture 200 pixels wide takes 100
    // points.
    sz.width = sz.height = 0;
    if (cairo_surface_t* image = src ? imageOf(src) : nullptr) {
        // A picture's pixels at the page's scale, as the engine's sprites take them.
        sz.width = static_cast<int>(std::lround(cairo_image_surface_get_width(image) / m_options.scale));
        sz.height = static_cast<int>(std::lround(cairo_image_surface_get_height(image) / m_options.scale));
    }
}

void CCHtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    beginDrawing(cr);
    roundedRectangle(cr, bg.border_box, bg.border_radius);
    // Clips add up: what follows is held inside both the rounded border box and the clip box.
    // cairo_clip also empties the path, so the next rectangle starts afresh.
    cairo_clip(cr);
    cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
    cairo_clip(cr);
    // The colour goes down first, so it shows through the picture's transparent parts and around
    // it.
    if (bg.color.alpha) {
        setColor(cr, bg.color);
        cairo_paint(cr);
    }
    cairo_surface_t* image = bg.image.empty() ? nullptr : imageOf(bg.image);
    if (image && bg.image_size.width > 0 && bg.image_size.height > 0) {
        const double w = bg.image_size.width, h = bg.image_size.height;
        const double x = bg.position_x, y = bg.position_y;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
        cairo_matrix_t matrix;
        // A pattern's matrix leads from the page to the picture, the reverse of a drawing
        // transform, so it scales by pixels per point after moving the origin. A picture of 64
        // pixels drawn 32 wide at x 10 maps x 10 to pixel 0 and x 42 to pixel 64.
        cairo_matrix_init_scale(&matrix, cairo_image_surface_get_width(image) / w,
                                cairo_image_surface_get_height(image) / h);
        cairo_matrix_translate(&matrix, -x, -y);
        cairo_pattern_set_matrix(pattern, &matrix);
        const litehtml::position& clip = bg.clip_box;
        // The pattern itself repeats both ways or not at all; the rectangle filled here decides
        // the direction. For repeat-x it is one tile high, so no second row shows.
        switch (bg.repeat) {
        case litehtml::background_repeat_no_repeat:
            cairo_rectangle(cr, x, y, w, h);
            break;
        case litehtml::background_repeat_repeat_x:
            cairo_rectangle(cr, clip.x, y, clip.width, h);
            break;
        case litehtml::background_repeat_repeat_y:
            cairo_rectangle(cr, x, clip.y, w, clip.height);
            break;
        default:
            cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
            break;
        }
        cairo_pattern_set_extend(pattern, bg.repeat == litehtml::background_repeat_no_repeat
                                              ? CAIRO_EXTEND_NONE
                                              : CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        // The context holds its own reference while the pattern is its source, so only this one is
        // given up.
        cairo_pattern_destroy(pattern);
        ++m_drawnImages;
    }
    cairo_restore(cr);
}

void CCHtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                   const litehtml::position& draw_pos, bool) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    beginDrawing(cr);
    // In doubles: a page's boxes may reach past what an int sums to.
    const double x = draw_pos.x, y = draw_pos.y, right = x + draw_pos.width, bottom = y + draw_pos.height;
    // Each band's line runs along the middle of the band.
    const litehtml::position& cut = m_cut;
    // For a bottom edge at 100 and a width of 4 the line lies at 98 and covers 96 to 100, so the
    // border stays inside the box.
    drawBorderSide(cr, borders.top, cut, x, y + borders.top.width / 2.0, right, y + borders.top.width / 2.0);
    drawBorderSide(cr, borders.bottom, cut, x, bottom - borders.bottom.width / 2.0, right,
                   bottom - borders.bottom.width / 2.0);
    drawBorderSide(cr, borders.left, cut, x + borders.left.width / 2.0, y, x + borders.left.width / 2.0,
                   bottom);
    drawBorderSide(cr, borders.right, cut, right - borders.right.width / 2.0, y,
                   right - borders.right.width / 2.0, bottom);
    cairo_restore(cr);
}

void CCHtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // Stays null when the text is to be left alone. Otherwise it holds a GLib string, which is
    // copied into text and then freed with g_free.
    gchar* changed = nullptr;
    switch (tt) {
    case litehtml::text_transform_uppercase:
        changed = g_utf8_strup(text.c_str(), -1);
        break;
    case litehtml::text_transform_lowercase:
        changed = g_utf8_strdown(text.c_str(), -1);
        break;
    case litehtml::text_transform_capitalize:
        // An empty text has no first character, and stepping over one would run past its end.
        if (!text.empty()) {
            const gchar* rest = g_utf8_next_char(text.c_str());
            // Changes the first character only, whatever its length in bytes: "hello" becomes "H"
            // joined to "ello". The pieces are joined anew because upper case may take more room,
            // as when ß becomes SS.
            gchar* first = g_utf8_strup(text.c_str(), rest - text.c_str());
            changed = g_strconcat(first, rest, nullptr);
            g_free(first);
        }
        break;
    default:
        break;
    }
    if (changed) {
        text = changed;
        g_free(changed);
    }
}

void CCHtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring&, litehtml::tstring&) {
    text.clear(); // a page never makes the game fetch anything
}

// Pushes one clip for beginDrawing to apply to later drawing; del_clip takes the latest off again.
// The corner radii are not used, so the clip is a plain rectangle.
void CCHtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                               bool valid_y) {
    litehtml::position clip = pos;
    // An axis that is not valid spans -16777216 to 16777216, which leaves the cutting to the other
    // axis.
    constexpr int kUnbounded = 1 << 24;
    if (!valid_x) {
        clip.x = -kUnbounded;
        clip.width = 2 * kUnbounded;
    }
    if (!valid_y) {
        clip.y = -kUnbounded;
        clip.height = 2 * kUnbounded;
    }
    m_clips.push_back(clip);
}

void CCHtmlContainer::del_clip() {
    if (!m_clips.empty())
        m_clips.pop_back();
}

// Saves the state and narrows the clip by each entry of the stack, so nested clips leave only
// their common part. The caller must match it with one cairo_restore, or the clip and colour leak
// into the next drawing.
void CCHtmlContainer::beginDrawing(cairo_t* cr) const {
    cairo_save(cr);
    for (const litehtml::position& clip : m_clips) {
        cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(cr);
    }
}

void CCHtmlContainer::get_client_rect(litehtml::position& client) const {
    // The viewport litehtml lays out against, with its origin at 0, 0; the height is the view's,
    // not that of the whole page.
    client = litehtml::position(0, 0, m_options.width, m_options.viewHeight);
}

std::shared_ptr<litehtml::element>
CCHtmlContainer::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                const std::shared_ptr<litehtml::document>&) {
    return nullptr; // litehtml's own elements for every tag
}

void CCHtmlContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_options.width;
    media.height = media.device_height = m_options.viewHeight;
    // Eight bits to a colour channel, no palette and not monochrome, as CSS media queries describe
    // an ordinary colour screen.
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    // In dots per inch: 96 at scale 1 and 192 at scale 2.
    media.resolution = static_cast<int>(std::lround(96 * m_options.scale));
}

void CCHtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "zh";
    culture = "zh-CN";
}

// Cuts text into words and blanks for litehtml, which may break a line between any two pieces.
// Chinese has no blanks, so Pango's line-break rules add cuts inside a run: "ab 国家" gives the word
// ab, a blank, then 国 and 家 as words of their own.
void CCHtmlContainer::split_text(const char* text,
                                 const std::function<void(const litehtml::tchar_t*)>& on_word,
                                 const std::function<void(const litehtml::tchar_t*)>& on_space) {
    if (!text || !*text)
        return;
    const int bytes = static_cast<int>(std::strlen(text));
    // Stepping from character to character needs valid UTF-8; anything else is handed over whole
    // as one word.
    if (!g_utf8_validate(text, bytes, nullptr)) {
        on_word(text);
        return;
    }
    const glong characters = g_utf8_strlen(text, bytes);
    // Pango describes the positions between characters, both ends included, so it needs one entry
    // more than there are characters.
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(characters) + 1);
    pango_get_log_attrs(text, bytes, -1, pango_language_from_string("zh-cn"), attrs.data(),
                        static_cast<int>(attrs.size()));
    std::string word;
    const char* at = text;
    for (glong i = 0; i < characters; ++i) {
        const char* next = g_utf8_next_char(at);
        const gunichar c = g_utf8_get_char(at);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            if (!word.empty()) {
                // The callback gets a pointer into word, which is cleared right after, so it has
                // to copy what it wants to keep.
                on_word(word.c_str());
                word.clear();
            }
            // Each blank is reported by itself: two spaces in a row make two calls.
            const std::string space(at, next);
            on_space(space.c_str());
        } else {
            // The flag at i allows a break before character i, so the word gathered so far ends
            // here and the character starts the next one.
            if (attrs[static_cast<size_t>(i)].is_line_break && !word.empty()) {
                on_word(word.c_str());
                word.clear();
            }
            word.append(at, next);
        }
        at = next;
    }
    // The last word has no blank or break after it to send it off.
    if (!word.empty())
        on_word(word.c_str());
}
