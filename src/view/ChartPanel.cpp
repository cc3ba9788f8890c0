#include "view/ChartPanel.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPen>
#include <algorithm>
#include <climits>
#include <cmath>

#include "common/Text.h"
#include "view/PlotText.h"

namespace kv {

namespace {

constexpr double kZeroLabel = 1e-14;          // tick values closer to 0 are written as 0
constexpr double kLargestRoundable = 9e18;    // beyond this llround would overflow
constexpr int kPointHalf = 2;                 // point circles span (p - 2) .. (p + 2)
constexpr int kTickLength = 4;                // pixels
constexpr int kLabelGap = 3;                  // pixels between a tick label and the area
const QColor kAxisColor{0, 0, 0};
const QColor kGridLineColor{192, 192, 192};
const QColor kEnabledPoint{0, 0, 255};
const QColor kDisabledPoint{192, 192, 192};

int Rnd(double v) { return static_cast<int>(std::round(v)); }

// Pixel offsets far outside any area are held at +-1e9 so the conversion to int cannot overflow.
constexpr double kFarPixel = 1e9;
int ToPixel(double v) {
    if (!(v > -kFarPixel)) return static_cast<int>(-kFarPixel);
    if (!(v < kFarPixel)) return static_cast<int>(kFarPixel);
    return static_cast<int>(v);
}

QImage PointSprite(const QColor& color) {
    QImage img(2 * kPointHalf + 1, 2 * kPointHalf + 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(color);
    p.setBrush(color);
    p.drawEllipse(QRect(0, 0, 2 * kPointHalf, 2 * kPointHalf));
    return img;
}

// Position of tick i of n between lo and hi, in pixels from 0 to size.
double TickValue(double lo, double hi, int i, int n) { return lo + i * (hi - lo) / n; }

}  // namespace

std::string TickLabel(double v, bool integerLabels, int decimals) {
    if (std::fabs(v) < kZeroLabel) v = 0;
    if (integerLabels && (v == 0 || std::fabs(v) > 1)) {
        if (std::fabs(v) >= kLargestRoundable || !std::isfinite(v)) return FormatFixed(v, 0);
        return FormatInt(std::llround(v));
    }
    std::string s = FormatFixed(v, decimals);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

void ChartPanel::Layout(const QRect& strip) {
    const int w = strip.width();
    const int h = strip.height();
    int yLabelWidth = 0;
    if (Compact) {
        // Compact panels are stacked without gaps: a narrow top margin, and room below for the
        // tick labels and, on the bottom panel, the axis title.
        const int side = Rnd(0.04 * w);
        const int shift = static_cast<int>(0.02 * w);
        const int top = Rnd(0.06 * h);
        const int bottom = Rnd(0.25 * h);
        PlotArea = QRect(strip.left() + side + shift, strip.top() + top, w - 2 * side,
                         h - top - bottom);
        yLabelWidth = static_cast<int>(Rnd(0.12 * w) * 0.5);
    } else {
        const int side = Rnd(0.15 * w);
        const int vert = Rnd(0.15 * h);
        PlotArea = QRect(strip.left() + side, strip.top() + vert, w - 2 * side, h - 2 * vert);
        yLabelWidth = Rnd(0.12 * w);
    }
    const int band = Rnd(0.12 * h);
    YLabelArea = QRect(PlotArea.left() - yLabelWidth, PlotArea.top(), yLabelWidth, PlotArea.height());
    TitleArea = QRect(PlotArea.left(), PlotArea.top() - band, PlotArea.width(), band);
    XLabelArea = QRect(PlotArea.left(), PlotArea.top() + PlotArea.height(), PlotArea.width(), band);
}

bool ChartPanel::InRange(double x, double y) const {
    return x >= XMin && x <= XMax && y >= YMin && y <= YMax;
}

QPoint ChartPanel::PixelOf(double x, double y) const {
    const int left = PlotArea.left();
    const int width = PlotArea.width();
    const int height = PlotArea.height();
    const int bottom = PlotArea.top() + height;
    const double xs = XMax - XMin;
    const double ys = YMax - YMin;
    const int px = xs != 0 ? left + ToPixel((x - XMin) * width / xs) : left + width / 2;
    const int py = ys != 0 ? ToPixel(bottom - (y - YMin) * height / ys) : bottom - height / 2;
    return {px, py};
}

std::vector<int> ChartPanel::PointsInRect(const QRect& rect) const {
    std::vector<int> out;
    if (Series.empty()) return out;
    const auto& pts = Series.front();
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (InRange(pts[i].X, pts[i].Y) && rect.contains(PixelOf(pts[i].X, pts[i].Y)))
            out.push_back(static_cast<int>(i));
    return out;
}

void ChartPanel::ClearSeries() {
    for (auto& s : Series) s.clear();
}

void ChartPanel::DrawPoints(QPainter& painter, bool hide) const {
    if (Series.empty() || PlotArea.isEmpty()) return;
    const auto& pts = Series.front();
    // One sprite per distinct pixel and pass: dense series cost what the area can show.
    const QRect area = PlotArea.adjusted(0, 0, 1, 1);
    std::vector<bool> seen;
    for (int pass = 0; pass < 2; ++pass) {
        const bool enabled = pass == 0;
        if (!enabled && hide) break;
        const QImage sprite = PointSprite(enabled ? kEnabledPoint : kDisabledPoint);
        seen.assign(static_cast<std::size_t>(area.width()) * area.height(), false);
        for (const auto& p : pts) {
            if (p.Enabled != enabled || !InRange(p.X, p.Y)) continue;
            const QPoint c = PixelOf(p.X, p.Y);
            if (!area.contains(c)) continue;
            const std::size_t i =
                static_cast<std::size_t>(c.y() - area.top()) * area.width() + (c.x() - area.left());
            if (seen[i]) continue;
            seen[i] = true;
            painter.drawImage(c.x() - kPointHalf, c.y() - kPointHalf, sprite);
        }
    }
}

void ChartPanel::Draw(QPainter& painter, bool hide, bool bottomPanel) const {
    if (PlotArea.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int left = PlotArea.left();
    const int top = PlotArea.top();
    const int right = left + PlotArea.width();
    const int bottom = top + PlotArea.height();
    const double band = std::max(1, XLabelArea.height());
    const QFont tickFont = CellFont("Arial", band * 0.8, false);
    QPen gridPen(kGridLineColor, 1, Qt::DotLine);

    // Vertical grid and x tick labels; a label overlapping the previous one is skipped.
    painter.setFont(tickFont);
    const QFontMetrics fm(tickFont);
    int lastLabelRight = INT_MIN;
    for (int i = 0; i <= XDivisions && XDivisions > 0; ++i) {
        const double v = TickValue(XMin, XMax, i, XDivisions);
        const int x = left + static_cast<int>(static_cast<double>(i) * PlotArea.width() / XDivisions);
        if (i > 0 && i < XDivisions) {
            painter.setPen(gridPen);
            painter.drawLine(x, top, x, bottom);
        }
        painter.setPen(kAxisColor);
        painter.drawLine(x, bottom, x, bottom + kTickLength);
        const std::string text = TickLabel(v, IntegerLabels, Decimals);
        const int tw = fm.horizontalAdvance(DisplayText(text));
        // The last label is pulled in to end at the area's right edge rather than be cut off.
        const int cx = std::min(x, right + kLabelGap - (tw + 1) / 2);
        if (cx - tw / 2 <= lastLabelRight + kLabelGap) continue;
        DrawAnchoredText(painter, QPointF(cx, bottom + kTickLength), text, TextAnchor::TopCenter);
        lastLabelRight = cx + tw / 2;
    }
    // Horizontal grid and y tick labels.
    for (int j = 0; j <= YDivisions && YDivisions > 0; ++j) {
        const double v = TickValue(YMin, YMax, j, YDivisions);
        const int y = bottom - static_cast<int>(static_cast<double>(j) * PlotArea.height() / YDivisions);
        if (j > 0 && j < YDivisions) {
            painter.setPen(gridPen);
            painter.drawLine(left, y, right, y);
        }
        painter.setPen(kAxisColor);
        painter.drawLine(left - kTickLength, y, left, y);
        DrawAnchoredText(painter, QPointF(left - kTickLength - kLabelGap, y - fm.height() / 2.0),
                         TickLabel(v, IntegerLabels, Decimals), TextAnchor::TopRight);
    }
    // Frame of the data area.
    painter.setPen(kAxisColor);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(left, top, PlotArea.width(), PlotArea.height()));

    // Axis titles: the y title reads upwards along the left edge of its area, centred on it;
    // the x title goes under the ticks.
    const QFont yTitleFont = CellFont("Courier New", band * 0.9, true);
    painter.setFont(yTitleFont);
    if (!YLabel.empty()) {
        const QFontMetricsF tm(yTitleFont);
        const double length = tm.horizontalAdvance(DisplayText(YLabel));
        const double x = YLabelArea.left() + fm.height() + 2 - tm.height();
        const double y = YLabelArea.top() + (YLabelArea.height() + length) / 2;
        DrawUpwardText(painter, QPointF(x, y), YLabel);
    }
    if ((bottomPanel || !Compact) && !XLabel.empty()) {
        painter.setFont(CellFont("Arial", band * 0.9, true));
        DrawAnchoredText(painter, QPointF(left + PlotArea.width() / 2.0, XLabelArea.bottom() + 1),
                         XLabel, TextAnchor::TopCenter);
    }
    DrawPoints(painter, hide);
    painter.restore();
}

}  // namespace kv
