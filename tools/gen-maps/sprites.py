"""Drawings of the props and of the map backdrops, written as sprite sources
for tools/gen-sprites (one PNG per drawing at build time)."""

import math

from common import capsule, circle, poly, rect, r


def named(name, w, h, shapes, ppu=100):
    return {"name": name, "pixelsPerUnit": ppu, "size": r([w, h]), "shapes": shapes}


def saw_teeth(radius, n, depth):
    pts = []
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = 2 * math.pi * (i + 0.55) / n
        a2 = 2 * math.pi * (i + 1) / n
        pts += [(radius * math.cos(a0), radius * math.sin(a0)),
                ((radius + depth) * math.cos(a1), (radius + depth) * math.sin(a1)),
                (radius * math.cos(a2), radius * math.sin(a2))]
    # One polygon per tooth (the outline is convex per tooth).
    return [poly([(0, 0)] + pts[3 * i:3 * i + 3], "#cfd8dc", "#455a64", 0.03) for i in range(n)]


def chevrons(w, h, n, fill):
    shapes = []
    step = w / n
    for i in range(n):
        x = -w / 2 + step * (i + 0.5)
        shapes.append(poly([(x - step * 0.3, h * 0.35), (x + step * 0.15, 0), (x - step * 0.3, -h * 0.35),
                            (x - step * 0.05, -h * 0.35), (x + step * 0.4, 0), (x - step * 0.05, h * 0.35)],
                           fill))
    return shapes


