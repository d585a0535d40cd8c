#!/usr/bin/env bash
# The simulate command: a full-force run on the first map ends with score and
# a bone break, a vehicle run breaks the vehicle and throws the figure off, the
# same seed prints the same JSON, bad arguments (a run length outside (0, 3600]
# among them) exit 2 with a message naming the flag, and --help lists the command.
# Usage: simulate.sh <path to the game executable>
set -euo pipefail
game="$1"
fail() { echo "simulate: $*" >&2; exit 1; }

run() { "$game" simulate --map 1 --vehicle 0 --character 1 --pose 0 --force 1 "$@"; }

a="$(run --seed 11)" || fail "the run exited with $?"
b="$(run --seed 11)" || fail "the second run exited with $?"
[ "$a" = "$b" ] || fail "same seed, different JSON:
$a
$b"
python3 - "$a" <<'PY' || fail "bad result: $a"
import json, sys
r = json.loads(sys.argv[1])
keys = {"ended", "end_time", "score", "scores", "air_time", "flips", "bone_breaks", "torn_parts", "vehicle_breaks",
        "grips", "left_vehicle", "holding", "separation", "vehicle_reach", "left_play_area", "sunk",
        "vehicle_top", "top_speed", "coins", "best", "hazard_hits"}
assert set(r) == keys, sorted(r)
assert set(r["scores"]) == {"Regular", "BoneBreak", "Dismembered", "VehicleBreak", "Air", "Flip"}, r["scores"]
assert r["ended"] is True and r["end_time"] > 3, r
assert r["score"] > 0 and r["bone_breaks"] >= 1, r
assert sum(r["scores"].values()) == r["score"], r
assert isinstance(r["torn_parts"], list) and r["vehicle_breaks"] == 0 and r["grips"] == 0, r
# The end panel played to its end: a first run on a fresh map is its best, and it paid the coin formula.
s = r["score"]
c = abs(int(s / 35)) + abs(int(s * 0.01))
assert r["best"] is True and r["coins"] == (abs(int(s / 400)) + 500 if c > 500 else c), r
PY

# With a data folder the balance and the best score stay in it; a second run that does not beat the best
# pays without the bonus.
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
first="$(run --seed 11 --data-dir "$data")" || fail "the run with a data folder exited with $?"
second="$(run --seed 12 --data-dir "$data")" || fail "the second run with a data folder exited with $?"
python3 - "$first" "$second" "$data/prefs.sqlite" <<'PY' || fail "the data folder after two runs: $first / $second"
import json, sqlite3, sys
a, b = json.loads(sys.argv[1]), json.loads(sys.argv[2])
db = sqlite3.connect(sys.argv[3])
value = lambda k: db.execute("SELECT value FROM prefs WHERE key = ?", (k,)).fetchone()[0]
def coins(s, best):
    c = abs(int(s / 35)) + (abs(int(s * 0.01)) if best else 0)
    return abs(int(s / 400)) + 500 if c > 500 else c
assert a["best"] and a["coins"] == coins(a["score"], True), a
assert b["best"] == (b["score"] > a["score"]) and b["coins"] == coins(b["score"], b["best"]), b
assert value("BestScore1") == max(a["score"], b["score"]), value("BestScore1")
assert float(value("Coin")) == a["coins"] + b["coins"], value("Coin")
PY

# On a vehicle: the figure grips it at the launch, and the crash breaks it and throws the figure off.
v="$("$game" simulate --map 1 --vehicle 13 --force 1 --seed 11)" || fail "the vehicle run exited with $?"
python3 -c 'import json,sys; r=json.loads(sys.argv[1]); assert r["grips"] >= 1 and r["vehicle_breaks"] >= 1 and r["separation"] >= 1 and r["vehicle_reach"] >= 23.3, r' "$v" \
  || fail "the vehicle run: $v"

# The longest run allowed is accepted (this one ends long before it).
"$game" simulate --map 1 --force 1 --seed 11 --max-seconds 3600 >/dev/null || fail "--max-seconds 3600 was refused"

# A run cut short by --max-seconds reports that it did not end.
short="$(run --seed 11 --max-seconds 0.5)" || fail "the short run exited with $?"
python3 -c 'import json,sys; r=json.loads(sys.argv[1]); assert r["ended"] is False and r["end_time"] < 1, r' "$short" \
  || fail "the short run: $short"

# Bad arguments: exit 2 and a message that names the flag.
bad() {
  local flag="$1"; shift
  set +e
  err="$("$game" simulate "$@" 2>&1 >/dev/null)"
  rc=$?
  set -e
  [ "$rc" = 2 ] || fail "'$*' exited with $rc, expected 2"
  case "$err" in *"$flag"*) ;; *) fail "'$*' said '$err', expected a message naming $flag" ;; esac
}
bad --force --force abc
bad --force --force 1.5
bad --force --force -0.1
bad --map --map 0
bad --map --map 99
bad --map --map 2x
bad --character --character 99
bad --vehicle --vehicle 99
bad --vehicle --vehicle -1
bad --pose --pose 9
bad --pose --pose -1
bad --max-seconds --max-seconds 0
bad --max-seconds --max-seconds -5
bad --max-seconds --max-seconds 3601
bad --max-seconds --max-seconds 1e300
bad --max-seconds --max-seconds 1e30
bad --max-seconds --max-seconds inf
bad --max-seconds --max-seconds nan
bad --seed --seed -3
bad --bogus --bogus 1

"$game" --help | grep -q "^  simulate" || fail "--help does not list simulate"
"$game" --help | grep -q -- "--max-seconds" || fail "--help does not list the simulate flags"
echo "simulate: ok"
