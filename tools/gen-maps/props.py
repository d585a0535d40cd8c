"""The twelve prop templates of Data/Props (content/Props/<Name>.json) and the
parts they and the maps share (content/Props/Parts/): arrows, bullets and
the objects spawners drop. Every prop's origin is the point where it stands
on the ground, so a holder or a map marker on the ground surface places it."""

from common import (ACCELERATION, FREEZE_ALL, IMPULSE, LAYER_ARROW, VELOCITY_CHANGE, comp, node, r, spr)


def part(name, sprite, size, collider, mass, layer=0, extra=None):
    comps = [collider, comp("RigidBody", mass=mass, angularDrag=0.3), spr(sprite, size=size, layer="Props", order=3)]
    return node(name, layer=layer, comps=comps + (extra or []))


def parts():
    out = {}
    out["Arrow"] = node("Arrow", layer=LAYER_ARROW, comps=[
        comp("Arrow", _speed=40, _damage=0.8, _Force=0.03),
        comp("BoxCollider", size=[0.9, 0.08, 1], isTrigger=True),
        comp("RigidBody", mass=0.05, isKinematic=True, useGravity=False),
        spr("Hazard/Arrow", size=[1.0, 0.18], layer="Props", order=6),
    ])
    out["Bullet"] = node("Bullet", layer=LAYER_ARROW, comps=[
        comp("Arrow", _speed=70, _damage=0.35, _Force=0.02),
        comp("BoxCollider", size=[0.3, 0.08, 1], isTrigger=True),
        comp("RigidBody", mass=0.02, isKinematic=True, useGravity=False),
        spr("Hazard/Bullet", size=[0.3, 0.1], layer="Props", order=6),
    ])
    out["Crate"] = part("Crate", "Hazard/Crate", [0.8, 0.8], comp("BoxCollider", size=[0.8, 0.8, 1], friction=0.7), 6)
    out["Barrel"] = part("Barrel", "Hazard/Barrel", [0.7, 0.9], comp("BoxCollider", size=[0.7, 0.9, 1], friction=0.6), 8)
    out["Rock"] = part("Rock", "Hazard/Rock", [1.1, 1.0], comp(
        "PolygonCollider", points=[[-0.5, -0.2], [-0.3, 0.4], [0.2, 0.48], [0.52, 0.1], [0.4, -0.4], [-0.2, -0.48]],
        friction=0.8), 12)
    out["Tire"] = part("Tire", "Hazard/Tire", [0.95, 0.95], comp("SphereCollider", radius=0.46, friction=0.9,
                                                                bounciness=0.4), 5)
    out["Beam"] = part("Beam", "Hazard/Beam", [2.5, 0.3], comp("BoxCollider", size=[2.5, 0.3, 1], friction=0.6), 14)
    return out


def bomb():
    blast = node("Blast", pos=(0, 0.45), comps=[
        comp("ParticleSystem", playOnAwake=False, loop=False, duration=0.5, emissionRate=0, burstCount=70,
             startLifetime=0.55, startSpeed=10, startSize=1.0, endSize=2.6, startColor=[1.0, 0.62, 0.15, 0.95],
             spreadAngle=180, randomness=0.5, maxParticles=120, additive=True, sortingLayer="Effects"),
    ], children=[node("Smoke", comps=[
        comp("ParticleSystem", playOnAwake=False, loop=False, duration=0.8, emissionRate=0, burstCount=40,
             startLifetime=1.4, startSpeed=4, startSize=1.4, endSize=3.5, startColor=[0.3, 0.3, 0.3, 0.7],
             spreadAngle=180, randomness=0.5, gravityModifier=-0.1, maxParticles=60, sortingLayer="Effects"),
    ])])
    body = node("Body", pos=(0, 0.45), comps=[
        comp("SphereCollider", radius=0.45, friction=0.6, bounciness=0.1),
        spr("Hazard/Bomb", size=[1.0, 1.2], layer="Props", order=3),
    ], children=[node("Fuse", pos=(0.17, 0.75), comps=[
        spr("Hazard/Spark", size=[0.3, 0.3], layer="Props", order=4),
        comp("ParticleSystem", loop=True, emissionRate=25, startLifetime=0.3, startSpeed=1.5, startSize=0.12,
             endSize=0.3, startColor=[1.0, 0.85, 0.3, 1.0], spreadAngle=60, randomness=0.5, maxParticles=20,
             additive=True, sortingLayer="Effects"),
    ])])
    return node("Bomb", comps=[
        comp("Prop"),
        comp("RigidBody", mass=4, angularDrag=0.5),
        comp("Bomb", _triggerForce=10, _blowForce=28, _blowRadius=6, _blowTime=0.15, _blowDelay=0.2,
             _blowParticles="Blast", _BombChild="Body", _RocketChild=["Body/Fuse"]),
        comp("AudioSource", clip="Sounds/Explosion", volume=1),
    ], children=[body, blast])


