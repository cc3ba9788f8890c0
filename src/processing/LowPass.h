// Fourth-order Butterworth low-pass filter of the total field, run forward and backward.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/MagAcq.h"

namespace kv {

// One second-order section: (1 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2) times Gain.
// a1, a2 carry the sign with which they are added in the recursion.
struct SosSection {
    double B1 = 0.0;
    double B2 = 0.0;
    double A1 = 0.0;
    double A2 = 0.0;
    double Gain = 1.0;

    bool Empty() const { return B1 == 0.0 && B2 == 0.0 && A1 == 0.0 && A2 == 0.0; }
};

struct ButterworthDesign {
    bool Ok = false;
    std::vector<SosSection> Sections;  // order / 2 sections, Gain 1 each
    double Gain = 1.0;                 // overall gain of the cascade (unit gain at 0 Hz)
};

// Bilinear-transform design with prewarping; order must be even and positive.
ButterworthDesign DesignButterworthLowPass(double sampleRateHz, double cutoffHz, int order);

// One section forward and then backward, each from the steady state of its first input sample
// (a constant passes unchanged, ends included); same length as the input.
std::vector<double> FilterSectionZeroPhase(const SosSection& section, const std::vector<double>& x);
// The same on n values in place (for stretches of a longer array).
void FilterSectionZeroPhaseInPlace(const SosSection& section, double* values, std::size_t n);
// The same for `count` columns of n values each, with the same result column by column.
void FilterSectionZeroPhaseColumns(const SosSection& section, double* const* columns,
                                   std::size_t count, std::size_t n);

// Recomputes FltMag from Mag. cutoffHz <= 0 copies Mag; a cutoff at or above half the sample
// rate, or an acquisition whose records were deleted, is left unchanged.
void ApplyLowPass(CMagAcq& acq, double cutoffHz);

// Why ApplyLowPass leaves the acquisition (numbered from 1 for an unnamed one) unchanged at a
// positive cutoff, as a message naming it; empty when it filters.
std::string LowPassRefusal(const CMagAcq& acq, int number, double cutoffHz);

}  // namespace kv
