// What the processing and display dialogs accept in their number fields. The command-line tool
// takes the same ranges, so neither front end can store a value the other would refuse.
#pragma once

namespace kv {

// Accepted range of a whole-number field, bounds included.
struct IntRange {
    int Min = 0;
    int Max = 0;
    constexpr bool Contains(int v) const { return v >= Min && v <= Max; }
};
// Accepted range of a real field, bounds included.
struct RealRange {
    double Min = 0;
    double Max = 0;
    constexpr bool Contains(double v) const { return v >= Min && v <= Max; }
};

inline constexpr IntRange kSplitGapRange{1, 43200};                    // minutes
inline constexpr RealRange kCutoffRangeHz{0.0001, 1000.0};             // low-pass cutoff
inline constexpr RealRange kBaseOffsetRangeNt{-100000.0, 100000.0};    // base-corrected offset
inline constexpr RealRange kAzimuthDiffRangeDeg{0.0, 180.0};           // auto lines: turn
inline constexpr RealRange kMinReadSpaceRangeM{0.0, 100000.0};         // auto lines: reading gap
inline constexpr RealRange kMinLineLengthRangeM{0.0, 100000.0};        // auto lines: shortest line
inline constexpr IntRange kLinesPerPageRange{1, 10000};                // profile lines per page
inline constexpr RealRange kProfileResampleRangeM{0.1, 1000000000.0};  // profiles: resampling
inline constexpr IntRange kIdwPowerRange{1, 10};                       // image: IDW power
inline constexpr RealRange kImageResampleRangeM{0.1, 10000.0};         // image: resampling
inline constexpr RealRange kTensionRange{0.0, 1.0};
inline constexpr RealRange kTransformHeightRangeM{0.0, 10000.0};     // grid transforms: upward
inline constexpr IntRange kDerivativeOrderRange{1, 4};               // vertical derivative order
inline constexpr RealRange kInclinationRangeDeg{-90.0, 90.0};        // field direction
inline constexpr RealRange kDeclinationRangeDeg{-180.0, 180.0};      // image: minimum curvature
inline constexpr RealRange kLineAzimuthRangeDeg{-360.0, 360.0};      // micro-levelling
inline constexpr RealRange kStripeCutoffRangeM{0.1, 1000000.0};      // micro-levelling
inline constexpr RealRange kContinuationHeightRangeM{0.1, 10000.0};  // upward and downward

}  // namespace kv
