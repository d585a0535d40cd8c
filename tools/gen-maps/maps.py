"""The twelve maps of Data/Map. Each is its own place to crash in, laid out so
that a strong launch goes farther and meets more (and faster) trouble than a
weak one: a weak launch stalls on a rise or drops into an early dip, a
strong one clears it into the hazards beyond."""

import math

from builder import Map, Theme
from common import comp, node, poly, spr

GREEN = Theme("#6d4c41", "#7cb342", "#33691e", "#7ec8f0", "#cfeefa", detail="#5d4037")
STONE = Theme("#8d8a84", "#bdb8ad", "#5b5852", "#9ccbe8", "#e6f1f5", detail="#77736c")
SITE = Theme("#8d6e63", "#a1887f", "#4e342e", "#a9cde6", "#edf3f5", detail="#795548")
SNOW = Theme("#dce8f0", "#ffffff", "#90a4ae", "#6fb1e8", "#dcefff", friction=0.25, detail="#c6d7e3")
CANYON = Theme("#a0522d", "#d2915a", "#5d2e12", "#f0b27a", "#fde3c4", detail="#8b4726")
FACTORY = Theme("#5f6a70", "#f9a825", "#263238", "#c9b79c", "#efe4d2", surface_h=0.2, detail="#4e585d")
SKATE = Theme("#9e9e9e", "#cfd8dc", "#616161", "#80cbc4", "#e0f7fa", detail="#8a8a8a")
ROOF = Theme("#8d4b3a", "#37474f", "#3e2723", "#f6a26b", "#ffe0b2", surface_h=0.35, detail="#7a3f30")
JUNK = Theme("#6d5a48", "#8d6e4e", "#3e2f22", "#b7c4a5", "#eef0e0", detail="#5a4a3b")
TRACK = Theme("#4b5a2f", "#37474f", "#263238", "#90caf9", "#e3f2fd", surface_h=0.45, detail="#3f4d26")
LAVA = Theme("#3e2723", "#ff7043", "#1b0f0b", "#5d1f1a", "#d9673a", surface_h=0.25, detail="#2a1a16")
DESERT = Theme("#c8a165", "#e6c88a", "#7a5a2a", "#87c6ef", "#fff1d6", detail="#b38b50")


def start(m, top=0.0, wall=True, end=2):
    """The start pad under the figure and vehicle (x = -8), and a stop at the left."""
    m.ground(m.x_min - 12, end, top)
    if wall:
        m.block(m.x_min + 5.8, top + 6, 1.2, 12, "#90a4ae", "#455a64", name="WallStart")


def gate(m, x0=-2.0, width=7.0, depth=3.0, lip=0.5):
    """The start pad ends in a small lip over a pit `width` wide: the launch push
    carries a strong start across, a weak one drops in and stays there (its
    far side is a wall). The lip sits on the pad, so wheels meet no seam.
    Returns where the far side begins (at the surface, y = 0)."""
    start(m, end=x0)
    m.slope(x0 - 2.5, 0, x0, lip, bottom=0)
    m.ground(x0, x0 + width, -depth)
    return x0 + width


def end_wall(m, x, top, h=14):
    m.block(x, top + h / 2, 1.6, h, "#90a4ae", "#455a64", name="WallEnd")
    m.ground(x, m.x_max + 12, top)


def hills_backdrop(m, far="#9fb4cc", near="#86b86f", trees="Tree", tree_color="#ffffff", clouds=True, y=0.0):
    m.row("far", "Backdrop/Mountains", y + 6, 80, 24, 44, far, 70, seed=m.id)
    m.far_band(y - 5, 44.5, far, order=1)
    if clouds:
        m.row("far", "Backdrop/Cloud", y + 22, 9, 3.4, 38, "#ffffff", 34, jitter=0.6, order=3, seed=m.id + 7)
    m.row("near", "Backdrop/Hills", y - 2, 80, 14, 18, near, 60, seed=m.id + 3)
    m.far_band(y - 7, 18.5, near, order=1)
    if trees:
        m.row("near", "Backdrop/" + trees, y + 1.5, 3, 5, 12, tree_color, 9, jitter=0.5, order=3, seed=m.id + 5)


