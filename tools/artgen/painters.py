"""One painter per kind of image. Each draws the whole picture into a context of
the image's pixel size, so the plain and the "-hd" file are the same drawing.
"""
import math
import re

import cairo

import style as S
from symbols import SYMBOLS


def element_of(name):
    """The element a name speaks of, if any."""
    lower = name.lower()
    m = re.match(r"(?:dragonitem|npchpicon|npchpbar|attackeffect)_(\d)", lower)
    if m:
        return S.ELEMENT_ORDER[min(int(m.group(1)), 5)]
    for key, element in (("_frie_", "fire"), ("fire", "fire"), ("water", "water"), ("thunder", "thunder"),
                         ("holy", "light"), ("dark", "dark"), ("_f_", "fire"), ("_w_", "water"), ("_t_", "thunder"),
                         ("tf_", "thunder"), ("wf_", "water"), ("ft_", "fire")):
        if key in lower:
            return element
    return None


def colour_of(name, default="blue"):
    lower = name.lower()
    for key in ("green", "blue", "red", "gold", "gray", "purple"):
        if key in lower:
            return S.BUTTON_COLOURS[key]
    if "cancel" in lower or "delete" in lower:
        return S.BUTTON_COLOURS["red"]
    if "ok" in lower:
        return S.BUTTON_COLOURS["green"]
    return S.BUTTON_COLOURS[default]


def symbol(cr, name, cx, cy, s, colour):
    fn = SYMBOLS.get(name)
    if fn:
        cr.save()
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        fn(cr, cx, cy, s, colour)
        cr.restore()


# --- backgrounds -----------------------------------------------------------------

BG_THEMES = {
    # name fragment: (top, bottom, pattern colour, pattern)
    "lottery_golden": ("#3a1a05", "#c07a12", "#ffd76a", "rays"),
    "lottery_normal": ("#0d1b4a", "#2a62c9", "#9fd0ff", "rays"),
    "carddetail": ("#20164a", "#5a3fa8", "#cdb8ff", "diamonds"),
    "streamer": ("#1b0b3a", "#6c2bd9", "#ffe08a", "streaks"),
    "scene_darkness": ("#0a0518", "#3a1d5c", "#b48cff", "mist"),
    "scene": ("#1d5fa8", "#7ecbff", "#ffffff", "hills"),
    "default@2x": ("#3da3ff", "#dff3ff", "#ffffff", "clouds"),
    "bg_main": ("#3c8ff0", "#e6f5ff", "#ffffff", "castle"),
    "newmain": ("#57b4ff", "#fff1d6", "#ffffff", "islands"),
    "main_bg_big": ("#1e2a6e", "#5b3fa8", "#c8b4ff", "arcane"),
    "": ("#4b8fe8", "#cfeaff", "#ffffff", "diamonds"),
}


def paint_background(cr, w, h, img, rng):
    key = next(k for k in BG_THEMES if k in img.name.lower())
    top, bottom, accent, pattern = BG_THEMES[key]
    top, bottom, accent = S.hex_rgb(top), S.hex_rgb(bottom), S.hex_rgb(accent)
    if key == "scene":
        # Each battle scene its own sky: hue from the scene number.
        n = int(re.sub(r"\D", "", img.name) or 1)
        hues = [("#1d5fa8", "#7ecbff"), ("#a8431d", "#ffc27e"), ("#1d7a4a", "#a8f0b8"), ("#5a1da8", "#d2a8ff"),
                ("#0f4a6e", "#8ee6ff"), ("#6e0f2f", "#ff9fb0")]
        top, bottom = (S.hex_rgb(c) for c in hues[(n - 1) % len(hues)])
    cr.rectangle(0, 0, w, h)
    cr.set_source(S.vertical_gradient(0, h, [(0, top), (1, bottom)]))
    cr.fill()
    if pattern == "diamonds":
        step = w / 8.0
        cr.set_source_rgba(*accent, 0.07)
        for iy in range(int(h / step) + 2):
            for ix in range(9):
                cx, cy = ix * step + (iy % 2) * step / 2, iy * step * 0.6
                cr.move_to(cx, cy - step * 0.22)
                cr.line_to(cx + step * 0.22, cy)
                cr.line_to(cx, cy + step * 0.22)
                cr.line_to(cx - step * 0.22, cy)
                cr.close_path()
        cr.fill()
        S.sparkles(cr, w, h, rng, 40, accent, 0.5, w / 640.0)
    elif pattern == "rays":
        cx, cy = w / 2, h * 0.42
        for i in range(24):
            a0, a1 = i * math.pi / 12, i * math.pi / 12 + math.pi / 28
            cr.move_to(cx, cy)
            cr.arc(cx, cy, max(w, h), a0, a1)
            cr.close_path()
        cr.set_source(S.radial(cx, cy, max(w, h) * 0.8, [(0, (*accent, 0.35)), (1, (*accent, 0.0))]))
        cr.fill()
        cr.set_source(S.radial(cx, cy, w * 0.45, [(0, (*accent, 0.6)), (1, (*accent, 0))]))
        cr.paint()
        S.sparkles(cr, w, h, rng, 60, accent, 0.7, w / 640.0)
    elif pattern == "streaks":
        for _ in range(40):
            x = rng.uniform(-w * 0.2, w)
            y = rng.uniform(0, h)
            length = rng.uniform(w * 0.2, w * 0.6)
            g = cairo.LinearGradient(x, y, x + length, y - length * 0.2)
            g.add_color_stop_rgba(0, *accent, 0)
            g.add_color_stop_rgba(0.8, *accent, rng.uniform(0.2, 0.6))
            g.add_color_stop_rgba(1, 1, 1, 1, 0)
            cr.set_source(g)
            cr.set_line_width(rng.uniform(1, 4) * w / 640.0)
            cr.move_to(x, y)
            cr.line_to(x + length, y - length * 0.2)
            cr.stroke()
    elif pattern == "mist":
        for _ in range(14):
            x, y, r = rng.uniform(0, w), rng.uniform(h * 0.3, h), rng.uniform(w * 0.15, w * 0.4)
            cr.set_source(S.radial(x, y, r, [(0, (*accent, 0.18)), (1, (*accent, 0))]))
            cr.paint()
        S.sparkles(cr, w, h, rng, 30, accent, 0.6, w / 640.0)
    elif pattern == "castle":
        _sun_and_clouds(cr, w, h, rng)
        # A far castle on a hill, blue with distance.
        far = S.mix(top, (0.35, 0.3, 0.6), 0.55)
        cx, base = w * 0.62, h * 0.62
        cr.move_to(0, h)
        cr.line_to(0, base + h * 0.05)
        cr.curve_to(w * 0.3, base - h * 0.02, w * 0.45, base - h * 0.04, cx, base - h * 0.03)
        cr.curve_to(w * 0.8, base - h * 0.02, w * 0.9, base + h * 0.02, w, base)
        cr.line_to(w, h)
        cr.close_path()
        cr.set_source_rgba(*far, 0.8)
        cr.fill()
        for dx, tw, th in ((-0.12, 0.05, 0.16), (-0.05, 0.06, 0.24), (0.03, 0.07, 0.3), (0.11, 0.05, 0.2), (0.17, 0.04, 0.13)):
            x0, top_y = cx + dx * w, base - th * h
            cr.rectangle(x0 - tw * w / 2, top_y, tw * w, th * h)
            cr.move_to(x0 - tw * w * 0.65, top_y)
            cr.line_to(x0, top_y - tw * w * 1.4)
            cr.line_to(x0 + tw * w * 0.65, top_y)
            cr.close_path()
        cr.set_source_rgba(*far, 0.9)
        cr.fill()
        for dx in (-0.05, 0.03, 0.11):
            cr.arc(cx + dx * w, base - h * 0.12, w * 0.008, 0, 2 * math.pi)
            cr.set_source_rgba(1, 0.9, 0.5, 0.8)
            cr.fill()
        _hills(cr, w, h, rng, bottom, (0.2, 0.5, 0.3), start=0.72)
    elif pattern == "islands":
        _sun_and_clouds(cr, w, h, rng)
        for k in range(4):
            ix, iy, iw = rng.uniform(0.1, 0.9) * w, (0.3 + k * 0.15) * h, rng.uniform(0.18, 0.32) * w
            cr.save()
            cr.translate(ix, iy)
            cr.move_to(-iw / 2, 0)
            cr.curve_to(-iw / 3, iw * 0.5, iw / 3, iw * 0.5, iw / 2, 0)
            cr.close_path()
            cr.set_source(S.vertical_gradient(0, iw * 0.4, [(0, S.hex_rgb("#9a7a5a")), (1, S.hex_rgb("#5a4a6a"))]))
            cr.fill()
            S.rounded_rect(cr, -iw / 2, -iw * 0.06, iw, iw * 0.1, iw * 0.05)
            cr.set_source_rgb(*S.hex_rgb("#6ed67a"))
            cr.fill()
            cr.restore()
        S.sparkles(cr, w, h, rng, 40, (1, 1, 0.9), 0.6, w / 640.0)
    elif pattern == "arcane":
        cx, cy, r = w / 2, h * 0.45, w * 0.55
        for k, rr in enumerate((1.0, 0.82, 0.6)):
            cr.arc(cx, cy, r * rr, 0, 2 * math.pi)
            cr.set_source_rgba(*accent, 0.12 - k * 0.02)
            cr.set_line_width(w * 0.006)
            cr.stroke()
        S.star_path(cr, cx, cy, r * 0.8, r * 0.4, 6, 0)
        cr.set_source_rgba(*accent, 0.08)
        cr.set_line_width(w * 0.004)
        cr.stroke()
        cr.set_source(S.radial(cx, cy, r, [(0, (*accent, 0.25)), (1, (*accent, 0))]))
        cr.paint()
        S.sparkles(cr, w, h, rng, 70, accent, 0.6, w / 640.0)
    elif pattern in ("hills", "clouds"):
        sun = (w * rng.uniform(0.2, 0.8), h * 0.22)
        cr.set_source(S.radial(sun[0], sun[1], w * 0.35, [(0, (1, 1, 0.9, 0.8)), (1, (1, 1, 0.9, 0))]))
        cr.paint()
        for layer in range(3):
            base = h * (0.6 + layer * 0.14)
            shade = S.mix(bottom, (0.1, 0.3, 0.2) if pattern == "hills" else (1, 1, 1), 0.35 + layer * 0.2)
            cr.move_to(0, h)
            x = 0
            cr.line_to(0, base)
            while x < w:
                nx = x + rng.uniform(w * 0.15, w * 0.35)
                cr.curve_to(x + (nx - x) * 0.3, base - rng.uniform(h * 0.02, h * 0.12), x + (nx - x) * 0.7,
                            base - rng.uniform(h * 0.02, h * 0.12), nx, base)
                x = nx
            cr.line_to(w, h)
            cr.close_path()
            cr.set_source_rgba(*shade, 0.55 + layer * 0.15)
            cr.fill()
    S.vignette(cr, w, h, 0.5)


def _sun_and_clouds(cr, w, h, rng):
    sun = (w * rng.uniform(0.2, 0.8), h * 0.16)
    cr.set_source(S.radial(sun[0], sun[1], w * 0.45, [(0, (1, 1, 0.92, 0.9)), (0.2, (1, 0.97, 0.8, 0.5)), (1, (1, 1, 0.9, 0))]))
    cr.paint()
    for _ in range(7):
        x, y, size = rng.uniform(-0.1, 1.1) * w, rng.uniform(0.08, 0.5) * h, rng.uniform(0.08, 0.16) * w
        for k in range(5):
            cr.arc(x + (k - 2) * size * 0.55, y - (size * 0.35 if k in (1, 2, 3) else 0) * (1 if k != 2 else 1.6),
                   size * (0.45 if k in (0, 4) else 0.6), 0, 2 * math.pi)
            cr.new_sub_path()
        cr.set_source_rgba(1, 1, 1, rng.uniform(0.45, 0.8))
        cr.fill()


def _hills(cr, w, h, rng, bottom, tint, start=0.6):
    for layer in range(3):
        base = h * (start + layer * 0.1)
        shade = S.mix(bottom, tint, 0.35 + layer * 0.2)
        cr.move_to(0, h)
        x = 0
        cr.line_to(0, base)
        while x < w:
            nx = x + rng.uniform(w * 0.15, w * 0.35)
            cr.curve_to(x + (nx - x) * 0.3, base - rng.uniform(h * 0.02, h * 0.08), x + (nx - x) * 0.7,
                        base - rng.uniform(h * 0.02, h * 0.08), nx, base)
            x = nx
        cr.line_to(w, h)
        cr.close_path()
        cr.set_source_rgba(*shade, 0.7 + layer * 0.1)
        cr.fill()


def _horizontal(x0, x1, stops):
    g = cairo.LinearGradient(x0, 0, x1, 0)
    for offset, colour in stops:
        if len(colour) == 4:
            g.add_color_stop_rgba(offset, *colour)
        else:
            g.add_color_stop_rgb(offset, *colour)
    return g


# --- panels and frames ------------------------------------------------------------


