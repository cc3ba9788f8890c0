#include "view/LocationMap.h"

#include <QPen>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/CpuFeatures.h"
#include "common/Stretches.h"
#include "common/Text.h"
#include "model/LocalFrame.h"
#include "model/MagSurvey.h"
#include "view/LocalXYCache.h"
#include "view/MapGeometry.h"
#include "view/PlotText.h"

namespace kv {

namespace {

constexpr int kGridDivisions = 6;
constexpr int kTickDecimals = 6;
// Logical offsets of labels from their anchor, multiplied by PlotScale.
constexpr double kLatLabelX = -50, kLatLabelDy = 15, kLonLabelDx = 40, kLonLabelY = -30;
constexpr double kLineLabelDx = -50, kLineLabelDy = 15;
constexpr double kTitleBottom = 1010, kTitleTop = 1160;
constexpr double kLonTitleX = 420, kLonTitleY = -80, kLatTitleX = -120, kLatTitleY = 380;
// Font heights in font-base units.
constexpr double kTickFont = 2.7, kLonTitleFont = 3.5, kLatTitleFont = 3.0, kTitleFont = 4.0;

// Everything one drawing needs to place things: the mapping, the visible window, the scale.
struct MapFrame {
    explicit MapFrame(const MapViewState& view) : Mapper(view) {}
    QTransform Transform;
    MapWindow Window;
    ReadingPixelMapper Mapper;
    double Scale = 1.0;
    double YScale = 1.0;  // device pixels per logical unit, vertically

    QPointF Device(double lx, double ly) const { return Transform.map(QPointF(lx, ly)); }
    QPoint Pixel(double east, double north) const {
        const QPointF p = Mapper(east, north);
        return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
    }
};

// The first bit at or after `from` and before `end` that is set (clear), or `end`.
std::size_t NextSet(const std::vector<std::uint64_t>& bits, std::size_t from, std::size_t end) {
    while (from < end) {
        const std::uint64_t word = bits[from / 64] >> (from % 64);
        if (word != 0) return std::min(end, from + static_cast<std::size_t>(std::countr_zero(word)));
        from = (from / 64 + 1) * 64;
    }
    return end;
}
std::size_t NextClear(const std::vector<std::uint64_t>& bits, std::size_t from, std::size_t end) {
    while (from < end) {
        const std::uint64_t word = ~bits[from / 64] >> (from % 64);
        if (word != 0) return std::min(end, from + static_cast<std::size_t>(std::countr_zero(word)));
        from = (from / 64 + 1) * 64;
    }
    return end;
}

// Stamps reading squares, skipping a centre pixel already stamped in this pass: a repaint of
// a million readings then costs one square per distinct pixel.
class SquareStamper {
public:
    SquareStamper(QPainter& painter, const QRect& client, int half, const QColor& color)
        : painter_(painter),
          client_(client.adjusted(-half, -half, half, half)),
          half_(half),
          color_(color),
          seen_(static_cast<std::size_t>(client_.width()) * client_.height(), false) {}

    void Stamp(QPoint c) {
        if (!client_.contains(c)) return;
        const std::size_t i = static_cast<std::size_t>(c.y() - client_.top()) * client_.width() +
                              (c.x() - client_.left());
        if (seen_[i]) return;
        seen_[i] = true;
        Fill(c);
    }

