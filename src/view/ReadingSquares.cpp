#include "view/ReadingSquares.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "common/CpuFeatures.h"
#if KV_AVX2_BUILDS
#include <immintrin.h>
#endif
#include "common/Stretches.h"
#include "model/MagSurvey.h"
#include "view/LocationMap.h"

namespace kv {

namespace {

std::size_t WordsOf(const QRect& bounds) {
    return (static_cast<std::size_t>(bounds.width()) * bounds.height() + 63) / 64;
}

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
// a million readings then costs one square per distinct pixel. The pixels stamped are kept in
// bits the caller lends.
class SquareStamper {
public:
    SquareStamper(QPainter& painter, const QRect& client, int half, const QColor& color,
                  PixelBits& seen)
        : painter_(painter),
          client_(client.adjusted(-half, -half, half, half)),
          half_(half),
          color_(color),
          seen_(seen) {}
    SquareStamper(const SquareStamper&) = delete;
    SquareStamper& operator=(const SquareStamper&) = delete;
    ~SquareStamper() {
        if (rects_.empty()) return;
        // Solid rectangles without an outline fill exactly their pixels, as fillRect does.
        painter_.save();
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(color_);
        painter_.drawRects(rects_.data(), static_cast<int>(rects_.size()));
        painter_.restore();
    }

    void Stamp(QPoint c) {
        if (!client_.contains(c)) return;
        const std::size_t i = static_cast<std::size_t>(c.y() - client_.top()) * client_.width() +
                              (c.x() - client_.left());
        // Cleared at the first square: a stamper that only fills marked runs needs none.
        if (!seenCleared_) {
            seen_.assign(WordsOf(client_), 0);
            seenCleared_ = true;
        }
        std::uint64_t& word = seen_[i / 64];
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if (word & bit) return;
        word |= bit;
        Fill(c);
    }

