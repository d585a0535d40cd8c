#!/usr/bin/env bash
# The balance command on a small grid (2 maps x 2 vehicles x 2 forces x 2
# seeds): one row per run with every field of simulate's JSON and the coins,
# the same CSV byte for byte with one worker and with four, a summary, bad
# flags refused, a stop by SIGINT that leaves valid partial files and no
# workers behind, and the report drawn from it.
# Usage: balance.sh <path to the game executable>
set -euo pipefail
game="$1"
repo="$(cd "$(dirname "$0")/../.." && pwd)"
fail() { echo "balance: $*" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Under the sanitizers a run is about ten times slower: shorter runs keep the
# test to seconds there (they still end or give up, which is what is checked).
max=60
case "$game" in */asan*) max=4 ;; esac
grid=(--maps 1,2 --vehicles 0,13 --forces 0.2,1 --seeds 2 --max-seconds "$max")

"$game" balance "${grid[@]}" --jobs 1 --out "$work/one" 2>"$work/one.err" || fail "--jobs 1 exited with $?: $(cat "$work/one.err")"
"$game" balance "${grid[@]}" --jobs 4 --out "$work/four" 2>"$work/four.err" || fail "--jobs 4 exited with $?: $(cat "$work/four.err")"
cmp -s "$work/one/runs.csv" "$work/four/runs.csv" || fail "--jobs 1 and --jobs 4 wrote different CSV:
$(diff "$work/one/runs.csv" "$work/four/runs.csv" | head -20)"
grep -q "^balance: 16 of 16 runs" "$work/four.err" || fail "no closing line: $(cat "$work/four.err")"

# One run of the grid as simulate itself prints it, to compare field by field.
sim="$("$game" simulate --map 2 --vehicle 13 --character 1 --pose 0 --force 1 --seed 2 --max-seconds "$max")" \
  || fail "simulate exited with $?"

python3 - "$work/four" "$sim" <<'PY' || fail "bad balance files (above)"
import csv, json, sys
folder, sim = sys.argv[1], json.loads(sys.argv[2])
with open(folder + "/runs.csv", newline="") as f:
    rows = list(csv.reader(f))
header, rows = rows[0], rows[1:]
assert len(rows) == 16, len(rows)

def flatten(obj, prefix=""):
    out = {}
    for k, v in obj.items():
        name = prefix + k
        if isinstance(v, dict):
            out.update(flatten(v, name + "."))
        else:
            out[name] = v
    return out

fields = sorted(flatten(sim))
inputs = ["map", "vehicle", "character", "pose", "force", "seed"]
assert header == inputs + fields + ["coins_run", "coins_best_run", "error"], header

# The grid in order: map, vehicle, force, seed.
cells = [(r[0], r[1], r[4], r[5]) for r in rows]
want = [(m, v, f, s) for m in "12" for v in ("0", "13") for f in ("0.2", "1") for s in "12"]
assert cells == want, cells

def coins(score, best):
    c = abs(int(score / 35))
    if best:
        c += abs(int(score * 0.01))
    if c > 500:
        c = abs(int(score / 400)) + 500
    return c

for r in rows:
    row = dict(zip(header, r))
    assert row["error"] == "", row
    assert row["ended"] in ("true", "false"), row
    score = int(row["score"])
    assert int(row["coins_run"]) == coins(score, False), row
    assert int(row["coins_best_run"]) == coins(score, True), row
    assert float(row["sunk"]) >= 0, row
    assert sum(int(row["scores." + k]) for k in ("Regular", "BoneBreak", "Dismembered", "VehicleBreak", "Air",
                                                "Flip")) == score, row

# A row is the run simulate plays: every field of its JSON, the same values.
row = dict(zip(header, rows[15]))
for name, value in flatten(sim).items():
    text = row[name]
    if isinstance(value, bool):
        assert text == ("true" if value else "false"), (name, text, value)
    elif isinstance(value, list):
        assert text == ";".join(value), (name, text, value)
    else:
        assert float(text) == float(value), (name, text, value)

s = json.load(open(folder + "/summary.json"))
assert s["complete"] is True and s["runs_total"] == 16 and s["runs_done"] == 16 and s["runs_failed"] == 0, s
assert [m["map"] for m in s["per_map"]] == [1, 2] and s["per_map"][0]["name"] == "Hill Road", s["per_map"]
assert [v["vehicle"] for v in s["per_vehicle"]] == [0, 13], s["per_vehicle"]
assert [f["force"] for f in s["per_force"]] == [0.2, 1.0], s["per_force"]
assert all(m["count"] == 8 for m in s["per_map"]), s["per_map"]
assert s["overall"]["score_p10"] <= s["overall"]["score_median"] <= s["overall"]["score_p90"], s["overall"]
assert isinstance(s["outliers"], list) and all(o["reasons"] for o in s["outliers"]), s["outliers"]
PY