    // The squares of one colour cover the same pixels in any order: the centres of a pass are
    // marked on all cores, one bit per pixel of Bounds(), and their union is filled a row at a
    // time, one rectangle per run of covered pixels.
    const QRect& Bounds() const { return client_; }
    void StampMarked(const std::vector<std::uint64_t>& marked) {
        const int w = client_.width(), h = client_.height();
        // Columns client_.left() - half_ onwards: every square of a marked centre fits.
        const int columns = w + 2 * half_;
        const std::size_t words = static_cast<std::size_t>(columns + 63) / 64;
        const int depth = 2 * half_ + 1;
        // The last `depth` rows of marks, each widened to its squares' columns.
        std::vector<std::uint64_t> ring(words * static_cast<std::size_t>(depth), 0);
        std::vector<std::uint64_t> cover(words);
        const auto slot = [&](int row) { return ring.data() + words * static_cast<std::size_t>(row % depth); };
        const auto widen = [&](int row) {
            std::uint64_t* out = slot(row);
            std::fill(out, out + words, 0);
            const std::size_t first = static_cast<std::size_t>(row) * w, end = first + w;
            for (std::size_t i = NextSet(marked, first, end); i < end;
                 i = NextSet(marked, i + 1, end))
                for (std::size_t x = i - first, last = x + 2 * half_; x <= last; ++x)
                    out[x / 64] |= std::uint64_t{1} << (x % 64);
        };
        // Row r of the picture is covered by the squares of the mark rows r - half_ to r + half_.
        for (int r = -half_; r < h + half_; ++r) {
            if (r + half_ < h) widen(r + half_);
            std::fill(cover.begin(), cover.end(), 0);
            for (int m = std::max(0, r - half_); m <= std::min(h - 1, r + half_); ++m) {
                const std::uint64_t* in = slot(m);
                for (std::size_t k = 0; k < words; ++k) cover[k] |= in[k];
            }
            const auto end = static_cast<std::size_t>(columns);
            for (std::size_t from = NextSet(cover, 0, end); from < end;) {
                const std::size_t to = NextClear(cover, from, end);
                painter_.fillRect(client_.left() - half_ + static_cast<int>(from),
                                  client_.top() + r, static_cast<int>(to - from), 1, color_);
                from = NextSet(cover, to, end);
            }
        }
    }

private:
    void Fill(QPoint c) {
        painter_.fillRect(c.x() - half_, c.y() - half_, 2 * half_ + 1, 2 * half_ + 1, color_);
    }
    QPainter& painter_;
    QRect client_;
    int half_;
    QColor color_;
    std::vector<bool> seen_;
};

// The rounded pixel columns and rows of the logical coordinates in and around the frame, as
// MapFrame::Pixel rounds them: a column depends on the logical x alone and a row on y, so a
// reading's pixel is two look-ups instead of two divisions and two roundings. Everything a
// look-up reads is held by value, where a loop keeps it in registers.
class PixelLookup {
public:
    explicit PixelLookup(const MapFrame& f)
        : f_(&f),
          eastLow_(f.Window.EastLow),
          eastHigh_(f.Window.EastHigh),
          northLow_(f.Window.NorthLow),
          northHigh_(f.Window.NorthHigh),
          size_(kMapFrameSize * f.Scale),
          perEast_(Reciprocal(f.Window.EastHigh - f.Window.EastLow)),
          perNorth_(Reciprocal(f.Window.NorthHigh - f.Window.NorthLow)) {
        const auto span = [&](double logical) {
            return static_cast<std::int64_t>(std::min(logical * f.Scale, 1e6));
        };
        xFirst_ = -span(kMapWindowWidth);
        yFirst_ = -span(kMapWindowHeight);
        xs_.resize(static_cast<std::size_t>(-3 * xFirst_ + 1));
        ys_.resize(static_cast<std::size_t>(-3 * yFirst_ + 1));
        for (std::size_t i = 0; i < xs_.size(); ++i)
            xs_[i] = Round(f.Mapper.LogicalToPixel({static_cast<int>(xFirst_ + i), 0}).x());
        for (std::size_t j = 0; j < ys_.size(); ++j)
            ys_[j] = Round(f.Mapper.LogicalToPixel({0, static_cast<int>(yFirst_ + j)}).y());
    }

