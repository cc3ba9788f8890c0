// Automatic line generation: one pass cuts the flight at direction jumps, reading gaps and
// disabled readings; short pieces (turns, hesitations) are then absorbed into a neighbour flown in
// the same direction or dropped. Segment bookkeeping uses double-ended queues of record indices.
#include "processing/AutoLines.h"

#include <deque>
#include <string>

#include "common/Geodesy.h"
#include "processing/LevelCorrection.h"
#include "processing/SurveyLines.h"

namespace kv {
namespace {

// Method values match the `method` argument and the acquisition's stored AutoLineMethod;
// FindLineSegments returns no segments for anything outside 0..2.
enum Method { kByAzimuth = 0, kBySpace = 1, kByBoth = 2 };

// Parallel queues: starts[k] and ends[k] are the first and last record (inclusive) of segment k,
// in record order. The absorber removes segments from both ends, which is why these are deques.
struct Segments {
    std::deque<int> starts;
    std::deque<int> ends;
    int size() const { return static_cast<int>(starts.size()); }
};

// Phase 1: cut at every break; the breaking reading belongs to no segment.
Segments Cut(const std::vector<CMagRecord>& recs, int method, double azimuthDiff, double minSpace) {
    Segments seg;
    const int n = static_cast<int>(recs.size());
    // start < 0 means no segment is open. A segment opens only on a valid reading, and the opening
    // reading is never tested for a break against the one before it.
    int start = -1;
    for (int i = 0; i < n; ++i) {
        if (start < 0) {
            if (recs[i].MagValid) start = i;
            continue;
        }
        bool brk = false;
        if (method == kByAzimuth) {
            brk = AzimuthDifference(recs[i - 1].Track, recs[i].Track) > azimuthDiff;
        } else if (method == kBySpace) {
            brk = LocalDistance(recs[i - 1], recs[i]) > minSpace;
        } else {
            brk = LocalDistance(recs[i - 1], recs[i]) > minSpace &&
                  AzimuthDifference(recs[i - 1].Track, recs[i].Track) > azimuthDiff;
        }
        const bool last = i == n - 1;
        // Disabled readings and the last record close the segment whatever the method. With
        // kByBoth, a gap alone or a turn alone is not enough.
        if (!brk) brk = !recs[i].MagValid || last;
        if (!brk) continue;
        seg.starts.push_back(start);
        // The breaking reading i is left out, except at the last record, which the segment keeps.
        // Example: five valid readings with a jump entering reading 2 give [0,1] and [3,4];
        // reading 2 belongs to neither.
        seg.ends.push_back(last ? i : i - 1);
        start = -1;
    }
    return seg;
}

class Absorber {
public:
    Absorber(const std::vector<CMagRecord>& recs, Segments& seg, double azimuthDiff)
        : recs_(recs), seg_(seg), azimuthDiff_(azimuthDiff) {}

    // The comparison is strict in both helpers, so a difference of exactly azimuthDiff_ counts
    // neither as the same direction nor as a jump.
    bool SameDirection(int recA, int recB) const {
        return AzimuthDifference(recs_[recA].Track, recs_[recB].Track) < azimuthDiff_;
    }
    bool Jump(int recA, int recB) const {
        return AzimuthDifference(recs_[recA].Track, recs_[recB].Track) > azimuthDiff_;
    }

