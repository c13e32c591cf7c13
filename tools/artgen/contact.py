"""Contact sheets: every generated image and sheet of a resource folder drawn on
PNG pages, grouped by kind, each cell labelled with its file name. Buttons are
shown in their normal, pressed and disabled states and gems also highlighted.
Card pictures are read back from the PVR files, so the pages show what the
engine will get.
"""
import io
import math
import os
import struct

import cairo
import numpy as np
from PIL import Image as PILImage

import inventory
import painters
import pixels

PAGE_W = 1500
CELL = 180
LABEL = 26
MARGIN = 20
TITLE = 50


def surface_from_rgba(rgba_bytes, w, h):
    arr = np.frombuffer(rgba_bytes, dtype=np.uint8).reshape(h, w, 4).astype(np.uint16)
    a = arr[..., 3:4]
    premultiplied = (arr[..., :3] * a // 255).astype(np.uint8)
    bgra = np.empty((h, w, 4), dtype=np.uint8)
    bgra[..., 0] = premultiplied[..., 2]
    bgra[..., 1] = premultiplied[..., 1]
    bgra[..., 2] = premultiplied[..., 0]
    bgra[..., 3] = arr[..., 3]
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = surface.get_stride()
    buf = surface.get_data()
    rows = np.frombuffer(buf, dtype=np.uint8).reshape(h, stride)
    rows[:, :w * 4] = bgra.reshape(h, w * 4)
    surface.mark_dirty()
    return surface


def decode_pvr(data):
    """RGBA4444 / RGBA8888 PVR (version 2) back to a surface."""
    h, w = struct.unpack_from("<2I", data, 4)
    kind = struct.unpack_from("<I", data, 16)[0] & 0xFF
    payload = data[52:]
    if kind == pixels.PVR_RGBA4444:
        words = np.frombuffer(payload[: w * h * 2], dtype="<u2").reshape(h, w)
        rgba = np.stack([(words >> s & 0xF) * 17 for s in (12, 8, 4, 0)], axis=-1).astype(np.uint8)
    else:
        rgba = np.frombuffer(payload[: w * h * 4], dtype=np.uint8).reshape(h, w, 4)
    return surface_from_rgba(rgba.tobytes(), w, h)


def load(path):
    lower = path.lower()
    with open(path, "rb") as f:
        data = f.read()
    if ".pvr" in lower:
        return decode_pvr(data)
    if lower.endswith(".jpg"):
        image = PILImage.open(io.BytesIO(data)).convert("RGBA")
        return surface_from_rgba(image.tobytes(), image.width, image.height)
    return cairo.ImageSurface.create_from_png(io.BytesIO(data))


class Pages:
    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.count = 0
        self.cr = None

    def start(self, title, cell):
        self.finish()
        self.title, self.cell = title, cell
        self.columns = (PAGE_W - 2 * MARGIN) // cell
        self.items = []

    def add(self, label, surface):
        self.items.append((label, surface))

    def finish(self):
        if not getattr(self, "items", None):
            return
        rows_per_page = 6 if self.cell >= 300 else 9 if self.cell > CELL else 12
        per_page = self.columns * rows_per_page
        for start in range(0, len(self.items), per_page):
            chunk = self.items[start:start + per_page]
            rows = math.ceil(len(chunk) / self.columns)
            height = TITLE + rows * (self.cell + LABEL) + MARGIN
            page = cairo.ImageSurface(cairo.FORMAT_RGB24, PAGE_W, height)
            cr = cairo.Context(page)
            cr.set_source_rgb(0.93, 0.93, 0.95)
            cr.paint()
            cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
            cr.set_font_size(24)
            cr.set_source_rgb(0.1, 0.1, 0.2)
            cr.move_to(MARGIN, 34)
            cr.show_text(f"{self.title} ({start + 1}-{start + len(chunk)} of {len(self.items)})")
            cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
            for i, (label, surface) in enumerate(chunk):
                x = MARGIN + (i % self.columns) * self.cell
                y = TITLE + (i // self.columns) * (self.cell + LABEL)
                self._checker(cr, x + 2, y + 2, self.cell - 4, self.cell - 4)
                sw, sh = surface.get_width(), surface.get_height()
                k = min((self.cell - 8) / sw, (self.cell - 8) / sh, 2.0)
                cr.save()
                cr.translate(x + (self.cell - sw * k) / 2, y + (self.cell - sh * k) / 2)
                cr.scale(k, k)
                cr.set_source_surface(surface, 0, 0)
                cr.paint()
                cr.restore()
                cr.set_font_size(11)
                cr.set_source_rgb(0.15, 0.15, 0.25)
                text = label if len(label) <= self.cell // 6.5 else label[: int(self.cell // 6.5) - 1] + "…"
                cr.move_to(x + 4, y + self.cell + 14)
                cr.show_text(text)
            self.count += 1
            page.write_to_png(os.path.join(self.out_dir, f"page-{self.count:02d}.png"))
        self.items = []

    @staticmethod
    def _checker(cr, x, y, w, h):
        cr.rectangle(x, y, w, h)
        cr.set_source_rgb(0.8, 0.8, 0.84)
        cr.fill()
        step = 10
        cr.set_source_rgb(0.9, 0.9, 0.93)
        for iy in range(int(h // step)):
            for ix in range(int(w // step)):
                if (ix + iy) % 2 == 0:
                    cr.rectangle(x + ix * step, y + iy * step, step, step)
        cr.fill()


GROUPS = [
    ("Backgrounds", ("background",), 280),
    ("Panels, tab bar and card slots", ("panel", "tabbar", "cardframe"), CELL),
    ("Icons, badges, stars and arrows", ("icon", "badge", "star", "arrow", "switch"), CELL),
    ("Gems, tiles, glyphs and digits", ("gem", "tile", "glyph", "digits"), CELL),
    ("Bars and plates", ("bar", "plate"), CELL),
    ("Particles and effects", ("particle", "effect"), CELL),
]


def run(art_dir, pages_dir, cards_path):
    os.makedirs(pages_dir, exist_ok=True)
    for old in os.listdir(pages_dir):
        if old.startswith("page-") and old.endswith(".png"):
            os.remove(os.path.join(pages_dir, old))
    pages = Pages(pages_dir)
    images = inventory.images()

    def show(image):
        name = pixels.hd_name(image.name) if image.hd else image.name
        path = os.path.join(art_dir, name)
        if os.path.exists(path):
            pages.add(name, load(path))
        else:
            print(f"contact sheet: {name} was not generated")

    pages.start("Buttons: normal, pressed, disabled", CELL)
    for image in images:
        if image.kind == "button":
            for state in ("normal", "pressed", "disabled"):
                surface, cr = painters.S.new_surface(image.width, image.height)
                painters.paint_button(cr, image.width, image.height, image, painters.S.seeded(image.name), state)
                pages.add(f"{image.name} {state}", surface)
    for title, kinds, cell in GROUPS:
        pages.start(title, cell)
        for image in images:
            if image.kind in kinds:
                show(image)
                if image.kind == "gem":
                    surface, cr = painters.S.new_surface(image.width, image.height)
                    painters.paint_gem(cr, image.width, image.height, image, None, highlighted=True)
                    pages.add(image.name + " lit", surface)
    pages.start("Sprite sheets (-hd textures)", 480)
    for sheet, frames in inventory.sheet_frames().items():
        if frames:
            pages.add(f"{sheet}-hd.png ({len(frames)} frames)", load(os.path.join(art_dir, f"{sheet}-hd.png")))
    cards = inventory.load_cards(cards_path)
    pages.start("Card thumbnails (1_n.pvr)", 140)
    for card in cards:
        pages.add(f"{card.names[0]} r{card.rarity}", load(os.path.join(art_dir, card.names[0])))
    pages.add("1_unknown.pvr", load(os.path.join(art_dir, "1_unknown.pvr")))
    pages.start("Large card pictures (n.pvr) and enemies (2_n.png)", 300)
    for card in cards[:24]:
        pages.add(card.names[1], load(os.path.join(art_dir, card.names[1])))
        pages.add(card.names[2], load(os.path.join(art_dir, card.names[2])))
    pages.add("unknown.pvr", load(os.path.join(art_dir, "unknown.pvr")))
    pages.finish()
    print(f"contact sheet: {pages.count} pages in {pages_dir}")
    return 0
