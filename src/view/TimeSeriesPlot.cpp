/*
 * Turns the current acquisition of a survey into a stack of time charts: magnetic field, filtered
 * field, optional fourth difference, flight azimuth, altitude, optional levelled line and optional
 * base channel. Build fills each panel's single series and sets its axis ranges and labels. The
 * Shown flags it sets decide which panels Layout stacks under the title strip and which Paint
 * draws, so Build must run before Draw. Paint collects every panel's point pixels in parallel,
 * then stamps them one panel at a time on the shared painter.
 */
#include "view/TimeSeriesPlot.h"

#include <algorithm>
#include <cmath>

#include "common/Stretches.h"
#include "common/Stretches.h"
#include "common/TimeStamp.h"
#include "model/MagSurvey.h"
#include "processing/BaseCorrection.h"
#include "processing/LevelCorrection.h"
#include "processing/QualityControl.h"
#include "processing/SurveyLines.h"
#include "view/PlotText.h"

namespace kv {

namespace {

// A scan that meets no point leaves lo at 1e31, which is beyond kNoValue, and this is how an empty
// scan is detected.
constexpr double kRangeStart = 1e31;  // starting minimum (negated: maximum) of a value scan
constexpr double kNoValue = 1e30;     // a scan whose extreme is beyond this found no value
constexpr double kSecondsPerDivision = 60;
constexpr int kMinDivisions = 2, kMaxDivisions = 40;
constexpr double kTitleStrip = 0.06;                 // fraction of the client height for the title
constexpr double kTrackMin = -180, kTrackMax = 180;  // degrees

// Example: TimeSeconds 12 and Milliseconds 250 give 12.25 s.
double TimeOf(const CMagRecord& r) {
    return static_cast<double>(r.TimeSeconds) + r.Milliseconds / 1000.0;
}

// y range of a series, over enabled points only when enabledOnly; false when none qualifies.
bool ValueRange(const std::vector<ChartPoint>& pts, bool enabledOnly, double& lo, double& hi) {
    lo = kRangeStart;
    hi = -kRangeStart;
    for (const auto& p : pts) {
        if (enabledOnly && !p.Enabled) continue;
        lo = std::min(lo, p.Y);
        hi = std::max(hi, p.Y);
    }
    // Example: with enabledOnly and every point disabled, lo stays 1e31 > 1e30, so the result is
    // false. A NaN Y never replaces an extreme, because std::min and std::max keep their first
    // argument when the comparison fails.
    return !(lo > kNoValue || hi < -kNoValue);
}

// x range from the series' first and last points; false (panel unchanged) when they coincide.
bool TimeRange(ChartPanel& panel) {
    // Series is never empty because the constructor sizes every panel's list to one. The range
    // assumes the points are in time order.
    const auto& pts = panel.Series.front();
    if (pts.empty() || pts.front().X == pts.back().X) return false;
    panel.XMin = pts.front().X;
    panel.XMax = pts.back().X;
    return true;
}

// Time-stamped readings get a clock-time axis; readings without a date keep their seconds.
constexpr double kFirstTimeStamp = 100000000;  // s; earlier values are no logged date
// The clock choice is made once per Build, from the first record only.
void SetTimeAxis(ChartPanel& panel, bool clock) {
    panel.ClockLabels = clock;
    panel.XLabel = clock ? "Time (UTC)" : "Time(Second)";
}

// On either early return, the panel's ranges, axis and label are left as they were before the
// call. With hide set, only enabled points set the y range.
void SetValueChannel(ChartPanel& panel, bool hide, bool clock, const char* yLabel) {
    if (!TimeRange(panel)) return;
    double lo = 0, hi = 0;
    if (!ValueRange(panel.Series.front(), hide, lo, hi)) return;
    panel.YMin = lo;
    panel.YMax = hi;
    SetTimeAxis(panel, clock);
    panel.YLabel = yLabel;
    panel.YDivisions = 2;
}

// Modes 2 and 3 have their own labels. Mode 1 and any other value give "Base(nT)".
const char* BaseLabel(int baseMode) {
    if (baseMode == 2) return "Base.by Raw";
    if (baseMode == 3) return "Base.by Flt";
    return "Base(nT)";
}

// Needs at least one record, which Build checks before calling.
std::string SeriesTitle(const CMagAcq& acq) {
    const auto& first = acq.Records.front();
    const auto& last = acq.Records.back();
    return acq.Name + " ( " + FormatDateTime(first.TimeSeconds) + "----" +
           FormatDateTime(last.TimeSeconds) + ",   " +
           FormatDuration(last.TimeSeconds - first.TimeSeconds) + " )";
}

}  // namespace

// Example: 600 s gives 10 divisions, 30 s gives 0 and is raised to 2, and 5000 s gives 83 and is
// capped at 40. A NaN or negative span fails the >= test and also gives 2.
int TimeDivisions(double spanSeconds) {
    const double d = std::trunc(spanSeconds / kSecondsPerDivision);
    if (!(d >= kMinDivisions)) return kMinDivisions;
    return d > kMaxDivisions ? kMaxDivisions : static_cast<int>(d);
}

// One series per panel, so that Series.front() is valid from construction onward.
TimeSeriesPlot::TimeSeriesPlot() {
    for (ChartPanel* p : {&MagPanel, &FltMagPanel, &TrackPanel, &AltitudePanel, &LevelPanel,
                          &BasePanel, &FourthDiffPanel})
        p->Series.resize(1);
}

// Returns false, with every panel untouched, when there is no current acquisition or it has no
// records.
bool TimeSeriesPlot::Build(const CMagSurvey& survey, bool hide, bool fourthDifference) {
    const CMagAcq* acq = survey.Current();
    if (acq == nullptr || acq->Records.empty()) return false;
    AcqIndex = survey.CurrentAcq;
    const bool clock = TimeOf(acq->Records.front()) >= kFirstTimeStamp;
    for (ChartPanel* p : {&MagPanel, &FltMagPanel, &TrackPanel, &AltitudePanel, &LevelPanel,
                          &BasePanel, &FourthDiffPanel})
        p->ClearSeries();
    auto& mag = MagPanel.Series.front();
    auto& flt = FltMagPanel.Series.front();
    auto& track = TrackPanel.Series.front();
    auto& alt = AltitudePanel.Series.front();
    auto& base = BasePanel.Series.front();
    const std::size_t n = acq->Records.size();
    for (auto* s : {&mag, &flt, &track, &alt}) s->reserve(n);
    BaseShown = acq->HasBase;
    // Mode 1 plots the raw base and modes 2 and 3 the corrected value. For other modes the panel
    // is still shown, but its series stays empty.
    const bool baseValues = BaseShown && acq->BaseMode >= 1 && acq->BaseMode <= 3;
    if (baseValues) base.reserve(n);
    const double offset = survey.BaseCorrectedOffset;
    for (const auto& r : acq->Records) {
        const double t = TimeOf(r);
        // One flag, MagValid, enables a reading on every channel, so hide filters all panels
        // alike.
        const bool on = r.MagValid;
        mag.push_back({t, r.Mag, on});
        flt.push_back({t, r.FltMag, on});
        track.push_back({t, r.Track, on});
        alt.push_back({t, r.Altitude, on});
        if (baseValues)
            base.push_back(
                {t, acq->BaseMode == 1 ? r.Base : BaseCorrectedValue(*acq, r, offset), on});
    }

    FourthDiffShown = fourthDifference;
    if (FourthDiffShown) {
        const std::vector<double> d4 = FourthDifference(*acq);
        auto& pts = FourthDiffPanel.Series.front();
        pts.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const CMagRecord& r = acq->Records[i];
            // Assumes FourthDifference gives one value per record. Undefined differences are
            // plotted as 0.
            pts.push_back({TimeOf(r), std::isnan(d4[i]) ? 0.0 : d4[i], r.MagValid});
        }
        SetValueChannel(FourthDiffPanel, hide, clock, "4th Diff(nT)");
    }

