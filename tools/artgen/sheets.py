"""Sprite sheets: frames packed into one texture, described by a property list
in the layout the engine reads as format 2 ("frame", "offset", "rotated",
"sourceSize"), the frame names as keys and the texture named in the metadata.
"""
from xml.sax.saxutils import escape

import cairo

PADDING = 2


def _next_power_of_two(n):
    p = 1
    while p < n:
        p *= 2
    return p


def _maxrects(sizes, order, width, height):
    """Places padded frames in a width x height texture by the best short side
    fit over the free rectangles; None when one does not fit."""
    free = [(0, 0, width, height)]
    positions = {}
    for i in order:
        w, h = sizes[i][0] + 2 * PADDING, sizes[i][1] + 2 * PADDING
        best = None
        for fx, fy, fw, fh in free:
            if w <= fw and h <= fh:
                score = (min(fw - w, fh - h), max(fw - w, fh - h), fy, fx)
                if best is None or score < best[0]:
                    best = (score, fx, fy)
        if best is None:
            return None
        _, x, y = best
        positions[i] = (x + PADDING, y + PADDING)
        split = []
        for fx, fy, fw, fh in free:
            if x >= fx + fw or x + w <= fx or y >= fy + fh or y + h <= fy:
                split.append((fx, fy, fw, fh))
                continue
            if x > fx:
                split.append((fx, fy, x - fx, fh))
            if x + w < fx + fw:
                split.append((x + w, fy, fx + fw - x - w, fh))
            if y > fy:
                split.append((fx, fy, fw, y - fy))
            if y + h < fy + fh:
                split.append((fx, y + h, fw, fy + fh - y - h))
        free = [a for k, a in enumerate(split)
                if not any(k != j and b[0] <= a[0] and b[1] <= a[1] and a[0] + a[2] <= b[0] + b[2]
                           and a[1] + a[3] <= b[1] + b[3] and (a != b or j < k) for j, b in enumerate(split))]
    return positions


def _fit(sizes, orders, width, height):
    """The first order's positions that fit width x height, else None."""
    for order in orders:
        positions = _maxrects(sizes, order, width, height)
        if positions is not None:
            return positions
    return None


def pack(sizes, max_width=2048, max_height=4096):
    """The smallest texture the frames fit in, with 2 pixels of clear space
    around each: (positions by index, texture width, height). The engine pads
    a picture's sides to powers of two in its coordinates only and keeps just
    the picture's own pixels in memory, so the texture is as small in area as
    the packer can make it: for each power-of-two width, the lowest height
    that holds the frames, then cut to the frames' extent."""
    # Longest side first packs most sheets; the others are tried, in this
    # order, before a larger texture is taken.
    orders = [sorted(range(len(sizes)), key=key) for key in (
        lambda i: (-max(sizes[i]), -sizes[i][0] * sizes[i][1], i),
        lambda i: (-sizes[i][0] * sizes[i][1], i),
        lambda i: (-sizes[i][0] - sizes[i][1], i))]
    widest = max((w for w, _ in sizes), default=1) + 2 * PADDING
    tallest = max((h for _, h in sizes), default=1) + 2 * PADDING
    area = sum((w + 2 * PADDING) * (h + 2 * PADDING) for w, h in sizes)
    found = []
    for width in (2 ** k for k in range(31)):
        if width < widest:
            continue
        if width > max_width:
            break
        if _fit(sizes, orders, width, max_height) is None:
            continue
        low, high = max(tallest, -(-area // width)), max_height
        while low < high:
            middle = (low + high) // 2
            if _fit(sizes, orders, width, middle) is None:
                low = middle + 1
            else:
                high = middle
        positions = _fit(sizes, orders, width, low)
        while positions is None:  # the packer is not quite monotonic in height
            low += 1
            positions = _fit(sizes, orders, width, low)
        used_w = max(positions[i][0] + w + PADDING for i, (w, _) in enumerate(sizes))
        used_h = max(positions[i][1] + h + PADDING for i, (_, h) in enumerate(sizes))
        found.append((positions, used_w, used_h))
    if not found:
        raise ValueError(f"frames of {area} pixels do not fit a {max_width} x {max_height} texture")
    # A GL that takes only power-of-two sides keeps the padded texture: never
    # more of that than the best packing gives.
    padded = min(_next_power_of_two(w) * _next_power_of_two(h) for _, w, h in found)
    return min((f for f in found if _next_power_of_two(f[1]) * _next_power_of_two(f[2]) == padded),
               key=lambda f: (f[1] * f[2], abs(f[1] - f[2])))


def plist_xml(frames, texture_name, size):
    """frames: list of (name, x, y, w, h)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>", "  <key>frames</key>", "  <dict>"]
    for name, x, y, w, h in sorted(frames):
        out += [f"    <key>{escape(name)}</key>", "    <dict>",
                f"      <key>frame</key><string>{{{{{x},{y}}},{{{w},{h}}}}}</string>",
                "      <key>offset</key><string>{0,0}</string>",
                "      <key>rotated</key><false/>",
                f"      <key>sourceColorRect</key><string>{{{{0,0}},{{{w},{h}}}}}</string>",
                f"      <key>sourceSize</key><string>{{{w},{h}}}</string>",
                "    </dict>"]
    out += ["  </dict>", "  <key>metadata</key>", "  <dict>",
            "    <key>format</key><integer>2</integer>",
            f"    <key>size</key><string>{{{size[0]},{size[1]}}}</string>",
            f"    <key>textureFileName</key><string>{escape(texture_name)}</string>",
            "  </dict>", "</dict>", "</plist>", ""]
    return "\n".join(out).encode("utf-8")


def build(sheet_name, surfaces, hd):
    """surfaces: list of (frame name, cairo surface). Returns {file name: bytes}."""
    import pixels
    suffix = "-hd" if hd else ""
    sizes = [(s.get_width(), s.get_height()) for _, s in surfaces]
    positions, width, height = pack(sizes)
    texture = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    cr = cairo.Context(texture)
    frames = []
    for i, (name, surface) in enumerate(surfaces):
        x, y = positions[i]
        cr.set_source_surface(surface, x, y)
        cr.paint()
        frames.append((name, x, y, surface.get_width(), surface.get_height()))
    texture.flush()
    texture_name = f"{sheet_name}{suffix}.png"
    return {f"{sheet_name}{suffix}.plist": plist_xml(frames, texture_name, (width, height)),
            texture_name: pixels.png_bytes(texture)}
