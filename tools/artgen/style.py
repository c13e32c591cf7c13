"""The game's one look: palette, and the drawing primitives every painter shares.

Bright fantasy: sky blues and parchment creams, gold trims, saturated element
colours, soft shadows under rounded shapes, glossy highlights on anything that
can be pressed. Everything is drawn in the unit of the image's own pixels.
"""
import math
import random

import cairo


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# Element colours (base, light, dark), indexed by the game's element order.
ELEMENTS = {
    "fire": (hex_rgb("#ff5a36"), hex_rgb("#ffc08a"), hex_rgb("#a3200f")),
    "water": (hex_rgb("#2e9bff"), hex_rgb("#a6dcff"), hex_rgb("#0b4a9e")),
    "thunder": (hex_rgb("#3ccf5c"), hex_rgb("#b8f5a0"), hex_rgb("#137a32")),
    "light": (hex_rgb("#ffd23b"), hex_rgb("#fff5b0"), hex_rgb("#b07d08")),
    "dark": (hex_rgb("#9b4dff"), hex_rgb("#dcb8ff"), hex_rgb("#431680")),
    "heart": (hex_rgb("#ff6fb5"), hex_rgb("#ffd0e6"), hex_rgb("#a8235f")),
}
# Gem and element index order of the battle: 0 water, 1 fire, 2 thunder, 3 light, 4 dark, 5 heart.
ELEMENT_ORDER = ["water", "fire", "thunder", "light", "dark", "heart"]
# Card "attrNo": 1 fire, 2 water, 3 thunder, 4 light, anything else dark.
ATTR_ELEMENT = {1: "fire", 2: "water", 3: "thunder", 4: "light", 5: "dark"}

RARITY_METAL = {
    "bronze": (hex_rgb("#d88a4a"), hex_rgb("#ffd2a8"), hex_rgb("#7a3f17")),
    "silver": (hex_rgb("#b9c4d2"), hex_rgb("#ffffff"), hex_rgb("#5d6b7e")),
    "gold": (hex_rgb("#ffc83a"), hex_rgb("#fff3b8"), hex_rgb("#a86a00")),
}

BUTTON_COLOURS = {
    "green": (hex_rgb("#4fd06b"), hex_rgb("#c4ffb8"), hex_rgb("#1c7a35")),
    "blue": (hex_rgb("#3fa8ff"), hex_rgb("#c0e6ff"), hex_rgb("#155ca8")),
    "red": (hex_rgb("#ff5f55"), hex_rgb("#ffc4b8"), hex_rgb("#a3231d")),
    "gold": (hex_rgb("#ffc83a"), hex_rgb("#fff3b8"), hex_rgb("#b36f00")),
    "gray": (hex_rgb("#a3a9b3"), hex_rgb("#e3e6ea"), hex_rgb("#5b616b")),
    "purple": (hex_rgb("#a46bff"), hex_rgb("#e2ccff"), hex_rgb("#53259e")),
}

INK = hex_rgb("#2b2350")          # outlines and symbol strokes
PANEL = hex_rgb("#fff4da")        # parchment
PANEL_DEEP = hex_rgb("#f3dcab")
NAVY = hex_rgb("#27306e")
NAVY_LIGHT = hex_rgb("#4656b8")
GOLD = RARITY_METAL["gold"]
SKY = (hex_rgb("#7cc8ff"), hex_rgb("#e8f6ff"))
WHITE = (1.0, 1.0, 1.0)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def new_surface(w, h):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, max(1, int(round(w))), max(1, int(round(h))))
    return surface, cairo.Context(surface)


