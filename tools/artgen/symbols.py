"""Pictograms drawn with paths (no lettering): what icons, badges and plates show.

Each symbol draws into the square (cx - s, cy - s) .. (cx + s, cy + s) with the
current source for fills and a dark ink outline.
"""
import math

from style import INK, rounded_rect, star_path


def _outline(cr, s, width=0.09):
    cr.set_source_rgba(*INK, 0.9)
    cr.set_line_width(max(1.0, s * width))
    cr.stroke()


def _fill(cr, colour, s, outline=True):
    cr.set_source_rgb(*colour)
    if outline:
        cr.fill_preserve()
        _outline(cr, s)
    else:
        cr.fill()


def gear(cr, cx, cy, s, c):
    teeth = 8
    for i in range(teeth * 2):
        a = i * math.pi / teeth
        r = s * (0.95 if i % 2 == 0 else 0.72)
        a0, a1 = a - math.pi / teeth / 2, a + math.pi / teeth / 2
        if i == 0:
            cr.move_to(cx + r * math.cos(a0), cy + r * math.sin(a0))
        cr.line_to(cx + r * math.cos(a0), cy + r * math.sin(a0))
        cr.line_to(cx + r * math.cos(a1), cy + r * math.sin(a1))
    cr.close_path()
    cr.new_sub_path()
    cr.arc_negative(cx, cy, s * 0.3, 0, -2 * math.pi)
    _fill(cr, c, s)


def door(cr, cx, cy, s, c):
    rounded_rect(cr, cx - s * 0.55, cy - s * 0.9, s * 1.1, s * 1.8, s * 0.5)
    _fill(cr, c, s)
    cr.arc(cx + s * 0.25, cy + s * 0.1, s * 0.1, 0, 2 * math.pi)
    cr.set_source_rgb(*INK)
    cr.fill()


def house(cr, cx, cy, s, c):
    cr.move_to(cx - s * 0.95, cy - s * 0.05)
    cr.line_to(cx, cy - s * 0.9)
    cr.line_to(cx + s * 0.95, cy - s * 0.05)
    cr.close_path()
    _fill(cr, tuple(v * 0.8 for v in c) if c != (1, 1, 1) else (1, 0.45, 0.4), s)
    cr.rectangle(cx - s * 0.65, cy - s * 0.1, s * 1.3, s * 0.95)
    _fill(cr, c, s)
    rounded_rect(cr, cx - s * 0.2, cy + s * 0.3, s * 0.4, s * 0.55, s * 0.15)
    _fill(cr, (0.55, 0.35, 0.2), s)


def arrow_left(cr, cx, cy, s, c):
    cr.move_to(cx - s * 0.9, cy)
    cr.line_to(cx - s * 0.1, cy - s * 0.75)
    cr.line_to(cx - s * 0.1, cy - s * 0.3)
    cr.line_to(cx + s * 0.9, cy - s * 0.3)
    cr.line_to(cx + s * 0.9, cy + s * 0.3)
    cr.line_to(cx - s * 0.1, cy + s * 0.3)
    cr.line_to(cx - s * 0.1, cy + s * 0.75)
    cr.close_path()
    _fill(cr, c, s)


def bag(cr, cx, cy, s, c):
    cr.move_to(cx - s * 0.8, cy - s * 0.35)
    cr.line_to(cx + s * 0.8, cy - s * 0.35)
    cr.line_to(cx + s * 0.65, cy + s * 0.9)
    cr.line_to(cx - s * 0.65, cy + s * 0.9)
    cr.close_path()
    _fill(cr, c, s)
    cr.arc(cx, cy - s * 0.35, s * 0.4, math.pi, 2 * math.pi)
    _outline(cr, s, 0.12)


def person(cr, cx, cy, s, c):
    cr.arc(cx, cy - s * 0.4, s * 0.38, 0, 2 * math.pi)
    _fill(cr, c, s)
    cr.move_to(cx - s * 0.8, cy + s * 0.9)
    cr.curve_to(cx - s * 0.8, cy, cx + s * 0.8, cy, cx + s * 0.8, cy + s * 0.9)
    cr.close_path()
    _fill(cr, c, s)


