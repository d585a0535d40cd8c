#!/usr/bin/env python3
"""Writes the maps, the prop templates and their drawings:

  content/Level/<LevelName>.json      the twelve maps of Data/Map
  content/Props/<Name>.json           the twelve props of Data/Props
  content/Props/Parts/<Name>.json     arrows, bullets and what spawners drop
  tools/gen-sprites/sources/props.json, backdrops.json   their pictures

The files it writes are the content the game reads; change them here and run
`python3 tools/gen-maps/build.py` (files that come out the same are left
untouched)."""

import os

import maps
import props
import sprites
from common import CONTENT, SPRITE_SOURCES, write_json


def main():
    write_json(os.path.join(SPRITE_SOURCES, "props.json"), sprites.props())
    write_json(os.path.join(SPRITE_SOURCES, "backdrops.json"), sprites.backdrops())
    for name, tree in props.props().items():
        write_json(os.path.join(CONTENT, "Props", name + ".json"), tree)
    for name, tree in props.parts().items():
        write_json(os.path.join(CONTENT, "Props", "Parts", name + ".json"), tree)
    for make in maps.ALL:
        m = make()
        write_json(os.path.join(CONTENT, "Level", m.name + ".json"), m.build())


if __name__ == "__main__":
    main()