    LevelShown = !LinesOfAcquisition(survey, -1).empty();
    if (LevelShown) {
        const LevelledSeriesResult lv = LevelledSeries(survey);
        auto& pts = LevelPanel.Series.front();
        pts.reserve(lv.Points.size());
        for (const auto& p : lv.Points) pts.push_back({p.TimeS, p.Value, p.Valid});
        LevelPanel.YLabel = lv.Title;
        double lo = 0, hi = 0;
        // The level range always spans all points, disabled ones included, whatever hide says.
        if (ValueRange(pts, false, lo, hi)) {
            LevelPanel.YMin = lo;
            LevelPanel.YMax = hi;
        }
        SetTimeAxis(LevelPanel, clock);
        LevelPanel.YDivisions = 2;
    }

    Title = SeriesTitle(*acq);
    SetValueChannel(MagPanel, hide, clock, "Mag(nT)");
    SetValueChannel(FltMagPanel, hide, clock, "FltMag(nT)");
    SetValueChannel(AltitudePanel, hide, clock, "Altitude(m)");
    // The azimuth axis has a fixed range, so only the time span can make it fail.
    if (TimeRange(TrackPanel)) {
        TrackPanel.YMin = kTrackMin;
        TrackPanel.YMax = kTrackMax;
        SetTimeAxis(TrackPanel, clock);
        TrackPanel.YLabel = "Flight Azim";
        TrackPanel.YDivisions = 4;
    }
    if (BaseShown) {
        SetValueChannel(BasePanel, hide, clock, BaseLabel(acq->BaseMode));
        // Set again after SetValueChannel, because that call leaves the label unset when the base
        // series is empty or has no value.
        BasePanel.YLabel = BaseLabel(acq->BaseMode);
    }
    // The level curve is read against the same clock as the channels above it.
    const double t0 = TimeOf(acq->Records.front());
    const double t1 = TimeOf(acq->Records.back());
    // When t0 equals t1, the level panel keeps whatever x range it had before.
    if (LevelShown && t0 != t1) {
        LevelPanel.XMin = t0;
        LevelPanel.XMax = t1;
    }
    const int divisions = TimeDivisions(t1 - t0);
    for (ChartPanel* p : Shown()) p->XDivisions = divisions;
    // Hidden panels get the count as well, so every panel carries the division count of the latest
    // Build.
    if (!LevelShown) LevelPanel.XDivisions = divisions;
    if (!BaseShown) BasePanel.XDivisions = divisions;
    if (!FourthDiffShown) FourthDiffPanel.XDivisions = divisions;
    return true;
}

