#pragma once
// What litehtml asks of the platform while it lays out and draws a page:
// fonts and text through pango (the page's families mapped onto the game's
// fonts), boxes, borders, list markers and pictures through cairo. It fetches
// nothing: stylesheets named by the page stay empty, and a picture is loaded
// only from a local file that the options' resolver names (the engine's image
// loading), so a remote src draws nothing. A file is decoded once, under
// whatever spellings of its path the page names it; once the page's pictures
// hold kCCHtmlMaxPicturePixels, further files are not decoded nor drawn.
//
// The drawing context litehtml hands back (its "hdc") is a cairo_t* whose
// user space is page points. Main thread only; lives as long as the
// document drawn with it.
#include <cairo.h>
#include <litehtml/litehtml.h>
#include <pango/pango.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/html/CCHtmlPage.h"

class CCHtmlContainer final : public litehtml::document_container {
public:
    explicit CCHtmlContainer(const CCHtmlPageOptions& options);
    ~CCHtmlContainer();
    CCHtmlContainer(const CCHtmlContainer&) = delete;
    CCHtmlContainer& operator=(const CCHtmlContainer&) = delete;

    // Text runs (other than spaces) and pictures drawn so far.
    int drawnTexts() const { return m_drawnTexts; }
    int drawnImages() const { return m_drawnImages; }
    // The part of the page that is drawn (page points); borders are drawn
    // only there.
    void setCut(const litehtml::position& cut) { m_cut = cut; }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element>
    create_element(const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
                   const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    // Words at the places a line may break (pango's rules, so Chinese text
    // wraps between characters but never before a closing mark).
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

private:
    struct Font;
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

    // Saves the context and applies the clips litehtml asked for; the caller
    // restores it.
    void beginDrawing(cairo_t* cr) const;
    const Font* fontOf(litehtml::uint_ptr handle) const;
    PangoLayout* layoutFor(const Font& font, const char* text) const;
    // The picture of a src, or null (never loaded, remote, unreadable, or
    // past the page's budget).
    cairo_surface_t* imageOf(const std::string& src) const;
    // The file a src names, "" for none (remote, absolute, not found).
    std::string fileOf(const std::string& src);
    Surface decodeWithinBudget(const std::string& file);

    CCHtmlPageOptions m_options;
    PangoContext* m_context = nullptr;
    std::vector<std::unique_ptr<Font>> m_fonts;   // handle = index + 1; null once deleted
    std::map<std::string, std::string> m_sources; // src -> its file ("": none)
    std::map<std::string, Surface> m_images;      // by file; null: not drawable
    std::set<std::string> m_missing;              // files warned about
    unsigned long long m_decodedPixels = 0;
    bool m_overBudget = false;
    std::vector<litehtml::position> m_clips;
    litehtml::position m_cut;
    int m_drawnTexts = 0;
    int m_drawnImages = 0;
};
