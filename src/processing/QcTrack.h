// The enabled readings of a flight as quality control reads them, and the per-reading series it
// computes on them (fourth difference, diurnal chord deviation).
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "model/MagAcq.h"

namespace kv {

// The enabled readings of an acquisition in time order with what the checks read of them, in
// contiguous arrays: the records are read once, and every check then runs on these (a record is
// over a hundred bytes, of which a check reads four or eight). A worker keeps one and reuses its
// storage from flight to flight.
struct QcTrack {
    std::vector<int> Record;   // record index of each enabled reading
    std::vector<double> Time;  // s since the first enabled reading's whole second
    std::vector<float> Mag, Base, X, Y, Altitude;
    std::size_t Size() const { return Record.size(); }
};

// Fills the track from the acquisition's records (its storage reused).
void ReadTrack(const CMagAcq& acq, QcTrack& t);

// Distance between two readings of the track in the local plane, m (as LocalDistance).
inline float Distance(const QcTrack& t, std::size_t a, std::size_t b) {
    const float dx = t.X[a] - t.X[b];
    const float dy = t.Y[a] - t.Y[b];
    return std::sqrt(dx * dx + dy * dy);
}

// The fourth difference of each reading of the track (NaN where it has none) into `out`;
// `scratch` is working storage.
void FourthDifferenceOf(const QcTrack& t, std::vector<double>& out, std::vector<double>& scratch);

// The base field's largest deviation from the chord of each window, for every reading of the
// track, into `out` (NaN everywhere without base values).
void ChordDeviationOf(const CMagAcq& acq, const QcTrack& t, double windowS,
                      std::vector<double>& out);

}  // namespace kv
