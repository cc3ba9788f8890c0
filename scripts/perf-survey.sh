#!/usr/bin/env bash
# Times the large-survey work of the command-line tool on simulated surveys of about one and ten
# million readings, with the peak resident memory of each step:
#   import  the flight logs into a new project (peak beside the project file it writes)
#   open    info on the project (opening it; peak beside the file), the file in the page cache
#   cold    the same with the file evicted from the page cache first (read from the disk)
#   save    records --enable-all (open, nothing changes, save) minus the open
#   render  the current-acquisition map into a 1600 x 1000 picture, minus the open
# The surveys are simulated once into out/perf/ (about 350 MB and 3.5 GB of logs):
#   1M:  simulate --lines 40 --line-length 2500 --rate 50
#   10M: simulate --lines 40 --line-length 2500 --rate 500
# Usage: scripts/perf-survey.sh [1M] [10M]   (both when none is named)
# KELVORATE_BUILD_DIR chooses the programs (default build/); PERF_OUT the work folder; PERF_RUNS
# how many runs of each step after the import are made (the fastest is shown; default 3).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builddir="${KELVORATE_BUILD_DIR:-$here/build}"
cli="$builddir/bin/kelvorate-cli"
work="${PERF_OUT:-$here/out/perf}"
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1M 10M)
export QT_QPA_PLATFORM=offscreen

if [ ! -x "$cli" ]; then cmake --build "$builddir" -j2 --target kelvorate-cli; fi
mkdir -p "$work"

rate_of() { case "$1" in 1M) echo 50 ;; 10M) echo 500 ;; *) echo "unknown size $1" >&2; exit 2 ;; esac; }

# Runs a command; prints "<wall s> <peak MiB> <processor s>" (the processor time, user and
# system, is what other work on a shared machine does not inflate).
measure() {
  local out="$work/time.txt"
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M %U %S" -o "$out" "$@" >/dev/null
  end=$(date +%s%N)
  tail -n 1 "$out" | awk -v ns=$((end - start)) \
    '{ printf "%.2f %.0f %.2f\n", ns / 1e9, $1 / 1024, $2 + $3 }'
}
# The fastest of $runs runs of a command, each after the preparation (a function) named first.
runs="${PERF_RUNS:-3}"
best() {
  local prepare="$1" line kept=""
  shift
  for _ in $(seq "$runs"); do
    "$prepare"
    line=$(measure "$@")
    if [ -z "$kept" ] || awk -v a="${line%% *}" -v b="${kept%% *}" 'BEGIN { exit !(a < b) }'; then
      kept="$line"
    fi
  done
  echo "$kept"
}
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }

# Drops a file's pages from the page cache (they are clean once written), so the next read comes
# from the disk.
evict() { /usr/bin/python3 -c 'import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY); os.fsync(fd); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)' "$1"; }

mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f", b / 1048576 }'; }

printf "%-5s %-7s %9s %9s %10s %10s\n" size step wall_s cpu_s peak_MiB peak/file
for size in "${sizes[@]}"; do
  sim="$work/sim$size"
  if [ ! -f "$sim/simulation.json" ]; then
    echo "simulating $size readings into $sim" >&2
    "$cli" simulate "$sim" --seed 2 --lines 40 --line-length 2500 --rate "$(rate_of "$size")" \
      >/dev/null
  fi
  cat "$sim"/Flight*.csv >/dev/null  # the logs come from the page cache
  project="$work/survey-$size.Mag"
  rm -f "$project" "$project".*
  read -r t m c < <(measure "$cli" import "$project" "$sim/Flight1.csv" "$sim/Flight2.csv" \
    "$sim/Flight3.csv")
  file=$(mib "$project")
  ratio() { awk -v m="$1" -v f="$file" 'BEGIN { printf "%.2f", m / f }'; }
  row() { printf "%-5s %-7s %9s %9s %10s %10s   %s\n" "$size" "$1" "$2" "$3" "$4" "$(ratio "$4")" "${5:-}"; }
  row import "$t" "$c" "$m" "(project file $file MiB)"
  # Every step but the import runs $runs times and keeps its fastest run: on a virtual machine
  # the first touch of memory the host has taken back costs seconds now and then.
  cached() { cat "$project" >/dev/null; }
  evicted() { evict "$project"; }
  read -r to mo co < <(best cached "$cli" info "$project")
  row open "$to" "$co" "$mo"
  read -r tc mc cc < <(best evicted "$cli" info "$project")
  row cold "$tc" "$cc" "$mc"
  # A save writes past the page cache: the project is put back in it before each run.
  read -r ts ms cs < <(best cached "$cli" records "$project" --enable-all)
  row save "$(minus "$ts" "$to")" "$(minus "$cs" "$co")" "$ms" "(open and save: $ts s, processor $cs s)"
  read -r tr mr cr < <(best cached "$cli" render "$project" "$work/map-$size.png" --plot 0 \
    --size 1600x1000)
  row render "$(minus "$tr" "$to")" "$(minus "$cr" "$co")" "$mr" "(open and render: $tr s, processor $cr s)"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