def people(cr, cx, cy, s, c):
    person(cr, cx + s * 0.35, cy + s * 0.05, s * 0.75, tuple(v * 0.8 for v in c))
    person(cr, cx - s * 0.3, cy + s * 0.1, s * 0.85, c)


def bubble(cr, cx, cy, s, c):
    rounded_rect(cr, cx - s * 0.9, cy - s * 0.75, s * 1.8, s * 1.2, s * 0.4)
    cr.move_to(cx - s * 0.3, cy + s * 0.44)
    cr.line_to(cx - s * 0.55, cy + s * 0.9)
    cr.line_to(cx + s * 0.1, cy + s * 0.44)
    _fill(cr, c, s)
    for dx in (-0.45, 0, 0.45):
        cr.arc(cx + dx * s, cy - s * 0.15, s * 0.11, 0, 2 * math.pi)
        cr.set_source_rgb(*INK)
        cr.fill()


def gift(cr, cx, cy, s, c):
    rounded_rect(cr, cx - s * 0.8, cy - s * 0.2, s * 1.6, s * 1.1, s * 0.12)
    _fill(cr, c, s)
    rounded_rect(cr, cx - s * 0.9, cy - s * 0.5, s * 1.8, s * 0.4, s * 0.1)
    _fill(cr, tuple(min(1, v * 1.15) for v in c), s)
    cr.rectangle(cx - s * 0.15, cy - s * 0.5, s * 0.3, s * 1.4)
    _fill(cr, (1, 0.85, 0.3), s)
    for side in (-1, 1):
        cr.move_to(cx, cy - s * 0.5)
        cr.curve_to(cx + side * s * 0.7, cy - s * 1.1, cx + side * s * 0.8, cy - s * 0.4, cx, cy - s * 0.5)
        _fill(cr, (1, 0.85, 0.3), s)


def question(cr, cx, cy, s, c):
    cr.arc(cx, cy - s * 0.35, s * 0.45, math.pi, 2.3 * math.pi)
    cr.line_to(cx, cy + s * 0.35)
    cr.set_source_rgb(*c)
    cr.set_line_width(s * 0.28)
    cr.set_line_cap(1)
    cr.stroke()
    cr.arc(cx, cy + s * 0.75, s * 0.16, 0, 2 * math.pi)
    cr.fill()


def cards(cr, cx, cy, s, c):
    for i, angle in enumerate((-0.35, 0.0, 0.35)):
        cr.save()
        cr.translate(cx + (i - 1) * s * 0.25, cy + s * 0.1)
        cr.rotate(angle)
        rounded_rect(cr, -s * 0.45, -s * 0.7, s * 0.9, s * 1.3, s * 0.12)
        _fill(cr, tuple(min(1, v * (0.8 + 0.12 * i)) for v in c), s)
        star_path(cr, 0, -s * 0.05, s * 0.25, s * 0.11)
        cr.set_source_rgb(1, 0.95, 0.6)
        cr.fill()
        cr.restore()


def fuse(cr, cx, cy, s, c):
    for dx in (-0.4, 0.4):
        cr.arc(cx + dx * s, cy, s * 0.5, 0, 2 * math.pi)
        _fill(cr, c if dx < 0 else tuple(v * 0.8 for v in c), s)
    star_path(cr, cx, cy, s * 0.45, s * 0.18, 4, 0)
    cr.set_source_rgb(1, 1, 0.8)
    cr.fill()


def evolve(cr, cx, cy, s, c):
    cr.move_to(cx, cy - s * 0.95)
    cr.line_to(cx + s * 0.8, cy)
    cr.line_to(cx + s * 0.35, cy)
    cr.line_to(cx + s * 0.35, cy + s * 0.9)
    cr.line_to(cx - s * 0.35, cy + s * 0.9)
    cr.line_to(cx - s * 0.35, cy)
    cr.line_to(cx - s * 0.8, cy)
    cr.close_path()
    _fill(cr, c, s)


def box(cr, cx, cy, s, c):
    rounded_rect(cr, cx - s * 0.85, cy - s * 0.3, s * 1.7, s * 1.1, s * 0.15)
    _fill(cr, c, s)
    rounded_rect(cr, cx - s * 0.95, cy - s * 0.75, s * 1.9, s * 0.5, s * 0.15)
    _fill(cr, tuple(v * 0.85 for v in c), s)
    cr.rectangle(cx - s * 0.15, cy - s * 0.45, s * 0.3, s * 0.4)
    _fill(cr, (1, 0.85, 0.3), s)


