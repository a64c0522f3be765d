#!/usr/bin/python3
"""Sample data generator: writes the channel file and the sample node tables
that ship in assets/ and are placed beside the program by the build.

  assets/TNG00001.CSV            30 channels of smooth signals (waves, ramps,
                                 smoothed noise) that P plays one per frame
  assets/samples/stations.csv    16 weather stations, a ring per month
  assets/samples/globe.csv       world cities as pins on a globe, two
                                 satellites and a moon that follow channels
  assets/samples/waves.csv       a 6 by 6 field of pins whose rings play
                                 the channels

Everything is seeded and computed, so running it again writes the same
bytes; tests/e2e/samples_current.sh checks that the committed files are
what this script makes. Usage: make_samples.py [OUTPUT_DIR] (default: the
repository's assets/ folder).
"""

import math
import os
import sys

import numpy as np

EOL = "\r\n"  # every text file the program writes uses CR LF

# --------------------------------------------------------------------------
# Channel file
# --------------------------------------------------------------------------

# The program plays all but the last 8 samples and then wraps, so every
# signal repeats after PERIOD samples and the loop has no seam.
PERIOD = 1440
SAMPLES = PERIOD + 8


def periodic_noise(rng, lo, hi, harmonics=6):
    """Smoothed noise: a few random low harmonics of the loop, scaled to lo..hi."""
    t = np.arange(SAMPLES) * 2.0 * math.pi / PERIOD
    v = np.zeros(SAMPLES)
    for k in range(1, harmonics + 1):
        v += rng.normal() / k * np.sin(k * t + rng.uniform(0.0, 2.0 * math.pi))
    v = (v - v.min()) / (v.max() - v.min())
    return lo + (hi - lo) * v


def wave(lo, hi, cycles, phase=0.0):
    """A sine running cycles times through the loop, between lo and hi."""
    t = np.arange(SAMPLES) * 2.0 * math.pi * cycles / PERIOD
    return lo + (hi - lo) * 0.5 * (1.0 + np.sin(t + phase))


def triangle(lo, hi, cycles, phase=0.0):
    """A ramp up and down, cycles times through the loop."""
    u = (np.arange(SAMPLES) * cycles / PERIOD + phase) % 1.0
    return lo + (hi - lo) * (1.0 - np.abs(2.0 * u - 1.0))


def turn(cycles):
    """An angle running through -180..180 cycles times per loop (negative:
    backwards); its wrap is the same point on a circle, so motion is smooth."""
    u = (np.arange(SAMPLES) * cycles / PERIOD) % 1.0
    return -180.0 + 360.0 * u


# The channels: (header name, values). Channel numbers in node tables count
# from 0, and 0 means "not bound", so channel 0 is a plain time ramp.
# A position binding on channel c reads c, c+1 and c+2 as x, y, z.
def channel_table():
    rng = np.random.default_rng(20261222)
    circle = np.arange(SAMPLES) * 2.0 * math.pi * 2 / PERIOD
    return [
        ("time", (np.arange(SAMPLES) % PERIOD) / PERIOD),
        # 1-3: orbit A: longitude, latitude, height over a globe
        ("orbitA_longitude", turn(4)),
        ("orbitA_latitude", wave(-35.0, 35.0, 3)),
        ("orbitA_height", wave(60.0, 110.0, 2)),
        # 4-6: positions along a pin (-150 low on the pin, -15 near its head)
        ("slide_a", wave(-150.0, -15.0, 4)),
        ("slide_b", wave(-150.0, -15.0, 4, math.pi * 2 / 3)),
        ("slide_c", wave(-150.0, -15.0, 4, math.pi * 4 / 3)),
        # 7-9: a circle of radius 30 around the map's centre, bobbing up
        ("circle_x", 30.0 * np.cos(circle)),
        ("circle_y", 30.0 * np.sin(circle)),
        ("circle_z", wave(0.0, 8.0, 6)),
        # 10-15: sizes
        ("size_wave_a", wave(0.5, 1.6, 4)),
        ("size_wave_b", wave(0.5, 1.6, 4, math.pi / 2)),
        ("size_wave_c", wave(0.5, 1.6, 6)),
        ("size_ramp", triangle(0.4, 1.8, 2)),
        ("size_noise_a", periodic_noise(rng, 0.5, 1.6)),
        ("size_noise_b", periodic_noise(rng, 0.5, 1.6)),
        # 16-23: colour shifts, 0 (palette colour) to 255 (fully shifted)
        ("color_wave_a", wave(0.0, 255.0, 3)),
        ("color_wave_b", wave(0.0, 255.0, 3, math.pi * 2 / 3)),
        ("color_wave_c", wave(0.0, 255.0, 3, math.pi * 4 / 3)),
        ("color_ramp_a", triangle(0.0, 255.0, 4)),
        ("color_ramp_b", triangle(0.0, 255.0, 4, 0.5)),
        ("color_noise_a", periodic_noise(rng, 0.0, 255.0, 10)),
        ("color_noise_b", periodic_noise(rng, 0.0, 255.0, 10)),
        ("color_pulse", 255.0 * wave(0.0, 1.0, 8) ** 6),
        # 24-26: orbit B, backwards and steeper
        ("orbitB_longitude", turn(-3)),
        ("orbitB_latitude", wave(-60.0, 60.0, 5)),
        ("orbitB_height", wave(40.0, 80.0, 3)),
        # 27-29: a slow wander over the map
        ("wander_x", periodic_noise(rng, -40.0, 40.0, 4)),
        ("wander_y", periodic_noise(rng, -40.0, 40.0, 4)),
        ("wander_z", wave(0.0, 4.0, 5)),
    ]


