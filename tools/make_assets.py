#!/usr/bin/python3
"""Generates Quor's own assets: the numbered texture maps in assets/quormaps,
the logo bitmap assets/Ostrel-Logo-42900.bmp and the desktop icon
assets/quor.png.

Map 1 is the main grid's ground: a tileable fractal terrain, coloured by
height, hill-shaded, with a graticule over it. Maps 2 to 6 are simpler
patterns for nodes. Every image is made from a fixed seed, so a rerun gives
the same pixels. Needs numpy and ImageMagick's convert (for JPEG writing).

Run from the repository root: tools/make_assets.py
`tools/make_assets.py --icon FOLDER` writes only the icon, into FOLDER.
"""

import os
import struct
import subprocess
import sys
import zlib

import numpy as np

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ASSETS = os.path.join(ROOT, "assets")
MAPS = os.path.join(ASSETS, "quormaps")

# Height stops of the terrain colour ramp: (height 0..1, r, g, b).
TERRAIN_RAMP = [
    (0.00, 18, 40, 96),
    (0.40, 36, 86, 150),
    (0.47, 70, 132, 182),
    (0.49, 214, 202, 150),
    (0.53, 112, 156, 78),
    (0.64, 52, 110, 52),
    (0.76, 112, 96, 66),
    (0.88, 152, 148, 142),
    (1.00, 248, 248, 250),
]
SEA_LEVEL = 0.485


def fractal_heights(size, beta, seed):
    """Tileable 1/f^beta noise from the inverse FFT of a random spectrum, 0..1."""
    rng = np.random.default_rng(seed)
    fx = np.fft.fftfreq(size)[:, None]
    fy = np.fft.fftfreq(size)[None, :]
    radius = np.sqrt(fx * fx + fy * fy)
    radius[0, 0] = 1.0
    spectrum = (rng.normal(size=(size, size)) + 1j * rng.normal(size=(size, size))) / radius ** beta
    spectrum[0, 0] = 0.0
    heights = np.real(np.fft.ifft2(spectrum))
    heights -= heights.min()
    return heights / heights.max()


def ramp_colours(heights):
    stops = np.array([s[0] for s in TERRAIN_RAMP])
    rgb = np.stack([np.interp(heights, stops, [s[c] for s in TERRAIN_RAMP]) for c in (1, 2, 3)], axis=-1)
    return rgb


def hill_shade(heights, relief):
    """Lambert shading from the north-west, with wrap-around gradients so the map tiles."""
    dx = (np.roll(heights, -1, axis=1) - np.roll(heights, 1, axis=1)) * relief
    dy = (np.roll(heights, -1, axis=0) - np.roll(heights, 1, axis=0)) * relief
    normal = np.stack([-dx, -dy, np.ones_like(heights)], axis=-1)
    normal /= np.linalg.norm(normal, axis=-1, keepdims=True)
    light = np.array([-0.6, -0.6, 0.53])
    light /= np.linalg.norm(light)
    return np.clip(normal @ light, 0.0, 1.0)


def graticule(size, spacing, width):
    """1 on the graticule lines, 0 elsewhere."""
    index = np.arange(size)
    line = (index % spacing) < width
    return np.logical_or(line[:, None], line[None, :]).astype(float)


def blend(rgb, colour, amount):
    return rgb * (1.0 - amount[..., None]) + np.array(colour, dtype=float) * amount[..., None]