def coin(cr, cx, cy, s, c=(1, 0.8, 0.2)):
    cr.arc(cx, cy, s * 0.9, 0, 2 * math.pi)
    _fill(cr, c, s)
    cr.arc(cx, cy, s * 0.65, 0, 2 * math.pi)
    cr.set_source_rgba(1, 1, 1, 0.35)
    cr.set_line_width(s * 0.1)
    cr.stroke()
    star_path(cr, cx, cy, s * 0.4, s * 0.17)
    cr.set_source_rgba(*INK, 0.6)
    cr.fill()


def gem(cr, cx, cy, s, c=(0.3, 0.8, 1.0)):
    pts = [(0, -0.9), (0.8, -0.3), (0.5, 0.85), (-0.5, 0.85), (-0.8, -0.3)]
    for i, (px, py) in enumerate(pts):
        (cr.move_to if i == 0 else cr.line_to)(cx + px * s, cy + py * s)
    cr.close_path()
    _fill(cr, c, s)
    cr.move_to(cx - s * 0.8, cy - s * 0.3)
    cr.line_to(cx + s * 0.8, cy - s * 0.3)
    cr.move_to(cx, cy - s * 0.9)
    cr.line_to(cx - s * 0.3, cy - s * 0.3)
    cr.line_to(cx, cy + s * 0.85)
    cr.line_to(cx + s * 0.3, cy - s * 0.3)
    cr.close_path()
    cr.set_source_rgba(1, 1, 1, 0.5)
    cr.set_line_width(s * 0.05)
    cr.stroke()


def heart(cr, cx, cy, s, c=(1, 0.4, 0.65)):
    cr.move_to(cx, cy + s * 0.85)
    cr.curve_to(cx - s * 1.2, cy - s * 0.1, cx - s * 0.6, cy - s * 1.1, cx, cy - s * 0.4)
    cr.curve_to(cx + s * 0.6, cy - s * 1.1, cx + s * 1.2, cy - s * 0.1, cx, cy + s * 0.85)
    cr.close_path()
    _fill(cr, c, s)


def bolt(cr, cx, cy, s, c=(1, 0.9, 0.2)):
    pts = [(0.2, -0.95), (-0.55, 0.1), (-0.05, 0.1), (-0.25, 0.95), (0.55, -0.15), (0.05, -0.15), (0.3, -0.95)]
    for i, (px, py) in enumerate(pts):
        (cr.move_to if i == 0 else cr.line_to)(cx + px * s, cy + py * s)
    cr.close_path()
    _fill(cr, c, s)


def clock(cr, cx, cy, s, c):
    cr.arc(cx, cy, s * 0.9, 0, 2 * math.pi)
    _fill(cr, c, s)
    cr.move_to(cx, cy)
    cr.line_to(cx, cy - s * 0.6)
    cr.move_to(cx, cy)
    cr.line_to(cx + s * 0.45, cy + s * 0.2)
    cr.set_source_rgb(*INK)
    cr.set_line_width(s * 0.14)
    cr.set_line_cap(1)
    cr.stroke()


def cross(cr, cx, cy, s, c=(1, 0.35, 0.35)):
    cr.save()
    cr.translate(cx, cy)
    cr.rotate(math.pi / 4)
    rounded_rect(cr, -s * 0.85, -s * 0.22, s * 1.7, s * 0.44, s * 0.2)
    rounded_rect(cr, -s * 0.22, -s * 0.85, s * 0.44, s * 1.7, s * 0.2)
    cr.restore()
    cr.set_fill_rule(cairo_winding())
    _fill(cr, c, s)


def cairo_winding():
    import cairo
    return cairo.FILL_RULE_WINDING