def city_backdrop(m, far="#8fa3bf", near="#6c7a8f", y=0.0):
    for i, z in enumerate((44, 38)):
        for k, b in enumerate(("Building1", "Building2", "Building3")):
            m.row("far", "Backdrop/" + b, y + 1 + 2 * k, 4.5 + 1.5 * k, 9 + 3 * k, z - k, far, 12 + 3 * k,
                  seed=m.id * 3 + k + i)
    m.far_band(y - 3, 44.5, far, order=1)
    for k, b in enumerate(("Building3", "Building1")):
        m.row("near", "Backdrop/" + b, y + 1 + 1.5 * k, 4 + k, 8 + 3 * k, 24 - k, near, 11 + 3 * k, seed=m.id + k)
    m.far_band(y - 4, 24.5, near, order=1)


# ------------------------------------------------------------------ maps


def hill_road():
    # The first map: a ditch at the start that a weak launch rolls into, then
    # a ramp and a stone wall across the road. A strong launch clears the
    # ditch, the vehicle stops dead on the wall and its rider is thrown over
    # it onto the road that goes on down the hill behind it.
    m = Map("Hill Road", 1, GREEN, x_min=-35, x_max=85, y_min=-16)
    x = gate(m, depth=2.0)
    wall, low = 24, -6.0                                  # the wall's centre, the road at the foot of the hill
    m.ground(x, wall + 0.6, 0)
    ramp = [[-4, -1.5], [4, -1.5], [4, 1.5]]              # the ramp, a drop behind it
    m.children.append(node("Ramp", tag="Ground", pos=(12, 1.5), comps=[
        comp("PolygonCollider", points=ramp, friction=0.6), comp("Ground"),
        spr(shape={"pixelsPerUnit": 50, "size": [8, 3], "shapes": [poly(ramp, "#ffb74d", "#8d5524", 0.08)]},
            order=2)]))
    m.block(wall, 2.5, 1.2, 5, "#90a4ae", "#455a64", name="Wall", friction=0.6)
    foot = wall + 18.6
    m.slope(wall + 0.6, 0, foot, low)                     # the road down the hill
    m.ground(foot, 74, low)
    m.block(74, low + 7, 1.2, 14, "#90a4ae", "#455a64", name="WallEnd", friction=0.6)
    m.ground(74, 97, low)
    m.holder(x + 3, 0)
    m.holder(wall - 5, 0)
    m.holder(foot + 4, low)
    m.holder(foot + 16, low)
    hills_backdrop(m)
    return m


def stairway():
    # A long flight down: a strong launch clears the gap at the landing and
    # tumbles down the steps past the saw and the wrecking ball; the bottom
    # is a yard with a wall and bombs.
    m = Map("Stairway", 2, STONE, x_max=150, y_min=-22)
    x = gate(m)
    m.ground(x, 14, 0)
    step_w, step_h = 2.6, 0.6
    for k in range(20):
        m.ground(14 + k * step_w, 14 + (k + 1) * step_w, -(k + 1) * step_h)
    foot = 14 + 20 * step_w
    bottom = -20 * step_h
    m.prop("Saw", 14 + 6.5 * step_w, -7 * step_h)
    m.prop("Chain Ball", 14 + 12.5 * step_w, -13 * step_h)
    m.ground(foot, 140, bottom)
    m.prop("Brick Wall", foot + 14, bottom)
    m.prop("Bomb", foot + 8, bottom)
    m.prop("Bomb", foot + 9.5, bottom)
    m.holder(11.5, 0)
    m.holder(14 + 9.5 * step_w, -10 * step_h)
    m.holder(foot + 4, bottom)
    m.holder(foot + 24, bottom)
    end_wall(m, 140, bottom)
    hills_backdrop(m, far="#a7b6c9", near="#8fae86", trees="Pine", y=-4)
    return m