    // Short indices are kept as positions at the time of collection; `removedFront_` turns them
    // into current positions after segments were taken off the front.
    void Run(std::deque<int> shorts) {
        // Leading short segments.
        while (seg_.size() > 1 && !shorts.empty() && shorts.front() - removedFront_ == 0) {
            // A short first segment is joined onto the second if the turn between them is small;
            // otherwise it is just discarded. Either way it leaves the front. size() > 1 keeps a
            // lone segment here, but the inner pass then drops it because it has no neighbour.
            if (SameDirection(seg_.ends[0], seg_.starts[1])) seg_.starts[1] = seg_.starts[0];
            seg_.starts.pop_front();
            seg_.ends.pop_front();
            shorts.pop_front();
            ++removedFront_;
        }
        // Trailing short segments.
        while (seg_.size() > 1 && !shorts.empty() &&
               shorts.back() - removedFront_ == seg_.size() - 1) {
            const int last = seg_.size() - 1;
            // Mirrors the leading loop: the short segment's end is compared with the previous
            // segment's start, and the short segment's reach is kept only on a match.
            if (SameDirection(seg_.ends[last], seg_.starts[last - 1]))
                seg_.ends[last - 1] = seg_.ends[last];
            seg_.starts.pop_back();
            seg_.ends.pop_back();
            shorts.pop_back();
        }
        // Inner runs of consecutive short segments.
        std::vector<bool> drop(static_cast<size_t>(seg_.size()), false);
        // Consecutive original indices form a run, e.g. shorts {2,3,4,7} give runs 2..4 and 7..7.
        // MergeRun folds each run into its neighbours, then every member of the run is dropped.
        size_t r = 0;
        while (r < shorts.size()) {
            size_t q = r;
            while (q + 1 < shorts.size() && shorts[q + 1] == shorts[q] + 1) ++q;
            const int k0 = shorts[r] - removedFront_;
            const int km = shorts[q] - removedFront_;
            MergeRun(k0, km);
            for (int k = k0; k <= km; ++k) drop[static_cast<size_t>(k)] = true;
            r = q + 1;
        }
        // The list is rebuilt rather than erased in place, so positions stay valid while drop is
        // filled. Extended neighbours now span the cut readings that lay between the pieces.
        Segments kept;
        for (int k = 0; k < seg_.size(); ++k) {
            if (drop[static_cast<size_t>(k)]) continue;
            kept.starts.push_back(seg_.starts[k]);
            kept.ends.push_back(seg_.ends[k]);
        }
        seg_ = std::move(kept);
    }

private:
    void MergeRun(int k0, int km) {
        const bool hasPrev = k0 - 1 >= 0;
        const bool hasNext = km + 1 < seg_.size();
        // A single short segment goes to the previous neighbour first, then to the next. With
        // neither in the same direction it is only dropped.
        if (k0 == km) {
            const int k = k0;
            if (hasPrev && SameDirection(seg_.ends[k - 1], seg_.starts[k]))
                seg_.ends[k - 1] = seg_.ends[k];
            else if (hasNext && SameDirection(seg_.ends[k], seg_.starts[k + 1]))
                seg_.starts[k + 1] = seg_.starts[k];
            return;
        }
        // The first direction jump entering a member of the run decides where it splits.
        const int m = km - k0;
        int j = m;
        for (int t = 0; t < m; ++t) {
            const int k = k0 + t;
            // Only the entries into members 0..m-1 are tested, so the entry into the last member
            // is never examined. k - 1 >= 0 skips the test when the run starts at segment 0.
            if (k - 1 >= 0 && Jump(seg_.ends[k - 1], seg_.starts[k])) {
                j = t;
                break;
            }
        }
        // Example: run 3..5 (m = 2) with a jump entering member 4 gives j = 1, so segment 2 ends
        // at ends[4] and segment 6 starts at starts[5]. j == 0 gives the whole run to the next
        // segment; j == m gives it to the previous one.
        if (j == 0) {
            if (hasNext) seg_.starts[km + 1] = seg_.starts[k0];
        } else if (j == m) {
            if (hasPrev) seg_.ends[k0 - 1] = seg_.ends[km];
        } else {
            if (hasPrev) seg_.ends[k0 - 1] = seg_.ends[k0 + j];
            if (hasNext) seg_.starts[km + 1] = seg_.starts[k0 + j + 1];
        }
    }