def sparkle_navy_body(cr, w, h, rng, x, y, iw, ih, r):
    """Faint gold sparkles over a navy panel's body, inside its rounded rim."""
    cr.save()
    S.rounded_rect(cr, x, y, iw, ih, r)
    cr.clip()
    S.sparkles(cr, w, h, rng, int(w * h / 4000) + 3, S.GOLD[1], 0.25, min(w, h) / 200.0)
    cr.restore()


def thin_rimmed_navy_panel(cr, w, h, rng, r, border_width, pad, inner_at, body_r, fill=None):
    """A navy panel with a thin gold rim, for screens that write close to its edges."""
    x, y, iw, ih = S.panel(cr, 0, 0, w, h, r=r, fill=fill or (S.NAVY_LIGHT, S.NAVY), border=S.GOLD,
                           border_width=border_width, pad=pad, inner_at=inner_at)
    sparkle_navy_body(cr, w, h, rng, x, y, iw, ih, body_r)


def paint_panel(cr, w, h, img, rng):
    name = img.name.lower()
    element = element_of(name)
    if name.startswith("public_title_bg") or "topbar" in name or "newhead_bg" in name or "text_taptostart_bg" in name:
        # Full-width bars: navy with a gold rim along the bottom.
        cr.rectangle(0, 0, w, h)
        cr.set_source(S.vertical_gradient(0, h, [(0, S.NAVY_LIGHT), (0.6, S.NAVY), (1, S.mix(S.NAVY, (0, 0, 0), 0.3))]))
        cr.fill()
        rim = max(2, h * 0.07)
        cr.rectangle(0, h - rim * 1.6, w, rim)
        cr.set_source(S.vertical_gradient(h - rim * 1.6, h - rim * 0.6, [(0, S.GOLD[1]), (1, S.GOLD[2])]))
        cr.fill()
        cr.rectangle(0, 0, w, h * 0.45)
        cr.set_source(S.vertical_gradient(0, h * 0.45, [(0, (1, 1, 1, 0.25)), (1, (1, 1, 1, 0))]))
        cr.fill()
        for i in range(int(w / (h * 0.8)) + 1):
            x = (i + 0.5) * h * 0.8
            S.star_path(cr, x, h * 0.45, h * 0.08, h * 0.03, 4, 0)
            cr.set_source_rgba(*S.GOLD[1], 0.25)
            cr.fill()
        if "newhead_bg" in name:
            # The experience bar's track: the header puts its 200 x 18 bar
            # from x 205 with its centre 60 under the top; the track's rim
            # shows round it, its body where the bar is not yet filled. The
            # nickname's letters begin 12 units under the bar: the track keeps
            # clear of them.
            u = w / img.width
            exp_track(cr, 201 * u, 49 * u, 208 * u, 22 * u)
        return
    if "tasklist_bg" in name or "loading_boxbg" in name:
        # The right half of a symmetric panel: the left edge is its centre line.
        full_w = w * 2
        cr.save()
        cr.translate(-w, 0)
        # Rows carry the screens' white texts: deep fills, the limited-time rows warmer.
        timed = "time" in name
        fill = (S.hex_rgb("#7a3e8e"), S.hex_rgb("#4a1f66")) if timed else (S.NAVY_LIGHT, S.NAVY)
        border = S.GOLD if timed or "loading" in name else S.RARITY_METAL["silver"]
        if "tasklist_bg" in name:
            # A list row is 560 units wide and writes 15 units in from its
            # left edge and up to 5 from its right one, its icons 5 outside
            # it: the picture overhangs the row by 16 on either side (short of
            # the screen frame's rails) with a thin rim, so every text and icon
            # stands on the body.
            u = w / img.width
            S.panel(cr, 0, 0, full_w, h, r=h * 0.18, fill=fill, border=border, border_width=5 * u, pad=2 * u,
                    inner_at=1.5)
        else:
            S.panel(cr, 0, 0, full_w, h, r=h * 0.2, fill=fill, border=border)
        cr.restore()
        return
    if element and (name in ("ft_bg.png", "wf_bg.png", "tf_bg.png") or name.startswith("elenment_")):
        paint_element_choice(cr, w, h, element, rng)
        return
    if name == "registered_nickname_bg.png":
        # Parchment with the nickname box: the screen's field lies over the
        # slot (design units 16 to 546 across, 121 to 169 down).
        # The typed text is dark: the slot is light. The screen writes its
        # prompt from 25 units in and the field comes within 14 of either
        # edge: a thin rim and small corners keep both on the parchment.
        u = w / 560.0
        S.panel(cr, 0, 0, w, h, r=14 * u, fill=(S.PANEL, S.PANEL_DEEP), border_width=6 * u, pad=2 * u,
                inner_at=1.5)
        S.rounded_rect(cr, 16 * u, 121 * u, 530 * u, 48 * u, 10 * u)
        cr.set_source(S.vertical_gradient(121 * u, 169 * u, [(0, S.hex_rgb("#eef4ff")), (1, (1, 1, 1))]))
        cr.fill_preserve()
        cr.set_source_rgb(*S.RARITY_METAL["silver"][0])
        cr.set_line_width(3 * u)
        cr.stroke()
        return
    if name in ("material_card_bg.png", "public_card_info_bg_batch.png"):
        # The combine page's panels carry captions and cards out to their
        # edges: a thin rim around a dark body.
        u = w / (596.0 if "batch" in name else 570.0)
        S.panel(cr, 0, 0, w, h, r=14 * u, fill=(S.NAVY_LIGHT, S.NAVY), border=S.GOLD, border_width=4 * u,
                pad=1 * u, inner=False)
        return
    if name == "system_notifi_bg.png":
        # The notices' web view covers the whole panel, its text 10 units in
        # from the sides and 20 from top and bottom: a thin rim, and the body
        # dark right out to it so that the white text reads everywhere. The
        # panel is narrow enough to stand clear of the screen frame's rails and
        # their scrolls, so the text never runs under them.
        u = w / 560.0
        S.panel(cr, 0, 0, w, h, r=18 * u, fill=(S.NAVY_LIGHT, S.NAVY), border=S.GOLD, border_width=4 * u,
                pad=1 * u, inner=False)
        return
    if name == "team_attribute_bg.png":
        # The team editor's totals: a navy band on top for the heading and the
        # leader's skill (light texts), parchment below for the brown value
        # lines, an element disc beside each of the five attack lines.
        u = w / 600.0
        S.panel(cr, 0, 0, w, h, r=18 * u, fill=(S.NAVY_LIGHT, S.NAVY), border=S.GOLD, border_width=4 * u,
                pad=1 * u, inner=False)
        top = h - 192 * u
        S.rounded_rect(cr, 10 * u, top, w - 20 * u, h - top - 10 * u, 12 * u)
        cr.set_source(S.vertical_gradient(top, h, [(0, S.PANEL), (1, S.PANEL_DEEP)]))
        cr.fill()
        for element, x, y in (("fire", 50, 77), ("light", 50, 29), ("water", 331, 125), ("thunder", 331, 77),
                              ("dark", 331, 29)):
            cx, cy = x * u, h - y * u
            cr.arc(cx, cy, 17 * u, 0, 2 * math.pi)
            cr.set_source_rgb(*S.ELEMENTS[element][0])
            cr.fill()
            paint_element_mark(cr, cx, cy, 10 * u, element)
        return
    if name == "10days_tap_bg.png":
        # The day grid's panel: its texts sit 8 units inside the top and 7 above
        # the bottom edge, so the rim is thin and the body dark all the way out;
        # gold lines set the text bands off from the grid.
        u = w / 600.0
        x, y, iw, ih = S.panel(cr, 0, 0, w, h, r=18 * u, fill=(S.NAVY_LIGHT, S.NAVY), border=S.GOLD,
                               border_width=4 * u, pad=1 * u, inner=False)
        for band in (38 * u, h - 36 * u):
            cr.rectangle(x + 14 * u, band, iw - 28 * u, 2 * u)
            cr.set_source_rgba(*S.GOLD[1], 0.7)
            cr.fill()
        cr.save()
        S.rounded_rect(cr, x, y, iw, ih, 14 * u)
        cr.clip()
        S.sparkles(cr, w, h, rng, int(w * h / 6000) + 3, S.GOLD[1], 0.18, min(w, h) / 200.0)
        cr.restore()
        return
    if name == "default_banner.png":
        # The start screen's banner to the invitation details: nothing is
        # written over it, so it says itself what a tap opens, in navy on the
        # parchment, beside a gift.
        x, y, iw, ih = S.panel(cr, 0, 0, w, h, fill=(S.PANEL, S.PANEL_DEEP))
        cx = x + ih * 0.55
        cr.arc(cx, h / 2, ih * 0.38, 0, 2 * math.pi)
        cr.set_source(S.radial(cx - ih * 0.1, h / 2 - ih * 0.1, ih * 0.5, [(0, S.NAVY_LIGHT), (1, S.NAVY)]))
        cr.fill_preserve()
        cr.set_source_rgb(*S.GOLD[1])
        cr.set_line_width(ih * 0.04)
        cr.stroke()
        symbol(cr, "gift", cx, h / 2, ih * 0.24, S.hex_rgb("#ff6f8a"))
        text_x = (cx + ih * 0.45 + x + iw) / 2
        draw_glyph(cr, "推荐好友", text_x, y + ih * 0.34, ih * 0.3, S.NAVY_LIGHT, S.NAVY, S.PANEL,
                   font="WenQuanYi Micro Hei")
        draw_glyph(cr, "好友填你的ID，一起得超稀有幻兽", text_x, y + ih * 0.72, ih * 0.13, S.NAVY, S.NAVY,
                   S.PANEL, font="WenQuanYi Micro Hei")
        return
    if name == "reward_img.png":
        # The round's reward, shown and not touched: the three prizes lie on
        # a flat, faded sash in a soft glow, with no rims or discs that would
        # read as buttons beside the day grid's.
        band_top, band_h = h * 0.3, h * 0.4
        cr.rectangle(0, band_top, w, band_h)
        cr.set_source(_horizontal(0, w, [(0, (*S.NAVY, 0)), (0.15, (*S.NAVY, 0.55)), (0.85, (*S.NAVY, 0.55)),
                                         (1, (*S.NAVY, 0))]))
        cr.fill()
        for edge in (band_top, band_top + band_h - 2):
            cr.rectangle(0, edge, w, 2)
            cr.set_source(_horizontal(0, w, [(0, (*S.GOLD[1], 0)), (0.2, (*S.GOLD[1], 0.8)), (0.8, (*S.GOLD[1], 0.8)),
                                             (1, (*S.GOLD[1], 0))]))
            cr.fill()
        for i, (sym, colour) in enumerate((("coin", S.hex_rgb("#ffcb3a")), ("gift", S.hex_rgb("#ff6f8a")),
                                           ("gem", S.hex_rgb("#49c7ff")))):
            cx = w * (0.2 + 0.3 * i)
            r = h * (0.42 if i == 1 else 0.32)
            cr.set_source(S.radial(cx, h / 2, r * 1.2, [(0, (1, 0.95, 0.7, 0.45)), (1, (1, 0.95, 0.7, 0))]))
            cr.paint()
            symbol(cr, sym, cx, h / 2, r * 0.62, colour)
        S.sparkles(cr, w, h, rng, 14, S.GOLD[1], 0.5, h / 120.0)
        return
    if element:
        # The element rows, and the gift row (its name reads as fire): that one
        # is 580 wide, so that its 收取 button, which ends 558 units in, stays
        # on the body inside the rim.
        base, light, dark = S.ELEMENTS[element]
        fill = (S.mix(base, light, 0.2), S.mix(base, dark, 0.45))
        if element == "light":
            # The rows write white and yellow over their fill: a pale gold
            # would swallow both, a deep one carries them.
            fill = (S.mix(base, dark, 0.8), S.mix(dark, (0, 0, 0), 0.35))
        if name.startswith("public_friend_"):
            # The friend and note rows: a friend row's button ends at the
            # picture's right edge and a note's text 10 units short of it, so
            # the row reaches the edge with a thin rim and no shadow margin.
            u = w / img.width
            x, y, iw, ih = S.panel(cr, 0, 0, w, h, r=h * 0.14, fill=fill, border=S.GOLD, border_width=4 * u,
                                   pad=0.5 * u, inner_at=1.5)
        else:
            x, y, iw, ih = S.panel(cr, 0, 0, w, h, fill=fill, border=S.GOLD)
        # A faint element glow behind the row's content.
        cr.save()
        S.rounded_rect(cr, x, y, iw, ih, min(iw, ih) * 0.15)
        cr.clip()
        cr.set_source(S.radial(x + iw * 0.15, y + ih * 0.5, ih * 1.4, [(0, (*light, 0.6)), (1, (*light, 0))]))
        cr.paint()
        cr.restore()
        return
    if "side_bar" in name:
        S.rounded_rect(cr, 0, 0, w, h, w / 2)
        cr.set_source_rgba(*S.NAVY, 0.5 if "bg" in name else 1.0)
        cr.fill()
        return
    if name in ("bg_main.png", "alert_bg_small.png"):
        # The pop-up boxes. Their screens set titles 30 to 60 units under the top
        # edge and texts 40 units in from the sides, so the rim stays thin and the
        # corners small enough to leave those places on the navy body. The small
        # box, placed high, stands 6 units above the screen's top edge: its margin
        # is wide enough to keep the whole rim on screen.
        u = w / img.width
        margin = 12 if name == "alert_bg_small.png" else 6
        x, y, iw, ih = S.panel(cr, 0, 0, w, h, r=min(w, h) * 0.1, fill=(S.NAVY_LIGHT, S.NAVY), border=S.GOLD,
                               border_width=14 * u, pad=margin * u, inner_at=1.3)
        cr.save()
        S.rounded_rect(cr, x, y, iw, ih, min(iw, ih) * 0.08)
        cr.clip()
        S.sparkles(cr, w, h, rng, int(w * h / 5000) + 3, S.GOLD[1], 0.18, min(w, h) / 200.0)
        cr.restore()
        return
    if name == "personal_info_bg.png":
        # The profile: the ID, nickname and level in bright colours on a navy
        # top, the lower grid's brown values on a parchment band (its lowest
        # 145 units); the rim is thin, as the texts come 20 units from the edges
        # and the Copy and Edit buttons end 10 units short of the right one.
        u = w / img.width
        x, y, iw, ih = S.panel(cr, 0, 0, w, h, r=min(w, h) * 0.06, fill=(S.NAVY_LIGHT, S.NAVY), border=S.GOLD,
                               border_width=4 * u, pad=1 * u, inner=False)
        cr.save()
        S.rounded_rect(cr, x, y, iw, ih, min(iw, ih) * 0.05)
        cr.clip()
        band = 145 * u
        cr.rectangle(x, h - band, iw, band)
        cr.set_source(S.vertical_gradient(h - band, h, [(0, S.PANEL), (1, S.PANEL_DEEP)]))
        cr.fill()
        cr.rectangle(x, h - band - 2 * u, iw, 3 * u)
        cr.set_source_rgb(*S.GOLD[1])
        cr.fill()
        cr.restore()
        # The EXP bar's track: the profile puts the 256 x 24 bar with its
        # lower left corner at (285, 176) from the panel's foot, its frame
        # standing EXP_FRAME_SIDE in from either end.
        exp_track(cr, (285 + EXP_FRAME_SIDE) * u, h - 200 * u, (256 - 2 * EXP_FRAME_SIDE) * u, 24 * u)
        return
    if name == "carddetail_box.png":
        # The card detail's stats: the card's picture sits 40 units from the
        # left, the HP value and the COST 34 from the top and the EXP bar ends
        # 62 from the right, so a thin rim keeps them all on the dark body.
        u = w / 640.0
        thin_rimmed_navy_panel(cr, w, h, rng, r=26 * u, border_width=8 * u, pad=4 * u,
                               inner_at=1.4, body_r=18 * u)
        return
    if name == "composite_textbg.png":
        # The stat lines under a summoned or combined card: the summon writes
        # them 20 units from the panel's left edge and close under its top, so
        # the rim is thin, the corners small and the body dark out to them.
        u = w / 640.0
        thin_rimmed_navy_panel(cr, w, h, rng, r=12 * u, border_width=5 * u, pad=2 * u,
                               inner_at=1.5, body_r=8 * u)
        return
    if name == "attackselect_bg.png":
        # The helper team panel: its screen writes the leader skills 26 units in
        # from either side and lines six cards up from edge to edge, 12 units
        # short of either side, so the rim is thinner than that and the corners
        # small. The task's name stands on the line just above it, down to 14
        # units under the picture's top: the panel begins below that.
        u = w / img.width
        top = 22 * u
        cr.save()
        cr.translate(0, top)
        thin_rimmed_navy_panel(cr, w, h - top, rng, r=20 * u, border_width=5 * u, pad=2 * u,
                               inner_at=1.3, body_r=14 * u)
        cr.restore()
        return
    if name == "cardoverview_bg.png":
        # The card summary's column stands on it over a dimmed page: the
        # owner's and the card's names, the picture with its stat lines and
        # the three buttons, 20 units inside either side at the widest.
        u = w / img.width
        thin_rimmed_navy_panel(cr, w, h, rng, r=28 * u, border_width=6 * u, pad=4 * u,
                               inner_at=1.4, body_r=20 * u)
        return
    if name == "gold_summon_bg.png":
        # A summon row centres its name 100 units from the left edge, up to 45
        # units in: a thin rim keeps the whole name on the dark body. Its
        # description is written in a sky blue, which only a deep body sets off.
        u = w / img.width
        thin_rimmed_navy_panel(cr, w, h, rng, r=30 * u, border_width=8 * u, pad=4 * u,
                               inner_at=1.4, body_r=22 * u, fill=(S.hex_rgb("#202858"), S.hex_rgb("#12173a")))
        return
    if name in ("evolvesynthetize_cardinfo_bg.png", "evolve_material_card_bg.png"):
        # The evolution page stacks three of these and its start button under
        # them above the tip bar, so they are no taller than their contents:
        # headings 15 to 22 units from the left edge, the stars close under
        # the top. A thin rim keeps them all on the dark body.
        u = w / img.width
        thin_rimmed_navy_panel(cr, w, h, rng, r=16 * u, border_width=4 * u, pad=2 * u,
                               inner_at=1.4, body_r=10 * u)
        return
    if name == "mainpage_card_showbg.png":
        # The home page's card boxes: their captions stand 18 units from the
        # left edge and 22 under the top, so a thin rim and small corners keep
        # them on the dark body.
        u = w / img.width
        thin_rimmed_navy_panel(cr, w, h, rng, r=18 * u, border_width=7 * u, pad=3 * u,
                               inner_at=1.4, body_r=12 * u)
        return
    dark_panel = any(k in name for k in ("alert", "dialog", "notifi", "info_bg", "battle", "round", "attackselect",
                                         "composite_textbg", "mainpage_card_showbg", "invite_way"))
    if "systembox" in name:
        # The root screen's tip bar: its tips scroll by in gold, which only a
        # deep bar keeps readable. The marquee clips its text to the picture's
        # box, so the bar fills the box sideways: no shadow margin, nearly
        # square ends. Its top 10 units stay empty: the pages' lowest buttons
        # and pop-ups end just under the box's top edge, and their lower rims
        # show there; the tips are written lower down, clear of that band.
        u = w / img.width
        top = 10 * u
        S.panel(cr, 0, top, w, h - top, r=(h - top) * 0.12, fill=(S.NAVY_LIGHT, S.NAVY),
                border=S.RARITY_METAL["silver"], border_width=max(2, (h - top) * 0.06), inner=False, shadow=False)
        return
    if name == "public_invite_way_bg.png":
        # The invitation bar. Its buttons stand 10 units above its bottom edge
        # but draw their discs from 32 up (their pictures leave the foot
        # empty), and the profile puts the bar's lowest 20 units under the tip
        # marquee: the bar's body begins 22 units up, the space below is
        # empty. Its heading is written 112 units up at the left; the mail
        # button sits in a well at the left, the SMS button (only where the
        # device sends texts) beside it; the right end says what an
        # invitation brings.
        u = w / img.width
        foot = 22 * u
        body_h = h - foot
        x, y, iw, ih = S.panel(cr, 0, 0, w, body_h, r=18 * u, fill=(S.NAVY_LIGHT, S.NAVY), border=S.GOLD,
                               border_width=4 * u, pad=1 * u, inner_at=1.5)
        sparkle_navy_body(cr, w, body_h, rng, x, y, iw, ih, 12 * u)
        cr.rectangle(x + 10 * u, h - 108 * u, iw - 20 * u, 2 * u)
        cr.set_source_rgba(*S.GOLD[1], 0.7)
        cr.fill()
        cx, cy = 144 * u, h - 70 * u
        cr.arc(cx, cy, 42 * u, 0, 2 * math.pi)
        cr.set_source(S.radial(cx, cy, 42 * u, [(0, S.mix(S.NAVY, (0, 0, 0), 0.45)), (1, S.NAVY)]))
        cr.fill_preserve()
        cr.set_source_rgba(*S.GOLD[1], 0.8)
        cr.set_line_width(2 * u)
        cr.stroke()
        tx = 360 * u
        symbol(cr, "gift", 505 * u, h - 70 * u, 24 * u, S.hex_rgb("#ff6f8a"))
        draw_glyph(cr, "好友填你的ID注册", tx - 10 * u, h - 86 * u, 22 * u, (1, 1, 1), S.PANEL, S.NAVY,
                   font="WenQuanYi Micro Hei")
        draw_glyph(cr, "一起得超稀有幻兽", tx, h - 52 * u, 22 * u, S.GOLD[1], S.GOLD[0], S.NAVY,
                   font="WenQuanYi Micro Hei")
        return
    if name == "public_input_bg.png":
        # The bar that holds a white text box (the home page's notices, the
        # note and search fields) and, on the home page, the gift icon: a deep
        # tray, so the box inside stands out as the one white field.
        u = w / img.width
        x, y, iw, ih = S.panel(cr, 0, 0, w, h, r=h * 0.3, fill=(S.NAVY_LIGHT, S.NAVY),
                               border=S.RARITY_METAL["silver"], border_width=3 * u, pad=1 * u, inner=False)
        cr.rectangle(x + h * 0.2, y + ih * 0.08, iw - h * 0.4, ih * 0.2)
        cr.set_source_rgba(1, 1, 1, 0.08)
        cr.fill()
        return
    inputs = "input" in name
    if inputs:
        x, y, iw, ih = S.panel(cr, 0, 0, w, h, r=h * 0.3, fill=(S.hex_rgb("#ffffff"), S.hex_rgb("#eef4ff")),
                               border=S.RARITY_METAL["silver"], border_width=max(2, h * 0.06), inner=False)
        cr.rectangle(x + h * 0.1, y + h * 0.06, iw - h * 0.2, ih * 0.25)
        cr.set_source_rgba(0.2, 0.3, 0.6, 0.08)
        cr.fill()
        return
    if "frame" in name:
        # Half of the screen's left edge: a gold rail with a scroll at its outer end
        # (the top for frame1, the bottom for frame2); screens mirror it for the right.
        top = name.endswith("1.png")
        rail = w * 0.42
        x0 = w * 0.12
        cr.rectangle(x0, 0, rail, h)
        cr.set_source(_horizontal(x0, x0 + rail, [(0, S.GOLD[2]), (0.4, S.GOLD[1]), (1, S.GOLD[0])]))
        cr.fill()
        cr.rectangle(x0 + rail * 0.35, 0, rail * 0.18, h)
        cr.set_source_rgba(*S.NAVY, 0.35)
        cr.fill()
        cy = w * 0.5 if top else h - w * 0.5
        cr.arc(w * 0.5, cy, w * 0.45, 0, 2 * math.pi)
        cr.set_source(S.radial(w * 0.4, cy - w * 0.1, w * 0.6, [(0, S.GOLD[1]), (0.6, S.GOLD[0]), (1, S.GOLD[2])]))
        cr.fill()
        S.star_path(cr, w * 0.5, cy, w * 0.3, w * 0.12, 4, 0)
        cr.set_source_rgb(*S.ELEMENTS["water"][0])
        cr.fill()
        for k in range(1, 5):
            y = h * k / 5
            S.star_path(cr, x0 + rail / 2, y, rail * 0.5, rail * 0.2, 4, 0)
            cr.set_source_rgb(*S.GOLD[1])
            cr.fill()
        return
    # The screens write white texts on their panels: deep navy bodies keep them
    # readable; parchment is kept for the few plain banners.
    parchment = any(k in name for k in ("banner", "nickname", "changename"))
    fill = (S.PANEL, S.PANEL_DEEP) if parchment and not dark_panel else (S.NAVY_LIGHT, S.NAVY)
    x, y, iw, ih = S.panel(cr, 0, 0, w, h, fill=fill)
    if fill[1] == S.NAVY:
        sparkle_navy_body(cr, w, h, rng, x, y, iw, ih, min(iw, ih) * 0.12)
    if img.symbol and max(w, h) <= 320:
        s = min(w, h) * 0.3
        symbol(cr, img.symbol, w / 2, h / 2, s, S.GOLD[0])


