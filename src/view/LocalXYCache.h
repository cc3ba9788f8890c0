// Keeps the local east/north coordinates of a survey's readings from being recomputed at every
// repaint. The location map measures every reading from the current reference corner; the
// geodesic inverse per reading is what makes a repaint of a million readings slow, so it runs
// only when the positions, the set of readings or the reference corner changed since last time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class CMagSurvey;

class LocalXYCache {
public:
    // Brings LocalX/LocalY of every record up to date with ConfirmLocalXY (origin = the
    // reference corner) unless they provably still hold. Returns true when they were recomputed.
    bool Refresh(CMagSurvey& survey);

    // Forces the next Refresh to recompute.
    void Invalidate() { valid_ = false; }

private:
    // Everything the local coordinates depend on, plus a fingerprint of the stored result so
    // that a writer who bypasses the survey's generation counter cannot leave them stale.
    struct Key {
        std::uint64_t Generation = 0;
        std::vector<std::size_t> RecordCounts;
        std::vector<const void*> Acquisitions;
        double CornerLat = 0, CornerLon = 0;  // degrees
        std::uint64_t PositionHash = 0;       // latitudes and longitudes in record order
        std::uint64_t LocalHash = 0;          // LocalX and LocalY in record order
        bool operator==(const Key&) const = default;
    };
    static Key Scan(const CMagSurvey& survey);

    bool valid_ = false;
    Key last_;
};

}  // namespace kv
