#!/usr/bin/env bash
# The whole suite under AddressSanitizer and UBSan, in build-asan/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
KELVORATE_BUILD_DIR="$here/build-asan" "$here/scripts/build.sh" -DKELVORATE_SANITIZE=ON -DKELVORATE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cd "$here/build-asan"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