def construction_site():
    m = Map("Construction Site", 3, SITE, x_max=150)
    x = gate(m, width=4.5, depth=3.0)
    m.ground(x, 140, 0)
    m.slope(6, 0, 16, 3, bottom=-0.5)                    # a plank up onto the scaffold
    m.block(23, 2.8, 14, 0.4, "#ffb300", "#8d5524", name="Scaffold")
    for x in (17, 23, 29):
        m.block(x, 1.3, 0.25, 2.6, "#b0bec5", None, ground=False, name="Pole", order=1)
    m.prop("Conveyor", 38, 0)
    m.prop("Bomb", 43.2, 0)
    m.prop("Bomb", 44.4, 0)
    m.prop("Piston", 47, 0)
    m.spawner(47, 16, (14, 2), 10, ["Beam", "Crate"], delay=(0.25, 0.7), speed=(0, 3))
    m.prop("Bomb", 52.5, 0)
    m.prop("Bomb", 53.7, 0)
    m.prop("Brick Wall", 62, 0)
    m.block(76, 3.8, 12, 0.4, "#ffb300", "#8d5524", name="Scaffold")
    for x in (71, 76, 81):
        m.block(x, 1.8, 0.25, 3.6, "#b0bec5", None, ground=False, name="Pole", order=1)
    m.prop("Pistol", 78, 4.0)
    m.prop("Bomb", 92, 0)
    m.prop("Bomb", 93.3, 0)
    m.holder(33, 0)
    m.holder(26, 3.0)
    m.holder(56, 0)
    m.holder(104, 0)
    end_wall(m, 140, 0)
    city_backdrop(m)
    m.row("near", "Backdrop/Crane", 8, 16, 22, 20, "#ffffff", 45, seed=4, order=3)
    return m


def ski_jump():
    m = Map("Ski Jump", 4, SNOW, x_max=176, y_min=-44)
    x = gate(m)                                           # a crevasse
    m.ground(x, 10, 0)
    m.slope(10, 0, 16, 1.2)
    m.curve(16, 1.2, 44, -15, 3.5, pieces=8)              # the inrun
    m.slope(44, -15, 50, -13.6)                           # the lip
    m.ground(50, 56, -24)
    m.slope(52, -16, 96, -31)                             # the landing hill
    m.curve(96, -31, 116, -32, 1.2, pieces=4)
    m.ground(116, 166, -32)
    m.prop("Speed Booster", 8, 0)
    m.prop("Bomb", 120, -32)
    m.prop("Brick Wall", 128, -32)
    m.prop("Chain Ball", 142, -32)
    m.holder(7, 0)
    m.holder(121, -32)
    m.holder(136, -32)
    m.holder(154, -32)
    end_wall(m, 166, -32)
    hills_backdrop(m, far="#b9cde3", near="#e8f1f8", trees="Pine", tree_color="#d7ecd9", y=-4)
    return m


def canyon():
    m = Map("Canyon", 5, CANYON, x_max=150, y_min=-28)
    x = gate(m)                                           # a gully before the rim
    m.ground(x, 12, 0)
    m.slope(12, 0, 20, 2.2)                               # the kicker at the rim
    m.ground(20, 26, -4)                                  # a ledge for a short drop
    m.ground(26, 48, -16)                                 # the canyon floor
    m.prop("Bouncer", 31, -16)
    m.prop("Steam Vent", 38, -16)
    m.prop("Bomb", 43, -16)
    m.ground(48, 60, 5)                                   # the far cliff, higher than the rim
    m.prop("Bow Turret", 56, 5)
    m.slope(60, 5, 80, 0)
    m.ground(80, 140, 0)
    m.prop("Brick Wall", 90, 0)
    m.prop("Bomb", 100, 0)
    m.arrow_zone(37, -4, 22, 24, target=(30, 16), spread=(10, 2), angle=110, count=8)
    m.holder(11, 0)
    m.holder(23, -4)
    m.holder(52, 5)
    m.holder(96, 0)
    end_wall(m, 140, 0)
    m.row("far", "Backdrop/Mesa", 2, 30, 12, 42, "#d98b55", 34, seed=5)
    m.far_band(-3, 42.5, "#d98b55", order=1)
    m.row("near", "Backdrop/Mesa", -1, 30, 12, 17, "#b8653a", 28, seed=9)
    m.far_band(-6, 17.5, "#b8653a", order=1)
    return m