def props():
    out = []
    out.append(named("Hazard/Bomb", 1.0, 1.2, [
        rect(0.34, 0.2, "#5d6470", center=(0, 0.42), outline="#1b1f24", ow=0.03, corner=0.04),
        circle(0.9, "#2b3038", center=(0, -0.08), outline="#0d0f12", ow=0.05),
        circle(0.22, "#59606b", center=(-0.2, 0.12)),
        capsule(0.07, 0.3, "#8d6e63", center=(0.1, 0.55), rot=-25),
    ]))
    out.append(named("Hazard/Spark", 0.4, 0.4, [
        circle(0.36, "#ffb300"), circle(0.2, "#fff59d"),
    ]))
    out.append(named("Hazard/SawBlade", 2.4, 2.4,
                     saw_teeth(1.0, 14, 0.16) + [
                         circle(2.0, "#b0bec5", outline="#546e7a", ow=0.04),
                         circle(1.3, "#cfd8dc"),
                         circle(0.5, "#37474f", outline="#263238", ow=0.05),
                         rect(0.9, 0.08, "#90a4ae", center=(0.55, 0), rot=0),
                         rect(0.9, 0.08, "#90a4ae", center=(-0.28, 0.48), rot=120),
                         rect(0.9, 0.08, "#90a4ae", center=(-0.28, -0.48), rot=240),
                     ], ppu=80))
    out.append(named("Hazard/Post", 0.4, 2.0, [
        rect(0.36, 2.0, "#607d8b", outline="#37474f", ow=0.04),
        rect(0.36, 0.12, "#ffca28", center=(0, 0.6)), rect(0.36, 0.12, "#ffca28", center=(0, 0.2)),
    ]))
    out.append(named("Hazard/Bouncer", 1.8, 0.95, [
        rect(1.7, 0.18, "#546e7a", center=(0, -0.38), outline="#263238", ow=0.03, corner=0.05),
        circle(1.6, "#e53935", center=(0, -0.35), h=1.45, outline="#8e0000", ow=0.05),
        rect(1.8, 0.2, "#546e7a", center=(0, -0.4)),
        circle(0.24, "#ffffff", center=(-0.35, 0.05)), circle(0.18, "#ffffff", center=(0.3, 0.15)),
        circle(0.14, "#ffffff", center=(0.05, 0.28)),
    ]))
    out.append(named("Hazard/Brick", 0.5, 0.3, [
        rect(0.5, 0.3, "#b5533c", outline="#6d2b1d", ow=0.03),
        rect(0.4, 0.05, "#c96b51", center=(0, 0.07)),
    ]))
    out.append(named("Hazard/LeverArm", 3.0, 0.3, [
        rect(3.0, 0.28, "#a1887f", outline="#4e342e", ow=0.04, corner=0.06),
        rect(2.8, 0.05, "#bcaaa4", center=(0, 0.06)),
        circle(0.16, "#4e342e", center=(-1.3, 0)),
    ]))
    out.append(named("Hazard/Fulcrum", 1.0, 0.8, [
        poly([(-0.5, -0.4), (0.5, -0.4), (0.08, 0.4), (-0.08, 0.4)], "#78909c", "#37474f", 0.04),
    ]))
    out.append(named("Hazard/WreckingBall", 1.3, 1.3, [
        circle(1.2, "#37474f", outline="#1c262b", ow=0.05), circle(0.35, "#546e7a", center=(-0.25, 0.25)),
        rect(0.24, 0.2, "#263238", center=(0, 0.58)),
    ]))
    out.append(named("Hazard/Chain", 0.22, 1.0, [
        capsule(0.18, 0.42, "#00000000", center=(0, 0.25), outline="#90a4ae", ow=0.05),
        capsule(0.12, 0.42, "#00000000", center=(0, -0.25), outline="#78909c", ow=0.04),
    ]))
    out.append(named("Hazard/Gallows", 5.2, 6.4, [
        rect(0.35, 6.2, "#6d4c41", center=(-2.4, -0.1), outline="#3e2723", ow=0.04),
        rect(5.0, 0.32, "#6d4c41", center=(0, 2.95), outline="#3e2723", ow=0.04),
        poly([(-2.25, 2.8), (-1.3, 2.8), (-2.25, 1.85)], "#5d4037"),
        rect(0.6, 0.2, "#3e2723", center=(2.1, 2.75)),
    ], ppu=60))
    out.append(named("Hazard/Conveyor", 6.0, 0.5, [
        rect(6.0, 0.5, "#37474f", outline="#1c262b", ow=0.04, corner=0.25),
        rect(5.6, 0.12, "#263238", center=(0, 0.12)),
    ] + chevrons(5.2, 0.3, 9, "#ffca28")))
    out.append(named("Hazard/Roller", 0.36, 0.36, [
        circle(0.34, "#90a4ae", outline="#455a64", ow=0.04), rect(0.3, 0.06, "#455a64"),
    ]))
    out.append(named("Hazard/SteamVent", 1.4, 0.6, [
        rect(1.4, 0.5, "#616161", center=(0, -0.05), outline="#212121", ow=0.04, corner=0.05),
        rect(1.1, 0.1, "#212121", center=(0, 0.2)),
        rect(0.1, 0.3, "#424242", center=(-0.3, 0)), rect(0.1, 0.3, "#424242", center=(0, 0)),
        rect(0.1, 0.3, "#424242", center=(0.3, 0)),
    ]))
    out.append(named("Hazard/Booster", 2.4, 0.3, [
        rect(2.4, 0.3, "#263238", outline="#00e5ff", ow=0.04, corner=0.1),
    ] + chevrons(2.1, 0.22, 4, "#00e5ff")))
    out.append(named("Hazard/PistonHousing", 1.8, 1.0, [
        rect(1.8, 1.0, "#546e7a", outline="#263238", ow=0.05, corner=0.06),
        circle(0.12, "#263238", center=(-0.7, 0.35)), circle(0.12, "#263238", center=(0.7, 0.35)),
        rect(0.5, 0.2, "#37474f", center=(0, 0.4)),
    ]))
    out.append(named("Hazard/PistonHead", 2.0, 0.4, [
        rect(2.0, 0.4, "#fbc02d", outline="#3e2723", ow=0.04),
    ] + [poly([(-1 + 0.4 * i, -0.2), (-0.8 + 0.4 * i, -0.2), (-0.6 + 0.4 * i, 0.2), (-0.8 + 0.4 * i, 0.2)],
              "#212121") for i in range(5)]))
    out.append(named("Hazard/PistonRod", 0.3, 2.0, [
        rect(0.26, 2.0, "#b0bec5", outline="#546e7a", ow=0.03),
    ]))
    out.append(named("Hazard/Pistol", 0.9, 1.4, [
        rect(0.26, 0.9, "#455a64", center=(0, 0.22), outline="#1c262b", ow=0.04),
        rect(0.5, 0.5, "#263238", center=(0.05, -0.3), outline="#111111", ow=0.04, corner=0.06),
        rect(0.3, 0.45, "#5d4037", center=(0.3, -0.48), rot=-15, corner=0.05),
        rect(0.32, 0.06, "#111111", center=(0, 0.66)),
    ]))
    out.append(named("Hazard/Bow", 1.6, 0.9, [
        capsule(0.12, 0.9, "#8d6e63", center=(-0.5, 0.05), rot=60, outline="#4e342e", ow=0.03),
        capsule(0.12, 0.9, "#8d6e63", center=(0.5, 0.05), rot=-60, outline="#4e342e", ow=0.03),
        capsule(0.14, 0.4, "#6d4c41", center=(0, 0.3), rot=90),
        rect(1.5, 0.025, "#eeeeee", center=(0, -0.17)),
    ]))
    out.append(named("Hazard/Tripod", 1.2, 1.4, [
        rect(0.14, 1.4, "#5d4037", center=(-0.25, 0), rot=-12),
        rect(0.14, 1.4, "#5d4037", center=(0.25, 0), rot=12),
        rect(0.14, 1.3, "#6d4c41", center=(0, 0.02)),
        circle(0.3, "#4e342e", center=(0, 0.6)),
    ]))
    out.append(named("Hazard/Arrow", 1.0, 0.18, [
        rect(0.8, 0.04, "#8d6e63", center=(0.05, 0)),
        poly([(-0.5, 0), (-0.32, 0.08), (-0.32, -0.08)], "#90a4ae", "#37474f", 0.02),
        poly([(0.3, 0.0), (0.48, 0.09), (0.5, 0.0)], "#e53935"),
        poly([(0.3, 0.0), (0.48, -0.09), (0.5, 0.0)], "#e53935"),
    ], ppu=120))
    out.append(named("Hazard/Bullet", 0.3, 0.1, [
        capsule(0.28, 0.08, "#ffca28", outline="#8d6e00", ow=0.015),
    ], ppu=160))
    out.append(named("Hazard/Crate", 0.8, 0.8, [
        rect(0.8, 0.8, "#c68642", outline="#6d4019", ow=0.05),
        rect(0.95, 0.08, "#8d5524", rot=45), rect(0.62, 0.05, "#8d5524", center=(0, 0.3)),
        rect(0.62, 0.05, "#8d5524", center=(0, -0.3)),
    ]))
    out.append(named("Hazard/Barrel", 0.7, 0.9, [
        rect(0.7, 0.9, "#c62828", outline="#5d0f0f", ow=0.04, corner=0.1),
        rect(0.7, 0.06, "#5d0f0f", center=(0, 0.25)), rect(0.7, 0.06, "#5d0f0f", center=(0, -0.25)),
        poly([(0, 0.12), (0.1, -0.08), (-0.1, -0.08)], "#ffeb3b"),
    ]))
    out.append(named("Hazard/Rock", 1.1, 1.0, [
        poly([(-0.5, -0.2), (-0.3, 0.4), (0.2, 0.48), (0.52, 0.1), (0.4, -0.4), (-0.2, -0.48)], "#757575",
             "#424242", 0.05),
        poly([(-0.3, 0.3), (0.1, 0.4), (0.0, 0.1)], "#9e9e9e"),
    ]))
    out.append(named("Hazard/Tire", 0.95, 0.95, [
        circle(0.92, "#212121", outline="#000000", ow=0.04), circle(0.45, "#9e9e9e"), circle(0.2, "#616161"),
    ]))
    out.append(named("Hazard/Beam", 2.5, 0.3, [
        rect(2.5, 0.3, "#e65100", outline="#3e2723", ow=0.04),
    ] + [circle(0.08, "#3e2723", center=(-1.0 + 0.5 * i, 0)) for i in range(5)]))
    out.append(named("Hazard/Holder", 1.6, 1.6, [
        circle(1.5, "#ffffff33", outline="#ffffffcc", ow=0.08), circle(0.3, "#ffffffcc"),
    ]))
    return out