    // The squares of one colour cover the same pixels in any order: the centres of a pass are
    // marked on all cores, one bit per pixel of Bounds(), and their union is filled by runs of
    // covered pixels, each run once for all the rows it spans unchanged.
    const QRect& Bounds() const { return client_; }
    void StampMarked(const std::vector<std::uint64_t>& marked) {
        const int w = client_.width(), h = client_.height();
        // Columns client_.left() - half_ onwards: every square of a marked centre fits.
        const int columns = w + 2 * half_;
        const std::size_t words = static_cast<std::size_t>(columns + 63) / 64;
        const int depth = 2 * half_ + 1;
        // The last `depth` rows of marks, each widened to its squares' columns.
        std::vector<std::uint64_t> ring(words * static_cast<std::size_t>(depth), 0);
        std::vector<std::uint64_t> cover(words), centres(words);
        const auto slot = [&](int row) {
            return ring.data() + words * static_cast<std::size_t>(row % depth);
        };
        // Whether a slot of the ring holds any mark: most rows of a map of lines hold none.
        std::vector<char> marks(static_cast<std::size_t>(depth), 0);
        // A row's marks moved to bit 0, then each spread over the 2 half_ + 1 columns of its
        // square, a word at a time.
        const auto widen = [&](int row) {
            const std::size_t first = static_cast<std::size_t>(row) * w;
            const std::size_t firstWord = first / 64, endWord = (first + w + 63) / 64;
            char& some = marks[static_cast<std::size_t>(row % depth)];
            if (std::all_of(marked.begin() + firstWord, marked.begin() + endWord,
                            [](std::uint64_t word) { return word == 0; })) {
                if (some) std::fill(slot(row), slot(row) + words, 0);
                some = 0;
                return;
            }
            some = 1;
            for (std::size_t k = 0; k < words; ++k) {
                const std::size_t from = 64 * k;
                if (from >= static_cast<std::size_t>(w)) {
                    centres[k] = 0;
                    continue;
                }
                const std::size_t at = first + from, word = at / 64, shift = at % 64;
                std::uint64_t bits = marked[word] >> shift;
                if (shift != 0 && word + 1 < marked.size())
                    bits |= marked[word + 1] << (64 - shift);
                const std::size_t left = static_cast<std::size_t>(w) - from;
                if (left < 64) bits &= (std::uint64_t{1} << left) - 1;
                centres[k] = bits;
            }
            std::uint64_t* out = slot(row);
            std::copy(centres.begin(), centres.end(), out);
            for (int s = 1; s <= 2 * half_; ++s) {
                const std::size_t skip = static_cast<std::size_t>(s) / 64;
                const int bit = s % 64;
                for (std::size_t k = skip; k < words; ++k) {
                    std::uint64_t moved = centres[k - skip] << bit;
                    if (bit != 0 && k > skip) moved |= centres[k - skip - 1] >> (64 - bit);
                    out[k] |= moved;
                }
            }
        };
        // A run of covered columns is filled once for all the rows it spans unchanged: a square
        // or a stretch of line is one rectangle, not one a row.
        struct Run {
            std::size_t From, To;
            int Top;
        };
        std::vector<Run> open, still;
        const auto fill = [&](const Run& run, int bottom) {
            rects_.emplace_back(client_.left() - half_ + static_cast<int>(run.From),
                                client_.top() + run.Top, static_cast<int>(run.To - run.From),
                                bottom - run.Top);
        };
        // Row r of the picture is covered by the squares of the mark rows r - half_ to r + half_.
        for (int r = -half_; r < h + half_; ++r) {
            if (r + half_ < h) widen(r + half_);
            std::fill(cover.begin(), cover.end(), 0);
            bool covered = false;
            for (int m = std::max(0, r - half_); m <= std::min(h - 1, r + half_); ++m) {
                if (!marks[static_cast<std::size_t>(m % depth)]) continue;
                covered = true;
                const std::uint64_t* in = slot(m);
                for (std::size_t k = 0; k < words; ++k) cover[k] |= in[k];
            }
            if (!covered && open.empty()) continue;
            // Both this row's runs and the open ones are in column order.
            still.clear();
            auto o = open.begin();
            const auto end = static_cast<std::size_t>(columns);
            for (std::size_t from = NextSet(cover, 0, end); from < end;) {
                const std::size_t to = NextClear(cover, from, end);
                for (; o != open.end() && o->From < from; ++o) fill(*o, r);
                if (o != open.end() && o->From == from && o->To == to)
                    still.push_back(*o++);
                else
                    still.push_back({from, to, r});
                from = NextSet(cover, to, end);
            }
            for (; o != open.end(); ++o) fill(*o, r);
            open.swap(still);
        }
        for (const Run& run : open) fill(run, h + half_);
    }

private:
    void Fill(QPoint c) {
        rects_.emplace_back(c.x() - half_, c.y() - half_, 2 * half_ + 1, 2 * half_ + 1);
    }
    QPainter& painter_;
    QRect client_;
    int half_;
    QColor color_;
    PixelBits& seen_;
    bool seenCleared_ = false;
    std::vector<QRect> rects_;  // filled together, at the end: one call for all of them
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

#if KV_AVX2_BUILDS
    // What the four-lane placing reads, taken once for a loop so that it stays in registers.
    struct Lanes {
        __m256d EastLow, NorthLow, PerEast, PerNorth, Size;
        __m128i XFirst, YFirst, XEntries, YEntries;
        const int* Xs;
        const int* Ys;
    };
    KV_TARGET_AVX2 Lanes LanesOf() const {
        // Within kClear the whole part and the index fit in 32 bits, and so does the table size.
        return {_mm256_set1_pd(eastLow_),
                _mm256_set1_pd(northLow_),
                _mm256_set1_pd(perEast_),
                _mm256_set1_pd(perNorth_),
                _mm256_set1_pd(size_),
                _mm_set1_epi32(static_cast<int>(xFirst_)),
                _mm_set1_epi32(static_cast<int>(yFirst_)),
                _mm_set1_epi32(static_cast<int>(xs_.size())),
                _mm_set1_epi32(static_cast<int>(ys_.size())),
                xs_.data(),
                ys_.data()};
    }

