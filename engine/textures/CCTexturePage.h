#pragma once
// A shared RGBA8888 GL texture holding many small pictures, so that sprites of
// different pictures draw without changing the bound texture (every change of
// texture between draws costs the GL driver memory until the frame ends).
//
// Each picture takes a cell of its padded size plus a gutter of one pixel on
// every side that repeats the padded picture's edge, so linear filtering at a
// picture's edge samples what edge clamping of a texture of its own gave.
// Pages use linear filtering and edge clamping; they are shared, so nobody
// changes their parameters.
//
// Ownership: pages are made on demand by place() and owned by this module; a
// page deletes its GL texture and itself when its last picture is freed. Main
// thread only, GL context current.
#include "engine/textures/CCShelfPacker.h"

class CCTexturePage {
public:
    // Side of a page in pixels and the largest padded picture side that is packed.
    static constexpr unsigned int kSide = 512;
    static constexpr unsigned int kMaxPictureSide = 128;

    // Where a picture sits: its padded picture's top-left pixel in the page.
    struct Place {
        CCTexturePage* page = nullptr;
        unsigned int x = 0, y = 0;
    };

    // Puts a w x h padded picture (RGBA rows, premultiplied or not as the
    // caller keeps track of) on a page with room; a failed place (too large,
    // null pixels) has a null page.
    static Place place(const unsigned char* rgba, unsigned int w, unsigned int h);
    // Gives the place back; the page goes with its last picture.
    static void free(const Place& place);
    // The GL context changed (a new view): the pages made so far take no new
    // pictures, and their textures, gone with their context, are not deleted.
    static void closePages();
    // Pages alive now, closed ones included.
    static unsigned int pageCount();

    unsigned int name() const { return m_name; }
    unsigned int side() const { return kSide; }

    CCTexturePage(const CCTexturePage&) = delete;
    CCTexturePage& operator=(const CCTexturePage&) = delete;

private:
    CCTexturePage();
    ~CCTexturePage();

    CCShelfPacker m_packer;
    unsigned int m_name = 0;
    bool m_closed = false;
};
