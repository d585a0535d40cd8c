#!/usr/bin/env python3
"""Copies a content folder and takes every hazard out of its maps: the map's
own props (and their start markers), the spawners and the arrow zones. The
ground, the holders and the backdrop stay, so a balance grid on the copy
(`tumblewreck balance --content-dir DIR ...`) plays the same launches on
the same layouts without hazards.

    python3 tools/feel/strip-props.py CONTENT_DIR OUT_DIR"""

import json
import os
import shutil
import sys


def hazard(node):
    if node.get("template", "").startswith("Props/"):
        return True
    return any(c.get("type") in ("Spawner", "ArrowShotZone") for c in node.get("components", []))


def strip(level):
    for c in level.get("components", []):
        if c.get("type") == "Map":
            c["_ListProp"] = []
            c["_ListTranForm"] = []
            c["_AllArrowShotZone"] = []
    level["children"] = [n for n in level.get("children", [])
                         if not hazard(n) and not n.get("name", "").startswith("PropSpot")]
    return level


def main():
    src, out = sys.argv[1], sys.argv[2]
    if os.path.exists(out):
        shutil.rmtree(out)
    shutil.copytree(src, out)
    levels = os.path.join(out, "Level")
    for name in sorted(os.listdir(levels)):
        if not name.endswith(".json"):
            continue
        path = os.path.join(levels, name)
        with open(path, encoding="utf-8") as f:
            level = json.load(f)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(strip(level), f, indent=1, ensure_ascii=False)


if __name__ == "__main__":
    main()
