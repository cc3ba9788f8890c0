#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Kelvorate and runs the whole test suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" -DKELVORATE_BENCH=OFF
cd "$here/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
