#!/usr/bin/env bash
# A run played through the real game scene, headless: the main menu's Play,
# the first map's button, a hold and release of the start button, the run to
# its end and the end panel's count. The coins the end panel paid are in the
# balance of prefs.sqlite (the run's coin formula over its score, with the
# new-best bonus), and the run's score is the map's stored best.
# Usage: menus_run.sh <path to the game executable>
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
db="$data/prefs.sqlite"
fail() { echo "menus_run: $*" >&2; exit 1; }
value() { sqlite3 "$db" "SELECT value FROM prefs WHERE key = '$1'"; }

# A returning player with 100 coins and no best score yet.
"$game" --headless --frames 3 --data-dir "$data" >/dev/null 2>&1 || fail "the first start exited with $?"
sqlite3 "$db" "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES ('Coin', 'float', 100.0)"

"$game" --headless --frames 1200 --width 640 --height 360 --seed 3 --data-dir "$data" --panel EndPanel \
  >/dev/null 2>&1 || fail "the run exited with $?"
log="$(cat "$data/log.txt")"
grep -q "Panel EndPanel is shown" <<<"$log" || fail "the end panel never finished its count:
$log"
line="$(grep -o "Run on map 1 ended: score [0-9]*, coins [0-9]*, new best [a-z]*" <<<"$log" | tail -1)"
[ -n "$line" ] || fail "no end-of-run line in the log:
$log"
score="$(sed -E 's/.*score ([0-9]+).*/\1/' <<<"$line")"
coins="$(sed -E 's/.*coins ([0-9]+).*/\1/' <<<"$line")"
best="$(sed -E 's/.*new best ([a-z]+).*/\1/' <<<"$line")"

[ "$score" -gt 0 ] || fail "the run scored nothing: $line"
[ "$best" = "yes" ] || fail "the first run on a map is its best: $line"
[ "$(value BestScore1)" = "$score" ] || fail "BestScore1 is '$(value BestScore1)', the run scored $score"
expected="$(python3 -c '
import sys
s = int(sys.argv[1])
c = abs(int(s / 35)) + abs(int(s * 0.01))
print(abs(int(s / 400)) + 500 if c > 500 else c)' "$score")"
[ "$coins" = "$expected" ] || fail "the end panel paid $coins coins for $score points, the formula gives $expected"
balance="$(value Coin)"
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) == 100 + int(sys.argv[2]) else 1)' "$balance" "$coins" \
  || fail "the balance is $balance, expected 100 + $coins"
echo "menus_run: ok (score $score, coins $coins)"
