// The pieces of the Tolles-Lawson compensation that work reading by reading: sections of
// continuous data, the term columns, and the zero-phase band-pass. See Compensation.cpp for the
// method and notation.
#pragma once

#include <Eigen/Dense>
#include <array>
#include <cstddef>
#include <vector>

#include "model/MagRecord.h"
#include "processing/LowPass.h"

namespace kv {

// Total field that scales the induced and eddy terms, so every column is of the order of a
// direction cosine and every coefficient is in nT (eddy: nT s).
inline constexpr double kTermFieldScaleNt = 50000.0;

// A run of readings [Begin, End) sampled without a gap.
struct ReadingSection {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t Size() const { return End - Begin; }
};

// Seconds of a reading's time stamp.
double ReadingSeconds(const CMagRecord& r);

// True when the reading has a fluxgate vector and a finite total field.
bool HasFluxgateVector(const CMagRecord& r);

// What becomes of disabled readings when data are cut into sections.
enum class DisabledReadings {
    Excluded,            // they belong to no section (the fit, the spreads)
    SectionsOfTheirOwn,  // runs of them form sections apart from the enabled ones, so a wild
                         // disabled reading never enters an enabled one's derivative
};

// Sections of continuous readings: split where the time step is not positive or longer than
// kGapFactor median steps and where a reading has no fluxgate vector (it belongs to no
// section); disabled readings as `disabled` says. Sections of fewer than three readings are
// dropped. `sampleRateHz` receives the reciprocal of the median step (0 when there is none).
std::vector<ReadingSection> SplitReadingSections(const std::vector<CMagRecord>& records,
                                                 DisabledReadings disabled, double& sampleRateHz);

// Writes the unfiltered terms of the readings of `section` into rows 0.. of `block` (one column
// per term of the set, in CompensationTermNames order). The eddy derivatives are central
// differences on the time stamps (one-sided at the section ends).
void FillTermRows(const std::vector<CMagRecord>& records, const ReadingSection& section, int terms,
                  Eigen::Ref<Eigen::MatrixXd> block);

// Zero-phase band-pass: the low-pass of the filter command at the upper edge minus the same
// low-pass at the lower edge, so the pass band has the flat, phase-free response of the
// low-pass at both edges.
class BandPassFilter {
public:
    // Designs the band for the sample rate; Ok() is false when it cannot be designed.
    BandPassFilter(double sampleRateHz, double lowHz, double highHz);
    bool Ok() const { return ok_; }
    // Filters n values in place; `scratch` is working memory reused between calls.
    void Apply(double* values, std::size_t n, std::vector<double>& scratch) const;
    // The same on `count` columns of n values each, filtered side by side.
    void ApplyColumns(double* const* columns, std::size_t count, std::size_t n,
                      std::vector<double>& scratch) const;

private:
    static bool Design(double sampleRateHz, double cutoffHz, std::array<SosSection, 2>& out);
    bool ok_ = false;
    std::array<SosSection, 2> low_{};   // cutoff at the lower band edge
    std::array<SosSection, 2> high_{};  // cutoff at the upper band edge
};

// The band that a sample rate can hold: the requested one, or both edges scaled down together
// until the upper edge lies at kMaxBandFraction of the sample rate.
struct Band {
    double LowHz = 0.0;
    double HighHz = 0.0;
    bool Scaled = false;
};
Band UsableBand(double sampleRateHz, double lowHz, double highHz);

// Readings trimmed at each end of a band-passed section: the settling length of the lower edge.
std::size_t SettlingReadings(double sampleRateHz, double lowHz);

}  // namespace kv