def check(cr, cx, cy, s, c=(0.35, 0.9, 0.4)):
    cr.move_to(cx - s * 0.75, cy)
    cr.line_to(cx - s * 0.2, cy + s * 0.6)
    cr.line_to(cx + s * 0.8, cy - s * 0.65)
    cr.set_source_rgb(*INK)
    cr.set_line_width(s * 0.42)
    cr.set_line_cap(1)
    cr.set_line_join(1)
    cr.stroke_preserve()
    cr.set_source_rgb(*c)
    cr.set_line_width(s * 0.26)
    cr.stroke()


def plus(cr, cx, cy, s, c=(0.4, 0.9, 0.5)):
    rounded_rect(cr, cx - s * 0.85, cy - s * 0.25, s * 1.7, s * 0.5, s * 0.15)
    rounded_rect(cr, cx - s * 0.25, cy - s * 0.85, s * 0.5, s * 1.7, s * 0.15)
    cr.set_fill_rule(cairo_winding())
    _fill(cr, c, s)


def envelope(cr, cx, cy, s, c):
    rounded_rect(cr, cx - s * 0.9, cy - s * 0.6, s * 1.8, s * 1.2, s * 0.12)
    _fill(cr, c, s)
    cr.move_to(cx - s * 0.9, cy - s * 0.55)
    cr.line_to(cx, cy + s * 0.15)
    cr.line_to(cx + s * 0.9, cy - s * 0.55)
    _outline(cr, s)


def phone(cr, cx, cy, s, c):
    rounded_rect(cr, cx - s * 0.5, cy - s * 0.9, s * 1.0, s * 1.8, s * 0.2)
    _fill(cr, c, s)
    rounded_rect(cr, cx - s * 0.38, cy - s * 0.65, s * 0.76, s * 1.15, s * 0.06)
    cr.set_source_rgba(0.8, 0.95, 1, 1)
    cr.fill()


def bell(cr, cx, cy, s, c):
    cr.move_to(cx - s * 0.8, cy + s * 0.55)
    cr.curve_to(cx - s * 0.5, cy + s * 0.2, cx - s * 0.7, cy - s * 0.85, cx, cy - s * 0.85)
    cr.curve_to(cx + s * 0.7, cy - s * 0.85, cx + s * 0.5, cy + s * 0.2, cx + s * 0.8, cy + s * 0.55)
    cr.close_path()
    _fill(cr, c, s)
    cr.arc(cx, cy + s * 0.7, s * 0.18, 0, 2 * math.pi)
    _fill(cr, c, s)


def book(cr, cx, cy, s, c):
    for side in (-1, 1):
        cr.move_to(cx, cy - s * 0.6)
        cr.curve_to(cx + side * s * 0.4, cy - s * 0.85, cx + side * s * 0.8, cy - s * 0.75, cx + side * s * 0.9, cy - s * 0.65)
        cr.line_to(cx + side * s * 0.9, cy + s * 0.75)
        cr.curve_to(cx + side * s * 0.6, cy + s * 0.65, cx + side * s * 0.3, cy + s * 0.7, cx, cy + s * 0.85)
        cr.close_path()
        _fill(cr, c if side < 0 else tuple(v * 0.85 for v in c), s)


def trash(cr, cx, cy, s, c):
    cr.move_to(cx - s * 0.6, cy - s * 0.45)
    cr.line_to(cx + s * 0.6, cy - s * 0.45)
    cr.line_to(cx + s * 0.45, cy + s * 0.9)
    cr.line_to(cx - s * 0.45, cy + s * 0.9)
    cr.close_path()
    _fill(cr, c, s)
    rounded_rect(cr, cx - s * 0.8, cy - s * 0.75, s * 1.6, s * 0.25, s * 0.08)
    _fill(cr, c, s)


def refresh(cr, cx, cy, s, c):
    cr.arc(cx, cy, s * 0.6, 0.3, 1.75 * math.pi)
    cr.set_source_rgb(*c)
    cr.set_line_width(s * 0.3)
    cr.stroke()
    a = 1.75 * math.pi
    tip = (cx + s * 0.6 * math.cos(a), cy + s * 0.6 * math.sin(a))
    cr.move_to(tip[0] + s * 0.4, tip[1] - s * 0.1)
    cr.line_to(tip[0] - s * 0.15, tip[1] - s * 0.45)
    cr.line_to(tip[0] - s * 0.05, tip[1] + s * 0.35)
    cr.close_path()
    cr.fill()


