#!/usr/bin/env bash
# Two days of the live features against a local time server (the day comes
# from the server's Date header): the first start draws the day's missions
# and opens day 1 of the daily bonus; a run advances the day's missions; a
# double tap on a completed mission's claim button raises the balance in
# prefs.sqlite by its reward once (also after the next start that day); the
# next day's start draws another list, forgets yesterday's progress and opens
# day 2 of the daily bonus.
#
# The missions come from a catalog of this script (every start's content is
# the game's own, with Data/Mission.json replaced), so that one run of the
# first map completes some of them: ten "Break 1 bones" and ten that no run
# reaches.
# Usage: two_days.sh <path to the game executable>
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
content_src="$(cd "$here/../../content" && pwd)"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
data="$work/save"
db="$data/prefs.sqlite"

fail() { echo "two_days: $*" >&2; exit 1; }
value() { sqlite3 "$db" "SELECT value FROM prefs WHERE key = '$1'"; }

# The game's content with this script's missions.
mkdir -p "$work/content/Data"
for entry in "$content_src"/*; do
  [ "$(basename "$entry")" = Data ] || ln -s "$entry" "$work/content/"
done
for file in "$content_src"/Data/*; do
  [ "$(basename "$file")" = Mission.json ] || ln -s "$file" "$work/content/Data/"
done
python3 - "$work/content/Data/Mission.json" <<'PY'
import json, sys
missions = [{"ID": i, "goalType": 1, "isOnceTime": False, "EndMissionCount": 1, "NameBreak": None, "reward": 10 + i}
            for i in range(1, 11)]
missions += [{"ID": i, "goalType": 0, "isOnceTime": False, "EndMissionCount": 99999999, "NameBreak": None,
              "reward": 5} for i in range(11, 21)]
json.dump(missions, open(sys.argv[1], "w"))
PY

# A server whose Date header is the content of $work/date.
echo "Sat, 07 Mar 2026 03:00:00 GMT" > "$work/date"
python3 "$(dirname "$0")/date_server.py" "$work/date" "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -f "$work/port" ] && break; sleep 0.05; done
[ -f "$work/port" ] || fail "the local time server did not start"
url="http://127.0.0.1:$(cat "$work/port")/"

launch() {  # seed, frames, flags...
  local seed="$1" frames="$2"; shift 2
  mkdir -p "$data"
  : > "$data/log.txt"
  env TZ='<+07>-7' "$game" --headless --width 640 --height 360 --seed "$seed" --frames "$frames" --data-dir "$data" \
    --content-dir "$work/content" --time-server "$url" "$@" >"$work/stdout" 2>"$work/stderr" \
    || fail "the launch exited with $?: $(tail -5 "$work/stderr")"
}
# Mission IDs of the stored day, in ascending order (a claim moves a mission
# to the end of the stored list); progress of a mission.
day_ids() {
  value DataCurrentMissonDay | python3 -c 'import json,sys; print(" ".join(str(i) for i in sorted(m["ID"] for m in json.load(sys.stdin))))'
}
progress() { value ProcessMissionDay | python3 -c "import json,sys; p=json.load(sys.stdin); print(p['$1']['Item1'], p['$1']['Item2'])"; }
coins() { value Coin | python3 -c 'import sys; print(int(float(sys.stdin.read())))'; }

# Day 1, 10:00 in +07:00: the day's missions and day 1 of the bonus; a run of the first map.
launch 1 1200 --panel EndPanel
grep -q "New Mission" "$data/log.txt" || fail "no missions were drawn: $(grep -i mission "$data/log.txt" | tail -3)"
grep -q "Daily bonus: day 1 of the cycle" "$data/log.txt" || fail "day 1 of the daily bonus did not open"
grep -q "Run on map 1 ended" "$data/log.txt" || fail "the run did not end: $(tail -3 "$data/log.txt")"
[ "$(value DailyCount)" = 1 ] || fail "DailyCount is '$(value DailyCount)' on day 1"
[ "$(value CurrentDay)" = 7 ] || fail "CurrentDay is '$(value CurrentDay)' on day 1"
first="$(day_ids)"
[ "$(echo "$first" | wc -w)" = 10 ] || fail "the day has '$first'"
bone=""
for id in $first; do
  if [ "$id" -le 10 ]; then bone="$id"; break; fi
done
[ -n "$bone" ] || fail "the day has no bone mission: $first"
read -r done claimed <<<"$(progress "$bone")"
[ "$done" -ge 1 ] && [ "$claimed" = False ] || fail "the run did not advance mission $bone ($done, $claimed)"

# Day 1, later: a double tap on the first completed mission pays its reward once.
before="$(coins)"
echo "Sat, 07 Mar 2026 05:00:00 GMT" > "$work/date"
launch 2 400 --panel MissionClaim
[ "$(day_ids)" = "$first" ] || fail "a second start on day 1 drew other missions: $(day_ids)"
claim="$(grep -o "Claim Mission [0-9]*, value: [0-9]*" "$data/log.txt" || true)"
[ "$(echo "$claim" | grep -c .)" = 1 ] || fail "claims: '$claim'"
id="$(echo "$claim" | sed -E 's/Claim Mission ([0-9]+), value: ([0-9]+)/\1/')"
reward="$(echo "$claim" | sed -E 's/Claim Mission ([0-9]+), value: ([0-9]+)/\2/')"
[ "$reward" = $((10 + id)) ] || fail "mission $id paid $reward"
[ "$(coins)" = $((before + reward)) ] || fail "the balance went from $before to $(coins), not by $reward"
read -r _ claimed <<<"$(progress "$id")"
[ "$claimed" = True ] || fail "the claim of mission $id was not stored"
grep -q "Daily bonus: day" "$data/log.txt" && fail "the daily bonus opened twice on day 1"
launch 3 200
[ "$(coins)" = $((before + reward)) ] || fail "the next start changed the balance to $(coins)"

# Day 2: other missions, no progress, day 2 of the bonus.
echo "Sun, 08 Mar 2026 04:00:00 GMT" > "$work/date"
launch 4 600 --panel DailyBonus
second="$(day_ids)"
[ "$second" != "$first" ] || fail "day 2 drew the same missions: $second"
grep -q "Daily bonus: day 2 of the cycle" "$data/log.txt" || fail "day 2 of the daily bonus did not open"
[ "$(value DailyCount)" = 2 ] && [ "$(value CurrentDay)" = 8 ] || fail "DailyCount $(value DailyCount), CurrentDay $(value CurrentDay)"
for id in $second; do
  read -r done claimed <<<"$(progress "$id")"
  [ "$done" = 0 ] && [ "$claimed" = False ] || fail "day 2 starts with progress on mission $id"
done
[ "$(coins)" = $((before + reward)) ] || fail "day 2 changed the balance to $(coins)"
echo "two_days: ok"
