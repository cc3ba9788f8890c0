// What the processing and display dialogs accept in their number fields. The command-line tool
// takes the same ranges, so neither can store a value the other would refuse.
#pragma once

namespace kv {

struct DialogRange {
    double Min;
    double Max;
};

inline constexpr DialogRange kCutoffRangeHz{0.0001, 1000.0};           // low-pass cutoff
inline constexpr DialogRange kBaseOffsetRangeNt{-100000.0, 100000.0};  // base-corrected offset
inline constexpr DialogRange kAzimuthDiffRangeDeg{0.0, 180.0};     // auto lines: direction change
inline constexpr DialogRange kMinReadSpaceRangeM{0.0, 100000.0};   // auto lines: reading gap
inline constexpr DialogRange kMinLineLengthRangeM{0.0, 100000.0};  // auto lines: shortest line
inline constexpr DialogRange kIdwPowerRange{1, 10};                // image: inverse-distance power
inline constexpr DialogRange kImageResampleRangeM{0.1, 10000.0};   // image: resampling distance
inline constexpr DialogRange kProfileResampleRangeM{0.1, 1e9};     // profiles: resampling distance

}  // namespace kv
