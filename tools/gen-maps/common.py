"""Shared helpers of the map and prop generator: JSON nodes, components and
vector drawings in the content format (see engine/core/Templates.h and
engine/render/ShapeRaster.h)."""

import json
import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
SPRITE_SOURCES = os.path.join(ROOT, "tools", "gen-sprites", "sources")

# Physics layers (content/Data/Physics.json).
LAYER_ARROW = 11
LAYER_BACK_NEAR = 30
LAYER_BACK_FAR = 31

# Force modes as content writes them.
FORCE, IMPULSE, VELOCITY_CHANGE, ACCELERATION = 0, 1, 2, 5
FREEZE_ALL = 126


def r(v, nd=3):
    """Rounds floats (lists too) so the files stay readable."""
    if isinstance(v, (list, tuple)):
        return [r(x, nd) for x in v]
    if isinstance(v, float):
        x = round(v, nd)
        return int(x) if x == int(x) else x
    return v


def node(name, pos=None, rot=None, scale=None, layer=None, tag=None, active=None, comps=None,
         children=None, template=None):
    n = {"name": name}
    if template:
        n["template"] = template
    if active is not None:
        n["active"] = active
    if layer is not None:
        n["layer"] = layer
    if tag:
        n["tag"] = tag
    if pos is not None:
        n["position"] = r(list(pos))
    if rot:
        n["rotation"] = r(rot)
    if scale is not None:
        n["scale"] = r(scale)
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def comp(kind, **fields):
    c = {"type": kind}
    for k, v in fields.items():
        c[k] = r(v) if isinstance(v, (float, list, tuple)) else v
    return c


def ppu_for(w, h, target=256, lo=8, hi=128):
    return max(lo, min(hi, int(target / max(w, h, 0.01))))


def drawing(w, h, shapes, ppu=None):
    return {"pixelsPerUnit": ppu or ppu_for(w, h), "size": r([w, h]), "shapes": shapes}


def rect(w, h, fill, center=(0, 0), outline=None, ow=None, corner=None, rot=None):
    s = {"kind": "rectangle", "size": r([w, h]), "fill": fill}
    if center != (0, 0):
        s["center"] = r(list(center))
    if outline:
        s["outline"] = outline
        s["outlineWidth"] = r(ow or 0.05)
    if corner:
        s["cornerRadius"] = r(corner)
    if rot:
        s["rotation"] = r(rot)
    return s


def circle(d, fill, center=(0, 0), outline=None, ow=None, h=None):
    s = {"kind": "circle", "size": r([d, h or d]), "fill": fill}
    if center != (0, 0):
        s["center"] = r(list(center))
    if outline:
        s["outline"] = outline
        s["outlineWidth"] = r(ow or 0.05)
    return s


def capsule(w, h, fill, center=(0, 0), rot=None, outline=None, ow=None):
    s = {"kind": "capsule", "size": r([w, h]), "fill": fill}
    if center != (0, 0):
        s["center"] = r(list(center))
    if rot:
        s["rotation"] = r(rot)
    if outline:
        s["outline"] = outline
        s["outlineWidth"] = r(ow or 0.04)
    return s


def poly(points, fill, outline=None, ow=None, center=(0, 0)):
    s = {"kind": "polygon", "points": r([list(p) for p in points]), "fill": fill}
    if center != (0, 0):
        s["center"] = r(list(center))
    if outline:
        s["outline"] = outline
        s["outlineWidth"] = r(ow or 0.05)
    return s


def spr(sprite=None, shape=None, size=None, layer="Map", order=0, color=None, pivot=None):
    c = {"type": "SpriteRenderer"}
    if sprite:
        c["sprite"] = "Sprites/" + sprite
    if shape:
        c["shape"] = shape
    if size is not None:
        c["size"] = r(list(size))
    c["sortingLayer"] = layer
    c["orderInLayer"] = order
    if color:
        c["color"] = color
    if pivot:
        c["pivot"] = r(list(pivot))
    return c


def solid(w, h, fill, layer="Map", order=0, color=None):
    """A plain coloured rectangle of w x h metres: a small drawing scaled up, its
    shape larger than the picture so the edges stay solid when stretched."""
    return spr(shape={"pixelsPerUnit": 16, "size": [1, 1], "shapes": [{"kind": "rectangle", "size": [1.2, 1.2],
                                                                        "fill": fill}]},
               size=(w, h), layer=layer, order=order, color=color)


def ring(n, radius, fn):
    """Points around a circle: fn(i, angle) for i in 0..n-1."""
    return [fn(i, 2 * math.pi * i / n) for i in range(n)]


def write_json(path, data, indent=1):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=indent, ensure_ascii=False) + "\n"
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