    // The pixels of four readings at once, by the same operations in the same order as
    // operator(); returns the lanes placed, leaving the others to operator().
    KV_TARGET_AVX2 static unsigned Four(const Lanes& l, const CMagRecord* r, __m128i& px,
                                        __m128i& py) {
        // LocalX and LocalY lie side by side: one 8-byte load a reading, then split.
        const __m128 low = _mm_loadh_pi(
            _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&r[0].LocalX)),
            reinterpret_cast<const __m64*>(&r[1].LocalX));
        const __m128 high = _mm_loadh_pi(
            _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&r[2].LocalX)),
            reinterpret_cast<const __m64*>(&r[3].LocalX));
        const __m256d east = _mm256_cvtps_pd(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256d north = _mm256_cvtps_pd(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
        __m128i i, j;
        const __m128i placed =
            _mm_and_si128(AxisFour(east, l.EastLow, l.PerEast, l.Size, l.XFirst, l.XEntries, i),
                          AxisFour(north, l.NorthLow, l.PerNorth, l.Size, l.YFirst, l.YEntries, j));
        // A lane left to operator() looks up entry 0, which always exists.
        alignas(16) int ii[4], jj[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ii), _mm_and_si128(i, placed));
        _mm_store_si128(reinterpret_cast<__m128i*>(jj), _mm_and_si128(j, placed));
        px = _mm_setr_epi32(l.Xs[ii[0]], l.Xs[ii[1]], l.Xs[ii[2]], l.Xs[ii[3]]);
        py = _mm_setr_epi32(l.Ys[jj[0]], l.Ys[jj[1]], l.Ys[jj[2]], l.Ys[jj[3]]);
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(placed)));
    }
#endif

private:
#if KV_AVX2_BUILDS
    // Axis and the table index on four lanes; all ones where both are decided here.
    KV_TARGET_AVX2 static __m128i AxisFour(__m256d value, __m256d lo, __m256d per, __m256d size,
                                           __m128i first, __m128i entries, __m128i& index) {
        const __m256d v = _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(value, lo), size), per);
        const __m256d clear = _mm256_and_pd(_mm256_cmp_pd(v, _mm256_set1_pd(-kClear), _CMP_GT_OQ),
                                            _mm256_cmp_pd(v, _mm256_set1_pd(kClear), _CMP_LT_OQ));
        const __m256d whole = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256d fraction = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(v, whole));
        const __m256d decided = _mm256_and_pd(
            clear,
            _mm256_and_pd(_mm256_cmp_pd(fraction, _mm256_set1_pd(kNearInteger), _CMP_GT_OQ),
                          _mm256_cmp_pd(fraction, _mm256_set1_pd(1.0 - kNearInteger), _CMP_LT_OQ)));
        index = _mm_sub_epi32(_mm256_cvttpd_epi32(v), first);
        const __m128i inTable = _mm_and_si128(_mm_cmpgt_epi32(index, _mm_set1_epi32(-1)),
                                              _mm_cmpgt_epi32(entries, index));
        // The four 64-bit lanes' masks narrowed to four 32-bit lanes.
        const __m256i wide = _mm256_castpd_si256(decided);
        const __m128i narrow = _mm_castps_si128(_mm_shuffle_ps(
            _mm_castsi128_ps(_mm256_castsi256_si128(wide)),
            _mm_castsi128_ps(_mm256_extracti128_si256(wide, 1)), _MM_SHUFFLE(2, 0, 2, 0)));
        return _mm_and_si128(narrow, inTable);
    }
#endif
    static int Round(double v) {
        return static_cast<int>(std::lround(v));
    }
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

// Where a stretch's enabled readings are marked: one bit per pixel of `Bounds`, and the pixels
// of its disabled readings in reading order.
struct StretchMarks {
    std::uint64_t* Bits;
    int Left, Top;
    unsigned Width, Height;
    std::vector<QPoint>* Disabled;