def flag(cr, cx, cy, s, c):
    cr.rectangle(cx - s * 0.65, cy - s * 0.9, s * 0.14, s * 1.8)
    _fill(cr, (0.6, 0.45, 0.3), s)
    cr.move_to(cx - s * 0.5, cy - s * 0.85)
    cr.curve_to(cx, cy - s * 1.0, cx + s * 0.3, cy - s * 0.6, cx + s * 0.85, cy - s * 0.75)
    cr.line_to(cx + s * 0.85, cy + s * 0.05)
    cr.curve_to(cx + s * 0.3, cy + s * 0.2, cx, cy - s * 0.15, cx - s * 0.5, cy)
    cr.close_path()
    _fill(cr, c, s)


def sword(cr, cx, cy, s, c=(0.85, 0.9, 1.0)):
    cr.save()
    cr.translate(cx, cy)
    cr.rotate(math.pi / 4)
    cr.move_to(0, -s * 1.05)
    cr.line_to(s * 0.16, -s * 0.8)
    cr.line_to(s * 0.16, s * 0.35)
    cr.line_to(-s * 0.16, s * 0.35)
    cr.line_to(-s * 0.16, -s * 0.8)
    cr.close_path()
    _fill(cr, c, s)
    rounded_rect(cr, -s * 0.45, s * 0.35, s * 0.9, s * 0.18, s * 0.08)
    _fill(cr, (1, 0.8, 0.25), s)
    cr.rectangle(-s * 0.1, s * 0.53, s * 0.2, s * 0.4)
    _fill(cr, (0.55, 0.3, 0.15), s)
    cr.restore()


def shield(cr, cx, cy, s, c):
    cr.move_to(cx, cy - s * 0.95)
    cr.curve_to(cx + s * 0.5, cy - s * 0.7, cx + s * 0.8, cy - s * 0.75, cx + s * 0.85, cy - s * 0.7)
    cr.curve_to(cx + s * 0.85, cy + s * 0.2, cx + s * 0.5, cy + s * 0.7, cx, cy + s * 0.95)
    cr.curve_to(cx - s * 0.5, cy + s * 0.7, cx - s * 0.85, cy + s * 0.2, cx - s * 0.85, cy - s * 0.7)
    cr.curve_to(cx - s * 0.8, cy - s * 0.75, cx - s * 0.5, cy - s * 0.7, cx, cy - s * 0.95)
    cr.close_path()
    _fill(cr, c, s)


def skull(cr, cx, cy, s, c=(0.95, 0.93, 0.88)):
    cr.arc(cx, cy - s * 0.15, s * 0.72, 0, 2 * math.pi)
    _fill(cr, c, s)
    rounded_rect(cr, cx - s * 0.4, cy + s * 0.3, s * 0.8, s * 0.55, s * 0.12)
    _fill(cr, c, s)
    for dx in (-0.28, 0.28):
        cr.arc(cx + dx * s, cy - s * 0.1, s * 0.18, 0, 2 * math.pi)
        cr.set_source_rgb(*INK)
        cr.fill()


def crown(cr, cx, cy, s, c=(1, 0.82, 0.25)):
    pts = [(-0.9, 0.6), (-0.9, -0.5), (-0.45, 0.0), (0, -0.8), (0.45, 0.0), (0.9, -0.5), (0.9, 0.6)]
    for i, (px, py) in enumerate(pts):
        (cr.move_to if i == 0 else cr.line_to)(cx + px * s, cy + py * s)
    cr.close_path()
    _fill(cr, c, s)
    for px in (-0.45, 0, 0.45):
        cr.arc(cx + px * s, cy + s * 0.3, s * 0.1, 0, 2 * math.pi)
        cr.set_source_rgb(0.9, 0.2, 0.3)
        cr.fill()


def hand(cr, cx, cy, s, c=(1, 0.88, 0.75)):
    rounded_rect(cr, cx - s * 0.16, cy - s * 0.95, s * 0.32, s * 1.1, s * 0.16)
    _fill(cr, c, s)
    rounded_rect(cr, cx - s * 0.55, cy - s * 0.2, s * 1.15, s * 1.05, s * 0.35)
    _fill(cr, c, s)