# The six tabs of the menu scene, in order: home, missions, cards, shop, summons, menu.
TAB_SYMBOLS = ["house", "sword", "cards", "bag", "crown", "gear"]


def paint_tabbar(cr, w, h, img, rng):
    """The menu scene's tab bar: six tab buttons with their pictograms, no words."""
    top = h * 0.12
    cr.rectangle(0, top, w, h - top)
    cr.set_source(S.vertical_gradient(top, h, [(0, S.NAVY_LIGHT), (0.5, S.NAVY), (1, S.mix(S.NAVY, (0, 0, 0), 0.4))]))
    cr.fill()
    cr.rectangle(0, top, w, h * 0.05)
    cr.set_source(S.vertical_gradient(top, top + h * 0.05, [(0, S.GOLD[1]), (1, S.GOLD[2])]))
    cr.fill()
    cell = w / 6.0
    for i, sym in enumerate(TAB_SYMBOLS):
        x = i * cell
        S.rounded_rect(cr, x + cell * 0.06, top + h * 0.12, cell * 0.88, h * 0.76 - top * 0.2, cell * 0.16)
        cr.set_source(S.vertical_gradient(top, h, [(0, (1, 1, 1, 0.16)), (1, (1, 1, 1, 0.03))]))
        cr.fill_preserve()
        cr.set_source_rgba(*S.GOLD[0], 0.55)
        cr.set_line_width(max(1, h * 0.012))
        cr.stroke()
        cx, cy, s = x + cell / 2, top + (h - top) * 0.48, min(cell, h) * 0.3
        cr.arc(cx, cy, s, 0, 2 * math.pi)
        cr.set_source(S.radial(cx - s * 0.3, cy - s * 0.3, s * 1.3, [(0, S.GOLD[1]), (0.7, S.GOLD[0]), (1, S.GOLD[2])]))
        cr.fill()
        symbol(cr, sym, cx, cy, s * 0.6, (1, 1, 1))
        if i:
            cr.move_to(x, top + h * 0.15)
            cr.line_to(x, h * 0.95)
            cr.set_source_rgba(0, 0, 0, 0.35)
            cr.set_line_width(2)
            cr.stroke()


