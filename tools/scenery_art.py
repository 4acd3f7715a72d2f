"""The voxel art of the scenery beside the track, one set per theme, for
make_track_props.py (which writes the models, their templates and the
themes). Each maker returns (grid, footprint, height): the model laid out in
the object's own space (x across, y up, z along the track, the middle of the
bottom on the origin), the ground it covers (width, depth) and how tall it
stands, for the template's trigger box.

Sizes follow the camera: it looks down the track from low behind the
vehicle, so nothing beside the track is much taller than the trees (about 4
to 5 units), and buildings stay cottages."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voxwrite import VoxGrid  # noqa: E402

V = 0.2  # the voxel edge of every scenery model: the cubes show, as on the vehicle


def grid(name, half, height):
    return VoxGrid("scenery/" + name, V, (-half, 0.0, -half))


# --- meadow -----------------------------------------------------------------------

BARK, BARK_DARK = "#7A5232", "#5E3F27"
LEAVES, LEAVES_DARK, LEAVES_LIGHT = "#58A95E", "#3D8249", "#7CC46F"
ROCK, ROCK_DARK, ROCK_LIGHT = "#8F949B", "#6E737A", "#A9AEB5"
WALL, ROOF, ROOF_DARK, WINDOW = "#E4D6BC", "#B85440", "#973F31", "#5B83AD"


def tree_round(name="TreeRound", leaves=LEAVES, dark=LEAVES_DARK, light=LEAVES_LIGHT, bark=BARK, glow=None):
    m = grid(name, 1.4, 5)
    m.box((0, 0.8, 0), (0.4, 1.6, 0.4), bark)
    m.ball((0, 2.5, 0), 1.15, leaves, squash=0.8)
    m.ball((0.35, 3.35, -0.2), 0.75, dark)
    m.ball((-0.45, 2.2, 0.45), 0.6, dark)
    m.ball((0.1, 3.95, 0.1), 0.45, light)
    if glow:  # a few lights in the crown (fireflies at night)
        for x, y, z in [(-0.9, 2.6, -0.5), (0.8, 2.1, 0.7), (0.3, 3.5, 0.8), (-0.6, 3.3, 0.4)]:
            m.box((x, y, z), V, glow, glow=True)
    return m, (2.4, 2.4), 4.6


def tree_pine(name="TreePine", dark=LEAVES_DARK, light=LEAVES, snow=None):
    m = grid(name, 1.2, 5)
    m.box((0, 0.5, 0), (0.4, 1.0, 0.4), BARK_DARK)
    for k, (w, y) in enumerate([(2.2, 1.3), (1.8, 2.1), (1.4, 2.9), (1.0, 3.6), (0.6, 4.2)]):
        m.box((0, y, 0), (w, 0.6, w), dark if k % 2 == 0 else light, yaw=45 * (k % 2))
        if snow:  # a cap on each tier, set in from its edge
            m.box((0, y + 0.3, 0), (w - 0.4, 0.2, w - 0.4), snow, yaw=45 * (k % 2))
    return m, (2.0, 2.0), 4.5


def rocks(name="Rocks", rock=ROCK, dark=ROCK_DARK, light=ROCK_LIGHT, cap=None):
    m = grid(name, 1.4, 2)
    m.box((0, 0.45, 0), (1.4, 0.9, 1.2), rock, yaw=18)
    m.box((0.85, 0.3, 0.35), (0.8, 0.6, 0.7), dark, yaw=-25)
    m.box((-0.7, 0.22, -0.45), (0.6, 0.44, 0.55), dark, yaw=40)
    m.box((0.1, 1.0, 0.05), (0.7, 0.3, 0.6), light, yaw=50)
    if cap:
        m.box((0, 0.95, 0), (1.0, 0.2, 0.8), cap, yaw=18)
        m.box((0.1, 1.25, 0.05), (0.6, 0.2, 0.5), cap, yaw=50)
    return m, (2.6, 2.0), 1.4


def house(name="House", wall=WALL, roof=ROOF, roof_dark=ROOF_DARK, window=WINDOW, glow=False, door=BARK):
    m = grid(name, 1.6, 4)
    m.box((0, 0.8, 0), (2.2, 1.6, 1.8), wall)
    for w, d, y, c in [(2.6, 2.2, 1.7, roof_dark), (2.2, 1.8, 1.9, roof), (1.6, 1.2, 2.1, roof), (0.8, 0.6, 2.3, roof)]:
        m.box((0, y, 0), (w, 0.2, d), c)
    for x in (-0.5, 0.5):
        for z in (-0.95, 0.95):
            m.box((x, 0.95, z), (0.4, 0.4, 0.1), window, glow=glow)
    m.box((1.15, 0.45, 0.2), (0.1, 0.9, 0.4), door)
    m.box((0.6, 2.4, -0.4), (0.2, 0.6, 0.2), ROCK_DARK)
    return m, (2.6, 2.2), 2.7


def bushes(name="Bushes", leaves=LEAVES, dark=LEAVES_DARK, flower=None, glow=None):
    m = grid(name, 1.2, 1)
    m.ball((0, 0.35, 0), 0.5, leaves)
    m.ball((0.7, 0.3, 0.3), 0.4, dark)
    m.ball((-0.6, 0.25, -0.25), 0.35, dark)
    for x, z in [(0.1, -0.45), (-0.3, 0.3), (0.6, 0.6)]:
        if flower:
            m.box((x, 0.75, z), V, flower)
        if glow:
            m.box((x, 1.0, z), V, glow, glow=True)
    return m, (2.0, 1.6), 1.0


def meadow():
    return {
        "TreeRound": tree_round(),
        "TreePine": tree_pine(),
        "Rocks": rocks(),
        "House": house(),
        "Bushes": bushes(flower="#F2E27A"),
    }


# --- desert -----------------------------------------------------------------------

CACTUS, CACTUS_DARK = "#5E9E57", "#467F45"
SAND, SANDSTONE, SANDSTONE_DARK, SANDSTONE_LIGHT = "#E3C07A", "#C97B4A", "#A85F36", "#DE9A63"
ADOBE, ADOBE_DARK, BEAM = "#D9A066", "#B9834F", "#7A5232"


def saguaro():
    m = grid("Saguaro", 1.2, 4)
    m.box((0, 1.6, 0), (0.6, 3.2, 0.6), CACTUS)
    m.box((0, 3.3, 0), (0.4, 0.2, 0.4), CACTUS_DARK)
    for side, y0, h in [(-1, 1.2, 1.2), (1, 1.7, 1.0)]:
        m.box((side * 0.6, y0, 0), (0.6, 0.4, 0.4), CACTUS)
        m.box((side * 0.8, y0 + h / 2, 0), (0.4, h, 0.4), CACTUS)
        m.box((side * 0.8, y0 + h + 0.1, 0), (0.2, 0.2, 0.2), "#F28CB1")  # a flower on each arm
    for y in (0.6, 1.4, 2.2, 3.0):  # ribs
        m.box((0, y, -0.31), (0.2, 0.4, 0.02), CACTUS_DARK)
    return m, (2.0, 1.0), 3.4


def barrel_cacti():
    m = grid("BarrelCacti", 1.2, 1.5)
    for x, z, r, h in [(0, 0, 0.45, 0.9), (0.8, 0.4, 0.3, 0.6), (-0.7, -0.3, 0.35, 0.7)]:
        m.ball((x, h / 2, z), r, CACTUS, squash=h / (2 * r))
        m.box((x, h + 0.05, z), V, "#F2C230")
    m.box((0, 0.05, 0), (2.2, 0.1, 1.4), SAND)  # the sand they stand in
    return m, (2.2, 1.4), 1.0


def mesa():
    m = grid("Mesa", 1.6, 3)
    m.box((0, 0.4, 0), (2.8, 0.8, 2.2), SANDSTONE_DARK, yaw=12)
    m.box((0.1, 1.1, 0.1), (2.2, 0.6, 1.8), SANDSTONE, yaw=12)
    m.box((0.2, 1.6, 0.0), (1.6, 0.4, 1.2), SANDSTONE_LIGHT, yaw=12)
    m.box((0.3, 1.9, 0.0), (0.8, 0.2, 0.6), SANDSTONE, yaw=12)
    return m, (2.8, 2.4), 2.0


def adobe():
    m = grid("Adobe", 1.6, 3)
    m.box((0, 0.9, 0), (2.4, 1.8, 2.0), ADOBE)
    m.box((0, 1.9, 0), (2.6, 0.2, 2.2), ADOBE_DARK)  # the parapet round the flat roof
    m.box((0, 1.9, 0), (2.2, 0.2, 1.8), ADOBE)
    for x in (-0.8, 0.0, 0.8):  # beams through the wall
        for z in (-1.1, 1.1):
            m.box((x, 1.6, z), (0.2, 0.2, 0.2), BEAM)
    for z in (-0.5, 0.5):
        m.box((1.21, 1.0, z), (0.02, 0.4, 0.4), "#4A3324")
    m.box((-1.21, 0.5, 0), (0.02, 1.0, 0.6), BEAM)
    m.box((0.7, 2.3, 0.5), (0.4, 0.6, 0.4), ADOBE_DARK)  # a chimney stub
    return m, (2.6, 2.2), 2.6


def palm():
    m = grid("Palm", 1.8, 5)
    # A trunk leaning a little, in rings.
    for k in range(9):
        y = 0.2 + 0.4 * k
        x = 0.04 * k * k / 4
        m.box((x, y, 0), (0.4, 0.4, 0.4), BARK if k % 2 == 0 else BARK_DARK)
    top = (0.8, 3.8, 0)
    for a in range(6):
        t = math.radians(60 * a + 15)
        for s in range(1, 5):
            droop = 0.12 * s * s
            m.box(
                (top[0] + 0.35 * s * math.cos(t), top[1] - droop, top[2] + 0.35 * s * math.sin(t)),
                (0.3, 0.2, 0.3),
                LEAVES if s % 2 else LEAVES_DARK,
            )
    m.box(top, (0.4, 0.4, 0.4), "#6B4A2A")
    return m, (2.4, 2.4), 4.2


def dry_bush():
    m = grid("DryBush", 1.0, 1)
    m.ball((0, 0.4, 0), 0.45, "#A88B4A")
    m.ball((0.5, 0.3, 0.2), 0.3, "#8C7038")
    m.box((0, 0.05, 0), (1.6, 0.1, 1.2), SAND)
    return m, (1.6, 1.2), 0.9


def desert():
    return {
        "Saguaro": saguaro(),
        "BarrelCacti": barrel_cacti(),
        "Mesa": mesa(),
        "Adobe": adobe(),
        "Palm": palm(),
        "DryBush": dry_bush(),
    }


# --- snow -------------------------------------------------------------------------

SNOW, SNOW_SHADE, ICE = "#F4F8FC", "#D3DFEC", "#A8E0F5"
LOG, LOG_DARK = "#8B5A34", "#6E4427"


def snowman():
    m = grid("Snowman", 1.0, 2.5)
    m.ball((0, 0.45, 0), 0.5, SNOW)
    m.ball((0, 1.15, 0), 0.36, SNOW)
    m.ball((0, 1.7, 0), 0.26, SNOW)
    m.box((0, 1.7, -0.3), (0.1, 0.1, 0.3), "#F28A30")  # the nose
    for x in (-0.1, 0.1):
        m.box((x, 1.8, -0.22), (0.1, 0.1, 0.1), "#22262E")
    m.box((0, 2.0, 0), (0.5, 0.1, 0.5), "#22262E")
    m.box((0, 2.2, 0), (0.3, 0.3, 0.3), "#22262E")
    m.box((0, 1.4, 0), (0.8, 0.1, 0.2), "#C8433A")  # a scarf
    return m, (1.2, 1.2), 2.4


def cabin():
    m = grid("Cabin", 1.6, 4)
    for k in range(8):  # logs
        m.box((0, 0.1 + 0.2 * k, 0), (2.4, 0.2, 1.9), LOG if k % 2 == 0 else LOG_DARK)
    for w, y in [(2.4, 1.7), (1.8, 1.9), (1.2, 2.1), (0.6, 2.3)]:
        m.box((0, y, 0), (2.7, 0.2, w), SNOW)
    m.box((0, 1.65, 0), (2.8, 0.1, 2.3), SNOW_SHADE)
    for x in (-0.55, 0.55):
        m.box((x, 0.9, -0.96), (0.4, 0.4, 0.02), "#FFD36B", glow=True)
    m.box((1.21, 0.55, 0.3), (0.02, 1.1, 0.5), LOG_DARK)
    m.box((-0.7, 2.5, 0.3), (0.3, 0.7, 0.3), ROCK_DARK)
    m.box((-0.7, 2.9, 0.3), (0.3, 0.1, 0.3), SNOW)
    return m, (2.8, 2.4), 3.0


def ice_crystals():
    m = grid("IceCrystals", 1.2, 2.5)
    for x, z, h in [(0, 0, 1.8), (0.5, 0.3, 1.1), (-0.45, -0.2, 1.3), (0.2, -0.5, 0.8)]:
        m.box((x, h / 2, z), (0.3, h, 0.3), ICE)
        m.box((x, h + 0.1, z), (0.1, 0.2, 0.1), "#E6F7FF")
    m.box((0, 0.05, 0), (1.6, 0.1, 1.4), SNOW_SHADE)
    return m, (1.6, 1.4), 2.0


def snow():
    return {
        "SnowPine": tree_pine("SnowPine", dark="#2F6B4F", light="#3E7E5C", snow=SNOW),
        "SnowRocks": rocks("SnowRocks", cap=SNOW),
        "Snowman": snowman(),
        "Cabin": cabin(),
        "IceCrystals": ice_crystals(),
        "SnowTree": tree_round("SnowTree", leaves="#DCE8F2", dark="#BFD0E0", light=SNOW, bark=LOG_DARK),
    }


# --- night ------------------------------------------------------------------------

LAMP_GLOW, WINDOW_GLOW = "#FFE59A", "#FFD36B"


def street_lamp():
    m = grid("Lamp", 0.8, 4)
    m.box((0, 0.1, 0), (0.6, 0.2, 0.6), "#2B303B")
    m.box((0, 1.7, 0), (0.2, 3.2, 0.2), "#3A4150")
    m.box((0, 3.4, 0), (0.6, 0.2, 0.6), "#2B303B")
    m.box((0, 3.2, 0), (0.4, 0.2, 0.4), LAMP_GLOW, glow=True)
    return m, (1.0, 1.0), 3.6


def night():
    return {
        "NightTree": tree_round(
            "NightTree", leaves="#2E6B52", dark="#24574A", light="#3B7D60", bark="#4F3A2A", glow="#D9F27A"
        ),
        "NightPine": tree_pine("NightPine", dark="#1F4D40", light="#2B5E4C"),
        "NightHouse": house(
            "NightHouse",
            wall="#A79CB5",
            roof="#5B3F5E",
            roof_dark="#4A3350",
            window=WINDOW_GLOW,
            glow=True,
            door="#4F3A2A",
        ),
        "Lamp": street_lamp(),
        "NightBushes": bushes("NightBushes", leaves="#2E6B52", dark="#24574A", glow="#D9F27A"),
        "NightRocks": rocks("NightRocks", rock="#5E6472", dark="#4A505D", light="#737A88"),
    }