def play(cr, cx, cy, s, c=(1, 1, 1)):
    cr.move_to(cx - s * 0.5, cy - s * 0.75)
    cr.line_to(cx + s * 0.8, cy)
    cr.line_to(cx - s * 0.5, cy + s * 0.75)
    cr.close_path()
    _fill(cr, c, s)


def skip(cr, cx, cy, s, c=(1, 1, 1)):
    play(cr, cx - s * 0.4, cy, s * 0.7, c)
    play(cr, cx + s * 0.35, cy, s * 0.7, c)


def pause(cr, cx, cy, s, c=(1, 1, 1)):
    for dx in (-0.35, 0.35):
        rounded_rect(cr, cx + dx * s - s * 0.18, cy - s * 0.7, s * 0.36, s * 1.4, s * 0.1)
        _fill(cr, c, s)


def search(cr, cx, cy, s, c):
    cr.arc(cx - s * 0.15, cy - s * 0.15, s * 0.55, 0, 2 * math.pi)
    _fill(cr, (0.85, 0.95, 1), s)
    cr.move_to(cx + s * 0.25, cy + s * 0.25)
    cr.line_to(cx + s * 0.8, cy + s * 0.8)
    cr.set_source_rgb(*c)
    cr.set_line_width(s * 0.28)
    cr.set_line_cap(1)
    cr.stroke()


def potion(cr, cx, cy, s, c):
    cr.arc(cx, cy + s * 0.25, s * 0.65, 0, 2 * math.pi)
    _fill(cr, c, s)
    rounded_rect(cr, cx - s * 0.22, cy - s * 0.85, s * 0.44, s * 0.6, s * 0.08)
    _fill(cr, (0.85, 0.95, 1), s)


def scroll(cr, cx, cy, s, c):
    rounded_rect(cr, cx - s * 0.7, cy - s * 0.8, s * 1.4, s * 1.6, s * 0.2)
    _fill(cr, c, s)
    for dy in (-0.35, 0.0, 0.35):
        cr.move_to(cx - s * 0.4, cy + dy * s)
        cr.line_to(cx + s * 0.4, cy + dy * s)
    _outline(cr, s, 0.1)


def star(cr, cx, cy, s, c=(1, 0.85, 0.25)):
    star_path(cr, cx, cy, s * 0.95, s * 0.42)
    _fill(cr, c, s)


def ribbon_tick(cr, cx, cy, s, c):
    cr.arc(cx, cy, s * 0.8, 0, 2 * math.pi)
    _fill(cr, c, s)
    check(cr, cx, cy, s * 0.6)


def sort_arrows(cr, cx, cy, s, c):
    """An order changing: an arrow up beside an arrow down."""
    for dx, up in ((-0.42, True), (0.42, False)):
        x, d = cx + dx * s, (-1 if up else 1)
        cr.move_to(x, cy + d * s * 0.9)
        cr.line_to(x + s * 0.4, cy + d * s * 0.35)
        cr.line_to(x + s * 0.14, cy + d * s * 0.35)
        cr.line_to(x + s * 0.14, cy - d * s * 0.85)
        cr.line_to(x - s * 0.14, cy - d * s * 0.85)
        cr.line_to(x - s * 0.14, cy + d * s * 0.35)
        cr.line_to(x - s * 0.4, cy + d * s * 0.35)
        cr.close_path()
        _fill(cr, c, s)


SYMBOLS = {
    "gear": gear, "door": door, "house": house, "back": arrow_left, "bag": bag, "person": person, "people": people,
    "bubble": bubble, "gift": gift, "question": question, "cards": cards, "fuse": fuse, "evolve": evolve,
    "box": box, "coin": coin, "gem": gem, "heart": heart, "bolt": bolt, "clock": clock, "cross": cross,
    "check": check, "plus": plus, "envelope": envelope, "phone": phone, "bell": bell, "book": book,
    "trash": trash, "refresh": refresh, "flag": flag, "sword": sword, "shield": shield, "skull": skull,
    "crown": crown, "hand": hand, "play": play, "skip": skip, "pause": pause, "search": search,
    "potion": potion, "scroll": scroll, "star": star, "done": ribbon_tick, "sort": sort_arrows,
}
