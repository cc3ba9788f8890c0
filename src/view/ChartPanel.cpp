#include "view/ChartPanel.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPen>
#include <algorithm>
#include <climits>
#include <cmath>

#include "common/Text.h"
#include "common/TimeStamp.h"
#include "view/PlotText.h"

namespace kv {

namespace {

constexpr double kZeroLabel = 1e-14;        // tick values closer to 0 are written as 0
constexpr double kLargestRoundable = 9e18;  // beyond this llround would overflow
constexpr int kPointHalf = 2;               // point circles span (p - 2) .. (p + 2)
constexpr int kTickLength = 4;              // pixels
constexpr int kLabelGap = 3;                // pixels between a tick label and the area
const QColor kAxisColor{0, 0, 0};
const QColor kGridLineColor{192, 192, 192};
const QColor kEnabledPoint{0, 0, 255};
const QColor kDisabledPoint{192, 192, 192};

int Rnd(double v) {
    return static_cast<int>(std::round(v));
}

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

// The circles of many points stamped into one transparent layer covering the area plus the
// circles' overhang: the same pixels as one sprite drawn per point, at one blit per pass.
QImage StampedPoints(QSize area, QPoint origin, const std::vector<QPoint>& centres,
                     const QColor& color) {
    const QImage sprite = PointSprite(color);
    std::vector<std::pair<QPoint, QRgb>> footprint;
    for (int y = 0; y < sprite.height(); ++y)
        for (int x = 0; x < sprite.width(); ++x)
            if (qAlpha(sprite.pixel(x, y)) != 0)
                footprint.push_back({QPoint(x, y), sprite.pixel(x, y)});
    QImage layer(area.width() + 2 * kPointHalf, area.height() + 2 * kPointHalf,
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QRgb* bits = reinterpret_cast<QRgb*>(layer.bits());
    const std::size_t stride = static_cast<std::size_t>(layer.bytesPerLine()) / sizeof(QRgb);
    for (auto& f : footprint) f.second = qPremultiply(f.second);
    for (const QPoint& c : centres) {
        const int left = c.x() - origin.x(), top = c.y() - origin.y();
        for (const auto& [offset, rgb] : footprint)
            bits[static_cast<std::size_t>(top + offset.y()) * stride + left + offset.x()] = rgb;
    }
    return layer;
}

// Position of tick i of n between lo and hi, in pixels from 0 to size.
double TickValue(double lo, double hi, int i, int n) {
    return lo + i * (hi - lo) / n;
}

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

std::string ClockTickLabel(double seconds, bool withDate) {
    const std::string text = FormatDateTime(static_cast<std::int64_t>(std::floor(seconds)));
    constexpr std::size_t kClockStart = 11;  // "yyyy-mm-dd " before the clock time
    if (text.size() <= kClockStart) return text;
    return withDate ? text : text.substr(kClockStart);
}

bool SpansMidnight(double lo, double hi) {
    constexpr double kSecondsPerDay = 86400;
    return std::floor(lo / kSecondsPerDay) != std::floor(hi / kSecondsPerDay);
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
        PlotArea =
            QRect(strip.left() + side + shift, strip.top() + top, w - 2 * side, h - top - bottom);
        yLabelWidth = static_cast<int>(Rnd(0.12 * w) * 0.5);
    } else {
        const int side = Rnd(0.15 * w);
        const int vert = Rnd(0.15 * h);
        PlotArea = QRect(strip.left() + side, strip.top() + vert, w - 2 * side, h - 2 * vert);
        yLabelWidth = Rnd(0.12 * w);
    }
    const int band = Rnd(0.12 * h);
    YLabelArea =
        QRect(PlotArea.left() - yLabelWidth, PlotArea.top(), yLabelWidth, PlotArea.height());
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

ChartPanel::PointPixels ChartPanel::CollectPoints(bool hide) const {
    PointPixels pixels;
    if (Series.empty() || PlotArea.isEmpty()) return pixels;
    const auto& pts = Series.front();
    // One sprite per distinct pixel and state: dense series cost what the area can show. One
    // walk over the points sorts the pixels into the enabled and the disabled lists, in point
    // order, and the enabled ones are drawn first as before.
    const QRect area = PlotArea.adjusted(0, 0, 1, 1);
    const std::size_t cells = static_cast<std::size_t>(area.width()) * area.height();
    std::vector<bool> seen[2] = {std::vector<bool>(cells, false),
                                 std::vector<bool>(hide ? 0 : cells, false)};
    // PixelOf with its constants taken once: this loop runs over every reading of a flight.
    const int left = PlotArea.left(), top = PlotArea.top();
    const int width = PlotArea.width(), height = PlotArea.height();
    const int bottom = top + height;
    const double xs = XMax - XMin, ys = YMax - YMin;
    const int areaRight = area.left() + area.width(), areaBottom = area.top() + area.height();
    for (const auto& p : pts) {
        const int pass = p.Enabled ? 0 : 1;
        if ((pass == 1 && hide) || !InRange(p.X, p.Y)) continue;
        const int px = xs != 0 ? left + ToPixel((p.X - XMin) * width / xs) : left + width / 2;
        const int py = ys != 0 ? ToPixel(bottom - (p.Y - YMin) * height / ys) : bottom - height / 2;
        if (px < area.left() || py < area.top() || px >= areaRight || py >= areaBottom) continue;
        const std::size_t i =
            static_cast<std::size_t>(py - area.top()) * area.width() + (px - area.left());
        if (seen[pass][i]) continue;
        seen[pass][i] = true;
        pixels[pass].emplace_back(px, py);
    }
    return pixels;
}

void ChartPanel::DrawPoints(QPainter& painter, bool hide) const {
    DrawPoints(painter, CollectPoints(hide));
}

void ChartPanel::DrawPoints(QPainter& painter, const PointPixels& pixels) const {
    const QRect area = PlotArea.adjusted(0, 0, 1, 1);
    for (int pass = 0; pass < 2; ++pass)
        if (!pixels[pass].empty())
            painter.drawImage(area.left() - kPointHalf, area.top() - kPointHalf,
                              StampedPoints(area.size(), area.topLeft(), pixels[pass],
                                            pass == 0 ? kEnabledPoint : kDisabledPoint));
}

void ChartPanel::Draw(QPainter& painter, bool hide, bool bottomPanel,
                      const PointPixels* collected) const {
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
    const bool withDate = ClockLabels && SpansMidnight(XMin, XMax);
    for (int i = 0; i <= XDivisions && XDivisions > 0; ++i) {
        const double v = TickValue(XMin, XMax, i, XDivisions);
        const int x =
            left + static_cast<int>(static_cast<double>(i) * PlotArea.width() / XDivisions);
        if (i > 0 && i < XDivisions) {
            painter.setPen(gridPen);
            painter.drawLine(x, top, x, bottom);
        }
        painter.setPen(kAxisColor);
        painter.drawLine(x, bottom, x, bottom + kTickLength);
        const std::string text =
            ClockLabels ? ClockTickLabel(v, withDate) : TickLabel(v, IntegerLabels, Decimals);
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
        const int y =
            bottom - static_cast<int>(static_cast<double>(j) * PlotArea.height() / YDivisions);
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
    if (collected)
        DrawPoints(painter, *collected);
    else
        DrawPoints(painter, hide);
    painter.restore();
}

}  // namespace kv
