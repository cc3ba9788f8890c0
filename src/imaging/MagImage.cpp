#include "imaging/MagImage.h"

#include <algorithm>

#include "common/Text.h"
#include "imaging/ColorTable.h"
#include "imaging/Gridding.h"
#include "imaging/ImageMinCurv.h"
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

// What resampling writes into the survey's lines, kept so that a cancelled gridding can put it
// back.
struct LineResampling {
    double ResampleSpace;
    bool Reversed;
};

std::vector<LineResampling> SaveLineResampling(const CMagSurvey& survey) {
    std::vector<LineResampling> saved;
    saved.reserve(survey.Lines.size());
    for (const SurveyLine& l : survey.Lines) saved.push_back({l.ResampleSpace, l.Reversed});
    return saved;
}

void RestoreLineResampling(CMagSurvey& survey, const std::vector<LineResampling>& saved) {
    for (std::size_t i = 0; i < saved.size() && i < survey.Lines.size(); ++i) {
        survey.Lines[i].ResampleSpace = saved[i].ResampleSpace;
        survey.Lines[i].Reversed = saved[i].Reversed;
    }
}

// Whether the value range min..max meets the span of the table's class bounds.
bool OverlapsLevels(const std::vector<double>& levels, float minValue, float maxValue) {
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    return maxValue >= *low && minValue <= *high;
}

// Share of the progress bar that resampling the lines takes; gridding takes the rest.
constexpr double kResamplingShare = 0.1;

// The grid by the image's method; false when cancelled. Minimum curvature that cannot relax on
// these nodes (too few of them for its coarsest lattice) leaves the grid to inverse distance.
bool GridPoints(CMagImage& image, const std::vector<ResampledLine>& lines, const Polygon& polygon,
                const ProgressFn& progress) {
    if (image.Method == GridMethod::MinimumCurvature) {
        const std::string error = MinCurvImageGrid(image, lines, polygon, ImageGeometry(image),
                                                   image.Tension, nullptr, progress);
        if (error.empty()) return true;
        if (error == "cancelled") return false;
    }
    return IdwGrid(image, lines, polygon, progress);
}

}  // namespace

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
    const double resampleBefore = ResampleSpace;
    if (ResampleSpace <= 0) ResampleSpace = defaultResampleSpace;

    if (NeedsRegrid || Grid.empty()) {
        const Extents before = SaveExtents(*this);
        const std::vector<LineResampling> linesBefore = SaveLineResampling(survey);
        // A cancel leaves image and lines as they were, so that nothing a save writes changes.
        const auto cancelled = [&] {
            RestoreExtents(*this, before);
            RestoreLineResampling(survey, linesBefore);
            ResampleSpace = resampleBefore;
            NeedsRegrid = true;
            return false;
        };
        bool stopped = false;
        ProgressFn resampling;
        if (progress)
            resampling = [&](double fraction) {
                stopped = !progress(fraction * kResamplingShare);
                return !stopped;
            };
        std::vector<ResampledLine> lines;
        if (!GridLines(*this, survey, plotType, upwardHeight, downwardHeight, lines, resampling))
            return stopped ? cancelled() : false;
        Polygon polygon;
        if (BoundaryPolygon(lines, polygon) &&
            !GridPoints(*this, lines, polygon, SubProgress(progress, kResamplingShare, 1.0)))
            return cancelled();
        // A grid without a single inside node has no value range to build a table from. The bare
        // picture of a ground overlay needs the colour classes as much as the framed plot: a
        // project whose image was never drawn would otherwise export an all-white picture.
        // A table that the new values lie wholly outside of (after a base offset, say) would paint
        // the image in one colour: it gives way to the default for the new range.
        const bool noTable = Colors.empty() || Levels.empty();
        if (ValueMin <= ValueMax && (noTable || !OverlapsLevels(Levels, ValueMin, ValueMax))) {
            ColorTableRenewed = !noTable;
            ColorTable table = DefaultColorTable(ValueMin, ValueMax);
            Colors = std::move(table.Colors);
            Levels = std::move(table.Levels);
        }
    }
    SetImageTitle(*this, plotType, upwardHeight, downwardHeight);
    NeedsRegrid = false;
    return true;
}

void SetImageTitle(CMagImage& image, int plotType, double upwardHeight, double downwardHeight) {
    switch (plotType) {
        case kFieldImage:
            image.Title = "Total Field";
            image.Unit = "     (nT)";
            break;
        case kGradientImage:
            image.Title = "Vertical Gradient";
            image.Unit = "     (nT/m)";
            break;
        case kUpwardImage:
            image.Title = "Upward Continuation(" + FormatFixed(upwardHeight, 0) + " m)";
            image.Unit = "     (nT)";
            break;
        case kDownwardImage:
            image.Title = "Downward Continuation(" + FormatFixed(downwardHeight, 0) + " m)";
            image.Unit = "     (nT)";
            break;
        default:
            break;
    }
}

}  // namespace kv