// This is the top-to-bottom stacking order that Layout and Paint follow. Mag, FltMag, Track and
// Altitude are always present, so the list never has fewer than four entries.
std::vector<ChartPanel*> TimeSeriesPlot::Shown() {
    std::vector<ChartPanel*> v{&MagPanel, &FltMagPanel};
    if (FourthDiffShown) v.push_back(&FourthDiffPanel);
    v.insert(v.end(), {&TrackPanel, &AltitudePanel});
    if (LevelShown) v.push_back(&LevelPanel);
    if (BaseShown) v.push_back(&BasePanel);
    return v;
}

std::vector<const ChartPanel*> TimeSeriesPlot::Shown() const {
    // Reuses the non-const list, which only reads the Shown flags.
    auto v = const_cast<TimeSeriesPlot*>(this)->Shown();
    return {v.begin(), v.end()};
}

void TimeSeriesPlot::Layout(const QRect& client) {
    // Example: a client 500 high gives a 30-pixel strip and 470 for the charts. Seven panels get
    // 67 rows each, and the single leftover row at the bottom stays unused.
    const int strip = static_cast<int>(kTitleStrip * client.height());
    TitleStrip = QRect(client.left(), client.top(), client.width(), strip);
    const int chartTop = client.top() + strip;
    const int chartHeight = client.height() - strip;
    auto panels = Shown();
    const int k = static_cast<int>(panels.size());
    const int h = chartHeight / k;
    for (int i = 0; i < k; ++i)
        panels[i]->Layout(QRect(client.left(), chartTop + i * h, client.width(), h));
}

void TimeSeriesPlot::Draw(QPainter& painter, const QRect& client, bool hide) {
    Layout(client);
    Paint(painter, hide);
}

void TimeSeriesPlot::Paint(QPainter& painter, bool hide) const {
    painter.save();
    painter.setPen(Qt::black);
    // The title font is 60% of the strip height.
    painter.setFont(CellFont("Arial", TitleStrip.height() * 0.6, true));
    DrawCenteredText(painter, TitleStrip, Title);
    painter.restore();
    auto panels = Shown();
    // Each panel walks every reading of the flight to find its pixels: the panels are shared
    // among the cores, and only the stamping is left to the painter.
    std::vector<ChartPanel::PointPixels> pixels(panels.size());
    const std::size_t parts = StretchCount(panels.size(), 1);
    // Each call of the lambda fills only the slots of its own from..to range of pixels, and it
    // does not touch the painter.
    ForEachNumberedStretch(panels.size(), parts,
                           [&](std::size_t, std::size_t from, std::size_t to) {
                               for (std::size_t i = from; i < to; ++i)
                                   pixels[i] = panels[i]->CollectPoints(hide);
                           });
    // Stamping stays on this thread because the painter is shared. Only the bottom panel is passed
    // true.
    for (std::size_t i = 0; i < panels.size(); ++i)
        panels[i]->Draw(painter, hide, i + 1 == panels.size(), &pixels[i]);
}

}  // namespace kv