    void Mark(const CMagRecord& r, QPoint p) const {
        const auto x = static_cast<unsigned>(p.x() - Left);
        const auto y = static_cast<unsigned>(p.y() - Top);
        if (!r.MagValid) {
            Disabled->push_back(p);
        } else if (x < Width && y < Height) {
            const std::size_t cell = std::size_t{y} * Width + x;
            Bits[cell / 64] |= std::uint64_t{1} << (cell % 64);
        }
    }
};

// Places and marks n readings.
void MarkStretch(const PixelLookup& at, const CMagRecord* r, std::size_t n, const StretchMarks& m) {
    for (std::size_t i = 0; i < n; ++i) m.Mark(r[i], at(r[i].LocalX, r[i].LocalY));
}

#if KV_AVX2_BUILDS
// The same, four readings at a time: the lanes the look-up cannot decide on four lanes, and
// fours with a disabled reading, go one by one.
KV_TARGET_AVX2 void MarkStretchAvx2(const PixelLookup& at, const CMagRecord* r, std::size_t n,
                                    const StretchMarks& m) {
    // Cells are numbered in 32-bit lanes, with all ones for none.
    if (m.Width == 0 || m.Height == 0 || std::size_t{m.Width} * m.Height > INT32_MAX)
        return MarkStretch(at, r, n, m);
    std::size_t i = 0;
    const __m128i origin = _mm_setr_epi32(m.Left, m.Top, 0, 0);
    const __m128i lastColumn = _mm_set1_epi32(static_cast<int>(m.Width - 1));
    const __m128i lastRow = _mm_set1_epi32(static_cast<int>(m.Height - 1));
    const __m128i width = _mm_set1_epi32(static_cast<int>(m.Width));
    __m128i previous = _mm_set1_epi32(-1);  // the cell marked last, in every lane
    const PixelLookup::Lanes lanes = at.LanesOf();
    for (; i + 4 <= n; i += 4) {
        const CMagRecord* q = r + i;
        __m128i px, py;
        const unsigned placed = PixelLookup::Four(lanes, q, px, py);
        if (placed == 0xF && q[0].MagValid && q[1].MagValid && q[2].MagValid && q[3].MagValid) {
            const __m128i dx = _mm_sub_epi32(px, _mm_shuffle_epi32(origin, 0));
            const __m128i dy = _mm_sub_epi32(py, _mm_shuffle_epi32(origin, 0x55));
            // Unsigned comparisons: a pixel left of or above the bounds wraps to a large value.
            const __m128i inside = _mm_and_si128(_mm_cmpeq_epi32(_mm_min_epu32(dx, lastColumn), dx),
                                                 _mm_cmpeq_epi32(_mm_min_epu32(dy, lastRow), dy));
            // A pixel outside has no cell (all ones): its row-major index could name another's.
            const __m128i cell = _mm_or_si128(_mm_add_epi32(_mm_mullo_epi32(dy, width), dx),
                                              _mm_xor_si128(inside, _mm_set1_epi32(-1)));
            // Readings along a line share pixels: a cell the reading before marked is skipped.
            const __m128i before = _mm_alignr_epi8(cell, previous, 12);
            const unsigned fresh = static_cast<unsigned>(_mm_movemask_ps(
                _mm_castsi128_ps(_mm_andnot_si128(_mm_cmpeq_epi32(cell, before), inside))));
            previous = _mm_shuffle_epi32(cell, 0xFF);
            if (fresh == 0) continue;
            alignas(16) unsigned cells[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(cells), cell);
            for (unsigned lane = 0; lane < 4; ++lane)
                if ((fresh >> lane) & 1)
                    m.Bits[cells[lane] / 64] |= std::uint64_t{1} << (cells[lane] % 64);
            continue;
        }
        previous = _mm_set1_epi32(-1);
        alignas(16) int xs[4], ys[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(xs), px);
        _mm_store_si128(reinterpret_cast<__m128i*>(ys), py);
        for (unsigned lane = 0; lane < 4; ++lane) {
            const CMagRecord& one = q[lane];
            m.Mark(one,
                   (placed >> lane) & 1 ? QPoint(xs[lane], ys[lane]) : at(one.LocalX, one.LocalY));
        }
    }
    MarkStretch(at, r + i, n - i, m);
}
#endif