def rounded_rect(cr, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def vertical_gradient(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for offset, colour in stops:
        if len(colour) == 4:
            g.add_color_stop_rgba(offset, *colour)
        else:
            g.add_color_stop_rgb(offset, *colour)
    return g


def radial(cx, cy, r, stops):
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    for offset, colour in stops:
        if len(colour) == 4:
            g.add_color_stop_rgba(offset, *colour)
        else:
            g.add_color_stop_rgb(offset, *colour)
    return g


def soft_shadow(cr, path_fn, offset, blur, alpha):
    """Layered translucent copies of a shape give a cheap soft shadow."""
    steps = max(2, int(blur))
    for i in range(steps, 0, -1):
        cr.save()
        cr.translate(0, offset)
        path_fn(grow=i)
        cr.set_source_rgba(0.05, 0.02, 0.15, alpha / steps)
        cr.fill()
        cr.restore()


def panel(cr, x, y, w, h, r=None, fill=None, border=None, border_width=None, shadow=True, inner=True, pad=None,
          inner_at=1.6):
    """A rounded panel: soft shadow, metal border, parchment (or given) body, inner glow line.

    pad is the margin left round the shape for its shadow; inner_at places the glow
    line, in border widths from the outer edge."""
    r = min(w, h) * 0.18 if r is None else r
    bw = max(2.0, min(w, h) * 0.06) if border_width is None else border_width
    fill = fill or (PANEL, PANEL_DEEP)
    border = border or GOLD
    if pad is None:
        pad = max(2.0, min(w, h) * 0.04) if shadow else 0.0
    x, y, w, h = x + pad, y + pad * 0.5, w - 2 * pad, h - 2 * pad
    if shadow:
        soft_shadow(cr, lambda grow=0: rounded_rect(cr, x - grow * 0.5, y - grow * 0.5, w + grow, h + grow, r + grow * 0.5),
                    pad * 0.6, pad, 0.35)
    rounded_rect(cr, x, y, w, h, r)
    cr.set_source(vertical_gradient(y, y + h, [(0, border[1]), (0.45, border[0]), (1, border[2])]))
    cr.fill()
    rounded_rect(cr, x + bw, y + bw, w - 2 * bw, h - 2 * bw, max(1, r - bw))
    cr.set_source(vertical_gradient(y, y + h, [(0, fill[0]), (1, fill[1])]))
    cr.fill()
    if inner:
        rounded_rect(cr, x + bw * inner_at, y + bw * inner_at, w - 2 * inner_at * bw, h - 2 * inner_at * bw,
                     max(1, r - bw * inner_at))
        cr.set_source_rgba(1, 1, 1, 0.45)
        cr.set_line_width(max(1.0, bw * 0.35))
        cr.stroke()
    return x + bw, y + bw, w - 2 * bw, h - 2 * bw


def gloss(cr, x, y, w, h, r, strength=0.5):
    """The upper sheen of a glossy surface."""
    cr.save()
    rounded_rect(cr, x, y, w, h * 0.5, r)
    cr.set_source(vertical_gradient(y, y + h * 0.5, [(0, (1, 1, 1, strength)), (1, (1, 1, 1, 0.05))]))
    cr.fill()
    cr.restore()


def star_path(cr, cx, cy, r_out, r_in, points=5, rotation=-math.pi / 2):
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rotation + i * math.pi / points
        if i == 0:
            cr.move_to(cx + r * math.cos(a), cy + r * math.sin(a))
        else:
            cr.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    cr.close_path()


def vignette(cr, w, h, strength=0.55):
    g = cairo.RadialGradient(w / 2, h / 2, min(w, h) * 0.3, w / 2, h / 2, max(w, h) * 0.75)
    g.add_color_stop_rgba(0, 0, 0, 0, 0)
    g.add_color_stop_rgba(1, 0.03, 0.0, 0.12, strength)
    cr.rectangle(0, 0, w, h)
    cr.set_source(g)
    cr.fill()


def sparkles(cr, w, h, rng, count, colour=(1, 1, 1), alpha=0.8, size=1.0):
    for _ in range(count):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.uniform(1.5, 5.0) * size
        cr.set_source_rgba(*colour, alpha * rng.uniform(0.3, 1.0))
        star_path(cr, x, y, r * 2.2, r * 0.45, 4, 0)
        cr.fill()


def seeded(name):
    seed = 0
    for ch in name:
        seed = (seed * 131 + ord(ch)) & 0xFFFFFFFF
    return random.Random(seed)