def channel_file_text():
    table = channel_table()
    assert len(table) == 30
    lines = [",".join(name for name, _ in table)]
    columns = [np.round(values, 3) for _, values in table]
    for s in range(SAMPLES):
        lines.append(",".join("%.3f" % (column[s] + 0.0) for column in columns))
    return EOL.join(lines) + EOL


# --------------------------------------------------------------------------
# Node tables
# --------------------------------------------------------------------------

# The node record's saved fields in column order: (name, components, float?).
# Components "" is one column; otherwise one column per suffix letter.
FIELDS = [
    ("id", "", False), ("type", "", False), ("data", "", False),
    ("selected", "", False), ("parent_id", "", False),
    ("branch_level", "", False), ("child_list_id", "", False),
    ("child_index", "", False), ("child_count", "", False),
    ("channel", "xyz", False), ("channel_index", "xyz", False),
    ("average", "xyz", False), ("interval", "xyz", False),
    ("rotate_vec", "xyzs", True), ("scale", "xyz", True),
    ("translate", "xyz", True), ("origin", "xyz", True),
    ("rotate_rate", "xyz", True), ("rotate", "xyz", True),
    ("scale_rate", "xyz", True), ("translate_rate", "xyz", True),
    ("translate_vec", "xyz", True), ("shader", "", False),
    ("geometry", "", False), ("line_width", "", True),
    ("point_size", "", True), ("ratio", "", True),
    ("color_index", "", False), ("color", "rgba", False),
    ("color_fade", "", False), ("texture_id", "", False),
    ("hide", "", False), ("freeze", "", False), ("topo", "", False),
    ("facet", "", False), ("auto_zoom", "xyz", False),
    ("trigger_hi", "xyz", False), ("trigger_lo", "xyz", False),
    ("limit_hi", "xyz", True), ("limit_lo", "xyz", True),
    ("proximity", "xyz", True), ("proximity_mode", "xyz", False),
    ("segments", "xyz", False), ("value", "", False),
    ("format_id", "", False), ("table_id", "", False),
    ("record_id", "", False), ("size", "", False),
]

PALETTE = [
    (50, 101, 101), (0, 255, 0), (255, 0, 0), (0, 0, 255), (255, 255, 0),
    (152, 0, 255), (255, 168, 0), (0, 255, 255), (255, 0, 255), (0, 153, 0),
    (185, 153, 102), (255, 180, 255), (0, 152, 255), (185, 255, 0),
    (152, 0, 0), (127, 127, 127), (127, 127, 255), (197, 82, 0), (0, 0, 0),
    (255, 255, 255),
]

NULL, CAMERA, PIN, GRID = 0, 1, 5, 6
GEO_CUBE, GEO_SPHERE, GEO_TORUS, GEO_OCTA, GEO_ICOSA, GEO_PIN = 1, 3, 7, 11, 15, 16
TOPO_DEFAULT, TOPO_SPHERE, TOPO_TORUS, TOPO_PIN = 0, 2, 3, 5


