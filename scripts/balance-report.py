#!/usr/bin/env python3
"""Draws the balance report of a `tumblewreck balance --out DIR` folder.

Usage: scripts/balance-report.py DIR [--content CONTENT_DIR]

Reads DIR/runs.csv and DIR/summary.json (and the shop prices from the content
catalogs) and writes DIR/report.html with its PNG plots beside it. The page
links the plots by relative name, so it opens from the folder in any browser.
Needs Python 3 and matplotlib (Debian's python3-matplotlib, installed by
scripts/install-deps.sh).
"""
import argparse
import csv
import html
import json
import math
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def import_matplotlib():
    """matplotlib with the Agg backend; re-runs under Debian's python3 when the
    python3 on PATH (a pyenv, a venv) lacks it."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
        return plt
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(system) and os.path.exists(system) \
                and not os.environ.get("TW_REPORT_REEXEC"):
            os.environ["TW_REPORT_REEXEC"] = "1"
            os.execv(system, [system] + sys.argv)
        sys.exit("balance-report: matplotlib is missing; install it with: bash scripts/install-deps.sh")


# Outlier reasons, the most serious first.
REASONS = ["failed", "did not end", "longer than 30 s", "body below the floor", "score above the 99.9th percentile"]
KINDS = ["Regular", "BoneBreak", "Dismembered", "VehicleBreak", "Air", "Flip"]
KIND_COLOURS = ["#8d6e63", "#e53935", "#8e24aa", "#fb8c00", "#1e88e5", "#43a047"]


def load_catalog(content, name, name_key):
    path = os.path.join(content, "Data", name + ".json")
    try:
        with open(path, encoding="utf-8") as f:
            records = json.load(f)
    except (OSError, ValueError) as e:
        print(f"balance-report: cannot read {path} ({e}); its prices are left out", file=sys.stderr)
        return []
    items = []
    for r in records:
        if isinstance(r, dict) and isinstance(r.get("ID"), int):
            items.append({"id": r["ID"], "name": str(r.get(name_key, r["ID"])),
                          "coin": r.get("Coin", 0) if isinstance(r.get("Coin", 0), (int, float)) else 0,
                          "ads": r.get("Ads", 0)})
    return items


def number(text):
    try:
        v = float(text)
        return v if math.isfinite(v) else None
    except (TypeError, ValueError):
        return None


def median(values):
    return statistics.median(values) if values else None


def fmt(v, digits=1):
    if v is None:
        return "–"
    if isinstance(v, float) and v.is_integer():
        v = int(v)
    if isinstance(v, int):
        return f"{v:,}"
    return f"{v:,.{digits}f}"


class Report:
    def __init__(self, folder, content, plt):
        self.folder = folder
        self.plt = plt
        with open(os.path.join(folder, "runs.csv"), newline="", encoding="utf-8") as f:
            self.rows = list(csv.DictReader(f))
        with open(os.path.join(folder, "summary.json"), encoding="utf-8") as f:
            self.summary = json.load(f)
        self.catalogs = {
            "Maps": load_catalog(content, "Map", "LevelName"),
            "Vehicles": load_catalog(content, "VehicleShop", "NameVehicle"),
            "Props": load_catalog(content, "Props", "Name"),
            "Characters": load_catalog(content, "StickShop", "NameDoll"),
        }
        self.map_names = {i["id"]: i["name"] for i in self.catalogs["Maps"]}
        self.vehicle_names = {i["id"]: i["name"] for i in self.catalogs["Vehicles"]}
        self.ok = [r for r in self.rows if not r.get("error")]
        self.images = []

    # ---- helpers ----
    def name(self, kind, ident):
        names = self.map_names if kind == "map" else self.vehicle_names
        return names.get(ident, str(ident))

    def ids(self, column):
        seen = []
        for r in self.rows:
            v = int(r[column])
            if v not in seen:
                seen.append(v)
        return seen

    def scores_by(self, column):
        groups = {i: [] for i in self.ids(column)}
        for r in self.ok:
            s = number(r.get("score"))
            if s is not None:
                groups[int(r[column])].append(s)
        return groups

    def save(self, fig, name, caption, layout=True):
        if layout:
            fig.tight_layout()
        fig.savefig(os.path.join(self.folder, name), dpi=100)
        self.plt.close(fig)
        self.images.append((name, caption))

    # ---- plots ----
    def box_plot(self, column, name, caption):
        groups = self.scores_by(column)
        labels = [f"{self.name(column, i)}" + ("" if column == "map" else f" ({i})") for i in groups]
        fig, ax = self.plt.subplots(figsize=(max(8, 0.55 * len(groups) + 3), 5))
        data = [groups[i] or [0] for i in groups]
        ax.boxplot(data, labels=labels, showfliers=True, whis=(10, 90),
                   flierprops={"marker": ".", "markersize": 3, "alpha": 0.4})
        ax.set_yscale("symlog", linthresh=100)
        ax.set_ylabel("score (log scale above 100)")
        ax.set_title(f"Score per {column} (box: quartiles and median; whiskers: 10th–90th percentile)")
        ax.grid(axis="y", alpha=0.3)
        self.plt.setp(ax.get_xticklabels(), rotation=35, ha="right")
        self.save(fig, name, caption)

    def force_plot(self):
        forces = sorted({number(r["force"]) for r in self.rows})
        fig, ax = self.plt.subplots(figsize=(11, 6))
        cmap = self.plt.get_cmap("tab20")
        for k, v in enumerate(self.ids("vehicle")):
            medians = []
            for f in forces:
                s = [number(r["score"]) for r in self.ok
                     if int(r["vehicle"]) == v and number(r["force"]) == f and number(r.get("score")) is not None]
                medians.append(median(s))
            ax.plot(forces, [m if m is not None else math.nan for m in medians], marker="o",
                    color=cmap(k % 20), label=f"{self.name('vehicle', v)} ({v})")
        ax.set_xlabel("force bar value at the release")
        ax.set_ylabel("median score")
        ax.set_title("Median score against force, per vehicle")
        ax.grid(alpha=0.3)
        ax.legend(fontsize=8, loc="center left", bbox_to_anchor=(1.01, 0.5))
        self.save(fig, "score_vs_force.png",
                  "Median score against the force bar value, one line per vehicle. A flat line: force barely "
                  "matters on that vehicle; a line that falls: more force pays less.")

    def end_time_plot(self):
        ended = [number(r["end_time"]) for r in self.ok if r.get("ended") == "true" and number(r.get("end_time"))]
        open_ = [number(r["end_time"]) for r in self.ok if r.get("ended") == "false" and number(r.get("end_time"))]
        fig, ax = self.plt.subplots(figsize=(10, 4.5))
        top = max(ended + open_ + [31])
        bins = [i * 0.5 for i in range(int(top / 0.5) + 2)]
        ax.hist([ended, open_], bins=bins, stacked=True, color=["#1e88e5", "#e53935"],
                label=[f"ended ({len(ended)})", f"did not end ({len(open_)})"])
        ax.axvline(30, color="k", linestyle="--", linewidth=1)
        ax.text(30.3, ax.get_ylim()[1] * 0.9, "30 s", fontsize=9)
        ax.set_yscale("log")
        ax.set_xlabel("game seconds from the launch to the end panel (or to the give-up)")
        ax.set_ylabel("runs (log scale)")
        ax.set_title("End time")
        ax.legend()
        self.save(fig, "end_time.png",
                  "How long runs last, in game seconds from the launch. The count-down alone takes 3 s; runs "
                  "that did not end stop at the give-up time.")

    def kinds_plot(self):
        fig, axes = self.plt.subplots(1, 2, figsize=(14, max(5, 0.3 * len(self.ids("vehicle")) + 2)))
        for ax, column in zip(axes, ["map", "vehicle"]):
            ids = self.ids(column)
            shares = []
            for i in ids:
                sums = [0.0] * len(KINDS)
                for r in self.ok:
                    if int(r[column]) == i and r.get("ended") != "false":
                        for k, kind in enumerate(KINDS):
                            sums[k] += max(0.0, number(r.get("scores." + kind)) or 0.0)
                total = sum(sums) or 1.0
                shares.append([s / total for s in sums])
            labels = [self.name(column, i) for i in ids]
            left = [0.0] * len(ids)
            for k, kind in enumerate(KINDS):
                values = [s[k] for s in shares]
                ax.barh(labels, values, left=left, color=KIND_COLOURS[k], label=kind)
                left = [a + b for a, b in zip(left, values)]
            ax.invert_yaxis()
            ax.set_xlim(0, 1)
            ax.set_xlabel("share of all score")
            ax.set_title(f"Score kinds per {column}")
        handles, labels = axes[1].get_legend_handles_labels()
        fig.legend(handles, labels, loc="lower center", ncol=len(KINDS), fontsize=9)
        fig.tight_layout(rect=(0, 0.05, 1, 1))
        self.save(fig, "score_kinds.png",
                  "Which kinds of score make up the total, per map and per vehicle: the sum of each kind "
                  "over the runs that ended, divided by the sum of their score (runs that never end pile up air "
                  "time without bound; they are in the outliers).", layout=False)

    def price_plot(self, coins_median):
        fig, axes = self.plt.subplots(1, 2, figsize=(15, 6), gridspec_kw={"width_ratios": [1, 1.6]})
        coins = [number(r["coins_run"]) for r in self.ok if number(r.get("coins_run")) is not None]
        best = [number(r["coins_best_run"]) for r in self.ok if number(r.get("coins_best_run")) is not None]
        top = max(coins + best + [1])
        bins = list(range(0, int(top) + 2, max(1, int(top / 60) or 1)))
        axes[0].hist([coins, best], bins=bins, color=["#fbc02d", "#6d4c41"], alpha=0.8,
                     label=["ordinary run", "the same run as a new best"])
        if coins_median:
            axes[0].axvline(coins_median, color="k", linestyle="--", linewidth=1)
            axes[0].text(coins_median, axes[0].get_ylim()[1] * 0.95, f" median {fmt(coins_median)}", fontsize=9)
        axes[0].set_yscale("log")
        axes[0].set_xlabel("coins the end panel pays")
        axes[0].set_ylabel("runs (log scale)")
        axes[0].set_title("Coins per run")
        axes[0].legend(fontsize=8)

        labels, values, colours = [], [], []
        palette = {"Maps": "#43a047", "Vehicles": "#1e88e5", "Props": "#fb8c00", "Characters": "#8e24aa"}
        for catalog, items in self.catalogs.items():
            for item in items:
                if item["coin"] > 0:
                    labels.append(f"{item['name']}")
                    values.append(item["coin"] / coins_median if coins_median else math.nan)
                    colours.append(palette[catalog])
        axes[1].bar(range(len(values)), values, color=colours)
        axes[1].set_xticks(range(len(values)))
        axes[1].set_xticklabels(labels, rotation=90, fontsize=7)
        axes[1].set_yscale("log")
        axes[1].set_ylabel("median runs to pay the price (log scale)")
        axes[1].set_title("Price of each item in median runs")
        handles = [self.plt.Rectangle((0, 0), 1, 1, color=c) for c in palette.values()]
        axes[1].legend(handles, palette.keys(), fontsize=8)
        axes[1].grid(axis="y", alpha=0.3)
        self.save(fig, "prices.png",
                  "Left: the coins of each run, as an ordinary run and as the same run when it sets a new best. "
                  "Right: each shop price divided by the median coins of an ordinary run.")

    # ---- page ----
    def stats_table(self, entries, key, title):
        head = ["", "runs", "failed", "ended", "score p10", "median", "p90", "median end (s)", "median coins"]
        rows = []
        for e in entries:
            label = str(e.get(key))
            if e.get("name"):
                label = f"{e['name']} ({e[key]})"
            share = e.get("ended_share")
            rows.append([label, fmt(e.get("count")), fmt(e.get("errors")),
                         "–" if share is None else f"{share * 100:.1f}%",
                         fmt(e.get("score_p10")), fmt(e.get("score_median")), fmt(e.get("score_p90")),
                         fmt(e.get("median_end_time"), 2), fmt(e.get("median_coins"))])
        return f"<h3>{html.escape(title)}</h3>" + table(head, rows)

    def outlier_section(self):
        outliers = self.summary.get("outliers", [])
        if not outliers:
            return ("<p>None: every run ended within 30 game seconds, kept every body above the floor, and no "
                    "score stood out.</p>")

        def kind(reason):
            return "failed" if reason.startswith("failed") else reason

        kinds = [k for k in REASONS if any(kind(r) == k for o in outliers for r in o["reasons"])]
        intro = (f"<p>{fmt(len(outliers))} of {fmt(len(self.rows))} runs. Runs scoring above the 99.9th "
                 "percentile are the top 0.1% by definition: they are listed to be looked at, not because they are "
                 "faults. Replay a run with <code>tumblewreck simulate --map M --vehicle V --character C --pose P "
                 "--force F --seed S</code>.</p>")

        def counts_by(column, label):
            order = self.ids(column)
            counts = {i: {k: 0 for k in kinds} for i in order}
            worst = {i: 0.0 for i in order}
            for o in outliers:
                for r in o["reasons"]:
                    counts[o[column]][kind(r)] += 1
                if o.get("sunk"):
                    worst[o[column]] = max(worst[o[column]], o["sunk"])
            rows = [[f"{self.name(column, i)} ({i})"] + [fmt(counts[i][k]) if counts[i][k] else "" for k in kinds] +
                    [fmt(worst[i], 1) if worst[i] else ""] for i in order if any(counts[i].values())]
            return f"<h3>Outliers per {label}</h3>" + table([label] + kinds + ["deepest below the floor (m)"], rows)

        head = ["row", "map", "vehicle", "char.", "force", "seed", "score", "end (s)", "below the floor (m)", "why"]
        worst_first = sorted(outliers, key=lambda o: min(REASONS.index(kind(r)) for r in o["reasons"]))
        limit = 500
        rows = []
        for o in worst_first[:limit]:
            rows.append([str(o["row"]), f"{self.name('map', o['map'])} ({o['map']})",
                         f"{self.name('vehicle', o['vehicle'])} ({o['vehicle']})", str(o["character"]),
                         fmt(o["force"], 2), str(o["seed"]), fmt(o.get("score")), fmt(o.get("end_time"), 2),
                         fmt(o.get("sunk"), 2), "; ".join(o["reasons"])])
        more = (f"<p>… and {fmt(len(outliers) - limit)} more; summary.json lists them all.</p>"
                if len(outliers) > limit else "")
        return (intro + counts_by("vehicle", "vehicle") + counts_by("map", "map") +
                "<h3>Every outlier, the worst kind first</h3>" + table(head, rows) + more)

    def price_table(self, coins_median, coins_best_median):
        head = ["catalog", "item", "ID", "price (coins)", "videos", "median runs", "median runs if each is a best"]
        rows = []
        for catalog, items in self.catalogs.items():
            total = 0
            for item in items:
                total += item["coin"]
                rows.append([catalog, html.escape(item["name"]), str(item["id"]), fmt(item["coin"]),
                             fmt(item["ads"]), runs_for(item["coin"], coins_median),
                             runs_for(item["coin"], coins_best_median)])
            rows.append([catalog, "<b>all of them</b>", "", f"<b>{fmt(total)}</b>", "",
                         f"<b>{runs_for(total, coins_median)}</b>", f"<b>{runs_for(total, coins_best_median)}</b>"])
        return table(head, rows, escape=False)

    def write(self):
        s = self.summary
        overall = s.get("overall", {})
        coins_median = overall.get("median_coins")
        coins_best_median = overall.get("median_coins_best")
        self.box_plot("map", "score_by_map.png", "Score of every run, per map.")
        self.box_plot("vehicle", "score_by_vehicle.png", "Score of every run, per vehicle (0: no vehicle).")
        self.force_plot()
        self.end_time_plot()
        self.kinds_plot()
        self.price_plot(coins_median)

        grid = s.get("grid", {})
        timing = s.get("timing", {})
        status = "" if s.get("complete", True) else \
            "<p class=warn>This grid was stopped before its end: the tables hold only the runs that finished.</p>"
        failed = s.get("runs_failed", 0)
        parts = [
            "<!doctype html><html><head><meta charset='utf-8'><title>Balance report</title>",
            "<style>body{font-family:sans-serif;margin:2em;max-width:1400px;color:#222}"
            "table{border-collapse:collapse;margin:0.5em 0 1.5em;font-size:13px}"
            "td,th{border:1px solid #ccc;padding:3px 7px;text-align:right}"
            "td:first-child,th:first-child{text-align:left}th{background:#f0f0f0}"
            "img{max-width:100%;border:1px solid #ddd}.warn{color:#b71c1c;font-weight:bold}"
            "figure{margin:1em 0 2em}figcaption{color:#555;font-size:14px}</style></head><body>",
            "<h1>Balance report</h1>", status,
            f"<p>{fmt(s.get('runs_done'))} of {fmt(s.get('runs_total'))} runs ({fmt(failed)} failed): "
            f"{len(grid.get('maps', []))} maps × {len(grid.get('vehicles', []))} vehicles × "
            f"{len(grid.get('characters', []))} characters × forces {html.escape(', '.join(grid.get('forces', [])))}"
            f" × {grid.get('seeds')} seeds (from {grid.get('first_seed')}), pose {grid.get('pose')}, "
            f"give-up after {fmt(grid.get('max_seconds'))} game seconds. "
            f"Played in {fmt(timing.get('wall_seconds'), 1)} s with {timing.get('jobs')} worker processes "
            f"({fmt(timing.get('runs_per_second'), 1)} runs/s).</p>",
            f"<p>Over all runs: median score {fmt(overall.get('score_median'))} "
            f"(10th–90th percentile {fmt(overall.get('score_p10'))}–{fmt(overall.get('score_p90'))}), "
            f"median coins {fmt(coins_median)} for an ordinary run and {fmt(coins_best_median)} when the run is a "
            f"new best; {fmt((overall.get('ended_share') or 0) * 100)}% of runs ended.</p>",
            "<h2>Outliers</h2>", self.outlier_section(),
        ]
        for name, caption in self.images:
            parts.append(f"<figure><img src='{html.escape(name)}' alt='{html.escape(name)}'>"
                         f"<figcaption>{html.escape(caption)}</figcaption></figure>")
            if name == "prices.png":
                parts.append("<h3>Shop prices in runs</h3>" + self.price_table(coins_median, coins_best_median))
        parts.append("<h2>Tables</h2>")
        parts.append(self.stats_table(s.get("per_map", []), "map", "Per map"))
        parts.append(self.stats_table(s.get("per_vehicle", []), "vehicle", "Per vehicle"))
        parts.append(self.stats_table(s.get("per_force", []), "force", "Per force"))
        if len(s.get("per_character", [])) > 1:
            parts.append(self.stats_table(s.get("per_character", []), "character", "Per character"))
        parts.append("</body></html>\n")
        out = os.path.join(self.folder, "report.html")
        with open(out + ".tmp", "w", encoding="utf-8") as f:
            f.write("\n".join(parts))
        os.replace(out + ".tmp", out)
        return out


def runs_for(price, coins):
    if not price:
        return "free"
    if not coins:
        return "never"
    return fmt(math.ceil(price / coins))


def table(head, rows, escape=True):
    e = html.escape if escape else (lambda x: x)
    out = ["<table><tr>" + "".join(f"<th>{html.escape(h)}</th>" for h in head) + "</tr>"]
    for r in rows:
        out.append("<tr>" + "".join(f"<td>{e(c)}</td>" for c in r) + "</tr>")
    return "".join(out) + "</table>"


def main():
    parser = argparse.ArgumentParser(description="Draws DIR/report.html from a balance folder.")
    parser.add_argument("dir", help="the folder given to tumblewreck balance --out")
    parser.add_argument("--content", default=os.path.join(HERE, "..", "content"),
                        help="the game's content folder, for the shop prices (default: the repository's)")
    args = parser.parse_args()
    for name in ("runs.csv", "summary.json"):
        if not os.path.isfile(os.path.join(args.dir, name)):
            sys.exit(f"balance-report: {os.path.join(args.dir, name)} is missing; run tumblewreck balance --out "
                     f"{args.dir} first")
    plt = import_matplotlib()
    try:
        report = Report(args.dir, args.content, plt)
    except (OSError, ValueError, KeyError) as e:
        sys.exit(f"balance-report: cannot read the balance files in {args.dir}: {e}")
    if not report.rows:
        sys.exit(f"balance-report: {args.dir}/runs.csv holds no runs")
    print(report.write())


if __name__ == "__main__":
    main()
