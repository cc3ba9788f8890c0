/*
 * Builds one profile per survey line, resampled along the line and, for types 5, 6 and 7, passed
 * through a gradient or continuation filter. It then finds distance and value ranges shared by
 * every line and lays out one chart panel per line of the current page. Build must run before
 * BuildPage, which reads Lines, the ranges and the page index that Build clamps. Draw then paints
 * the title strip and the page's panels.
 */
#include "view/ProfilePlot.h"

#include <algorithm>
#include <cmath>

#include "common/Geodesy.h"
#include "common/Text.h"
#include "imaging/AlongLine.h"
#include "imaging/Gridding.h"
#include "model/MagSurvey.h"
#include "view/PlotText.h"

namespace kv {

namespace {

constexpr double kReversedAbove = 135.0;     // degrees from the first line's azimuth
constexpr double kGradientMaxSpacing = 1.0;  // m: the gradient kernel wants 1 m input at most
constexpr int kMaxDownwardSteps = 4;         // deepest downward kernel
constexpr double kRangeStart = 3.4028234663852886e38;  // largest float, start of a range scan
constexpr double kRangeWiden = 0.02;  // y range widened by 2 % of its span per side
constexpr double kTitleStrip = 0.06;  // of the client height
constexpr double kFreeBottom = 0.06;  // of the height below the title
constexpr int kXDivisions = 5, kYDivisions = 2;

// Profile values of magnitude below 1 nT are shown on a unit range.
double UnitFloor(double v) {
    // Values of magnitude below 1 become 1 or -1 by sign: 0.3 gives 1, -0.2 gives -1, and 0 gives
    // 1.
    if (std::fabs(v) >= 1) return v;
    return v < 0 ? -1 : 1;
}

// Replaces a line's values by a filtered profile.
void TakeFiltered(ProfileLine& line, AlongLineProfile&& filtered) {
    line.Values = std::move(filtered.Values);
    line.Distances = std::move(filtered.Positions);
}

}  // namespace

int ProfilePageCount(int lineCount, int linesPerPage) {
    const int per = std::max(1, linesPerPage);
    // This is ceiling division: 7 lines at 3 per page make (7 + 2) / 3 = 3 pages, and 0 lines make
    // 0 pages.
    return (lineCount + per - 1) / per;
}

void ProfilePlot::Clear() {
    Lines.clear();
    Panels.clear();
    Title.clear();
}

bool ProfilePlot::Build(CMagSurvey& survey, int plotType, ProfileState& state, double upwardHeightM,
                        double downwardHeightM) {
    Clear();
    if (survey.Lines.empty()) return false;
    // Only total field (3), vertical gradient (5), upward (6) and downward (7) continuation are
    // built here.
    if (plotType != 3 && plotType != 5 && plotType != 6 && plotType != 7) return false;
    const double s = state.ResampleSpace;
    // The negated test also turns away a NaN spacing.
    if (!(s > 0)) return false;
    // The gradient resamples at s but at most 1 m: s = 2.5 gives 1 m samples, while s = 0.5 stays
    // 0.5.
    const double spacing = plotType == 5 ? std::min(kGradientMaxSpacing, s) : s;

    int upSteps = 1, downSteps = 1;
    std::string kind = "Total Field";
    if (plotType == 5) kind = "Vert. Gradient";
    if (plotType == 6) {
        // Steps are whole multiples of the spacing. A height of 10 m at s = 3 gives 3 steps and
        // the title 9; a height at or below s keeps 1 step.
        if (s < upwardHeightM) upSteps = static_cast<int>(std::trunc(upwardHeightM / s));
        kind = "Upforward by " + FormatFixed(upSteps * s, 0);
    }
    if (plotType == 7) {
        // Downward steps are capped at kMaxDownwardSteps: 10 m at s = 2 gives min(4, 5) = 4 steps
        // and the title 8.
        if (s <= downwardHeightM)
            downSteps =
                std::min<int>(kMaxDownwardSteps, static_cast<int>(std::trunc(downwardHeightM / s)));
        kind = "Downforward by " + FormatFixed(downSteps * s, 0);
    }

    const double firstAzimuth = survey.Lines.front().Azimuth;
    for (auto& sl : survey.Lines) {
        // A line running more than 135 degrees away from the first line is resampled reversed, so
        // all profiles run the same way, and its Direction is turned by 180 degrees to match.
        const bool reversed = AzimuthDifference(firstAzimuth, sl.Azimuth) > kReversedAbove;
        ProfileLine line;
        line.Values = ResampleLine(sl, reversed, spacing, survey.BaseCorrectedOffset);
        line.Distances.resize(line.Values.size());
        for (std::size_t i = 0; i < line.Values.size(); ++i)
            line.Distances[i] = static_cast<float>(i * spacing);
        line.Direction = reversed ? Wrap360(sl.Azimuth + 180) : sl.Azimuth;
        line.Name = sl.Name;
        if (plotType == 5) TakeFiltered(line, VerticalGradientFilter(line.Values, spacing, s));
        if (plotType == 6) TakeFiltered(line, UpwardContinue(line.Values, upSteps, s));
        if (plotType == 7) TakeFiltered(line, DownwardContinue(line.Values, downSteps, s));
        Lines.push_back(std::move(line));
    }

    double xlo = kRangeStart, xhi = -kRangeStart, ylo = kRangeStart, yhi = -kRangeStart;
    bool any = false;
    for (const auto& l : Lines) {
        for (std::size_t i = 0; i < l.Values.size(); ++i) {
            any = true;
            xlo = std::min<double>(xlo, l.Distances[i]);
            xhi = std::max<double>(xhi, l.Distances[i]);
            ylo = std::min<double>(ylo, l.Values[i]);
            yhi = std::max<double>(yhi, l.Values[i]);
        }
    }
    // When no line has any value there is nothing to plot, and clearing leaves no partial result
    // behind.
    if (!any) {
        Clear();
        return false;
    }
    XMin = xlo;
    XMax = xhi;
    YMin = UnitFloor(ylo);
    YMax = UnitFloor(yhi);

    const int pages = ProfilePageCount(static_cast<int>(Lines.size()), state.LinesPerPage);
    // There is at least one page here, because a line exists, so the clamp range is valid. A page
    // index of 9 with 3 pages becomes 2 and is titled (3/3).
    state.PageIndex = std::clamp(state.PageIndex, 0, pages - 1);
    Title = kind + "(" + FormatInt(state.PageIndex + 1) + "/" + FormatInt(pages) + ")";
    return true;
}

void ProfilePlot::BuildPage(const ProfileState& state, const QRect& client) {
    Panels.clear();
    const int n = std::max(1, state.LinesPerPage);
    // The title takes 6 % of the client height, and 6 % of the rest stays free at the bottom. A
    // 500 px client gives a 30 px strip and 470 - 28 = 442 px for the panels.
    const int strip = static_cast<int>(kTitleStrip * client.height());
    TitleStrip = QRect(client.left(), client.top(), client.width(), strip);
    const int top = client.top() + strip;
    const int h0 = client.height() - strip;
    const int h = h0 - static_cast<int>(kFreeBottom * h0);
    const double span = YMax - YMin;
    for (int k = 0; k < n; ++k) {
        // Using long long keeps page x per-page from overflowing int. The last page may hold fewer
        // panels, because the loop stops at the end of Lines.
        const long long index = static_cast<long long>(state.PageIndex) * n + k;
        if (index < 0 || index >= static_cast<long long>(Lines.size())) break;
        const ProfileLine& line = Lines[static_cast<std::size_t>(index)];
        ChartPanel panel;
        panel.YLabel = line.Name;
        panel.XLabel = "Distance(m)";
        panel.Series.resize(1);
        auto& pts = panel.Series.front();
        pts.reserve(line.Values.size());
        for (std::size_t i = 0; i < line.Values.size(); ++i)
            pts.push_back({line.Distances[i], line.Values[i], true});
        panel.XMin = XMin;
        panel.XMax = XMax;
        // Every panel shares the same ranges, widened by 2 % of the value span on each side, so
        // all profiles read on one scale.
        panel.YMin = YMin - kRangeWiden * span;
        panel.YMax = YMax + kRangeWiden * span;
        panel.XDivisions = kXDivisions;
        panel.YDivisions = kYDivisions;
        // Each edge is computed from k x h / n, so rounding never accumulates and the panels tile
        // the height exactly. With h = 442 and n = 3 the edges fall at 0, 147, 294 and 442.
        const int y0 = top + static_cast<int>(static_cast<long long>(k) * h / n);
        const int y1 = top + static_cast<int>(static_cast<long long>(k + 1) * h / n);
        panel.Layout(QRect(client.left(), y0, client.width(), y1 - y0));
        Panels.push_back(std::move(panel));
    }
}

void ProfilePlot::Draw(QPainter& painter, bool hide) const {
    painter.save();
    painter.setPen(Qt::black);
    // The title font's cell is 60 % of the strip height, or 0.6 px when the strip has no height.
    painter.setFont(CellFont("Arial", std::max(1, TitleStrip.height()) * 0.6, true));
    DrawCenteredText(painter, TitleStrip, Title);
    painter.restore();
    for (std::size_t i = 0; i < Panels.size(); ++i)
        Panels[i].Draw(painter, hide, i + 1 == Panels.size());
}

}  // namespace kv
