#!/usr/bin/env bash
# The main job while the desktop program is not there yet: simulates a drone survey once into
# demo/sim, runs the whole processing road with kelvorate-cli and writes every product into demo/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builddir="${KELVORATE_BUILD_DIR:-$here/build}"
cli="$builddir/bin/kelvorate-cli"
demo="$here/demo"
sim="$demo/sim"
project="$demo/survey.Mag"

if [ ! -x "$cli" ]; then
  echo "demo: $cli not found; build first (scripts/build.sh)" >&2
  exit 1
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
start=$(date +%s.%N)
step() { echo "== $*"; }

mkdir -p "$demo"
if [ ! -f "$sim/simulation.json" ]; then
  step "Simulating a survey into $sim"
  "$cli" simulate "$sim" --seed 1 --line-offsets
fi

# The products of an earlier run are replaced (the per-acquisition exports never overwrite).
rm -rf "$project" "$demo/survey.csv" "$demo/lines.xyz" "$demo/total-field.grd" \
  "$demo/total-field.prj" "$demo/total-field.tif" "$demo/survey.gpkg" "$demo/vertical-gradient.prj" \
  "$demo/vertical-gradient.csv" "$demo/total-field.kml" "$demo/total-field.png" \
  "$demo/acquisitions" "$demo/gpx" "$demo/plots" "$demo/survey-info.txt" "$demo/survey-info.json" \
  "$demo/qc.csv" "$demo/qc.json" "$demo/crossovers.csv" "$demo/tielevel.json"

step "Importing the three flight logs (standard, with Signal column, seven-column)"
"$cli" import "$project" "$sim/Flight1.csv" "$sim/Flight2.csv" "$sim/Flight3.csv"
step "Attaching the base station (T314)"
"$cli" base "$project" "$sim/Base_T314.txt"
step "Low-pass filter 0.2 Hz and removal of the World Magnetic Model field"
"$cli" filter "$project" --cutoff 0.2 --background on
step "Base correction from the filtered field"
"$cli" basecorr "$project" --mode flt
step "Per-flight CSV and GPX exports"
"$cli" export-acq-csv "$project" "$demo/acquisitions"
"$cli" export-gpx "$project" "$demo/gpx"
step "Automatic survey lines and tie lines"
lines_out=$("$cli" autolines "$project")
echo "${lines_out%%$'\n'*}"
step "Quality control of the survey"
"$cli" qc "$project" --csv "$demo/qc.csv" --json > "$demo/qc.json"
step "Levelling the base-corrected lines against the tie lines"
"$cli" level "$project" --source base >/dev/null
"$cli" crossovers "$project" "$demo/crossovers.csv" --source base
"$cli" tielevel "$project" --mode c --source base --json > "$demo/tielevel.json"
tie_out=$("$cli" tielevel "$project" --mode c --source base)
printf '%s\n' "$tie_out" | sed -n 1,2p
# The image's blanking outline runs through the line ends in line order, which tie lines across
# the survey would fold: once they have levelled the survey lines, their lines go.
step "Setting the tie lines aside"
"$cli" delete-lines "$project" --acq 2
step "Image settings: 128 x 128 nodes"
for plot in 4 8 9 10; do "$cli" image "$project" --plot "$plot" --resolution 128; done

step "Writing the products"
"$cli" export-csv "$project" "$demo/survey.csv"
"$cli" export-xyz "$project" "$demo/lines.xyz"
"$cli" export-grid "$project" "$demo/total-field.grd" --plot 4
"$cli" export-grid "$project" "$demo/vertical-gradient.csv" --plot 8
"$cli" export-kml "$project" "$demo/total-field.kml" --plot 4
names=(acquisition-map time-series survey-map field-profile field-image gradient-profile
  upward-profile downward-profile gradient-image upward-image downward-image)
for plot in "${!names[@]}"; do
  "$cli" render "$project" "$demo/plots/$(printf '%02d' "$plot")-${names[$plot]}.png" --plot "$plot"
done
"$cli" info "$project" > "$demo/survey-info.txt"
"$cli" info "$project" --json > "$demo/survey-info.json"
step "GIS products: GeoTIFF of the total field and a GeoPackage of the survey"
"$cli" export-grid "$project" "$demo/total-field.tif" --plot 4
"$cli" export-gpkg "$project" "$demo/survey.gpkg"

end=$(date +%s.%N)
echo
echo "Demo survey processed. Products in $demo:"
echo "  survey.Mag              the project (open it in Kelvorate)"
echo "  survey.csv              levelled time series of every survey line (logger CSV layout)"
echo "  acquisitions/, gpx/     one CSV and one GPX file per flight"
echo "  lines.xyz               resampled survey lines"
echo "  total-field.grd         Surfer grid of the total-field image; vertical-gradient.csv"
echo "  total-field.tif         GeoTIFF of it: drag it into QGIS, it lands in place"
echo "  survey.gpkg             readings, lines and tracks: drag it into QGIS too"
echo "  total-field.kml/.png    Google Earth ground overlay"
echo "  plots/                  a PNG of every plot type"
echo "  survey-info.txt/.json   acquisitions and lines"
echo "  qc.csv/.json            quality control per line and for the survey"
echo "  crossovers.csv          crossovers of the survey lines with the tie lines"
echo "  tielevel.json           tie-line levelling: corrections and mis-ties before and after"
echo "  sim/                    the simulated logs and base-station files (simulation.json)"
awk -v s="$start" -v e="$end" 'BEGIN { printf "Wall time: %.1f s\n", e - s }'