# --- buttons ------------------------------------------------------------------------

def button_body(cr, w, h, colours, state="normal"):
    base, light, dark = colours
    if state == "disabled":
        base, light, dark = S.BUTTON_COLOURS["gray"]
    pressed = state == "pressed"
    r = min(h * 0.42, w * 0.3)
    pad = max(1.5, h * 0.04)
    depth = h * (0.04 if pressed else 0.09)
    x, y, bw, bh = pad, pad + (depth * 0.6 if pressed else 0), w - 2 * pad, h - 2 * pad - h * 0.09
    S.rounded_rect(cr, x, y + depth, bw, bh, r)
    cr.set_source_rgba(0.05, 0.0, 0.15, 0.35)
    cr.fill()
    S.rounded_rect(cr, x, y + depth * 0.5, bw, bh, r)
    cr.set_source_rgb(*S.mix(dark, (0, 0, 0), 0.25))
    cr.fill()
    S.rounded_rect(cr, x, y, bw, bh, r)
    top, bottom = (S.mix(base, (0, 0, 0), 0.15), base) if pressed else (light, base)
    cr.set_source(S.vertical_gradient(y, y + bh, [(0, top), (0.55, base), (1, S.mix(base, dark, 0.6))]))
    cr.fill_preserve()
    cr.set_source_rgb(*S.mix(dark, (0, 0, 0), 0.2))
    cr.set_line_width(max(1.5, h * 0.045))
    cr.stroke()
    if not pressed:
        S.gloss(cr, x + bh * 0.12, y + bh * 0.06, bw - bh * 0.24, bh * 0.8, r * 0.8, 0.45)
    return x, y, bw, bh


def paint_button(cr, w, h, img, rng, state="normal"):
    name = img.name.lower()
    if "startbtn" in name:
        r = min(w, h) * 0.45
        cr.arc(w / 2, h / 2 + r * 0.06, r, 0, 2 * math.pi)
        cr.set_source_rgba(0, 0, 0, 0.35)
        cr.fill()
        cr.arc(w / 2, h / 2, r, 0, 2 * math.pi)
        cr.set_source(S.radial(w * 0.42, h * 0.38, r * 1.3, [(0, S.GOLD[1]), (0.6, S.GOLD[0]), (1, S.GOLD[2])]))
        cr.fill()
        cr.arc(w / 2, h / 2, r * 0.78, 0, 2 * math.pi)
        cr.set_source(S.radial(w * 0.45, h * 0.4, r, [(0, S.hex_rgb("#ff9d7a")), (1, S.hex_rgb("#c2182d"))]))
        cr.fill()
        symbol(cr, "play", w / 2 + r * 0.08, h / 2, r * 0.45, (1, 1, 1))
        return
    colours = colour_of(name, "green" if "mainpage" in name else "blue")
    if img.name == "public_order_button.png":
        paint_sort_button(cr, w, h, colours)
        return
    x, y, bw, bh = button_body(cr, w, h, colours, state)
    sym = {"public_back_button.png": "back", "public_searchcriteria_button.png": "search"}.get(img.name)
    if "ok" in name.split("_")[-1]:
        sym = "check"
    if "cancel" in name:
        sym = "cross"
    if sym:
        symbol(cr, sym, x + bw / 2, y + bh / 2, bh * 0.3, (1, 1, 1))


def paint_sort_button(cr, w, h, colours):
    """The warehouse's sort button, over the title bar, where the bar itself
    writes the sort order's two lines across the button's middle: a frame
    round them with a clear body, the order's pictogram in a round badge at
    the right end, clear of the lines' ends."""
    base, light, dark = colours
    pad = max(1.5, h * 0.05)
    r = (h - 2 * pad) / 2
    line = max(2.0, h * 0.06)
    S.rounded_rect(cr, pad, pad, w - 2 * pad, h - 2 * pad, r)
    cr.set_source_rgba(0.02, 0.04, 0.12, 0.35)
    cr.set_line_width(line * 2.2)
    cr.stroke_preserve()
    cr.set_source(S.vertical_gradient(0, h, [(0, light), (0.5, base), (1, dark)]))
    cr.set_line_width(line)
    cr.stroke()
    cx, cy, cr_ = w - h * 0.42, h / 2, h * 0.27
    cr.arc(cx, cy, cr_, 0, 2 * math.pi)
    cr.set_source(S.radial(cx - cr_ * 0.3, cy - cr_ * 0.3, cr_ * 1.4, [(0, light), (0.6, base), (1, dark)]))
    cr.fill()
    symbol(cr, "sort", cx, cy, cr_ * 0.62, (1, 1, 1))


def paint_switch(cr, w, h, img, rng):
    on = "on" in img.name.lower().rsplit("_", 1)[-1]
    colours = S.BUTTON_COLOURS["green" if on else "gray"]
    S.rounded_rect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2)
    cr.set_source(S.vertical_gradient(0, h, [(0, S.mix(colours[2], (0, 0, 0), 0.2)), (1, colours[0])]))
    cr.fill()
    knob = h * 0.4
    cx = w - h / 2 if on else h / 2
    cr.arc(cx, h / 2 + 1, knob, 0, 2 * math.pi)
    cr.set_source_rgba(0, 0, 0, 0.3)
    cr.fill()
    cr.arc(cx, h / 2, knob, 0, 2 * math.pi)
    cr.set_source(S.radial(cx - knob * 0.3, h / 2 - knob * 0.3, knob * 1.4, [(0, (1, 1, 1)), (1, (0.8, 0.84, 0.9))]))
    cr.fill()


# --- icons and badges ----------------------------------------------------------------

def paint_icon(cr, w, h, img, rng):
    name = img.name.lower()
    s = min(w, h) * 0.5
    cx, cy = w / 2, h / 2
    element = element_of(name)
    colours = S.ELEMENTS[element] if element else None
    if name == "tap_icon.png":
        # Today's day on the login reward: a glowing green frame with a 领取
        # (collect) tab, plainly a button, over a see-through middle, as the
        # fifth days show their reward under it. The reward's amount is
        # written at its lower right: the pointing hand keeps to the left.
        u = w / img.width
        base, light, dark = S.BUTTON_COLOURS["green"]
        S.rounded_rect(cr, 3 * u, 3 * u, w - 6 * u, h - 6 * u, 14 * u)
        cr.set_source_rgba(*light, 0.3)
        cr.fill_preserve()
        cr.set_source(S.vertical_gradient(0, h, [(0, light), (0.5, base), (1, dark)]))
        cr.set_line_width(6 * u)
        cr.stroke()
        S.rounded_rect(cr, 7 * u, 7 * u, w - 14 * u, h - 14 * u, 10 * u)
        cr.set_source_rgba(1, 1, 1, 0.7)
        cr.set_line_width(1.5 * u)
        cr.stroke()
        tab_w, tab_h = 52 * u, 24 * u
        S.rounded_rect(cr, (w - tab_w) / 2, 0, tab_w, tab_h, tab_h / 2)
        cr.set_source(S.vertical_gradient(0, tab_h, [(0, light), (0.6, base), (1, dark)]))
        cr.fill_preserve()
        cr.set_source_rgb(*S.mix(dark, (0, 0, 0), 0.3))
        cr.set_line_width(1.5 * u)
        cr.stroke()
        draw_glyph(cr, "领取", w / 2, tab_h / 2, 16 * u, (1, 1, 1), (1, 1, 1), S.mix(dark, (0, 0, 0), 0.4),
                   font="WenQuanYi Micro Hei")
        symbol(cr, "hand", 24 * u, h - 26 * u, 17 * u, S.hex_rgb("#ffe0c8"))
        return
    if name in ("public_invite_mail_icon.png", "public_invite_sms_icon.png"):
        # The invitation bar's buttons: the bar stands them 10 units above its
        # bottom edge, which the profile's tip marquee covers, so the disc
        # fills the upper part of the picture and the foot stays empty.
        u = w / img.width
        cx, cy, r = w / 2, h - 60 * u, 38 * u
        cr.arc(cx, cy + 2 * u, r + 1 * u, 0, 2 * math.pi)
        cr.set_source_rgba(0, 0, 0, 0.3)
        cr.fill()
        cr.arc(cx, cy, r, 0, 2 * math.pi)
        cr.set_source(S.vertical_gradient(cy - r, cy + r, [(0, S.GOLD[1]), (0.5, S.GOLD[0]), (1, S.GOLD[2])]))
        cr.fill()
        ring = S.BUTTON_COLOURS["gold"]
        cr.arc(cx, cy, r * 0.84, 0, 2 * math.pi)
        cr.set_source(S.radial(cx - r * 0.25, cy - r * 0.3, r * 1.2, [(0, ring[1]), (0.7, ring[0]), (1, ring[2])]))
        cr.fill()
        S.gloss(cr, cx - r * 0.6, cy - r * 0.78, r * 1.2, r * 0.9, r * 0.45, 0.35)
        symbol(cr, img.symbol or "envelope", cx, cy, r * 0.52, (1, 1, 1))
        return
    if name.startswith("button_") or name.startswith("lv1_") or "invite_" in name or "reward_img" in name or name == "_img.png":
        # Menu icons: a round medallion carrying the pictogram.
        ring = S.BUTTON_COLOURS["gold"] if "invite" in name or "reward" in name else S.BUTTON_COLOURS["blue"]
        cr.arc(cx, cy + s * 0.05, s * 0.92, 0, 2 * math.pi)
        cr.set_source_rgba(0, 0, 0, 0.3)
        cr.fill()
        cr.arc(cx, cy, s * 0.9, 0, 2 * math.pi)
        cr.set_source(S.vertical_gradient(cy - s, cy + s, [(0, S.GOLD[1]), (0.5, S.GOLD[0]), (1, S.GOLD[2])]))
        cr.fill()
        cr.arc(cx, cy, s * 0.76, 0, 2 * math.pi)
        cr.set_source(S.radial(cx - s * 0.25, cy - s * 0.3, s * 1.2, [(0, ring[1]), (0.7, ring[0]), (1, ring[2])]))
        cr.fill()
        symbol(cr, img.symbol or "star", cx, cy, s * 0.48, (1, 1, 1))
        if "invite_" in name:
            # The tier: how many friends invited, as a number on a badge.
            tier = re.findall(r"\d+", name)
            if tier:
                bx, by, br = cx + s * 0.58, cy + s * 0.58, s * 0.4
                cr.arc(bx, by, br, 0, 2 * math.pi)
                cr.set_source_rgb(*S.hex_rgb("#c8312f"))
                cr.fill_preserve()
                cr.set_source_rgb(1, 1, 1)
                cr.set_line_width(s * 0.06)
                cr.stroke()
                draw_glyph(cr, tier[0], bx, by, br * 1.1, (1, 1, 1), S.GOLD[1], S.INK)
        return
    if name.startswith("buff_") or "skill" in name:
        good = "add_df" in name or "show" in name
        colours = S.BUTTON_COLOURS["green" if good else ("gray" if "none" in name else "purple")]
        S.rounded_rect(cr, 1, 1, w - 2, h - 2, s * 0.35)
        cr.set_source(S.vertical_gradient(0, h, [(0, colours[1]), (1, colours[2])]))
        cr.fill()
        sym = {"buff_add_df.png": "shield", "buff_gb.png": "sword", "buff_poisoning.png": "skull",
               "buff_time.png": "clock"}.get(img.name, "star")
        symbol(cr, sym, cx, cy, s * 0.62, (1, 1, 1))
        return
    sym = img.symbol or "star"
    if name == "newhead_energyicon.png":
        # The header writes the stamina timer 35 units right of where this
        # icon starts: the picture is narrower than that, the bolt as tall as
        # the picture allows.
        symbol(cr, "bolt", cx, cy, min(w / 1.3, h / 2.2), S.hex_rgb("#ffd93b"))
        return
    if name == "delete_icon.png":
        # One picture closes the notices and the invitation details and deletes
        # a note: a cross, which reads as both. A note row puts this button's
        # point (0.7, 0.6) 8 units under its top right corner: the cross stands
        # below and left of that point, inside the row's rim; the rest of the
        # picture is empty.
        u = w / 60.0
        cr.arc(21 * u, 33 * u, 15 * u, 0, 2 * math.pi)
        cr.set_source(S.radial(18 * u, 29 * u, 17 * u, [(0, S.hex_rgb("#ff7a6e")), (1, S.hex_rgb("#b8231c"))]))
        cr.fill_preserve()
        cr.set_source_rgb(1, 1, 1)
        cr.set_line_width(2.5 * u)
        cr.stroke()
        arm = 6.5 * u
        for dx in (-arm, arm):
            cr.move_to(21 * u - dx, 33 * u - arm)
            cr.line_to(21 * u + dx, 33 * u + arm)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_line_width(4 * u)
        cr.stroke()
        return
    colour = colours[0] if colours else {
        "gift": S.hex_rgb("#ff6f8a"), "box": S.hex_rgb("#c9813a"), "coin": S.hex_rgb("#ffcb3a"),
        "gem": S.hex_rgb("#49c7ff"), "bolt": S.hex_rgb("#ffd93b"), "crown": S.hex_rgb("#ffcb3a"),
        "hand": S.hex_rgb("#ffe0c8"), "pause": (1, 1, 1), "trash": S.hex_rgb("#ff6f6f"),
    }.get(sym, S.hex_rgb("#6fb8ff"))
    if sym == "box" and "gold" in name:
        colour = S.GOLD[0]
    if name.startswith("card_box") or name.startswith("gift_"):
        kind = re.findall(r"\d+", name)
        rarity = int(kind[0]) if kind and name.startswith("card_box") else 3
        colour = [S.RARITY_METAL["bronze"][0], S.RARITY_METAL["bronze"][0], S.RARITY_METAL["silver"][0],
                  S.RARITY_METAL["silver"][0], S.RARITY_METAL["gold"][0]][min(rarity, 5) - 1] if name.startswith("card_box") else colour
        if name.startswith("gift_"):
            sym = {"gold": "coin", "coin": "coin", "gem": "gem", "diamond": "gem", "stone": "gem", "friendpoint": "heart", "pt": "heart",
                   "stamina": "bolt", "power": "potion", "exp": "star", "unknown": "question"}.get(name[5:-4], "gift")
            colour = {"coin": S.hex_rgb("#ffcb3a"), "gem": S.hex_rgb("#49c7ff"), "heart": S.hex_rgb("#ff6fb5"),
                      "bolt": S.hex_rgb("#ffd93b"), "potion": S.hex_rgb("#5ee07a"), "star": S.hex_rgb("#ffcb3a")}.get(sym, colour)
        cr.set_source(S.radial(cx, cy, s, [(0, (1, 1, 0.8, 0.6)), (1, (1, 1, 0.8, 0))]))
        cr.paint()
    if "open" in name:
        cr.set_source(S.radial(cx, cy - s * 0.3, s, [(0, (1, 0.95, 0.6, 0.9)), (1, (1, 0.9, 0.5, 0))]))
        cr.paint()
    symbol(cr, sym, cx, cy, s * 0.82, colour)