# A content folder of the player's own (here a copy of the shipped one) is
# only read: every run plays from it and it is all still there afterwards.
cp -r "$repo/content" "$work/content"
(cd "$work/content" && find . -type f -print0 | sort -z | xargs -0 sha1sum) >"$work/content.before"
"$game" balance --maps 1 --vehicles 0 --forces 1 --seeds 2 --max-seconds "$max" --jobs 2 \
  --content-dir "$work/content" --out "$work/own" 2>"$work/own.err" || fail "--content-dir exited with $?: $(cat "$work/own.err")"
[ -d "$work/content" ] || fail "the grid removed the content folder it was given"
(cd "$work/content" && find . -type f -print0 | sort -z | xargs -0 sha1sum) | cmp -s - "$work/content.before" \
  || fail "the grid changed the content folder it was given"
python3 -c "import csv,sys; r=list(csv.DictReader(open(sys.argv[1]))); assert len(r)==2 and all(not x['error'] for x in r), r" \
  "$work/own/runs.csv" || fail "runs from --content-dir failed"

# Bad flags: exit 2 and a message that names the flag.
bad() {
  local flag="$1"; shift
  set +e
  err="$("$game" balance --out "$work/bad" "$@" 2>&1 >/dev/null)"
  rc=$?
  set -e
  [ "$rc" = 2 ] || fail "'$*' exited with $rc, expected 2"
  case "$err" in *"$flag"*) ;; *) fail "'$*' said '$err', expected a message naming $flag" ;; esac
}
bad --maps --maps 99
bad --maps --maps 1-x
bad --vehicles --vehicles 0,50
bad --characters --characters 0
bad --forces --forces 0.5,2
bad --seeds --seeds 0
bad --jobs --jobs 0
bad --max-seconds --max-seconds -1
bad --timeout --timeout 0
set +e
err="$("$game" balance --maps 1 2>&1)"; rc=$?
set -e
[ "$rc" = 2 ] && [[ "$err" == *--out* ]] || fail "no --out: exit $rc, '$err'"
[ ! -e "$work/bad" ] || [ -z "$(ls -A "$work/bad")" ] || fail "a refused grid wrote files"

# A stop: SIGINT kills the workers and leaves valid files with the runs that finished.
"$game" balance --maps 1-3 --vehicles 0-9 --forces 1 --seeds 10 --jobs 2 --max-seconds "$max" \
  --out "$work/stop" 2>"$work/stop.err" &
pid=$!
sleep 1.5
kill -INT "$pid"
set +e
wait "$pid"; rc=$?
set -e
[ "$rc" = 130 ] || fail "the stopped grid exited with $rc, expected 130: $(cat "$work/stop.err")"
sleep 0.2
if pgrep -f "tumblewreck-balance-$pid/" >/dev/null; then fail "workers of the stopped grid are still running"; fi
[ ! -e "/tmp/tumblewreck-balance-$pid" ] || fail "the stopped grid left its scratch folder"
python3 - "$work/stop" <<'PY' || fail "bad files after the stop"
import csv, json, sys
rows = list(csv.DictReader(open(sys.argv[1] + "/runs.csv", newline="")))
s = json.load(open(sys.argv[1] + "/summary.json"))
assert s["complete"] is False and s["runs_total"] == 300 and s["runs_done"] == len(rows) < 300, (s, len(rows))
assert all(r["error"] == "" for r in rows), [r for r in rows if r["error"]]
PY

# The report: a page and its plots, linked by relative name.
python3 "$repo/scripts/balance-report.py" "$work/four" >/dev/null || fail "balance-report.py exited with $?"
python3 - "$work/four" <<'PY' || fail "bad report"
import os, re, sys
folder = sys.argv[1]
page = open(folder + "/report.html").read()
images = re.findall(r"<img src='([^']+)'", page)
assert len(images) >= 6, images
for name in images:
    assert "/" not in name and ":" not in name, name
    assert os.path.getsize(os.path.join(folder, name)) > 1000, name
assert "Outliers" in page and "Hill Road" in page
PY
echo "balance: ok"
