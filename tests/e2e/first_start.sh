#!/usr/bin/env bash
# First start with a fresh data folder: the progress store marks the install
# and stores the language chosen from the device; a second start with another
# device language changes nothing.
# Usage: first_start.sh <path to the game executable>
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
db="$data/prefs.sqlite"
# No public time server: whether one answers within five frames would decide
# whether the clock's keys appear, launch by launch (tests/e2e/clock.sh
# covers the clock against a local server).
offline=(--time-server http://127.0.0.1:9/)

fail() { echo "first_start: $*" >&2; exit 1; }
value() { sqlite3 "$db" "SELECT value FROM prefs WHERE key = '$1'"; }
kind() { sqlite3 "$db" "SELECT kind FROM prefs WHERE key = '$1'"; }

TW_SYSTEM_LANGUAGE=de_DE.UTF-8 "$game" --headless --frames 5 --data-dir "$data" "${offline[@]}" \
  || fail "the first start exited with $?"
[ -f "$db" ] || fail "no prefs.sqlite in the data folder"
[ "$(value New)" = "Choi Lan dau ne" ] || fail "New is '$(value New)'"
[ "$(kind New)" = "string" ] || fail "New is stored as '$(kind New)'"
[ "$(value Language)" = "German" ] || fail "Language is '$(value Language)', expected German"
[ "$(kind Language)" = "string" ] || fail "Language is stored as '$(kind Language)'"

# (The launch counter of the service bridge counts every start, by design.)
snapshot() { sqlite3 "$db" "SELECT key, kind, quote(value) FROM prefs WHERE key <> 'Amount_Open' ORDER BY key"; }
before="$(snapshot)"
TW_SYSTEM_LANGUAGE=fr_FR.UTF-8 "$game" --headless --frames 5 --data-dir "$data" "${offline[@]}" \
  || fail "the second start exited with $?"
after="$(snapshot)"
[ "$before" = "$after" ] || fail "the second start changed the store:
before: $before
after:  $after"

# Without the override the language comes from the locale; French is stored as English.
rm -rf "$data"/*
env -u TW_SYSTEM_LANGUAGE LC_ALL=fr_FR.UTF-8 LANGUAGE= "$game" --headless --frames 5 --data-dir "$data" "${offline[@]}" \
  || fail "the start with a French locale exited with $?"
[ "$(value Language)" = "English" ] || fail "Language is '$(value Language)' for a French device"
echo "first_start: ok"