def paint_badge(cr, w, h, img, rng):
    name = img.name.lower()
    s = min(w, h) / 2
    element = element_of(name)
    base, light, dark = S.ELEMENTS[element] if element else S.BUTTON_COLOURS["red"]
    cr.arc(w / 2, h / 2, s * 0.92, 0, 2 * math.pi)
    cr.set_source_rgb(1, 1, 1)
    cr.fill()
    cr.arc(w / 2, h / 2, s * 0.78, 0, 2 * math.pi)
    cr.set_source(S.radial(w * 0.4, h * 0.35, s * 1.2, [(0, light), (0.6, base), (1, dark)]))
    cr.fill()
    if element:
        paint_element_mark(cr, w / 2, h / 2, s * 0.55, element)
    else:
        S.gloss(cr, w * 0.2, h * 0.15, w * 0.6, h * 0.6, s * 0.3, 0.5)


def paint_element_choice(cr, w, h, element, rng):
    """A starting element's picture: its colours, its mark in a great gem and
    a ring of smaller gems; wide on the choice screen, tall on the confirmation."""
    base, light, dark = S.ELEMENTS[element]
    x, y, iw, ih = S.panel(cr, 0, 0, w, h, fill=(S.mix(base, light, 0.25), S.mix(base, dark, 0.55)), border=S.GOLD)
    cr.save()
    S.rounded_rect(cr, x, y, iw, ih, min(iw, ih) * 0.12)
    cr.clip()
    wide = w > h
    cx, cy = (x + iw * 0.5, y + ih * 0.5) if wide else (x + iw * 0.5, y + ih * 0.42)
    cr.set_source(S.radial(cx, cy, max(iw, ih) * 0.6, [(0, (*light, 0.75)), (1, (*light, 0))]))
    cr.paint()
    S.sparkles(cr, w, h, rng, int(w * h / 3000) + 5, (1, 1, 1), 0.35, min(w, h) / 160.0)
    r = min(iw, ih) * (0.36 if wide else 0.3)
    sides = GEM_SHAPES[element]
    rotation = -math.pi / 2 if sides != 4 else 0
    gem_path(cr, cx, cy, r, sides, rotation)
    cr.set_source(S.radial(cx - r * 0.3, cy - r * 0.35, r * 1.6, [(0, light), (0.45, base), (1, dark)]))
    cr.fill_preserve()
    cr.set_source_rgb(*S.GOLD[1])
    cr.set_line_width(max(2, r * 0.06))
    cr.stroke()
    paint_element_mark(cr, cx, cy, r * 0.5, element)
    small = r * 0.22
    for i in range(8 if not wide else 6):
        a = i * 2 * math.pi / (8 if not wide else 6)
        px = cx + math.cos(a) * r * (1.45 if not wide else 2.2) * (1 if not wide else 1)
        py = cy + math.sin(a) * r * (1.45 if not wide else 0.85)
        gem_path(cr, px, py, small, sides, rotation)
        cr.set_source(S.radial(px - small * 0.3, py - small * 0.3, small * 1.5, [(0, light), (1, base)]))
        cr.fill()
    cr.restore()


def paint_element_mark(cr, cx, cy, s, element):
    """The pictogram of an element (flame, drop, leaf-bolt, sun, moon, heart) in white."""
    cr.save()
    cr.set_source_rgba(1, 1, 1, 0.95)
    if element == "fire":
        cr.move_to(cx, cy - s)
        cr.curve_to(cx + s * 0.9, cy - s * 0.1, cx + s * 0.7, cy + s, cx, cy + s)
        cr.curve_to(cx - s * 0.7, cy + s, cx - s * 0.9, cy - s * 0.1, cx - s * 0.2, cy - s * 0.35)
        cr.curve_to(cx - s * 0.1, cy, cx + s * 0.05, cy - s * 0.5, cx, cy - s)
        cr.fill()
    elif element == "water":
        cr.move_to(cx, cy - s)
        cr.curve_to(cx + s * 0.3, cy - s * 0.4, cx + s * 0.75, cy, cx + s * 0.7, cy + s * 0.35)
        cr.arc(cx, cy + s * 0.3, s * 0.7, 0, math.pi)
        cr.curve_to(cx - s * 0.75, cy, cx - s * 0.3, cy - s * 0.4, cx, cy - s)
        cr.fill()
    elif element == "thunder":
        SYMBOLS["bolt"](cr, cx, cy, s, (1, 1, 1))
    elif element == "light":
        cr.arc(cx, cy, s * 0.45, 0, 2 * math.pi)
        cr.fill()
        for i in range(8):
            a = i * math.pi / 4
            cr.move_to(cx + math.cos(a) * s * 0.6, cy + math.sin(a) * s * 0.6)
            cr.line_to(cx + math.cos(a) * s * 1.0, cy + math.sin(a) * s * 1.0)
        cr.set_line_width(s * 0.18)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.stroke()
    elif element == "dark":
        cr.arc(cx, cy, s * 0.85, 0, 2 * math.pi)
        cr.new_sub_path()
        cr.arc_negative(cx + s * 0.4, cy - s * 0.25, s * 0.7, 2 * math.pi, 0)
        cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        cr.fill()
    else:
        SYMBOLS["heart"](cr, cx, cy, s, (1, 1, 1))
    cr.restore()


# --- bars ------------------------------------------------------------------------------

# The EXP frame's and fill's distance from their 256-unit pictures' ends.
EXP_FRAME_SIDE = 10
EXP_FILL_SIDE = 14


def exp_track(cr, x, y, w, h):
    """A bar's empty track: a gold rim round a deep body, the fill drawn over it."""
    r = h / 2
    S.rounded_rect(cr, x, y, w, h, r)
    cr.set_source(S.vertical_gradient(y, y + h, [(0, S.GOLD[1]), (0.5, S.GOLD[0]), (1, S.GOLD[2])]))
    cr.fill()
    inset = max(1.5, h * 0.18)
    S.rounded_rect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, r - inset)
    cr.set_source(S.vertical_gradient(y, y + h, [(0, S.hex_rgb("#1a1440")), (1, S.hex_rgb("#3a3470"))]))
    cr.fill()


def paint_bar(cr, w, h, img, rng):
    name = img.name.lower()
    horizontal = w >= h
    if not horizontal:
        S.rounded_rect(cr, 0, 0, w, h, w / 2)
        cr.set_source_rgba(*S.NAVY, 0.45 if "bg" in name else 1.0)
        cr.fill()
        if "bg" not in name:
            S.rounded_rect(cr, w * 0.25, h * 0.05, w * 0.3, h * 0.9, w * 0.15)
            cr.set_source_rgba(1, 1, 1, 0.4)
            cr.fill()
        return
    background = "bg" in name or name.endswith("barbg.png") or "expbg" in name
    r = h / 2
    if background:
        if name == "public_needexp_barbg.png":
            # The EXP frame stands EXP_FRAME_SIDE in from its picture's ends,
            # where the profile's track stands too (see exp_track).
            side = EXP_FRAME_SIDE * w / img.width
            cr.translate(side, 0)
            w -= 2 * side
        exp_track(cr, 0, 0, w, h)
        return
    if name in ("public_needexp_bar.png", "public_chargeexp_bar.png"):
        # The EXP bars are as big as their frame ("public_needexp_barbg.png"),
        # which screens put them on at its corner: the fill keeps clear of the
        # frame's rim, and, where a screen shows a bar alone, of the lines
        # written above and below it. The profile shows one alone with its
        # left end 10 units left of the level's caption: the fill and its
        # frame begin that far in, so that they line up under the caption.
        u = w / img.width
        inset = 4 * u
        side = EXP_FILL_SIDE * u
        cr.translate(side, inset)
        w, h = w - 2 * side, h - 2 * inset
        r = h / 2
    element = element_of(name)
    if element:
        base, light, dark = S.ELEMENTS[element]
    elif "energy" in name:
        base, light, dark = S.hex_rgb("#3fd9ff"), S.hex_rgb("#c8f6ff"), S.hex_rgb("#0a7fb0")
    elif "exp" in name or "xp" in name:
        base, light, dark = S.hex_rgb("#ffcf3a"), S.hex_rgb("#fff4b0"), S.hex_rgb("#c07a00")
    elif "hp" in name or "blood" in name:
        # The team's HP stands over this bar in bright green digits: a deep
        # green fill sets them off.
        base, light, dark = S.hex_rgb("#1c8a3c"), S.hex_rgb("#5cc878"), S.hex_rgb("#0a4a1e")
    else:
        base, light, dark = S.hex_rgb("#4fb4ff"), S.hex_rgb("#c8ecff"), S.hex_rgb("#1560b0")
    S.rounded_rect(cr, 0, 0, w, h, r)
    cr.set_source(S.vertical_gradient(0, h, [(0, light), (0.45, base), (1, dark)]))
    cr.fill()
    # Diagonal sheen stripes make the fill read as moving liquid.
    cr.save()
    S.rounded_rect(cr, 0, 0, w, h, r)
    cr.clip()
    step = h * 1.4
    x = -h
    while x < w + h:
        cr.move_to(x, h)
        cr.line_to(x + h * 0.6, 0)
        cr.line_to(x + h * 1.1, 0)
        cr.line_to(x + h * 0.5, h)
        cr.close_path()
        x += step
    cr.set_source_rgba(1, 1, 1, 0.14)
    cr.fill()
    cr.rectangle(0, 0, w, h * 0.4)
    cr.set_source_rgba(1, 1, 1, 0.3)
    cr.fill()
    cr.restore()


# --- stars and arrows ---------------------------------------------------------------

