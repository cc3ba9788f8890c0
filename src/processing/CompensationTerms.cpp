// Sections, Tolles-Lawson term columns and the zero-phase band-pass of the compensation.
#include "processing/CompensationTerms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/HugePages.h"
#include "common/Stretches.h"

namespace kv {

namespace {

// A step longer than this many median steps is a gap: one lost reading (two steps) still counts
// as continuous, since the derivatives use the true time stamps.
constexpr double kGapFactor = 2.5;
// The shortest section worth keeping: a central difference needs three readings.
constexpr std::size_t kMinSectionReadings = 3;
// Highest upper band edge, as a fraction of the sample rate: the low-pass design needs the
// cutoff below half the rate, and its response near the Nyquist frequency is squeezed by the
// bilinear map, so the edge stays clear of it.
constexpr double kMaxBandFraction = 0.4;
// The slowest pole of the fourth-order Butterworth decays as exp(-2 pi sin(pi/8) fc t): below
// 1 % of its start after 4.6 / (2 pi 0.383) = 1.9 periods of the cutoff; two are trimmed.
constexpr double kSettlingPeriods = 2.0;
constexpr int kOrder = 4;
constexpr std::size_t kRowsPerStretch = 65536;  // readings worth a thread of their own

// The direction cosines and the field along them at reading i.
struct Direction {
    double C[3];
    double B;  // nT, the scalar reading
};

Direction DirectionOf(const CMagRecord& r) {
    const double x = r.CompassX, y = r.CompassY, z = r.CompassZ;
    const double norm = std::sqrt(x * x + y * y + z * z);
    return {{x / norm, y / norm, z / norm}, static_cast<double>(r.Mag)};
}

}  // namespace

double ReadingSeconds(const CMagRecord& r) {
    return static_cast<double>(r.TimeSeconds) + 0.001 * r.Milliseconds;
}

bool HasFluxgateVector(const CMagRecord& r) {
    const double n2 = double(r.CompassX) * r.CompassX + double(r.CompassY) * r.CompassY +
                      double(r.CompassZ) * r.CompassZ;
    return n2 > 0.0 && std::isfinite(n2) && std::isfinite(r.Mag);
}

std::vector<ReadingSection> SplitReadingSections(const std::vector<CMagRecord>& records,
                                                 DisabledReadings disabled, double& sampleRateHz) {
    std::vector<double> steps;
    steps.reserve(records.size());
    for (std::size_t i = 1; i < records.size(); ++i) {
        const double dt = ReadingSeconds(records[i]) - ReadingSeconds(records[i - 1]);
        if (dt > 0.0) steps.push_back(dt);
    }
    sampleRateHz = 0.0;
    std::vector<ReadingSection> sections;
    if (steps.empty()) return sections;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const double median = steps[steps.size() / 2];
    sampleRateHz = 1.0 / median;

    const bool exclude = disabled == DisabledReadings::Excluded;
    const auto usable = [&](const CMagRecord& r) {
        return HasFluxgateVector(r) && (!exclude || r.MagValid);
    };
    ReadingSection current;
    bool open = false;
    const auto close = [&](std::size_t end) {
        current.End = end;
        if (open && current.Size() >= kMinSectionReadings) sections.push_back(current);
        open = false;
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!usable(records[i])) {
            close(i);
            continue;
        }
        if (open) {
            const double dt = ReadingSeconds(records[i]) - ReadingSeconds(records[i - 1]);
            const bool stateChange = records[i].MagValid != records[i - 1].MagValid;
            if (!(dt > 0.0) || dt > kGapFactor * median || stateChange) close(i);
        }
        if (!open) {
            current.Begin = i;
            open = true;
        }
    }
    close(records.size());
    return sections;
}