    QPoint operator()(double east, double north) const {
        const auto i = static_cast<std::uint64_t>(
            Axis(east, eastLow_, eastHigh_, perEast_) - xFirst_);
        const auto j = static_cast<std::uint64_t>(
            Axis(north, northLow_, northHigh_, perNorth_) - yFirst_);
        if (i < xs_.size() && j < ys_.size()) return {xs_[i], ys_[j]};
        return f_->Pixel(east, north);
    }

private:
    static int Round(double v) { return static_cast<int>(std::lround(v)); }
    // NaN for a span LogicalAxis treats apart, so that Axis always asks it.
    static double Reciprocal(double span) {
        return span != 0.0 && std::isfinite(span) ? 1.0 / span : std::nan("");
    }
    // LogicalAxis with the division by the span made a multiplication. The product is within
    // three units in the last place of the quotient, so wherever it lies clear of an integer
    // both truncate alike; LogicalAxis decides the rest.
    int Axis(double value, double lo, double hi, double per) const {
        const double v = (value - lo) * size_ * per;
        if (v > -kClear && v < kClear) {  // NaN fails
            const double whole = static_cast<double>(static_cast<int>(v));
            const double fraction = std::fabs(v - whole);
            if (fraction > kNearInteger && fraction < 1.0 - kNearInteger)
                return static_cast<int>(whole);
        }
        return LogicalAxis(value, lo, hi, size_);
    }
    static constexpr double kClear = 1e8;         // logical units
    static constexpr double kNearInteger = 1e-6;  // far above three units in the last place at kClear
    const MapFrame* f_;
    double eastLow_, eastHigh_, northLow_, northHigh_, size_, perEast_, perNorth_;
    std::int64_t xFirst_ = 0, yFirst_ = 0;
    std::vector<int> xs_, ys_;
};

// The pixels of n readings, built for any processor and for AVX2.
[[gnu::always_inline]] inline void PixelsLoop(const PixelLookup& at, const CMagRecord* r,
                                              std::size_t n, QPoint* pixels) {
    for (std::size_t i = 0; i < n; ++i) pixels[i] = at(r[i].LocalX, r[i].LocalY);
}
void PixelsOf(const PixelLookup& at, const CMagRecord* r, std::size_t n, QPoint* pixels) {
    PixelsLoop(at, r, n, pixels);
}
KV_TARGET_AVX2 void PixelsOfAvx2(const PixelLookup& at, const CMagRecord* r, std::size_t n,
                                 QPoint* pixels) {
    PixelsLoop(at, r, n, pixels);
}

// The enabled readings' squares, and the pixels of the disabled ones in reading order for
// drawing over them.
std::vector<QPoint> DrawEnabledReadings(QPainter& painter, const MapFrame& f, const QRect& client,
                                        const CMagAcq& acq) {
    const int half = static_cast<int>(kReadingHalfSize * f.Scale);
    SquareStamper stamper(painter, client, half, kEnabledReadingColor);
    const QRect bounds = stamper.Bounds();
    const std::size_t cells = static_cast<std::size_t>(bounds.width()) * bounds.height();
    constexpr std::size_t kReadingsPerStretch = 65536;
    const std::size_t parts = StretchCount(acq.Records.size(), kReadingsPerStretch);
    std::vector<std::vector<std::uint64_t>> marks(parts);
    std::vector<std::vector<QPoint>> disabled(parts);
    const CMagRecord* records = acq.Records.data();
    const PixelLookup pixel(f);
    if (parts == 1) {
        // A short flight (one of many on the survey map) is stamped as it goes, without a
        // grid of marks the size of the picture.
        for (const CMagRecord& r : acq.Records) {
            const QPoint p = pixel(r.LocalX, r.LocalY);
            if (r.MagValid)
                stamper.Stamp(p);
            else
                disabled[0].push_back(p);
        }
        return std::move(disabled[0]);
    }
    ForEachNumberedStretch(
        acq.Records.size(), parts, [&](std::size_t k, std::size_t from, std::size_t to) {
            std::vector<std::uint64_t>& mark = marks[k];
            mark.assign((cells + 63) / 64, 0);
            std::uint64_t* bits = mark.data();
            const PixelLookup at = pixel;
            const bool avx2 = HasAvx2();
            const int left = bounds.left(), top = bounds.top();
            const auto width = static_cast<unsigned>(bounds.width());
            const auto height = static_cast<unsigned>(bounds.height());
            // A block's pixels first, then its marks: each loop keeps its few values in
            // registers.
            constexpr std::size_t kBlock = 512;
            QPoint pixels[kBlock];
            for (std::size_t block = from; block < to; block += kBlock) {
                const std::size_t n = std::min(kBlock, to - block);
                const CMagRecord* r = records + block;
                (avx2 ? PixelsOfAvx2 : PixelsOf)(at, r, n, pixels);
                for (std::size_t i = 0; i < n; ++i) {
                    const QPoint p = pixels[i];
                    const auto x = static_cast<unsigned>(p.x() - left);
                    const auto y = static_cast<unsigned>(p.y() - top);
                    if (!r[i].MagValid) {
                        disabled[k].push_back(p);
                    } else if (x < width && y < height) {
                        const std::size_t cell = std::size_t{y} * width + x;
                        bits[cell / 64] |= std::uint64_t{1} << (cell % 64);
                    }
                }
            }
        });
    for (std::size_t k = 1; k < parts; ++k)
        for (std::size_t i = 0; i < marks[0].size(); ++i) marks[0][i] |= marks[k][i];
    stamper.StampMarked(marks[0]);
    for (std::size_t k = 1; k < parts; ++k)
        disabled[0].insert(disabled[0].end(), disabled[k].begin(), disabled[k].end());
    return std::move(disabled[0]);
}

void DrawDisabledReadings(QPainter& painter, const MapFrame& f, const QRect& client,
                          const std::vector<QPoint>& pixels) {
    SquareStamper stamper(painter, client, static_cast<int>(kReadingHalfSize * f.Scale),
                          kDisabledReadingColor);
    for (const QPoint& p : pixels) stamper.Stamp(p);
}

// First and last readings of a line, or false when its indices do not fit its acquisition.
bool LineEnds(const CMagSurvey& survey, const SurveyLine& line, const CMagRecord*& first,
              const CMagRecord*& last) {
    const CMagAcq* acq = LineAcquisition(survey, line);
    const int n = acq ? static_cast<int>(acq->Records.size()) : 0;
    if (line.StartIndex < 0 || line.EndIndex < 0 || line.StartIndex >= n || line.EndIndex >= n)
        return false;
    first = &acq->Records[line.StartIndex];
    last = &acq->Records[line.EndIndex];
    return true;
}

bool LineShown(const CMagSurvey& survey, const SurveyLine& line, bool wholeSurvey) {
    return wholeSurvey || line.AcqIndex == survey.CurrentAcq;
}

void DrawLineLabels(QPainter& painter, const MapFrame& f, const CMagSurvey& survey,
                    bool wholeSurvey) {
    for (const auto& line : survey.Lines) {
        const CMagRecord *a = nullptr, *b = nullptr;
        if (!LineShown(survey, line, wholeSurvey) || !LineEnds(survey, line, a, b)) continue;
        const double east = (static_cast<double>(a->LocalX) + b->LocalX) / 2;
        const double north = (static_cast<double>(a->LocalY) + b->LocalY) / 2;
        const LogicalPoint p = MapToLogical(f.Window, f.Scale, east, north);
        DrawAnchoredText(painter,
                         f.Device(p.X + kLineLabelDx * f.Scale, p.Y + kLineLabelDy * f.Scale),
                         line.Name, TextAnchor::TopLeft);
    }
}

void DrawLineSegments(QPainter& painter, const MapFrame& f, const CMagSurvey& survey,
                      bool wholeSurvey) {
    QPen pen(kLineSegmentColor, kSegmentPenWidth);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (const auto& line : survey.Lines) {
        const CMagRecord *a = nullptr, *b = nullptr;
        if (!LineShown(survey, line, wholeSurvey) || !LineEnds(survey, line, a, b)) continue;
        painter.drawLine(f.Pixel(a->LocalX, a->LocalY), f.Pixel(b->LocalX, b->LocalY));
    }
}

// The map frame in device pixels.
QRect FrameRect(const MapFrame& f) {
    const double s = kMapFrameSize * f.Scale;
    return f.Transform.mapRect(QRectF(0, 0, s, s)).toAlignedRect();
}

void DrawFrameAndGrid(QPainter& painter, const MapFrame& f) {
    const double s = kMapFrameSize * f.Scale;
    painter.save();
    painter.setTransform(f.Transform);
    QPen frame(kFrameColor, kFramePenWidth);
    frame.setCosmetic(true);
    painter.setPen(frame);
    const QPointF corners[] = {{0, 0}, {0, s}, {s, s}, {s, 0}, {0, 0}};
    painter.drawPolyline(corners, 5);
    QPen grid(kGridColor, 1);
    grid.setCosmetic(true);
    painter.setPen(grid);
    for (int k = 1; k < kGridDivisions; ++k) {
        const double at = static_cast<int>(k * s / kGridDivisions);
        painter.drawLine(QPointF(at, 0), QPointF(at, s));
        painter.drawLine(QPointF(0, at), QPointF(s, at));
    }
    painter.restore();
}

void DrawTicks(QPainter& painter, const MapFrame& f, const QFont& tickFont) {
    const double s = kMapFrameSize * f.Scale;
    const MapWindow& w = f.Window;
    painter.setFont(tickFont);
    painter.setPen(kFrameColor);
    for (int i = 0; i <= kGridDivisions; ++i) {
        const double lat = w.LatLow + i * (w.LatHigh - w.LatLow) / kGridDivisions;
        DrawAnchoredText(
            painter, f.Device(kLatLabelX * f.Scale, i * s / kGridDivisions + kLatLabelDy * f.Scale),
            FormatFixed(lat, kTickDecimals), TextAnchor::TopCenter);
        const double lon = w.LonLow + i * (w.LonHigh - w.LonLow) / kGridDivisions;
        DrawAnchoredText(
            painter, f.Device(i * s / kGridDivisions + kLonLabelDx * f.Scale, kLonLabelY * f.Scale),
            FormatFixed(lon, kTickDecimals), TextAnchor::TopRight);
    }
}

void DrawTitles(QPainter& painter, const MapFrame& f, int base, const std::string& title) {
    const double s = f.Scale;
    painter.setPen(kFrameColor);
    painter.setFont(CellFont("Times New Roman", kTitleFont * base * f.YScale, true));
    const QRectF rect = f.Transform.mapRect(
        QRectF(QPointF(0, kTitleBottom * s), QPointF(kMapFrameSize * s, kTitleTop * s)));
    DrawCenteredText(painter, rect, title);
    painter.setFont(
        CellFont("Times New Roman", static_cast<int>(kLonTitleFont * base + 0.5) * f.YScale, true));
    DrawAnchoredText(painter, f.Device(kLonTitleX * s, kLonTitleY * s), "Longitude (Degree)",
                     TextAnchor::TopLeft);
    painter.setFont(CellFont("Times New Roman", kLatTitleFont * base * f.YScale, true));
    DrawAnchoredText(painter, f.Device(kLatTitleX * s, kLatTitleY * s), "Latitude (Degree) ",
                     TextAnchor::TopLeft, true);
}

}  // namespace

std::string LocationMapTitle(const CMagSurvey& survey, const LocationMapOptions& o) {
    const CMagAcq* acq = survey.Current();
    const std::string prefix = o.WholeSurvey ? o.SurveyName : (acq ? acq->Name : std::string());
    return prefix + " Location Map";
}

bool LayoutLocationMap(CMagSurvey& survey, MapViewState& view, const LocationMapOptions& o,
                       const QRect& client, LocalXYCache* cache) {
    if (survey.Acquisitions.empty() || survey.Current() == nullptr) return false;
    PositionPrint own;
    if (cache)
        cache->Refresh(survey);
    else
        ConfirmLocalXY(survey, &own);
    MapExtent raw;
    if (!ComputeMapExtent(survey, cache ? cache->Print() : own, o.WholeSurvey || o.SurveyExtent,
                          raw))
        return false;
    StoreExtent(view, WidenExtent(raw));
    view.PlotRect[0] = client.left();
    view.PlotRect[1] = client.top();
    view.PlotRect[2] = client.left() + client.width();
    view.PlotRect[3] = client.top() + client.height();
    return true;
}

bool DrawLocationMap(QPainter& painter, CMagSurvey& survey, MapViewState& view,
                     const LocationMapOptions& o, const QRect& client, LocalXYCache* cache) {
    return LayoutLocationMap(survey, view, o, client, cache) &&
           PaintLocationMap(painter, survey, view, o);
}

bool PaintLocationMap(QPainter& painter, const CMagSurvey& survey, const MapViewState& view,
                      const LocationMapOptions& o) {
    if (survey.Acquisitions.empty() || survey.Current() == nullptr) return false;
    const QRect client = PlotRectOf(view);
    if (client.width() <= 0 || client.height() <= 0) return false;
    MapFrame f(view);
    f.Scale = view.PlotScale;
    f.Window = VisibleWindow(view);
    f.Transform = MapTransform(client, view.PlotScale);
    f.YScale = client.height() / (kMapWindowHeight * view.PlotScale);
    const int base = static_cast<int>(FontBase(painter.device()) * view.PlotScale);
    const QFont tickFont =
        CellFont("Courier New", static_cast<int>(kTickFont * base + 0.5) * f.YScale, false);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const std::string title = LocationMapTitle(survey, o);
    painter.setFont(tickFont);
    DrawFrameAndGrid(painter, f);
    // A zoomed map keeps its readings and lines inside the frame, off the tick labels.
    painter.save();
    painter.setClipRect(FrameRect(f));
    // Disabled readings go on top of the line segments: an edit must stay visible.
    if (o.WholeSurvey) {
        std::vector<QPoint> disabled;
        for (const auto& acq : survey.Acquisitions) {
            const std::vector<QPoint> own = DrawEnabledReadings(painter, f, client, acq);
            disabled.insert(disabled.end(), own.begin(), own.end());
        }
        if (!o.Hide) {
            painter.setPen(kFrameColor);
            DrawLineLabels(painter, f, survey, true);
            DrawLineSegments(painter, f, survey, true);
            DrawDisabledReadings(painter, f, client, disabled);
        }
    } else {
        const CMagAcq& acq = *survey.Current();
        const std::vector<QPoint> disabled = DrawEnabledReadings(painter, f, client, acq);
        if (o.AdvancedEdit && !o.SelectionEast.empty())
            DrawSelectionOutline(painter, view, o.SelectionEast, o.SelectionNorth,
                                 o.EditMode == kEditAddLine);
        if (!o.Hide) {
            painter.setPen(kFrameColor);
            DrawLineLabels(painter, f, survey, false);
            DrawLineSegments(painter, f, survey, false);
            DrawDisabledReadings(painter, f, client, disabled);
        }
    }
    painter.restore();
    DrawTicks(painter, f, tickFont);
    DrawTitles(painter, f, base, title);
    painter.restore();
    return true;
}

void DrawSelectionOutline(QPainter& painter, const MapViewState& view,
                          const std::vector<double>& east, const std::vector<double>& north,
                          bool green) {
    const std::size_t n = std::min(east.size(), north.size());
    if (n < 2) return;
    const MapWindow window = VisibleWindow(view);
    QPolygonF poly;
    for (std::size_t i = 0; i < n; ++i)
        poly << LogicalToPixel(view, MapToLogical(window, view.PlotScale, east[i], north[i]));
    QPen pen(green ? kGreenBandColor : kRedBandColor, kBandPenWidth, Qt::DotLine);
    pen.setCosmetic(true);
    painter.save();
    painter.setPen(pen);
    painter.drawPolyline(poly);
    painter.restore();
}

QRect PaintReadingSquares(QPainter& painter, const CMagAcq& acq, const MapViewState& view,
                          const std::vector<int>& indices) {
    const ReadingPixelMapper mapper(view);
    const int half = static_cast<int>(kReadingHalfSize * view.PlotScale);
    const QRect client = PlotRectOf(view).adjusted(-half, -half, half, half);
    if (client.isEmpty()) return {};
    // Of readings sharing a pixel only the last listed shows, as when each is drawn in turn; a
    // dense stretch of a flight then costs one square per pixel.
    std::vector<bool> seen(static_cast<std::size_t>(client.width()) * client.height(), false);
    std::vector<std::pair<QPoint, bool>> shown;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        const int i = *it;
        if (i < 0 || static_cast<std::size_t>(i) >= acq.Records.size()) continue;
        const CMagRecord& r = acq.Records[static_cast<std::size_t>(i)];
        const QPointF p = mapper(r.LocalX, r.LocalY);
        const QPoint c(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
        if (!client.contains(c)) continue;
        const std::size_t cell = static_cast<std::size_t>(c.y() - client.top()) * client.width() +
                                 (c.x() - client.left());
        if (seen[cell]) continue;
        seen[cell] = true;
        shown.push_back({c, r.MagValid});
    }
    QRect touched;
    painter.save();
    const double frame = kMapFrameSize * view.PlotScale;
    painter.setClipRect(MapTransform(PlotRectOf(view), view.PlotScale)
                            .mapRect(QRectF(0, 0, frame, frame))
                            .toAlignedRect());
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const QRect square(it->first.x() - half, it->first.y() - half, 2 * half + 1, 2 * half + 1);
        painter.fillRect(square, it->second ? kEnabledReadingColor : kDisabledReadingColor);
        touched |= square;
    }
    painter.restore();
    return touched;
}

}  // namespace kv