def paint_star(cr, w, h, img, rng):
    s = min(w, h) / 2
    S.star_path(cr, w / 2, h / 2 + s * 0.06, s * 0.95, s * 0.42)
    cr.set_source_rgba(0, 0, 0, 0.3)
    cr.fill()
    S.star_path(cr, w / 2, h / 2, s * 0.92, s * 0.4)
    cr.set_source(S.radial(w * 0.42, h * 0.35, s, [(0, (1, 1, 0.85)), (0.5, S.GOLD[0]), (1, S.GOLD[2])]))
    cr.fill_preserve()
    cr.set_source_rgb(*S.mix(S.GOLD[2], (0, 0, 0), 0.3))
    cr.set_line_width(max(1, s * 0.07))
    cr.stroke()
    S.star_path(cr, w * 0.44, h * 0.42, s * 0.3, s * 0.12, 4, 0)
    cr.set_source_rgba(1, 1, 1, 0.8)
    cr.fill()


def paint_arrow(cr, w, h, img, rng):
    name = img.name.lower()
    if "hand" in name or img.symbol == "hand":
        symbol(cr, "hand", w / 2, h / 2, min(w, h) * 0.45, (1, 0.9, 0.8))
        return
    if "clockbigarrow" in name:
        S.rounded_rect(cr, w * 0.2, 0, w * 0.6, h, w * 0.3)
        cr.set_source_rgb(*S.INK)
        cr.fill()
        return
    if "elements" in name:
        up = "up" in name
        colours = S.BUTTON_COLOURS["green" if up else "red"]
        cr.save()
        if not up:
            cr.translate(w / 2, h / 2)
            cr.rotate(math.pi)
            cr.translate(-w / 2, -h / 2)
        cr.move_to(w / 2, h * 0.08)
        cr.line_to(w * 0.92, h * 0.55)
        cr.line_to(w * 0.64, h * 0.55)
        cr.line_to(w * 0.64, h * 0.92)
        cr.line_to(w * 0.36, h * 0.92)
        cr.line_to(w * 0.36, h * 0.55)
        cr.line_to(w * 0.08, h * 0.55)
        cr.close_path()
        cr.set_source(S.vertical_gradient(0, h, [(0, colours[1]), (1, colours[0])]))
        cr.fill_preserve()
        cr.set_source_rgb(*colours[2])
        cr.set_line_width(max(1, w * 0.06))
        cr.stroke()
        cr.restore()
        return
    if "novicearrow" in name:
        # The tutorial board's move arrow: it points right along the row (the
        # game turns it for moves to the left); the long one spans six cells
        # and is scaled down to the move's length.
        head = min(w * 0.45, h * 0.9)
        cr.move_to(w * 0.03, h * 0.32)
        cr.line_to(w - head, h * 0.32)
        cr.line_to(w - head, h * 0.05)
        cr.line_to(w * 0.97, h * 0.5)
        cr.line_to(w - head, h * 0.95)
        cr.line_to(w - head, h * 0.68)
        cr.line_to(w * 0.03, h * 0.68)
        cr.close_path()
        cr.set_source(S.vertical_gradient(0, h, [(0, S.GOLD[1]), (0.6, S.GOLD[0]), (1, S.hex_rgb("#ff8a1f"))]))
        cr.fill_preserve()
        cr.set_source_rgb(*S.mix(S.GOLD[2], (0, 0, 0), 0.3))
        cr.set_line_width(max(1, h * 0.05))
        cr.stroke()
        return
    if name == "arrow.png":
        # The tutorial's guide arrow: it points down-left and its tip is the
        # picture's bottom-left corner, where the game pins it to its target;
        # the game mirrors it so that its body always lies inside the screen.
        m = max(1.0, w * 0.05)
        span = w - 2 * m                     # the tip's corner to the far one
        head = span * 0.6                    # the head's sides along the edges
        half = span * 0.13                   # the shaft's half-width across
        tip_x, tip_y = m, h - m
        d = half / math.sqrt(2)
        end = span - d                       # the shaft's end stays inside
        cr.move_to(tip_x, tip_y)
        cr.line_to(tip_x + head, tip_y)
        cr.line_to(tip_x + head / 2 + d, tip_y - head / 2 + d)
        cr.line_to(tip_x + end + d, tip_y - end + d)
        cr.line_to(tip_x + end - d, tip_y - end - d)
        cr.line_to(tip_x + head / 2 - d, tip_y - head / 2 - d)
        cr.line_to(tip_x, tip_y - head)
        cr.close_path()
        cr.set_source(S.vertical_gradient(0, h, [(0, S.GOLD[1]), (0.6, S.GOLD[0]), (1, S.hex_rgb("#ff8a1f"))]))
        cr.fill_preserve()
        cr.set_source_rgb(*S.mix(S.GOLD[2], (0, 0, 0), 0.3))
        cr.set_line_width(max(1, w * 0.05))
        cr.stroke()
        return
    # A downward pointing arrow or a right-pointing chevron.
    down = name == "composite_arrow.png"
    cr.save()
    if not down:
        cr.translate(w / 2, h / 2)
        cr.rotate(-math.pi / 2)
        cr.translate(-h / 2, -w / 2)
        w, h = h, w
    cr.move_to(w * 0.5, h * 0.95)
    cr.line_to(w * 0.05, h * 0.5)
    cr.line_to(w * 0.3, h * 0.5)
    cr.line_to(w * 0.3, h * 0.05)
    cr.line_to(w * 0.7, h * 0.05)
    cr.line_to(w * 0.7, h * 0.5)
    cr.line_to(w * 0.95, h * 0.5)
    cr.close_path()
    cr.set_source(S.vertical_gradient(0, h, [(0, S.GOLD[1]), (0.6, S.GOLD[0]), (1, S.hex_rgb("#ff8a1f"))]))
    cr.fill_preserve()
    cr.set_source_rgb(*S.mix(S.GOLD[2], (0, 0, 0), 0.3))
    cr.set_line_width(max(1, min(w, h) * 0.05))
    cr.stroke()
    cr.restore()


# --- gems and board tiles --------------------------------------------------------------

GEM_SHAPES = {"fire": 6, "water": 0, "thunder": 4, "light": 8, "dark": 5, "heart": -1}


def gem_path(cr, cx, cy, r, sides, rotation=-math.pi / 2):
    if sides == 0:
        cr.arc(cx, cy, r, 0, 2 * math.pi)
    elif sides < 0:
        cr.move_to(cx, cy + r * 0.95)
        cr.curve_to(cx - r * 1.35, cy - r * 0.05, cx - r * 0.7, cy - r * 1.25, cx, cy - r * 0.45)
        cr.curve_to(cx + r * 0.7, cy - r * 1.25, cx + r * 1.35, cy - r * 0.05, cx, cy + r * 0.95)
        cr.close_path()
    else:
        for i in range(sides):
            a = rotation + i * 2 * math.pi / sides
            (cr.move_to if i == 0 else cr.line_to)(cx + r * math.cos(a), cy + r * math.sin(a))
        cr.close_path()


def paint_gem(cr, w, h, img, rng, highlighted=False):
    element = element_of(img.name) or "fire"
    base, light, dark = S.ELEMENTS[element]
    sides = GEM_SHAPES[element]
    cx, cy, r = w / 2, h / 2, min(w, h) * 0.42
    rotation = -math.pi / 2 if sides != 4 else 0
    if highlighted:
        cr.set_source(S.radial(cx, cy, r * 1.25, [(0, (1, 1, 1, 0.9)), (0.7, (*light, 0.6)), (1, (*light, 0))]))
        cr.paint()
    gem_path(cr, cx, cy + r * 0.08, r, sides, rotation)
    cr.set_source_rgba(0, 0, 0, 0.35)
    cr.fill()
    gem_path(cr, cx, cy, r, sides, rotation)
    cr.set_source(S.radial(cx - r * 0.3, cy - r * 0.35, r * 1.6, [(0, light), (0.45, base), (1, dark)]))
    cr.fill_preserve()
    cr.set_source_rgb(*S.mix(dark, (0, 0, 0), 0.35))
    cr.set_line_width(max(1, r * 0.07))
    cr.stroke()
    # Facets: an inner copy lit from the top-left.
    gem_path(cr, cx, cy, r * 0.62, sides, rotation)
    cr.set_source(S.radial(cx - r * 0.2, cy - r * 0.25, r, [(0, (1, 1, 1, 0.55)), (1, (*base, 0.1))]))
    cr.fill()
    paint_element_mark(cr, cx, cy + r * 0.05, r * 0.38, element)
    cr.save()
    cr.translate(cx - r * 0.38, cy - r * 0.45)
    cr.scale(1, 0.6)
    cr.arc(0, 0, r * 0.22, 0, 2 * math.pi)
    cr.restore()
    cr.set_source_rgba(1, 1, 1, 0.85)
    cr.fill()


def paint_tile(cr, w, h, img, rng):
    odd = img.name.endswith("1.png")
    top = S.hex_rgb("#3a2f6e") if odd else S.hex_rgb("#2c2458")
    cr.rectangle(0, 0, w, h)
    cr.set_source(S.vertical_gradient(0, h, [(0, S.mix(top, (1, 1, 1), 0.08)), (1, top)]))
    cr.fill()
    cr.rectangle(0.5, 0.5, w - 1, h - 1)
    cr.set_source_rgba(1, 1, 1, 0.06)
    cr.set_line_width(1)
    cr.stroke()
    S.star_path(cr, w / 2, h / 2, min(w, h) * 0.12, min(w, h) * 0.03, 4, 0)
    cr.set_source_rgba(1, 1, 1, 0.05)
    cr.fill()


# --- glyphs, digits and plates ---------------------------------------------------------

def glyph_text(name):
    lower = name.lower()
    m = re.match(r"(?:loading_text_|clear_|lottery_text_)(.+)\.png", lower)
    if m:
        return {"point": "."}.get(m.group(1), m.group(1).upper())
    m = re.match(r"round_0(\d)light\.png", lower)
    if m:
        return m.group(1)
    m = re.match(r"cardview_status_num(\d)\.png", lower)
    if m:
        return m.group(1)
    return None


