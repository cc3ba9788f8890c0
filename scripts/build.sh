#!/usr/bin/env bash
# Configures and builds Kelvorate into build/ (extra CMake arguments are passed on).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builddir="${KELVORATE_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$builddir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$builddir" -j"$(nproc)"
