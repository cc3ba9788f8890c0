// Resampling of survey lines into equally spaced points for gridding and the XYZ export.
//
// Each line's levelled values are interpolated linearly against the geodesic distance of every
// enabled record from the line's start record, then placed on the straight geodesic from that
// record along the line's azimuth (Vincenty direct), and measured from the gridding corner
// (Vincenty inverse, east = s sin a, north = s cos a).
#include "imaging/Gridding.h"

#include <algorithm>
#include <cmath>

#include "common/Geodesy.h"
#include "common/Text.h"
#include "imaging/AlongLine.h"
#include "model/LocalFrame.h"
#include "processing/LevelCorrection.h"
#include "processing/LineLeveller.h"

namespace kv {

namespace {

// GridLines treats a line as reversed when AzimuthDifference between the first line's azimuth and
// this line's azimuth exceeds this many degrees; a reversed line is resampled from its EndIndex
// record and placed along azimuth + 180.
constexpr double kReverseAzimuthGapDeg = 135.0;  // lines flown opposite to the first line
constexpr double kMaxSamplesPerLine = 1e7;       // guards memory against absurd spacings
// Upper bound on the step count in ContinuationSteps, so a huge height read from a file cannot
// overflow the int.
constexpr double kMaxSteps = 1e6;                // continuation heights beyond any line length

// A null Acq marks a line that cannot be resampled; First and Last index Acq->Records.
struct RecordRange {
    const CMagAcq* Acq = nullptr;
    int First = 0;  // inclusive
    int Last = 0;   // inclusive
};

// The line's record range when it lies inside its acquisition.
RecordRange ValidRange(const SurveyLine& line) {
    // Returned as is on any failure, so callers only need to test Acq.
    RecordRange range;
    const CMagAcq* acq = line.Acquisition;
    if (!acq) return range;
    const int count = static_cast<int>(acq->Records.size());
    // Rejects a negative start, an end past the last record, or a start after the end; StartIndex
    // == EndIndex passes as a one-record line.
    if (line.StartIndex < 0 || line.EndIndex >= count || line.StartIndex > line.EndIndex)
        return range;
    range.Acq = acq;
    range.First = line.StartIndex;
    range.Last = line.EndIndex;
    return range;
}

}  // namespace

std::vector<float> ResampleLine(SurveyLine& line, bool reversed, double h, double offsetNt) {
    // h and reversed are stored in the line even when the result below turns out empty.
    line.ResampleSpace = h;
    line.Reversed = reversed;
    std::vector<float> values;
    const RecordRange range = ValidRange(line);
    // Written as !(h > 0) so that a NaN spacing is rejected too.
    if (!range.Acq || !(h > 0)) return values;

    const auto& records = range.Acq->Records;
    // Distances are measured from this record, which is the Last record for a reversed line, so
    // they grow as the index falls.
    const CMagRecord& start = records[reversed ? range.Last : range.First];
    std::vector<double> distance;
    std::vector<double> value;
    const int step = reversed ? -1 : 1;
    const LineLeveller leveller(*range.Acq, line, offsetNt);
    for (int i = reversed ? range.Last : range.First; i >= range.First && i <= range.Last;
         i += step) {
        const CMagRecord& r = records[i];
        // Records without a valid magnetic value add neither a distance nor a value; the start
        // record is still the origin even when it is itself invalid.
        if (!r.MagValid) continue;
        const double d = GeodesicInverse(kEllipsoidA, kEllipsoidF, start.Latitude, start.Longitude,
                                         r.Latitude, r.Longitude)
                             .Distance;
        distance.push_back(d);
        value.push_back(leveller.Value(i));
    }
    if (distance.empty()) return values;

    const double last = distance.back();
    if (last / h > kMaxSamplesPerLine) return values;
    const ProfileInterpolator<double> interpolate(distance, value);
    double x = 0.0;
    // The do-while always gives the sample at 0: with last = 25 and h = 10 the samples are at 0,
    // 10 and 20; with last = 0 there is one sample.
    do {
        values.push_back(static_cast<float>(interpolate(x)));
        x += h;
    } while (x < last);
    return values;
}

std::vector<PlacedPoint> PlaceAlongLine(const SurveyLine& line, bool reversed, double spacing,
                                        std::size_t count, double cornerLat, double cornerLon) {
    std::vector<PlacedPoint> points;
    const RecordRange range = ValidRange(line);
    if (!range.Acq) return points;
    const CMagRecord& start = range.Acq->Records[reversed ? range.Last : range.First];
    // Points are laid on a straight geodesic, not the recorded track, heading back along the line
    // when reversed to match the distances measured from the Last record.
    const double direction = reversed ? Wrap360(line.Azimuth + 180.0) : line.Azimuth;
    points.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const auto dest = GeodesicDirect(kEllipsoidA, kEllipsoidF, start.Latitude, start.Longitude,
                                         direction, static_cast<double>(k) * spacing);
        const LocalXY xy = LocalOffset(cornerLat, cornerLon, dest.Latitude, dest.Longitude);
        points.push_back({dest.Latitude, dest.Longitude, static_cast<float>(xy.East),
                          static_cast<float>(xy.North)});
    }
    return points;
}

