#!/usr/bin/env bash
# Reliability trial: the desktop program and the command-line tool change one project at the same
# moment, round after round. With the project open, the desktop program makes the other flight
# current (a change of the project);
# a `kelvorate-cli filter` is started and Ctrl+S pressed right after. Neither change may be lost
# silently: each round ends with the file holding both changes, or with the side that lost the
# race saying so (the command exits 1 naming the change on disk; the desktop program asks before
# overwriting, is answered No and keeps its unsaved mark).
# Usage: trial-concurrent-save.sh KELVORATE KELVORATE-CLI [ROUNDS]
set -uo pipefail
kelvorate="$1" cli="$2" rounds="${3:-7}"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/smoke/desktop-session.sh"
fail() { echo "FAIL: $*"; exit 1; }
info() {
  QT_QPA_PLATFORM=offscreen "$cli" info "$work/survey.Mag" --json |
    python3 -c "import json,sys; s=json.load(sys.stdin)['Survey']; print(s['$1'])"
}

QT_QPA_PLATFORM=offscreen "$cli" simulate "$work/sim" --seed 7 --lines 4 >/dev/null || fail simulate
QT_QPA_PLATFORM=offscreen "$cli" import "$work/survey.Mag" "$work/sim/Flight1.csv" \
  "$work/sim/Flight2.csv" >/dev/null || fail import

start_display
start_kelvorate "$work/survey.Mag" 30

lost=0 both=0 cli_refused=0 desktop_asked=0
for round in $(seq "$rounds"); do
  # Next (Right) makes the second flight current, Previous (Left) the first, in turn.
  current=$((round % 2))
  key=Left
  [ "$current" = 1 ] && key=Right
  cutoff="0.$((round + 1))"
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers "$key"
  sleep 0.5
  QT_QPA_PLATFORM=offscreen "$cli" filter "$work/survey.Mag" --cutoff "$cutoff" \
    >"$work/cli.log" 2>&1 &
  cli_pid=$!
  xdotool key --clearmodifiers ctrl+s
  wait "$cli_pid"
  cli_rc=$?
  sleep 2
  asked=no
  # The desktop's question about a file changed by another program, answered No.
  question=$(xdotool search --onlyvisible --name '^Kelvorate$' 2>/dev/null | head -n1)
  if [ -n "$question" ]; then
    asked=yes
    xdotool windowfocus --sync "$question" key --clearmodifiers n
    sleep 1
  fi
  title=$(xdotool getwindowname "$window")
  on_current=$(info CurrentAcq) on_cutoff=$(info CutoffFrequency)
  desktop_kept=no cli_kept=no
  [ "$on_current" = "$current" ] && desktop_kept=yes
  python3 -c "import sys; sys.exit(abs($on_cutoff - $cutoff) > 1e-9)" && cli_kept=yes
  unsaved=no
  case "$title" in *"*"*) unsaved=yes ;; esac
  verdict=ok
  if [ "$desktop_kept" = no ] && [ "$unsaved" = no ]; then verdict="desktop change lost"; fi
  if [ "$cli_kept" = no ] && [ "$cli_rc" = 0 ]; then verdict="command change lost"; fi
  [ "$verdict" = ok ] || lost=$((lost + 1))
  [ "$desktop_kept$cli_kept" = yesyes ] && both=$((both + 1))
  [ "$cli_rc" != 0 ] && cli_refused=$((cli_refused + 1))
  [ "$asked" = yes ] && desktop_asked=$((desktop_asked + 1))
  echo "round $round: file current=$on_current cutoff=$on_cutoff; command exit $cli_rc; desktop asked: $asked;" \
    "title '$title' -> $verdict"
  # Bring both sides level for the next round: the desktop saves what it holds, if it may.
  if [ "$unsaved" = yes ]; then
    xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+s
    sleep 1
    question=$(xdotool search --onlyvisible --name '^Kelvorate$' 2>/dev/null | head -n1)
    [ -n "$question" ] && xdotool windowfocus --sync "$question" key --clearmodifiers y && sleep 1
  fi
done
echo "rounds $rounds: both kept $both, command refused $cli_refused, desktop asked $desktop_asked," \
  "silent losses $lost"
[ "$lost" = 0 ]
