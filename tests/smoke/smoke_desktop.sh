#!/usr/bin/env bash
# Starts the real kelvorate on a simulated two-flight project under Xvfb, presses keys as a user
# would (plot types from the View menu's accelerators, Previous and Next, Hide, Ctrl+S) and checks
# that the project it saved is the one the same document commands give. Then it drags rectangles
# over the first flight's map in Data Point Edit and checks, after Ctrl+S, that exactly the
# readings under them changed state.
# Usage: smoke_desktop.sh KELVORATE KELVORATE-CLI SMOKE_REFERENCE
set -uo pipefail
kelvorate="$1" cli="$2" reference="$3"
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

source "$(dirname "${BASH_SOURCE[0]}")/desktop-session.sh"
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && sed 's/^/  kelvorate: /' "$work/app.log"; exit 1; }

QT_QPA_PLATFORM=offscreen "$cli" simulate "$work/sim" --seed 5 --lines 2 --line-length 100 >/dev/null ||
  fail "simulate"
QT_QPA_PLATFORM=offscreen "$cli" import "$work/survey.Mag" "$work/sim/Flight1.csv" \
  "$work/sim/Flight2.csv" >/dev/null || fail "import"
cp "$work/survey.Mag" "$work/before.Mag"

start_display
start_kelvorate "$work/survey.Mag" 20
xdotool windowfocus --sync "$window" || fail "cannot focus the main window"
sleep 0.5

keys() {
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.3
  done
}
"$reference" "$work/before.Mag" "$work/expected.Mag" plot:1 previous next previous hide plot:2 ||
  fail "reference run"
# Time series, Previous, Next, Previous, Hide, then the survey map; Ctrl+S saves.
keys ctrl+2 Left Right Left m ctrl+3 ctrl+s
# The program may be slow on a busy machine: wait for the saved project, at most 30 s.
for _ in $(seq 60); do
  cmp -s "$work/survey.Mag" "$work/expected.Mag" && break
  sleep 0.5
done
kill -0 "$app_pid" 2>/dev/null || fail "kelvorate ended early"

cmp -s "$work/survey.Mag" "$work/before.Mag" && fail "the project was not saved"
plot=$(QT_QPA_PLATFORM=offscreen "$cli" info "$work/survey.Mag" --json |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["Survey"]["PlotType"])' 2>/dev/null)
[ "$plot" = "2" ] || fail "saved plot type is '$plot', not 2 (survey location map)"
cmp -s "$work/survey.Mag" "$work/expected.Mag" ||
  fail "the saved project differs from the same commands applied to the document"

# The first flight's map (Previous made it current), Data Point Edit, and a left drag over the
# whole view: every reading of that flight is disabled, the other flight keeps all of its own.
read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
[ -n "$wh" ] || fail "no window geometry"
keys ctrl+1 e
drag() {  # button x1 y1 x2 y2, in window coordinates, with moves in between as a hand makes
  local b="$1" x1=$((wx + $2)) y1=$((wy + $3)) x2=$((wx + $4)) y2=$((wy + $5))
  xdotool mousemove --sync "$x1" "$y1" mousedown "$b"
  for f in 1 2 3 4; do
    xdotool mousemove --sync $((x1 + (x2 - x1) * f / 4)) $((y1 + (y2 - y1) * f / 4))
    sleep 0.1
  done
  xdotool mouseup "$b"
  sleep 0.5
}
saved_count() {  # enabled readings of acquisition $1 in the saved project
  QT_QPA_PLATFORM=offscreen "$cli" info "$work/survey.Mag" --json |
    python3 -c "import json,sys; print(json.load(sys.stdin)['Acquisitions'][$1]['EnabledRecords'])"
}
save_and_wait() {
  cp "$work/survey.Mag" "$work/last.Mag"
  keys ctrl+s
  for _ in $(seq 60); do
    cmp -s "$work/survey.Mag" "$work/last.Mag" || break
    sleep 0.5
  done
}
drag 1 5 75 $((ww - 5)) $((wh - 30))
save_and_wait
first=$(saved_count 0) second=$(saved_count 1)
[ "$first" = "0" ] || fail "after the left drag flight 1 keeps $first enabled readings, not 0"
[ "$second" = "201" ] || fail "flight 2 has $second enabled readings, not all 201"
# The per-flight CSV export lists only enabled readings, numbered by their place in the flight:
# none of flight 1, every one of flight 2.
export_counters() {
  rm -rf "$work/acq"
  QT_QPA_PLATFORM=offscreen "$cli" export-acq-csv "$work/survey.Mag" "$work/acq" >/dev/null ||
    fail "export-acq-csv"
  python3 - "$work/acq" <<'PY'
import glob, sys
for path in sorted(glob.glob(sys.argv[1] + "/*.csv")):
    rows = [l for l in open(path, newline="").read().split("\r\n")[1:] if l]
    print(" ".join(r.split(",")[0] for r in rows) or "-")
PY
}
mapfile -t counters < <(export_counters)
[ "${counters[0]}" = "-" ] || fail "flight 1 still exports readings: ${counters[0]:0:60}"
[ "${counters[1]}" = "$(seq -s ' ' 1 201)" ] || fail "flight 2 does not export all its readings"
# A right drag over the left half of the view enables what lies under it, and only that.
drag 3 5 75 $((ww / 2)) $((wh - 30))
save_and_wait
first=$(saved_count 0)
[ "$first" -gt 0 ] && [ "$first" -lt 201 ] ||
  fail "after the right drag over half the map flight 1 has $first enabled readings"
[ "$(saved_count 1)" = "201" ] || fail "the right drag changed flight 2"
mapfile -t counters < <(export_counters)
[ "$(wc -w <<<"${counters[0]}")" = "$first" ] || fail "flight 1 exports other readings than it enables"
# Ctrl+Q ends the program; everything is saved, so nothing is asked.
keys ctrl+q
for _ in $(seq 30); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not end the program"
echo "PASS: keys reached the commands, drags edited exactly the readings under them, Ctrl+S saved, Ctrl+Q ended"
