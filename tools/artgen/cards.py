"""Card pictures: a creature emblem per card, composed from shapes seeded by the
first card of its evolution line (so an evolution keeps its base's body, eyes and
colours) and grown by the evolution stage (bigger, more horns, wings, a crown),
on a backdrop of the card's element inside a frame of its rarity's metal.
"""
import colorsys
import math
import random

import cairo

import style as S


def _shift(colour, hue_shift, sat=1.0):
    h, l, s = colorsys.rgb_to_hls(*colour)
    return colorsys.hls_to_rgb((h + hue_shift) % 1.0, l, min(1.0, s * sat))


def _metal(rarity):
    return S.RARITY_METAL["gold" if rarity >= 5 else "silver" if rarity >= 3 else "bronze"]


class Genes:
    """What a creature looks like, drawn from its line's seed."""

    def __init__(self, base, element, stage):
        rng = random.Random(base * 7919 + 17)
        self.body = rng.choice(["round", "tall", "wide", "drop"])
        self.eyes = rng.choice([2, 2, 2, 1, 3])
        self.eye_style = rng.choice(["round", "sharp", "sleepy"])
        self.ears = rng.choice(["horns", "ears", "spikes", "antenna", "fins"])
        self.tail = rng.random() < 0.7
        self.wings = rng.random() < 0.35 or stage >= 1
        self.spots = rng.randint(0, 4)
        self.hue = rng.uniform(-0.05, 0.05)
        self.mouth = rng.choice(["smile", "fangs", "beak", "none"])
        self.pattern_seed = rng.randint(0, 1 << 30)
        self.limbs = rng.choice(["feet", "feet_arms", "feet_arms", "float"])
        self.belly_stripes = rng.random() < 0.4
        self.head = rng.choice(["round", "round", "wide", "mask"])
        if rng.random() < 0.3:
            self.body = "square"
        self.hue += rng.uniform(-0.04, 0.04)
        self.accent_hue = rng.choice([0.0, 0.08, -0.08, 0.5])
        self.mane = rng.random() < 0.3
        self.stage = stage
        base_c, light, dark = S.ELEMENTS[element]
        self.colour = _shift(base_c, self.hue)
        self.light = _shift(light, self.hue)
        self.dark = _shift(dark, self.hue)
        # A second colour for horns, ears, feet and mane: near or opposite hue.
        self.accent = _shift(light, self.hue + self.accent_hue, 1.2)


def draw_backdrop(cr, size, element, rarity, rng):
    base, light, dark = S.ELEMENTS[element]
    cr.rectangle(0, 0, size, size)
    cr.set_source(S.radial(size / 2, size * 0.45, size * 0.75, [(0, S.mix(light, (1, 1, 1), 0.35)), (0.55, base), (1, dark)]))
    cr.fill()
    # Rays and motes of the element's light.
    cx, cy = size / 2, size * 0.45
    for i in range(16):
        a0 = i * math.pi / 8
        cr.move_to(cx, cy)
        cr.arc(cx, cy, size, a0, a0 + math.pi / 20)
        cr.close_path()
    cr.set_source_rgba(1, 1, 1, 0.08)
    cr.fill()
    S.sparkles(cr, size, size, rng, 18, (1, 1, 1), 0.5, size / 256.0)


def draw_frame(cr, size, rarity, thick):
    metal = _metal(rarity)
    bw = size * thick
    S.rounded_rect(cr, bw / 2, bw / 2, size - bw, size - bw, size * 0.06)
    cr.set_source(S.vertical_gradient(0, size, [(0, metal[1]), (0.4, metal[0]), (0.7, metal[2]), (1, metal[0])]))
    cr.set_line_width(bw)
    cr.stroke()
    S.rounded_rect(cr, bw, bw, size - 2 * bw, size - 2 * bw, size * 0.05)
    cr.set_source_rgba(0, 0, 0, 0.35)
    cr.set_line_width(max(1, bw * 0.2))
    cr.stroke()
    for cx, cy in ((bw / 2, bw / 2), (size - bw / 2, bw / 2), (bw / 2, size - bw / 2), (size - bw / 2, size - bw / 2)):
        S.star_path(cr, cx, cy, bw * 1.1, bw * 0.4, 4, 0)
        cr.set_source_rgb(*metal[1])
        cr.fill()