def factory():
    # The pit takes a weak launch; a strong one rides the belt off the
    # loading dock down onto the shop floor, into the steam and the bombs
    # under the press.
    m = Map("Factory", 6, FACTORY, x_max=150, y_min=-20)
    x = gate(m)                                           # a maintenance pit
    m.ground(x, 20, 0)
    f = -5.0                                              # the shop floor below the dock
    m.ground(20, 140, f)
    m.prop("Conveyor", 13, 0)
    m.prop("Steam Vent", 30, f)
    m.prop("Bomb", 34.3, f)
    m.prop("Bomb", 35.4, f)
    m.block(40, f + 5.3, 6, 0.8, "#455a64", "#263238", name="Beam", ground=False)
    m.block(37.2, f + 2.45, 0.4, 4.9, "#455a64", None, name="Leg", ground=False, order=1)
    m.block(42.8, f + 2.45, 0.4, 4.9, "#455a64", None, name="Leg", ground=False, order=1)
    m.prop("Piston", 40, f + 4.9, rot=180)                # a press hanging from the beam
    m.prop("Saw", 50, f)
    m.block(63, f + 1.25, 14, 2.5, "#607d8b", "#37474f", name="Platform")
    m.prop("Steam Vent", 63, f + 2.5)
    m.prop("Piston", 76, f)
    m.spawner(84, f + 15, (10, 2), 12, ["Barrel", "Crate"], delay=(0.2, 0.5), speed=(2, 6))
    m.prop("Bomb", 90, f)
    m.prop("Brick Wall", 98, f)
    m.block(108, f + 1, 3, 2, "#795548", "#3e2723", name="Crates")
    m.prop("Pistol", 108, f + 2)
    m.holder(17, 0)
    m.holder(26, f)
    m.holder(46, f)
    m.holder(118, f)
    end_wall(m, 140, f)
    m.row("far", "Backdrop/Factory", 4, 18, 14, 42, "#a89f94", 26, seed=6)
    m.far_band(-2, 42.5, "#a89f94", order=1)
    m.row("near", "Backdrop/Factory", 2, 18, 14, 17, "#7d766e", 34, seed=2)
    m.far_band(-4, 17.5, "#7d766e", order=1)
    return m


def skate_park():
    # Past the gap at the start, a deep drop-in onto the park floor: a strong
    # launch comes down it fast over the funbox and the rail, into the lever,
    # the booster and the bomb before the big quarter pipe.
    m = Map("Skate Park", 7, SKATE, x_max=130, y_min=-20)
    f = -5.0
    x = gate(m)
    m.curve(x, 0, 16, f, 1.2, pieces=6)                   # the drop-in
    m.ground(16, 30, f)
    m.prop("Bomb", 49, f)
    m.prop("Bomb", 50.2, f)
    m.slope(30, f, 36, f + 1.4)                           # the funbox
    m.ground(36, 42, f + 1.4)
    m.prop("Bouncer", 39, f + 1.4)
    m.slope(42, f + 1.4, 48, f)
    m.ground(48, 120, f)
    m.block(57, f + 1.1, 10, 0.16, "#b0bec5", "#455a64", name="Rail", friction=0.1)
    m.prop("Lever", 66, f)
    m.prop("Speed Booster", 74, f)
    m.curve(84, f, 94, f + 8, 1.0, pieces=6)              # the quarter pipe
    m.ground(94, 120, f + 8)
    m.prop("Bomb", 80, f)
    m.holder(-5, 0)
    m.holder(25, f)
    m.holder(52, f)
    m.holder(78, f)
    end_wall(m, 120, f + 8, h=24)
    city_backdrop(m, far="#a0b8c8", near="#87a0a8", y=-3)
    m.row("near", "Backdrop/Tree", -1.5, 3, 5, 11, "#ffffff", 12, jitter=0.5, order=3, seed=17)
    return m