def mountain_range(w, h, peaks, fill, shade, snow=None):
    shapes = []
    for (cx, ph, pw) in peaks:
        x = cx * w / 2
        top = -h / 2 + ph * h
        shapes.append(poly([(x - pw * w / 2, -h / 2), (x, top), (x + pw * w / 2, -h / 2)], fill))
        shapes.append(poly([(x, top), (x + pw * w / 2, -h / 2), (x + pw * w / 6, -h / 2)], shade))
        if snow:
            sh = ph * h * 0.22
            shapes.append(poly([(x - pw * w / 2 * 0.22, top - sh), (x, top), (x + pw * w / 2 * 0.22, top - sh)],
                               snow))
    return shapes


def backdrops():
    out = []
    out.append(named("Backdrop/Mountains", 80, 24, mountain_range(
        80, 24, [(-0.8, 0.7, 0.5), (-0.45, 0.95, 0.6), (-0.05, 0.75, 0.5), (0.35, 1.0, 0.6), (0.75, 0.8, 0.5)],
        "#ffffff", "#d8dde3", "#ffffff"), ppu=12))
    out.append(named("Backdrop/Hills", 80, 14, [
        circle(34, "#ffffff", center=(-26, -4), h=18), circle(40, "#f2f2f2", center=(4, -6), h=20),
        circle(32, "#ffffff", center=(30, -5), h=16), rect(80, 6, "#ffffff", center=(0, -4)),
    ], ppu=12))
    out.append(named("Backdrop/Cloud", 8, 3, [
        circle(3.2, "#ffffff", center=(-2, -0.3), h=2.0), circle(3.6, "#ffffff", center=(0.2, 0.2), h=2.6),
        circle(3.0, "#ffffff", center=(2.2, -0.4), h=1.8), rect(6.5, 1.0, "#ffffff", center=(0, -0.9), corner=0.5),
    ], ppu=24))
    out.append(named("Backdrop/Tree", 3, 5, [
        rect(0.5, 2.2, "#6d4c41", center=(0, -1.4)),
        circle(2.8, "#66bb6a", center=(0, 0.7), h=3.0), circle(1.6, "#81c784", center=(-0.5, 1.2)),
    ], ppu=40))
    out.append(named("Backdrop/Pine", 3, 6, [
        rect(0.4, 1.2, "#5d4037", center=(0, -2.4)),
        poly([(-1.5, -1.8), (1.5, -1.8), (0, 0.6)], "#2e7d32"),
        poly([(-1.2, -0.6), (1.2, -0.6), (0, 1.8)], "#388e3c"),
        poly([(-0.9, 0.6), (0.9, 0.6), (0, 3.0)], "#43a047"),
    ], ppu=40))
    for i, (w, h, cols, rows) in enumerate([(6, 14, 3, 8), (8, 20, 4, 11), (5, 10, 2, 5)]):
        shapes = [rect(w, h, "#ffffff"), rect(w * 0.9, 0.5, "#e0e0e0", center=(0, h / 2 - 0.25))]
        for cx in range(cols):
            for ry in range(rows):
                x = -w / 2 + (cx + 0.5) * w / cols
                y = -h / 2 + 1.2 + ry * (h - 2) / rows
                shapes.append(rect(w / cols * 0.45, 0.7, "#fff59d" if (cx * 7 + ry * 3 + i) % 5 == 0 else "#b0bec5",
                                   center=(x, y)))
        out.append(named("Backdrop/Building%d" % (i + 1), w, h, shapes, ppu=24))
    out.append(named("Backdrop/Crane", 16, 22, [
        rect(0.8, 21, "#ffb300", center=(-5, -0.5)),
        rect(15, 0.7, "#ffb300", center=(0.5, 9.5)),
        rect(2, 1.5, "#ffa000", center=(-3.5, 8.6)),
        rect(0.08, 8, "#424242", center=(5, 5.5)),
        rect(1.2, 0.8, "#616161", center=(5, 1.4)),
        poly([(-5, 10), (-4.6, 10), (-4.6, 11), (-5, 11)], "#ffb300"),
    ], ppu=16))
    out.append(named("Backdrop/Factory", 18, 14, [
        rect(14, 7, "#ffffff", center=(-1, -3.5)),
        poly([(-8, 0), (-5.7, 2), (-3.4, 0)], "#e6e6e6"), poly([(-3.4, 0), (-1.1, 2), (1.2, 0)], "#e6e6e6"),
        poly([(1.2, 0), (3.5, 2), (5.8, 0)], "#e6e6e6"),
        rect(1.4, 12, "#f0f0f0", center=(7, -1)), rect(1.6, 0.5, "#cccccc", center=(7, 5)),
        rect(1.1, 9, "#f0f0f0", center=(-6.5, -2.5)),
    ] + [rect(1.2, 1.0, "#fff59d", center=(-6 + 2.2 * i, -3)) for i in range(6)], ppu=16))
    out.append(named("Backdrop/Mesa", 30, 12, [
        poly([(-15, -6), (-11, 5), (-4, 5.5), (-1, 2), (6, 2.5), (9, 4.5), (13, 4), (15, -6)], "#ffffff"),
        poly([(-15, -6), (-11, 5), (-10, 5), (-13, -6)], "#e6e6e6"),
        rect(30, 0.4, "#f0f0f0", center=(0, -1)), rect(30, 0.3, "#e8e8e8", center=(0, -3)),
    ], ppu=16))
    out.append(named("Backdrop/JunkPile", 14, 6, [
        poly([(-7, -3), (-4, 1.5), (-1, 2.8), (2, 1.8), (5, 2.4), (7, -3)], "#ffffff"),
        rect(2.2, 1.2, "#e0e0e0", center=(-2, 1.8), rot=15), circle(1.2, "#d6d6d6", center=(2.5, 2.2)),
        rect(1.6, 0.9, "#ebebeb", center=(4.6, 2.4), rot=-20), circle(0.8, "#cfcfcf", center=(-4.2, 1.0)),
    ], ppu=24))
    out.append(named("Backdrop/Stands", 20, 8, [
        poly([(-10, -4), (-10, 0), (10, 3.5), (10, -4)], "#ffffff"),
    ] + [rect(20.5, 0.18, "#d0d0d0", center=(0, -3 + 0.8 * i), rot=10) for i in range(7)] + [
        rect(0.3, 5, "#e0e0e0", center=(-9.5, 1)), rect(0.3, 8, "#e0e0e0", center=(9.5, 2)),
    ], ppu=20))
    out.append(named("Backdrop/Volcano", 50, 24, [
        poly([(-25, -12), (-5, 10), (5, 10), (25, -12)], "#ffffff"),
        poly([(-4, 10), (4, 10), (2.5, 8), (-2.5, 8)], "#ff7043"),
        poly([(-5, 10), (-3.5, 10), (-7, 3), (-8.5, 2)], "#ff8a65"),
        poly([(4, 10), (5, 10), (8, 1), (6.5, 2)], "#ff8a65"),
    ], ppu=10))
    out.append(named("Backdrop/Sun", 4, 4, [circle(3.8, "#fff59d"), circle(3.0, "#ffee58")], ppu=30))
    out.append(named("Backdrop/Ramp", 30, 20, [
        poly([(-15, 10), (-12, 10), (8, -10), (-15, -10)], "#ffffff"),
        poly([(10, -10), (15, -2), (15, -10)], "#ffffff"),
    ] + [rect(0.4, 20, "#dcdcdc", center=(-14 + 4 * i, -0.5)) for i in range(6)], ppu=12))
    return out