def saw():
    return node("Saw", comps=[comp("Prop")], children=[
        node("Post", pos=(0, 0.9), comps=[comp("BoxCollider", size=[0.36, 1.8, 1]),
                                          spr("Hazard/Post", size=[0.4, 1.8], layer="Props", order=1)]),
        node("Blade", pos=(0, 2.0), comps=[
            comp("SphereCollider", radius=1.0, friction=0.3),
            comp("Saw", _force=160, _rotateSpeed=-720, _Damage=0.6, _Pitch=1, _IdleAudio="Sounds/SawIdle",
                 ActiveAudio="Sounds/SawActive", ActiveSoundTime=0.2),
            comp("AudioSource", volume=0.35),
            spr("Hazard/SawBlade", size=[2.4, 2.4], layer="Props", order=2),
        ]),
    ])


def bouncer():
    return node("Bouncer", comps=[comp("Prop")], children=[
        node("Dome", comps=[
            comp("SphereCollider", radius=0.8, friction=0.2),
            comp("Bouncy", _BounceForce=12, _ForceMode=IMPULSE, _BounceFrames=5),
            comp("Ground"),
        ], children=[node("Art", pos=(0, 0.4), comps=[spr("Hazard/Bouncer", size=[1.8, 0.95], layer="Props",
                                                            order=2)])]),
    ])


def brick_wall(cols=3, rows=8, w=0.5, h=0.3):
    bricks = []
    for row in range(rows):
        shift = 0.25 * w if row % 2 else -0.25 * w
        for c in range(cols):
            x = (c - (cols - 1) / 2) * w + shift
            bricks.append(node("Brick", pos=(x, h / 2 + row * h), comps=[
                comp("BoxCollider", size=[w, h, 1], friction=0.7),
                comp("RigidBody", mass=0.8, constraints=FREEZE_ALL, angularDrag=0.2),
                comp("BrickWall"),
                spr("Hazard/Brick", size=[w, h], layer="Props", order=2),
            ]))
    return node("Brick Wall", comps=[comp("Prop")], children=[node("Bricks", children=bricks)])


def lever():
    return node("Lever", comps=[comp("Prop")], children=[
        node("Base", pos=(-1.3, 0.35), comps=[
            comp("PolygonCollider", points=[[-0.45, -0.35], [0.45, -0.35], [0.08, 0.35], [-0.08, 0.35]]),
            spr("Hazard/Fulcrum", size=[1.0, 0.8], layer="Props", order=1)]),
        node("Arm", pos=(-1.3, 0.78), comps=[
            comp("RigidBody", mass=20, isKinematic=True),
            {"type": "TweenRotation", "enabled": False, "from": [0, 0, 0], "to": [0, 0, 38], "duration": 0.55,
             "ignoreTimeScale": False, "curve": [[0, 0], [0.25, 1], [1, 0]]},
            comp("Lever", _Tween="Arm", _Force=9, _ForceMode=VELOCITY_CHANGE, _BounceFrames=5, _TimeDelay=2,
                 _IsLeft=True, _1="Arm/Marker"),
        ], children=[
            node("Plank", pos=(1.4, 0), comps=[comp("BoxCollider", size=[3.0, 0.28, 1], friction=0.8),
                                              spr("Hazard/LeverArm", size=[3.0, 0.3], layer="Props", order=2)]),
            node("Marker", pos=(0, 0.05)),
        ]),
    ])


def chain_ball():
    links = [node("Link%d" % i, pos=(0, -0.45 - 0.9 * i), comps=[spr("Hazard/Chain", size=[0.22, 1.0],
                                                                     layer="Props", order=1)])
             for i in range(4)]
    return node("Chain Ball", comps=[comp("Prop")], children=[
        node("Gallows", pos=(-2.1, 3.2), comps=[spr("Hazard/Gallows", size=[5.2, 6.4], layer="Props", order=0)],
             children=[node("Post", pos=(-2.4, -0.1), comps=[comp("BoxCollider", size=[0.35, 6.2, 1])])]),
        node("Pendulum", pos=(0, 6.1), rot=55, comps=[
            comp("RigidBody", mass=30, drag=0, angularDrag=0),
            comp("HingeJoint", anchor=[0, 0, 0]),
            comp("ChainBall"),
        ], children=links + [node("Ball", pos=(0, -4.3), comps=[
            comp("SphereCollider", radius=0.6, friction=0.4),
            spr("Hazard/WreckingBall", size=[1.3, 1.3], layer="Props", order=3)])]),
    ])


def conveyor():
    rollers = [node("Roller%d" % i, pos=(-2.5 + 1.25 * i, 0.25), comps=[
        spr("Hazard/Roller", size=[0.36, 0.36], layer="Props", order=3)]) for i in range(5)]
    spin = comp("KeyframeAnimation", loop=True, animatePhysics=False,
                tracks=[{"target": "Roller%d" % i, "property": "rotation", "keys": [[0, 0], [0.5, -360]]}
                        for i in range(5)])
    return node("Conveyor", comps=[comp("Prop"), spin], children=[
        node("Belt", pos=(0, 0.25), comps=[
            comp("BoxCollider", size=[6.0, 0.5, 1], friction=0.8),
            comp("Conveyor", _Dir=[1, 0, 0], _Force=600),
            comp("Ground"),
            spr("Hazard/Conveyor", size=[6.0, 0.5], layer="Props", order=2)]),
    ] + rollers)


