#include "imaging/MagImage.h"

#include "common/Text.h"
#include "imaging/ColorTable.h"
#include "imaging/Gridding.h"
#include "model/MagSurvey.h"

namespace kv {

namespace {

struct Extents {
    float NorthMin, NorthMax, EastMin, EastMax;
    double LatMin, LatMax, LonMin, LonMax;
};

Extents SaveExtents(const CMagImage& i) {
    return {i.NorthMin, i.NorthMax, i.EastMin, i.EastMax, i.LatMin, i.LatMax, i.LonMin, i.LonMax};
}

void RestoreExtents(CMagImage& i, const Extents& e) {
    i.NorthMin = e.NorthMin;
    i.NorthMax = e.NorthMax;
    i.EastMin = e.EastMin;
    i.EastMax = e.EastMax;
    i.LatMin = e.LatMin;
    i.LatMax = e.LatMax;
    i.LonMin = e.LonMin;
    i.LonMax = e.LonMax;
}

void SetTitle(CMagImage& image, int plotType, double upwardHeight, double downwardHeight) {
    switch (plotType) {
        case 4:
            image.Title = "Total Field";
            image.Unit = "     (nT)";
            break;
        case 8:
            image.Title = "Vertical Gradient";
            image.Unit = "     (nT/m)";
            break;
        case 9:
            image.Title = "Upward Continuation(" + FormatFixed(upwardHeight, 0) + " m)";
            image.Unit = "     (nT)";
            break;
        case 10:
            image.Title = "Downward Continuation(" + FormatFixed(downwardHeight, 0) + " m)";
            image.Unit = "     (nT)";
            break;
        default:
            break;
    }
}

}  // namespace

int ImageIndexOfPlotType(int plotType) {
    switch (plotType) {
        case 4:
            return 0;
        case 8:
            return 1;
        case 9:
            return 2;
        case 10:
            return 3;
        default:
            return -1;
    }
}

void CMagImage::Refresh() {
    Grid.clear();
    IndexImage.clear();
    NeedsRegrid = true;
}

bool CMagImage::Prepare(CMagSurvey& survey, int plotType, double defaultResampleSpace,
                        double upwardHeight, double downwardHeight, const ProgressFn& progress) {
    if (survey.Lines.empty()) {
        IndexImage.clear();
        Grid.clear();
        NeedsRegrid = true;
        return false;
    }
    if (ResampleSpace <= 0) ResampleSpace = defaultResampleSpace;

    if (NeedsRegrid || Grid.empty()) {
        const Extents before = SaveExtents(*this);
        std::vector<ResampledLine> lines;
        if (!GridLines(*this, survey, plotType, upwardHeight, downwardHeight, lines)) return false;
        Polygon polygon;
        if (BoundaryPolygon(lines, polygon) && !IdwGrid(*this, lines, polygon, progress)) {
            RestoreExtents(*this, before);
            NeedsRegrid = true;
            return false;
        }
        // A grid without a single inside node has no value range to build a table from.
        if (!BareImage && (Colors.empty() || Levels.empty()) && ValueMin <= ValueMax) {
            ColorTable table = DefaultColorTable(ValueMin, ValueMax);
            Colors = std::move(table.Colors);
            Levels = std::move(table.Levels);
        }
    }
    SetTitle(*this, plotType, upwardHeight, downwardHeight);
    NeedsRegrid = false;
    return true;
}

}  // namespace kv
