"""Turning cairo surfaces into the files the engine reads: PNG, JPEG, and PVR
(version 2 header, RGBA4444 or RGBA8888, straight alpha) plain or in the ".ccz"
and ".gz" wrappers.
"""
import gzip
import io
import struct
import zlib

import cairo
import numpy as np
from PIL import Image as PILImage

PVR_RGBA4444 = 0x10
PVR_RGBA8888 = 0x12
# Ordered dithering keeps gradients smooth at four bits a channel.
_BAYER4 = (np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]], dtype=np.float32) + 0.5) / 16.0


_UNPREMULTIPLY = np.concatenate([[0.0], 255.0 / np.arange(1, 256)]).astype(np.float32)


def rgba(surface):
    """Straight (not premultiplied) RGBA as float32 (h, w, 4), rows from the top."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, :w * 4].reshape(h, w, 4)
    out = np.empty((h, w, 4), dtype=np.float32)
    factor = _UNPREMULTIPLY[data[..., 3]]
    out[..., :3] = data[..., 2::-1] * factor[..., None]  # little-endian ARGB32 is B, G, R, A in memory
    out[..., 3] = data[..., 3]
    np.minimum(out, 255.0, out=out)
    return out


def png_bytes(surface):
    buffer = io.BytesIO()
    surface.write_to_png(buffer)
    return buffer.getvalue()


def jpg_bytes(surface, quality=88):
    pixels = rgba(surface)[..., :3].astype(np.uint8)
    buffer = io.BytesIO()
    PILImage.fromarray(pixels, "RGB").save(buffer, "JPEG", quality=quality, optimize=True)
    return buffer.getvalue()


# _FOUR_BITS[t, v] = floor(v * 15 / 255 + threshold t): four bits of v, dithered.
_FOUR_BITS = np.clip(np.floor(np.arange(256)[None, :] * 15.0 / 255.0 + _BAYER4.reshape(16, 1)), 0, 15).astype(np.uint16)
_DITHER_INDEX = {}


def _dither_index(h, w):
    """The threshold index of every pixel (the 4 x 4 pattern repeated)."""
    if (h, w) not in _DITHER_INDEX:
        pattern = np.arange(16, dtype=np.intp).reshape(4, 4)
        _DITHER_INDEX[(h, w)] = np.tile(pattern, (h // 4 + 1, w // 4 + 1))[:h, :w]
    return _DITHER_INDEX[(h, w)]


def _straight_bytes(surface):
    """Straight RGBA as uint8 (h, w, 4); opaque pictures skip the division."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, :w * 4].reshape(h, w, 4)
    if data[..., 3].min() == 255:
        out = np.empty((h, w, 4), dtype=np.uint8)
        out[..., :3] = data[..., 2::-1]
        out[..., 3] = 255
        return out
    return (rgba(surface) + 0.5).astype(np.uint8)


def pvr_bytes(surface, pixel_type=PVR_RGBA4444):
    pixels = _straight_bytes(surface)
    h, w = pixels.shape[:2]
    if w & (w - 1) or h & (h - 1):
        raise ValueError(f"PVR sides must be powers of two, not {w} x {h}")
    if pixel_type == PVR_RGBA4444:
        q = _FOUR_BITS[_dither_index(h, w)[..., None], pixels]
        words = (q[..., 0] << 12) | (q[..., 1] << 8) | (q[..., 2] << 4) | q[..., 3]
        payload = words.astype("<u2").tobytes()
        bpp, masks = 16, (0xF000, 0x0F00, 0x00F0, 0x000F)
    elif pixel_type == PVR_RGBA8888:
        payload = pixels.tobytes()
        bpp, masks = 32, (0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)
    else:
        raise ValueError(f"unsupported PVR pixel type {pixel_type:#x}")
    header = struct.pack("<13I", 52, h, w, 0, pixel_type, len(payload), bpp, *masks, 0x21525650, 1)
    return header + payload


def ccz_wrap(data):
    """The engine's own wrapper: "CCZ!", zlib type 0, version 2, reserved, length; then a zlib stream."""
    return b"CCZ!" + struct.pack(">HHII", 0, 2, 0, len(data)) + zlib.compress(data, 9)


def gz_wrap(data):
    return gzip.compress(data, 9, mtime=0)


def encode_for(name, surface):
    """The bytes of the file `name` for the picture: the extension chooses the format."""
    lower = name.lower()
    if ".pvr" in lower:
        data = pvr_bytes(surface)
        if lower.endswith(".ccz"):
            return ccz_wrap(data)
        if lower.endswith(".gz"):
            return gz_wrap(data)
        return data
    if lower.endswith((".jpg", ".jpeg")):
        return jpg_bytes(surface)
    return png_bytes(surface)


def hd_name(name):
    """bg.png -> bg-hd.png; bg.pvr.ccz -> bg-hd.pvr.ccz."""
    for wrapper in (".pvr.ccz", ".pvr.gz"):
        if name.endswith(wrapper):
            return name[: -len(wrapper)] + "-hd" + wrapper
    stem, dot, ext = name.rpartition(".")
    return f"{stem}-hd.{ext}"


def scaled(surface, w, h):
    """The surface redrawn at w x h with good filtering."""
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(out)
    cr.scale(w / surface.get_width(), h / surface.get_height())
    cr.set_source_surface(surface, 0, 0)
    cr.get_source().set_filter(cairo.FILTER_BEST)
    cr.paint()
    out.flush()
    return out
