#!/usr/bin/env python3
"""Reads the runs.csv of a `tumblewreck balance` grid (forces 0.2 and 1.0) and
prints, per map, whether the force bar matters: cells (map x vehicle) whose
median score at 1.0 is above 1.2x the one at 0.2, and cells whose median end
time at 0.2 is below the one at 1.0.

    python3 tools/feel/feel.py RUNS.csv [--table] [--bare RUNS_WITHOUT_PROPS.csv]

--table prints one line per map with each vehicle's medians
(score 0.2/1.0, end time 0.2/1.0). --bare compares every run with the same
launch (map, vehicle, force, seed) on the same layout without props, over
the runs that were hit by a hazard (hazard_hits > 0)."""

import collections
import csv
import statistics as st
import sys


def load(path):
    g = collections.defaultdict(list)
    for r in csv.DictReader(open(path)):
        if r["error"]:
            continue
        g[(int(r["map"]), int(r["vehicle"]), float(r["force"]))].append(r)
    return g


def med(rows, key):
    return st.median(float(r[key]) for r in rows)


def main():
    args = sys.argv[1:]
    table = "--table" in args
    bare = None
    if "--bare" in args:
        bare = args[args.index("--bare") + 1]
    path = [a for a in args if not a.startswith("--") and a != bare][0]
    g = load(path)
    maps = sorted({k[0] for k in g})
    vehicles = sorted({k[1] for k in g})
    tot = [0, 0, 0]
    for m in maps:
        cells = score_ok = early = 0
        line = []
        for v in vehicles:
            a, b = g.get((m, v, 0.2)), g.get((m, v, 1.0))
            if not a or not b:
                continue
            sa, sb = med(a, "score"), med(b, "score")
            ta, tb = med(a, "end_time"), med(b, "end_time")
            cells += 1
            s_ok, e_ok = sb > 1.2 * sa, ta < tb
            score_ok += s_ok
            early += e_ok
            line.append("v%d %.0f/%.0f %.1f/%.1f%s" % (v, sa, sb, ta, tb, "" if s_ok and e_ok else "!"))
        tot[0] += cells
        tot[1] += score_ok
        tot[2] += early
        print("map %2d: score %2d/%d, earlier end %2d/%d" % (m, score_ok, cells, early, cells))
        if table:
            print("   " + "; ".join(line))
    print("all: score %d/%d, earlier end %d/%d" % (tot[1], tot[0], tot[2], tot[0]))
    if bare:
        compare(g, load(bare), maps, vehicles)


def compare(g, h, maps, vehicles):
    print("hazards: runs hit (hazard_hits > 0) against the same launch without props")
    for m in maps:
        hit = better = cells = cells_better = 0
        with_s, without_s = [], []
        for v in vehicles:
            cw, co = [], []
            for f in (0.2, 1.0):
                base = {r["seed"]: r for r in h.get((m, v, f), [])}
                for r in g.get((m, v, f), []):
                    if int(r.get("hazard_hits") or 0) <= 0 or r["seed"] not in base:
                        continue
                    hit += 1
                    s, s0 = float(r["score"]), float(base[r["seed"]]["score"])
                    better += s > s0
                    cw.append(s)
                    co.append(s0)
            if cw:
                cells += 1
                cells_better += st.median(cw) > st.median(co)
                with_s += cw
                without_s += co
        runs = sum(len(g.get((m, v, f), [])) for v in vehicles for f in (0.2, 1.0))
        if hit:
            print("map %2d: %3d/%3d runs hit; better %3d/%3d; cells better %2d/%2d; median %.0f vs %.0f" %
                  (m, hit, runs, better, hit, cells_better, cells, st.median(with_s), st.median(without_s)))
        else:
            print("map %2d: no run hit a hazard" % m)


if __name__ == "__main__":
    main()
