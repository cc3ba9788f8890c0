#!/usr/bin/env bash
# Start-up of the desktop program to a painted window on a project of about a million readings,
# under a virtual X server. The project is simulated once into out/startup/ (about 260 MB).
# Prints the time of each of five runs from the start of the process to the end of the first
# paint of the plot (kelvorate --quit-after-paint), measured from outside, with the processor
# time it took (which other work on the machine does not inflate), and the best of them.
# KELVORATE_STARTUP_PROJECT names another project to open (say one of ten million readings made
# by scripts/perf-survey.sh 10M); STARTUP_RUNS another number of runs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builddir="${KELVORATE_BUILD_DIR:-$here/build}"
cli="$builddir/bin/kelvorate-cli"
kelvorate="$builddir/bin/kelvorate"
work="$here/out/startup"
project="${KELVORATE_STARTUP_PROJECT:-$work/survey-1M.Mag}"
runs="${STARTUP_RUNS:-5}"

if [ ! -x "$cli" ] || [ ! -x "$kelvorate" ]; then
  cmake --build "$builddir" -j2 --target kelvorate kelvorate-cli
fi
mkdir -p "$work"
if [ ! -f "$project" ]; then
  echo "Simulating a survey of about a million readings into $work"
  QT_QPA_PLATFORM=offscreen "$cli" simulate "$work/sim" --seed 2 --lines 40 --line-length 2500 \
    --rate 50 >/dev/null
  QT_QPA_PLATFORM=offscreen "$cli" import "$project" "$work/sim/Flight1.csv" \
    "$work/sim/Flight2.csv" "$work/sim/Flight3.csv"
fi

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
read -r -t 10 display <&3
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config"

cat "$project" >/dev/null  # the file comes from the page cache in every run
echo "project: $project ($(( $(stat -c %s "$project") / 1048576 )) MiB)"
best=""
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$work/cpu.txt" "$kelvorate" --quit-after-paint "$project" \
    >/dev/null 2>&1
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  read -r user sys peak <"$work/cpu.txt"
  echo "run $i: $ms ms to a painted window (processor: user $user s, system $sys s;" \
    "peak memory $((peak / 1024)) MiB)"
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "best of $runs: $best ms (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