def steam_vent():
    # The jet blows for 1.6 s and rests for 4.9 s (its trigger and puffs are
    # moved out of the way meanwhile): a figure that drops back onto the vent
    # can lie still long enough for the run to end.
    cycle = comp("KeyframeAnimation", loop=True, length=6.5,
                 tracks=[{"target": "Jet", "property": "position", "interpolation": "step",
                          "keys": [[0, 0, 3.2], [1.6, 0, -80]]}])
    return node("Steam Vent", comps=[comp("Prop"), cycle], children=[
        node("Vent", pos=(0, 0.25), comps=[comp("BoxCollider", size=[1.4, 0.5, 1]), comp("Ground"),
                                           spr("Hazard/SteamVent", size=[1.4, 0.6], layer="Props", order=2)]),
        node("Jet", pos=(0, 3.2), comps=[
            comp("BoxCollider", size=[1.3, 5.4, 1], isTrigger=True),
            comp("Steam", _SteamFoece=7, _ForceMode=ACCELERATION, _BounceFrames=5, VectorForce=[0, 1, 0]),
        ], children=[node("Puffs", pos=(0, -2.7), comps=[
            comp("ParticleSystem", loop=True, emissionRate=28, startLifetime=0.8, startSpeed=7, startSize=0.5,
                 endSize=2.4, startColor=[1, 1, 1, 0.45], spreadAngle=7, randomness=0.4, maxParticles=60,
                 sortingLayer="Effects"),
            comp("AudioSource", clip="Sounds/Steam", volume=0.25, loop=True, playOnAwake=True),
        ])]),
    ])


def speed_booster():
    return node("Speed Booster", comps=[comp("Prop")], children=[
        node("A", pos=(-1.2, 0.02)), node("B", pos=(1.2, 0.02)),
        node("Pad", pos=(-1.2, 0.02), comps=[
            comp("BoxCollider", size=[2.4, 1.4, 1], center=[0, 0.7, 0], isTrigger=True),
            comp("SpeedBost", _force=2500, transforms=["A", "B"], _TransMove="Pad"),
            {"type": "TweenPosition", "enabled": False, "duration": 1.0, "ignoreTimeScale": False},
            spr("Hazard/Booster", size=[2.4, 0.3], layer="Props", order=2)]),
    ])


def piston():
    return node("Piston", comps=[
        comp("Prop"),
        # A slam every 6.1 s: a figure lying on the head after one has time to
        # come to rest before the next.
        comp("KeyframeAnimation", loop=True, length=6.1, timeOffset=3.5,
             tracks=[{"target": "Head", "property": "position",
                      "keys": [[0, 0, 1.2], [5.0, 0, 1.2], [5.15, 0, 3.4], [5.5, 0, 3.4], [6.1, 0, 1.2]]}]),
    ], children=[
        node("Housing", pos=(0, 0.5), comps=[comp("BoxCollider", size=[1.8, 1.0, 1]),
                                             spr("Hazard/PistonHousing", size=[1.8, 1.0], layer="Props", order=3)]),
        node("Head", pos=(0, 1.2), comps=[
            comp("RigidBody", mass=50, isKinematic=True),
            comp("BoxCollider", size=[2.0, 0.4, 1], friction=0.8),
            comp("Piston"),
            spr("Hazard/PistonHead", size=[2.0, 0.4], layer="Props", order=2),
        ], children=[node("Rod", pos=(0, -1.2), comps=[spr("Hazard/PistonRod", size=[0.3, 2.0], layer="Props",
                                                            order=1)])]),
    ])


def turret(name, art, art_size, ammo, count, radius, reload, marker):
    return node(name, comps=[comp("Prop")] + marker, children=[
        node("Stand", pos=(0, 0.7), layer=LAYER_ARROW, comps=[comp("BoxCollider", size=[0.5, 1.4, 1]),
                                           spr("Hazard/Tripod", size=[1.2, 1.4], layer="Props", order=1)]),
        node("Gun", pos=(0, 1.55), layer=LAYER_ARROW, comps=[
            comp("BowTurret", _Arrow={"template": "Props/Parts/" + ammo}, _ArrowPos="Gun/Muzzle",
                 _NumArrowCanShot=count, _radius=radius, TimeReload=reload),
            spr(art, size=art_size, layer="Props", order=3),
        ], children=[node("Muzzle", pos=(0, 0.35), rot=-90)]),
    ])


def props():
    return {
        "Bomb": bomb(),
        "Saw": saw(),
        "Bouncer": bouncer(),
        "Brick Wall": brick_wall(),
        "Lever": lever(),
        "Chain Ball": chain_ball(),
        "Conveyor": conveyor(),
        "Steam Vent": steam_vent(),
        "Speed Booster": speed_booster(),
        "Piston": piston(),
        "Pistol": turret("Pistol", "Hazard/Pistol", [0.9, 1.4], "Bullet", 6, 16, 0.5, [comp("Pistol")]),
        "Bow Turret": turret("Bow Turret", "Hazard/Bow", [1.6, 0.9], "Arrow", 4, 20, 1.2, []),
    }