def terrain_map(size=2048):
    heights = fractal_heights(size, beta=2.1, seed=4242)
    # Put the coast at the 45th percentile, so about half the map is land.
    coast = np.quantile(heights, 0.45)
    heights = np.interp(heights, [0.0, coast, 1.0], [0.0, SEA_LEVEL, 1.0])
    # Flatten the sea floor and lift the land a little, so coasts read clearly.
    heights = np.where(heights < SEA_LEVEL, SEA_LEVEL - (SEA_LEVEL - heights) * 0.6, heights)
    rgb = ramp_colours(heights)
    shade = hill_shade(heights, relief=size * 0.9)
    land = heights >= SEA_LEVEL
    factor = np.where(land, 0.45 + 0.75 * shade, 0.85 + 0.2 * shade)
    rgb = rgb * factor[..., None]
    # Contour lines every tenth of the land's height range.
    contour = np.abs(((heights - SEA_LEVEL) * 40.0) % 1.0 - 0.5) > 0.47
    rgb = blend(rgb, (40, 30, 20), np.where(land & contour, 0.25, 0.0))
    rgb = blend(rgb, (235, 240, 255), graticule(size, size // 32, 2) * 0.18)
    return rgb


def grid_map(size=512):
    """Blueprint graticule: fine and coarse lines on deep blue."""
    y, x = np.mgrid[0:size, 0:size] / size
    rgb = np.zeros((size, size, 3)) + np.array([14, 34, 78], dtype=float)
    rgb = blend(rgb, (40, 80, 150), 0.5 * (1 - np.hypot(x - 0.5, y - 0.5)))
    rgb = blend(rgb, (120, 170, 230), graticule(size, size // 32, 1) * 0.5)
    rgb = blend(rgb, (220, 240, 255), graticule(size, size // 8, 2) * 0.8)
    return rgb


def marble_map(size=512):
    heights = fractal_heights(size, beta=1.6, seed=7)
    y, x = np.mgrid[0:size, 0:size] / size
    veins = 0.5 + 0.5 * np.sin((x * 6 + heights * 5) * np.pi)
    base = np.array([236, 228, 214], dtype=float)
    vein = np.array([96, 84, 92], dtype=float)
    return base * veins[..., None] ** 0.3 + vein * (1 - veins[..., None] ** 0.3)


def rings_map(size=512):
    y, x = np.mgrid[0:size, 0:size] / size - 0.5
    r = np.hypot(x, y)
    wave = 0.5 + 0.5 * np.cos(r * 48 * np.pi)
    hot = np.array([250, 170, 40], dtype=float)
    deep = np.array([150, 30, 60], dtype=float)
    return hot * wave[..., None] + deep * (1 - wave[..., None])


def checker_map(size=256):
    y, x = np.mgrid[0:size, 0:size] // (size // 8)
    tile = ((x + y) % 2).astype(float)
    light = np.array([230, 230, 220], dtype=float)
    dark = np.array([60, 120, 100], dtype=float)
    return light * tile[..., None] + dark * (1 - tile[..., None])


def stripes_map(size=256):
    y, x = np.mgrid[0:size, 0:size] / size
    band = ((x + y) * 8) % 1.0 < 0.5
    rgb = np.where(band[..., None], np.array([70, 60, 170], dtype=float), np.array([240, 210, 90], dtype=float))
    return rgb


def write_jpeg(path, rgb):
    pixels = np.clip(np.rint(rgb), 0, 255).astype(np.uint8)
    height, width = pixels.shape[:2]
    ppm = b"P6\n%d %d\n255\n" % (width, height) + pixels.tobytes()
    # Baseline, no metadata: the loader's decoder reads baseline JPEG only.
    subprocess.run(["convert", "ppm:-", "-strip", "-interlace", "none", "-quality", "90", path],
                   input=ppm, check=True)


def logo_pixels(width, height):
    """Our mark: a teal ring around a pin with a red head, on dark slate."""
    y, x = np.mgrid[0:height, 0:width].astype(float)
    cx, cy = width / 2, height / 2
    r = np.hypot(x - cx, y - cy) / (height / 2)
    rgb = np.zeros((height, width, 3)) + np.array([34, 40, 52], dtype=float)
    ring = np.clip(1 - np.abs(r - 0.72) / 0.09, 0, 1)
    rgb = blend(rgb, (40, 196, 180), ring)
    # The pin: a cone from the tip (bottom centre) up to a ball.
    tip_y, head_y = cy - height * 0.32, cy + height * 0.18
    t = (y - tip_y) / (head_y - tip_y)
    cone = (t >= 0) & (t <= 1) & (np.abs(x - cx) <= t * height * 0.09)
    rgb = blend(rgb, (220, 224, 230), cone.astype(float))
    head = np.clip(1 - (np.hypot(x - cx, y - head_y) - height * 0.09) / 2.0, 0, 1)
    rgb = blend(rgb, (226, 60, 52), head)
    return np.clip(np.rint(rgb), 0, 255).astype(np.uint8)


def write_bmp(path, pixels):
    """24-bit bottom-up Windows bitmap; row 0 of `pixels` is the bottom row."""
    height, width = pixels.shape[:2]
    row_size = (width * 3 + 3) & ~3
    rows = bytearray()
    for row in pixels:
        data = row[:, ::-1].tobytes()  # stored blue, green, red
        rows += data + b"\0" * (row_size - len(data))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + rows)


def icon_pixels(size):
    """The logo's mark on a rounded square, top row first, with alpha."""
    mark = logo_pixels(size, size)[::-1]  # the logo is drawn bottom row first
    y, x = np.mgrid[0:size, 0:size].astype(float) + 0.5
    corner = size * 0.18
    # Distance outside the rounded square, for one pixel of soft edge.
    dx = np.maximum(np.abs(x - size / 2) - (size / 2 - corner), 0)
    dy = np.maximum(np.abs(y - size / 2) - (size / 2 - corner), 0)
    alpha = np.clip(corner - np.hypot(dx, dy) + 0.5, 0, 1)
    rgba = np.dstack([mark, np.rint(alpha * 255).astype(np.uint8)])
    return rgba.astype(np.uint8)


def write_png(path, rgba):
    """8-bit RGBA PNG, no filtering, fixed compression: the same bytes each run."""
    height, width = rgba.shape[:2]

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row.tobytes() for row in rgba)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                  + chunk(b"IEND", b""))


def write_icon(folder):
    path = os.path.join(folder, "quor.png")
    write_png(path, icon_pixels(128))
    return path


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--icon":
        print(write_icon(sys.argv[2]))
        return 0
    os.makedirs(MAPS, exist_ok=True)
    maps = [terrain_map, grid_map, marble_map, rings_map, checker_map, stripes_map]
    for number, make in enumerate(maps, start=1):
        path = os.path.join(MAPS, "map%05d.jpg" % number)
        write_jpeg(path, make())
        print(path)
    logo = os.path.join(ASSETS, "Ostrel-Logo-42900.bmp")
    write_bmp(logo, logo_pixels(256, 128))
    print(logo)
    print(write_icon(ASSETS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
