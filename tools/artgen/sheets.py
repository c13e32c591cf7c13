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


def pack(sizes, max_width=2048):
    """Shelf packing, tallest first: (positions by index, texture width, height)."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0]))
    widest = max((w for w, _ in sizes), default=1) + 2 * PADDING
    area = sum((w + 2 * PADDING) * (h + 2 * PADDING) for w, h in sizes)
    width = min(max_width, max(_next_power_of_two(widest), _next_power_of_two(int(area ** 0.5))))
    positions = {}
    x = y = shelf = 0
    for i in order:
        w, h = sizes[i]
        if x + w + 2 * PADDING > width:
            x, y, shelf = 0, y + shelf, 0
        positions[i] = (x + PADDING, y + PADDING)
        x += w + 2 * PADDING
        shelf = max(shelf, h + 2 * PADDING)
    return positions, width, _next_power_of_two(y + shelf)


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
