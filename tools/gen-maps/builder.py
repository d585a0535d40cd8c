"""Builds one map template: solid ground from the play area's floor up to the
surface (so no view inside the play area shows under the world), slopes,
platforms, the map's own props with their start markers, holders, spawners,
arrow zones, and a backdrop of two parallax layers (near: layer 30, far:
layer 31, drawn by the game scene's background cameras) over a sky that
fills everything they can show.

Coordinates are local to the map root, which stands at (0, -1.45): the
vehicles and the figure start at x = -8 on the surface y = 0."""

import math

from common import (LAYER_BACK_FAR, LAYER_BACK_NEAR, comp, node, poly, r, solid, spr)

ROOT_Y = -1.45
START_X = -8


class Theme:
    def __init__(self, body, surface, outline, sky_top, sky_low, friction=0.8, surface_h=0.3, detail=None):
        self.body = body
        self.surface = surface
        self.outline = outline
        self.sky_top = sky_top
        self.sky_low = sky_low
        self.friction = friction
        self.surface_h = surface_h
        self.detail = detail  # a darker band under the surface, or None


class Map:
    def __init__(self, name, map_id, theme, x_min=-34, x_max=150, y_min=-16, y_max=70):
        self.name = name
        self.id = map_id
        self.t = theme
        self.x_min, self.x_max, self.y_min, self.y_max = x_min, x_max, y_min, y_max
        self.floor = y_min - 6  # the bottom of every ground piece
        self.children = []
        self.prop_templates = []
        self.prop_markers = []
        self.zones = []
        self.holders = []
        self.backdrop = []
        self.n = 0

    def _name(self, base):
        self.n += 1
        return "%s%d" % (base, self.n)

    # ------------------------------------------------------------ ground

    def ground(self, x0, x1, top, bottom=None, friction=None, sound=True, art=True, theme=None):
        """A solid block from `bottom` (the map floor) up to `top`, x0..x1."""
        t = theme or self.t
        bottom = self.floor if bottom is None else bottom
        w, h = x1 - x0, top - bottom
        # The collider stays inside the play area with room around it (what
        # leaves it ends the run); the picture goes on beyond, so the camera
        # never sees the world's edge.
        c0, c1 = max(x0, self.x_min + 5.1), min(x1, self.x_max - 5.1)
        cb = min(max(bottom, self.y_min + 5.1), top - 0.5)
        cw, ch = max(c1 - c0, 0.5), top - cb
        center = [(c0 + c1) / 2 - (x0 + x1) / 2, (top + cb) / 2 - (top + bottom) / 2, 0]
        comps = [comp("BoxCollider", size=[cw, ch, 0], center=center,
                      friction=friction if friction is not None else t.friction),
                 comp("Ground")]
        if sound:
            comps += [comp("AudioSource", volume=0.8),
                      comp("SoundHit", _AudioClip=["Sounds/Thud1", "Sounds/Thud2", "Sounds/Thud3"])]
        children = []
        if art:
            # Drawn a little wider than the collider, so neighbours meet without a seam.
            comps.append(solid(w + 0.12, h, t.body, order=0))
            children.append(node("Surface", pos=(0, h / 2 - t.surface_h / 2),
                                 comps=[solid(w + 0.12, t.surface_h, t.surface, order=2)]))
            if t.detail:
                children.append(node("Band", pos=(0, h / 2 - t.surface_h - 0.35),
                                     comps=[solid(w + 0.12, 0.7, t.detail, order=1)]))
        self.children.append(node(self._name("Ground"), tag="Ground", pos=((x0 + x1) / 2, (top + bottom) / 2),
                                  comps=comps, children=children))

    def slope(self, x0, y0, x1, y1, bottom=None, friction=None, theme=None):
        """Ground whose surface runs straight from (x0, y0) to (x1, y1)."""
        t = theme or self.t
        bottom = self.floor if bottom is None else bottom
        cx, cy = (x0 + x1) / 2, (min(y0, y1) + bottom) / 2
        cb = min(max(bottom, self.y_min + 5.1), min(y0, y1) - 0.2)
        pts = [(x0 - cx, cb - cy), (x1 - cx, cb - cy), (x1 - cx, y1 - cy), (x0 - cx, y0 - cy)]
        # The picture reaches 0.06 m past both ends, so pieces meet without a seam.
        e = 0.15
        k = (y1 - y0) / (x1 - x0)
        a, b = (x0 - cx - e, y0 - cy - k * e), (x1 - cx + e, y1 - cy + k * e)
        sh = t.surface_h
        shapes = [poly([(a[0], bottom - cy), (b[0], bottom - cy), b, a], t.body)]
        if t.detail:
            shapes.append(poly([(a[0], a[1] - sh), (b[0], b[1] - sh), (b[0], b[1] - sh - 0.7), (a[0], a[1] - sh - 0.7)],
                               t.detail))
        shapes.append(poly([a, b, (b[0], b[1] - sh), (a[0], a[1] - sh)], t.surface))
        w, h = x1 - x0, max(y0, y1) - bottom
        drawing = {"pixelsPerUnit": max(4, min(40, int(900 / max(w, h)))), "size": r([w + 0.3, 2 * max(
            abs(bottom - cy), abs(max(y0, y1) - cy)) + 0.3]), "shapes": shapes}
        self.children.append(node(self._name("Slope"), tag="Ground", pos=(cx, cy), comps=[
            comp("PolygonCollider", points=[list(p) for p in pts],
                 friction=friction if friction is not None else t.friction),
            comp("Ground"),
            comp("AudioSource", volume=0.8),
            comp("SoundHit", _AudioClip=["Sounds/Thud1", "Sounds/Thud2", "Sounds/Thud3"]),
            spr(shape=drawing, order=0),
        ]))

    def curve(self, x0, y0, x1, y1, bend, pieces=6, bottom=None, friction=None):
        """A curved surface from (x0, y0) to (x1, y1): `bend` > 0 bows it down
        (a quarter pipe's foot), < 0 up (a hill), made of straight pieces."""
        pts = []
        for i in range(pieces + 1):
            f = i / pieces
            x = x0 + (x1 - x0) * f
            y = y0 + (y1 - y0) * f - bend * math.sin(math.pi * f)
            pts.append((x, y))
        for (a, b) in zip(pts, pts[1:]):
            self.slope(a[0], a[1], b[0], b[1], bottom=bottom, friction=friction)

    def arc(self, cx, cy, radius, a0, a1, pieces=8, thick=0.8, friction=None):
        """A thick curved track along a circle (angles in degrees, counter-clockwise)."""
        t = self.t
        for i in range(pieces):
            p = math.radians(a0 + (a1 - a0) * i / pieces)
            q = math.radians(a0 + (a1 - a0) * (i + 1) / pieces)
            inner = [(cx + radius * math.cos(p), cy + radius * math.sin(p)),
                     (cx + radius * math.cos(q), cy + radius * math.sin(q))]
            outer = [(cx + (radius + thick) * math.cos(q), cy + (radius + thick) * math.sin(q)),
                     (cx + (radius + thick) * math.cos(p), cy + (radius + thick) * math.sin(p))]
            quad = inner + outer
            mx = sum(x for x, _ in quad) / 4
            my = sum(y for _, y in quad) / 4
            local = [(x - mx, y - my) for x, y in quad]
            size = max(max(abs(x) for x, _ in local), max(abs(y) for _, y in local)) * 2 + 0.2
            self.children.append(node(self._name("Track"), tag="Ground", pos=(mx, my), comps=[
                comp("PolygonCollider", points=[list(p) for p in local],
                     friction=friction if friction is not None else t.friction),
                comp("Ground"),
                spr(shape={"pixelsPerUnit": 40, "size": r([size, size]),
                           "shapes": [poly(local, t.body, t.outline, 0.08)]}, order=1),
            ]))

    def block(self, cx, cy, w, h, fill, outline=None, friction=0.7, order=2, name="Block", ground=True, art=None):
        """A static box (platform, wall, step, obstacle)."""
        comps = [comp("BoxCollider", size=[w, h, 0], friction=friction)]
        if ground:
            comps.append(comp("Ground"))
        if art:
            comps.append(spr(art, size=[w, h], order=order))
        else:
            shapes = [{"kind": "rectangle", "size": r([w, h]), "fill": fill}]
            if outline:
                shapes[0]["outline"] = outline
                shapes[0]["outlineWidth"] = 0.08
            comps.append(spr(shape={"pixelsPerUnit": max(8, min(60, int(400 / max(w, h)))), "size": r([w, h]),
                                    "shapes": shapes}, order=order))
        self.children.append(node(self._name(name), tag="Ground" if ground else None, pos=(cx, cy), comps=comps))

    def deco(self, sprite, x, y, w, h, order=1, layer="Map", rot=None, color=None):
        """A picture in the play plane without a collider."""
        self.children.append(node(self._name("Deco"), pos=(x, y), rot=rot,
                                  comps=[spr(sprite, size=[w, h], layer=layer, order=order, color=color)]))

    # ------------------------------------------------------------ props

    def prop(self, name, x, y, rot=0):
        i = len(self.prop_templates)
        marker = "PropSpot%d" % i
        self.children.append(node(marker, pos=(x, y), rot=rot))
        self.children.append(node(name, template="Props/" + name, pos=(x, y), rot=rot))
        self.prop_templates.append({"template": "Props/" + name})
        self.prop_markers.append(marker)

    def holder(self, x, y):
        name = "Holder%d" % (len(self.holders) + 1)
        self.holders.append((x, y))
        self.children.append(node(name, pos=(x, y), comps=[comp("PropHolder", _ClickRadius=1.2)], children=[
            node("Marker", pos=(0, 0.8), active=False, comps=[spr("Hazard/Holder", size=[1.6, 1.6], layer="Props",
                                                                  order=8)])]))

    def spawner(self, x, y, zone, amount, drops, delay=(0.2, 0.6), speed=(0, 4)):
        self.children.append(node(self._name("Spawner"), pos=(x, y), comps=[
            comp("Spawner", _zone=list(zone), _amount=amount,
                 _SpawnObjects=[{"template": "Props/Parts/" + d} for d in drops],
                 _minDelay=delay[0], _maxDelay=delay[1], _minStartSpeed=speed[0], _maxStartSpeed=speed[1])]))

    def arrow_zone(self, x, y, w, h, target, spread, angle, count=6, delay=0.12, ammo="Arrow"):
        name = self._name("ArrowZone")
        self.zones.append(name)
        self.children.append(node(name, pos=(x, y), comps=[
            comp("BoxCollider", size=[w, h, 0], isTrigger=True),
            comp("ArrowShotZone", _Arrow={"template": "Props/Parts/" + ammo}, _ArrowAngle=angle,
                 _TargetZone=name + "/Target", Zone=list(spread), _TimeDelayShot=delay, _ArrowCount=count),
        ], children=[node("Target", pos=(target[0] - x, target[1] - y))]))

    # ------------------------------------------------------------ backdrop

    def sky(self):
        """The sky: two bands deep behind everything, as wide and tall as the
        far camera can see from anywhere in the play area."""
        z = 50
        reach_x = 0.62 * (z + 10) + 10  # half width the far camera sees at that depth, and some
        reach_y = 0.35 * (z + 10) + 10
        x0, x1 = self.x_min - reach_x, self.x_max + reach_x
        y0, y1 = self.y_min - reach_y, self.y_max + reach_y
        w = x1 - x0
        mid = self.y_min + 12
        self.backdrop.append(node("SkyTop", pos=((x0 + x1) / 2, (mid + y1) / 2, z), layer=LAYER_BACK_FAR,
                                  comps=[solid(w, y1 - mid, self.t.sky_top, layer="Background", order=0)]))
        self.backdrop.append(node("SkyLow", pos=((x0 + x1) / 2, (y0 + mid + 8) / 2, z - 0.5), layer=LAYER_BACK_FAR,
                                  comps=[solid(w, mid + 8 - y0, self.t.sky_low, layer="Background", order=1)]))

    def far(self, sprite, x, y, w, h, z=40, color="#ffffff", order=2):
        self.backdrop.append(node(self._name("Far"), pos=(x, y, z), layer=LAYER_BACK_FAR,
                                  comps=[spr(sprite, size=[w, h], layer="Background", order=order, color=color)]))

    def near(self, sprite, x, y, w, h, z=15, color="#ffffff", order=2):
        self.backdrop.append(node(self._name("Near"), pos=(x, y, z), layer=LAYER_BACK_NEAR,
                                  comps=[spr(sprite, size=[w, h], layer="Background", order=order, color=color)]))

    def far_band(self, y_top, z, color, order=1):
        """A solid band from the bottom of everything up to `y_top` at depth z
        (under a row of hills or buildings, so nothing shows below them)."""
        reach = 0.62 * (z + 10) + 10
        x0, x1 = self.x_min - reach, self.x_max + reach
        y0 = self.y_min - 0.35 * (z + 10) - 10
        layer = LAYER_BACK_FAR if z >= 25 else LAYER_BACK_NEAR
        self.backdrop.append(node(self._name("Band"), pos=((x0 + x1) / 2, (y0 + y_top) / 2, z), layer=layer,
                                  comps=[solid(x1 - x0, y_top - y0, color, layer="Background", order=order)]))

    def row(self, kind, sprite, y, w, h, z, color, step, jitter=0.3, order=2, seed=1):
        """A row of backdrop pictures across everything that depth can show."""
        reach = 0.62 * (z + 10) + w
        x = self.x_min - reach
        k = seed
        while x < self.x_max + reach:
            k = (k * 1103515245 + 12345) % 2147483648
            f = (k % 1000) / 1000.0
            getattr(self, kind)(sprite, x, y + (f - 0.5) * h * jitter * 0.5, w * (1 + (f - 0.5) * jitter),
                                h * (1 + (f - 0.5) * jitter), z=z + (f - 0.5), color=color, order=order)
            x += step * (0.8 + 0.4 * f)

    # ------------------------------------------------------------ output

    def build(self):
        hx = [x for x, _ in self.holders] or [0]
        hy = [y for _, y in self.holders] or [0]
        cx, cy = (min(hx) + max(hx)) / 2, (min(hy) + max(hy)) / 2 + 2
        ortho = max(8.0, (max(hx) - min(hx)) / 2 / 1.7 + 3, (max(hy) - min(hy)) / 2 + 4)
        self.sky()
        children = [node("BGCenter", pos=((self.x_min + self.x_max) / 2, (self.y_min + self.y_max) / 2))]
        children += self.children
        children.append(node("Backdrop", children=self.backdrop))
        return node(self.name, pos=(0, ROOT_Y, 0), comps=[
            comp("Map", ID=self.id, _CameraPropPosi=[cx, cy + ROOT_Y, -10], _CameraPropOrthoSize=ortho,
                 _ZoonBornQuadBG=[self.x_max - self.x_min, self.y_max - self.y_min],
                 _PosiCenterToCreateBG="BGCenter", _AllArrowShotZone=self.zones, _ListProp=self.prop_templates,
                 _ListTranForm=self.prop_markers),
            comp("PlayArea", min=[self.x_min, self.y_min], max=[self.x_max, self.y_max]),
        ], children=children)
