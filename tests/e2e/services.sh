#!/usr/bin/env bash
# A headless launch brings the services up: "app_open" and the first
# launch's user properties land in analytics.jsonl, and with --remote-config
# the stored ad settings follow the document. A second launch with a broken
# document keeps them.
# Usage: services.sh <path to the game executable>
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
db="$data/save/prefs.sqlite"

fail() { echo "services: $*" >&2; exit 1; }
value() { sqlite3 "$db" "SELECT value FROM prefs WHERE key = '$1'"; }
lines() { grep -c "$1" "$data/save/analytics.jsonl" || true; }

cat > "$data/remote.json" <<'JSON'
{ "android_countShowAOA": 1.9, "android_timeIntersitialDefault": 30, "android_showAdsPlay": true,
  "android_allowShowNative": false }
JSON
# The document is read and applied off the frame loop, and headless frames do
# not wait for it: frames enough for a loaded machine.
"$game" --headless --frames 600 --data-dir "$data/save" --remote-config "$data/remote.json" 2>"$data/stderr" \
  || fail "the launch exited with $?: $(cat "$data/stderr")"
[ -f "$data/save/analytics.jsonl" ] || fail "no analytics.jsonl"
[ "$(lines '"name":"app_open"')" = 1 ] || fail "app_open logged $(lines '"name":"app_open"') times"
[ "$(lines '"name":"level_reach","value":"1"')" = 1 ] || fail "no level_reach property"
[ "$(lines '"name":"app_version"')" = 1 ] || fail "no app_version property"
[ "$(value aoa_show)" = 1 ] || fail "aoa_show is '$(value aoa_show)', expected 1 (1.9 truncated)"
[ "$(value TimeShowAds)" = 30.0 ] || fail "TimeShowAds is '$(value TimeShowAds)'"
[ "$(value ShowAdsPlay)" = 1 ] || fail "ShowAdsPlay is '$(value ShowAdsPlay)'"
[ "$(value 'CanShowNativeAds  ')" = 0 ] || fail "the native switch (two trailing blanks) is '$(value 'CanShowNativeAds  ')'"
[ -z "$(value CanShowAOA)" ] || fail "CanShowAOA was written though the document does not hold it"

echo 'this is { not json' > "$data/remote.json"
"$game" --headless --frames 600 --data-dir "$data/save" --remote-config "$data/remote.json" 2>"$data/stderr" \
  || fail "the second launch exited with $?"
grep -q "not a JSON document" "$data/stderr" || fail "no warning about the broken document"
[ "$(value aoa_show)" = 1 ] && [ "$(value TimeShowAds)" = 30.0 ] || fail "a broken document changed the settings"
[ "$(lines '"name":"app_open"')" = 2 ] || fail "the second launch logged no app_open"
[ "$(lines '"name":"level_reach"')" = 1 ] || fail "the first launch's properties came again"

# Every line is whole JSON (sqlite's JSON reader checks each one).
bad=0
while IFS= read -r line; do
  q=${line//\'/\'\'}
  [ "$(sqlite3 :memory: "SELECT json_valid('$q')")" = 1 ] || bad=$((bad + 1))
done < "$data/save/analytics.jsonl"
[ "$bad" = 0 ] || fail "$bad lines of analytics.jsonl are not JSON"
echo "services: ok"
