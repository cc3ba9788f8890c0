// Removal and restoration of the World Magnetic Model main field from every stored total-field
// value of a survey: readings (Mag, FltMag), base-station values (Base) and line statistics.
#include "processing/BackgroundField.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/TimeStamp.h"
#include "processing/WmmFiles.h"

namespace kv {
namespace {

constexpr double kMetresPerKm = 0.001;
constexpr size_t kParallelMinRecords = 100000;  // below this, starting threads costs more
constexpr size_t kMaxThreads = 8;

// Field F at one point, remembering the last point: consecutive readings at the same position
// (a logger repeating its last fix) then cost nothing, and the value is the very same.
class FieldCache {
public:
    explicit FieldCache(WmmEvaluator& evaluator) : evaluator_(evaluator) {}
    void SetDate(double decimalYear) {
        evaluator_.SetDate(decimalYear);
        valid_ = false;
    }
    double F(double latDeg, double lonDeg, double heightKm) {
        if (!valid_ || latDeg != lat_ || lonDeg != lon_ || heightKm != height_) {
            f_ = evaluator_.Evaluate(latDeg, lonDeg, heightKm).F;
            lat_ = latDeg;
            lon_ = lonDeg;
            height_ = heightKm;
            valid_ = true;
        }
        return f_;
    }

private:
    WmmEvaluator& evaluator_;
    bool valid_ = false;
    double lat_ = 0, lon_ = 0, height_ = 0, f_ = 0;
};

float Shifted(float value, double shift) {
    return static_cast<float>(static_cast<double>(value) + shift);
}

double ModelDate(std::int64_t timeSeconds) {
    return ModelEvaluationDate(DecimalYear(timeSeconds));
}

// Mag and FltMag of records [begin, end) shifted by sign x F at their own positions.
void ShiftRange(const WmmModel& model, double date, double sign, CMagRecord* begin,
                CMagRecord* end) {
    WmmEvaluator evaluator(model);
    FieldCache field(evaluator);
    field.SetDate(date);
    for (CMagRecord* r = begin; r != end; ++r) {
        const double shift = sign * field.F(r->Latitude, r->Longitude, r->Altitude * kMetresPerKm);
        r->Mag = Shifted(r->Mag, shift);
        r->FltMag = Shifted(r->FltMag, shift);
    }
}

// Every reading is evaluated on its own, so large acquisitions are shared among the cores; each
// part has its own evaluator and the values are the same as in one pass.
void ShiftReadings(const WmmModel& model, double date, double sign,
                   std::vector<CMagRecord>& records) {
    const size_t n = records.size();
    const size_t cores = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    const size_t parts = n >= kParallelMinRecords ? cores : 1;
    std::vector<std::thread> workers;
    CMagRecord* base = records.data();
    for (size_t p = 1; p < parts; ++p) {
        CMagRecord* from = base + n * p / parts;
        CMagRecord* to = base + n * (p + 1) / parts;
        try {
            workers.emplace_back(ShiftRange, std::cref(model), date, sign, from, to);
        } catch (const std::system_error&) {  // no thread to be had: do the part here
            ShiftRange(model, date, sign, from, to);
        }
    }
    ShiftRange(model, date, sign, base, base + n / parts);
    for (auto& w : workers) w.join();
}

}  // namespace

double DecimalYear(std::int64_t timeSeconds) {
    const CalendarDate d = SplitDate(timeSeconds);
    return d.Year + (d.Month - 1) / 12.0 + (d.Day - 1) / 365.0;
}

double AcquisitionModelDate(const CMagAcq& acq) {
    return acq.Records.empty() ? kFirstModelEpoch : ModelDate(acq.Records.front().TimeSeconds);
}

std::string CoefficientFileName(const CMagSurvey& survey) {
    if (survey.Acquisitions.empty() || survey.Acquisitions.front().Records.empty())
        return CoefficientFileForYear(kFirstModelEpoch);
    return CoefficientFileForYear(
        DecimalYear(survey.Acquisitions.front().Records.front().TimeSeconds));
}

std::string ProgramDirectory() {
    boost::system::error_code ec;
    const auto exe = boost::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::string ToggleBackgroundField(CMagSurvey& survey, const std::string& coefficientDir) {
    WmmModel model;
    if (std::string error = LoadCoefficientFile(coefficientDir, CoefficientFileName(survey), model);
        !error.empty())
        return error;

    WmmEvaluator evaluator(model);
    FieldCache field(evaluator);
    const double sign = survey.BackgroundRemoved ? 1.0 : -1.0;
    survey.BackgroundRemoved = !survey.BackgroundRemoved;

    if (!survey.Acquisitions.empty() && !survey.Acquisitions.front().Records.empty()) {
        survey.RefLatitude = survey.Acquisitions.front().Records.front().Latitude;
        survey.RefLongitude = survey.Acquisitions.front().Records.front().Longitude;
    }

    // Readings: one date per acquisition, each reading at its own position and height.
    for (auto& acq : survey.Acquisitions)
        ShiftReadings(model, AcquisitionModelDate(acq), sign, acq.Records);

    // Base values: the station sits at the survey reference, on the ellipsoid.
    for (auto& acq : survey.Acquisitions) {
        if (!acq.HasBase) continue;
        field.SetDate(AcquisitionModelDate(acq));
        const double shift = sign * field.F(survey.RefLatitude, survey.RefLongitude, 0.0);
        for (auto& r : acq.Records) r.Base = Shifted(r.Base, shift);
    }

    // Line statistics: at the midpoint of the line's first and last readings.
    for (auto& line : survey.Lines) {
        const CMagAcq* acq = LineAcquisition(survey, line);
        const int count = acq ? static_cast<int>(acq->Records.size()) : 0;
        if (line.StartIndex < 0 || line.StartIndex >= count || line.EndIndex < 0 ||
            line.EndIndex >= count)
            continue;  // a line that names no readings has no position; same on the way back
        const CMagRecord& a = acq->Records[line.StartIndex];
        const CMagRecord& b = acq->Records[line.EndIndex];
        field.SetDate(ModelDate(a.TimeSeconds));
        const double shift =
            sign * field.F(0.5 * (a.Latitude + b.Latitude), 0.5 * (a.Longitude + b.Longitude),
                           0.5 * (double(a.Altitude) + b.Altitude) * kMetresPerKm);
        line.MedianMag += shift;
        line.MeanMag += shift;
    }
    return {};
}

}  // namespace kv
