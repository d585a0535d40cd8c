#!/usr/bin/env bash
# The vehicle shop played headless through the real game scene: a returning
# player with a balance opens a run, the run screen's vehicle button, pays the
# coin price of the vehicle the shop shows first, and plays a run on it to the
# end panel. The bought vehicle is in "VehicleUnLock" of prefs.sqlite, the
# balance lost its price and gained what the run paid.
# Usage: shop_run.sh <path to the game executable>
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
db="$data/prefs.sqlite"
fail() { echo "shop_run: $*" >&2; exit 1; }
value() { sqlite3 "$db" "SELECT value FROM prefs WHERE key = '$1'"; }

"$game" --headless --frames 3 --data-dir "$data" >/dev/null 2>&1 || fail "the first start exited with $?"
[ "$(value VehicleUnLock)" = "" ] || fail "a fresh store already lists vehicles: $(value VehicleUnLock)"
sqlite3 "$db" "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES ('Coin', 'float', 100.0)"

"$game" --headless --frames 1500 --width 640 --height 360 --seed 4 --data-dir "$data" --panel VehicleShopRun \
  >/dev/null 2>&1 || fail "the run exited with $?"
log="$(cat "$data/log.txt")"
grep -q "Panel VehicleShopRun is shown" <<<"$log" || fail "the shop run did not finish:
$(tail -20 <<<"$log")"
bought="$(grep -o "Bought vehicle [0-9]*" <<<"$log" | tail -1 | sed -E 's/.* ([0-9]+)$/\1/')"
[ -n "$bought" ] || fail "nothing was bought"
line="$(grep -o "Run on map 1 ended: score [0-9]*, coins [0-9]*, new best [a-z]*, vehicle [0-9]*" <<<"$log" | tail -1)"
[ -n "$line" ] || fail "no end-of-run line in the log"
ridden="$(sed -E 's/.*vehicle ([0-9]+)$/\1/' <<<"$line")"
coins="$(sed -E 's/.*coins ([0-9]+).*/\1/' <<<"$line")"
[ "$ridden" = "$bought" ] || fail "bought vehicle $bought but the run rode $ridden"

unlocked="$(value VehicleUnLock)"
[ "$unlocked" = "0-$bought" ] || fail "VehicleUnLock is '$unlocked', expected '0-$bought'"
price="$(python3 -c '
import json, sys
for r in json.load(open(sys.argv[1])):
    if r["ID"] == int(sys.argv[2]): print(r["Coin"])' "$(dirname "$0")/../../content/Data/VehicleShop.json" "$bought")"
balance="$(value Coin)"
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) == 100 - int(sys.argv[2]) + int(sys.argv[3]) else 1)' \
  "$balance" "$price" "$coins" || fail "the balance is $balance, expected 100 - $price + $coins"
echo "shop_run: ok (vehicle $bought for $price coins, the run paid $coins)"
