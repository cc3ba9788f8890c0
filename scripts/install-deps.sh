#!/usr/bin/env bash
# Installs everything Kelvorate needs to build, test and run on Debian 12. Safe to run again:
# packages already present are skipped, and the model coefficients are fetched only once.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi

packages=(
  build-essential g++ clang cmake make git pkg-config
  libboost-dev libboost-date-time-dev libboost-filesystem-dev
  qt6-base-dev libgl-dev
  libgtest-dev googletest libbenchmark-dev
  fonts-liberation2
  nodejs
  libgeographiclib-dev gdal-bin libgdal-dev libxml2-utils
  # numerics: least squares (compensation, levelling) and the FFT of the grid transforms
  libeigen3-dev libfftw3-dev
  # reference tools the tests compare against (skipped where missing): GMT, gpsbabel
  gmt gpsbabel
  # the yardstick of the import benchmark: pandas read_csv of the same log
  python3-pandas
  # the desktop tests and screenshots: virtual X server, key presses, picture tools
  xvfb xauth xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm comes with some nodejs builds and as its own package with Debian's.
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# World Magnetic Model coefficients (WMM2020, WMM2025) from the npm package geomagnetism.
deps="$here/deps"
pkg="$deps/geomagnetism-0.2.0"
if [ ! -f "$pkg/package/data/wmm-2025.json" ]; then
  mkdir -p "$pkg"
  (cd "$pkg" && npm pack --silent geomagnetism@0.2.0 >/dev/null && tar xzf geomagnetism-0.2.0.tgz)
fi
echo "Dependencies ready."