namespace {

// Rounds a continuation height to whole steps once per gridding.
int ContinuationSteps(double& height, int& steps, double s, int least) {
    // Only the first call of a gridding (steps still -1) computes the count; later lines reuse it,
    // and the rounded height is written back for the caller.
    if (steps < 0) {
        // trunc rounds down: height 25 m at s = 10 m gives 2 steps and height 20. With least = 1,
        // a 5 m upward height gives 0, which is clamped to 1 step, so height becomes 10.
        double n = std::trunc(height / s);
        if (std::isnan(n)) n = least;  // a height read from a file may be anything
        steps = static_cast<int>(std::clamp(n, static_cast<double>(least), kMaxSteps));
        height = steps * s;
    }
    return steps;
}

}  // namespace

ResampledLine LinePoints(SurveyLine& line, bool reversed, int plotType, double cornerLat,
                         double cornerLon, double offsetNt, double s,
                         ContinuationHeights& heights) {
    ResampledLine out;
    // A zero, negative or NaN spacing gives an empty line.
    if (!(s > 0)) return out;
    switch (plotType) {
        case kFieldImage:
            out.Values = ResampleLine(line, reversed, s, offsetNt);
            break;
        case kGradientImage: {
            // The gradient is resampled at the finer step min(1, s), e.g. 1 m when s = 5, and the
            // filter is given both steps.
            const double h = std::min(1.0, s);
            out.Values =
                VerticalGradientFilter(ResampleLine(line, reversed, h, offsetNt), h, s).Values;
            break;
        }
        case kUpwardImage: {
            const int n = ContinuationSteps(heights.Upward, heights.UpwardSteps, s, 1);
            out.Values = UpwardContinue(ResampleLine(line, reversed, s, offsetNt), n, s).Values;
            break;
        }
        case kDownwardImage: {
            const int n = ContinuationSteps(heights.Downward, heights.DownwardSteps, s, 0);
            out.Values = DownwardContinue(ResampleLine(line, reversed, s, offsetNt), n, s).Values;
            break;
        }
        default:
            // Unknown plot types return an empty line without placing any points.
            return out;
    }
    const auto points = PlaceAlongLine(line, reversed, s, out.Values.size(), cornerLat, cornerLon);
    out.North.reserve(points.size());
    out.East.reserve(points.size());
    for (const auto& p : points) {
        out.North.push_back(p.North);
        out.East.push_back(p.East);
    }
    // If the number of positions differs from the number of values, the whole line is emptied, so
    // Values, North and East always have the same length.
    if (points.size() != out.Values.size()) out = ResampledLine{};
    return out;
}

