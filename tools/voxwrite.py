"""Writes voxel models as .vox files, the format voxel editors open.

Used by the tools that author the game's first voxel art (make_vehicle.py,
...). Cells are given in the game's axes (x right, y up, z forward); the
file keeps z up, so a cell (x, y, z) is stored as (x, z, y).

    from voxwrite import VoxGrid, write_models_once
    models = {}
    lamp = VoxGrid("props/Lamp", 0.05)                 # 5 cm voxels
    lamp.box((0, 0.2, 0), (0.1, 0.4, 0.1), "#3A4150")  # centre and size in metres
    lamp.box((0, 0.45, 0), 0.1, "#FFE27A", glow=True)  # drawn unlit
    component = lamp.renderer(models)                  # {"type": "VoxelRenderer", ...}
    write_models_once(models)                          # assets/models/props/Lamp.vox

A model's size is the box of its cells, with its lowest corner at the
origin. VoxGrid lays a model out in an object's own space (boxes in metres)
and gives the VoxelRenderer that draws it right there."""
import math
import os
import struct


class Palette:
    """Up to 255 colours of one file, by "#RRGGBB"; glowing ones are drawn unlit."""

    def __init__(self):
        self.colours = []  # index - 1 -> (r, g, b)
        self.glow = set()  # palette indices

    def index(self, hexcol, glow=False):
        rgb = tuple(int(hexcol[i : i + 2], 16) for i in (1, 3, 5))
        for i, (c, g) in enumerate(zip(self.colours, [i + 1 in self.glow for i in range(len(self.colours))])):
            if c == rgb and g == glow:
                return i + 1
        if len(self.colours) == 255:
            raise SystemExit("a .vox palette holds 255 colours")
        self.colours.append(rgb)
        if glow:
            self.glow.add(len(self.colours))
        return len(self.colours)


def _chunk(cid, content, children=b""):
    return cid + struct.pack("<II", len(content), len(children)) + content + children


def _string(s):
    b = s.encode()
    return struct.pack("<I", len(b)) + b


def bounds(cells):
    xs, ys, zs = zip(*cells)
    return (min(xs), min(ys), min(zs)), (max(xs), max(ys), max(zs))


def vox_bytes(models, palette):
    """models: [{(x, y, z): palette index}] in game axes, each shifted so its lowest corner is 0."""
    body = b""
    for cells in models:
        lo, hi = bounds(cells)
        sx, sy, sz = (hi[a] - lo[a] + 1 for a in range(3))
        if max(sx, sy, sz) > 256:
            raise SystemExit("a model may be at most 256 voxels on a side")
        # File axes: z is up.
        body += _chunk(b"SIZE", struct.pack("<iii", sx, sz, sy))
        voxels = sorted(cells.items(), key=lambda kv: (kv[0][1], kv[0][2], kv[0][0]))
        data = struct.pack("<I", len(voxels))
        for (x, y, z), c in voxels:
            data += struct.pack("<BBBB", x - lo[0], z - lo[2], y - lo[1], c)
        body += _chunk(b"XYZI", data)
    rgba = b""
    for i in range(256):
        r, g, b = palette.colours[i] if i < len(palette.colours) else (0, 0, 0)
        rgba += struct.pack("<BBBB", r, g, b, 255 if i < len(palette.colours) else 0)
    body += _chunk(b"RGBA", rgba)
    for index in sorted(palette.glow):
        body += _chunk(
            b"MATL",
            struct.pack("<iI", index, 2) + _string("_type") + _string("_emit") + _string("_emit") + _string("1"),
        )
    return b"VOX " + struct.pack("<I", 150) + _chunk(b"MAIN", b"", body)


def write_vox(path, models, palette):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = vox_bytes(models, palette)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    with open(path, "wb") as f:
        f.write(data)
    return True


def write_models_once(models, rewrite=False):
    """Writes assets/models/<name>.vox for each grid unless the file is there
    (designers own it from then on); `rewrite` writes them all. Returns the
    paths written."""
    written = []
    for name, grid in sorted(models.items()):
        path = "assets/models/%s.vox" % name
        if (rewrite or not os.path.exists(path)) and grid.write(path):
            written.append(path)
    return written