def header_line():
    names = []
    for name, parts, _ in FIELDS:
        names += [name] if not parts else [name + "_" + p for p in parts]
    assert len(names) == 94
    return ",".join(names)


class Node:
    """A node with the program's defaults for a new node of its kind."""

    def __init__(self, kind, parent=None):
        self.children = []
        self.parent = parent
        self.f = {
            "type": kind, "selected": 0, "child_index": 0,
            "channel": (0, 0, 0), "channel_index": (0, 0, 0),
            "average": (0, 0, 0), "interval": (1, 1, 1),
            "rotate_vec": (0.0, 0.0, 1.0, 0.0), "scale": (1.0, 1.0, 1.0),
            "translate": (0.0, 0.0, 0.0), "origin": (0.0, 0.0, 0.0),
            "rotate_rate": (0.0, 0.0, 0.0), "rotate": (0.0, 0.0, 0.0),
            "scale_rate": (0.0, 0.0, 0.0), "translate_rate": (0.0, 0.0, 0.0),
            "translate_vec": (0.0, 0.0, 0.0), "shader": 0, "geometry": 0,
            "line_width": 1.0, "point_size": 0.0, "ratio": 0.1,
            "color_index": 0, "color": (50, 101, 101, 255), "color_fade": 0,
            "texture_id": 0, "hide": 0, "freeze": 0, "topo": 0, "facet": 0,
            "auto_zoom": (0, 0, 0), "trigger_hi": (0, 0, 0),
            "trigger_lo": (0, 0, 1), "limit_hi": (0.0, 0.0, 0.0),
            "limit_lo": (0.0, 0.0, 0.0), "proximity": (0.0, 0.0, 0.0),
            "proximity_mode": (0, 0, 0), "segments": (16, 16, 0), "value": 0,
            "format_id": 0, "table_id": 0, "record_id": 0, "size": 420,
        }
        if kind in (CAMERA, GRID):
            self.f["trigger_lo"] = (0, 0, 0)
        if kind == GRID:
            self.f.update(color_index=3, color=(0, 0, 255, 150), segments=(12, 12, 0))
        if kind == PIN:
            self.f["geometry"] = GEO_PIN
        if parent is not None:
            parent.children.append(self)
            parent.f["child_index"] = len(parent.children) - 1
            if kind == PIN:
                # a new child pin: a ring on pins, rings and tori, else a pin
                c = len(parent.children)
                if parent.f["topo"] in (0, 3, 5):
                    self.f.update(topo=TOPO_TORUS, geometry=GEO_TORUS)
                else:
                    self.f["topo"] = TOPO_PIN
                self.f["translate"] = (wrap((c - 1) * -15.0), wrap((c - 1) // 24 * 15.0), 0.0)

    def set(self, **fields):
        self.f.update(fields)
        return self

    def colour(self, index, alpha=255):
        """Palette colour, as the colour commands leave it."""
        return self.set(color_index=index, color=PALETTE[index] + (alpha,))


def wrap(angle):
    while angle > 180.0:
        angle -= 360.0
    while angle < -180.0:
        angle += 360.0
    return angle


def camera_view(camera, translate, tilt, heading):
    """Places a camera and gives it the view vector the camera update computes."""
    t, h = math.radians(90.0 - tilt), math.radians(heading)
    vec = (math.cos(t) * math.sin(h), math.cos(t) * math.cos(h), -math.sin(t), 0.0)
    return camera.set(translate=translate, rotate=(tilt, heading, 0.0), rotate_vec=vec)


def start_scene(view):
    """The permanent start-up nodes (null node, cameras, main grid), with the
    root camera at the sample's own viewpoint; returns the roots."""
    null = Node(NULL)
    root_camera = camera_view(Node(CAMERA), *view)
    presets = [((-27.0, -25.0, 9.0), 75.0, 30.0), ((-0.5, 0.0, 571.75), 0.0, 0.0),
               ((0.0, -90.0, 7.0), 90.0, 0.0), ((85.0, 0.0, 7.0), 90.0, -90.0)]
    for preset in presets:
        camera_view(Node(CAMERA, root_camera), *preset)
    root_camera.f["child_index"] = 0
    grid = Node(GRID).set(texture_id=1)
    return [null, root_camera, grid]


def fmt(value, is_float):
    """As the writer prints a field: floats are single precision, so -21.7
    prints -21.700001; + 0.0 keeps a negative zero from printing -0.000000."""
    return "%f" % (float(np.float32(value)) + 0.0) if is_float else "%d" % value


def table_text(roots):
    """The table as the program's writer formats it: header, then every root
    followed by its subtree, parents first, ids handed out in that order."""
    order = []

    def visit(node):
        order.append(node)
        for child in node.children:
            visit(child)

    for root in roots:
        visit(root)
    for number, node in enumerate(order, start=1):
        node.id = number
    lines = [header_line()]
    for node in order:
        f = dict(node.f)
        level = 0
        up = node.parent
        while up is not None:
            level, up = level + 1, up.parent
        f.update(id=node.id, data=node.id, child_list_id=node.id,
                 parent_id=node.parent.id if node.parent else 0,
                 branch_level=level, child_count=len(node.children))
        cells = []
        for name, parts, is_float in FIELDS:
            value = f[name]
            if parts:
                assert len(value) == len(parts), name
                cells += [fmt(v, is_float) for v in value]
            else:
                cells.append(fmt(value, is_float))
        assert len(cells) == 94
        lines.append(",".join(cells))
    return EOL.join(lines) + EOL


# --- stations: a year of weather at sixteen stations ----------------------

# Dry to wet: orange, yellow, lime, green, cyan, sky blue, blue.
RAIN_COLOURS = [6, 4, 13, 1, 7, 12, 3]


def stations_table():
    rng = np.random.default_rng(7)
    roots = start_scene(((0.0, -100.0, 50.0), 64.0, 0.0))
    for s in range(16):
        x = -22.5 + 15.0 * (s % 4) + rng.uniform(-3.0, 3.0)
        y = -22.5 + 15.0 * (s // 4) + rng.uniform(-3.0, 3.0)
        north = (y + 26.0) / 52.0          # 0 in the south, 1 in the north
        root = Node(PIN).set(translate=(round(x, 1), round(y, 1), 0.0),
                             record_id=101 + s, table_id=1).colour(15)
        roots.append(root)
        wet = rng.uniform(20.0, 120.0)
        for month in range(12):
            season = math.sin(2.0 * math.pi * (month - 3) / 12.0)
            temp = 24.0 - 16.0 * north + 9.0 * season + rng.normal(0.0, 1.5)
            rain = max(0.0, wet * (1.0 - 0.6 * season) + rng.normal(0.0, 12.0))
            wind = rng.uniform(0.0, 1.0)
            ring = Node(PIN, root)
            size = round(0.3 + 0.6 * min(max((temp + 5.0) / 40.0, 0.0), 1.0), 3)
            shade = RAIN_COLOURS[min(int(rain / 30.0), len(RAIN_COLOURS) - 1)]
            ring.set(scale=(size, size, size), ratio=round(0.06 + 0.14 * wind, 3),
                     value=int(round(temp * 10.0)), record_id=(101 + s) * 100 + month + 1,
                     table_id=1).colour(shade)
        # Some stations report live: their rings shift colour, one pin
        # pulses, one ring slides up and down its pin.
        if s < 4:
            for k, ring in enumerate(root.children):
                ring.set(channel=(0, 0, 16 + (s + k) % 8))
        if s == 5:
            root.set(channel=(0, 13, 0))
        if s == 6:
            root.children[0].set(channel=(4, 0, 0))
        if s == 15:
            root.set(channel=(27, 0, 0))   # a weather van roams the map
    return roots


# --- globe: world cities on a globe ---------------------------------------

# (longitude, latitude, population in millions, region colour)
CITIES = [
    (139.7, 35.7, 37.4, 2), (77.2, 28.6, 31.0, 6), (121.5, 31.2, 27.1, 2),
    (-46.6, -23.6, 22.0, 1), (-99.1, 19.4, 21.8, 1), (31.2, 30.0, 20.9, 4),
    (72.9, 19.1, 20.4, 6), (116.4, 39.9, 20.4, 2), (90.4, 23.8, 21.0, 6),
    (135.5, 34.7, 19.2, 2), (-74.0, 40.7, 18.8, 12), (67.0, 24.9, 16.1, 6),
    (-58.4, -34.6, 15.2, 1), (88.4, 22.6, 14.9, 6), (29.0, 41.0, 15.2, 8),
    (106.6, 29.6, 15.9, 2), (3.4, 6.5, 14.4, 4), (120.98, 14.6, 13.9, 2),
    (-43.2, -22.9, 13.5, 1), (113.3, 23.1, 13.3, 2), (-118.2, 34.1, 12.5, 12),
    (37.6, 55.8, 12.5, 8), (15.3, -4.3, 14.3, 4), (2.35, 48.9, 11.0, 8),
    (-0.1, 51.5, 9.5, 8), (151.2, -33.9, 5.3, 7), (-79.4, 43.7, 6.3, 12),
    (18.4, -33.9, 4.8, 4), (174.8, -36.8, 1.7, 7), (-70.7, -33.4, 6.8, 1),
]


def globe_table():
    roots = start_scene(((0.0, -95.0, 40.0), 84.0, 0.0))
    globe = Node(PIN).set(geometry=GEO_SPHERE, topo=TOPO_SPHERE, scale=(6.0, 6.0, 6.0),
                          rotate_rate=(0.0, 0.1, 0.0), table_id=2).colour(12)
    roots.append(globe)
    for number, (lon, lat, people, region) in enumerate(CITIES, start=1):
        size = round(0.12 + 0.5 * math.sqrt(people / 37.4), 3)
        city = Node(PIN, globe).set(translate=(lon, lat, 0.0), scale=(size, size, size),
                                    value=int(round(people * 1000.0)), record_id=number,
                                    table_id=2).colour(region)
        if number % 5 == 0:
            city.set(channel=(0, 0, 23))   # a live feed: the pin flashes
    # Two satellites follow orbit channels (longitude, latitude, height).
    for orbit, shade in ((1, 19), (24, 4)):
        Node(PIN, globe).set(geometry=GEO_OCTA, topo=TOPO_DEFAULT, channel=(orbit, 0, 0),
                             scale=(1.0, 1.0, 1.0), record_id=900 + orbit,
                             table_id=2).colour(shade)
    # A moon on its own pin circles the map.
    moon = Node(PIN).set(geometry=GEO_SPHERE, channel=(7, 0, 0), scale=(2.0, 2.0, 2.0),
                         record_id=999, table_id=2).colour(15)
    roots.append(moon)
    return roots


# --- waves: a field of pins that plays every kind of channel --------------

def waves_table():
    roots = start_scene(((0.0, -124.0, 66.0), 62.0, 0.0))
    for i in range(6):
        for j in range(6):
            root = Node(PIN).set(translate=(-30.0 + 12.0 * i, -30.0 + 12.0 * j, 0.0),
                                 record_id=1 + 6 * j + i, table_id=3).colour(15)
            roots.append(root)
            for k, shade in enumerate((1, 7, 5)):
                ring = Node(PIN, root).set(translate=(-40.0 * k - 10.0, 0.0, 0.0),
                                           record_id=100 * (1 + 6 * j + i) + k,
                                           table_id=3).colour(shade)
                ring.set(channel=(0, 0, 16 + (i + j + k) % 8))
            # the top ring slides along the pin, the bottom one changes size
            root.children[0].set(channel=(4 + (i + j) % 3, 0, 16 + (i + j) % 8))
            bottom = root.children[2]
            bottom.set(channel=(0, 10 + (i * 2 + j) % 6, bottom.f["channel"][2]))
            # a small ring circles each middle ring
            Node(PIN, root.children[1]).set(channel=(1, 0, 0),
                                            scale=(0.8, 0.8, 0.8)).colour(4)
    return roots


SAMPLE_TABLES = [("stations.csv", stations_table), ("globe.csv", globe_table),
                 ("waves.csv", waves_table)]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="", encoding="ascii") as out:
        out.write(text)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    write(os.path.join(out, "TNG00001.CSV"), channel_file_text())
    for name, build in SAMPLE_TABLES:
        write(os.path.join(out, "samples", name), table_text(build()))


if __name__ == "__main__":
    main()