void FillTermRows(const std::vector<CMagRecord>& records, const ReadingSection& section, int terms,
                  Eigen::Ref<Eigen::MatrixXd> block) {
    const std::size_t n = section.Size();
    const CMagRecord* r = records.data() + section.Begin;
    // Row by row on both cores; each row reads only its own reading and its two neighbours.
    ForEachStretch(n, kRowsPerStretch, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const auto row = static_cast<Eigen::Index>(k);
            const Direction d = DirectionOf(r[k]);
            const double b = d.B / kTermFieldScaleNt;  // B / B0
            for (int i = 0; i < 3; ++i) block(row, i) = d.C[i];
            if (terms <= 3) continue;
            // Induced: B c_i c_j / B0 for i <= j; the 16-term set drops c_z c_z (the three
            // squares sum to one, so they repeat the scalar field itself).
            Eigen::Index col = 3;
            for (int i = 0; i < 3; ++i)
                for (int j = i; j < 3; ++j)
                    if (!(terms == 16 && i == 2 && j == 2)) block(row, col++) = b * d.C[i] * d.C[j];
            if (terms <= 9) continue;
            // Eddy: c_i d(B c_j)/dt / B0, central differences on the time stamps (one-sided at
            // the ends).
            const std::size_t lo = k == 0 ? 0 : k - 1;
            const std::size_t hi = k + 1 == n ? k : k + 1;
            const double invDt = 1.0 / (ReadingSeconds(r[hi]) - ReadingSeconds(r[lo]));
            const Direction dLo = DirectionOf(r[lo]), dHi = DirectionOf(r[hi]);
            const double bLo = dLo.B / kTermFieldScaleNt, bHi = dHi.B / kTermFieldScaleNt;
            double rate[3];
            for (int j = 0; j < 3; ++j) rate[j] = (bHi * dHi.C[j] - bLo * dLo.C[j]) * invDt;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (!(terms == 16 && i == 2 && j == 2)) block(row, col++) = d.C[i] * rate[j];
        }
    });
}

bool BandPassFilter::Design(double sampleRateHz, double cutoffHz, std::array<SosSection, 2>& out) {
    const ButterworthDesign design = DesignButterworthLowPass(sampleRateHz, cutoffHz, kOrder);
    if (!design.Ok || design.Sections.size() != 2) return false;
    out[0] = design.Sections[0];
    out[0].Gain = design.Gain;
    out[1] = design.Sections[1];
    out[1].Gain = 1.0;
    return true;
}

BandPassFilter::BandPassFilter(double sampleRateHz, double lowHz, double highHz) {
    ok_ = lowHz > 0.0 && highHz > lowHz && highHz < 0.5 * sampleRateHz &&
          Design(sampleRateHz, lowHz, low_) && Design(sampleRateHz, highHz, high_);
}

void BandPassFilter::Apply(double* values, std::size_t n, std::vector<double>& scratch) const {
    ApplyColumns(&values, 1, n, scratch);
}

// Band = low-pass at the upper edge minus low-pass at the lower edge.
void BandPassFilter::ApplyColumns(double* const* columns, std::size_t count, std::size_t n,
                                  std::vector<double>& scratch) const {
    if (scratch.capacity() < count * n) {
        scratch = std::vector<double>();
        scratch.reserve(count * n);
        AdviseHugePages(scratch.data(), count * n * sizeof(double));
    }
    scratch.resize(count * n);
    std::vector<double*> lower(count);
    for (std::size_t c = 0; c < count; ++c) {
        lower[c] = scratch.data() + c * n;
        std::copy(columns[c], columns[c] + n, lower[c]);
    }
    for (const SosSection& s : high_) FilterSectionZeroPhaseColumns(s, columns, count, n);
    for (const SosSection& s : low_) FilterSectionZeroPhaseColumns(s, lower.data(), count, n);
    for (std::size_t c = 0; c < count; ++c)
        for (std::size_t i = 0; i < n; ++i) columns[c][i] -= lower[c][i];
}

Band UsableBand(double sampleRateHz, double lowHz, double highHz) {
    Band band{lowHz, highHz, false};
    const double limit = kMaxBandFraction * sampleRateHz;
    if (highHz > limit && highHz > 0.0) {
        const double factor = limit / highHz;
        band = {lowHz * factor, limit, true};
    }
    return band;
}

std::size_t SettlingReadings(double sampleRateHz, double lowHz) {
    if (!(lowHz > 0.0) || !(sampleRateHz > 0.0)) return 0;
    return static_cast<std::size_t>(std::ceil(kSettlingPeriods * sampleRateHz / lowHz));
}

}  // namespace kv