def rooftops():
    # Roofs that step down across the street gaps: a strong launch leaps from
    # roof to roof, lower each time, through the steam, the wrecking ball and
    # the turret's fire; a weak one is caught by the balcony gap at the start.
    m = Map("Rooftops", 8, ROOF, x_max=150, y_min=-28)
    street = -18
    x = gate(m, depth=3.5)                                # a balcony in the first gap
    m.ground(x, 12, 0)
    m.ground(12, 18, street)
    m.ground(18, 40, -3)
    m.prop("Steam Vent", 27, -3)
    m.prop("Bomb", 33.4, -3)
    m.prop("Bomb", 34.5, -3)
    m.block(36, -2.2, 2.2, 1.6, "#b0bec5", "#455a64", name="AirCon")
    m.ground(40, 46, street)
    m.prop("Bomb", 41.5, street)
    m.prop("Bomb", 43, street)
    m.prop("Bomb", 44.5, street)
    m.ground(46, 72, -6)
    m.deco("Backdrop/Building3", 51, -2.8, 3, 6, order=0, color="#795548")
    m.prop("Chain Ball", 56, -6)
    m.prop("Bow Turret", 68, -6)
    m.arrow_zone(58, -3, 24, 8, target=(48, 14), spread=(12, 2), angle=115, count=6, ammo="Bullet")
    m.ground(72, 77, street)
    m.ground(77, 110, -9)
    m.prop("Bomb", 86, -9)
    m.prop("Brick Wall", 95, -9)
    m.ground(110, 116, street)
    m.ground(116, 140, -10)
    m.holder(11.5, 0)
    m.holder(32, -3)
    m.holder(62, -6)
    m.holder(104, -9)
    end_wall(m, 140, -10)
    city_backdrop(m, far="#b07a8a", near="#7d5a6a", y=-8)
    return m


def junkyard():
    # Over the ditch and the junk pile down into the yard: a strong launch
    # comes down the far side of the pile into the crusher and the ball.
    m = Map("Junkyard", 9, JUNK, x_max=150, y_min=-24)
    f = -8.0                                              # the yard below the pile
    x = gate(m)                                           # a ditch
    m.curve(x, 0, 24, f, -3.2, pieces=8)                  # a junk pile
    m.ground(24, 140, f)
    m.block(32, f + 5.1, 5, 0.6, "#5d4037", "#3e2723", name="CraneArm", ground=False)
    m.block(29.7, f + 2.4, 0.4, 4.8, "#5d4037", None, name="Leg", ground=False, order=1)
    m.prop("Piston", 32, f + 4.8, rot=180)                # the crusher
    m.prop("Bomb", 27.3, f)
    m.prop("Bomb", 28.5, f)
    m.prop("Chain Ball", 42, f)
    m.spawner(54, f + 17, (14, 2), 12, ["Tire", "Barrel", "Crate"], delay=(0.2, 0.6), speed=(0, 5))
    m.curve(62, f, 80, f, -3.6, pieces=8)
    m.prop("Bomb", 86, f)
    m.prop("Bomb", 87.2, f)
    m.prop("Bomb", 88.4, f)
    m.prop("Brick Wall", 100, f)
    m.holder(27, f)
    m.holder(36, f)
    m.holder(58, f)
    m.holder(93, f)
    end_wall(m, 140, f)
    hills_backdrop(m, far="#a7ad9a", near="#8a7b62", trees=None, y=-3)
    m.row("near", "Backdrop/JunkPile", -2.5, 14, 6, 13, "#9c8466", 18, seed=3, order=3)
    return m


