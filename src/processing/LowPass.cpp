// Butterworth low-pass filter by the bilinear transform with frequency prewarping
// (Oppenheim & Schafer, Discrete-Time Signal Processing, 3rd ed., sec. 7.2; the s-plane
// prototype poles of Butterworth, 1930), run as second-order sections in direct form II,
// each section forward and then backward (zero phase, no end padding). Each pass starts in the
// steady state of its first input sample, the state a constant input would have reached
// (Gustafsson, "Determining the initial states in forward-backward filtering", IEEE Trans.
// Signal Processing 44(4), 1996; scipy.signal.lfilter_zi), so a record begins and ends without
// the start-up transient of a zero state.
//
// Notation: fs sample rate (Hz), fc cutoff (Hz), N order, Wc prewarped analogue cutoff with the
// sample period normalised to 1, p_k prototype poles, s_k = Wc p_k, z_k = (2 + s_k) / (2 - s_k).
#include "processing/LowPass.h"

#include <array>
#include <boost/circular_buffer.hpp>
#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>

namespace kv {

namespace {

constexpr int kImportOrder = 4;                // every caller designs a fourth-order filter
constexpr std::size_t kSectionSlots = 4;       // cascade slots; the fourth-order design fills two
constexpr double kNyquistFraction = 0.5;       // cutoffs at or above fs / 2 cannot be designed
constexpr int kBaseCorrectedFromFiltered = 3;  // BaseMode after filtering

// Delay value of a section that has run on the constant input x for ever: w = x + (a1 + a2) w.
double SteadyDelay(const SosSection& s, double x) {
    const double w = x / (1.0 - s.A1 - s.A2);
    return std::isfinite(w) ? w : 0.0;  // a pole at z = 1 has no steady state
}

// One pass of a section over n values in place in each of L columns at once, from the steady
// state of each column's first sample (each sample is read before its output replaces it). The
// delay line holds w[n-1] of every column at index 0 and w[n-2] at index 1; each new w is pushed
// to the front. Columns filtered side by side keep the processor's arithmetic units busy while
// one column's recursion waits on its previous output; each column's result is that of the
// column filtered alone.
template <std::size_t L>
void SectionPass(const SosSection& s, const std::array<double*, L>& v, std::size_t n,
                 bool backward) {
    if (n == 0) return;
    using Lanes = std::array<double, L>;
    Lanes start;
    for (std::size_t l = 0; l < L; ++l) start[l] = SteadyDelay(s, backward ? v[l][n - 1] : v[l][0]);
    boost::circular_buffer<Lanes> delay(2);
    delay.push_front(start);
    delay.push_front(start);
    for (std::size_t step = 0; step < n; ++step) {
        const std::size_t i = backward ? n - 1 - step : step;
        const Lanes w1 = delay[0];
        const Lanes w2 = delay[1];
        Lanes w;
        for (std::size_t l = 0; l < L; ++l) {
            w[l] = v[l][i] + s.A1 * w1[l] + s.A2 * w2[l];
            v[l][i] = s.Gain * (w[l] + s.B1 * w1[l] + s.B2 * w2[l]);
        }
        delay.push_front(w);
    }
}

template <std::size_t L>
void ZeroPhase(const SosSection& s, const std::array<double*, L>& v, std::size_t n) {
    SectionPass<L>(s, v, n, false);
    SectionPass<L>(s, v, n, true);
}

}  // namespace

ButterworthDesign DesignButterworthLowPass(double sampleRateHz, double cutoffHz, int order) {
    ButterworthDesign design;
    if (order < 2 || order % 2 != 0) return design;
    const double wc = 2.0 * std::tan(std::numbers::pi * cutoffHz / sampleRateHz);
    if (!std::isfinite(wc)) return design;

    std::vector<std::complex<double>> poles;
    for (int k = 0; k < order / 2; ++k) {
        const double theta = (2.0 * k + 1.0) * std::numbers::pi / (2.0 * order);
        poles.emplace_back(-std::sin(theta), std::cos(theta));
        poles.emplace_back(-std::sin(theta), -std::cos(theta));
    }
    double gain = std::pow(wc, order);
    std::vector<std::complex<double>> zPoles;
    for (const auto& p : poles) {
        const std::complex<double> s = wc * p;
        // A pole in the right half plane (wc <= 0: cutoff beyond fs / 2) is unstable.
        if (s.real() >= 0.0) return design;
        zPoles.push_back((2.0 + s) / (2.0 - s));
        gain /= std::abs(2.0 - s);
    }
    for (std::size_t i = 0; i + 1 < zPoles.size(); i += 2) {
        SosSection section;
        section.B1 = 2.0;
        section.B2 = 1.0;
        section.A1 = 2.0 * zPoles[i].real();
        section.A2 = -std::norm(zPoles[i]);
        design.Sections.push_back(section);
    }
    design.Gain = gain;
    design.Ok = std::isfinite(gain);
    if (!design.Ok) design.Sections.clear();
    return design;
}

std::vector<double> FilterSectionZeroPhase(const SosSection& section,
                                           const std::vector<double>& x) {
    std::vector<double> y = x;
    FilterSectionZeroPhaseInPlace(section, y.data(), y.size());
    return y;
}

std::string LowPassRefusal(const CMagAcq& acq, int number, double cutoffHz) {
    if (cutoffHz <= 0.0) return {};
    const std::string name =
        "\"" + (acq.Name.empty() ? "Acq" + std::to_string(number) : acq.Name) + "\"";
    if (acq.RecordsDeleted)
        return name +
               " was not filtered: readings were deleted from it, so its readings are no "
               "longer evenly spaced in time.";
    if (cutoffHz >= kNyquistFraction * acq.SampleRate) {
        std::ostringstream text;
        text << name << " was not filtered: a cutoff of " << cutoffHz
             << " Hz needs a sample rate above " << cutoffHz / kNyquistFraction
             << " Hz, and its readings give " << acq.SampleRate << " Hz.";
        return text.str();
    }
    return {};
}

void FilterSectionZeroPhaseInPlace(const SosSection& section, double* values, std::size_t n) {
    ZeroPhase<1>(section, {values}, n);
}

void FilterSectionZeroPhaseColumns(const SosSection& section, double* const* columns,
                                   std::size_t count, std::size_t n) {
    constexpr std::size_t kLanes = 4;
    std::size_t c = 0;
    for (; c + kLanes <= count; c += kLanes)
        ZeroPhase<kLanes>(section, {columns[c], columns[c + 1], columns[c + 2], columns[c + 3]}, n);
    for (; c < count; ++c) ZeroPhase<1>(section, {columns[c]}, n);
}

void ApplyLowPass(CMagAcq& acq, double cutoffHz) {
    if (cutoffHz <= 0.0) {
        for (auto& r : acq.Records) r.FltMag = r.Mag;
        return;
    }
    if (cutoffHz >= kNyquistFraction * acq.SampleRate || acq.RecordsDeleted) return;

    std::array<SosSection, kSectionSlots> slots{};
    const ButterworthDesign design =
        DesignButterworthLowPass(acq.SampleRate, cutoffHz, kImportOrder);
    if (design.Ok && design.Sections.size() >= 2) {
        slots[0] = design.Sections[0];
        slots[0].Gain = design.Gain;
        slots[1] = design.Sections[1];
        slots[1].Gain = 1.0;
    }

    std::vector<double> x(acq.Records.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = acq.Records[i].Mag;
    for (const SosSection& slot : slots)
        if (!slot.Empty()) x = FilterSectionZeroPhase(slot, x);
    for (std::size_t i = 0; i < x.size(); ++i) acq.Records[i].FltMag = static_cast<float>(x[i]);
    acq.BaseMode = kBaseCorrectedFromFiltered;
}

}  // namespace kv