    const std::vector<CMagRecord>& recs_;
    Segments& seg_;
    double azimuthDiff_;
    // Counts segments popped off the front, so original short index minus this value is the
    // current position.
    int removedFront_ = 0;
};

}  // namespace

std::vector<LineSegment> FindLineSegments(const CMagAcq& acq, int method, double azimuthDiffDeg,
                                          double minReadSpaceM, double minLineLengthM) {
    std::vector<LineSegment> out;
    // An unknown method (only from a damaged project file) never cuts, so it yields no line.
    if (method < kByAzimuth || method > kByBoth) return out;
    const auto& recs = acq.Records;
    Segments seg = Cut(recs, method, azimuthDiffDeg, minReadSpaceM);

    std::deque<int> shorts;
    // Shortness is measured between a segment's first and last readings only, not summed along the
    // readings between them.
    for (int k = 0; k < seg.size(); ++k)
        if (LocalDistance(recs[seg.starts[k]], recs[seg.ends[k]]) < minLineLengthM)
            shorts.push_back(k);
    if (!shorts.empty()) Absorber(recs, seg, azimuthDiffDeg).Run(std::move(shorts));

    out.reserve(static_cast<size_t>(seg.size()));
    for (int k = 0; k < seg.size(); ++k) out.push_back({seg.starts[k], seg.ends[k]});
    return out;
}

bool GenerateLines(CMagSurvey& survey, int method, bool applyToAll, double azimuthDiffDeg,
                   double minReadSpaceM, double minLineLengthM, const ProgressFn& progress) {
    std::vector<SurveyLine> lines;
    const double count = static_cast<double>(survey.Acquisitions.size());
    int i = 0;
    for (auto& acq : survey.Acquisitions) {
        // The report runs before each acquisition is cut. count is positive whenever the loop body
        // runs, so the division is never by zero.
        if (!Report(progress, i / count)) return false;
        if (applyToAll || i == survey.CurrentAcq) {
            for (const LineSegment& s :
                 FindLineSegments(acq, method, azimuthDiffDeg, minReadSpaceM, minLineLengthM)) {
                SurveyLine line;
                std::string name = "L";
                // Numbering runs across all processed acquisitions, so a second acquisition's
                // lines continue the count.
                name += std::to_string(lines.size() + 1);
                ComputeLineStats(line, acq, i, s.Start, s.End, name);
                lines.push_back(std::move(line));
            }
        }
        ++i;
    }
    if (!Report(progress, 1.0)) return false;
    // Lines are replaced only after the final report succeeds, and even by an empty list; level
    // corrections are then skipped.
    survey.Lines = std::move(lines);
    if (!survey.Lines.empty()) ComputeLevelCorrections(survey, false);
    return true;
}

AutoLineSettings AutoLineDefaults(const CMagAcq& acq) {
    AutoLineSettings s;
    s.Method = acq.AutoLineMethod;
    s.AzimuthDiffDeg = acq.AzimuthDiff;
    s.MinReadSpaceM = acq.MinReadSpace;
    s.MinLineLengthM = acq.MinLineLength;
    s.MedianReadSpaceM = acq.MedianReadSpace;
    // ApplyToAll is never read from the acquisition, so the dialog always opens with it set.
    s.ApplyToAll = true;
    return s;
}

bool ApplyAutoLines(CMagSurvey& survey, const AutoLineSettings& settings,
                    const ProgressFn& progress) {
    CMagAcq* current = survey.Current();
    if (!current) return false;
    if (!GenerateLines(survey, settings.Method, settings.ApplyToAll, settings.AzimuthDiffDeg,
                       settings.MinReadSpaceM, settings.MinLineLengthM, progress))
        return false;
    // The parameters are written only after a successful run, and only into the current
    // acquisition, even when every acquisition was cut.
    current->AutoLineMethod = settings.Method;
    current->AzimuthDiff = settings.AzimuthDiffDeg;
    current->MinReadSpace = settings.MinReadSpaceM;
    current->MinLineLength = settings.MinLineLengthM;
    return true;
}

}  // namespace kv
