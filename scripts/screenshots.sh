#!/usr/bin/env bash
# Pictures of the desktop program as a user sees it, under a virtual X server (Xvfb): the main
# window (1280 x 800) in each plot type of the tool bar list, the about box, every dialog and
# mouse editing. A processed demo project is made with kelvorate-cli first.
# Usage: scripts/screenshots.sh [OUTDIR]   (default out/screenshots)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builddir="${KELVORATE_BUILD_DIR:-$here/build}"
out="${1:-$here/out/screenshots}"
cli="$builddir/bin/kelvorate-cli"
shots="$builddir/bin/kelvorate-screenshots"

if [ ! -x "$cli" ] || [ ! -x "$shots" ]; then
  cmake --build "$builddir" -j2 --target kelvorate-cli kelvorate-screenshots
fi
for tool in xvfb-run Xvfb; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool not found (scripts/install-deps.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
project="$work/survey.Mag"
export QT_QPA_PLATFORM=offscreen
"$cli" simulate "$work/sim" --seed 1 >/dev/null
"$cli" import "$project" "$work/sim/Flight1.csv" "$work/sim/Flight2.csv" >/dev/null
"$cli" base "$project" "$work/sim/Base_T314.txt" >/dev/null
"$cli" heading-cal "$project" "$work/sim/HeadingCal.csv" >/dev/null
"$cli" filter "$project" --cutoff 0.2 --background on >/dev/null
"$cli" basecorr "$project" --mode flt >/dev/null
"$cli" autolines "$project" >/dev/null
"$cli" level "$project" --source base >/dev/null
"$cli" image "$project" --plot 4 --resolution 128 >/dev/null
# The survey flown with level offsets and the tie-line flight, for the levelling and
# quality-control windows.
ties="$work/ties.Mag"
"$cli" simulate "$work/simties" --seed 1 --line-offsets >/dev/null
"$cli" import "$ties" "$work/simties/Flight1.csv" "$work/simties/Flight2.csv" \
  "$work/simties/Flight3.csv" >/dev/null
"$cli" base "$ties" "$work/simties/Base_T314.txt" >/dev/null
"$cli" filter "$ties" --cutoff 0.2 --background on >/dev/null
"$cli" basecorr "$ties" --mode flt >/dev/null
"$cli" autolines "$ties" >/dev/null
unset QT_QPA_PLATFORM

mkdir -p "$out"
xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb "$shots" "$project" "$out" "$ties"
# The total-field image gridded by minimum curvature (the image dialog's method);
# dialog-GridTransformsDlg-*.png show its transforms (reduction to the pole, tilt, micro-levelling).
mincurv="$work/mincurv.Mag"
cp "$project" "$mincurv"
QT_QPA_PLATFORM=offscreen "$cli" image "$mincurv" --plot 4 --method mincurv --tension 0.25 >/dev/null
QT_QPA_PLATFORM=offscreen "$cli" render "$mincurv" "$out/plot-04-field-image-mincurv.png" \
  --plot 4 --size 1000x800 >/dev/null
echo "Screenshots in $out"