bool GridLines(CMagImage& image, CMagSurvey& survey, int plotType, double upwardHeight,
               double downwardHeight, std::vector<ResampledLine>& lines,
               const ProgressFn& progress) {
    lines.clear();
    if (survey.Lines.empty()) return false;

    // Extents start at the marker and its negative; only valid records narrow them. With no valid
    // record no line yields points, so the function returns before the image is touched.
    double latMin = kReferenceCornerMarker, lonMin = kReferenceCornerMarker;
    double latMax = -kReferenceCornerMarker, lonMax = -kReferenceCornerMarker;
    for (const auto& acq : survey.Acquisitions)
        for (const auto& r : acq.Records) {
            if (!r.MagValid) continue;
            latMin = std::min(latMin, r.Latitude);
            latMax = std::max(latMax, r.Latitude);
            lonMin = std::min(lonMin, r.Longitude);
            lonMax = std::max(lonMax, r.Longitude);
        }

    // One shared heights object makes the continuation rounding happen once for all lines.
    ContinuationHeights heights{upwardHeight, downwardHeight};
    const double firstAzimuth = survey.Lines.front().Azimuth;
    bool anyPoint = false;
    const double lineCount = static_cast<double>(survey.Lines.size());
    for (auto& line : survey.Lines) {
        // Progress is the share of lines already done; a cancel empties lines and leaves the image
        // unchanged.
        if (!Report(progress, static_cast<double>(lines.size()) / lineCount)) {
            lines.clear();
            return false;
        }
        const bool reversed = AzimuthDifference(firstAzimuth, line.Azimuth) > kReverseAzimuthGapDeg;
        lines.push_back(LinePoints(line, reversed, plotType, latMin, lonMin,
                                   survey.BaseCorrectedOffset, image.ResampleSpace, heights));
        // Empty lines stay in `lines`, keeping one entry per survey line in the same order.
        anyPoint = anyPoint || !lines.back().Values.empty();
    }
    if (!anyPoint) {
        lines.clear();
        return false;
    }

    image.LatMin = latMin;
    image.LatMax = latMax;
    image.LonMin = lonMin;
    image.LonMax = lonMax;
    // The first point of the first non-empty line seeds the point extents; empty lines are skipped
    // by the inner loop.
    bool first = true;
    for (const auto& l : lines)
        for (std::size_t k = 0; k < l.Values.size(); ++k) {
            if (first) {
                image.EastMin = image.EastMax = l.East[k];
                image.NorthMin = image.NorthMax = l.North[k];
                first = false;
            }
            image.EastMin = std::min(image.EastMin, l.East[k]);
            image.EastMax = std::max(image.EastMax, l.East[k]);
            image.NorthMin = std::min(image.NorthMin, l.North[k]);
            image.NorthMax = std::max(image.NorthMax, l.North[k]);
        }
    return true;
}

bool BoundaryPolygon(const std::vector<ResampledLine>& lines, Polygon& polygon) {
    // Lines without points (too short for a kernel, no enabled record) have no ends to give.
    std::vector<const ResampledLine*> used;
    for (const auto& l : lines)
        if (!l.Values.empty() && l.East.size() == l.North.size() && !l.East.empty())
            used.push_back(&l);
    if (used.empty()) return false;
    // The polygon is cleared only after a usable line is known, so a false return leaves it as it
    // was.
    polygon.X.clear();
    polygon.Y.clear();
    for (const auto* l : used) {
        polygon.X.push_back(l->East.front());
        polygon.Y.push_back(l->North.front());
    }
    // Ends are taken in reverse order, so the outline runs out along the starts and back along the
    // ends; e.g. three lines give S1 S2 S3 E3 E2 E1 S1, seven vertices.
    for (auto it = used.rbegin(); it != used.rend(); ++it) {
        polygon.X.push_back((*it)->East.back());
        polygon.Y.push_back((*it)->North.back());
    }
    // The first start is repeated to close the ring explicitly.
    polygon.X.push_back(used.front()->East.front());
    polygon.Y.push_back(used.front()->North.front());
    return true;
}

}  // namespace kv
