#!/usr/bin/env bash
# The game clock against a local time server: a headless launch with
# --time-server anchors the clock (isCheckedTimeOnline) and stores the first
# launch's zone, day, week, game day and retention in prefs.sqlite; the next
# launch, a day later in another zone, keeps the first zone and counts the
# days; a launch whose server is down waits, says so once, and stores no day.
# Usage: clock.sh <path to the game executable>
set -euo pipefail
game="$1"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
data="$work/save"
db="$data/prefs.sqlite"

fail() { echo "clock: $*" >&2; exit 1; }
value() { sqlite3 "$db" "SELECT value FROM prefs WHERE key = '$1'"; }
kind() { sqlite3 "$db" "SELECT kind FROM prefs WHERE key = '$1'"; }

# A server whose Date header is the content of $work/date.
echo "Sat, 07 Mar 2026 11:05:09 GMT" > "$work/date"
python3 "$(dirname "$0")/date_server.py" "$work/date" "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -f "$work/port" ] && break; sleep 0.05; done
[ -f "$work/port" ] || fail "the local time server did not start"
url="http://127.0.0.1:$(cat "$work/port")/"

launch() {  # zone, extra environment, flags...
  local zone="$1"; shift
  env TZ="$zone" "$@" >"$work/stdout" 2>"$work/stderr" || fail "the launch exited with $?: $(tail -5 "$work/stderr")"
}

# Headless frames do not wait for the network: a launch that must hear the
# server gets frames enough for a loaded machine (the first request also
# loads the HTTP library).
# First launch at 18:05:09 in +07:00, in a locale with other digits and separators.
launch '<+07>-7' LC_ALL=ar_EG.UTF-8 "$game" --headless --frames 600 --data-dir "$data" --time-server "$url"
grep -q "Clock anchored to the server time: 07/03/2026 18:05:09 (isCheckedTimeOnline)" "$data/log.txt" \
  || fail "the clock did not anchor to the server: $(grep -i 'time' "$data/log.txt" | tail -5)"
[ "$(value timeZone)" = "+07:00" ] || fail "timeZone is '$(value timeZone)'"
[ "$(value FirstLoginDay)" = "07/03/2026 18:05:09" ] || fail "FirstLoginDay is '$(value FirstLoginDay)'"
[ "$(value FirstLoginWeek)" = "07/03/2026 00:00:00" ] || fail "FirstLoginWeek is '$(value FirstLoginWeek)'"
[ "$(value FirstLoginGameDay)" = "07/03/2026 18:05:09" ] || fail "FirstLoginGameDay is '$(value FirstLoginGameDay)'"
[ "$(value retention)" = 0 ] && [ "$(kind retention)" = int ] || fail "retention is '$(value retention)' ($(kind retention))"
for key in timeZone FirstLoginDay FirstLoginWeek FirstLoginGameDay; do
  [ "$(kind "$key")" = string ] || fail "$key is stored as $(kind "$key")"
done
grep -q '"name":"retent_type","value":"0"' "$data/analytics.jsonl" || fail "retent_type 0 was not reported"

# The next day, one hour later, with the device moved to +09:00: the day is
# counted in +07:00 (19:05:09), and 1.04 days round up to 2.
echo "Sun, 08 Mar 2026 12:05:09 GMT" > "$work/date"
launch '<+09>-9' "$game" --headless --frames 600 --data-dir "$data" --time-server "$url"
[ "$(value timeZone)" = "+07:00" ] || fail "the first launch's zone was replaced: '$(value timeZone)'"
[ "$(value FirstLoginDay)" = "08/03/2026 19:05:09" ] || fail "FirstLoginDay is '$(value FirstLoginDay)' on day 2"
[ "$(value FirstLoginWeek)" = "07/03/2026 00:00:00" ] || fail "a Sunday started a new week: '$(value FirstLoginWeek)'"
[ "$(value FirstLoginGameDay)" = "07/03/2026 18:05:09" ] || fail "FirstLoginGameDay moved: '$(value FirstLoginGameDay)'"
[ "$(value retention)" = 2 ] || fail "retention is '$(value retention)' on day 2"

# The server is gone: the features wait, the log says so once, nothing is stored.
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""
before="$(sqlite3 "$db" "SELECT key, value FROM prefs WHERE key <> 'Amount_Open' ORDER BY key")"
: > "$data/log.txt"
launch '<+07>-7' "$game" --headless --frames 300 --data-dir "$data" --time-server "$url"
count="$(grep -c "no time server reachable; daily features wait" "$data/log.txt" || true)"
[ "$count" = 1 ] || fail "the unreachable warning came $count times"
grep -q "isCheckedTimeOnline" "$data/log.txt" && fail "the clock anchored without a server"
after="$(sqlite3 "$db" "SELECT key, value FROM prefs WHERE key <> 'Amount_Open' ORDER BY key")"
[ "$before" = "$after" ] || fail "a launch without a time server changed the store"

# Only web addresses.
if "$game" --headless --frames 1 --data-dir "$data" --time-server "ftp://127.0.0.1/" 2>"$work/stderr"; then
  fail "an ftp address was taken"
else
  [ $? = 2 ] || fail "a bad --time-server did not exit 2"
fi
grep -q "time-server needs http:// or https://" "$work/stderr" || fail "no word about the bad address"
echo "clock: ok"
