#include "view/ReadingSquares.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "common/CpuFeatures.h"
#include "common/Stretches.h"
#include "model/MagSurvey.h"
#include "view/LocationMap.h"

namespace kv {

namespace {

// The first bit at or after `from` and before `end` that is `set`, or `end`.
std::size_t NextBit(const std::vector<std::uint64_t>& bits, std::size_t from, std::size_t end,
                    bool set) {
    while (from < end) {
        const std::uint64_t word = (set ? bits[from / 64] : ~bits[from / 64]) >> (from % 64);
        if (word != 0)
            return std::min(end, from + static_cast<std::size_t>(std::countr_zero(word)));
        from = (from / 64 + 1) * 64;
    }
    return end;
}
std::size_t NextSet(const std::vector<std::uint64_t>& bits, std::size_t from, std::size_t end) {
    return NextBit(bits, from, end, true);
}
std::size_t NextClear(const std::vector<std::uint64_t>& bits, std::size_t from, std::size_t end) {
    return NextBit(bits, from, end, false);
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
        const auto slot = [&](int row) {
            return ring.data() + words * static_cast<std::size_t>(row % depth);
        };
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
        const auto i =
            static_cast<std::uint64_t>(Axis(east, eastLow_, eastHigh_, perEast_) - xFirst_);
        const auto j =
            static_cast<std::uint64_t>(Axis(north, northLow_, northHigh_, perNorth_) - yFirst_);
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
    static constexpr double kClear = 1e8;  // logical units
    static constexpr double kNearInteger =
        1e-6;  // far above three units in the last place at kClear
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

}  // namespace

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
    ForEachNumberedStretch(acq.Records.size(), parts,
                           [&](std::size_t k, std::size_t from, std::size_t to) {
                               std::vector<std::uint64_t>& mark = marks[k];
                               mark.assign((cells + 63) / 64, 0);
                               std::uint64_t* bits = mark.data();
                               const PixelLookup at = pixel;
                               const bool avx2 = HasAvx2();
                               const int left = bounds.left(), top = bounds.top();
                               const auto width = static_cast<unsigned>(bounds.width());
                               const auto height = static_cast<unsigned>(bounds.height());
                               // A block's pixels first, then its marks: each loop keeps its few
                               // values in registers.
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

}  // namespace kv