def _eye(cr, x, y, r, style, glow):
    cr.save()
    cr.translate(x, y)
    if style == "sharp":
        cr.scale(1.2, 0.8)
    elif style == "sleepy":
        cr.scale(1.1, 0.65)
    cr.arc(0, 0, r, 0, 2 * math.pi)
    cr.restore()
    cr.set_source_rgb(1, 1, 1)
    cr.fill_preserve()
    cr.set_source_rgb(*S.INK)
    cr.set_line_width(r * 0.18)
    cr.stroke()
    cr.arc(x + r * 0.1, y + r * 0.05, r * 0.55, 0, 2 * math.pi)
    cr.set_source_rgb(*glow)
    cr.fill()
    cr.arc(x + r * 0.12, y + r * 0.08, r * 0.3, 0, 2 * math.pi)
    cr.set_source_rgb(*S.INK)
    cr.fill()
    cr.arc(x - r * 0.2, y - r * 0.25, r * 0.2, 0, 2 * math.pi)
    cr.set_source_rgb(1, 1, 1)
    cr.fill()


def draw_creature(cr, cx, cy, s, genes, element):
    """The creature centred at (cx, cy), about 2 s wide."""
    g = genes
    grow = 1.0 + 0.06 * min(g.stage, 3)
    s *= grow
    outline = S.mix(g.dark, (0, 0, 0), 0.45)
    lw = s * 0.045
    rng = random.Random(g.pattern_seed)

    def stroke_fill(fill):
        cr.set_source(fill)
        cr.fill_preserve()
        cr.set_source_rgb(*outline)
        cr.set_line_width(lw)
        cr.stroke()

    body_w, body_h = {"round": (0.8, 0.8), "tall": (0.62, 0.92), "wide": (0.95, 0.7), "drop": (0.75, 0.85),
                      "square": (0.85, 0.8)}[g.body]
    bx, by = cx, cy + s * 0.25
    # Aura rings for evolved forms.
    for k in range(g.stage):
        cr.arc(cx, cy, s * (1.05 + 0.12 * k), 0, 2 * math.pi)
        cr.set_source_rgba(*g.light, 0.35 - 0.1 * k)
        cr.set_line_width(s * 0.04)
        cr.stroke()
    if g.wings:
        spread = 1.0 + 0.12 * min(g.stage, 3)
        for side in (-1, 1):
            cr.move_to(bx + side * s * 0.3, by - s * 0.2)
            cr.curve_to(bx + side * s * 1.0 * spread, by - s * 1.1, bx + side * s * 1.12 * spread, by - s * 0.2,
                        bx + side * s * 0.95 * spread, by + s * 0.2)
            for k in range(3):
                t = k / 3.0
                cr.line_to(bx + side * s * (0.95 - 0.2 * (k + 1)) * spread, by + s * (0.05 - 0.05 * k))
            cr.close_path()
            stroke_fill(S.radial(bx + side * s * 0.8, by - s * 0.5, s, [(0, (*g.light, 1)), (1, (*g.colour, 1))]))
    if g.tail:
        side = 1 if rng.random() < 0.5 else -1
        cr.move_to(bx + side * s * 0.45, by + s * 0.5)
        cr.curve_to(bx + side * s * 1.1, by + s * 0.7, bx + side * s * 1.0, by - s * 0.2, bx + side * s * 0.85, by - s * 0.1)
        cr.set_source_rgb(*outline)
        cr.set_line_width(s * 0.16)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.stroke_preserve()
        cr.set_source_rgb(*g.colour)
        cr.set_line_width(s * 0.1)
        cr.stroke()
        paint_tip = (bx + side * s * 0.85, by - s * 0.1)
        S.star_path(cr, paint_tip[0], paint_tip[1], s * 0.16, s * 0.07, 4, 0)
        stroke_fill(cairo.SolidPattern(*g.accent))
    if g.limbs != "float":
        for side in (-1, 1):
            cr.save()
            cr.translate(bx + side * s * 0.32 * body_w / 0.8, by + s * 0.62 * body_h / 0.8)
            cr.scale(1.0, 0.62)
            cr.arc(0, 0, s * 0.2, 0, 2 * math.pi)
            cr.restore()
            stroke_fill(cairo.SolidPattern(*S.mix(g.dark, g.accent, 0.35)))
    else:
        # Floating forms trail a wisp instead of standing.
        cr.move_to(bx - s * 0.3, by + s * 0.4)
        cr.curve_to(bx - s * 0.2, by + s * 1.0, bx + s * 0.25, by + s * 0.8, bx, by + s * 1.05)
        cr.curve_to(bx + s * 0.35, by + s * 0.8, bx + s * 0.3, by + s * 0.5, bx + s * 0.3, by + s * 0.4)
        cr.close_path()
        stroke_fill(S.vertical_gradient(by, by + s, [(0, (*g.colour, 1)), (1, (*g.light, 0.3))]))
    # Body.
    cr.save()
    cr.translate(bx, by)
    cr.scale(body_w, body_h)
    if g.body == "square":
        S.rounded_rect(cr, -s * 0.75, -s * 0.7, s * 1.5, s * 1.45, s * 0.3)
    elif g.body == "drop":
        cr.move_to(0, -s * 0.95)
        cr.curve_to(s * 0.7, -s * 0.4, s * 0.95, s * 0.2, 0, s * 0.75)
        cr.curve_to(-s * 0.95, s * 0.2, -s * 0.7, -s * 0.4, 0, -s * 0.95)
    else:
        cr.arc(0, 0, s * 0.75, 0, 2 * math.pi)
    cr.restore()
    stroke_fill(S.radial(bx - s * 0.25, by - s * 0.3, s * 1.2, [(0, g.light), (0.55, g.colour), (1, g.dark)]))
    # Belly.
    cr.save()
    cr.translate(bx, by + s * 0.22)
    cr.scale(body_w * 0.6, body_h * 0.5)
    cr.arc(0, 0, s * 0.7, 0, 2 * math.pi)
    cr.restore()
    cr.set_source_rgba(1, 1, 1, 0.35)
    cr.fill()
    if g.belly_stripes:
        for k in range(3):
            y = by + s * (0.05 + 0.15 * k)
            cr.move_to(bx - s * 0.22 * body_w / 0.8, y)
            cr.curve_to(bx - s * 0.1, y + s * 0.05, bx + s * 0.1, y + s * 0.05, bx + s * 0.22 * body_w / 0.8, y)
            cr.set_source_rgba(*g.dark, 0.45)
            cr.set_line_width(lw * 0.8)
            cr.stroke()
    if g.limbs == "feet_arms":
        for side in (-1, 1):
            cr.save()
            cr.translate(bx + side * s * 0.62 * body_w / 0.8, by + s * 0.05)
            cr.rotate(side * 0.6)
            cr.scale(0.55, 1.0)
            cr.arc(0, 0, s * 0.2, 0, 2 * math.pi)
            cr.restore()
            stroke_fill(S.radial(bx, by, s, [(0, g.light), (1, g.colour)]))
    for _ in range(g.spots):
        a, d = rng.uniform(0, 2 * math.pi), rng.uniform(0.3, 0.55)
        cr.arc(bx + math.cos(a) * s * d * body_w, by + math.sin(a) * s * d * body_h - s * 0.1, s * rng.uniform(0.05, 0.1), 0, 2 * math.pi)
        cr.set_source_rgba(*g.dark, 0.6)
        cr.fill()
    # Head: ears or horns, then the face.
    hx, hy, hr = cx, cy - s * 0.45, s * 0.55
    count = 1 + min(g.stage, 2)
    for side in (-1, 1):
        for k in range(count):
            ox = side * hr * (0.45 + 0.18 * k)
            if g.ears == "horns":
                cr.move_to(hx + ox - side * hr * 0.12, hy - hr * 0.6)
                cr.curve_to(hx + ox + side * hr * 0.3, hy - hr * (1.2 + 0.15 * k), hx + ox + side * hr * 0.55,
                            hy - hr * (1.35 + 0.2 * k), hx + ox + side * hr * 0.6, hy - hr * (1.5 + 0.2 * k))
                cr.curve_to(hx + ox + side * hr * 0.2, hy - hr * 1.1, hx + ox + side * hr * 0.15, hy - hr * 0.8,
                            hx + ox + side * hr * 0.2, hy - hr * 0.55)
                cr.close_path()
                stroke_fill(S.vertical_gradient(hy - hr * 1.5, hy, [(0, (1, 0.97, 0.85)), (1, (0.85, 0.75, 0.6))]))
            elif g.ears == "ears":
                cr.move_to(hx + ox - side * hr * 0.25, hy - hr * 0.5)
                cr.line_to(hx + ox + side * hr * 0.15, hy - hr * (1.35 + 0.1 * k))
                cr.line_to(hx + ox + side * hr * 0.45, hy - hr * 0.35)
                cr.close_path()
                stroke_fill(cairo.SolidPattern(*g.accent))
            elif g.ears == "spikes":
                cr.move_to(hx + ox - side * hr * 0.15, hy - hr * 0.7)
                cr.line_to(hx + ox + side * hr * 0.05, hy - hr * (1.25 + 0.12 * k))
                cr.line_to(hx + ox + side * hr * 0.3, hy - hr * 0.6)
                cr.close_path()
                stroke_fill(cairo.SolidPattern(*g.accent))
            elif g.ears == "antenna":
                cr.move_to(hx + ox * 0.6, hy - hr * 0.8)
                cr.curve_to(hx + ox * 0.8, hy - hr * 1.2, hx + ox * 1.2, hy - hr * 1.3, hx + ox * 1.3, hy - hr * (1.4 + 0.1 * k))
                cr.set_source_rgb(*outline)
                cr.set_line_width(lw * 1.2)
                cr.stroke()
                cr.arc(hx + ox * 1.3, hy - hr * (1.4 + 0.1 * k), hr * 0.13, 0, 2 * math.pi)
                stroke_fill(cairo.SolidPattern(*g.accent))
            else:
                cr.move_to(hx + side * hr * 0.8, hy - hr * 0.1 - k * hr * 0.25)
                cr.curve_to(hx + side * hr * 1.4, hy - hr * 0.6 - k * hr * 0.25, hx + side * hr * 1.5, hy + hr * 0.1,
                            hx + side * hr * 0.85, hy + hr * 0.3 - k * hr * 0.25)
                cr.close_path()
                stroke_fill(cairo.SolidPattern(*g.accent))
    if g.mane:
        for i in range(11):
            a = math.pi * (0.95 + i * 0.11)
            S.star_path(cr, hx + math.cos(a) * hr * 0.95, hy + math.sin(a) * hr * 0.95, hr * 0.32, hr * 0.12, 3,
                        a)
        stroke_fill(cairo.SolidPattern(*g.accent))
    if g.head == "wide":
        cr.save()
        cr.translate(hx, hy)
        cr.scale(1.22, 0.88)
        cr.arc(0, 0, hr, 0, 2 * math.pi)
        cr.restore()
    elif g.head == "mask":
        cr.move_to(hx, hy + hr * 1.05)
        cr.curve_to(hx - hr * 1.2, hy + hr * 0.5, hx - hr * 1.15, hy - hr * 1.0, hx, hy - hr * 0.95)
        cr.curve_to(hx + hr * 1.15, hy - hr * 1.0, hx + hr * 1.2, hy + hr * 0.5, hx, hy + hr * 1.05)
        cr.close_path()
    else:
        cr.arc(hx, hy, hr, 0, 2 * math.pi)
    stroke_fill(S.radial(hx - hr * 0.35, hy - hr * 0.4, hr * 1.6, [(0, g.light), (0.6, g.colour), (1, g.dark)]))
    glow = S.mix(S.ELEMENTS[element][1], (1, 0.9, 0.3), 0.3)
    er = hr * (0.26 if g.eyes < 3 else 0.2)
    if g.eyes == 1:
        _eye(cr, hx, hy - hr * 0.05, er * 1.4, g.eye_style, glow)
    else:
        for i in range(g.eyes):
            t = (i - (g.eyes - 1) / 2) * (0.8 if g.eyes == 2 else 0.62)
            _eye(cr, hx + t * hr, hy - hr * 0.05 - (0.15 * hr if g.eyes == 3 and i == 1 else 0), er, g.eye_style, glow)
    my = hy + hr * 0.45
    cr.set_source_rgb(*outline)
    cr.set_line_width(lw)
    if g.mouth == "smile":
        cr.arc(hx, my - hr * 0.15, hr * 0.25, 0.2 * math.pi, 0.8 * math.pi)
        cr.stroke()
    elif g.mouth == "fangs":
        cr.move_to(hx - hr * 0.3, my)
        cr.line_to(hx + hr * 0.3, my)
        cr.stroke()
        for side in (-1, 1):
            cr.move_to(hx + side * hr * 0.2, my)
            cr.line_to(hx + side * hr * 0.14, my + hr * 0.17)
            cr.line_to(hx + side * hr * 0.08, my)
            cr.close_path()
            cr.set_source_rgb(1, 1, 1)
            cr.fill_preserve()
            cr.set_source_rgb(*outline)
            cr.stroke()
    elif g.mouth == "beak":
        cr.move_to(hx - hr * 0.18, my - hr * 0.1)
        cr.line_to(hx, my + hr * 0.15)
        cr.line_to(hx + hr * 0.18, my - hr * 0.1)
        cr.close_path()
        stroke_fill(cairo.SolidPattern(1, 0.75, 0.2))
    if g.stage >= 2:
        from symbols import crown
        crown(cr, hx, hy - hr * 1.05, hr * 0.45)
    # The element's mark on the chest.
    from painters import paint_element_mark
    cr.arc(bx, by + s * 0.18, s * 0.17, 0, 2 * math.pi)
    cr.set_source_rgba(*g.dark, 0.8)
    cr.fill()
    paint_element_mark(cr, bx, by + s * 0.18, s * 0.11, element)