class VoxGrid:
    """One voxel model, drawn on one object: cells of edge `vs`, cell (0, 0, 0)
    spanning [origin, origin + vs) in the object's space. Boxes are filled with
    the cells whose centres they hold (a box thinner than a cell still gets the
    cell at its middle)."""

    def __init__(self, name, vs, origin=(0.0, 0.0, 0.0)):
        self.name, self.vs, self.o = name, vs, origin
        self.cells = {}  # (a, b, c) -> (colour, glow)

    def cell(self, a, b, c, colour, glow=False):
        self.cells[(a, b, c)] = (colour, glow)

    def _span(self, axis, lo, hi, mid):
        vs, o = self.vs, self.o[axis]
        first = math.ceil((lo - o) / vs - 0.5 - 1e-6)
        last = math.floor((hi - o) / vs - 0.5 + 1e-6)
        if last < first:
            first = last = math.floor((mid - o) / vs)
        return range(first, last + 1)

    def box(self, center, size, colour, glow=False, yaw=0.0):
        if not isinstance(size, (list, tuple)):
            size = (size, size, size)
        half = [s / 2 for s in size]
        if not yaw:
            spans = [self._span(a, center[a] - half[a], center[a] + half[a], center[a]) for a in range(3)]
            for a in spans[0]:
                for b in spans[1]:
                    for c in spans[2]:
                        self.cell(a, b, c, colour, glow)
            return
        # Turned about y (the engine's yaw: local x goes to (cos, 0, -sin)).
        t = math.radians(yaw)
        ext = abs(half[0] * math.cos(t)) + abs(half[2] * math.sin(t)), abs(half[0] * math.sin(t)) + abs(
            half[2] * math.cos(t)
        )
        xs = self._span(0, center[0] - ext[0], center[0] + ext[0], center[0])
        ys = self._span(1, center[1] - half[1], center[1] + half[1], center[1])
        zs = self._span(2, center[2] - ext[1], center[2] + ext[1], center[2])
        for a in xs:
            for c in zs:
                wx = self.o[0] + (a + 0.5) * self.vs - center[0]
                wz = self.o[2] + (c + 0.5) * self.vs - center[2]
                lx = wx * math.cos(t) - wz * math.sin(t)
                lz = wx * math.sin(t) + wz * math.cos(t)
                if abs(lx) <= half[0] + 1e-6 and abs(lz) <= half[2] + 1e-6:
                    for b in ys:
                        self.cell(a, b, c, colour, glow)

    def ball(self, center, radius, colour, glow=False, squash=1.0):
        """The cells whose centres lie within `radius` of `center` (a sphere,
        its height times `squash`)."""
        ry = radius * squash
        spans = [self._span(a, center[a] - r, center[a] + r, center[a]) for a, r in enumerate((radius, ry, radius))]
        for a in spans[0]:
            for b in spans[1]:
                for c in spans[2]:
                    p = [self.o[k] + (i + 0.5) * self.vs - center[k] for k, i in enumerate((a, b, c))]
                    if (p[0] / radius) ** 2 + (p[1] / ry) ** 2 + (p[2] / radius) ** 2 <= 1.0 + 1e-6:
                        self.cell(a, b, c, colour, glow)

    def renderer(self, models, shadows=True, material=None):
        """The VoxelRenderer that draws this model where its cells were laid out;
        the model joins `models` (name -> grid) to be written. Without a
        material: "Voxel" (edges shown) for big voxels, "VoxelFine" for small ones."""
        models[self.name] = self
        cells = list(self.cells)
        lo = [min(c[a] for c in cells) for a in range(3)]
        hi = [max(c[a] for c in cells) for a in range(3)]
        size = [hi[a] - lo[a] + 1 for a in range(3)]
        anchor = [round(-(self.o[a] + lo[a] * self.vs) / (size[a] * self.vs), 6) for a in range(3)]
        # Big voxels show their edges (the cubes of the body); small ones would only look noisy.
        comp = {
            "type": "VoxelRenderer",
            "model": self.name,
            "voxelSize": self.vs,
            "anchor": anchor,
            "material": material or ("Voxel" if self.vs >= 0.1 else "VoxelFine"),
        }
        if not shadows:
            comp["castShadows"] = False
        return comp

    def write(self, path):
        pal = Palette()
        lo = [min(c[a] for c in self.cells) for a in range(3)]
        cells = {
            (a - lo[0], b - lo[1], c - lo[2]): pal.index(col, glow) for (a, b, c), (col, glow) in self.cells.items()
        }
        return write_vox(path, [cells], pal)
