// Keeps the local east/north coordinates of a survey's readings from being recomputed at every
// repaint. The location map measures every reading from the current reference corner; the
// geodesic inverse per reading is what makes a repaint of a million readings slow, so it runs
// only when the positions, the set of readings or the reference corner changed since last time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/LocalFrame.h"

namespace kv {

class CMagSurvey;

class LocalXYCache {
public:
    // Brings LocalX/LocalY of every record up to date with ConfirmLocalXY (origin = the
    // reference corner) unless they provably still hold. Returns true when they were confirmed
    // again.
    bool Refresh(CMagSurvey& survey);

    // The survey's print as the last Refresh left it: the spans the map is laid out in.
    const PositionPrint& Print() const { return print_; }

    // Forces the next Refresh to confirm again.
    void Invalidate() { valid_ = false; }

private:
    // Everything the local coordinates depend on besides the print, which also fingerprints
    // the stored offsets: a writer who bypasses the survey's generation counter cannot leave
    // them stale.
    struct Key {
        std::uint64_t Generation = 0;
        std::vector<std::size_t> RecordCounts;
        std::vector<const void*> Acquisitions;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(const CMagSurvey& survey);

    bool valid_ = false;
    Key last_;
    PositionPrint print_;
};

}  // namespace kv