def card_surface(card, size, thumbnail=False):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    cr = cairo.Context(surface)
    rng = random.Random(card.picture * 31 + 7)
    draw_backdrop(cr, size, card.element, card.rarity, rng)
    genes = Genes(card.base, card.element, card.stage)
    # Thumbnails show the creature a little larger: they are seen small.
    # Evolutions grow inside draw_creature; the frame must still hold the crown.
    scale = (0.34 if thumbnail else 0.3) * (1.0 - 0.04 * min(card.stage, 3))
    draw_creature(cr, size / 2, size * (0.54 if thumbnail else 0.52), size * scale, genes, card.element)
    S.vignette(cr, size, size, 0.35)
    draw_frame(cr, size, card.rarity, 0.07 if thumbnail else 0.035)
    surface.flush()
    return surface


def enemy_surface(card, width, height):
    """The creature standing on its shadow at the bottom, as wide as the picture."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    cr = cairo.Context(surface)
    size = min(width, height)
    ground = height - size * 0.1
    cr.save()
    cr.translate(width / 2, ground)
    cr.scale(1, 0.25)
    cr.arc(0, 0, size * 0.32, 0, 2 * math.pi)
    cr.restore()
    cr.set_source_rgba(0, 0, 0, 0.3)
    cr.fill()
    draw_creature(cr, width / 2, ground - size * 0.44, size * 0.31 * (1.0 - 0.04 * min(card.stage, 3)),
                  Genes(card.base, card.element, card.stage), card.element)
    surface.flush()
    return surface


def placeholder_surface(size, transparent=False, height=None):
    """Clearly not a card: warning stripes and a question mark (at the bottom of a taller picture)."""
    height = height or size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, height)
    cr = cairo.Context(surface)
    cr.translate(0, height - size)
    if not transparent:
        cr.rectangle(0, 0, size, size)
        cr.set_source_rgb(0.15, 0.12, 0.2)
        cr.fill()
        step = size / 8.0
        for i in range(-8, 17):
            cr.move_to(i * step, 0)
            cr.line_to(i * step + step / 2, 0)
            cr.line_to(i * step + step / 2 - size, size)
            cr.line_to(i * step - size, size)
            cr.close_path()
        cr.set_source_rgb(1.0, 0.2, 0.75)
        cr.fill()
    cr.arc(size / 2, size / 2, size * 0.3, 0, 2 * math.pi)
    cr.set_source_rgb(1, 1, 1)
    cr.fill_preserve()
    cr.set_source_rgb(0.1, 0.05, 0.15)
    cr.set_line_width(size * 0.03)
    cr.stroke()
    from symbols import question
    question(cr, size / 2, size / 2, size * 0.2, (0.9, 0.1, 0.55))
    surface.flush()
    return surface