void MarkStretchFastest(const PixelLookup& at, const CMagRecord* r, std::size_t n,
                        const StretchMarks& m) {
#if KV_AVX2_BUILDS
    if (HasAvx2()) return MarkStretchAvx2(at, r, n, m);
#endif
    MarkStretch(at, r, n, m);
}

int HalfSquare(const MapFrame& f) {
    return static_cast<int>(kReadingHalfSize * f.Scale);
}

// The union of the stretches' marks, stamped; the stretches' disabled pixels in order.
std::vector<QPoint> StampStretches(SquareStamper& stamper,
                                   std::vector<std::vector<std::uint64_t>>& marks,
                                   std::vector<std::vector<QPoint>>& disabled) {
    for (std::size_t k = 1; k < marks.size(); ++k)
        for (std::size_t i = 0; i < marks[0].size(); ++i) marks[0][i] |= marks[k][i];
    if (!marks.empty()) stamper.StampMarked(marks[0]);
    std::vector<QPoint> pixels;
    for (const std::vector<QPoint>& part : disabled)
        pixels.insert(pixels.end(), part.begin(), part.end());
    return pixels;
}

StretchMarks MarksIn(std::vector<std::uint64_t>& bits, const QRect& bounds,
                     std::vector<QPoint>& disabled) {
    return {bits.data(),
            bounds.left(),
            bounds.top(),
            static_cast<unsigned>(bounds.width()),
            static_cast<unsigned>(bounds.height()),
            &disabled};
}

}  // namespace

std::vector<QPoint> DrawEnabledReadings(QPainter& painter, const MapFrame& f, const QRect& client,
                                        const CMagAcq& acq, PixelBits& scratch) {
    SquareStamper stamper(painter, client, HalfSquare(f), kEnabledReadingColor, scratch);
    const QRect bounds = stamper.Bounds();
    constexpr std::size_t kReadingsPerStretch = 65536;
    const std::size_t parts = StretchCount(acq.Records.size(), kReadingsPerStretch);
    std::vector<std::vector<std::uint64_t>> marks(parts);
    std::vector<std::vector<QPoint>> disabled(parts);
    const CMagRecord* records = acq.Records.data();
    const PixelLookup pixel(f);
    // A short flight (one of many on the survey map) is stamped as it goes, without a grid of
    // marks the size of the picture: below this many readings a square each costs less.
    constexpr std::size_t kMarkedFrom = 8192;
    if (acq.Records.size() < kMarkedFrom) {
        for (const CMagRecord& r : acq.Records) {
            const QPoint p = pixel(r.LocalX, r.LocalY);
            if (r.MagValid)
                stamper.Stamp(p);
            else
                disabled[0].push_back(p);
        }
        return std::move(disabled[0]);
    }
    // This thread marks in the lent bits, and gives them back with the union of the marks.
    marks[0].swap(scratch);
    ForEachNumberedStretch(acq.Records.size(), parts,
                           [&](std::size_t k, std::size_t from, std::size_t to) {
                               marks[k].assign(WordsOf(bounds), 0);
                               MarkStretchFastest(pixel, records + from, to - from,
                                                  MarksIn(marks[k], bounds, disabled[k]));
                           });
    std::vector<QPoint> pixels = StampStretches(stamper, marks, disabled);
    marks[0].swap(scratch);
    return pixels;
}

void DrawDisabledReadings(QPainter& painter, const MapFrame& f, const QRect& client,
                          const std::vector<QPoint>& pixels, PixelBits& scratch) {
    SquareStamper stamper(painter, client, HalfSquare(f), kDisabledReadingColor, scratch);
    for (const QPoint& p : pixels) stamper.Stamp(p);
}

}  // namespace kv
