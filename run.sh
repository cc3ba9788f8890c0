#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Kelvorate, runs its main job (the demo survey) and
# opens the demo project in the desktop program when a display is available.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" -DKELVORATE_BENCH=OFF
if [ -x "$here/scripts/demo.sh" ]; then
  "$here/scripts/demo.sh" "$@"
fi
echo "Kelvorate 0.1.0 built in $here/build"
program="$here/build/bin/kelvorate"
project="$here/demo/survey.Mag"
[ -f "$project" ] || project=""
if [ -n "${DISPLAY:-}" ]; then
  echo "Starting the desktop program${project:+ on $project}"
  exec "$program" ${project:+"$project"}
fi
echo "No display (DISPLAY is not set). Start the desktop program with:"
echo "  $program${project:+ $project}"