def loop_track():
    # A gap at the start that a weak launch drops into; a strong one runs
    # over the bombs into the loop and out to the wall.
    m = Map("Loop Track", 10, TRACK, x_max=80)
    x = gate(m)
    m.ground(x, 22, 0)
    m.prop("Bomb", 9, 0)
    m.prop("Bomb", 11.5, 0)
    m.prop("Bouncer", 16, 0)
    cx, cy, rad = 22, 8, 8
    m.arc(cx, cy, rad, -90, 165, pieces=22, thick=1.0)
    m.ground(22, 70, 0)
    m.prop("Brick Wall", 34, 0)
    m.holder(-6, 0)
    m.holder(7, 0)
    m.holder(13, 0)
    m.holder(38, 0)
    end_wall(m, 70, 0)
    hills_backdrop(m, far="#a8bdd0", near="#7fae6d", trees=None)
    m.row("near", "Backdrop/Stands", 1.5, 20, 8, 14, "#d0d6dc", 22, seed=10, order=3)
    return m


def volcano():
    # A low flank up to the crater's rim, the steam vents inside it, and a
    # long slope down the far side for a strong launch to tumble on, under
    # the falling rocks, into the bombs at the foot.
    m = Map("Volcano", 11, LAVA, x_max=150, y_min=-24)
    rim, foot = 6.0, -8.0
    x = gate(m)                                           # a lava ditch
    m.slope(x, 0, 34, rim)                                # the flank
    m.ground(34, 38, rim)
    m.ground(38, 50, rim - 6)                             # the crater
    m.prop("Steam Vent", 41.5, rim - 6)
    m.prop("Steam Vent", 46.5, rim - 6)
    m.prop("Bomb", 48.7, rim - 6)
    m.prop("Bomb", 49.5, rim - 6)
    m.ground(50, 54, rim)
    m.slope(54, rim, 98, foot)
    m.ground(98, 140, foot)
    m.spawner(62, 28, (30, 2), 14, ["Rock"], delay=(0.15, 0.5), speed=(4, 10))
    m.prop("Bomb", 102, foot)
    m.prop("Bomb", 103.3, foot)
    m.prop("Pistol", 114, foot)
    m.prop("Brick Wall", 122, foot)
    m.holder(132, foot)
    m.holder(36, rim)
    m.holder(52, rim)
    m.holder(110, foot)
    end_wall(m, 140, foot)
    m.row("far", "Backdrop/Volcano", 3, 50, 24, 44, "#4a2a26", 80, seed=11)
    m.far_band(-7, 44.5, "#4a2a26", order=1)
    m.row("near", "Backdrop/Hills", -5, 80, 14, 17, "#2e1f1b", 60, seed=12)
    m.far_band(-10, 17.5, "#2e1f1b", order=1)
    return m


def mega_ramp():
    m = Map("Mega Ramp", 12, DESERT, x_max=136, y_min=-46)
    x = gate(m)                                           # a gap before the drop
    m.curve(x, 0, 50, -28, 4.5, pieces=10)                # the drop
    m.slope(50, -28, 58, -24)                             # the kicker
    m.prop("Bomb", 53, -26.5)
    m.ground(58, 76, -36)                                 # the gap
    m.prop("Bouncer", 62, -36)
    m.prop("Steam Vent", 67, -36)
    m.prop("Bouncer", 71, -36)
    m.prop("Bomb", 74.2, -36)
    m.prop("Bomb", 75.3, -36)
    m.ground(76, 110, -26)                                # the deck (its face is the crash wall)
    m.prop("Brick Wall", 88, -26)
    m.prop("Bomb", 96, -26)
    m.prop("Bomb", 97.3, -26)
    m.arrow_zone(92, -20, 30, 10, target=(112, -12), spread=(2, 6), angle=10, count=7, delay=0.15)
    m.curve(110, -26, 118, -18, 2.2, pieces=5)
    m.ground(118, 126, -18)
    m.holder(80, -26)
    m.holder(82, -26)
    m.holder(92, -26)
    m.holder(104, -26)
    end_wall(m, 126, -18)
    hills_backdrop(m, far="#d9b98a", near="#c79f66", trees=None, y=-14)
    m.row("near", "Backdrop/Ramp", -8, 30, 20, 16, "#e8d2a8", 70, seed=12, order=3)
    return m


ALL = [hill_road, stairway, construction_site, ski_jump, canyon, factory, skate_park, rooftops, junkyard,
       loop_track, volcano, mega_ramp]