def draw_glyph(cr, text, cx, cy, height, fill_top, fill_bottom, outline, font="DejaVu Sans", halo=None):
    """A bold letter with a gradient fill and an outline; halo, when given, is
    the colour of a wider ring round the outline."""
    cr.select_font_face(font, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(height)
    ext = cr.text_extents(text)
    x = cx - ext.x_advance / 2
    y = cy - (ext.y_bearing + ext.height / 2)
    cr.move_to(x, y)
    cr.text_path(text)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    if halo:
        cr.set_source_rgb(*halo)
        cr.set_line_width(height * 0.34)
        cr.stroke_preserve()
    cr.set_source_rgb(*outline)
    cr.set_line_width(height * 0.16)
    cr.stroke_preserve()
    cr.set_source(S.vertical_gradient(cy - height / 2, cy + height / 2, [(0, fill_top), (1, fill_bottom)]))
    cr.fill_preserve()
    cr.set_source_rgba(1, 1, 1, 0.5)
    cr.set_line_width(height * 0.02)
    cr.stroke()
    cr.new_path()


def paint_glyph(cr, w, h, img, rng):
    text = glyph_text(img.name)
    name = img.name.lower()
    if name.startswith("t_text") or name.startswith("levelup_text") or name == "stage_slide.png":
        # Banner pieces: gems and a slash; the screens put the words beside them.
        if name == "stage_slide.png":
            cr.move_to(w * 0.7, h * 0.1)
            cr.line_to(w * 0.3, h * 0.9)
            cr.set_source_rgb(*S.GOLD[0])
            cr.set_line_width(w * 0.12)
            cr.set_line_cap(cairo.LINE_CAP_ROUND)
            cr.stroke()
            return
        i = int(re.findall(r"\d", name)[-1])
        element = S.ELEMENT_ORDER[(i - 1) % 6]
        paint_gem(cr, w, h, type("I", (), {"name": f"DragonItem_{S.ELEMENT_ORDER.index(element)}.png"})(), rng,
                  highlighted=name.startswith("levelup"))
        return
    if text is None:
        text = "?"
    if name.startswith("cardview_status_num"):
        draw_glyph(cr, text, w / 2, h / 2, h * 0.85, (1, 1, 1), S.hex_rgb("#ffe48a"), S.INK)
    elif name.startswith("round_"):
        draw_glyph(cr, text, w / 2, h / 2, h * 0.8, (1, 1, 0.9), S.hex_rgb("#ffb52e"), S.hex_rgb("#5a2400"))
    elif name.startswith("clear_"):
        draw_glyph(cr, text, w / 2, h / 2, h * 0.8, S.hex_rgb("#fffbd0"), S.hex_rgb("#ffb000"), S.hex_rgb("#7a2e00"))
    elif name.startswith("lottery_text"):
        # NEW stands over the drawn card, whatever its element: purple, gold
        # and pale ones too. Yellow inside a near-black outline, ringed in
        # white, reads on every one of them.
        draw_glyph(cr, text, w / 2, h / 2, h * 0.64, (1, 1, 0.85), S.hex_rgb("#ffc21a"), S.hex_rgb("#1c0a24"),
                   halo=(1, 1, 1))
    else:
        draw_glyph(cr, text, w / 2, h / 2, h * 0.72, (1, 1, 1), S.hex_rgb("#8fd3ff"), S.NAVY)


DIGIT_CHARS = "+,-./0123456789:;<"


def paint_digits(cr, w, h, img, rng):
    cell = w / len(DIGIT_CHARS)
    for i, ch in enumerate(DIGIT_CHARS):
        # The combo display spells its word with ",.:;." and its count with "<".
        text = {"<": "x", ",": "C", ".": "O", ":": "M", ";": "B"}.get(ch, ch)
        draw_glyph(cr, text, cell * i + cell / 2, h / 2, h * 0.8, (1, 1, 1), S.hex_rgb("#ffd23b"), S.hex_rgb("#5a2400"))


# Plates shown as they are, with no text of the screen over them.
PLATE_CAPTIONS = {"text_taptostart.png": "点击开始",
                  # The home page's buttons.
                  "mainpage_text_mission.png": "任务", "mainpage_text_summon.png": "召唤",
                  "mainpage_text_teammanagement.png": "队伍", "mainpage_text_social.png": "社交",
                  "mainpage_text_systemnote.png": "公告",
                  # A card at its top level: the mark no digits follow.
                  "cardview_status_levelmax.png": "MAX",
                  # The combine animation's banners and level-up flash.
                  "composite_success.png": "合成成功", "composite_bigsuccess.png": "大成功",
                  "composite_levelup1.png": "升级", "composite_levelup2.png": "升级",
                  "composite_levelup3.png": "升级",
                  # The summon rows' ribbons: the draw each row stands for, as
                  # its button names it (the friend-point row is the free one
                  # while a free draw is open).
                  "summon_title_gold.png": "黄金召唤", "summon_title_gold11.png": "黄金11连续召唤",
                  "summon_title_pt.png": "友情PT召唤",
                  # The result screen's banner over the cards the battle dropped.
                  "t_getcard.png": "获得幻兽",
                  # The battle's banners: a new round (its numbers stand beside
                  # it), the boss and the lost battle.
                  "stage_title.png": "关卡", "stage_bosstitle.png": "BOSS",
                  "text_gameover.png": "GAME OVER"}


# Small tags whose words fill the band alone, no pictogram beside them: the
# warehouse's mark of a card got lately sits in a card's top corner.
TAG_CAPTIONS = {"public_getnewcards.png": "NEW"}


# The batch panel's two caption rows, left of where the screen writes the numbers.
TWO_ROW_CAPTIONS = {"bacth_text.png": ("所得EXP:", "消耗金币:"), "bacth_sell_text.png": ("出售金币:", "选择数量:")}


def paint_plate(cr, w, h, img, rng):
    """Where a picture once carried words: a ribbon with a pictogram; screens write their own text."""
    name = img.name.lower()
    if name in TWO_ROW_CAPTIONS:
        for row, caption in enumerate(TWO_ROW_CAPTIONS[name]):
            draw_glyph(cr, caption, w * 0.23, h * (0.27 + 0.5 * row), h * 0.3, (1, 1, 1), S.hex_rgb("#fff2c0"),
                       S.hex_rgb("#3a2a10"), font="WenQuanYi Micro Hei")
        return
    colours = S.BUTTON_COLOURS["gold"]
    if any(k in name for k in ("boss", "gameover")):
        colours = S.BUTTON_COLOURS["red"]
    elif any(k in name for k in ("friend", "mainpage", "levelmark", "levelmax", "viewnumber")):
        colours = S.BUTTON_COLOURS["blue"]
    elif "new" in name:
        colours = S.BUTTON_COLOURS["red"]
    elif "complete" in name or "success" in name:
        colours = S.BUTTON_COLOURS["green"]
    base, light, dark = colours
    if name == "flash_text_new.png":
        # The limited series' clock button wears this mark tilted at its top
        # corner, 20 units under the button's top edge, which stands just
        # under the header: a ribbon filling the picture would reach into the
        # header's lower bar. It is drawn lower and narrower in its picture,
        # so that even tilted it ends under the header; in a row it then sits
        # a little lower on the row's top corner.
        u = w / img.width
        cr.translate(10 * u, 16 * u)
        w, h = w - 20 * u, 28 * u
    tail = min(h * 0.45, w * 0.12)
    # Ribbon tails behind the band.
    for side in (0, 1):
        x0 = 0 if side == 0 else w - tail * 1.6
        cr.move_to(x0, h * 0.25)
        cr.line_to(x0 + tail * 1.6, h * 0.25)
        cr.line_to(x0 + tail * 1.6, h * 0.9)
        cr.line_to(x0, h * 0.9)
        cr.line_to(x0 + (tail * 0.6 if side == 0 else tail), h * 0.575)
        cr.close_path()
        cr.set_source_rgb(*S.mix(dark, (0, 0, 0), 0.2))
        cr.fill()
    x, y, bw, bh = tail * 0.8, h * 0.08, w - tail * 1.6, h * 0.72
    S.rounded_rect(cr, x, y, bw, bh, bh * 0.2)
    cr.set_source(S.vertical_gradient(y, y + bh, [(0, light), (0.5, base), (1, dark)]))
    cr.fill_preserve()
    cr.set_source_rgb(*S.mix(dark, (0, 0, 0), 0.3))
    cr.set_line_width(max(1, h * 0.04))
    cr.stroke()
    S.gloss(cr, x + 2, y + 2, bw - 4, bh - 4, bh * 0.2, 0.4)
    s = bh * 0.36
    sym = img.symbol or "star"
    tag = name in TAG_CAPTIONS
    caption = TAG_CAPTIONS.get(name) or PLATE_CAPTIONS.get(name)
    if caption:
        # A plate no screen writes on carries its words itself, narrowed to
        # fit between the pictograms.
        size = bh * (0.75 if tag else 0.6)
        room = bw - bh * 2.4 if w > h * 2.2 and not tag else bw * 0.9
        cr.select_font_face("WenQuanYi Micro Hei", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        cr.set_font_size(size)
        width = cr.text_extents(caption).x_advance
        if width > room > 0:
            size *= room / width
        draw_glyph(cr, caption, x + bw / 2, y + bh / 2, size, (1, 1, 1), S.hex_rgb("#fff2c0"),
                   S.mix(dark, (0, 0, 0), 0.4), font="WenQuanYi Micro Hei")
    if tag:
        return
    if w > h * 2.2:
        # Pictograms at both ends, the middle left free for the screen's text.
        for px in (x + bh * 0.55, x + bw - bh * 0.55):
            symbol(cr, sym, px, y + bh / 2, s, (1, 1, 1))
    else:
        symbol(cr, sym, x + bw / 2, y + bh / 2, s, (1, 1, 1))


# --- particles and effects ---------------------------------------------------------------

def paint_particle(cr, w, h, img, rng):
    name = img.name.lower()
    cx, cy, r = w / 2, h / 2, min(w, h) / 2
    tint = S.GOLD[1] if any(k in name for k in ("gold", "rare_high", "star", "twinkle")) else (0.85, 0.95, 1)
    if "magic" in name and "light" not in name:
        # A rune circle.
        for k, rr in enumerate((0.95, 0.8, 0.55)):
            cr.arc(cx, cy, r * rr, 0, 2 * math.pi)
            cr.set_source_rgba(*S.hex_rgb("#b58cff"), 0.9 - k * 0.2)
            cr.set_line_width(r * 0.03)
            cr.stroke()
        S.star_path(cr, cx, cy, r * 0.8, r * 0.32, 6, 0)
        cr.set_source_rgba(*S.hex_rgb("#e2ccff"), 0.8)
        cr.set_line_width(r * 0.025)
        cr.stroke()
        for i in range(12):
            a = i * math.pi / 6
            cr.arc(cx + math.cos(a) * r * 0.875, cy + math.sin(a) * r * 0.875, r * 0.04, 0, 2 * math.pi)
            cr.fill()
        cr.set_source(S.radial(cx, cy, r, [(0, (1, 1, 1, 0.35)), (1, (0.7, 0.5, 1, 0))]))
        cr.paint()
        return
    if "shadow" in name:
        cr.save()
        cr.translate(cx, cy)
        cr.scale(1, h / w)
        cr.set_source(S.radial(0, 0, w / 2, [(0, (0, 0, 0, 0.6)), (1, (0, 0, 0, 0))]))
        cr.arc(0, 0, w / 2, 0, 2 * math.pi)
        cr.fill()
        cr.restore()
        return
    if "stright" in name or "shootlight" in name or h > w * 2:
        g = cairo.LinearGradient(0, 0, w, 0)
        g.add_color_stop_rgba(0, *tint, 0)
        g.add_color_stop_rgba(0.5, 1, 1, 1, 0.95)
        g.add_color_stop_rgba(1, *tint, 0)
        cr.rectangle(0, 0, w, h)
        cr.set_source(g)
        cr.fill()
        cr.set_operator(cairo.OPERATOR_DEST_IN)
        cr.set_source(S.vertical_gradient(0, h, [(0, (0, 0, 0, 0)), (0.3, (0, 0, 0, 1)), (1, (0, 0, 0, 0.2))]))
        cr.paint()
        return
    if "swirl" in name or "ring" in name:
        for i in range(5):
            cr.arc(cx, cy, r * (0.5 + i * 0.09), i * 1.3, i * 1.3 + math.pi * 1.2)
            cr.set_source_rgba(*tint, 0.7 - i * 0.1)
            cr.set_line_width(r * 0.05)
            cr.stroke()
        cr.set_source(S.radial(cx, cy, r, [(0, (1, 1, 1, 0.5)), (1, (*tint, 0))]))
        cr.paint()
        return
    if "toplight" in name or "topshine" in name:
        for i in range(9):
            a = math.pi / 2 + (i - 4) * 0.16
            cr.move_to(cx, 0)
            cr.line_to(cx + math.cos(a - 0.04) * h * 1.6, math.sin(a - 0.04) * h * 1.6)
            cr.line_to(cx + math.cos(a + 0.04) * h * 1.6, math.sin(a + 0.04) * h * 1.6)
            cr.close_path()
        cr.set_source(S.radial(cx, 0, h, [(0, (1, 1, 0.9, 0.8)), (1, (*tint, 0))]))
        cr.fill()
        return
    # Soft round glow with a four-point sparkle: the common particle.
    cr.set_source(S.radial(cx, cy, r, [(0, (1, 1, 1, 1)), (0.25, (*tint, 0.7)), (1, (*tint, 0))]))
    cr.paint()
    if "firework" not in name:
        S.star_path(cr, cx, cy, r * 0.95, r * 0.08, 4, 0)
        cr.set_source_rgba(1, 1, 1, 0.85)
        cr.fill()


def paint_effect(cr, w, h, img, rng):
    name = img.name.lower()
    cx, cy, r = w / 2, h / 2, min(w, h) / 2
    element = element_of(name)
    if name.startswith("attackeffect"):
        parts = re.findall(r"\d+", name)
        element = S.ELEMENT_ORDER[min(int(parts[0]), 5)]
        frame, count = int(parts[1]), [7, 7, 8, 9, 9, 1][min(int(parts[0]), 5)]
        t = (frame + 1) / count
        base, light, dark = S.ELEMENTS[element]
        # A burst that grows and fades over the frames.
        cr.set_source(S.radial(cx, cy, r * (0.35 + 0.65 * t), [(0, (1, 1, 1, 1 - t * 0.7)), (0.4, (*light, 0.9 - t * 0.5)),
                                                               (1, (*base, 0))]))
        cr.paint()
        spikes = 10
        for i in range(spikes):
            a = i * 2 * math.pi / spikes + frame * 0.2
            inner, outer = r * 0.2 * t, r * (0.5 + 0.45 * t)
            cr.move_to(cx + math.cos(a) * inner, cy + math.sin(a) * inner)
            cr.line_to(cx + math.cos(a + 0.12) * outer * 0.6, cy + math.sin(a + 0.12) * outer * 0.6)
            cr.line_to(cx + math.cos(a) * outer, cy + math.sin(a) * outer)
            cr.line_to(cx + math.cos(a - 0.12) * outer * 0.6, cy + math.sin(a - 0.12) * outer * 0.6)
            cr.close_path()
        cr.set_source_rgba(*light, 1 - t * 0.6)
        cr.fill()
        paint_element_mark(cr, cx, cy, r * 0.25 * (1 - t * 0.5), element)
        return
    if "lockon" in name:
        if name.endswith("0.png"):
            for i in range(4):
                cr.arc(cx, cy, r * 0.8, i * math.pi / 2 + 0.25, i * math.pi / 2 + math.pi / 2 - 0.25)
                cr.set_source_rgba(1, 0.3, 0.25, 0.95)
                cr.set_line_width(r * 0.09)
                cr.stroke()
        else:
            cr.move_to(cx, h * 0.95)
            cr.line_to(w * 0.1, h * 0.1)
            cr.line_to(w * 0.9, h * 0.1)
            cr.close_path()
            cr.set_source_rgb(1, 0.3, 0.25)
            cr.fill()
        return
    if "graphic" in name:
        # The rarity glow around a thumbnail: a ring of light the width of the frame.
        metal = S.RARITY_METAL["gold" if "high" in name else "silver" if "middle" in name else "bronze"]
        S.rounded_rect(cr, r * 0.08, r * 0.08, w - r * 0.16, h - r * 0.16, r * 0.2)
        cr.set_source_rgba(*metal[1], 0.9)
        cr.set_line_width(r * 0.1)
        cr.stroke()
        S.rounded_rect(cr, r * 0.04, r * 0.04, w - r * 0.08, h - r * 0.08, r * 0.22)
        cr.set_source_rgba(*metal[0], 0.5)
        cr.set_line_width(r * 0.08)
        cr.stroke()
        return
    if "thunder" in name:
        x, y = cx, 0
        cr.move_to(x, y)
        while y < h:
            x = cx + rng.uniform(-w * 0.35, w * 0.35)
            y += rng.uniform(h * 0.06, h * 0.14)
            cr.line_to(x, y)
        cr.set_source_rgba(0.7, 0.85, 1, 0.5)
        cr.set_line_width(w * 0.12)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.stroke_preserve()
        cr.set_source_rgb(1, 1, 1)
        cr.set_line_width(w * 0.035)
        cr.stroke()
        return
    if "meteorite" in name:
        g = cairo.LinearGradient(0, 0, w * 0.7, h * 0.7)
        g.add_color_stop_rgba(0, 1, 0.6, 0.2, 0)
        g.add_color_stop_rgba(1, 1, 0.9, 0.6, 0.9)
        cr.move_to(0, 0)
        cr.line_to(w * 0.75, h * 0.6)
        cr.line_to(w * 0.6, h * 0.75)
        cr.close_path()
        cr.set_source(g)
        cr.fill()
        cr.set_source(S.radial(w * 0.7, h * 0.7, r * 0.35, [(0, (1, 1, 1, 1)), (0.5, (1, 0.7, 0.2, 0.9)), (1, (1, 0.4, 0, 0))]))
        cr.paint()
        return
    if "dragon" in name or "centerball" in name:
        golden = "golden" in name
        tint = S.GOLD if golden else S.ELEMENTS["water"]
        if "conter" in name or "centerball" in name:
            cr.arc(cx, cy, r * 0.8, 0, 2 * math.pi)
            cr.set_source(S.radial(cx - r * 0.3, cy - r * 0.3, r * 1.2, [(0, (1, 1, 1)), (0.5, tint[0]), (1, tint[2])]))
            cr.fill()
            S.star_path(cr, cx, cy, r * 0.5, r * 0.2, 6, 0)
            cr.set_source_rgba(1, 1, 1, 0.8)
            cr.fill()
            return
        # A coiled serpent-dragon ring around the summoning circle.
        for i in range(60):
            t = i / 60.0
            a = t * 2 * math.pi * 0.92
            rr = r * 0.78
            size = r * (0.05 + 0.09 * math.sin(t * math.pi))
            cr.arc(cx + math.cos(a) * rr, cy + math.sin(a) * rr, size, 0, 2 * math.pi)
            cr.set_source_rgb(*S.mix(tint[0], tint[2], (i % 2) * 0.3))
            cr.fill()
        a = 0.92 * 2 * math.pi
        hx, hy = cx + math.cos(a) * r * 0.78, cy + math.sin(a) * r * 0.78
        cr.arc(hx, hy, r * 0.14, 0, 2 * math.pi)
        cr.set_source_rgb(*tint[0])
        cr.fill()
        cr.arc(hx + r * 0.04, hy - r * 0.04, r * 0.035, 0, 2 * math.pi)
        cr.set_source_rgb(1, 0.2, 0.2)
        cr.fill()
        return
    if "glassbroken" in name:
        for _ in range(3):
            ox, oy = rng.uniform(w * 0.3, w * 0.7), rng.uniform(h * 0.3, h * 0.7)
            for i in range(12):
                a = i * math.pi / 6 + rng.uniform(-0.2, 0.2)
                cr.move_to(ox, oy)
                x, y = ox, oy
                for _k in range(4):
                    x += math.cos(a + rng.uniform(-0.3, 0.3)) * w * 0.12
                    y += math.sin(a + rng.uniform(-0.3, 0.3)) * w * 0.12
                    cr.line_to(x, y)
            cr.set_source_rgba(1, 1, 1, 0.7)
            cr.set_line_width(w * 0.004)
            cr.stroke()
        return
    if "dangerous" in name:
        # One quarter of the warning glow around the battle field: its top-left
        # corner is the field's outer corner, its bottom-right the field's centre.
        cr.save()
        cr.scale(1.0, h / float(w))
        g = cairo.RadialGradient(w, w, w * 0.55, w, w, w * 1.25)
        g.add_color_stop_rgba(0, 1, 0, 0, 0)
        g.add_color_stop_rgba(1, 1, 0.05, 0.05, 0.75)
        cr.rectangle(0, 0, w, w)
        cr.set_source(g)
        cr.fill()
        cr.restore()
        return
    if "clockbig" in name:
        cr.arc(cx, cy, r * 0.92, 0, 2 * math.pi)
        cr.set_source(S.vertical_gradient(0, h, [(0, S.GOLD[1]), (1, S.GOLD[2])]))
        cr.fill()
        cr.arc(cx, cy, r * 0.8, 0, 2 * math.pi)
        cr.set_source(S.radial(cx, cy, r, [(0, (1, 1, 1)), (1, S.hex_rgb("#c8e8ff"))]))
        cr.fill()
        for i in range(12):
            a = i * math.pi / 6
            cr.move_to(cx + math.cos(a) * r * 0.65, cy + math.sin(a) * r * 0.65)
            cr.line_to(cx + math.cos(a) * r * 0.75, cy + math.sin(a) * r * 0.75)
        cr.set_source_rgb(*S.INK)
        cr.set_line_width(r * 0.04)
        cr.stroke()
        return
    if "community" in name:
        # The element wheel: each element beats the next.
        for i, el in enumerate(S.ELEMENT_ORDER[:5]):
            a = -math.pi / 2 + i * 2 * math.pi / 5
            px, py = cx + math.cos(a) * r * 0.68, cy + math.sin(a) * r * 0.68
            na = -math.pi / 2 + (i + 1) * 2 * math.pi / 5
            nx, ny = cx + math.cos(na) * r * 0.68, cy + math.sin(na) * r * 0.68
            cr.move_to(px, py)
            cr.line_to(nx, ny)
            cr.set_source_rgba(1, 1, 1, 0.6)
            cr.set_line_width(r * 0.03)
            cr.stroke()
            cr.arc(px, py, r * 0.2, 0, 2 * math.pi)
            cr.set_source_rgb(*S.ELEMENTS[el][0])
            cr.fill()
            paint_element_mark(cr, px, py, r * 0.12, el)
        return
    if "synthesis_under" in name or "synthesis_up" in name:
        cr.rectangle(0, 0, w, h)
        cr.set_source(S.vertical_gradient(0, h, [(0, S.NAVY), (0.8, S.NAVY_LIGHT), (1, S.GOLD[0])]))
        cr.fill()
        for i in range(int(w / h * 2)):
            S.star_path(cr, (i + 0.5) * h / 2, h * 0.45, h * 0.12, h * 0.05, 4, 0)
            cr.set_source_rgba(*S.GOLD[1], 0.6)
            cr.fill()
        return
    if "expcharge" in name:
        i = int(re.findall(r"\d", name)[-1])
        for k in range(3):
            cr.arc(cx, cy, r * (0.4 + 0.18 * ((k + i) % 3)), 0, 2 * math.pi)
            cr.set_source_rgba(*S.GOLD[1], 0.7 - k * 0.2)
            cr.set_line_width(r * 0.05)
            cr.stroke()
        return
    if "attackdot" in name:
        cr.set_source(S.radial(cx, cy, r, [(0, (1, 1, 1, 1)), (1, (1, 0.8, 0.3, 0))]))
        cr.paint()
        return
    # Generic effect: a burst of the element or gold.
    base, light, dark = S.ELEMENTS[element] if element else S.GOLD
    cr.set_source(S.radial(cx, cy, r, [(0, (1, 1, 1, 0.9)), (0.5, (*light, 0.5)), (1, (*base, 0))]))
    cr.paint()


# --- card frames and slots --------------------------------------------------------------

def paint_cardframe(cr, w, h, img, rng):
    name = img.name.lower()
    r = min(w, h) * 0.12
    if "shade" in name:
        S.rounded_rect(cr, w * 0.05, h * 0.05, w * 0.9, h * 0.9, r)
        cr.set_source_rgba(0.02, 0.0, 0.1, 0.6)
        cr.fill()
        return
    if "select_state" in name:
        S.rounded_rect(cr, w * 0.04, h * 0.04, w * 0.92, h * 0.92, r)
        cr.set_source_rgba(0.3, 1, 0.45, 0.9)
        cr.set_line_width(w * 0.05)
        cr.stroke()
        symbol(cr, "done", w * 0.75, h * 0.25, w * 0.16, S.BUTTON_COLOURS["green"][0])
        return
    if "cancel" in name:
        S.rounded_rect(cr, w * 0.05, h * 0.05, w * 0.9, h * 0.9, r)
        cr.set_source_rgba(0.1, 0.05, 0.2, 0.55)
        cr.fill()
        symbol(cr, "cross", w / 2, h / 2, w * 0.25, S.BUTTON_COLOURS["red"][0])
        return
    if "card_num_bg" in name:
        S.rounded_rect(cr, 1, 1, w - 2, h - 2, h * 0.45)
        cr.set_source_rgba(0.1, 0.05, 0.25, 0.8)
        cr.fill()
        return
    if name.startswith("unknow_card_bg"):
        rarity = int(re.findall(r"\d", name)[-1])
        metal = S.RARITY_METAL[["bronze", "bronze", "silver", "silver", "gold"][rarity - 1]]
        x, y, iw, ih = S.panel(cr, 0, 0, w, h, r=r, fill=(S.NAVY_LIGHT, S.NAVY), border=metal)
        SYMBOLS["question"](cr, w / 2, h / 2, w * 0.28, metal[1])
        return
    if name in ("empty_card_bg.png", "none_card.png", "public_selectcard_bg.png"):
        S.rounded_rect(cr, w * 0.06, h * 0.06, w * 0.88, h * 0.88, r)
        cr.set_source_rgba(0.15, 0.2, 0.45, 0.55)
        cr.fill_preserve()
        cr.set_source_rgba(1, 1, 1, 0.5)
        cr.set_line_width(w * 0.025)
        cr.set_dash([w * 0.06, w * 0.04])
        cr.stroke()
        cr.set_dash([])
        if name != "none_card.png":
            symbol(cr, "plus", w / 2, h / 2, w * 0.18, (1, 1, 1))
        return
    if name == "public_card_shadow.png":
        # The thumbnail frame: a soft shadowed slot the 100-wide picture sits in.
        S.soft_shadow(cr, lambda grow=0: S.rounded_rect(cr, w * 0.05 - grow, h * 0.05 - grow, w * 0.9 + 2 * grow,
                                                        h * 0.9 + 2 * grow, r + grow), h * 0.02, w * 0.04, 0.5)
        S.rounded_rect(cr, w * 0.04, h * 0.04, w * 0.92, h * 0.92, r)
        cr.set_source(S.vertical_gradient(0, h, [(0, S.hex_rgb("#5a64b8")), (1, S.hex_rgb("#2a2f6e"))]))
        cr.fill()
        return
    if name == "team_card_bg.png":
        # The team editor's five slots: its labels run close to every edge
        # (the slot captions 14 units in, the COST lines 15 above the bottom),
        # so the rim is thin and the body reaches right out to it.
        u = w / 600.0
        S.panel(cr, 0, 0, w, h, r=16 * u, fill=(S.NAVY_LIGHT, S.NAVY), border=S.GOLD, border_width=4 * u,
                pad=1 * u, inner=False)
        return
    fill = (S.NAVY_LIGHT, S.NAVY)
    border = S.RARITY_METAL["silver"] if "material" in name else S.GOLD
    S.panel(cr, 0, 0, w, h, r=r if w < 200 else min(w, h) * 0.06, fill=fill, border=border)


PAINTERS = {
    "background": paint_background, "tabbar": paint_tabbar, "panel": paint_panel, "button": paint_button, "switch": paint_switch,
    "icon": paint_icon, "badge": paint_badge, "bar": paint_bar, "star": paint_star, "arrow": paint_arrow,
    "gem": paint_gem, "tile": paint_tile, "glyph": paint_glyph, "digits": paint_digits, "plate": paint_plate,
    "particle": paint_particle, "effect": paint_effect, "cardframe": paint_cardframe,
}


def render(img, scale):
    """The image drawn at scale (1 for "-hd" design pixels, 0.5 for the plain file)."""
    w = max(1, int(round(img.width * scale)))
    h = max(1, int(round(img.height * scale)))
    surface, cr = S.new_surface(w, h)
    PAINTERS[img.kind](cr, w, h, img, S.seeded(img.name))
    surface.flush()
    return surface
