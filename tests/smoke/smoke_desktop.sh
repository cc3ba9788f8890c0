#!/usr/bin/env bash
# Starts the real kelvorate on a simulated two-flight project under Xvfb, presses keys as a user
# would (plot types from the View menu's accelerators, Previous and Next, Hide, Ctrl+S) and checks
# that the project it saved is the one the same document commands give.
# Usage: smoke_desktop.sh KELVORATE KELVORATE-CLI SMOKE_REFERENCE
set -uo pipefail
kelvorate="$1" cli="$2" reference="$3"
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && sed 's/^/  kelvorate: /' "$work/app.log"; exit 1; }

QT_QPA_PLATFORM=offscreen "$cli" simulate "$work/sim" --seed 5 --lines 2 --line-length 100 >/dev/null ||
  fail "simulate"
QT_QPA_PLATFORM=offscreen "$cli" import "$work/survey.Mag" "$work/sim/Flight1.csv" \
  "$work/sim/Flight2.csv" >/dev/null || fail "import"
cp "$work/survey.Mag" "$work/before.Mag"

# A display of our own: Xvfb picks a free number and writes it to the pipe.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || fail "Xvfb did not start"
export DISPLAY=":$display"

# A fresh settings folder, so the user's recent files stay untouched.
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$kelvorate" "$work/survey.Mag" \
  >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'survey.Mag' | head -n1)
[ -n "$window" ] || fail "the main window did not appear"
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
echo "PASS: keys reached the commands and Ctrl+S saved the project"
