#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Kelvorate and runs its main job.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" -DKELVORATE_BENCH=OFF
if [ -x "$here/scripts/demo.sh" ]; then
  exec "$here/scripts/demo.sh" "$@"
fi
echo "Kelvorate 0.1.0 built in $here/build"
