// One chart with its own axes: a data area, tick labels, axis titles and points. The time-series
// and profile plots are stacks of these panels.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <array>
#include <string>
#include <vector>

namespace kv {

struct ChartPoint {
    double X = 0;
    double Y = 0;
    bool Enabled = true;
};

class ChartPanel {
public:
    QRect PlotArea;                               // data area, device pixels
    QRect TitleArea;                              // above PlotArea
    QRect XLabelArea;                             // below PlotArea
    QRect YLabelArea;                             // left of PlotArea
    std::vector<std::vector<ChartPoint>> Series;  // only the first list is drawn
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    std::string XLabel;
    std::string YLabel;
    int XDivisions = 0;  // intervals between ticks
    int YDivisions = 0;
    int Decimals = 4;  // decimals of non-integer tick labels
    bool IntegerLabels = true;
    bool Compact = true;
    // x values are time stamps (s since 1970, UTC): the x ticks read as clock times.
    bool ClockLabels = false;

    // Lays the panel out in its strip (device pixels).
    void Layout(const QRect& strip);

    // The distinct pixels of the first series' points, enabled ([0]) and disabled ([1], empty
    // with hide), each in point order. Reads the panel only, so panels collect side by side.
    using PointPixels = std::array<std::vector<QPoint>, 2>;
    PointPixels CollectPoints(bool hide) const;

    // Axes, grid, tick labels, axis titles and points (the collected ones when given). With hide,
    // disabled points are not drawn. The bottom panel of a stack writes its x-axis title; panels
    // above it only their tick labels.
    void Draw(QPainter& painter, bool hide, bool bottomPanel,
              const PointPixels* collected = nullptr) const;

    // Points of the first series: enabled ones first, then (unless hide) disabled ones.
    void DrawPoints(QPainter& painter, bool hide) const;
    void DrawPoints(QPainter& painter, const PointPixels& pixels) const;

    // True when (x, y) lies within the axis ranges.
    bool InRange(double x, double y) const;

    // Device pixel of a data point: px = left + trunc((x - XMin) width / (XMax - XMin)),
    // py = trunc(bottom - (y - YMin) height / (YMax - YMin)), bottom = top + height. On an axis
    // whose range is empty every point lies in the middle of the area.
    QPoint PixelOf(double x, double y) const;

    // Indices of the first series' points within the ranges whose pixel lies in the rectangle
    // (edges included), ascending.
    std::vector<int> PointsInRect(const QRect& rect) const;

    // Clears the series, keeping the ranges and titles.
    void ClearSeries();
};

// Tick label of a value: integers beyond +-1 (and 0) when integer labels are on, otherwise the
// fixed notation with `decimals` decimals and trailing zeros and point removed.
std::string TickLabel(double value, bool integerLabels, int decimals);

// Tick label of a time stamp (s since 1970, UTC): "hh:mm:ss", or "yyyy-mm-dd hh:mm:ss" when the
// axis spans more than one day's date.
std::string ClockTickLabel(double seconds, bool withDate);
// Whether an axis from lo to hi (s since 1970) crosses midnight.
bool SpansMidnight(double lo, double hi);

}  // namespace kv
